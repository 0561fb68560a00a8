#pragma once
// The class factory: creates a library's object by class identifier, loading the library
// ("libQDClass.so", "libQDPrn3.so", "libQDUpdate2.so") from the program's lib folder on
// first use. An unknown identifier or a library that cannot be loaded gives nullptr and
// an Italian message in errore (never a crash).
#include "platform/com/Oggetto.h"

#include <QString>
#include <memory>

namespace com {

class Fabbrica {
  public:
    // Creates the object of that class identifier (braces and case as the caller writes them).
    static std::unique_ptr<Oggetto> CreaOggetto(const QString& classId, QString* errore = nullptr);

    // Typed helper: creates and casts to the class's interface; nullptr on any failure.
    template <class T>
    static std::unique_ptr<T> Crea(const QString& classId, QString* errore = nullptr) {
        std::unique_ptr<Oggetto> o = CreaOggetto(classId, errore);
        if (T* t = dynamic_cast<T*>(o.get())) {
            o.release();
            return std::unique_ptr<T>(t);
        }
        if (o && errore)
            *errore = QStringLiteral("L'oggetto %1 non offre l'interfaccia richiesta").arg(classId);
        return nullptr;
    }

    // The same for a class that names its identifier (T::kClassId): the way to create a
    // library's object.
    template <class T>
    static std::unique_ptr<T> Crea(QString* errore = nullptr) {
        return Crea<T>(QString::fromLatin1(T::kClassId), errore);
    }

    // Folders searched for the libraries, before the program's own lib folder (tests).
    static void AggiungiCartellaLibrerie(const QString& cartella);
};

}  // namespace com
