/*
 * Checks how one value holder converts its contents, whether empty, Null, boolean, number, amount,
 * date or text, to each target type. Tables pair a value with its expected result, and
 * NumeroErrore gives the number of the error a failing conversion raises. Empty and Null differ
 * throughout: empty converts to "", 0 or False, while Null raises an error unless Nz replaces it
 * first.
 */
#include "platform/vb/Errore.h"
#include "platform/vb/Variante.h"
#include "support/NumeroErrore.h"

#include <gtest/gtest.h>

using vb::Valuta;
using vb::Variante;

TEST(Variante, CStr) {
    // Text takes a decimal comma but no thousands separator. A date at midnight shows no time, and
    // a time on 30/12/1899, day zero of the serial numbers, shows no date.
    struct Caso {
        Variante valore;
        const char* atteso;
    } casi[] = {
        {Variante(), ""},
        {Variante(true), "True"},
        {Variante(false), "False"},
        {Variante(-42), "-42"},
        {Variante(2.5), "2,5"},
        {Variante(0.1 + 0.2), "0,3"},
        {Variante(-0.0), "0"},
        {Variante(*Valuta::daTesto(u"-1.234,5")), "-1234,5"},
        {Variante(QDate(2024, 3, 5)), "05/03/2024"},
        {Variante(QDateTime(QDate(2024, 3, 5), QTime(18, 30, 0))), "05/03/2024 18:30:00"},
        {Variante(QDateTime(QDate(1899, 12, 30), QTime(6, 0, 0))), "06:00:00"},
        {Variante("àè"), "àè"},
    };
    for (const auto& c : casi) EXPECT_EQ(c.valore.CStr(), QString::fromUtf8(c.atteso)) << c.atteso;
}

// CLng rounds halves to the even number, from every kind of value.
TEST(Variante, CLngArrotondaAlPari) {
    // Text follows the Italian form, so the point in "1.234" groups thousands and gives 1234. True
    // counts as -1, and 1 January 1900 is 2 because days are counted from 30 December 1899.
    struct Caso {
        Variante valore;
        int64_t atteso;
    } casi[] = {
        {Variante(2.5), 2},
        {Variante(3.5), 4},
        {Variante(-2.5), -2},
        {Variante(-3.5), -4},
        {Variante(2.51), 3},
        {Variante("2,5"), 2},
        {Variante(" 3,5 "), 4},
        {Variante("1.234"), 1234},
        {Variante("1e3"), 1000},
        {Variante(*Valuta::daTesto(u"0,5")), 0},
        {Variante(*Valuta::daTesto(u"1,5")), 2},
        {Variante(true), -1},
        {Variante(), 0},
        {Variante(QDateTime(QDate(1900, 1, 1), QTime(0, 0))), 2},
    };
    for (const auto& c : casi) EXPECT_EQ(c.valore.CLng(), c.atteso) << c.valore.testo().toStdString();
    EXPECT_EQ(NumeroErrore([] { (void)Variante("abc").CLng(); }), vb::Errore::kTipoNonCorrispondente);
    EXPECT_EQ(NumeroErrore([] { (void)Variante(1e300).CLng(); }), vb::Errore::kOverflow);
}

TEST(Variante, CCurCBoolNz) {
    EXPECT_EQ(Variante(2.345).CCur().testoSql(), "2.345");
    // Amounts round halves away from zero, unlike CLng: half a ten-thousandth becomes 0.0001,
    // where rounding to even would give 0.
    EXPECT_EQ(Variante(0.00005).CCur().testoSql(), "0.0001");
    EXPECT_EQ(Variante("1.234,56").CCur().testoSql(), "1234.56");
    EXPECT_EQ(Variante("1e3").CCur().testoSql(), "1000");
    EXPECT_EQ(Variante(7).CCur().testoSql(), "7");
    // The whole text must be a number. Val, by contrast, stops at the first character it cannot
    // use and keeps what it has read.
    EXPECT_EQ(NumeroErrore([] { (void)Variante("12 euro e mezzo").CCur(); }),
              vb::Errore::kTipoNonCorrispondente);

    EXPECT_TRUE(Variante(-1).CBool());
    EXPECT_TRUE(Variante("Vero").CBool());
    EXPECT_TRUE(Variante("true").CBool());
    // Any nonzero value is true, so the text is not rounded to a whole number first: CLng turns a
    // half into 0.
    EXPECT_TRUE(Variante("0,5").CBool());
    EXPECT_FALSE(Variante("Falso").CBool());
    EXPECT_FALSE(Variante(Valuta()).CBool());
    EXPECT_FALSE(Variante().CBool());
    EXPECT_EQ(NumeroErrore([] { (void)Variante("forse").CBool(); }), vb::Errore::kTipoNonCorrispondente);

    // Nz replaces only Null: the 5 below passes through unchanged, and without an argument the
    // replacement reads as empty text.
    EXPECT_EQ(Variante::Null().Nz(0).CLng(), 0);
    EXPECT_EQ(Variante::Null().Nz().CStr(), "");
    EXPECT_EQ(Variante(5).Nz(0).CLng(), 5);
    EXPECT_EQ(Variante::Null().testo(), "");
}

