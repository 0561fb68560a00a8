#include "platform/vb/IgnoraErrori.h"

#include <QLoggingCategory>

namespace vb {

namespace {
Q_LOGGING_CATEGORY(lcErroriIgnorati, "corvane.errori.ignorati", QtWarningMsg)
}

void AnnotaErroreIgnorato(const char* motivo, const char* descrizione) noexcept {
    try {
        qCDebug(lcErroriIgnorati, "%s: %s", motivo, descrizione);
    } catch (...) {
        // Logging must never turn an ignored error into a fatal one.
    }
}

}  // namespace vb
