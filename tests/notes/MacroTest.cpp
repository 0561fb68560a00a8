// The macro engine on a small year: the syntax (key case, replace-all, rescanning), the
// company data, the company heading, the balance items to the byte, the loop stop, the
// reserved recordset names, and what a word processor reads of an expanded text.
#include "EsercizioProva.h"
#include "notes/frmAnteprimaRTF.h"
#include "notes/mMacro.h"
#include "notes/qdRichText.h"
#include "support/ConversioneRtf.h"
#include "support/LetturaPdf.h"
#include "support/NumeroErrore.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>

using mMacro::EspandiMacro;

namespace {

// Fixture with a small year and one row of company data for the balance. Tests change single
// columns of that row and expand again, so each starts from the values set here.
class Macro : public ::testing::Test {
  protected:
    void SetUp() override {
        // The values are chosen for the cases they open: paid capital below the share capital, no
        // ReaNumero, two councillors, and Sindaco2 left out between Sindaco1 and Sindaco3.
        anno.c().Execute(
            "INSERT INTO DatiDittaCee (CapitaleSociale, CapitaleVersato, Rea, RegistroImprese, "
            "TipoAmministrazione, Amministratore, ConsiglioAmministrazione, PresidenteConsiglio, "
            "Consigliere1, "
            "Consigliere2, CollegioSindacale, PresidenteCollegio, Sindaco1, Sindaco3) "
            "VALUES (100000, 25000, 'MILANO', 'MI-1234', 2, 'Gialli', -1, 'Rossi', 'Bianchi', 'Verdi', -1, "
            "'Neri', 'Blu', 'Viola')");
    }
    QByteArray espandi(const QByteArray& testo) { return EspandiMacro(testo); }
    // Adds a seat. The heading test uses type 0 and type 1 together to see which one is taken.
    void sede(int tipo, const QString& indirizzo, const QString& cap, const QString& comune,
              const QString& provincia) {
        anno.c().Execute(
            "INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, CAP, Comune, Provincia) VALUES (?, ?, ?, ?, ?)",
            {tipo, indirizzo, cap, comune, provincia});
    }
    prova::EsercizioProva anno;
};

// Borders of one table cell, in the order left, top, right, bottom. RTF wants them before the
// \cellx that closes the cell's definition, so the expected rows repeat them for each column.
const QByteArray B =
    "\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs";

}  // namespace

TEST_F(Macro, SintassiDeiRiferimenti) {
    // A recognisable table for one schedule, so that the cases can tell a table found from one not
    // found.
    anno.c().Execute("UPDATE Macro SET ProspettoRtf = 'TABELLA' WHERE CodiceMacro = 'AT.C.II'");
    // A reference is "[@", a key, optional words after a space, and "]". An unknown key leaves a
    // visible warning in the text, while a schedule code that matches no row gives nothing. The
    // prefix TAB_ counts its capitals, so "tab_" is unresolved, but the code after it does not:
    // AT.C.II and at.c.ii both give TABELLA.
    const struct {
        QByteArray testo;
        QByteArray atteso;
    } casi[] = {
        {"{\\rtf\\ansi senza macro}", "{\\rtf\\ansi senza macro}"},
        {"{\\rtf\\ansi [@INIZIODOCUMENTO][@0102]}", "{\\rtf\\ansi ALFA S.R.L.}"},
        {"[@0102 Ragione sociale] e [@0102]", "ALFA S.R.L. e ALFA S.R.L."},
        // One reference in other case is replaced by the same value; its own key would not match.
        {"[@0102 x] [@0102 X]", "ALFA S.R.L. ALFA S.R.L."},
        {"[@XYZ]", "****** MACRO @XYZ NON RISOLTA ******"},
        {"[@01]", "****** MACRO @01 NON RISOLTA ******"},
        {"[@tab_AT.C.II]", "****** MACRO @tab_AT.C.II NON RISOLTA ******"},
        {"[@TAB_AT.C.II]", "TABELLA"},
        {"[@TAB_at.c.ii]", "TABELLA"},
        {"[@TAB_NESSUNO]", ""},
        {"[@CEE_/4AT]", "****** MACRO @CEE_/4AT NON RISOLTA ******"},
        {"[@CEE_/xAT]", "****** MACRO @CEE_/xAT NON RISOLTA ******"},
        // The code reaches the query as data.
        {"[@TAB_x' OR '1'='1]", ""},
    };
    for (const auto& c : casi) EXPECT_EQ(espandi(c.testo), c.atteso) << c.testo.constData();
}

