/*
 * Provides the default services around a print job: the options dialog and output window, the
 * printer check, the path of an output file and the temporary pictures of the spool. One
 * ServiziStampa object, held by inVigore, is in force for the whole process, and ImpostaServizi
 * swaps it. The free functions VerificaStampante, PreparaFileOutput and FoglioElettronicoODS go
 * through that object, so a replacement answers their callers too. The folder and spool picture
 * functions bypass it and work on the disk directly.
 */
#include "printengine/Servizi.h"

#include "printengine/PEStampaInCorso.h"
#include "printengine/PrinterEngineForm.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Stampante.h"
#include "printengine/mPrinterEngine.h"

#include "platform/os/Associazioni.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>

namespace printengine {

namespace {

// Returns the owning pointer itself, by reference, so that ImpostaServizi can replace its content;
// the default object is built on first use.
std::unique_ptr<ServiziStampa>& inVigore() {
    static std::unique_ptr<ServiziStampa> s = std::make_unique<ServiziStampa>();
    return s;
}

// The file part of a name given by a report or stored by Windows, safe as a plain file name.
QString parteFile(const QString& nome) {
    // With no separator both searches give -1, so the cut starts at 0 and keeps the whole name; in
    // "C:\x/rep.pdf" the later one is at 4, leaving "rep.pdf".
    QString parte = nome.mid(qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\')) + 1);
    QString pulita;
    for (const QChar c : parte)
        if (c.unicode() >= 32 && c.unicode() != 127) pulita += c;
    // Trimming serves only this test: a name with other characters keeps its outer blanks.
    if (pulita.trimmed().isEmpty() || pulita == QLatin1String(".") || pulita == QLatin1String(".."))
        pulita = QStringLiteral("Temp");
    return pulita;
}

}  // namespace

std::unique_ptr<OpzioniStampa> ServiziStampa::CreaOpzioni() {
    return std::make_unique<PrinterEngineForm>();
}

std::unique_ptr<UscitaStampa> ServiziStampa::CreaUscita() {
    return std::make_unique<PEStampaInCorso>();
}

bool ServiziStampa::StampantiInstallate() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

bool ServiziStampa::VerificaStampante() {
    QString errore;
    if (StampanteCorrente()->Prova(&errore)) return true;
    vb::MsgBox(
        QStringLiteral("Impossibile utilizzare la stampante selezionata!\r\n\r\n"
                       "Verificare che la stampante sia accesa, funzionante e collegata correttamente.\r\n"
                       "Provare, eventualmente, la stampa da altri programmi o, se in ambiente di rete, "
                       "provare a stampare da altre postazioni."),
        vb::vbCritical, QStringLiteral("Errore stampante"));
    return false;
}

QString ServiziStampa::PreparaFileOutput(long tipo, QString& nomeFile) {
    const QString estensione =
        tipo == 0 ? QStringLiteral("pdf") : (tipo == 1 ? QStringLiteral("txt") : QStringLiteral("csv"));
    nomeFile = parteFile(nomeFile);
    const QString cartella = CartellaTemp();
    if (cartella.isEmpty()) return {};
    QString percorso = cartella + nomeFile;
    // For tipo 0 "Elenco.PDF" stays as it is, while "Elenco.txt" becomes "Elenco.txt.pdf".
    if (!percorso.endsWith(QLatin1Char('.') + estensione, Qt::CaseInsensitive))
        percorso += QLatin1Char('.') + estensione;
    const QFileInfo fi(percorso);
    // For "Elenco.csv" the lock looked for is ".~lock.Elenco.csv#", and it must be tested before
    // the old file is deleted.
    if (QFileInfo::exists(fi.absolutePath() + QStringLiteral("/.~lock.") + fi.fileName() +
                          QLatin1Char('#'))) {
        vb::MsgBox(
            QStringLiteral("File ") + percorso + QStringLiteral(" in uso!\r\nChiudere il file e riprovare."),
            vb::vbCritical, QStringLiteral("File aperto"));
        return {};
    }
    QFile::remove(percorso);
    return percorso;
}

bool ServiziStampa::FoglioElettronicoODS() {
    const QString applicazione =
        os::ApplicazionePredefinita(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    if (applicazione.isEmpty() ||
        QFileInfo(applicazione).fileName().toUpper().contains(QLatin1String("EXCEL")))
        return false;
    return !os::ProgrammaApplicazione(applicazione).isEmpty();
}

// Don't keep the reference across ImpostaServizi: the replaced object then belongs to that
// function's caller and may be destroyed.
ServiziStampa& Servizi() {
    return *inVigore();
}

std::unique_ptr<ServiziStampa> ImpostaServizi(std::unique_ptr<ServiziStampa> servizi) {
    // Moving out leaves the holder null until the next statement fills it, so nothing may call
    // Servizi() in between.
    std::unique_ptr<ServiziStampa> precedenti = std::move(inVigore());
    inVigore() = servizi ? std::move(servizi) : std::make_unique<ServiziStampa>();
    return precedenti;
}

bool VerificaStampante() {
    return Servizi().VerificaStampante();
}

bool PreparaStampante(const QDPrinterEngine& prn) {
    try {
        // The count is set before the check, whose empty text begins the document. Three copies
        // give 3 uncollated but 1 collated; a count of 0 gives 1.
        StampanteCorrente()->Copies(int(prn.FascicolaCopie() ? 1 : qMax(1L, prn.NumeroCopie())));
    } catch (const std::exception&) {
        // A printer that refuses the copy count prints the copies it can.
    }
    return VerificaStampante();
}

QString PreparaFileOutput(long tipo, QString& nomeFile) {
    return Servizi().PreparaFileOutput(tipo, nomeFile);
}

bool FoglioElettronicoODS() {
    return Servizi().FoglioElettronicoODS();
}

bool VerificaExcelObsoleto() {
    return false;
}

QString CartellaTemp() {
    return os::CartellaTemporanea();
}

QString NomeImmagineSpool() {
    // The counter isn't reset when pictures are deleted, so names don't repeat within a run.
    static long contatore = 0;
    return QStringLiteral("SpoolImage%1_%2.QD").arg(QCoreApplication::applicationPid()).arg(++contatore);
}

void EliminaImmaginiSpool() {
    const QString cartella = CartellaTemp();
    if (cartella.isEmpty()) return;
    // The underscore ends the process number, so process 412 doesn't match the pictures of process
    // 4120.
    const QString modello = QStringLiteral("SpoolImage%1_*.QD").arg(QCoreApplication::applicationPid());
    for (const QString& nome : os::ElencoFile(cartella + modello)) QFile::remove(cartella + nome);
}

}  // namespace printengine
