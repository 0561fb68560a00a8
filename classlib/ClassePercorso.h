#pragma once
// ClassePercorso: takes a path apart, reports whether it exists with its dates, size and
// attributes, creates folders, tells the type of a drive and lists drives and network shares.
//
// On this platform a drive is a mounted volume: Drive is always empty (a Windows drive
// prefix such as "C:" is recognised and left out of the folder), Root is "/" (or
// "//server/share/" for a network path), PercorsoDos is the path itself when it exists.
// Both "/" and "\" separate folders; Directory keeps the separators as written. Esiste follows
// the find-first-file rules: a path ending with a separator and a root answer false,
// wildcards match, names match without regard to case. Hidden is a name starting with ".",
// read-only a file that cannot be written; system, archive, temporary and compressed are
// false. Dates are UTC to the second; Dimensione is the 64-bit size.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;

namespace classlib {

class ClassePercorso : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kClassePercorso;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    // Every member with cPath: a non-empty cPath becomes Percorso (and everything is worked
    // out again) before the value is returned.
    bool Esiste(const QString& cPath = {});
    void Aggiorna();
    QString PercorsoDos(const QString& cPath = {});
    QString NomeFile(const QString& cPath = {});
    QString file(const QString& cPath = {});
    QString Estensione(const QString& cPath = {});
    QString Directory(const QString& cPath = {});
    QString Drive(const QString& cPath = {});
    void setPercorso(const QString& v);
    QString Percorso() const { return percorso_; }
    QDateTime Creazione(const QString& cPath = {});
    QDateTime UltimaModifica(const QString& cPath = {});
    QDateTime UltimoAccesso(const QString& cPath = {});
    bool Nascosto(const QString& cPath = {});
    bool Sistema(const QString& cPath = {});
    bool SolaLettura(const QString& cPath = {});
    bool Archivio(const QString& cPath = {});
    bool Temporaneo(const QString& cPath = {});
    bool Normale(const QString& cPath = {});
    bool Compresso(const QString& cPath = {});
    QString Root(const QString& cPath = {});
    // Creates the folder and every missing folder above it; true only when the folder
    // exists afterwards.
    bool CreaDirectory(const QString& cDirectory);
    // The connected network shares ("//server/share/"), each once. A list object is a
    // QComboBox or a QListWidget; items are the share, " [" mount point "]" unless
    // NoLogicalDrive.
    QStringList ListaCondivisioni(bool NoLogicalDrive = false, QWidget* objListBox = nullptr,
                                  bool lAccoda = false);
    // The mounted volumes' roots (ending with "/"); items are the root, " [", the type, "]".
    QStringList ListaDrives(bool lNoFloppy = false, bool lNoCDRom = false, bool lNoNetwork = false,
                            QWidget* objListBox = nullptr);
    // The type of the volume holding RootPathName, as one of the texts callers compare.
    QString TipoDrive(const QString& RootPathName);
    qint64 Dimensione(const QString& cPath = {});

    static const QString kTipoSconosciuto, kNessunaRadice, kFloppy, kRimovibile, kFisso, kRete, kCdRom,
        kRamDisk;

  private:
    void usa(const QString& cPath);

    QString percorso_, drive_, cartella_, file_, nome_, estensione_, breve_, radice_;
    bool esiste_ = false;
    qint64 dimensione_ = 0;
    QDateTime creazione_, modifica_, accesso_;
    bool nascosto_ = false, sistema_ = false, solaLettura_ = false, archivio_ = false, temporaneo_ = false,
         normale_ = false, compresso_ = false;
};

}  // namespace classlib
