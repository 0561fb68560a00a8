#include "platform/vb/Errore.h"
#include "platform/vb/Valuta.h"
#include "platform/vb/Variante.h"

#include <gtest/gtest.h>

using vb::Valuta;

TEST(Valuta, ArrotondaMetaLontanoDaZero) {
    struct Caso {
        const char* testo;
        int decimali;
        const char* atteso;
    } casi[] = {
        {"2,345", 2, "2.35"},   {"-2,345", 2, "-2.35"}, {"0,125", 2, "0.13"},
        {"2,5", 0, "3"},        {"-2,5", 0, "-3"},      {"2,4999", 0, "2"},
        {"1234,5", -1, "1230"}, {"1235", -1, "1240"},   {"0,00005", 4, "0.0001"},
    };
    for (const auto& c : casi) {
        auto v = Valuta::daTesto(QString::fromUtf8(c.testo));
        ASSERT_TRUE(v.has_value()) << c.testo;
        EXPECT_EQ(v->arrotonda(c.decimali).testoSql(), QString::fromUtf8(c.atteso)) << c.testo;
    }
}

TEST(Valuta, DaDoubleNonDeriva) {
    EXPECT_EQ(Valuta::daDouble(2.345).testoSql(), "2.345");
    EXPECT_EQ(Valuta::daDouble(2.345).arrotonda(2).testoSql(), "2.35");
    EXPECT_EQ(Valuta::daDouble(0.1 + 0.2).testoSql(), "0.3");
    // Ten thousand additions of 0,01 give exactly 100.
    Valuta somma;
    for (int i = 0; i < 10000; ++i) somma += Valuta::daDouble(0.01);
    EXPECT_EQ(somma, Valuta::daIntero(100));
}

TEST(Valuta, TestoItaliano) {
    EXPECT_EQ(Valuta::daTesto(u"1.234.567,89")->grezzo(), 12345678900);
    EXPECT_EQ(Valuta::daTesto(u"(1.234,00)")->testoSql(), "-1234");
    EXPECT_EQ(Valuta::daTesto(u" -0,5 ")->testoItaliano(), "-0,5");
    EXPECT_FALSE(Valuta::daTesto(u"abc").has_value());
    EXPECT_FALSE(Valuta::daTesto(u"1,2,3").has_value());
    EXPECT_FALSE(Valuta::daTesto(u"").has_value());
    EXPECT_EQ(Valuta::daTestoSql(u"-1234.5")->testoItaliano(), "-1234,5");
}

TEST(Valuta, OverflowSollevaErrore6) {
    const Valuta grande = Valuta::daGrezzo(INT64_MAX - 1);
    try {
        (void)(grande + Valuta::daIntero(1));
        FAIL() << "nessun errore";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    EXPECT_FALSE(Valuta::daIntero(1).diviso(Valuta()).has_value());
    EXPECT_EQ(Valuta::daIntero(10).diviso(Valuta::daIntero(3))->testoSql(), "3.3333");
    EXPECT_EQ(Valuta::daTesto(u"1,5")->per(*Valuta::daTesto(u"1,5")).testoSql(), "2.25");
}
