/*
 * Builds the test data for load measures: a data folder holding a chosen number of companies, each
 * with its year archives, documents and attachments. GeneraStudio prepares the folder and reads
 * its paths, then for each company exports the demonstration archives, registers the years, fills
 * the latest one and derives the earlier ones from it. compilaEsercizio fills one year's archive,
 * while the small helpers produce file contents and write them to disk. One random generator runs
 * through all of it, so the order of the steps determines the contents.
 */
#include "GeneraStudio.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "company/mCatalogoAziende.h"
#include "company/mFileAzienda.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/Errore.h"
#include "shell/PercorsiArchivi.h"
#include "tests/shell/DatiProva.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace carico {

namespace {

// The fiscal years of each company: CORVANE_CARICO_ANNI (5 when unset).
int anniPerAzienda() {
    // Read once, at the first call, so every loop over the years sees the same count even if the
    // environment changes later. A value that is set but is not a number reads as 0 and is raised
    // to 1; it does not fall back to 5.
    static const int anni = qBound(1,
                                   qEnvironmentVariableIsSet("CORVANE_CARICO_ANNI")
                                       ? qEnvironmentVariableIntValue("CORVANE_CARICO_ANNI")
                                       : 5,
                                   200);
    return anni;
}
// Spread over the rows of Macro in compilaEsercizio; with 50 of them, the first 20 get three rows
// and the others two.
constexpr int kRigheProspetto = 120;  // schedule rows of a year
constexpr int kDocumentiAnno = 4;     // processed documents of a year
constexpr int kByteDocumento = 24 * 1024;
constexpr int kAllegati = 3;  // attachments of the company
constexpr int kByteAllegato = 96 * 1024;

// Appends random words until at most 8 bytes are missing, then closes the group. The size is
// therefore approximate: the longest word adds 12 bytes with its space, so 24576 asked gives
// between 24569 and 24580.
QByteArray testoRtf(QRandomGenerator& caso, int byte) {
    static const char* const parole[] = {"bilancio", "esercizio", "nota",       "integrativa", "crediti",
                                         "debiti",   "ricavi",    "costi",      "della",       "il",
                                         "per",      "euro",      "patrimonio", "netto",       "\\par"};
    QByteArray d = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    while (d.size() < byte - 8) {
        d += parole[caso.bounded(int(std::size(parole)))];
        d += ' ';
    }
    return d + "}";
}

// An attachment: a scanned page does not compress.
QByteArray allegato(QRandomGenerator& caso, int byte) {
    // The buffer starts uninitialised and is filled in 4-byte words, so byte must be a multiple of
    // 4 or the last bytes stay unset. 98304 gives 24576 words; the 9-byte header comes on top, for
    // 98313 bytes in the file.
    QByteArray b(byte, Qt::Uninitialized);
    caso.fillRange(reinterpret_cast<quint32*>(b.data()), byte / 4);
    return "%PDF-1.4\n" + b;
}

// Replaces an existing file. The folder must already exist, since QFile does not create it; a
// failed open or a short write gives false, which GeneraStudio turns into an exception.
bool scrivi(const QString& percorso, const QByteArray& dati) {
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dati) == dati.size();
}

qint64 byteCartella(const QString& cartella) {
    qint64 n = 0;
    QDirIterator it(cartella, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) n += QFileInfo(it.next()).size();
    return n;
}

