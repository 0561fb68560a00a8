#pragma once
// The update packages on removable drives and under a folder: files named
// NomeProgramma + "*UPDATE.exe" (without regard to case), zip archives whose comment, at the
// end of the file, is the description "[Informazioni]" with the key Versione. The search
// keeps the newest package that is newer than the running program and whose signature
// (the package's name followed by ".sig") checks; a newer package whose signature does not
// check is passed over and named in Scartati, one whose version breaks the rule of
// os::VersioneAggiornamentoValida in VersioniNonValide. Folders are walked depth first, a folder's own
// packages before its subfolders; no symbolic link is followed and folders whose names begin
// with "." are not entered.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace aggiornamento {

class RicercaPacchetti {
  public:
    // Set up from the library state: nothing chosen, VersionePacchetto the running version.
    RicercaPacchetti();

    // Shown at each folder (the window's etcRicerca).
    std::function<void(const QString& cartella)> Progresso;

    void CercaNeiDrive();
    void CercaNellaCartella(const QString& cartella);
    void CercaFileAggiornamento(const QString& cartella);
    void LeggiInfoPacchetto(const QString& file);

    QString PacchettoScelto;
    QString VersionePacchetto;
    QStringList Scartati;
    // Packages whose version is not one an update may have, with the version they carry.
    QStringList VersioniNonValide;

    // The roots of the mounted removable volumes (removable disks, CD-ROMs), "/" at the end.
    static QStringList DriveRimovibili();
    // Tests: the volumes CercaNeiDrive searches (an empty list restores the system's).
    static void ImpostaDrivePerProve(const QStringList& radici);

  private:
    QString modello_;
    QSet<QString> visitate_;
};

// The not-found message, naming the packages passed over for their signature and for their
// version.
QString MessaggioNessunAggiornamento(const QStringList& scartati, const QStringList& versioniNonValide = {});

}  // namespace aggiornamento
