#pragma once
// A window the dispatcher shows without waiting and without an owner: the one open, or a new
// one (a window once closed is only waiting to be deleted).
#include "shell/EseguiComando.h"

#include <QPointer>

namespace FinestraUnica {

template <class Finestra>
void Registra(const QString& nome) {
    static QPointer<Finestra> aperta;
    mComandi::RegistraFinestra(nome, [] {
        if (!aperta || !aperta->isVisible()) aperta = new Finestra();
        aperta->show();
        aperta->raise();
        aperta->activateWindow();
    });
}

}  // namespace FinestraUnica
