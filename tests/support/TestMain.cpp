// Entry point of every test program: one QApplication for the whole run, so that
// widgets, timers and the event loop work in the tests (offscreen by default).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
