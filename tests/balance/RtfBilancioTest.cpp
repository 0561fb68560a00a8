// The balance's RTF table of the notes on a small year: the walk of the print chart (captions,
// merged totals, rules, sections), indents and bold marks, escaped data texts, and what a word
// processor reads of it.
#include "AnnoBilancio.h"
#include "balance/PianoStampa.h"
#include "balance/RtfBilancio.h"
#include "notes/qdRichText.h"
#include "support/ConversioneRtf.h"

#include <gtest/gtest.h>

namespace {

using prova::AnnoBilancio;

// A year with amounts: one detail of the intangibles, the receivables' total left with no
// detail of its own printed, and the income statement.
void importi(AnnoBilancio& anno) {
    anno.Importi("AT", "2234", "1000");
    anno.Importi("AT.B", "1234", "0");
    anno.Importi("AT.B.I", "1234", "0");
    anno.Importi("AT.B.I.01", "1234", "0");
    anno.Importi("AT.B.I.02", "0", "0");
    anno.Importi("AT.C", "1000", "1000");
    anno.Importi("AT.C.II", "1000", "1000");
    anno.Importi("AT.C.II.02", "1000", "1000");
    anno.Importi("AT.B.I.97", "1234", "0");
    anno.Importi("EC.A", "5000", "4000");
    anno.Importi("EC.A.01", "5000", "4000");
    anno.Importi("EC.B", "6234", "3000");
    anno.Importi("EC.B.07", "6234", "3000");
    anno.Importi("EC2", "-1234", "1000");
    anno.Importi("E.23", "-1234", "1000");
}

// The walk of the rows of the full format, one text per row: code, kind, then the flags
// (V blank before, G bold, U merged, R rule above, I amounts, S section, D difference) and the caption.
QStringList cammino(bool abbreviato, bool conZero) {
    QStringList r;
    PianoStampa piano(abbreviato, conZero);
    RigaStampa riga;
    while (piano.Successiva(riga)) {
        QString f;
        for (auto [flag, lettera] : {std::pair{riga.RigaVuotaPrima, 'V'},
                                     {riga.Grassetto, 'G'},
                                     {riga.Unita, 'U'},
                                     {riga.RigaSopra, 'R'},
                                     {riga.ConImporti, 'I'},
                                     {riga.Sezione, 'S'},
                                     {riga.Differenza, 'D'}})
            f += flag ? QChar(lettera) : u'-';
        r << riga.CodiceCee + u' ' + riga.Tipo + u' ' + f + u' ' + riga.Didascalia + u' ' +
                 riga.TestoAttuale();
    }
    return r;
}

TEST(PianoStampa, RigheFiltrateEValoriDelCammino) {
    AnnoBilancio anno;
    importi(anno);
    const QStringList c = cammino(false, false);
    const auto trova = [&](const QString& inizio) {
        for (const QString& r : c)
            if (r.startsWith(inizio)) return r;
        return QStringLiteral("<assente>");
    };
    EXPECT_EQ(trova("AT M"), "AT M -G---S- STATO PATRIMONIALE ATTIVO 2.234");
    EXPECT_EQ(trova("AT.B.I.01 "), "AT.B.I.01  ----I-- 1)  Costi di impianto 1.234");
    EXPECT_EQ(trova("AT.B.I M2"), "AT.B.I M2 -G-RI-- TOTALE IMMOBILIZZAZIONI IMMATERIALI 1.234");
    EXPECT_EQ(trova("AT.B.I.02"), "<assente>") << "an optional row without amounts";
    // The total of the receivables to customers has no detail printed: its line merges.
    EXPECT_EQ(trova("AT.C.II.01 M2"), "<assente>") << "its detail and its own amounts are missing";
    EXPECT_EQ(trova("AT.C.II.02 "), "AT.C.II.02  ----I-- 2)  Verso altri 1.000");
    EXPECT_EQ(trova("PA M"), "PA M VG---S- STATO PATRIMONIALE PASSIVO ");
    EXPECT_EQ(trova("EC.B M2"), "EC.B M2 -G-RI-D TOTALE COSTI DELLA PRODUZIONE 6.234");
    EXPECT_EQ(trova("EC2 M"), "EC2 M VG--I-- RISULTATO PRIMA DELLE IMPOSTE (A-B+-C+-D+-E) (1.234)");
    EXPECT_EQ(trova("E.23 M"), "E.23 M -G--I-- 23)  UTILE (PERDITA) DELL'ESERCIZIO (1.234)");
    EXPECT_FALSE(c.join(u'\n').contains("EC2 M2")) << "EC2 and the taxes have no total line";
    // The abridged format; with the zero rows, the optional rows that have a row of amounts.
    const QStringList a = cammino(true, false);
    EXPECT_TRUE(a.join(u'\n').contains("AT.B.I.97  ----I-- Valore lordo 1.234"));
    EXPECT_FALSE(a.join(u'\n').contains("AT.B.I.01"));
    const QString conZero = cammino(false, true).join(u'\n');
    EXPECT_TRUE(conZero.contains("AT.B.I.02  ----I-- 2)  Avviamento 0")) << conZero.toStdString();
    EXPECT_FALSE(conZero.contains("EC.B.08")) << "an optional row without a row of amounts";
}

TEST(PianoStampa, TotaleUnito) {
    AnnoBilancio anno;
    anno.Importi("AT.C.II.01", "300", "200");
    anno.Importi("AT.C.II.01.a", "0", "0");
    const QStringList c = cammino(false, false);
    const qsizetype i = c.indexOf("AT.C.II.01 M -G----- 1)  Verso clienti 300");
    ASSERT_GE(i, 0) << c.join(u'\n').toStdString();
    EXPECT_EQ(c.value(i + 1), "AT.C.II.01 M2 -GU-I-- TOTALE Verso clienti 300")
        << "the heading, then its total merged into it, no rule";
}

TEST(RtfBilancio, RientriGrassettiRigheESezioni) {
    AnnoBilancio anno;
    importi(anno);
    anno.c().Execute(
        "UPDATE PianoContiCee SET Denominazione = 'Costi {di} impianto \\ ampliamento' WHERE CodiceCee = "
        "'AT.B.I.01'");
    const QByteArray rtf = RtfBilancio::GeneraRtfBilancio(false, "31/12/2010", "31/12/2009");
    const QByteArray crlf = "\r\n";
    // The first section: its bordered heading row with the two dates, in bold, no paragraph before.
    EXPECT_TRUE(rtf.startsWith("\\trowd\\trkeep" + crlf + "\\trqc" + crlf + crlf))
        << rtf.left(200).toStdString();
    EXPECT_TRUE(rtf.contains("\\cellx5670" + crlf)) << "100 mm";
    EXPECT_TRUE(rtf.contains("\\ql \\b1 STATO PATRIMONIALE ATTIVO\\b0\\cell" + crlf +
                             "\\qr \\b1 31/12/2010\\b0\\cell" + crlf + "\\qr \\b1 31/12/2009\\b0\\cell"));
    EXPECT_TRUE(rtf.contains("\\ql \\li400 1)  Costi \\{di\\} impianto \\\\ ampliamento\\cell" + crlf +
                             "\\qr \\li0 1.234\\cell"))
        << "a detail at level 3: indent 400, no bold, the caption escaped; its amount not indented";
    EXPECT_TRUE(rtf.contains("\\ql \\li0 \\b1 TOTALE IMMOBILIZZAZIONI\\b0\\cell"))
        << "a total line at level 1";
    EXPECT_TRUE(rtf.contains("\\ql \\cell" + crlf + "\\qr \\b1 ---------------\\b0\\cell"))
        << "the rule above a total";
    EXPECT_TRUE(rtf.contains("\\ql \\b1 DIFFER. TRA VALORE E COSTI DI PRODUZIONE\\b0\\cell" + crlf +
                             "\\qr \\b1 (1.234)\\b0\\cell" + crlf + "\\qr \\b1 1.000\\b0\\cell"));
    // Every section but the first starts after a paragraph mark, and a total line is followed
    // by an empty row before the next heading.
    EXPECT_EQ(rtf.count("\\pard\\par" + crlf + crlf + "\\trowd\\trkeep"), 2)
        << "liabilities, income statement";
    EXPECT_TRUE(rtf.contains("\\b1 TOTALE STATO PATRIMONIALE ATTIVO\\b0\\cell"));
    EXPECT_TRUE(rtf.contains("\\intbl" + crlf + "\\ql \\cell" + crlf + "\\qr \\cell" + crlf + "\\qr \\cell" +
                             crlf + " \\row" + crlf + crlf + "\\pard\\par"))
        << "the empty row between a total and the next statement";
    EXPECT_TRUE(rtf.endsWith(" \\row" + crlf + crlf + "\\pard\\par" + crlf + crlf));
    for (char c : rtf) ASSERT_LT(uchar(c), 128) << "ASCII only";
    EXPECT_EQ(rtf.count('{'), rtf.count("\\{")) << "no group of its own";
}

TEST(RtfBilancio, LaTabellaInUnDocumentoSiLeggeNelWordProcessor) {
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    AnnoBilancio anno;
    importi(anno);
    anno.c().Execute(
        "UPDATE PianoContiCee SET Denominazione = 'Attività è € {x}' WHERE CodiceCee = 'AT.B.I.01'");
    const QByteArray documento = qdRichText::InizioDocumentoRtf(QString(), false) +
                                 RtfBilancio::GeneraRtfBilancio(false, "31/12/2010", "31/12/2009") +
                                 qdRichText::FineDocumentoRtf();
    const auto testi = TestiDaRtf({documento});
    ASSERT_TRUE(testi);
    const QString t = testi->value(0);
    for (const char* atteso :
         {"STATO PATRIMONIALE ATTIVO", "31/12/2010", "Attività è € {x}", "1.234", "TOTALE IMMOBILIZZAZIONI",
          "DIFFER. TRA VALORE E COSTI DI PRODUZIONE", "(1.234)", "UTILE (PERDITA) DELL'ESERCIZIO"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
}

}  // namespace