TEST_F(Macro, DatiDellaDitta) {
    sede(0, "Via Roma 1", "20100", "Milano", "MI");
    // A result of exactly zero in the current year is on the side of "utili", as the 0500 case
    // expects.
    anno.Importi("E.23", "0", "5");
    // Braces and backslash are RTF syntax and must come out escaped, and the accented letter as
    // its hexadecimal code: "à" becomes \'e0.
    anno.c().Execute("UPDATE DatiDitta SET RagioneSociale = 'ALFA {S.R.L.} \\ Città'");
    const QByteArray presidente = "Presidente:  Rossi \\par\r\n";
    const QByteArray spazi(18, ' ');
    // Empty places are treated in two ways. The councillors' lists always run to nine lines, two
    // names and seven blanks, while the auditors' list skips the missing Sindaco2 and shows Blu
    // and Viola alone. Paid capital of 25.000 against 100.000 is told with its amount.
    const struct {
        QByteArray chiave;
        QByteArray valore;
    } casi[] = {
        {"0102", "ALFA \\{S.R.L.\\} \\\\ Citt\\'e0"},
        {"0104", "01234567890"},
        {"0108", "Via Roma 1"},
        {"0110", "Milano"},
        {"0125", ""},
        {"0130", "MILANO"},
        {"0131", "0"},
        {"0132", "MI-1234"},
        {"0140", "100.000,00"},
        {"0150", "versato:25.000,00"},
        {"0160", "01/01/2010"},
        {"0170", "31/12/2010"},
        {"0180", "2010"},
        {"0190", "esteso"},
        {"0400", "Consiglio di amministrazione"},
        {"0410", "Rossi"},
        {"0420", "Rossi"},
        {"0421", presidente + "Consiglieri:  Bianchi \\par\r\n" + spazi + "Verdi \\par\r\n" +
                     (spazi + " \\par\r\n").repeated(7)},
        {"0422", "Bianchi \\par\r\nVerdi \\par\r\n" + QByteArray(" \\par\r\n").repeated(7)},
        {"0500", "utili"},
        {"0600", "Presidente:  Neri \\par\r\nSindaco:     Blu \\par\r\nSindaco:     Viola \\par\r\n"},
    };
    for (const auto& c : casi) EXPECT_EQ(espandi("[@" + c.chiave + "]"), c.valore) << c.chiave.constData();

    // The same keys on the opposite branches: capital fully paid becomes "i.v.", ReaNumero is now
    // present, and without a board or auditors their lists are empty.
    anno.c().Execute(
        "UPDATE DatiDittaCee SET CapitaleVersato = 100000, ReaNumero = 123456, "
        "AmministratoreDelegato = 'Gialli', ConsiglioAmministrazione = 0, CollegioSindacale = 0");
    anno.Importi("E.23", "-1", "0");
    mDittaInLinea::BilancioAbbreviatoInLinea = true;
    // The bars keep the empty values countable: the run of four between "Gialli" and "perdite"
    // encloses 0421, 0420 and 0600, all empty.
    EXPECT_EQ(espandi("[@0150]|[@0131]|[@0400]|[@0410]|[@0421]|[@0420]|[@0600]|[@0500]|[@0190]"),
              "i.v.|123456|Amministratore delegato|Gialli||||perdite|abbreviato");
    // A loss is told by the word: its amount after it has no parentheses.
    anno.Importi("E.23", "-797143395", "0");
    EXPECT_EQ(espandi("concluso con [@0500] di euro [@0501]"), "concluso con perdite di euro 797.143.395,00");
    anno.c().Execute("UPDATE DatiDittaCee SET TipoAmministrazione = 0, CapitaleSociale = NULL");
    anno.c().Execute("DELETE * FROM BilancioUfficiale");
    // A capital that is null gives an empty text rather than a zero amount, and without balance
    // rows there is neither profit nor loss to name.
    EXPECT_EQ(espandi("[@0400]|[@0410]|[@0140]|[@0500]"), "Amministratore unico|Gialli||");
    // Without the EEC data every macro that reads them is empty.
    anno.c().Execute("DELETE * FROM DatiDittaCee");
    EXPECT_EQ(espandi("[@0130]|[@0140]|[@0150]|[@0400]|[@0102]"), "||||ALFA \\{S.R.L.\\} \\\\ Citt\\'e0");
}

