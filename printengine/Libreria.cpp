// The entry point of the library QDPrn3: the class factory creates its objects by class
// identifier through the exported CorvaneCreaOggetto.
#include "printengine/QDPrinterEngine.h"

#include <QString>

extern "C" __attribute__((visibility("default"))) com::Oggetto* CorvaneCreaOggetto(const char* classId) {
    try {
        if (QString::fromUtf8(classId).trimmed().compare(
                QLatin1String(printengine::QDPrinterEngine::kClassId), Qt::CaseInsensitive) == 0)
            return new printengine::QDPrinterEngine();
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}