// One year's own rows: the company row with its dates and name, schedule rows, the
// processed documents and the attachment rows.
void compilaEsercizio(db::Connessione& c, const QString& ragione, int anno, QRandomGenerator& caso) {
    c.BeginTrans();
    // There is no WHERE, so every row of DatiDitta takes the name and dates. In a copied year this
    // replaces the dates of the latest one.
    c.Execute(
        QStringLiteral("UPDATE DatiDitta SET RagioneSociale = ?, InizioEsercizio = ?, FineEsercizio = ?"),
        {vb::Variante(ragione), vb::Variante(QDate(anno, 1, 1)), vb::Variante(QDate(anno, 12, 31))});
    // The earlier years arrive as copies of an already filled archive. Without these deletes they
    // would hold 240 schedule rows instead of 120, and double document and attachment rows.
    c.Execute(QStringLiteral("DELETE FROM MacroDettagli"));
    c.Execute(QStringLiteral("DELETE FROM CatalogoDocumenti"));
    c.Execute(QStringLiteral("DELETE FROM DatiDittaDocumenti"));
    db::Recordset macro;
    macro.Open(QStringLiteral("SELECT ID FROM Macro ORDER BY ID"), c.shared_from_this(), db::adOpenStatic,
               db::adLockReadOnly);
    // The IDs are collected first and the recordset closed before the inserts begin.
    QList<long> id;
    for (; !macro.Eof(); macro.MoveNext()) id << macro.Value(0).CLng();
    macro.Close();
    // The rows go round the IDs in turn through the modulo. With no Macro rows the loop is
    // skipped, which also avoids a modulo by zero.
    for (int r = 0; !id.isEmpty() && r < kRigheProspetto; ++r) {
        // Widened to 64 bits before multiplying: the largest draw, 99999999, becomes 9999999900,
        // beyond a 32-bit int.
        const vb::Valuta a = vb::Valuta::daGrezzo(int64_t(caso.bounded(100000000)) * 100);
        const vb::Valuta b = vb::Valuta::daGrezzo(int64_t(caso.bounded(100000000)) * 100);
        c.Execute(QStringLiteral("INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione, Colonna1, "
                                 "Colonna2, Colonna3, Livello, Tipo) VALUES (?, ?, ?, ?, ?, ?, 0, 'D')"),
                  {vb::Variante(qlonglong(id[r % id.size()])), vb::Variante(r % 200),
                   vb::Variante(QStringLiteral("Voce di dettaglio %1 dell'esercizio %2").arg(r).arg(anno)),
                   vb::Variante(a), vb::Variante(b), vb::Variante(a + b)});
    }
    // These names must match the files GeneraStudio writes in the year's Documenti folder:
    // Verbale1.rtf to Verbale4.rtf.
    for (int d = 0; d < kDocumentiAnno; ++d)
        c.Execute(
            QStringLiteral("INSERT INTO CatalogoDocumenti (NumeroOrdine, NomeFile, Note) VALUES (?, ?, ?)"),
            {vb::Variante(d + 1), vb::Variante(QStringLiteral("Verbale%1.rtf").arg(d + 1)),
             vb::Variante(QStringLiteral("Documento elaborato"))});
    // The name and the extension are stored apart, so Allegato1 with .pdf stands for
    // Allegati/Allegato1.pdf. That folder belongs to the company, so the rows of all its years
    // point to the same three files.
    for (int a = 0; a < kAllegati; ++a)
        c.Execute(
            QStringLiteral("INSERT INTO DatiDittaDocumenti (NomeFile, EstensioneFile, DataSistema, Note) "
                           "VALUES (?, '.pdf', ?, ?)"),
            {vb::Variante(QStringLiteral("Allegato%1").arg(a + 1)),
             vb::Variante(QDateTime(QDate(anno, 6, 30), QTime(12, 0))),
             vb::Variante(QStringLiteral("Visura camerale"))});
    c.CommitTrans();
}

}  // namespace

// Four digits is a minimum width, not a limit: 12 gives S0012 and 10000 gives S10000.
QString CodiceDitta(int i) {
    return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
}

