#include "shell/Manutenzione.h"

#include "formframe/RegistroFinestre.h"
#include "maintenance/frmRicerca.h"
#include "shell/frmMain.h"

#include <optional>

namespace Manutenzione {

void Registra() {
    frmMain::RegistraRicercaFunzioni([](const QString&) {
        auto* principale = qobject_cast<frmMain*>(RegistroFinestre::Principale());
        if (!principale) return QString();
        return frmRicerca::Cerca(
            principale->txtRicerca,
            [principale](const QString& chiave) -> std::optional<bool> {
                const int indice = principale->IndiceVoce(chiave);
                if (indice < 0) return std::nullopt;
                return principale->VoceAbilitata(indice);
            },
            principale);
    });
}

}  // namespace Manutenzione
