// The environment CTest gives every test program (cmake/Corvane.cmake) arrives whole: the
// settings after the first one once fell off on the way through the test discovery, and the
// tests ran at the system's scaling and locale without anyone noticing.
#include <gtest/gtest.h>
#include <QByteArray>

TEST(AmbienteProve, OgniImpostazioneArriva) {
    // The first setting; without it the program was started by hand, outside CTest.
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) GTEST_SKIP() << "not run by CTest";
    EXPECT_EQ(qgetenv("QT_FONT_DPI"), "96");
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), "0");
    EXPECT_EQ(qgetenv("LC_ALL"), "C.UTF-8");
}
