// The totals of the balance grid and its decode text, on grids built in memory: signed sums
// by code prefix, the special rows of the result, the order of the formulas, exact amounts.
#include "balance/BalanceGrid.h"
#include "platform/vb/Errore.h"

#include <gtest/gtest.h>

namespace {

// Turns a literal into an amount. The parsed result is dereferenced without a check, so the text
// must be a valid amount, with a comma before the decimals as in "1234,5678".
vb::Valuta V(const char* testo) {
    return *vb::Valuta::daTesto(QString::fromLatin1(testo));
}

// Builds one row in memory. Tipo "M" marks a total and an empty Tipo a leaf; amounts left out are
// zero. The two spaces ahead of the description are part of the data: the decode test expects them
// back unchanged.
RigaBilancio riga(const char* codice, const char* tipo, int segno, const char* attuale = "0",
                  const char* precedente = "0") {
    RigaBilancio r;
    r.CodiceCee = QString::fromLatin1(codice);
    r.Descrizione = QStringLiteral("  voce ") + r.CodiceCee;
    r.Tipo = QString::fromLatin1(tipo);
    r.Segno = segno;
    r.AnnoAttuale = V(attuale);
    r.AnnoPrecedente = V(precedente);
    return r;
}

// Joins the current and the previous year as "70|7", so one comparison checks both. A code that is
// not in the grid gives "?", which matches no expected amount and fails the test without
// dereferencing a null row.
QString totale(const BalanceGrid& g, const char* codice) {
    const RigaBilancio* r = g.Riga(QString::fromLatin1(codice));
    return r ? r->AnnoAttuale.testoItaliano() + u'|' + r->AnnoPrecedente.testoItaliano()
             : QStringLiteral("?");
}

// Leaves are summed with their own Segno, then the total's Segno is applied: 100 - 30 = 70, and
// with -1 on the total -70. Intermediate totals are left out, or AT would count the 60 + 40 of
// AT.C.II more than once. Membership needs the dot after the prefix, since "AT.B.II.1" also begins
// with "AT.B.I"; PA.A.X is the exception and takes 250 - 50 from PA.A.XX and PA.A.XX1, but not the
// 7 of PA.A.IX.
TEST(Totali, SommeConSegnoPerPrefissoDelCodice) {
    const struct {
        const char* caso;
        std::vector<RigaBilancio> righe;
        const char* codice;
        const char* atteso;
    } casi[] = {
        {"segni delle foglie",
         {riga("AT.A", "M", 1), riga("AT.A.01", "", 1, "100", "10"), riga("AT.A.02", "", -1, "30", "3")},
         "AT.A",
         "70|7"},
        {"segno del totale",
         {riga("AT.A", "M", -1), riga("AT.A.01", "", 1, "100"), riga("AT.A.02", "", -1, "30")},
         "AT.A",
         "-70|0"},
        {"due livelli sotto, il totale intermedio non conta due volte",
         {riga("AT", "M", 1), riga("AT.C", "M", 1), riga("AT.C.II", "M", 1),
          riga("AT.C.II.01.a", "", 1, "60"), riga("AT.C.II.02", "", 1, "40")},
         "AT",
         "100|0"},
        {"un fratello dal codice più lungo non è un membro",
         {riga("AT.B.I", "M", 1), riga("AT.B.I.01", "", 1, "5"), riga("AT.B.II.1", "", 1, "900")},
         "AT.B.I",
         "5|0"},
        {"PA.A.X prende anche i codici senza il punto",
         {riga("PA.A.X", "M", 1), riga("PA.A.XX", "", 1, "250"), riga("PA.A.XX1", "", 1, "-50"),
          riga("PA.A.IX", "", 1, "7")},
         "PA.A.X",
         "200|0"},
        {"i decimali entrano nei totali",
         {riga("EC.A", "M", 1), riga("EC.A.01", "", 1, "1234,5678", "0,0001")},
         "EC.A",
         "1234,5678|0,0001"},
        {"un codice di altro caso non è un membro",
         {riga("AT.A", "M", 1), riga("at.A.01", "", 1, "100")},
         "AT.A",
         "0|0"},
    };
    for (const auto& c : casi) {
        BalanceGrid g;
        g.righe = c.righe;
        g.CalcolaTotaliBilancio();
        EXPECT_EQ(totale(g, c.codice), QString::fromLatin1(c.atteso)) << c.caso;
    }
}

// EC2 is A - B + C + D + E: 1000 - 800 - 20 + 0 + 5 = 185, and 10 - 20 = -10 for the previous
// year. E.23 is EC2 less E.22, so 185 - 50 = 135; the 999 of its own leaf must not show up in
// either year.
TEST(Totali, RisultatoPrimaDelleImposteEUtileDallOrdineDellaGriglia) {
    BalanceGrid g;
    g.righe = {riga("EC.A", "M", 1),
               riga("EC.A.01", "", 1, "1000", "10"),
               riga("EC.B", "M", 1),
               riga("EC.B.07", "", 1, "800", "20"),
               riga("EC.C", "M", 1),
               riga("EC.C.16", "", 1, "10"),
               riga("EC.C.17", "", -1, "30"),
               riga("EC.D", "M", 1),
               riga("EC.E", "M", 1),
               riga("EC.E.20", "", 1, "5"),
               riga("EC2", "M", 1),
               riga("E.22", "M", 1),
               riga("E.22.01", "", 1, "50"),
               riga("E.23", "M", 1),
               riga("E.23.01", "", 1, "999", "999")};
    g.CalcolaTotaliBilancio();
    EXPECT_EQ(totale(g, "EC.C"), "-20|0");
    EXPECT_EQ(totale(g, "EC2"), "185|-10");
    EXPECT_EQ(totale(g, "E.23"), "135|-10") << "its own leaves and sign do not count";

    // A view without EC.C and EC.D: they count 0; a total that comes after EC2 counts 0 too.
    BalanceGrid ridotta;
    // EC.B has a leaf of 800, but its row follows EC2 and its total is not yet there when the
    // formula runs: the result is 1000 and not 200. The order of the rows is therefore part of the
    // calculation.
    ridotta.righe = {riga("EC.A", "M", 1), riga("EC.A.01", "", 1, "1000"), riga("EC2", "M", 1),
                     riga("EC.B", "M", 1), riga("EC.B.07", "", 1, "800")};
    ridotta.CalcolaTotaliBilancio();
    EXPECT_EQ(totale(ridotta, "EC2"), "1000|0");

    // A leaf under EC2 adds to the formula.
    BalanceGrid conFoglia;
    // The Segno of EC2 turns only the sum of its leaves: -3 + 10 = 7. Applied to the formula as
    // well, it would give -13.
    conFoglia.righe = {riga("EC.A", "M", 1), riga("EC.A.01", "", 1, "10"), riga("EC2", "M", -1),
                       riga("EC2.01", "", 1, "3")};
    conFoglia.CalcolaTotaliBilancio();
    EXPECT_EQ(totale(conFoglia, "EC2"), "7|0") << "(-3) + (A - B)";
}

// With no total row nothing is written. The leaf with Segno -1 still reads 30: the sign acts while
// summing and is not stored in the amount.
TEST(Totali, UnaGrigliaSenzaTotaliRestaComE) {
    BalanceGrid g;
    g.righe = {riga("AT.A.01", "", 1, "100"), riga("AT.A.02", "", -1, "30")};
    g.CalcolaTotaliBilancio();
    EXPECT_EQ(totale(g, "AT.A.01"), "100|0");
    EXPECT_EQ(totale(g, "AT.A.02"), "30|0");
}

TEST(Totali, UnaSommaOltreIlLimiteDegliImportiEUnErrore) {
    BalanceGrid g;
    g.righe = {riga("AT", "M", 1), riga("AT.01", "", 1), riga("AT.02", "", 1)};
    // Set as raw 64-bit values. Each one fits by itself, but their sum passes INT64_MAX and has to
    // throw instead of wrapping round to a wrong total.
    g.righe[1].AnnoAttuale = vb::Valuta::daGrezzo(INT64_MAX - 1);
    g.righe[2].AnnoAttuale = vb::Valuta::daGrezzo(INT64_MAX - 1);
    EXPECT_THROW(g.CalcolaTotaliBilancio(), vb::Errore);
}

TEST(Decodifica, LaVoceEITotaliCheLaContengonoConITestiProtetti) {
    BalanceGrid g;
    // AT.C.I is here because its code is a plain text prefix of "AT.C.II.01.a" without being one
    // of its parents; it must not appear in the decode text.
    g.righe = {riga("AT", "M", 1), riga("AT.C", "M", 1), riga("AT.C.II", "M", 1), riga("AT.C.II.01.a", "", 1),
               riga("AT.C.I", "M", 1)};
    // Markup, an ampersand and quotes must come out escaped, while the leading spaces stay.
    g.righe[2].Descrizione = QStringLiteral("        II) CREDITI <b>& \"altro\"");
    // Rows are numbered from 1, so 4 is righe[3]. With five rows, 0 and 6 are both out of range
    // and give an empty text.
    EXPECT_EQ(g.TestoDecodifica(4),
              "<B>AT.C.II.01.a</B><BR><BR>  voce AT<BR>  voce AT.C<BR>        II) CREDITI &lt;b&gt;&amp; "
              "&quot;altro&quot;");
    EXPECT_EQ(g.TestoDecodifica(0), "");
    EXPECT_EQ(g.TestoDecodifica(6), "");
    // The code is escaped like the descriptions. This row has no total above it, so the text ends
    // after the heading's single <BR>.
    g.righe[0].CodiceCee = QStringLiteral("<script>");
    EXPECT_EQ(g.TestoDecodifica(1), "<B>&lt;script&gt;</B><BR>");
    // The page wrapper inserts its argument as it is, <B> included, so the escaping has to be done
    // before, in TestoDecodifica.
    const QString html = BalanceGrid::HtmlDecodifica(QStringLiteral("<B>X</B>"));
    EXPECT_TRUE(
        html.startsWith("<div align=\"center\"><table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"));
    EXPECT_TRUE(
        html.contains("<td class=\"TestoNormale\" width=\"94%\"><p align=\"left\"><B>X</B></p></td>"));
}

}  // namespace

