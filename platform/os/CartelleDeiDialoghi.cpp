// The folder every file dialog of the program opens on (vb::CartellaDelDialogo): Qt's dialog
// looks at its folder on the window thread as it is made, so a folder on a share that hangs
// would hold the window until the share came back. The folder is asked first, with a bound.
#include "platform/os/Cartelle.h"
#include "platform/os/DomandaConLimite.h"
#include "platform/vb/DialogoFile.h"
#include "platform/vb/MsgBox.h"

#include <QDir>
#include <QFileInfo>

namespace os {

namespace {

QString cartellaCheRisponde(QWidget* genitore, const QString& proposta) {
    if (proposta.trimmed().isEmpty()) return proposta;
    const QString percorso = QDir::cleanPath(QDir(NormalizzaPercorso(proposta)).absolutePath());
    // A folder, or a file proposed in one: either way its folder is read by the dialog.
    const Risposta<bool> r = ChiediConLimite(percorso, [percorso] {
        const QFileInfo f(percorso);
        return f.exists() || QFileInfo::exists(f.path());
    });
    if (r.Data()) return proposta;
    if (r.esito == EsitoDomanda::NonRisponde) {
        // Named as the user gave it: the folder, or the one of the file proposed.
        const QFileInfo f(percorso);
        const QString cartella = f.suffix().isEmpty() ? percorso : f.path();
        vb::MsgBox(TestoNonRisponde(cartella) + QStringLiteral("\nSi apre la cartella personale."),
                   vb::vbExclamation, vb::TitoloProgramma(), genitore);
    }
    return CartellaHome();
}

// Registered as the library loads, before any window can ask.
[[maybe_unused]] const bool kRegistrato = (vb::RegistraControlloCartella(&cartellaCheRisponde), true);

}  // namespace

}  // namespace os
