// The RTF reader: text, formats and tables of the program's own RTF and of word-processor
// RTF, what it skips, and a document for every malformed input.
#include "platform/rtf/LettoreRtf.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// toRawText keeps the separators as stored (U+2029 between paragraphs, U+2028 for a line break,
// U+00A0 for a hard space), where toPlainText would turn them into newlines and plain spaces.
QString testo(const QByteArray& rtf) {
    QTextDocument d;
    rtf::Leggi(rtf, d);
    return d.toRawText();
}

// Looks only at direct children of the root frame, so a table nested in a cell is not counted. The
// document owns the tables: the pointers hold only while d lives.
QList<QTextTable*> tabelle(QTextDocument& d) {
    QList<QTextTable*> r;
    for (QTextFrame* f : d.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) r.append(t);
    return r;
}

// The format of the first character of the text s in the document.
QTextCharFormat formatoDi(QTextDocument& d, const QString& s) {
    const QTextCursor c = d.find(s);
    EXPECT_FALSE(c.isNull()) << s.toStdString();
    QTextCursor inizio(&d);
    // charFormat answers for the character before the cursor, so the cursor goes one past the
    // start of the match: a text found at 9 is asked at 10.
    inizio.setPosition(c.selectionStart() + 1);
    return inizio.charFormat();
}

TEST(LettoreRtf, TestoECaratteri) {
    struct Caso {
        const char* rtf;
        const char16_t* atteso;
    };
    const Caso casi[] = {
        // The program's own document: header and footer skipped, CR LF ignored.
        {"{\\rtf\\ansi\r\n{\\header \\qc {Titolo}\\par}\r\n{\\footer \\qc {}}\r\nCorpo\\par\r\n}",
         u"Corpo\u2029"},
        {"{\\rtf1 a\\'e0 \\'80\\u8364?\\uc0\\u8364 b}", u"a\u00e0 \u20ac\u20ac\u20acb"},
        {"{\\rtf1 \\uc2\\u233\\'65\\'65x}", u"\u00e9x"},
        {"{\\rtf1 \\\\ \\{ \\} a\\tab b\\line c\\~d}", u"\\ { } a\tb\u2028c\u00a0d"},
        {"{\\rtf1 x{\\*\\unknown hidden}{\\pict 0102}{\\info{\\title T}}y}", u"xy"},
        {"{\\rtf1 a\\bin3 {}}b}", u"ab"},
        {"{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}", u"7"},
        {"{\\rtf1 \\ldblquote x\\rdblquote \\emdash}", u"\u201cx\u201d\u2014"},
        {"{\\rtf1 \\u-10179\\u-8694?z}", u"\U0001F60Az"},
    };
    for (const Caso& c : casi) EXPECT_EQ(testo(c.rtf), QString::fromUtf16(c.atteso)) << c.rtf;
}