// A net value of fixed assets below zero is told for the rows of its group only, in the year it
// is below zero, with the figures a person checks (hand-computed: 567.202 - 968.407 = -401.205).
TEST(Totali, ValoreNettoNegativoDelleImmobilizzazioni) {
    // Only the depreciation of AT.B.II varies, one argument for each year. AT.B.I stays at 1000 -
    // 200 = 800, a group in order beside the one under test.
    const auto abbreviato = [](const char* ammortamenti, const char* precedente) {
        BalanceGrid g;
        g.righe = {riga("AT", "M", 1),
                   riga("AT.B", "M", 1),
                   riga("AT.B.I", "M", 1),
                   riga("AT.B.I.97", "", 1, "1000", "1000"),
                   riga("AT.B.I.98", "", -1, "200", "200"),
                   riga("AT.B.II", "M", 1),
                   riga("AT.B.II.97", "", 1, "567202", "567202"),
                   riga("AT.B.II.98", "", -1, ammortamenti, precedente),
                   riga("AT.B.II.99", "", -1, "0", "0"),
                   riga("AT.B.III", "M", 1),
                   riga("AT.B.III.97", "", 1, "0", "0"),
                   riga("AT.C", "M", 1),
                   riga("AT.C.IV.01", "", 1, "-50", "0")};
        // The expected notices name the group with these words, in lower case and without indent
        // or numeral.
        g.righe[2].Descrizione = QStringLiteral("        I) IMMOBILIZZAZIONI IMMATERIALI");
        g.righe[5].Descrizione = QStringLiteral("        II) IMMOBILIZZAZIONI MATERIALI");
        g.CalcolaTotaliBilancio();
        return g;
    };
    const QString materiali = QStringLiteral(
        "Il valore netto delle immobilizzazioni materiali risulta negativo (-401.205): "
        "ammortamenti e svalutazioni superano il valore lordo (567.202). Controllare gli "
        "importi.");
    // In anno 0 is the current year and 1 the previous one; an empty atteso means no notice. The
    // last two cases fix the limit: a net value of 0 or 1 is accepted, only one below zero is
    // told. AT.C.IV.01 is itself negative, yet lies outside the fixed assets.
    const struct {
        const char* caso;
        const char* ammortamenti;
        const char* precedente;
        const char* codice;
        int anno;
        QString atteso;
    } casi[] = {
        {"ammortamenti oltre il lordo", "968407", "0", "AT.B.II.98", 0, materiali},
        {"dalla riga del lordo", "968407", "0", "AT.B.II.97", 0, materiali},
        {"l'anno precedente è in regola", "968407", "0", "AT.B.II.98", 1, QString()},
        {"nell'anno precedente", "0", "968407", "AT.B.II.98", 1, materiali},
        {"un altro gruppo in regola", "968407", "0", "AT.B.I.98", 0, QString()},
        {"una voce fuori dalle immobilizzazioni", "968407", "0", "AT.C.IV.01", 0, QString()},
        {"netto a zero", "567202", "0", "AT.B.II.98", 0, QString()},
        {"netto di un euro", "567201", "0", "AT.B.II.98", 0, QString()},
    };
    for (const auto& c : casi) {
        const BalanceGrid g = abbreviato(c.ammortamenti, c.precedente);
        EXPECT_EQ(g.AvvisoImmobilizzazioni(QString::fromLatin1(c.codice), c.anno).toStdString(),
                  c.atteso.toStdString())
            << c.caso;
    }
    // The full view: no gross value row, an item below zero.
    BalanceGrid completo;
    // Here -5 + 2 = -3. Without a .97 row there is no gross value to quote, so the notice has a
    // different wording.
    completo.righe = {riga("AT.B.III", "M", 1), riga("AT.B.III.03", "", 1, "-5"),
                      riga("AT.B.III.04", "", 1, "2")};
    completo.righe[0].Descrizione = QStringLiteral("        III) IMMOBILIZZAZIONI FINANZIARIE");
    completo.CalcolaTotaliBilancio();
    EXPECT_EQ(
        completo.AvvisoImmobilizzazioni(QStringLiteral("AT.B.III.03"), 0).toStdString(),
        "Il valore netto delle immobilizzazioni finanziarie risulta negativo (-3): le immobilizzazioni "
        "si iscrivono al netto di ammortamenti e svalutazioni, mai sotto zero. Controllare gli importi.");
}
