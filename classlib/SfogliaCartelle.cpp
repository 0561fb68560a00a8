#include "classlib/SfogliaCartelle.h"

#include "classlib/Classi.h"

#include <QFileDialog>

CORVANE_REGISTRA_CLASSE(classlib::SfogliaCartelle)

namespace classlib {

namespace {
SfogliaCartelle::Risposta& risposta() {
    static SfogliaCartelle::Risposta r;
    return r;
}
}  // namespace

void SfogliaCartelle::ImpostaRisposta(Risposta r) {
    risposta() = std::move(r);
}

QString SfogliaCartelle::Mostra() {
    if (risposta()) return risposta()(*this);
    return QFileDialog::getExistingDirectory(proprietario_, titoloDialogo_, cartellaIniziale_);
}

}  // namespace classlib
