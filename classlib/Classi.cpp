/*
 * Keeps a table of creators by upper-cased class identifier; static initialisers fill it and the
 * exported C function looks creators up there.
 */
#include "classlib/Classi.h"

#include <QHash>

namespace classlib {

namespace {
// Built on first use, so it is ready for static initialisers in other files.
QHash<QString, Creatore>& registro() {
    static QHash<QString, Creatore> r;
    return r;
}
}  // namespace

bool RegistraClasse(const QString& classId, Creatore creatore) {
    registro().insert(classId.toUpper(), std::move(creatore));
    return true;
}

}  // namespace classlib

extern "C" __attribute__((visibility("default"))) com::Oggetto* CorvaneCreaOggetto(const char* classId) {
    try {
        const auto& r = classlib::registro();
        auto it = r.constFind(QString::fromUtf8(classId).trimmed().toUpper());
        if (it == r.constEnd()) return nullptr;
        return it.value()();
    } catch (...) {
        return nullptr;
    }
}
