#pragma once
// Chromium's settings for tests: no GPU offscreen, and no sandbox when running as root
// (Chromium refuses its sandbox then). Read when the browser starts, so they are set by a
// static initialiser, before the test program's main.
#include <unistd.h>
#include <QtGlobal>

namespace {
const bool ambienteWebImpostato = [] {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_LOGGING_RULES", "qt.webenginecontext.debug=false;js=false");
    return true;
}();
}  // namespace