// Expects a fresh Studio, because codici is appended to and never cleared. On failure the folders
// already written stay on disk and studio may be partly filled.
bool GeneraStudio(const QString& home, int aziende, Studio* studio, QString* errore) {
    if (!provashell::PreparaCartellaDati(home)) {
        *errore = QStringLiteral("primo avvio non riuscito");
        return false;
    }
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    // Must come before the Voce calls below, which take the data and company folders from these
    // paths.
    MainModulo::LeggiPercorsiArchivi(QString());
    studio->home = home;
    studio->dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati);
    studio->anno = servizi::AnnoDittaDemo();
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    const QString demo = ditte + QStringLiteral("DEMO/");
    const QString chiave = os::PasswordArchivi();
    const int ultimo = studio->anno.toInt();
    // A fixed seed repeats the same draws at each run with the same settings. Adding, removing or
    // reordering a draw changes all the content generated after it.
    QRandomGenerator caso(28);
    try {
        db::ConnessionePtr catalogo = mCatalogoAziende::ConnessioneStudio();
        // One transaction covers the catalogue rows of all the companies and is committed only
        // after the last; an exception skips the commit.
        catalogo->BeginTrans();
        for (int i = 1; i <= aziende; ++i) {
            const QString codice = CodiceDitta(i);
            const QString ragione = QStringLiteral("AZIENDA DI PROVA %1 S.R.L.").arg(i);
            const QString cartella = ditte + codice + u'/';
            QDir().mkpath(cartella + QStringLiteral("Allegati"));
            // A new company's archives: keyed anew, each with a salt of its own.
            mFileAzienda::EsportaArchivio(demo + QStringLiteral("DatiGenerali.mdb"),
                                          cartella + QStringLiteral("DatiGenerali.mdb"), QString());
            const QString piuRecente =
                cartella + QStringLiteral("Esercizio") + studio->anno + QStringLiteral(".mdb");
            mFileAzienda::EsportaArchivio(
                demo + QStringLiteral("Esercizio") + studio->anno + QStringLiteral(".mdb"), piuRecente,
                QString());
            {
                // The inner block releases this connection before the work on the year archives
                // starts.
                db::ConnessionePtr generali = mCatalogoAziende::ApriDatiGenerali(cartella);
                generali->BeginTrans();
                generali->Execute(QStringLiteral("DELETE FROM ElencoEsercizi"));
                // Both ends are included: with 5 years and a latest year of 2023, this lists 2019
                // to 2023.
                for (int a = ultimo - anniPerAzienda() + 1; a <= ultimo; ++a)
                    mCatalogoAziende::AggiungiEsercizio(
                        *generali, {QString::number(a), QDate(a, 1, 1), QDate(a, 12, 31)});
                generali->CommitTrans();
            }
            {
                // The latest year is filled, and its connection released, before the loop below
                // copies the file.
                db::ConnessionePtr c = mCatalogoAziende::ApriArchivio(piuRecente);
                compilaEsercizio(*c, ragione, ultimo, caso);
            }
            // The earlier years: copies of the latest, as a new year copies the one before.
            for (int a = ultimo - anniPerAzienda() + 1; a < ultimo; ++a) {
                const QString archivio = cartella + QStringLiteral("Esercizio%1.mdb").arg(a);
                // Each copy starts from the latest year, not from the adjacent one;
                // compilaEsercizio then replaces the name, dates and rows with those of year a.
                db::CopiaArchivio(piuRecente, archivio, chiave);
                db::ConnessionePtr c = mCatalogoAziende::ApriArchivio(archivio);
                compilaEsercizio(*c, ragione, a, caso);
            }
            // Unlike the copy loop, this one includes the latest year, which needs its document
            // files too.
            for (int a = ultimo - anniPerAzienda() + 1; a <= ultimo; ++a) {
                const QString documenti = cartella + QStringLiteral("Documenti%1/").arg(a);
                QDir().mkpath(documenti);
                for (int d = 0; d < kDocumentiAnno; ++d)
                    if (!scrivi(documenti + QStringLiteral("Verbale%1.rtf").arg(d + 1),
                                testoRtf(caso, kByteDocumento)))
                        throw vb::Errore(75, QStringLiteral("documento non scritto in ") + documenti);
            }
            for (int a = 0; a < kAllegati; ++a)
                if (!scrivi(cartella + QStringLiteral("Allegati/Allegato%1.pdf").arg(a + 1),
                            allegato(caso, kByteAllegato)))
                    throw vb::Errore(75, QStringLiteral("allegato non scritto in ") + cartella);
            // Added once the archives and files are all in place, so codici lists only companies
            // that were completed.
            mCatalogoAziende::AggiungiAzienda(*catalogo, codice, ragione);
            studio->codici << codice;
            // Measured on the first company alone, after its last file is written; with no
            // companies byteDitta is left as it was.
            if (i == 1) studio->byteDitta = byteCartella(cartella);
        }
        catalogo->CommitTrans();
    } catch (const vb::Errore& e) {
        *errore = QStringLiteral("Errore %1 %2").arg(e.Number()).arg(e.Description());
        return false;
    }
    return true;
}

}  // namespace carico