// The heading grows with the seats on record, and a missing part must take its punctuation with
// it: no dash without a town, no parentheses without a province.
TEST_F(Macro, IntestazioneDellaDitta) {
    EXPECT_EQ(espandi("[@0120]"), "ALFA S.R.L.");
    sede(0, "Via Verdi 2", "", "Torino", "");
    EXPECT_EQ(espandi("[@0120]"), "ALFA S.R.L.\\par Via Verdi 2 - Torino");
    // With both seats present the one of type 1 is used, although type 0 was entered first.
    sede(1, "Via Roma 1", "20100", "Milano", "MI");
    EXPECT_EQ(espandi("[@0120]"), "ALFA S.R.L.\\par Via Roma 1 - 20100 Milano (MI)");
    anno.c().Execute("UPDATE DatiDittaSedi SET CAP = '', Comune = '', Provincia = '' WHERE TipoSede = 1");
    EXPECT_EQ(espandi("[@0120]"), "ALFA S.R.L.\\par Via Roma 1");
}

TEST_F(Macro, VociDiBilancio) {
    anno.Importi("EC.A", "1000", "-500");
    anno.Importi("EC.B", "-1234,5", "0");
    // Heading row of the two-column table. The right edges are in twips, 2268 and 4536, so each
    // column is 2268 wide, or 4 cm at 567 twips to the centimetre. The comparison is to the byte,
    // line ends included.
    const QByteArray intestazione =
        "\\trowd\\trkeep\r\n\\trqc\r\n\r\n" + B + "\\cellx2268\r\n" + B +
        "\\cellx4536\r\n\r\n\\intbl\r\n\\qr \\b1 Saldo al 31/12/2010\\b0\\cell\r\n"
        "\\qr \\b1 Saldo al 31/12/2009\\b0\\cell\r\n \\row\r\n\r\n";
    // Current year first, then the previous one. A negative amount is written in parentheses
    // without a sign: -500 is (500,00).
    EXPECT_EQ(espandi("[@CEE_/2EC.A]"),
              intestazione +
                  "\\intbl\r\n\\qr 1.000,00\\cell\r\n\\qr (500,00)\\cell\r\n \\row\r\n\r\n"
                  "\\pard\\par\r\n\r\n");
    // The digit after the slash chooses the form: 1 the bare amount, 2 the two years, 3 the two
    // years and their difference. EC.C is given no amounts here: form 1 then writes asterisks,
    // form 2 leaves out the whole table.
    EXPECT_EQ(espandi("[@CEE_/1EC.B]"), "(1.234,50)");
    EXPECT_EQ(espandi("[@CEE_/1EC.C]"), "*********");
    EXPECT_EQ(espandi("[@CEE_/2EC.C]"), "");
    // Three columns are narrower than two, with edges at 1871, 3742 and 5670, and their headings
    // carry the year in two digits.
    const QByteArray tre = espandi("[@CEE_/3EC.B]");
    for (const char* parte :
         {"\\cellx1871", "\\cellx3742", "\\cellx5670", "Saldo al 31/12/10\\b0", "Saldo al 31/12/09\\b0",
          "Variazione\\b0", "\\qr (1.234,50)\\cell", "\\qr 0,00\\cell"})
        EXPECT_TRUE(tre.contains(parte)) << parte << "\n" << tre.constData();
    // The variation is current less previous: 1000 - (-500) = 1500, so a negative previous year
    // increases it.
    EXPECT_TRUE(espandi("[@CEE_/3EC.A]").contains("\\qr 1.500,00\\cell"));
}

