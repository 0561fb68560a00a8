/*
 * Checks the text helpers that prepare codes and XML content, and the decimal rounding, mostly
 * through tables of input and expected result. FormattaCodice and TestoXml answer twice, by their
 * return value and by rewriting the argument, so their loops pass a fresh QString and look at
 * both. One test hands the escaped text to xmllint, to have well-formedness judged by a real
 * parser.
 */
#include "archive/qdGestioneStringhe.h"
#include "platform/vb/Errore.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace qdGestioneStringhe;
using vb::Variante;

TEST(Stringhe, FiltraAlfanumerico) {
    // The accented letter is dropped, not turned into its base letter: from "àb-c 1" the à and the
    // dash go, the rest is upper-cased to "BC 1". The flag set to true removes the blank as well.
    EXPECT_EQ(FiltraAlfanumerico(QString::fromUtf8("àb-c 1"), false), "BC 1");
    EXPECT_EQ(FiltraAlfanumerico(QString::fromUtf8("àb-c 1"), true), "BC1");
    // Outer blanks go and the two inner ones stay. The ß vanishes, whereas upper-casing the whole
    // text before filtering would have made it "SS".
    EXPECT_EQ(FiltraAlfanumerico(QString::fromUtf8("  straße  n.12 "), false), "STRAE  N12");
    EXPECT_EQ(FiltraAlfanumerico("\tab", false), "AB");
    EXPECT_EQ(FiltraAlfanumerico("", true), "");
}

TEST(Stringhe, RiempiSinistraEFormattaCodice) {
    EXPECT_EQ(RiempiSinistra("42", 5, "0"), "00042");
    // Text longer than the width loses its left part, so a width of 0 leaves nothing.
    EXPECT_EQ(RiempiSinistra("1234567", 5, "0"), "34567");
    EXPECT_EQ(RiempiSinistra("42", 0, " "), "");
    EXPECT_EQ(RiempiSinistra("42", 4, "0x"), "0042");  // the first character of the fill
    EXPECT_THROW(RiempiSinistra("42", 5, ""), vb::Errore);

    // Here atteso is the value returned and normalizzato what the argument holds afterwards:
    // "1234567" at width 5 returns "34567" while the argument keeps its seven digits. Codes made
    // of digits are padded with blanks; "A12" and "12 3" are not, having a letter or an inner
    // blank. A blank code stays empty instead of being padded.
    struct Caso {
        const char* codice;
        int larghezza;
        const char* atteso;
        const char* normalizzato;
    } casi[] = {
        {" 12 ", 6, "    12", "12"}, {"12", 10, "        12", "12"},     {"a12", 6, "A12", "A12"},
        {"  ", 6, "", ""},           {"1234567", 5, "34567", "1234567"}, {"12 3", 6, "12 3", "12 3"},
    };
    for (const auto& c : casi) {
        QString codice = QString::fromUtf8(c.codice);
        EXPECT_EQ(FormattaCodice(codice, c.larghezza), QString::fromUtf8(c.atteso)) << c.codice;
        EXPECT_EQ(codice, QString::fromUtf8(c.normalizzato)) << c.codice;
    }
    // An empty text counts as all digits, so a caller that must treat empty codes apart has to
    // test for them itself.
    EXPECT_TRUE(SoloCifre(""));
    EXPECT_TRUE(SoloCifre("0123456789"));
    EXPECT_FALSE(SoloCifre("12 "));
    EXPECT_FALSE(SoloCifre(QString::fromUtf8("١٢")));  // other scripts' digits are not 0-9
}

