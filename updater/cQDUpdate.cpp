#include "updater/cQDUpdate.h"

#include "platform/vb/IgnoraErrori.h"

bool cQDUpdate::Configura() {
    // This edition has no settings window: the caller learns it from the object's error.
    impostaErrore(kAzioneNonDisponibile,
                  QStringLiteral("Finestra di configurazione degli aggiornamenti non disponibile"),
                  QStringLiteral("QDUpdate2.cQDUpdate"));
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
    com::Oggetto* oggetto = nullptr;
    vb::IgnoraErrori("no error crosses the library's boundary: the factory is answered with none", [&] {
        if (QString::fromUtf8(classId).trimmed().compare(QLatin1String(cQDUpdate::kClassId),
                                                         Qt::CaseInsensitive) == 0)
            oggetto = new cQDUpdate();
    });
    return oggetto;
}
