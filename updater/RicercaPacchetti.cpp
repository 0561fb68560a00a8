/*
 * Finds the newest valid package on removable volumes or under a folder. The folder walk passes
 * each matching file to LeggiInfoPacchetto, which compares its version with the best so far and
 * then checks its signature. The choice and the lists of refused packages build up in the object
 * over all the folders it searches, so a fresh search needs a fresh object.
 * MessaggioNessunAggiornamento turns those lists into the text for the user.
 */
#include "updater/RicercaPacchetti.h"

#include "classlib/ClassePercorso.h"
#include "classlib/cInifile.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/PacchettoAggiornamento.h"
#include "updater/StatoAggiornamento.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace aggiornamento {

namespace {

// Shared by the whole process and kept until it is set again; while it is empty the system's
// volumes are used.
QStringList g_driveProve;

}  // namespace

RicercaPacchetti::RicercaPacchetti() {
    const Stato& s = StatoLibreria();
    // Starting from the running version lets one comparison serve both rules: newer than the
    // program, and newer than the package chosen so far.
    VersionePacchetto = s.VersioneProgramma;
    // For Corvane the pattern is "Corvane*UPDATE.exe", which "CorvaneUpdate.EXE" also matches, as
    // case is ignored.
    modello_ = s.NomeProgramma + QStringLiteral("*UPDATE.exe");
}

void RicercaPacchetti::ImpostaDrivePerProve(const QStringList& radici) {
    g_driveProve = radici;
}

QStringList RicercaPacchetti::DriveRimovibili() {
    if (!g_driveProve.isEmpty()) return g_driveProve;
    QStringList radici;
    auto percorso = com::Fabbrica::Crea<classlib::ClassePercorso>();
    if (!percorso) return radici;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        // A volume that is not ready, such as a drive without a disc, is skipped before its type
        // is asked for.
        if (!v.isValid() || !v.isReady()) continue;
        QString radice = v.rootPath();
        if (!radice.endsWith(u'/')) radice += u'/';
        const QString tipo = percorso->TipoDrive(radice);
        if (tipo == classlib::ClassePercorso::kFloppy || tipo == classlib::ClassePercorso::kCdRom ||
            tipo == classlib::ClassePercorso::kRimovibile)
            radici << radice;
    }
    return radici;
}

void RicercaPacchetti::CercaNeiDrive() {
    for (const QString& radice : DriveRimovibili()) CercaNellaCartella(radice);
}

void RicercaPacchetti::CercaNellaCartella(const QString& cartella) {
    QString c = os::NormalizzaPercorso(cartella);
    if (!c.endsWith(u'/')) c += u'/';
    // Called before the checks below, so a folder that turns out to be unreadable or already
    // visited is shown too.
    if (Progresso) Progresso(c);
    const QFileInfo info(c);
    if (!info.isDir() || info.isSymLink()) return;
    // A folder reached twice (a bind mount over its own parent) is walked once.
    const QString canonica = info.canonicalFilePath();
    // The canonical path is empty when the folder does not exist. The set lasts as long as the
    // object, so a second call on the same folder returns here.
    if (canonica.isEmpty() || visitate_.contains(canonica)) return;
    visitate_.insert(canonica);
    QDir dir(c);
    if (!dir.isReadable()) return;
    CercaFileAggiornamento(c);
    const QFileInfoList sotto = dir.entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& d : sotto) {
        // Keeps the window responsive during a long walk; event handlers can therefore run between
        // one folder and the next.
        QCoreApplication::processEvents();
        if (d.fileName().startsWith(u'.') || d.isSymLink()) continue;
        CercaNellaCartella(c + d.fileName());
    }
}

// The folder must end with a separator, because file names are appended to it directly. Files are
// read in name order, which decides between packages of equal version: the first one stays.
void RicercaPacchetti::CercaFileAggiornamento(const QString& cartella) {
    const QDir dir(cartella);
    const QFileInfoList file =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : file) {
        if (!os::CorrispondeModello(f.fileName(), modello_)) continue;
        QCoreApplication::processEvents();
        LeggiInfoPacchetto(cartella + f.fileName());
    }
}

// The cheap checks come first and the signature last. So Scartati names only packages newer than
// the best so far, while VersioniNonValide names a malformed version whatever its value.
void RicercaPacchetti::LeggiInfoPacchetto(const QString& file) {
    const std::optional<QByteArray> descrizione = os::DescrizionePacchetto(file);
    if (!descrizione) return;
    // The ini reader takes a path, so the description goes through a temporary file; the added
    // line end closes its last line.
    const QString info = os::ScriviFileTemporaneo(QStringLiteral("Info.UPD"), *descrizione + "\r\n");
    if (info.isEmpty()) return;
    auto ini = com::Fabbrica::Crea<classlib::cInifile>();
    if (!ini) return;
    ini->setPath(info);
    ini->setSection(QStringLiteral("Informazioni"));
    ini->setKey(QStringLiteral("Versione"));
    // A version outside the rule the check at start applies is passed over, and named.
    const QString letta = ini->Value().trimmed();
    if (!os::VersioneAggiornamentoValida(letta)) {
        VersioniNonValide << QDir::toNativeSeparators(file) + QStringLiteral(" (versione ") + letta + u')';
        return;
    }
    const std::optional<QString> versione = TestoVersione(letta);
    // The versions are compared as padded text: 4.8.10 becomes 000400080010 and sorts after
    // 000400080009, whereas plain "4.8.10" would sort before "4.8.9". An equal version is passed
    // over too.
    if (!versione || *versione <= VersionePacchetto) return;
    if (!os::FileFirmato(file, file + QStringLiteral(".sig"), os::ChiaveAggiornamenti())) {
        Scartati << QDir::toNativeSeparators(file);
        return;
    }
    // The file and its version change together and only here, after every check, so a refused
    // package never raises the bar for the next ones.
    PacchettoScelto = file;
    VersionePacchetto = *versione;
}

QString MessaggioNessunAggiornamento(const QStringList& scartati, const QStringList& versioniNonValide) {
    QString testo = QStringLiteral("Non è stato trovato nessun nuovo aggiornamento!");
    // Without a key the reason is the same for all the packages, so it is given once, ahead of
    // their names.
    if (!scartati.isEmpty() && os::ChiaveAggiornamenti().isEmpty())
        testo += QStringLiteral("\r\n\r\nPacchetti ignorati: ") + os::MotivoFirmaNonVerificata() +
                 QStringLiteral(".\r\n") + scartati.join(QStringLiteral("\r\n"));
    else if (!scartati.isEmpty())
        testo += QStringLiteral("\r\n\r\nPacchetti ignorati perché la loro firma non è verificata:\r\n") +
                 scartati.join(QStringLiteral("\r\n"));
    // Independent of the signature part above, so one message can carry both lists.
    if (!versioniNonValide.isEmpty())
        testo += QStringLiteral(
                     "\r\n\r\nPacchetti ignorati perché la loro versione non è valida (deve essere "
                     "di ") +
                 os::RegolaVersioneAggiornamento() + QStringLiteral("):\r\n") +
                 versioniNonValide.join(QStringLiteral("\r\n"));
    return testo;
}

}  // namespace aggiornamento
