#pragma once
// An archive's file read as it is, still encrypted, under the engine's own shared lock, taken
// through a connection's file as any reader of the archive takes it (so that it holds against
// the writers of every process, this one's other connections among them): no key is needed, so
// none is derived, and what is read while the lock is held is the archive's committed state
// page for page, its salt and key those of the file. The backup reads its archives so, into
// its package or into a copy.
#include "platform/vb/Errore.h"

#include <QString>
#include <memory>

namespace db {

class LetturaCifrata {
  public:
    enum class Esito {
        Aperta,    // the lock is held: Dimensione and Leggi may be used until Chiudi
        Occupata,  // the lock was not had within the engine's wait (the error says so)
        // The file is in a state a plain reading must not take (a journal that no writer holds,
        // which a reader with the key would roll back first; a write-ahead log), or it does not
        // open: the caller copies it through the engine.
        DaMotore,
    };

    explicit LetturaCifrata(const QString& percorso);
    ~LetturaCifrata();  // the lock released
    LetturaCifrata(const LetturaCifrata&) = delete;
    LetturaCifrata& operator=(const LetturaCifrata&) = delete;

    // Takes the lock, waiting as a connection waits for another's, and looks at the file's
    // state; the error of an archive held by another user in *errore for Occupata.
    Esito Apri(vb::Errore* errore = nullptr);
    // The file's size while the lock is held.
    qint64 Dimensione() const;
    // n bytes from posizione, within Dimensione; false when they cannot be read.
    bool Leggi(char* dati, int n, qint64 posizione);
    // The lock released and the file closed (also by the destructor).
    void Chiudi();

  private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

}  // namespace db
