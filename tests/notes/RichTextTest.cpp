// The RTF helpers: table rows to the byte, edges rounded halves to even, documents opened
// and closed, the skeleton of a standard document, the body of a stored document read as
// RTF, the escaping of data texts, and what a word processor reads of all this.
#include "notes/qdRichText.h"
#include "platform/vb/Errore.h"
#include "support/CartellaProva.h"
#include "support/ConversioneRtf.h"
#include "support/NumeroErrore.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace qdRichText;

namespace {

// Left, top, right and bottom borders of one cell, each 15 twips wide. In a bordered row this run
// stands before the \cellx of each cell, so the tests join it in once per edge.
const QByteArray B =
    "\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs";

// The \cellx edges of a row definition.
QList<int> bordi(const QByteArray& riga) {
    // Each number runs from just after the six characters of \cellx to the line end. The next
    // search starts one byte further on, so the edges come out in document order.
    QList<int> r;
    for (qsizetype i = riga.indexOf("\\cellx"); i >= 0; i = riga.indexOf("\\cellx", i + 1)) {
        const qsizetype fine = riga.indexOf("\r\n", i);
        r << riga.mid(i + 6, fine - i - 6).toInt();
    }
    return r;
}

}  // namespace

TEST(RichText, RigaConCelleAlByte) {
    // A unit of width is 56.7 twips. Each width is rounded by itself and the rounded values are
    // summed: 100 gives 5670, 35 gives 1984.5 and so 1984, hence 7654 and 9638. Rounding the
    // running sum would give 9639 for the last edge.
    QList<int> larghezze{100, 35, 35};
    EXPECT_EQ(
        RigaTabellaRtf(larghezze, {"Voce", "1.000", "2.000"}, {"\\ql", "\\qr", "\\qr"}, false, 0),
        QByteArray(
            "\\trowd\\trkeep\r\n\\trqc\r\n\r\n\\cellx5670\r\n\\cellx7654\r\n\\cellx9638\r\n\r\n\\intbl\r\n"
            "\\ql Voce\\cell\r\n\\qr 1.000\\cell\r\n\\qr 2.000\\cell\r\n \\row\r\n\r\n"));
    // Bordered and with alignment 2, which writes \trql where 0 writes \trqc. The text " a " is
    // trimmed, and an empty text still gets its \cell, since a row needs as many cells as edges.
    QList<int> due{40, 40};
    EXPECT_EQ(RigaTabellaRtf(due, {" a ", ""}, {"\\qr", "\\qr"}, true, 2),
              "\\trowd\\trkeep\r\n\\trql\r\n\r\n" + B + "\\cellx2268\r\n" + B +
                  "\\cellx4536\r\n\r\n\\intbl\r\n\\qr a\\cell\r\n\\qr \\cell\r\n \\row\r\n\r\n");
    // Cells alone, without a definition. The third alignment has no text to go with and is
    // ignored.
    EXPECT_EQ(CelleRigaRtf({"x", "y "}, {"\\ql", "\\qr", "\\qc"}),
              QByteArray("\\intbl\r\n\\ql x\\cell\r\n\\qr y\\cell\r\n \\row\r\n\r\n"));
}

TEST(RichText, BordiCumulativiArrotondatiAlPari) {
    // Besides the edges, each case gives the widths left in the caller's list, which the call
    // changes: 5, 0 and -3 are raised to 10, while 15 stays. Halves go to the even number both
    // ways: 15 gives 850.5 and so 850, 25 gives 1417.5 and so 1418.
    const struct {
        QList<int> larghezze;
        QList<int> bordi;
        QList<int> dopo;
    } casi[] = {{{33, 33, 34}, {1871, 3742, 5670}, {33, 33, 34}},
                {{15}, {850}, {15}},
                {{5, 20}, {567, 1701}, {10, 20}},
                {{80, 25, 25, 25, 25}, {4536, 5954, 7372, 8790, 10208}, {80, 25, 25, 25, 25}},
                {{0, -3}, {567, 1134}, {10, 10}}};
    for (const auto& c : casi) {
        QList<int> l = c.larghezze;
        const QByteArray riga = RigaTabellaRtf(l, {}, {}, false, 0);
        EXPECT_EQ(bordi(riga), c.bordi) << riga.constData();
        EXPECT_EQ(l, c.dopo) << riga.constData();
    }
}

