// The demonstration company as a first start sets it up, with nothing done by the user: its
// data are coherent (the capital of the registry card is the balance's, tax code and VAT
// number pass the program's checks, the activity code is in the program's list), the ratios
// read in all four groups, the notes from the standard texts come out with their tables (read
// by the office suite), and the printed balance's heading has no label without its value.
#include "analysis/CalcoloIndici.h"
#include "archive/TabellaPercorsi.h"
#include "balance/StampaBilancio.h"
#include "classlib/QDCodiceFiscale.h"
#include "fixtures/CartelleArchivi.h"
#include "formframe/GrigliaDati.h"
#include "notes/mMacro.h"
#include "notes/qdRichText.h"
#include "support/CartellaProva.h"
#include "support/ConversioneRtf.h"
#include "tests/printengine/AmbienteStampa.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QRegularExpression>
#include <QWidget>

namespace {

namespace g = qdGestioneTabelle;

QString uno(const QString& sql) {
    db::Recordset rs;
    rs.Open(sql, g::Connessione("dbEsercizio"));
    return rs.Eof() ? QString() : rs.Value(0).testo();
}

class DemoSpedita : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(avvio.avviato);
        ASSERT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        if (!g::EsisteConnessione("dbEsercizio")) {
            ASSERT_TRUE(mDittaInLinea::ApriDitta(false));
        }
    }

    CartellaProva prova;
    provashell::AvvioSenzaFinestre avvio{os::CartellaHome()};
    const QStringList& messaggi = avvio.messaggi;
};

