/*
 * Checks a downloaded or found package and puts its installer and signature into PathUpdate.
 * InstallaPacchetto goes from the outer signature to the choice of entries, the unpacking, the
 * inner signature and the renames, and stops at the first failure with a reason for the message.
 * Names, folders and paths come from the shared library state, which must be filled in beforehand,
 * with PathUpdate ending in a separator. Files already in PathUpdate are touched only after both
 * signatures have been checked.
 */
#include "updater/Installatore.h"

#include "classlib/cUnzip.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/File.h"
#include "platform/os/PacchettoAggiornamento.h"
#include "updater/StatoAggiornamento.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace aggiornamento {

namespace {

EsitoInstallazione fallita(const QString& motivo) {
    return {false, motivo};
}

// Every file of the folder with that name in any case, so that an older spelling cannot
// stand before the new file in a lookup that ignores case.
void eliminaVarianti(const QString& cartella, const QString& nome) {
    for (const QString& n : os::ElencoFile(cartella + nome, os::attrNascosto)) QFile::remove(cartella + n);
}

// A rename works only within one file system, which is why the folder of passage lies inside
// PathUpdate.
bool sposta(const QString& da, const QString& a) {
    return std::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) == 0;
}

}  // namespace

QString PercorsoInstallatore() {
    const Stato& s = StatoLibreria();
    return s.PathUpdate + s.NomeProgramma + QStringLiteral(".msi");
}

QString CartellaCopie() {
    const Stato& s = StatoLibreria();
    // "ARCHIVI.QD" has 10 characters and the separator makes 11, so
    // "/dati/ARCHIVI.QD/Corvane/Update/" gives "/dati/ARCHIVI.QD/". When nothing follows the name,
    // left() returns the whole path and the next line adds the separator.
    const int pos = s.PathUpdate.lastIndexOf(QLatin1String("ARCHIVI.QD"), -1, Qt::CaseInsensitive);
    QString dati = pos >= 0 ? s.PathUpdate.left(pos + 11) : s.PathArchivi;
    // An empty folder is left empty, since a separator alone would point to the root of the file
    // system.
    if (!dati.isEmpty() && !dati.endsWith(u'/')) dati += u'/';
    return dati + QStringLiteral("Aggiornamenti/");
}

EsitoInstallazione InstallaPacchetto(const QString& pacchetto, const QString& firma) {
    const Stato& s = StatoLibreria();
    const QString chiave = os::ChiaveAggiornamenti();
    // This comes before the archive is opened, so nothing in a package that fails the check is
    // read as a zip.
    if (!os::FileFirmato(pacchetto, firma, chiave)) return fallita(os::MotivoFirmaNonVerificata());

    const QString installatore = s.NomeProgramma + QStringLiteral(".msi");
    const QString firmaInstallatore = installatore + QStringLiteral(".sig");
    auto unzip = com::Fabbrica::Crea<classlib::cUnzip>();
    if (!unzip) return fallita(QStringLiteral("la libreria delle classi non è disponibile"));
    unzip->setZipFile(pacchetto);
    unzip->Directory();
    long trovati = 0;
    // Entries are numbered from 1. Each one is explicitly selected or deselected, and only entries
    // at the top level of the archive count: a Corvane.msi inside a folder is not taken.
    for (long i = 1; i <= unzip->FileCount(); ++i) {
        const QString nome = unzip->FileName(i);
        const bool voluto =
            unzip->FileDirectory(i).isEmpty() && (nome.compare(installatore, Qt::CaseInsensitive) == 0 ||
                                                  nome.compare(firmaInstallatore, Qt::CaseInsensitive) == 0);
        unzip->setFileSelected(i, voluto);
        if (voluto) ++trovati;
    }
    // Both the installer and its signature are needed; a package with only one of them stops here,
    // before anything is written.
    if (trovati < 2)
        return fallita(QStringLiteral("il pacchetto non contiene ") + installatore +
                       QStringLiteral(" con la sua firma"));

    QDir().mkpath(s.PathUpdate);
    // The parent folder must exist first, hence the mkpath above. The folder of passage is deleted
    // with this object, so each return below also removes what was unpacked.
    QTemporaryDir passaggio(s.PathUpdate + QStringLiteral(".estrazione-XXXXXX"));
    if (!passaggio.isValid())
        return fallita(QStringLiteral("impossibile scrivere nella cartella ") + s.PathUpdate);
    const QString cartella = passaggio.path() + u'/';
    unzip->setUnzipFolder(cartella);
    unzip->setUseFolderNames(false);
    unzip->setOverwriteExisting(true);
    if (!unzip->Unzip()) return fallita(QStringLiteral("il pacchetto di aggiornamento non si può estrarre"));
    // The entries were matched without regard to case, so the unpacked names may be spelt
    // differently from the ones asked for.
    const QString estratto = os::PercorsoReale(cartella + installatore);
    const QString estrattaFirma = os::PercorsoReale(cartella + firmaInstallatore);
    if (!os::FileFirmato(estratto, estrattaFirma, chiave))
        return fallita(QStringLiteral("la firma di ") + installatore + QStringLiteral(" non è verificata"));

    // From here the older files go. An earlier failure leaves a previous installer and its
    // signature as they were.
    eliminaVarianti(s.PathUpdate, firmaInstallatore);
    eliminaVarianti(s.PathUpdate, installatore);
    // If the signature cannot be moved, the second rename is not tried, so this step does not
    // leave a new installer without its signature.
    if (!sposta(estrattaFirma, s.PathUpdate + firmaInstallatore) ||
        !sposta(estratto, s.PathUpdate + installatore))
        return fallita(QStringLiteral("impossibile scrivere nella cartella ") + s.PathUpdate);
    if (!QFile::exists(PercorsoInstallatore()))
        return fallita(QStringLiteral("il programma di installazione non è stato estratto"));
    return {true, QString()};
}

}  // namespace aggiornamento