TEST_F(Macro, RiferimentiPortatiDaUnaSostituzione) {
    // A schedule whose table holds other references: they are expanded in their turn,
    // except one that begins at the replacement's very first character.
    anno.c().Execute("UPDATE Macro SET ProspettoRtf = 'nome: [@0102]' WHERE CodiceMacro = 'AT.C.II'");
    anno.c().Execute("UPDATE Macro SET ProspettoRtf = '[@0102] primo' WHERE CodiceMacro = 'PA.D'");
    // Here the reference comes after "nome: " and is expanded; in the next check it opens the
    // replacement and stays as written.
    EXPECT_EQ(espandi("[@TAB_AT.C.II]"), "nome: ALFA S.R.L.");
    EXPECT_EQ(espandi("[@TAB_PA.D]"), "[@0102] primo");
    // A schedule that holds its own reference stops after the last level allowed.
    anno.c().Execute("UPDATE Macro SET ProspettoRtf = '<[@TAB_AT.A]>' WHERE CodiceMacro = 'AT.A'");
    const QByteArray r = espandi("x[@TAB_AT.A]");
    // Each level wraps the text in one more pair of angle brackets. With a limit of 2 the result
    // would be "x<<warning>>": the reference left after the last level is replaced by the warning,
    // so the expansion ends.
    EXPECT_EQ(r, "x" + QByteArray("<").repeated(mMacro::kEspansioniMassime) +
                     "****** MACRO @TAB_AT.A NON RISOLTA ******" +
                     QByteArray(">").repeated(mMacro::kEspansioniMassime));
}

TEST_F(Macro, FallimentiENomiRiservati) {
    // An unclosed reference is an error and not text to leave in place. The description must quote
    // the point where it begins, so that the user can find it.
    try {
        espandi("testo [@0102 senza chiusura");
        ADD_FAILURE() << "un riferimento senza ] deve fallire";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), mMacro::kErroreMacroNonChiusa);
        EXPECT_TRUE(e.Description().contains("[@0102 senza chiusura")) << e.Description().toStdString();
    }
    // A failure in the middle leaves none of the names registered.
    EXPECT_EQ(prova::g::RecordsetAperti().Count(), 0);
    // References of several kinds in one text, each reading its own tables: after a normal run as
    // well, no recordset may stay registered, since the collection is shared by the program.
    espandi("[@0120] [@CEE_/2EC.A] [@TAB_AT.A] [@0500]");
    EXPECT_EQ(prova::g::RecordsetAperti().Count(), 0);
    // With this table gone even [@0102], which gives just the company's name, fails: the seats are
    // read along with the company. The collection must be empty after this failure too.
    anno.c().Execute("DROP TABLE DatiDittaSedi");
    EXPECT_NE(NumeroErrore([&] { espandi("[@0102]"); }), 0);
    EXPECT_EQ(prova::g::RecordsetAperti().Count(), 0);
}

TEST_F(Macro, UnElaboratoreDiTestiLeggeIlTestoEspanso) {
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    anno.Importi("EC.A", "1000", "-500");
    // The name mixes RTF syntax with an accented letter and the euro sign, which lies outside
    // Latin-1, so each needs its own escaping to be read back unchanged.
    anno.c().Execute("UPDATE DatiDitta SET RagioneSociale = ?",
                     {QString::fromUtf8("ALFA {PROVA} \\ Città € S.R.L.")});
    // The expansion runs on a complete document, opening and closing included, since a word
    // processor would not read a bare fragment as RTF.
    const QByteArray documento = qdRichText::InizioDocumentoRtf("", true) + "[@0102]\\par [@CEE_/2EC.A]" +
                                 qdRichText::FineDocumentoRtf();
    const auto testi = TestiDaRtf({EspandiMacro(documento)});
    ASSERT_TRUE(testi.has_value());
    const QString t = testi->first();
    EXPECT_TRUE(t.contains(QString::fromUtf8("ALFA {PROVA} \\ Città € S.R.L."))) << t.toStdString();
    for (const char* cella : {"Saldo al 31/12/2010", "Saldo al 31/12/2009", "1.000,00", "(500,00)"})
        EXPECT_TRUE(t.contains(cella)) << cella << "\n" << t.toStdString();
}