TEST(Stringhe, TestoXml) {
    // The control-character case is written as two joined literals because "\x01c" would be read
    // as one longer hex escape. It shows that tab and \x01 disappear while line feed and carriage
    // return stay. An emoji is two QChar units but gives one blank.
    struct Caso {
        const char* testo;
        const char* atteso;
    } casi[] = {
        {"è é", "e&apos; e&apos;"},
        {"Perché città", "Perche&apos; citta&apos;"},
        {"A & B <c> \"d\"", "A &amp; B &lt;c&gt; &quot;d&quot;"},
        {"100 €", "100 Euro"},
        {"l’uso “vero”", "l&apos;uso &quot;vero&quot;"},
        {"a\tb\x01"
         "c\nd\re",
         "abc\nd\re"},
        {"ñ°ß\x7f", "n ss "},
        {"😀x", " x"},
        // Every letter a letter: upper-case vowels as the lower-case ones, other accented
        // letters their base letter, typographic dashes and quotes plain ones.
        {"CITTÀ & FIGLI – Società <Ùnica> “Ö” S.R.L.",
         "CITTA&apos; &amp; FIGLI - Societa&apos; &lt;U&apos;nica&gt; &quot;O&quot; S.R.L."},
        {"SOCIETÀ PER AZIONI", "SOCIETA&apos; PER AZIONI"},
        {"Müller & Söhne GmbH", "Muller &amp; Sohne GmbH"},
        {"Via Dell'Università, 3 – Forlì", "Via Dell&apos;Universita&apos;, 3 - Forli&apos;"},
        {"ÈÉÌÒ àèéìòù", "E&apos;E&apos;I&apos;O&apos; a&apos;e&apos;e&apos;i&apos;o&apos;u&apos;"},
        {"Çelik Ñandú Straße ÆØ œuvre Łódź", "Celik Nandu Strasse AEO oeuvre Lodz"},
        {"e\u0300 E\u0301 n\u0303", "e&apos; E&apos; n"},  // accents typed as combining marks
        {"‘a’ «b» „c“ x—y ‐z… −1", "&apos;a&apos; &quot;b&quot; &quot;c&quot; x-y -z... -1"},
        // Only what has no letter form becomes a blank, one per character.
        {"北京 😀 ©°", "       "},
    };
    for (const auto& c : casi) {
        QString testo = QString::fromUtf8(c.testo);
        const QString risultato = TestoXml(testo);
        EXPECT_EQ(risultato, QString::fromUtf8(c.atteso)) << c.testo;
        // The argument must end up equal to the result, so a caller loses the original text unless
        // it keeps a copy.
        EXPECT_EQ(testo, risultato);
    }
}

// The escaped text of awkward input stands inside an element of a well-formed document.
TEST(Stringhe, TestoXmlLettoDaXmllint) {
    if (QStandardPaths::findExecutable("xmllint").isEmpty()) GTEST_SKIP() << "xmllint assente";
    // The sample gathers what XML 1.0 refuses in content: a bare "&" or "<", the sequence "]]>"
    // and the control characters 2 and 31.
    QString testo = QString::fromUtf8("Rossi & Figli <s.r.l.> \"l’è\" ]]> \x02\x1f € ü 😀 \r\n");
    QTemporaryDir dir;
    QFile f(dir.filePath("prova.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray sicuro = TestoXml(testo).toUtf8();
    // The attribute is delimited by single quotes, so an apostrophe left unescaped, such as the
    // one made from "è", would end it early and fail the parse.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a b='" + sicuro + "'>" + sicuro + "</a>\n");
    // Closing writes out the buffered bytes; without it xmllint could read an incomplete file.
    f.close();
    QProcess p;
    p.start("xmllint", {"--noout", f.fileName()});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(Stringhe, ArrotondaMetaLontanoDaZero) {
    struct Caso {
        // Halves move away from zero: 2.345 gives 234.5, plus 0.5 is 235, hence 2.35. The double
        // nearest 1.005 lies a little below it, so plain binary arithmetic would give 1.00 instead
        // of 1.01. Negative places round to the left of the point, 12345 at -2 being 12300, and
        // 0.12345 comes out with four decimals though six are asked. Null and empty values count
        // as 0.
        Variante valore;
        long decimali;
        const char* atteso;
    } casi[] = {
        {Variante(2.345), 2, "2.35"},
        {Variante(-2.345), 2, "-2.35"},
        {Variante(0.125), 2, "0.13"},
        {Variante(2.5), 0, "3"},
        {Variante(-2.5), 0, "-3"},
        {Variante(1.005), 2, "1.01"},
        // One rounding only: 234,4999 + 0,5 stays below 235.
        {Variante(2.344999), 2, "2.34"},
        {Variante(-2.344999), 2, "-2.34"},
        {Variante(*vb::Valuta::daTesto(u"1234,5678")), 3, "1234.568"},
        {Variante("2,345"), 2, "2.35"},
        {Variante(12345), -2, "12300"},
        {Variante(0.12345), 6, "0.1235"},
        {Variante::Null(), 2, "0"},
        {Variante(), 2, "0"},
    };
    for (const auto& c : casi) {
        // Comparing the SQL text also pins the form of the number: a decimal point and no trailing
        // zeros, "3" and not "3.00".
        EXPECT_EQ(Arrotonda(c.valore, c.decimali).testoSql(), c.atteso) << c.atteso;
    }
    // Text that is no number raises an error, unlike Null, which gives 0.
    EXPECT_THROW(Arrotonda(Variante("abc"), 2), vb::Errore);
}
