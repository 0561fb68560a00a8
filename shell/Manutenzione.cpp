/*
 * Fills the shell's registries with callbacks: a function for the search box, window types handed
 * to FinestraUnica, and commands kept by mComandi under string keys. The callbacks look the main
 * window up when they run, not when they are registered. Only the preparation of the what's-new
 * page is done at once.
 */
#include "shell/Manutenzione.h"

#include "formframe/RegistroFinestre.h"
#include "maintenance/assistenza/frmServizioAssistenza.h"
#include "maintenance/assistenza/frmTeleAssistenza.h"
#include "maintenance/copie/RipristinoCopia.h"
#include "maintenance/copie/frmWizardBackup.h"
#include "maintenance/frmAggiornaDocumenti.h"
#include "maintenance/guide/Novita.h"
#include "maintenance/guide/frmElencoTutorial.h"
#include "maintenance/guide/frmUpgrade.h"
#include "maintenance/ricerca/frmRicerca.h"
#include "shell/EseguiComando.h"
#include "shell/FinestraUnica.h"
#include "shell/frmMain.h"

#include <QPointer>

#include <optional>

namespace Manutenzione {

namespace {

// The cast gives null both for a missing window and for one of another class, so callers test the
// result or pass it on as a null parent.
frmMain* principale() {
    return qobject_cast<frmMain*>(RegistroFinestre::Principale());
}

}  // namespace

void Registra() {
    frmMain::RegistraRicercaFunzioni([](const QString&) {
        frmMain* finestra = principale();
        if (!finestra) return QString();
        return frmRicerca::Cerca(
            finestra->txtRicerca,
            [finestra](const QString& chiave) -> std::optional<bool> {
                const int indice = finestra->IndiceVoce(chiave);
                // nullopt keeps "no such entry" apart from "entry found but disabled", which is
                // false.
                if (indice < 0) return std::nullopt;
                return finestra->VoceAbilitata(indice);
            },
            finestra);
    });
    FinestraUnica::Registra<frmTeleAssistenza>(QStringLiteral("frmTeleAssistenza"));
    FinestraUnica::Registra<frmServizioAssistenza>(QStringLiteral("frmServizioAssistenza"));
    FinestraUnica::Registra<frmElencoTutorial>(QStringLiteral("frmElencoTutorial"));
    FinestraUnica::Registra<frmAggiornaDocumenti>(QStringLiteral("frmAggiornaDocumenti"));
    // The start shows it modally, owned by the main window, and waits for it.
    mComandi::RegistraFinestra(QStringLiteral("frmUpgrade"), [] {
        frmUpgrade finestra(principale());
        finestra.exec();
    });
    mComandi::RegistraFinestra(QStringLiteral("frmWizardBackup"), [] {
        // The main window shows that it waits for the wizard, whatever ends it.
        struct Attesa {
            // A QPointer, because exec runs its own event loop: if the main window is deleted
            // meanwhile, the pointer turns null and the destructor skips its call.
            QPointer<frmMain> finestra = principale();
            Attesa() {
                if (finestra) finestra->InAttesa(true);
            }
            ~Attesa() {
                if (finestra) finestra->InAttesa(false);
            }
        } attesa;
        // The wizard is a temporary, destroyed at the end of this statement and so before attesa
        // ends the wait.
        frmWizardBackup(attesa.finestra).exec();
    });
    mComandi::RegistraAzione(QStringLiteral("RipristinoCopia"), [] { RipristinoCopia::RipristinaCopia(); });
    Novita::PreparaPagina();
}

}  // namespace Manutenzione
