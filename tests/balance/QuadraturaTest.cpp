// The summary card's squaring check on grids built in memory: exact comparisons, the Italian
// amount format, what each line shows and hides.
#include "balance/Quadratura.h"

#include <gtest/gtest.h>

namespace {

using Quadratura::Riepilogo;

// Builds one chart row from text. The parsed amounts are dereferenced unchecked, so each must be
// readable as an amount, with a comma before the decimals as in "1000,30". The description is
// padded with three blanks in front and one behind, so a caption that comes out as "Voce AT" shows
// that the blanks were removed.
RigaBilancio riga(const char* codice, const char* attuale, const char* precedente) {
    RigaBilancio r;
    r.CodiceCee = QString::fromLatin1(codice);
    r.Descrizione = QStringLiteral("   Voce ") + r.CodiceCee + u' ';
    r.Tipo = QStringLiteral("M");
    r.AnnoAttuale = *vb::Valuta::daTesto(QString::fromLatin1(attuale));
    r.AnnoPrecedente = *vb::Valuta::daTesto(QString::fromLatin1(precedente));
    return r;
}

// A grid that squares in both years unless a case changes it: assets = liabilities 1000 / 900,
// the result 150 / 100 in both statements, A - B 400 / 300.
BalanceGrid quadrato() {
    BalanceGrid g;
    // The order matters: tests erase rows by position, PA.A.XX at index 2 and EC2 at index 5. A
    // row inserted before them would make those cases drop another code.
    g.righe = {riga("AT", "1000", "900"),    riga("PA", "1000", "900"),    riga("PA.A.XX", "150", "100"),
               riga("EC.A", "2000", "1500"), riga("EC.B", "1600", "1200"), riga("EC2", "200", "140"),
               riga("E.23", "150", "100")};
    return g;
}

// Rebuilds the matching row through riga and leaves it in its place. A code that is not in the
// grid changes nothing and raises no error, so a mistyped code would leave the grid squared.
void imposta(BalanceGrid& g, const char* codice, const char* attuale, const char* precedente) {
    for (RigaBilancio& r : g.righe)
        if (r.CodiceCee == QLatin1String(codice)) r = riga(codice, attuale, precedente);
}

// Visibility of lines 4, 11, 12, 13 as "caption/current/previous" flags.
std::string vista(const Riepilogo& r, int linea) {
    const auto& l = r[linea];
    return std::string(l.descrizioneVisibile ? "D" : "-") + (l.attualeVisibile ? "A" : "-") +
           (l.precedenteVisibile ? "P" : "-");
}

TEST(Quadratura, LeRigheDelRiepilogoSecondoIDatiDellaGriglia) {
    const struct {
        const char* caso;
        std::function<void(BalanceGrid&)> cambia;
        std::string linea4, linea11;
        bool avvisoAttuale, avvisoPrecedente;
        QString importi4, importi8, importi11;  // "current|previous" as shown
    } casi[] = {
        {"quadra in entrambi gli anni", [](BalanceGrid&) {}, "---", "---", false, false, "0|0", "400|300",
         "0|0"},
        {"attivo e passivo differiscono solo nell'anno precedente",
         [](BalanceGrid& g) { imposta(g, "PA", "1000", "950"); }, "D-P", "---", false, true, "0|50",
         "400|300", "0|0"},
        {"passivo maggiore dell'attivo di 1.500", [](BalanceGrid& g) { imposta(g, "PA", "2500", "900"); },
         "DA-", "---", true, false, "1.500|0", "400|300", "0|0"},
        {"differenza di 0,30 tra attivo e passivo",
         [](BalanceGrid& g) { imposta(g, "AT", "1000,30", "900"); }, "DA-", "---", true, false, "0|0",
         "400|300", "0|0"},
        {"differenza di 0,30 tra i due risultati: la didascalia resta nascosta",
         [](BalanceGrid& g) { imposta(g, "E.23", "150", "100,30"); }, "---", "--P", false, true, "0|0",
         "400|300", "0|0"},
        {"differenza di 0,50 tra i due risultati: arrotondata al pari è zero",
         [](BalanceGrid& g) { imposta(g, "E.23", "150,50", "100"); }, "---", "-A-", true, false, "0|0",
         "400|300", "1|0"},
        {"A - B negativo con il segno meno", [](BalanceGrid& g) { imposta(g, "EC.B", "4000", "1200"); },
         "---", "---", false, false, "0|0", "-2.000|300", "0|0"},
        {"senza PA.A.XX la differenza è il valore assoluto di E.23",
         [](BalanceGrid& g) { g.righe.erase(g.righe.begin() + 2); }, "---", "DAP", true, true, "0|0",
         "400|300", "150|100"},
    };
    for (const auto& c : casi) {
        // Grid and summary are both new for each case, because a summary used again keeps lines
        // from its earlier run.
        BalanceGrid g = quadrato();
        c.cambia(g);
        Riepilogo r;
        Quadratura::VerificaQuadratura(g, "31/12/2010", "31/12/2009", r);
        EXPECT_EQ(vista(r, 4), c.linea4) << c.caso;
        EXPECT_EQ(vista(r, 11), c.linea11) << c.caso;
        EXPECT_EQ(r[12].descrizioneVisibile, c.avvisoAttuale) << c.caso;
        EXPECT_EQ(r[13].descrizioneVisibile, c.avvisoPrecedente) << c.caso;
        // Texts are compared even when their line is hidden: a squared year still holds "0".
        EXPECT_EQ(r[4].attuale + u'|' + r[4].precedente, c.importi4) << c.caso;
        EXPECT_EQ(r[8].attuale + u'|' + r[8].precedente, c.importi8) << c.caso;
        EXPECT_EQ(r[11].attuale + u'|' + r[11].precedente, c.importi11) << c.caso;
    }
}

// One summary goes through three runs on purpose, since the later checks depend on what the
// earlier runs left in it.
TEST(Quadratura, DidascalieDateEAvvisi) {
    BalanceGrid g = quadrato();
    // PA stays at 1000 and 900, so both years are out of balance and both warnings get their text.
    // The 49 cents are rounded away, giving "1.234.567".
    imposta(g, "AT", "1234567,49", "-5");
    Riepilogo r;
    Quadratura::VerificaQuadratura(g, "31/12/2010", "31/12/2009", r);
    EXPECT_EQ(r[1].descrizione + u'|' + r[1].attuale + u'|' + r[1].precedente,
              "Descrizione|31/12/2010|31/12/2009");
    EXPECT_EQ(r[2].descrizione, "Voce AT") << "the caption without its blanks";
    EXPECT_EQ(r[2].attuale + u'|' + r[2].precedente, "1.234.567|-5");
    EXPECT_EQ(r[4].descrizione, "Differenza");
    EXPECT_EQ(r[8].descrizione, "DIFFERENZA (A - B)");
    EXPECT_EQ(r[9].descrizione + u'|' + r[9].attuale, "Voce EC2|200");
    EXPECT_EQ(r[11].descrizione, "Differenza con il patrimoniale");
    EXPECT_EQ(r[12].descrizione, "ATTENZIONE!!! Il bilancio al 31/12/2010 risulta squadrato");
    EXPECT_EQ(r[13].descrizione, "ATTENZIONE!!! Il bilancio al 31/12/2009 risulta squadrato");

    // A key row the grid no longer holds keeps the line of the earlier run.
    g.righe.erase(g.righe.begin() + 5);  // EC2
    // The new EC.A amount proves that the second run did refresh the summary, so the unchanged EC2
    // line is not just the result of a run that did nothing.
    imposta(g, "EC.A", "1", "1");
    Quadratura::VerificaQuadratura(g, "31/12/2010", "31/12/2009", r);
    EXPECT_EQ(r[9].descrizione + u'|' + r[9].attuale, "Voce EC2|200");
    EXPECT_EQ(r[6].attuale, "1");
    // The last of two rows of one code.
    g.righe.push_back(riga("EC.A", "7", "7"));
    // EC.A now stands twice, with 1 in its old place and 7 at the end.
    Quadratura::VerificaQuadratura(g, "31/12/2010", "31/12/2009", r);
    EXPECT_EQ(r[6].attuale, "7");
}

}  // namespace
