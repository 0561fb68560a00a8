#include "updater/cQDUpdate.h"

bool cQDUpdate::Configura() {
    return false;
}

bool cQDUpdate::Aggiorna() {
    return false;
}

bool cQDUpdate::AutoUpdate() {
    return false;
}

// The library's one creation entry, looked up by the class factory.
extern "C" __attribute__((visibility("default"))) com::Oggetto* CorvaneCreaOggetto(const char* classId) {
    try {
        if (QString::fromUtf8(classId).trimmed().compare(QLatin1String(cQDUpdate::kClassId),
                                                         Qt::CaseInsensitive) == 0)
            return new cQDUpdate();
    } catch (...) {
    }
    return nullptr;
}
