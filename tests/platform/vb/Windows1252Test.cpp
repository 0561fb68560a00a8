// The Windows-1252 codec: the code page's own characters, round trips of every byte, texts
// the code page cannot hold, and files of either origin.
#include "platform/vb/Windows1252.h"

#include <gtest/gtest.h>

namespace cp = vb::Windows1252;

TEST(Windows1252, CaratteriDellaTabella) {
    // Bytes 0x81 and 0x9D have no printable character in the code page and map to the control
    // character of the same number, so they too survive a round trip. From 0xA0 up, byte and
    // character code are equal.
    const struct {
        unsigned char byte;
        char16_t carattere;
    } casi[] = {{'A', u'A'},    {0x80, 0x20AC}, {0x85, 0x2026}, {0x93, 0x201C}, {0x9F, 0x0178},
                {0x81, 0x0081}, {0x9D, 0x009D}, {0xA0, 0x00A0}, {0xE0, 0x00E0}, {0xFF, 0x00FF}};
    for (const auto& c : casi) {
        EXPECT_EQ(cp::Carattere(c.byte).unicode(), c.carattere) << int(c.byte);
        EXPECT_EQ(cp::Byte(QChar(c.carattere)), int(c.byte)) << int(c.byte);
    }
    // The result is an int so that -1 stays apart from byte 0xFF. U+20AD comes right after the
    // euro sign, which does have a byte.
    EXPECT_EQ(cp::Byte(QChar(0x0100)), -1);
    EXPECT_EQ(cp::Byte(QChar(0x20AD)), -1);
}

TEST(Windows1252, OgniByteTornaUguale) {
    QByteArray tutti;
    for (int b = 0; b < 256; ++b) tutti.append(char(b));
    bool completa = false;
    // The flag starts out false, so the check below passes only if Codifica sets it.
    EXPECT_EQ(cp::Codifica(cp::Decodifica(tutti), &completa), tutti);
    EXPECT_TRUE(completa);
}

TEST(Windows1252, CaratteriFuoriDallaTabella) {
    bool completa = true;
    // The emoji takes two UTF-16 units but yields a single question mark.
    EXPECT_EQ(cp::Codifica(QString::fromUtf8("àĀ€\U0001F600z"), &completa), QByteArray("\xE0?\x80?z"));
    EXPECT_FALSE(completa);
}

TEST(Windows1252, FileDiEntrambeLeOrigini) {
    EXPECT_EQ(cp::DaUtf8OWindows1252("perch\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf8("perché €"));
    // 0xE9 followed by a blank is not valid UTF-8, so the bytes are read as Windows-1252.
    EXPECT_EQ(cp::DaUtf8OWindows1252("perch\xE9 \x80"), QString::fromUtf8("perché €"));
    EXPECT_EQ(cp::DaUtf8OWindows1252(""), QString());
    // The byte order mark is dropped. The literal is split because "a" would otherwise be read as
    // another hex digit of \xBF.
    EXPECT_EQ(cp::DaUtf8OWindows1252("\xEF\xBB\xBF"
                                     "a"),
              QString("a"));
}
