/*
 * Checks the vb date arithmetic and text functions against literal results, chosen mostly at the
 * edges: ends of months, midnight, positions past the end of a text. The tests share no state and
 * may run in any order. Text positions count from 1, with 0 for "not found"; a start or length too
 * large is tolerated, while a start of zero or a negative length throws Errore, as do an unknown
 * interval and an impossible date text.
 */
#include "platform/vb/Date.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Stringhe.h"

#include <gtest/gtest.h>

using namespace vb;

// Months and days out of range carry over instead of failing: month 13 of 2024 is January 2025,
// day 0 of March is the last of February, and 29 February 2023 becomes 1 March. Two-digit years
// get a century, 24 giving 2024 and 99 giving 1999.
TEST(Date, DateSerialNormalizza) {
    EXPECT_EQ(DateSerial(2024, 13, 1), QDate(2025, 1, 1));
    EXPECT_EQ(DateSerial(2024, 3, 0), QDate(2024, 2, 29));
    EXPECT_EQ(DateSerial(2024, 0, 1), QDate(2023, 12, 1));
    EXPECT_EQ(DateSerial(2023, 2, 29), QDate(2023, 3, 1));
    EXPECT_EQ(DateSerial(24, 1, 1), QDate(2024, 1, 1));
    EXPECT_EQ(DateSerial(99, 1, 1), QDate(1999, 1, 1));
    EXPECT_EQ(DateValue("31/12/2023 10:00"), QDate(2023, 12, 31));
    // A date read from text does not carry over as DateSerial does: month 13 is an error.
    EXPECT_THROW(DateValue("31/13/2023"), Errore);
}