TEST(RichText, DefinizioneSenzaCelleEAllineamenti) {
    // Three widths but two texts: the counts differ, so only the definition is written, without
    // \intbl. Alignment 3 leaves the line of the row's alignment empty.
    QList<int> l{20, 20, 20};
    const QByteArray definizione = RigaTabellaRtf(l, {"a", "b"}, {"", ""}, false, 3);
    EXPECT_TRUE(definizione.startsWith("\\trowd\\trkeep\r\n\r\n\r\n\\cellx1134\r\n"))
        << definizione.constData();
    EXPECT_TRUE(definizione.endsWith("\\cellx3402\r\n\r\n")) << definizione.constData();
    EXPECT_FALSE(definizione.contains("\\intbl"));
    QList<int> destra{20};
    EXPECT_TRUE(RigaTabellaRtf(destra, {}, {}, false, 1).startsWith("\\trowd\\trkeep\r\n\\trqr\r\n\r\n"));
    // The number is written as it is given, so -1, the value of a Visual Basic True, becomes \b-1
    // and not \b1.
    EXPECT_EQ(GrassettoRtf(1), "\\b1 ");
    EXPECT_EQ(GrassettoRtf(0), "\\b0 ");
    EXPECT_EQ(GrassettoRtf(-1), "\\b-1 ");
    EXPECT_EQ(ParagrafoRtf(false), "\\pard\r\n\r\n");
    EXPECT_EQ(ParagrafoRtf(true), "\\pard\\par\r\n\r\n");
    EXPECT_EQ(AllineaCentroRtf() + AllineaSinistraRtf() + AllineaDestraRtf(), "\\qc\\ql\\qr");
}

TEST(RichText, ErroriDelleRighe) {
    // The numbers are Visual Basic's: 6 is an overflow, here from 256 widths, and 9 a subscript
    // out of range, raised when there are fewer alignments than texts.
    QList<int> troppe(256, 10);
    EXPECT_EQ(NumeroErrore([&] { RigaTabellaRtf(troppe, {}, {}, false, 0); }), 6);
    QList<int> due{20, 20};
    EXPECT_EQ(NumeroErrore([&] { RigaTabellaRtf(due, {"a", "b"}, {"\\ql"}, false, 0); }), 9);
    EXPECT_EQ(NumeroErrore([&] { CelleRigaRtf({"a", "b"}, {"\\ql"}); }), 9);
}

TEST(RichText, AperturaEChiusuraDelDocumento) {
    // The title is trimmed and put in a group of its own, which stays as {} when the title is
    // empty. The flag adds the macro line that marks where the body starts.
    EXPECT_EQ(
        InizioDocumentoRtf("  Titolo ", true),
        "{\\rtf\\ansi\r\n{\\header \\qc {Titolo}\\par}\r\n{\\footer \\qc {}}\r\n[@INIZIODOCUMENTO]\\par\r\n");
    EXPECT_EQ(InizioDocumentoRtf("", false),
              "{\\rtf\\ansi\r\n{\\header \\qc {}\\par}\r\n{\\footer \\qc {}}\r\n");
    // A title is text: its braces cannot close the header.
    EXPECT_EQ(InizioDocumentoRtf("Bilancio {2010}", false),
              "{\\rtf\\ansi\r\n{\\header \\qc {Bilancio \\{2010\\}}\\par}\r\n{\\footer \\qc {}}\r\n");
    EXPECT_EQ(FineDocumentoRtf(), "\r\n}");
}

TEST(RichText, TestoStandardEIlSuoCorpo) {
    CartellaProva prova;
    const QString file = prova.file("PROVA.rtf");
    // The old file is longer than the new one, so a write that did not truncate would leave its
    // tail behind and fail the comparison.
    prova.scrivi("PROVA.rtf", "un contenuto più lungo di quello nuovo, che va sostituito per intero ......");
    CreaTestoStandard(file, "Prova");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray testo = f.readAll();
    const QByteArray corpo =
        "\r\n[@INIZIODOCUMENTO]\\par \\par Inserire qui il testo del documento. Attenzione: NON eliminare la "
        "macro precedente. \\par \\par\r\n";
    EXPECT_EQ(testo, InizioDocumentoRtf("Prova", false).chopped(2) + corpo + "}\r\n");
    // The positions count from 1. The header and footer take 55 bytes, so the body starts at 56;
    // its 125 bytes end at 180, and 181 is the brace that closes the document. That brace and a
    // line end make 183.
    EXPECT_EQ(testo.size(), 183);
    int inizio = 0, fine = 0;
    EXPECT_EQ(EstraiCorpoDocumento(testo, inizio, fine), corpo);
    EXPECT_EQ(inizio, 56);
    EXPECT_EQ(fine, 181);
    // The folder does not exist: 75 is Visual Basic's path or file access error.
    EXPECT_EQ(NumeroErrore([&] { CreaTestoStandard(prova.file("manca/PROVA.rtf"), "x"); }), 75);
}

