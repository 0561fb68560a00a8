// The quotients of the analysis formed exactly from two amounts, and the texts of a ratio.
#include "analysis/CalcoloIndici.h"
#include "analysis/Quoziente.h"
#include "platform/vb/Formato.h"

#include <gtest/gtest.h>

namespace {

// Amounts are written with a decimal comma. The parse result is dereferenced unchecked, so testo
// must be a text that daTesto accepts.
vb::Valuta v(const char* testo) {
    return *vb::Valuta::daTesto(QString::fromLatin1(testo));
}

}  // namespace

// A percentage is scaled by 100 before the four-decimal step: 1234499 / 10000000 rounded first
// would give 0,1234 and print 12,34 instead of 12,35.
TEST(Quoziente, QuattroDecimaliPariPoiMezzoLontanoDaZero) {
    struct Caso {
        const char *a, *b;
        bool percentuale;
        const char* atteso;
    } casi[] = {
        {"2", "3", false, "0,667"},
        {"2", "3", true, "66,67"},
        {"250", "800", false, "0,313"},  // 0,3125: half away from zero (ties to even: 0,312)
        {"50", "800", false, "0,063"},
        {"12349", "100000", false, "0,124"},     // 0,12349 -> 0,1235 -> 0,124
        {"1234499", "10000000", true, "12,35"},  // 12,34499 -> 12,3450 -> 12,35
        {"-250", "800", false, "-0,313"},
        {"250", "-800", false, "-0,313"},
        {"1", "80000", false, "0,000"},  // 0,0000125 -> 0,0000 (tie to even, not 0,0001)
        {"3", "80000", false, "0,000"},  // 0,0000375 -> 0,0000 -> 0,000
        {"210", "1000", true, "21,00"},
        {"999999999999", "0,0001", false, ""},  // beyond the amount type
    };
    for (const Caso& c : casi) {
        const auto q =
            c.percentuale ? Quoziente::Percentuale(v(c.a), v(c.b)) : Quoziente::Indice(v(c.a), v(c.b));
        // A missing quotient becomes an empty text, which is how the overflow row can expect "".
        const QString testo = q ? vb::Format(*q, c.percentuale ? "#,##0.00" : "#,##0.000") : QString();
        EXPECT_EQ(testo.toStdString(), c.atteso) << c.a << " / " << c.b;
    }
    // A default amount is zero, and a zero divisor yields no quotient rather than an error.
    EXPECT_FALSE(Quoziente::Indice(v("5"), vb::Valuta()));
    // The four decimals of the first step round ties to even.
    EXPECT_EQ(Quoziente::Esatto(v("1"), v("80000"))->grezzo(), 0);  // 0,0000125
    EXPECT_EQ(Quoziente::Esatto(v("3"), v("80000"))->grezzo(), 0);  // 0,0000375 -> 0,0000
    // grezzo counts ten-thousandths, so 0,0000625 is 0,625 of a unit and rounds to 1.
    EXPECT_EQ(Quoziente::Esatto(v("5"), v("80000"))->grezzo(), 1);  // 0,0000625 -> 0,0001
    EXPECT_EQ(Quoziente::Esatto(v("-5"), v("80000"))->grezzo(), -1);
}

TEST(Quoziente, TestiDegliIndici) {
    using namespace CalcoloIndici;
    EXPECT_EQ(FormattaIndice(v("1,2345")), "1,235");
    // Half away from zero holds for negatives too; ties to even would give zero here.
    EXPECT_EQ(FormattaIndice(v("-0,0005")), "-0,001");
    EXPECT_EQ(FormattaIndice(v("1234,5")), "1.234,500");
    EXPECT_EQ(ArrotondaIndice(v("1,2345")), v("1,235"));
    // The minus sign goes ahead of the whole pattern, before the literal euro sign.
    EXPECT_EQ(vb::Format(v("-100"), QStringLiteral("€ #,##0")), "-€ 100");
    EXPECT_EQ(vb::Format(vb::Valuta(), QStringLiteral("#,##0.00")), "0,00");
}
