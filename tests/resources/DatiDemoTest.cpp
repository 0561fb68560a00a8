// The demonstration company's amounts written into the official amounts of a year archive.
#include "archive/DatiDemo.h"
#include "archive/TabellaPercorsi.h"
#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"
#include "platform/vb/Valuta.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

// Checks that the demonstration amounts are read from a CSV in the program folder and stored in a
// year archive completely or not at all. Each test builds a fresh archive in its own temporary
// folder, points the shared path table at a program folder, calls ScriviImportiDemo and reads the
// rows back through new recordsets. The path must be set before the write, because the CSV is
// looked up through it. One test uses the distributed file and runs the write twice; the other
// feeds malformed, oddly named and absent files.
const char* const kChiave = "chiave-di-prova";

// A year archive holding only the official amounts table, laid out as the year builder does.
db::ConnessionePtr ArchivioEsercizio(const CartellaProva& cartella) {
    const QString percorso = cartella.file("Esercizio2025.mdb");
    vb::Errore err(0, QString());
    EXPECT_TRUE(db::Connessione::CreaArchivio(percorso, kChiave, &err)) << err.Description().toStdString();
    db::ConnessionePtr cn = db::Connessione::Apri(percorso, kChiave, &err);
    EXPECT_NE(cn, nullptr);
    // EXPECT_NE records a failure but carries on, so the null test is needed before the connection
    // is used. The caller repeats the check with ASSERT_NE to stop its test.
    if (cn)
        cn->EseguiNativo(QStringLiteral("CREATE TABLE BilancioUfficiale (%1, %2, %3, %4)")
                             .arg(db::DefinizioneCampo("ID", db::dbLong, 0, false, true),
                                  db::DefinizioneCampo("codPianoContiCee", db::dbText, 20, false),
                                  db::DefinizioneCampo("ImportoAnnoPrecedente", db::dbCurrency, 0, false),
                                  db::DefinizioneCampo("ImportoAnnoAttuale", db::dbCurrency, 0, false)));
    return cn;
}

long long Righe(const db::ConnessionePtr& cn) {
    db::Recordset rs;
    rs.Open("SELECT * FROM BilancioUfficiale", cn);
    return rs.RecordCount();
}

// Returns the two amounts as SQL text, previous year first, so that comparisons are exact to the
// last decimal. A code with no row gives two empty strings.
std::pair<QString, QString> Importi(const db::ConnessionePtr& cn, const QString& codice) {
    db::Recordset rs;
    rs.Open("SELECT * FROM BilancioUfficiale WHERE codPianoContiCee = ?", cn, db::adOpenStatic,
            db::adLockReadOnly, {vb::Variante(codice)});
    if (rs.Eof()) return {};
    return {rs.Value("ImportoAnnoPrecedente").CCur().testoSql(),
            rs.Value("ImportoAnnoAttuale").CCur().testoSql()};
}

class ImportiDemo : public ::testing::Test {
  protected:
    // The folder is set through static calls, outside the fixture, so it is cleared here to keep
    // one test's program folder from reaching the next.
    void TearDown() override { TabellaPercorsi::Svuota(); }
    CartellaProva cartella;
};

}  // namespace

