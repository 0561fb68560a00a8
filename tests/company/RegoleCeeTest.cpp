// The check-box rules of the EEC legal data card as a table of (boxes, click) -> result, and
// the invariants that hold after any sequence of clicks.
#include "company/mRegoleCee.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <random>

namespace {

using namespace mRegoleCee;

// The boxes written as the letters of those ticked: E Esteso, A Abbreviato, G gruppo, U sole
// administrator, L liquidator, C board choice, B board box, S auditors.
Caselle Da(const char* lettere) {
    const QString t = QString::fromLatin1(lettere);
    Caselle c;
    c.esteso = t.contains('E');
    c.abbreviato = t.contains('A');
    c.gruppo = t.contains('G');
    c.ammUnico = t.contains('U');
    c.liquidatore = t.contains('L');
    c.consiglioAmm = t.contains('C');
    c.consiglio = t.contains('B');
    c.collegio = t.contains('S');
    return c;
}

std::string Testo(const Caselle& c) {
    std::string s;
    for (auto [v, l] : {std::pair{c.esteso, 'E'},
                        {c.abbreviato, 'A'},
                        {c.gruppo, 'G'},
                        {c.ammUnico, 'U'},
                        {c.liquidatore, 'L'},
                        {c.consiglioAmm, 'C'},
                        {c.consiglio, 'B'},
                        {c.collegio, 'S'}})
        if (v) s += l;
    return s;
}

std::string Campi(const QList<int>& campi) {
    QStringList t;
    for (int c : campi) t << QString::number(c);
    return t.join(',').toStdString();
}

TEST(RegoleCee, ClicSulleCaselle) {
    const struct {
        const char* prima;
        int clic;
        const char* dopo;
        const char* svuotati;
        int fuoco;
    } casi[] = {
        // Balance format: exactly one of the two, whichever is clicked.
        {"EU", kEsteso, "AU", "", -1},
        {"AU", kEsteso, "EU", "", -1},
        {"EU", kAbbreviato, "AU", "", -1},
        {"AU", kAbbreviato, "EU", "", -1},
        // Group membership governs only its two fields.
        {"EU", kGruppo, "EGU", "", -1},
        {"EGU", kGruppo, "EU", "", -1},
        // Clearing the choice passes it on: sole administrator -> liquidator -> board -> sole.
        {"EU", kAmmUnico, "EL", "", -1},
        {"EL", kLiquidatore, "ECB", "21", kScadenzaConsiglio},
        {"ECB", kConsiglioAmm, "EU", "25", -1},
        // Ticking a box makes it the choice; the liquidator's name stays on a move to the sole
        // administrator.
        {"EL", kAmmUnico, "EU", "", -1},
        {"EU", kLiquidatore, "EL", "", -1},
        {"EU", kConsiglioAmm, "ECB", "21", kScadenzaConsiglio},
        {"ECB", kAmmUnico, "EU", "25", -1},
        {"ECB", kLiquidatore, "EL", "25", -1},
        // The board box makes the board the choice, and its clearing the sole administrator.
        {"EL", kConsiglio, "ECB", "21", kScadenzaConsiglio},
        {"ECB", kConsiglio, "EU", "25", -1},
        // The auditors: the expiry date takes the focus, and is emptied alone.
        {"EU", kCollegio, "EUS", "", kScadenzaCollegio},
        {"EUS", kCollegio, "EU", "38", -1},
        // A field that is no box of the rules changes nothing.
        {"EU", 14, "EU", "", -1},
    };
    for (const auto& c : casi) {
        const Esito e = Clic(Da(c.prima), c.clic);
        const std::string caso = std::string(c.prima) + " + " + std::to_string(c.clic);
        EXPECT_EQ(Testo(e.caselle), c.dopo) << caso;
        EXPECT_EQ(Campi(e.daSvuotare), c.svuotati) << caso;
        EXPECT_EQ(e.fuoco, c.fuoco) << caso;
    }
}

TEST(RegoleCee, CampiAbilitatiDalleCaselle) {
    const struct {
        const char* caselle;
        QList<int> abilitati;
        QList<int> disabilitati;
    } casi[] = {
        // A new card: fields 21 and 22 enabled, the board and the auditors disabled.
        {"EU", {17, 21, 22, 9}, {12, 13, 25, 30, 36, 38, 43}},
        {"EL", {21}, {25}},
        {"ECB", {25, 26, 36, 22}, {21}},
        {"EGUS", {12, 13, 38, 39, 43}, {25}},
    };
    for (const auto& c : casi) {
        for (int f : c.abilitati) EXPECT_TRUE(Abilitato(Da(c.caselle), f)) << c.caselle << " " << f;
        for (int f : c.disabilitati) EXPECT_FALSE(Abilitato(Da(c.caselle), f)) << c.caselle << " " << f;
    }
}

TEST(RegoleCee, DopoOgniSequenzaUnaSolaSceltaEIlConsiglioConLaSuaCasella) {
    const int caselle[] = {kEsteso,      kAbbreviato,   kGruppo,    kAmmUnico,
                           kLiquidatore, kConsiglioAmm, kConsiglio, kCollegio};
    std::mt19937 caso(14);
    Caselle c;
    for (int i = 0; i < 2000; ++i) {
        const int clic = caselle[caso() % 8];
        const Caselle prima = c;
        c = Clic(c, clic).caselle;
        const std::string dove = Testo(prima) + " + " + std::to_string(clic) + " -> " + Testo(c);
        ASSERT_NE(c.esteso, c.abbreviato) << dove;
        ASSERT_EQ(int(c.ammUnico) + int(c.liquidatore) + int(c.consiglioAmm), 1) << dove;
        ASSERT_EQ(c.consiglioAmm, c.consiglio) << dove;
        ASSERT_EQ(TipoAmministrazione(c), c.ammUnico ? 0 : c.liquidatore ? 1 : 2) << dove;
    }
    // Setting a box to the state it has changes nothing.
    const Esito stesso = Imposta(Da("ECB"), kConsiglio, true);
    EXPECT_EQ(Testo(stesso.caselle), "ECB");
    EXPECT_TRUE(stesso.daSvuotare.isEmpty());
}

}  // namespace
