// The separated-values and fixed-width text renderers: the rows of the spool's table CSV of
// the range written to the job's file (UTF-8, lines ended by CR LF; the separated values with
// a byte-order mark so that spreadsheets read them as UTF-8), then opened unless stopped.
#include "printengine/PEStampaInCorso.h"

#include "printengine/QDPrinterEngine.h"
#include "printengine/RigheTesto.h"
#include "printengine/SorgentePagine.h"
#include "printengine/Spool.h"

#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Registro.h"
#include "platform/vb/Errore.h"

#include <QFile>

namespace printengine {

namespace {

const QString kOrigine = QStringLiteral("QDPrn3.PEStampaInCorso");

// The separator of the separated values: the value SeparatoreCSV under "Software\Veltrano",
// a tab when it is missing or empty.
QString separatore() {
    os::ValoreRegistro v;
    if (os::Registro().LeggiValore(QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano"),
                                   QStringLiteral("SeparatoreCSV"), &v) &&
        (v.tipo == os::REG_SZ || v.tipo == os::REG_EXPAND_SZ) && !v.testo.isEmpty())
        return v.testo;
    return QStringLiteral("\t");
}

// The output file made anew (an old one removed first, the new one created exclusively).
void creaFile(QFile& file) {
    QFile::remove(file.fileName());
    if (!os::ApriFileDati(file))
        throw vb::Errore(75,
                         QStringLiteral("Impossibile creare il file \"%1\": %2")
                             .arg(file.fileName(), os::DescrizioneErroreSistema(errno)),
                         kOrigine);
}

void scrivi(QFile& file, const QString& riga) {
    const QByteArray byte = (riga + QStringLiteral("\r\n")).toUtf8();
    if (file.write(byte) != byte.size())
        throw vb::Errore(61,
                         QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                             .arg(file.fileName(), file.errorString()),
                         kOrigine);
}

}  // namespace

void PEStampaInCorso::StampaCSV(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) {
    const QString sep = separatore();
    setWindowTitle(QStringLiteral("Generazione foglio elettronico"));
    immagine(imgCSV_, true);
    LettoreSpool spool;
    Intervallo intervallo = avvia(anteprima, tutto, spool);
    QFile file(fileUscita(prn));
    creaFile(file);
    if (file.write("\xEF\xBB\xBF") != 3)
        throw vb::Errore(61, QStringLiteral("Impossibile scrivere il file \"%1\".").arg(file.fileName()),
                         kOrigine);
    pagine(anteprima, tutto, intervallo, [&](long n) {
        for (const QStringList& valori : spool.RigheCSV(n)) scrivi(file, righe::RigaCSV(valori, sep));
    });
    spool.Chiudi();
    file.close();
    prn.Stampato(tutto && !lAnnulla_);
    if (!lAnnulla_) apri(file.fileName());
    lAnnulla_ = true;
    immagine(imgCSV_, false);
    chiudi();
}

void PEStampaInCorso::StampaTXT(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) {
    setWindowTitle(QStringLiteral("Generazione TXT"));
    immagine(imgTXT_, true);
    LettoreSpool spool;
    Intervallo intervallo = avvia(anteprima, tutto, spool);
    const QStringList campi = spool.CampiCSV();
    const QList<int> larghezze = spool.LarghezzeCSV();
    QFile file(fileUscita(prn));
    creaFile(file);
    pagine(anteprima, tutto, intervallo, [&](long n) {
        for (const QStringList& valori : spool.RigheCSV(n))
            scrivi(file, righe::RigaTXT(valori, campi, larghezze));
    });
    spool.Chiudi();
    file.close();
    prn.Stampato(tutto && !lAnnulla_);
    if (!lAnnulla_) apri(file.fileName());
    lAnnulla_ = true;
    immagine(imgTXT_, false);
    chiudi();
}

}  // namespace printengine
