#include "shell/FinestreNote.h"

#include "formframe/qdMinimize.h"
#include "notes/frmDocumentiStandard.h"
#include "notes/frmElaborazioneDocumenti.h"
#include "notes/frmProspetti.h"
#include "notes/mNotaIntegrativa.h"
#include "shell/EseguiComando.h"

#include <QPointer>

namespace FinestreNote {

namespace {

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

}  // namespace

void Registra() {
    mComandi::RegistraFinestra(QStringLiteral("frmDocumentiStandard"), [] { mostra(g_documentiStandard); });
    mComandi::RegistraFinestra(QStringLiteral("frmElaborazioneDocumenti"),
                               [] { mostra(g_elaborazioneDocumenti); });
    mComandi::RegistraAzione(QStringLiteral("Prospetti"), [] { frmProspetti::Apri(); });
    qdMinimize::RegistraFinestra(QStringLiteral("frmProspetti"), [] { return frmProspetti::Istanza(); });
    mComandi::RegistraAzione(QStringLiteral("NotaIntegrativaGestione"),
                             [] { mNotaIntegrativa::ApriNotaIntegrativa(); });
}

}  // namespace FinestreNote