TEST(Date, DateAddEDateDiff) {
    const QDateTime d(QDate(2024, 1, 31), QTime(23, 30));
    // Adding months or years stops at the last day of the target month, so 31 January gives 29
    // February and not 2 March.
    EXPECT_EQ(DateAdd("m", 1, d), QDateTime(QDate(2024, 2, 29), QTime(23, 30)));
    EXPECT_EQ(DateAdd("yyyy", 1, QDateTime(QDate(2024, 2, 29), QTime())).date(), QDate(2025, 2, 28));
    EXPECT_EQ(DateAdd("d", -31, d).date(), QDate(2023, 12, 31));
    EXPECT_EQ(DateAdd("h", 1, d), QDateTime(QDate(2024, 2, 1), QTime(0, 30)));
    // Minutes are "n", because "m" is taken by months.
    EXPECT_EQ(DateAdd("n", -31, QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
              QDateTime(QDate(2023, 12, 31), QTime(23, 29)));

    // DateDiff counts the boundaries crossed, not the time elapsed: these two moments are 31
    // minutes apart, yet midnight lies between them. The month, year and hour cases follow the
    // same rule.
    EXPECT_EQ(DateDiff("d", d, QDateTime(QDate(2024, 2, 1), QTime(0, 1))), 1);
    EXPECT_EQ(DateDiff("m", QDateTime(QDate(2023, 12, 31), QTime()), d), 1);
    EXPECT_EQ(DateDiff("yyyy", QDateTime(QDate(2023, 12, 31), QTime()), d), 1);
    EXPECT_EQ(DateDiff("yyyy", d, QDateTime(QDate(2023, 12, 31), QTime())), -1);
    EXPECT_EQ(DateDiff("h", QDateTime(QDate(2024, 1, 1), QTime(10, 59)),
                       QDateTime(QDate(2024, 1, 1), QTime(11, 1))),
              1);
    // 2024-01-06 is a Saturday: the next day starts a new week.
    EXPECT_EQ(DateDiff("ww", QDateTime(QDate(2024, 1, 6), QTime()), QDateTime(QDate(2024, 1, 7), QTime())),
              1);
    // Unlike "ww", "w" counts full spans of seven days: six days give 0 even though a Sunday falls
    // among them.
    EXPECT_EQ(DateDiff("w", QDateTime(QDate(2024, 1, 6), QTime()), QDateTime(QDate(2024, 1, 12), QTime())),
              0);
    EXPECT_EQ(Weekday(QDateTime(QDate(2024, 1, 7), QTime())), 1);
    EXPECT_THROW(DateAdd("x", 1, d), Errore);
}

TEST(Date, Seriali) {
    EXPECT_EQ(DataDaSeriale(0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(DataDaSeriale(1.5), QDateTime(QDate(1899, 12, 31), QTime(12, 0)));
    // The fraction is about 9 milliseconds short of midnight; rounding must carry into the next
    // day rather than leave 23:59:59.
    EXPECT_EQ(DataDaSeriale(45356.9999999), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    // Before day zero the fraction still counts forward from midnight: day -1 at 06:00 is -1.25,
    // not -0.75.
    EXPECT_DOUBLE_EQ(SerialeDaData(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

TEST(Stringhe, PosizioniDaUno) {
    EXPECT_EQ(InStr("abcabc", "c"), 3);
    // The search starts at 4, but the answer still counts from the start of the text.
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr("abc", "B"), 0);
    EXPECT_EQ(InStr("abc", "B", Confronto::Testo), 2);
    EXPECT_EQ(InStr(2, "abc", ""), 2);
    EXPECT_EQ(InStr(4, "abc", ""), 4);  // just past the end still answers the start
    EXPECT_EQ(InStr(5, "abc", ""), 0);
    EXPECT_EQ(InStrRev("a\\b\\c", "\\"), 4);
    // The backward search starts at 3, so the backslash at 4 is out of reach and the one at 2 is
    // found.
    EXPECT_EQ(InStrRev("a\\b\\c", "\\", 3), 2);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(Mid("Corvane", 2, 3), "orv");
    EXPECT_EQ(Mid("Corvane", 5), "ane");
    EXPECT_EQ(Mid("Corvane", 9), "");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_THROW(Mid("abc", 0), Errore);
    EXPECT_THROW(Mid("abc", 1, -2), Errore);
    // QString::mid takes -1 as "up to the end"; here it is an invalid length like -2.
    EXPECT_THROW(Mid("abc", 1, -1), Errore);
    EXPECT_THROW(Left("abc", -1), Errore);
    EXPECT_THROW(InStr(0, "abc", "a"), Errore);
}

TEST(Stringhe, TrimSoloSpazi) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    // Tabs stay, which QString::trimmed would remove.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(Stringa(3, u'0'), "000");
}

TEST(Stringhe, FiltraAlfanumericoTieneCifreLettereESpazi) {
    struct Caso {
        const char* testo;
        bool senzaSpazi;
        const char* atteso;
    };
    // Accented letters are dropped, not reduced to their base letter: the ù of Perù vanishes. With
    // spaces kept, those at the ends still go, and a tab does not count as a space.
    const Caso casi[] = {
        {"Times New Roman", true, "TIMESNEWROMAN"},
        {"Times New Roman", false, "TIMES NEW ROMAN"},
        {"Perù-Sud.ttf", true, "PERSUDTTF"},
        {"  /tmp/Logo 2.png ", false, "TMPLOGO 2PNG"},
        {"\tab", false, "AB"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(FiltraAlfanumerico(QString::fromUtf8(c.testo), c.senzaSpazi), QString::fromUtf8(c.atteso))
            << c.testo;
}

// ASCII capitals fold to small letters; the codes around them, small letters and every code past
// ASCII stay, whatever the width of the code.
TEST(Stringhe, MinuscolaAsciiSoloLeMaiuscoleAscii) {
    const struct {
        char16_t da, a;
    } casi[] = {
        {u'A', u'a'},           {u'M', u'm'},           {u'Z', u'z'}, {u'@', u'@'}, {u'[', u'['},
        {u'`', u'`'},           {u'a', u'a'},           {u'z', u'z'}, {u'{', u'{'}, {u'_', u'_'},
        {u'0', u'0'},           {u'\0', u'\0'},         {u'À', u'À'}, {u'É', u'É'}, {u'ß', u'ß'},
        {u'\u0130', u'\u0130'}, {u'\uFF21', u'\uFF21'},
    };
    for (const auto& k : casi) {
        EXPECT_EQ(MinuscolaAscii(k.da), k.a) << int(k.da);
        // Only codes below 0x80 keep their value in a single byte, so the two narrow overloads are
        // tried on these alone.
        if (k.da < 0x80) {
            EXPECT_EQ(MinuscolaAscii(char(k.da)), char(k.a)) << int(k.da);
            EXPECT_EQ(MinuscolaAscii(static_cast<unsigned char>(k.da)), static_cast<unsigned char>(k.a))
                << int(k.da);
        }
    }
    // The bytes of a UTF-8 letter past ASCII are no capitals, signed or not.
    for (const unsigned char b : QByteArray("\xC3\x80\xC3\x89")) {
        EXPECT_EQ(MinuscolaAscii(b), b);
        EXPECT_EQ(MinuscolaAscii(char(b)), char(b));
    }
    // A text folds code by code, in its blocks of sixteen and in the rest after them.
    const struct {
        // The lengths reach both paths: 7 codes have no full block, 16 fill exactly one, and 41
        // make two blocks and a rest of 9 that ends in an accented capital.
        QString da, a;
    } testi[] = {
        {"", ""},
        {"AZ@[`az", "az@[`az"},
        {"ABCDEFGHIJKLMNOP", "abcdefghijklmnop"},
        {"<XBRLI:Context ID=\"À-É\u0130\">Zz", "<xbrli:context id=\"À-É\u0130\">zz"},
        {QString(40, u'Q') + "É", QString(40, u'q') + "É"},
    };
    for (const auto& t : testi) EXPECT_EQ(MinuscolaAscii(t.da), t.a) << t.da.toStdString();
}