// The comparison tables' headings, whole where a person reads them: in the program's preview each
// heading cell shows its whole text on one line ("Saldo al 31/12/2010" and "Saldo al 31/12/2009",
// never both "Saldo al 31/12 ..."), and the word processor, its document turned into a PDF, lays
// each heading on one line inside its column, left of the next.
TEST_F(Macro, LeIntestazioniDelleTabelleDiConfrontoSiLeggonoIntere) {
    // Twelve and eleven digits, so that the amounts fill their columns while the headings must
    // still fit.
    anno.Importi("EC.A", "123456789012", "-98765432109");
    const struct {
        QByteArray macro;
        QStringList intestazioni;
    } casi[] = {
        {"[@CEE_/2EC.A]", {"Saldo al 31/12/2010", "Saldo al 31/12/2009"}},
        {"[@CEE_/3EC.A]", {"Saldo al 31/12/10", "Saldo al 31/12/09", "Variazione"}},
    };
    // The documents are kept so that the word processor receives the same bytes the preview was
    // given.
    QList<QByteArray> documenti;
    for (const auto& c : casi) {
        const QByteArray documento = qdRichText::InizioDocumentoRtf("Prova", false) + "Valore:\\par " +
                                     espandi(c.macro) + qdRichText::FineDocumentoRtf();
        documenti << documento;
        frmAnteprimaRTF anteprima;
        anteprima.Prepara(documento, "Anteprima: Prova");
        // An empty list means the preview shortened no text. The message after << is evaluated
        // just when the check fails, so first() is not called on an empty list.
        EXPECT_TRUE(anteprima.Accorciamenti().isEmpty())
            << c.macro.constData() << ": " << anteprima.Accorciamenti().first().TestoAccorciato.toStdString();
        // An RTF table is a child frame of the document's root frame; the cast to QTextTable picks
        // it out from frames of other kinds.
        QTextTable* tabella = nullptr;
        for (QTextFrame* f : anteprima.rtf->document()->rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f)) tabella = t;
        ASSERT_TRUE(tabella) << c.macro.constData();
        ASSERT_EQ(tabella->columns(), c.intestazioni.size());
        for (int i = 0; i < c.intestazioni.size(); ++i) {
            const QTextBlock b = tabella->cellAt(0, i).firstCursorPosition().block();
            // Called for its effect: asking for the rectangle makes Qt lay out the block. Without
            // it the line count read below could still be zero.
            anteprima.rtf->document()->documentLayout()->blockBoundingRect(b);
            EXPECT_EQ(b.text(), c.intestazioni[i]) << c.macro.constData();
            ASSERT_TRUE(b.layout() && b.layout()->lineCount() == 1) << b.text().toStdString();
            // The text's natural width must fit its line; the hundredth allows for rounding.
            EXPECT_LE(b.layout()->lineAt(0).naturalTextWidth(), b.layout()->lineAt(0).width() + 0.01)
                << b.text().toStdString();
        }
    }
    // Placed after the preview's checks, so that these run even where the word processor is not
    // installed.
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    const auto pdf = ConvertiDocumenti(documenti, QStringLiteral("pdf"));
    ASSERT_TRUE(pdf.has_value());
    for (int d = 0; d < documenti.size(); ++d) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write((*pdf)[d]);
        // Closing flushes the data to disk for the reader that opens the file by name. The file
        // itself stays until the object goes out of scope.
        file.close();
        const QList<prova::RigaPdf> righe = prova::RighePdf(file.fileName());
        // The heading row: the line holding the first heading.
        const QString prima = casi[d].intestazioni.first();
        const auto riga = std::find_if(righe.begin(), righe.end(),
                                       [&](const prova::RigaPdf& r) { return r.testo.contains(prima); });
        // The whole text of the page, used in the failure messages to show how the lines were
        // really split.
        QStringList lette;
        for (const prova::RigaPdf& r : righe) lette << r.testo;
        ASSERT_NE(riga, righe.end()) << lette.join('\n').toStdString();
        // Equality and not mere containment: the line must hold all the headings in column order.
        // One that wrapped would leave part of its text on another line and fail here.
        EXPECT_EQ(riga->testo, casi[d].intestazioni.join(u' ')) << lette.join('\n').toStdString();
    }
}