TEST_F(DemoSpedita, DatiCoerentiIndiciENotaConLeTabelle) {
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();

    // The registry card agrees with the balance and passes the program's own checks.
    EXPECT_EQ(uno("SELECT CapitaleSociale FROM DatiDittaCee"),
              uno("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee = 'PA.A.I'"));
    const QString cf = uno("SELECT CodiceFiscale FROM DatiDitta");
    const QString piva = uno("SELECT PartitaIva FROM DatiDitta");
    EXPECT_EQ(cf.size(), 11);
    EXPECT_TRUE(qdCodiceFiscalePartitaIva::ControlloCodiceFiscale(cf)) << cf.toStdString();
    EXPECT_EQ(piva.size(), 11);
    EXPECT_TRUE(qdCodiceFiscalePartitaIva::ControlloPartitaIva(piva)) << piva.toStdString();
    EXPECT_FALSE(uno("SELECT ReaNumero FROM DatiDittaCee").isEmpty());
    EXPECT_FALSE(uno("SELECT DescrizioneAttivita FROM DatiDittaCee").isEmpty());
    const QString ateco = uno("SELECT Ateco2007 FROM DatiDittaCee");
    auto tabelle = fixtures::Apri(QStringLiteral(CORVANE_BUILD_SHARE "/Tabelle.mdb"));
    EXPECT_EQ(fixtures::Testo(*tabelle, "SELECT count(*) FROM Ateco2007 WHERE Sigla = ?", {ateco}), "1")
        << ateco.toStdString();

    // The ratios of the four groups read, with values.
    for (int gruppo = 1; gruppo <= 4; ++gruppo) {
        qdGriglia::ModelloGriglia griglia;
        ASSERT_TRUE(CalcoloIndici::CalcolaIndici(griglia, gruppo)) << gruppo;
        EXPECT_GT(griglia.rowCount(), 2) << gruppo;
    }

    // The notes from the standard texts: every table of a schedule that the balance generates
    // comes out in its text (the movement schedules stay for the user to fill in), the balance
    // its table, the introduction the company's activity.
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kTestiNotaStandard);
    QStringList nomi = QDir(cartella).entryList({"*.rtf", "*.RTF"}, QDir::Files, QDir::Name);
    ASSERT_GE(nomi.size(), 20) << cartella.toStdString();
    QList<QByteArray> documenti;
    QStringList conTabella;  // the texts whose generated schedule has rows
    QList<QByteArray> prospetti;
    static const QRegularExpression macro("\\[@TAB_([^\\]]+)\\]");
    for (const QString& nome : nomi) {
        QFile f(cartella + nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        documenti << mMacro::EspandiMacro(rtf);
        const auto m = macro.match(QString::fromLatin1(rtf));
        if (!m.hasMatch() || m.captured(1) == "Bilancio") continue;
        db::Recordset rs;
        rs.Open(
            "SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = ? AND FlagGeneraProspetto AND PresenzaRighe",
            g::Connessione("dbEsercizio"), db::adOpenStatic, db::adLockReadOnly, {m.captured(1)});
        if (rs.Eof()) continue;
        conTabella << nome;
        prospetti << qdRichText::InizioDocumentoRtf(QString(), false) + rs.Value(0).testo().toLatin1() +
                         qdRichText::FineDocumentoRtf();
    }
    EXPECT_GE(conTabella.size(), 10) << conTabella.join(' ').toStdString();
    const auto testi = TestiDaRtf(documenti + prospetti);
    ASSERT_TRUE(testi.has_value());
    const auto testo = [&](const QString& nome) {
        const qsizetype i = nomi.indexOf(nome);
        return i < 0 ? QString() : testi->at(i);
    };
    static const QRegularExpression importo("\\d[\\d.]*,\\d\\d");
    for (qsizetype i = 0; i < conTabella.size(); ++i) {
        const QString tabella = testi->at(nomi.size() + i);
        const auto primo = importo.match(tabella);
        ASSERT_TRUE(primo.hasMatch()) << conTabella[i].toStdString() << "\n" << tabella.toStdString();
        EXPECT_TRUE(testo(conTabella[i]).contains(primo.captured()))
            << conTabella[i].toStdString() << ": la tabella manca\n"
            << testo(conTabella[i]).toStdString();
    }
    const QString bilancio = testo("BILANCIO.rtf");
    for (const char* atteso : {"STATO PATRIMONIALE ATTIVO", "CONTO ECONOMICO", "100.000",
                               "DIFFER. TRA VALORE E COSTI DI PRODUZIONE"})
        EXPECT_TRUE(bilancio.contains(QString::fromUtf8(atteso))) << atteso << "\n" << bilancio.toStdString();
    const QString premessa = testo("PREMESSA.rtf");
    for (const QString& atteso :
         {QString("Commercio all'ingrosso non specializzato"), "Codice fiscale " + cf, "Partita IVA " + piva,
          QString("Capitale sociale euro 100.000,00"), QString("n. 123456")})
        EXPECT_TRUE(premessa.contains(atteso)) << atteso.toStdString() << "\n" << premessa.toStdString();

    // The printed balance: its heading lines carry every label with its value.
    prova::Ambiente stampa;
    QWidget finestra;
    StampaBilancio::Stampa({false, false, "31/12/2000", "31/12/1999"}, &finestra);
    QStringList righe;
    for (const QString& r : prova::RighePagina(1)) righe << r.left(r.lastIndexOf(u'|')).mid(12).trimmed();
    EXPECT_TRUE(righe.contains(cf + " - DITTA DIMOSTRATIVA S.R.L. - R.E.A. 123456"))
        << righe.join('\n').toStdString();
    EXPECT_TRUE(righe.contains("P.Iva " + piva + " - C.F. " + cf));
    EXPECT_TRUE(righe.contains("Registro imprese di ROMA: " + cf));
    // The page heading and the company heading, down to the title.
    for (const QString& r : righe) {
        if (r.startsWith("Bilancio esteso al")) break;
        EXPECT_FALSE(r.startsWith(" - ") || r.endsWith(" -") || r.endsWith(':') || r.endsWith("C.F.") ||
                     r.endsWith("R.E.A.") || r.endsWith(" n."))
            << r.toStdString();
    }
}

}  // namespace
