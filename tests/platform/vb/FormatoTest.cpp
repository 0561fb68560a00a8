/*
 * Checks vb::Format, which turns amounts, variants and dates into text by a pattern. The value and
 * the pattern together decide the road: numeric texts go through number patterns, while serial
 * numbers and date texts go through date patterns, and a text that fits neither comes back
 * unchanged. The tables use EXPECT, so one wrong row does not hide the others. The last test
 * changes locales for the whole process and puts them back before it ends.
 */
#include "platform/vb/Formato.h"

#include <gtest/gtest.h>
#include <clocale>
#include <string>

using vb::Format;
using vb::Valuta;
using vb::Variante;

namespace {

// Takes the amount with a decimal point and dereferences the result directly, so the literal must
// be a readable number.
Valuta v(const char* testoSql) {
    return *Valuta::daTestoSql(QString::fromLatin1(testoSql));
}

}  // namespace

// Amounts reach the pattern exactly and round half away from zero, with Italian separators
// whatever the locale of the process.
TEST(Format, ImportiConLoSchemaDelProgramma) {
    struct Caso {
        // Kept as text so that halves are exact: 1234.005 has no exact double, and its rounding to
        // 1.234,01 would then depend on the stored error.
        const char* valore;
        // Sections split by semicolons serve positive, negative and zero values. With one section
        // the minus goes before everything, as in -€ 1.234; a negative section writes its own
        // sign, so -123.5 with 000000;-00000 gives -00124. A negative that rounds to zero uses the
        // first section, without parentheses. Zeros pad but never cut: 12345 with 0000 stays
        // whole. Digits fill the places from the right around literals, so 1234 with 00-00 gives
        // 12-34.
        const char* formato;
        const char* atteso;
    } casi[] = {
        {"1234567.5", "#,##0", "1.234.568"},
        {"-1234567.5", "#,##0", "-1.234.568"},
        {"0", "#,##0", "0"},
        {"999.5", "#,##0", "1.000"},
        {"1234.005", "#,##0.00", "1.234,01"},
        {"-1234.005", "#,##0.00", "-1.234,01"},
        {"0.005", "#,##0.00", "0,01"},
        {"-0.004", "#,##0.00", "0,00"},  // rounds to zero: no sign
        {"-1234.5", "#,##0.00;(#,##0.00)", "(1.234,50)"},
        {"1234.5", "#,##0.00;(#,##0.00)", "1.234,50"},
        {"-0.001", "#,##0.00;(#,##0.00)", "0,00"},
        {"-1500", "#,##0;(#,##0)", "(1.500)"},
        {"-0.5", "#,##0;(#,##0)", "(1)"},
        {"1234.5678", "#,##0.000", "1.234,568"},
        {"1234.5", "#,##0.00 ", "1.234,50 "},
        {"42", "Euro #,##0.00", "Euro 42,00"},
        {"-42", "Euro #,##0.00", "-Euro 42,00"},
        {"-1234.4", "€ #,##0", "-€ 1.234"},
        {"12.5", "##0.00", "12,50"},
        {"0.5", "##0.00", "0,50"},
        {"1234.5", "#,##0.00####", "1.234,50"},
        {"1234.1234", "#,##0.00####", "1.234,1234"},
        {"7", "0000", "0007"},
        {"12345", "0000", "12345"},
        {"7", "00", "07"},
        {"123", "000000;-00000", "000123"},
        {"-123", "000000;-00000", "-00123"},
        {"-123.5", "000000;-00000", "-00124"},
        {"16777215", "0000000000", "0016777215"},
        {"12.5", "000.00", "012,50"},
        {"2.345", "0.00", "2,35"},
        {"0.125", "0%", "13%"},
        {"0.5", "#", "1"},
        {"5", "#.##", "5"},
        {"5.1", "#.##", "5,1"},
        {"0", "0;-0;\"zero\"", "zero"},
        {"-3", "0;\"negativo\"", "negativo"},
        {"1.5", ".00", "1,50"},
        {"0.5", ".00", ",50"},
        {"1234", "00-00", "12-34"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(Format(v(c.valore), QString::fromUtf8(c.formato)), QString::fromUtf8(c.atteso))
            << c.valore << " con " << c.formato;
    }
}

// Whole numbers, doubles and numeric texts take the same road; a text that is not a number
// stays as it is; Null and Empty give "".
TEST(Format, AltriValori) {
    EXPECT_EQ(Format(Variante(1234567), "#,##0"), "1.234.567");
    // The smallest 64-bit integer: its magnitude does not fit the same type, so dropping the sign
    // by negating it would overflow. The literal is written as a subtraction for the same reason.
    EXPECT_EQ(Format(Variante(int64_t(-9223372036854775807LL - 1)), "#,##0"), "-9.223.372.036.854.775.808");
    EXPECT_EQ(Format(Variante(2.345), "#,##0.00"), "2,35");
    EXPECT_EQ(Format(Variante(-2.345), "#,##0.00"), "-2,35");
    // The double nearest to 1.005 lies slightly below it; the result must follow the decimal
    // number, not the stored bits.
    EXPECT_EQ(Format(Variante(1.005), "0.00"), "1,01");
    // The product is 28.499999999999996, which must count as 28.5 and round up to 29.
    EXPECT_EQ(Format(Variante(0.285 * 100), "0"), "29");
    EXPECT_EQ(Format(Variante(1e-7), "0.0000"), "0,0000");
    // Beyond the 64-bit integer range, which ends near 9.2e18.
    EXPECT_EQ(Format(Variante(1e20), "#,##0"), "100.000.000.000.000.000.000");
    EXPECT_EQ(Format(Variante("1.234,565"), "#,##0.00"), "1.234,57");
    EXPECT_EQ(Format(Variante("-12"), "0000"), "-0012");
    EXPECT_EQ(Format(Variante("1e3"), "#,##0"), "1.000");
    EXPECT_EQ(Format(Variante("ABC"), "#,##0.00"), "ABC");
    // True is -1 as a number, as in Visual Basic.
    EXPECT_EQ(Format(Variante(true), "0"), "-1");
    EXPECT_EQ(Format(Variante::Null(), "#,##0"), "");
    EXPECT_EQ(Format(Variante(), "#,##0"), "");
    EXPECT_EQ(Format(Variante(2.5), ""), "2,5");
    EXPECT_EQ(Format(Valuta::daIntero(-3), ""), "-3");
    EXPECT_EQ(Format(Variante("testo"), ""), "testo");
}

TEST(Format, Date) {
    // Month, day, hour, minute and second are all different and of one digit, so a swapped field
    // or a lost leading zero shows. In the patterns "mm" means minutes after an hour and the month
    // elsewhere, even within one pattern; quoted text is copied, so the d in Saldo is no day.
    const QDateTime d(QDate(2024, 3, 5), QTime(7, 8, 9));
    struct Caso {
        const char* formato;
        const char* atteso;
    } casi[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"yyyymmdd", "20240305"},
        {"yyyy/mm/dd", "2024/03/05"},
        {"dd/mm/yy", "05/03/24"},
        {"hh:nn:ss", "07:08:09"},
        {"hh:mm", "07:08"},
        {"hh:mm:ss", "07:08:09"},
        {"dd/mm/yyyy hh:mm", "05/03/2024 07:08"},
        {"dd/mm/yy hh:nn", "05/03/24 07:08"},
        {"dd/mm/yyyy hh:nn:ss", "05/03/2024 07:08:09"},
        {"d mmmm yyyy", "5 marzo 2024"},
        {"dddd d mmm", "martedì 5 mar"},
        {"d/m/yyyy h:n", "5/3/2024 7:8"},
        {"\"Saldo al \"dd/mm/yy", "Saldo al 05/03/24"},
        {"h:nn AM/PM", "7:08 AM"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(Format(d, QString::fromUtf8(c.formato)), QString::fromUtf8(c.atteso)) << c.formato;
    }
    EXPECT_EQ(Format(QDate(2023, 12, 31), "dd/mm/yyyy"), "31/12/2023");
    EXPECT_EQ(Format(QDateTime(), "dd/mm/yyyy"), "");
    // Texts and serial numbers that are dates are formatted as dates.
    EXPECT_EQ(Format(Variante("2024-03-05"), "dd/mm/yyyy"), "05/03/2024");
    // Slashed dates are read day first: this is 5 March, not 3 May.
    EXPECT_EQ(Format(Variante("5/3/2024"), "yyyy-mm-dd"), "2024-03-05");
    // The whole part is the day and .75 of a day is 18:00.
    EXPECT_EQ(Format(Variante(45356.75), "dd/mm/yyyy hh:nn"), "05/03/2024 18:00");
    EXPECT_EQ(Format(Variante("non una data"), "dd/mm/yyyy"), "non una data");
    EXPECT_EQ(Format(Variante(QDate(2024, 3, 5)), "yyyymmdd"), "20240305");
}

TEST(Format, IndipendenteDallaLocaleDelSistema) {
    // Holds the default locale, put back below so that later tests in this process do not run
    // under the American one.
    const QLocale prima;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Format(Variante(1234.5), "#,##0.00"), "1.234,50");
    EXPECT_EQ(Format(QDate(2024, 1, 2), "d mmmm yyyy"), "2 gennaio 2024");
    QLocale::setDefault(prima);
    // Nor the C library's: the program runs with the user's LC_NUMERIC.
    const std::string primaC = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null for a locale that is not installed, so the first one accepted wins;
    // if none is, the checks below run under the current one.
    for (const char* nome : {"it_IT.UTF-8", "it_IT.utf8", "it_IT", "de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, nome)) break;
    EXPECT_EQ(Format(Variante(1234.5), "#,##0.00"), "1.234,50");
    // Again a product just short of a half, now where the C library's number conversions may
    // expect a comma.
    EXPECT_EQ(Format(Variante(-0.285 * 100), "#,##0"), "-29");
    std::setlocale(LC_NUMERIC, primaC.c_str());
}
