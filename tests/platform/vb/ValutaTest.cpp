/*
 * Checks an amount held as a whole number of ten-thousandths: rounding, conversion from doubles
 * and from Italian or SQL text, and arithmetic. Results are compared as SQL text, with a decimal
 * point and no trailing zeros, or as the raw count, where 1 stands for 0.0001. The locale test
 * changes a setting of the whole process and puts it back at its end.
 */
#include "platform/vb/Errore.h"
#include "platform/vb/Valuta.h"
#include "platform/vb/Variante.h"

#include <gtest/gtest.h>
#include <clocale>
#include <string>

using vb::Valuta;

// Halves move away from zero on both sides, and negative decimals round to tens. 1234,5 at -1
// gives 1230 because it is rounded once: passing through 1235 would give 1240.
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
    // Each 0.01 becomes exactly 100 ten-thousandths before it is added, so the sum is 1,000,000 of
    // them, with no binary error to pile up.
    for (int i = 0; i < 10000; ++i) somma += Valuta::daDouble(0.01);
    EXPECT_EQ(somma, Valuta::daIntero(100));
}

TEST(Valuta, DaDoubleMinimiEGrandi) {
    // Below a ten-thousandth the digits of the double are rounded once, not first to six decimals.
    EXPECT_EQ(Valuta::daDouble(4.99999e-5).grezzo(), 0);
    EXPECT_EQ(Valuta::daDouble(-4.9999999e-5).grezzo(), 0);
    EXPECT_EQ(Valuta::daDouble(5e-5).grezzo(), 1);
    EXPECT_EQ(Valuta::daDouble(-5e-5).grezzo(), -1);
    EXPECT_EQ(Valuta::daDouble(-0.0).grezzo(), 0);
    EXPECT_EQ(Valuta::daDouble(1e12 + 0.01).testoSql(), "1000000000000.01");
    // 9.3e14 would need 9.3e18 ten-thousandths, past the 64-bit limit of about 9.22e18.
    EXPECT_THROW(Valuta::daDouble(9.3e14), vb::Errore);
    // Past 2^53 ten-thousandths the double is still the nearest one, so it reads back the same.
    for (const char* t :
         {"950000000000.0001", "-950000000000.0001", "1000000000000.01", "123456789012.3457"}) {
        const Valuta v = *Valuta::daTestoSql(QString::fromLatin1(t));
        EXPECT_EQ(Valuta::daDouble(v.toDouble()), v) << t;
    }
}

// The program runs with the user's locale (Qt sets it at start): an Italian decimal comma must
// not reach the conversions.
TEST(Valuta, DaDoubleConLaLocaleItaliana) {
    // Copied into a string because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string prima = std::setlocale(LC_NUMERIC, nullptr);
    const char* trovata = nullptr;
    for (const char* nome : {"it_IT.UTF-8", "it_IT.utf8", "it_IT", "de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, nome)) {
            trovata = nome;
            break;
        }
    if (!trovata) GTEST_SKIP() << "nessuna locale con la virgola decimale";
    EXPECT_EQ(Valuta::daDouble(2.345).testoSql(), "2.345");
    EXPECT_EQ(Valuta::daDouble(-1234.5678).testoSql(), "-1234.5678");
    // This count is odd and above 2^53, so no double holds it exactly. Turning it into a double
    // before dividing by 10000 would lose the last ten-thousandth.
    EXPECT_EQ(Valuta::daGrezzo(9500000000000001).toDouble(), 950000000000.0001);
    std::setlocale(LC_NUMERIC, prima.c_str());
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
    // One whole unit is 10000 in the raw count, so adding it here passes INT64_MAX.
    const Valuta grande = Valuta::daGrezzo(INT64_MAX - 1);
    try {
        (void)(grande + Valuta::daIntero(1));
        FAIL() << "nessun errore";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    // A default amount is zero, and dividing by it gives an empty optional instead of raising an
    // error.
    EXPECT_FALSE(Valuta::daIntero(1).diviso(Valuta()).has_value());
    EXPECT_EQ(Valuta::daIntero(10).diviso(Valuta::daIntero(3))->testoSql(), "3.3333");
    EXPECT_EQ(Valuta::daTesto(u"1,5")->per(*Valuta::daTesto(u"1,5")).testoSql(), "2.25");
}
