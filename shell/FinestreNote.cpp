/*
 * Registers the windows and actions of notes and documents with the dispatcher, along with a
 * lookup window, the guided procedure and the entry for qdMinimize. Most windows go through
 * mostra, which keeps one instance in a guarded pointer. The base texts and the macro list add a
 * condition first, both taken from the state kept by mDittaInLinea.
 */
#include "shell/FinestreNote.h"

#include "archive/mDittaInLinea.h"
#include "formframe/RicercaFinestra.h"
#include "formframe/qdMinimize.h"
#include "notes/frmCreazionePersonalizzata.h"
#include "notes/frmDocumentiStandard.h"
#include "notes/frmElaborazioneDocumenti.h"
#include "notes/frmElencoMacro.h"
#include "notes/frmNotaIntegrativaTestiBase.h"
#include "notes/frmProspetti.h"
#include "notes/frmWizard.h"
#include "notes/mNotaIntegrativa.h"
#include "platform/vb/MsgBox.h"
#include "shell/EseguiComando.h"
#include "shell/frmMain.h"

#include <QPointer>

namespace FinestreNote {

namespace {

// The pointer becomes null when the closed window is deleted, so testing it is enough to choose
// between a new window and the existing one.
template <class T>
void mostra(QPointer<T>& istanza) {
    if (!istanza) {
        istanza = new T();
        istanza->setAttribute(Qt::WA_DeleteOnClose);
    }
    istanza->show();
    istanza->raise();
    istanza->activateWindow();
}

QPointer<frmDocumentiStandard> g_documentiStandard;
QPointer<frmElaborazioneDocumenti> g_elaborazioneDocumenti;
QPointer<frmCreazionePersonalizzata> g_creazionePersonalizzata;
QPointer<frmNotaIntegrativaTestiBase> g_testiBase;
QPointer<frmElencoMacro> g_elencoMacro;

// One list of base texts at a time, of the set the dispatcher asked for.
void mostraTestiBase() {
    // EseguiComando stores this variable just before opening the window. When it was never set,
    // the standard texts are shown.
    const std::optional<vb::Variante> v =
        mDittaInLinea::VariabiliGlobali().Valore(QStringLiteral("Standard"));
    const bool standard = !v || v->CBool();
    // With the standard list open and "Standard" now false, true != false deletes it, and mostra
    // builds another. The delete is immediate because it clears the QPointer at once; a deferred
    // one would leave mostra raising the old window.
    if (g_testiBase && g_testiBase->Standard() != standard) delete g_testiBase.data();
    mostra(g_testiBase);
}

}  // namespace

void Registra() {
    mComandi::RegistraFinestra(QStringLiteral("frmDocumentiStandard"), [] { mostra(g_documentiStandard); });
    // The lookup of a standard document: a fresh catalogue window each time.
    frmMain::RegistraRicerca(QStringLiteral("frmDocumentiStandard"),
                             &qdRicerca::CercaConFinestra<frmDocumentiStandard>);
    mComandi::RegistraFinestra(QStringLiteral("frmElaborazioneDocumenti"),
                               [] { mostra(g_elaborazioneDocumenti); });
    mComandi::RegistraFinestra(QStringLiteral("frmCreazionePersonalizzata"),
                               [] { mostra(g_creazionePersonalizzata); });
    mComandi::RegistraFinestra(QStringLiteral("frmNotaIntegrativaTestiBase"), [] { mostraTestiBase(); });
    mComandi::RegistraFinestra(QStringLiteral("frmElencoMacro"), [] {
        // Its menu entry stays usable without a company, but the macros are the year's.
        if (mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
            vb::MsgBox(
                QStringLiteral("Nessuna ditta in linea!\nAprire una ditta e un esercizio per vederne le "
                               "macro."),
                vb::vbExclamation, QStringLiteral("Elenco macro"));
            return;
        }
        mostra(g_elencoMacro);
    });
    // The wizard lives on the stack: exec returns when it is closed, and it is destroyed right
    // after, so nothing may keep a pointer to it.
    frmElaborazioneDocumenti::RegistraProceduraGuidata([](QWidget* proprietario) {
        frmWizard procedura(proprietario);
        procedura.exec();
    });
    // Registered as an action, not as a window, because EseguiComando sends this key to the
    // actions map; the same holds for "NotaIntegrativaGestione" below.
    mComandi::RegistraAzione(QStringLiteral("Prospetti"), [] { frmProspetti::Apri(); });
    qdMinimize::RegistraFinestra(QStringLiteral("frmProspetti"), [] { return frmProspetti::Istanza(); });
    mComandi::RegistraAzione(QStringLiteral("NotaIntegrativaGestione"),
                             [] { mNotaIntegrativa::ApriNotaIntegrativa(); });
}

}  // namespace FinestreNote