TEST_F(ImportiDemo, ScriveOgniVoceDelFileDistribuitoConIDueAnni) {
    QFile distribuito(CORVANE_BUILD_SHARE "/reference/DemoBilancio.csv");
    ASSERT_TRUE(distribuito.open(QIODevice::ReadOnly));
    // Trimming removes the final line break, so the remaining breaks equal the data rows: a header
    // and two rows hold two breaks.
    const long long voci = distribuito.readAll().trimmed().count('\n');  // lines after the header
    TabellaPercorsi::ImpostaCartellaProgramma(CORVANE_BUILD_SHARE);

    db::ConnessionePtr cn = ArchivioEsercizio(cartella);
    ASSERT_NE(cn, nullptr);
    QString errore;
    ASSERT_TRUE(DatiDemo::ScriviImportiDemo(*cn, &errore)) << errore.toStdString();
    EXPECT_FALSE(cn->InTransazione());
    EXPECT_EQ(Righe(cn), voci);
    EXPECT_EQ(Importi(cn, "AT"), Importi(cn, "PA"));
    EXPECT_EQ(Importi(cn, "PA.A.XX"), Importi(cn, "E.23"));
    EXPECT_NE(Importi(cn, "E.23").second, "0");

    // Run again over the same archive: amounts replaced, nothing doubled.
    cn->Execute("UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 1 WHERE codPianoContiCee = 'AT'");
    // The UPDATE has just put AT out of balance with PA, so the equality below holds again only if
    // the second run really rewrote the amount.
    ASSERT_TRUE(DatiDemo::ScriviImportiDemo(*cn, &errore)) << errore.toStdString();
    EXPECT_EQ(Righe(cn), voci);
    EXPECT_EQ(Importi(cn, "AT"), Importi(cn, "PA"));
}

TEST_F(ImportiDemo, FileMalformatoOMancanteNonScriveNulla) {
    struct Caso {
        QByteArray contenuto;
        const char* atteso;
    };
    const Caso casi[] = {
        {"codPianoContiCee;ImportoAnnoPrecedente;ImportoAnnoAttuale\nAT;1.5;2\nPA;1,5;2\n",
         ":3: importo dell'anno precedente"},
        {"codPianoContiCee;ImportoAnnoPrecedente;ImportoAnnoAttuale\nAT;1;2;3\n", ":2: 4 campi invece di 3"},
        {"codice;precedente;attuale\nAT;1;2\n", ":1: intestazione attesa"},
        {"codPianoContiCee;ImportoAnnoPrecedente;ImportoAnnoAttuale\nUNCODICEPIULUNGODIVENTI;1;2\n",
         ":2: codice"},
    };
    db::ConnessionePtr cn = ArchivioEsercizio(cartella);
    ASSERT_NE(cn, nullptr);
    TabellaPercorsi::ImpostaCartellaProgramma(cartella.percorso());
    for (const Caso& c : casi) {
        cartella.scrivi("reference/DemoBilancio.csv", c.contenuto);
        QString errore;
        EXPECT_FALSE(DatiDemo::ScriviImportiDemo(*cn, &errore));
        EXPECT_TRUE(errore.contains(QString::fromUtf8(c.atteso))) << errore.toStdString();
        EXPECT_EQ(Righe(cn), 0);
    }
    // The program folder's files may come with any case of their names.
    QDir(cartella.file("reference")).removeRecursively();
    cartella.scrivi(
        "Reference/demobilancio.CSV",
        "codPianoContiCee;ImportoAnnoPrecedente;ImportoAnnoAttuale\nAT;1234.5678;-0.0001\nPA;;7\n");
    QString errore;
    ASSERT_TRUE(DatiDemo::ScriviImportiDemo(*cn, &errore)) << errore.toStdString();
    // Four decimals and the smallest negative step must come back unchanged, which rules out
    // rounding to cents.
    EXPECT_EQ(Importi(cn, "AT"), std::make_pair(QString("1234.5678"), QString("-0.0001")));
    db::Recordset rs;
    rs.Open("SELECT ImportoAnnoPrecedente FROM BilancioUfficiale WHERE codPianoContiCee = 'PA'", cn);
    // An empty amount is stored as Null and stays distinct from zero.
    EXPECT_TRUE(rs.Value("ImportoAnnoPrecedente").IsNull());

    QFile::remove(cartella.file("Reference/demobilancio.CSV"));
    EXPECT_FALSE(DatiDemo::ScriviImportiDemo(*cn, &errore));
    EXPECT_TRUE(errore.contains("non trovati")) << errore.toStdString();
}