TEST(LettoreRtf, FormatiDiCarattereEParagrafo) {
    QTextDocument d;
    rtf::Leggi(
        "{\\rtf1\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss{\\*\\panose 0}Arial;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard\\qc\\li720 {\\b grassetto}{\\i corsivo}{\\ul sotto\\ulnone non}{\\strike barrato}"
        "\\par\\pard\\qr {\\f0\\fs36\\cf1\\highlight2 rosso}\\b normale\\b0 fine\\par}",
        d);
    EXPECT_EQ(formatoDi(d, "grassetto").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatoDi(d, "corsivo").fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatoDi(d, "corsivo").fontItalic());
    EXPECT_TRUE(formatoDi(d, "sotto").fontUnderline());
    EXPECT_FALSE(formatoDi(d, "non").fontUnderline());
    EXPECT_TRUE(formatoDi(d, "barrato").fontStrikeOut());
    // This run names no font, so Arial comes from \deff1; the \panose group inside that font's
    // entry must stay out of the name.
    EXPECT_EQ(formatoDi(d, "grassetto").fontFamilies().toStringList(), QStringList{"Arial"});
    const QTextCharFormat rosso = formatoDi(d, "rosso");
    EXPECT_EQ(rosso.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    // \fs counts half points: 36 gives 18.
    EXPECT_EQ(rosso.fontPointSize(), 18);
    // The colour table opens with an empty entry, number 0, so \cf1 is red and \highlight2 is
    // blue.
    EXPECT_EQ(rosso.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(rosso.background().color(), QColor(0, 0, 255));
    // Here \b stands outside a group and lasts until \b0, while the bold of the first word ended
    // with its closing brace.
    EXPECT_EQ(formatoDi(d, "normale").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatoDi(d, "fine").fontWeight(), QFont::Normal);
    EXPECT_EQ(d.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
    // 1440 twips to the inch and 96 pixels to the inch make 15 twips a pixel: 720 / 15 = 48.
    EXPECT_EQ(d.findBlockByNumber(0).blockFormat().leftMargin(), 48);
    EXPECT_EQ(d.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignRight);
    EXPECT_EQ(d.findBlockByNumber(1).blockFormat().leftMargin(), 0);
}

// Rows written as the notes' tables are: one definition over two rows, then a row of its
// own widths with borders, then a paragraph after the table.
TEST(LettoreRtf, Tabelle) {
    const QByteArray riga = "\\trowd\r\n\\trqc\r\n\r\n\\cellx5670\r\n\\cellx7654\r\n\\cellx9638\r\n\r\n";
    // The space before \row is text after the last \cell, and it must not become a fourth cell.
    const QByteArray celle =
        "\\intbl\r\n\\ql Voce\\cell\r\n\\qr {\\b 1.000}\\cell\r\n\\qr 2.000\\cell\r\n \\row\r\n\r\n";
    const QByteArray bordi =
        "\\trowd\r\n\\trql\r\n\r\n\\clbrdrl\\brdrw15\\brdrs\\cellx1500\r\n\r\n\\intbl\r\n\\ql Solo\\cell\r\n "
        "\\row\r\n";
    QTextDocument d;
    // riga stands once before two rows, so the second row must reuse its definition; the \trowd in
    // bordi brings other edges and starts a second table. \pard ends \intbl, which puts the last
    // paragraph outside.
    rtf::Leggi("{\\rtf\\ansi\r\n" + riga + celle + celle + bordi + "\\pard\r\n\r\nDopo\\par}", d);
    const QList<QTextTable*> t = tabelle(d);
    ASSERT_EQ(t.size(), 2);
    ASSERT_EQ(t[0]->rows(), 2);
    ASSERT_EQ(t[0]->columns(), 3);
    const QList<QTextLength> larghezze = t[0]->format().columnWidthConstraints();
    ASSERT_EQ(larghezze.size(), 3);
    // \cellx gives a cell's right edge, so widths are differences: 5670 / 15 = 378, then (7654 -
    // 5670) / 15 = 132.27, kept as 132.
    EXPECT_EQ(larghezze[0], QTextLength(QTextLength::FixedLength, 378));
    EXPECT_EQ(larghezze[1], QTextLength(QTextLength::FixedLength, 132));
    EXPECT_EQ(t[0]->format().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(t[0]->format().border(), 0);
    EXPECT_EQ(t[0]->cellAt(1, 0).firstCursorPosition().block().text(), "Voce");
    EXPECT_EQ(t[0]->cellAt(1, 1).firstCursorPosition().block().text(), "1.000");
    EXPECT_EQ(t[0]->cellAt(1, 1).firstCursorPosition().block().blockFormat().alignment(), Qt::AlignRight);
    QTextCursor grassetto = t[0]->cellAt(0, 1).firstCursorPosition();
    grassetto.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(grassetto.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(t[1]->columns(), 1);
    EXPECT_EQ(t[1]->format().border(), 1);
    EXPECT_EQ(t[1]->cellAt(0, 0).firstCursorPosition().block().text(), "Solo");
    // The closing \par leaves an empty last paragraph, hence the newline.
    EXPECT_TRUE(d.toPlainText().endsWith("Dopo\n")) << d.toPlainText().toStdString();
    EXPECT_FALSE(d.find("Dopo").currentTable());
}

// Malformed input gives a document, whatever its text.
TEST(LettoreRtf, IngressiMalformati) {
    struct Caso {
        const char* nome;
        // A byte array, because one case holds a null byte, at which a C string would end; that
        // case gives its length, 11, explicitly.
        QByteArray rtf;
        const char* contiene;
    };
    const Caso casi[] = {
        {"vuoto", "", ""},
        {"graffe chiuse in piu'", "}}}{\\rtf1 a}}}b}", "ab"},
        {"graffe non chiuse", "{\\rtf1 {{{\\b a", "a"},
        {"corpo enorme", "{\\rtf1\\fs999999999 a\\fs-5 b\\li999999999999 c}", "abc"},
        {"escape troncato", "{\\rtf1 a\\'", "a"},
        {"escape a una cifra", "{\\rtf1 a\\'4", "a"},
        {"escape non esadecimale", "{\\rtf1 a\\'zzb}", "azzb"},
        {"unicode senza numero", "{\\rtf1 a\\u b\\u}", "ab"},
        {"unicode fuori misura", "{\\rtf1 a\\u99999999999 b\\u-99999 c}", "abc"},
        {"bin oltre la fine", "{\\rtf1 a\\bin999999999 xyz}", "a"},
        {"bin negativo", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"riga senza row", "{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b\\cell c", "a"},
        {"celle senza definizione", "{\\rtf1\\intbl a\\cell b\\cell\\row\\pard c}", "c"},
        {"row senza celle", "{\\rtf1\\row\\row\\cell\\trowd\\trowd x}", "x"},
        {"cellx decrescenti", "{\\rtf1\\trowd\\cellx5000\\cellx10\\cellx-4\\intbl a\\cell b\\cell\\row}",
         "b"},
        {"parola lunghissima", "{\\rtf1 \\" + QByteArray(100000, 'a') + " z}", "z"},
        {"solo barra", "\\", ""},
        {"byte nulli", QByteArray("{\\rtf1 a\0b}", 11), "ab"},
        {"diecimila gruppi", "{\\rtf1 " + QByteArray(10000, '{') + "\\b x" + QByteArray(10000, '}') + "y}",
         "xy"},
        {"diecimila gruppi aperti", "{\\rtf1 " + QByteArray(10000, '{') + "z", "z"},
        {"tabella di font rotta", "{\\rtf1{\\fonttbl{\\f0 Arial}{\\f\\f1;}\\f99 x}\\f0\\f1\\f99 w}", "w"},
        {"tabella di colori rotta", "{\\rtf1{\\colortbl\\red999;;\\blue;}\\cf1\\cf999\\cb-3 v}", "v"},
    };
    for (const Caso& c : casi) {
        QTextDocument d;
        rtf::Leggi(c.rtf, d);
        EXPECT_TRUE(d.toPlainText().contains(QLatin1String(c.contiene))) << c.nome;
        // A fixed width forces a layout, where absurd font sizes, indents and cell edges taken
        // from the input would first tell.
        d.setTextWidth(500);
        EXPECT_GE(d.size().height(), 0) << c.nome;  // it lays out
    }
}

}  // namespace
