// Entry point of every test program: one QApplication for the whole run, so that
// widgets, timers and the event loop work in the tests (offscreen by default).
#include "platform/os/FusoOrario.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>

int main(int argc, char** argv) {
    os::FissaFusoOrario();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Chromium's settings, read when the first browser control starts (and inherited by the
    // program when a test starts it as its own process): no GPU offscreen, and no sandbox as
    // root, where Chromium refuses it.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.webenginecontext=false;js=false");
    // As the program does: browser controls share their contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