TEST(RichText, CorpoDelDocumentoLettoComeRtf) {
    // The body runs from the end of the last group closed before the last macro up to the
    // document's closing brace. It fails with error 5 when there is no macro, or no group before
    // it. Text between that group and the macro belongs to the body, as the footer case shows.
    const struct {
        QByteArray testo;
        QByteArray corpo;  // empty: the scan fails
    } casi[] = {
        {"{\\rtf\\ansi [@INIZIODOCUMENTO] x}", ""},
        {"{\\rtf{a}{b}[@INIZIODOCUMENTO]{\\b y}}", "[@INIZIODOCUMENTO]{\\b y}"},
        {"{\\rtf{a}[@INIZIODOCUMENTO]{b}[@INIZIODOCUMENTO]z}", "[@INIZIODOCUMENTO]z"},
        {"{\\rtf{a}{b}}", ""},
        // Braces that are text, and binary data, are no groups.
        {"{\\rtf{\\footer x}testo \\} e \\{ e \\\\[@INIZIODOCUMENTO] y}",
         "testo \\} e \\{ e \\\\[@INIZIODOCUMENTO] y"},
        {"{\\rtf{\\pict\\bin3 }{}}{b}[@INIZIODOCUMENTO]}", "[@INIZIODOCUMENTO]"},
        {"{\\rtf{\\f0 a}{\\pict\\bin6 {{}}{}b}[@INIZIODOCUMENTO]}", "[@INIZIODOCUMENTO]"},
    };
    for (const auto& c : casi) {
        int inizio = 0, fine = 0;
        if (c.corpo.isEmpty()) {
            EXPECT_EQ(NumeroErrore([&] { EstraiCorpoDocumento(c.testo, inizio, fine); }), 5)
                << c.testo.constData();
            continue;
        }
        EXPECT_EQ(EstraiCorpoDocumento(c.testo, inizio, fine), c.corpo) << c.testo.constData();
        // The two positions must cut out the same bytes as the returned body: the start counts
        // from 1, and the end is the position just past the body.
        EXPECT_EQ(c.testo.mid(inizio - 1, fine - inizio), c.corpo) << c.testo.constData();
    }
}

TEST(RichText, TestiDeiDatiEscapati) {
    const struct {
        QString testo;
        QByteArray rtf;
    } casi[] = {
        {"ALFA S.R.L.", "ALFA S.R.L."},
        {"a{b}\\c", "a\\{b\\}\\\\c"},
        {QString::fromUtf8("Città €"), "Citt\\'e0 \\'80"},
        {QString::fromUtf8("“Ω”"), "\\'93\\u937?\\'94"},
        {QString::fromUtf8("\U0001F600"), "\\u-10179?\\u-8704?"},
        {"a\tb\r\nc\nd\x01", "a\\tab b\\line c\\line d"},
        {"", ""},
    };
    for (const auto& c : casi) EXPECT_EQ(TestoRtf(c.testo), c.rtf) << c.testo.toStdString();
}

TEST(RichText, UnElaboratoreDiTestiLeggeLeTabelleEITesti) {
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    const QString nome = QString::fromUtf8("ALFA {PROVA} \\ Città € S.R.L.");
    QList<int> l{40, 40};
    // The second row is cells only: in RTF it keeps the definition of the row before it, so both
    // rows share the same edges.
    const QByteArray documento =
        InizioDocumentoRtf(nome, true) + TestoRtf(nome) + "\\par " +
        RigaTabellaRtf(l, {GrassettoRtf(1) + "Saldo" + GrassettoRtf(0), "Due"},
                       {AllineaDestraRtf(), AllineaDestraRtf()}, true, 0) +
        CelleRigaRtf({"1.000,00", "(500,00)"}, {AllineaDestraRtf(), AllineaDestraRtf()}) +
        ParagrafoRtf(true) + FineDocumentoRtf();
    const auto testi = TestiDaRtf({documento});
    ASSERT_TRUE(testi.has_value());
    const QString t = testi->first();
    EXPECT_TRUE(t.contains(nome)) << t.toStdString();
    for (const char* cella : {"Saldo", "Due", "1.000,00", "(500,00)"})
        EXPECT_TRUE(t.contains(cella)) << cella;
    // A control word shown as text would mean that the bold switch had been escaped or misread.
    EXPECT_FALSE(t.contains("\\b1")) << t.toStdString();
}