// The whole part of a serial number is the day and its fraction the time: a value past
// midday stays on its own day.
TEST(Variante, CDate) {
    EXPECT_EQ(Variante("05/03/2024").CDate(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(Variante("5-3-24 18:30").CDate(), QDateTime(QDate(2024, 3, 5), QTime(18, 30)));
    EXPECT_EQ(Variante("2024-03-05 07:08:09").CDate(), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // Two-digit years split between 29 and 30: 29 is 2029, 30 is 1930.
    EXPECT_EQ(Variante("1/1/30").CDate().date(), QDate(1930, 1, 1));
    EXPECT_EQ(Variante("1/1/29").CDate().date(), QDate(2029, 1, 1));
    EXPECT_EQ(Variante(45356.75).CDate(), QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
    // The fraction counts forward from midnight even on negative days: -1 is 29 December 1899 and
    // .25 is 06:00. Taking -1.25 as a plain offset from day zero would give 18:00 on the 28th.
    EXPECT_EQ(Variante(-1.25).CDate(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(Variante(45356).CDate().date(), QDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(Variante(QDateTime(QDate(2024, 3, 5), QTime(18, 0))).CDbl(), 45356.75);
    // A day the month lacks is refused, not carried over into March.
    EXPECT_EQ(NumeroErrore([] { (void)Variante("31/02/2024").CDate(); }), vb::Errore::kTipoNonCorrispondente);
}

TEST(Variante, NullSollevaErrore94) {
    const Variante n = Variante::Null();
    for (const auto& f : std::initializer_list<std::function<void()>>{
             [&] { (void)n.CStr(); }, [&] { (void)n.CLng(); }, [&] { (void)n.CCur(); },
             [&] { (void)n.CBool(); }, [&] { (void)n.CDate(); }, [&] { (void)n.CDbl(); }}) {
        EXPECT_EQ(NumeroErrore(f), vb::Errore::kUsoNonValidoNull);
    }
    // Null equals nothing, not even itself, so == cannot be used to look for it.
    EXPECT_FALSE(n == n);
}

TEST(Variante, ValEIsNumeric) {
    // Val skips blanks, so "1 2 3" reads as 123, and takes only the point as decimal mark, so
    // "1,5" stops at 1. An exponent counts only when digits follow it: "7e" is 7, "2.5E-1x" is
    // 0.25.
    struct CasoVal {
        const char* testo;
        double atteso;
    } casiVal[] = {
        {"12abc", 12}, {" 3.5 kg", 3.5},  {"abc", 0}, {"1 2 3", 123}, {"-4.25", -4.25},
        {"1e3", 1000}, {"2.5E-1x", 0.25}, {"7e", 7},  {"", 0},        {"1,5", 1},
    };
    for (const auto& c : casiVal) EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.testo)), c.atteso) << c.testo;

    // Here text follows the Italian form, with a decimal comma. An empty value is numeric but
    // empty text is not, and a date is not numeric although CLng converts it.
    struct CasoNum {
        Variante valore;
        bool atteso;
    } casiNum[] = {
        {Variante("1.234,5"), true}, {Variante("-0,5"), true},  {Variante("12"), true},
        {Variante("1e3"), true},     {Variante("abc"), false},  {Variante(""), false},
        {Variante("-"), false},      {Variante(","), false},    {Variante(), true},
        {Variante(2.5), true},       {Variante::Null(), false}, {Variante(QDate(2024, 1, 1)), false},
    };
    for (const auto& c : casiNum) EXPECT_EQ(c.valore.IsNumeric(), c.atteso) << c.valore.testo().toStdString();
}
