/*
 * Runs a modal folder chooser set up from the object's owner, title and starting folder, unless an
 * answer function shared by all the objects has been installed, which then gives the result.
 */
#include "classlib/SfogliaCartelle.h"

#include "classlib/Classi.h"
#include "platform/vb/DialogoFile.h"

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
    // Passing an empty function makes the test in Mostra fail, so the dialog runs again.
    risposta() = std::move(r);
}

QString SfogliaCartelle::Mostra() {
    if (risposta()) return risposta()(*this);
    QFileDialog dialogo(proprietario_, titoloDialogo_,
                        vb::CartellaDelDialogo(proprietario_, cartellaIniziale_));
    dialogo.setObjectName(QStringLiteral("SfogliaCartelle"));
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    vb::InItaliano(dialogo);
    if (dialogo.exec() != QDialog::Accepted) return {};
    return dialogo.selectedFiles().value(0);
}

}  // namespace classlib
