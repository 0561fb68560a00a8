/*
 * Registers the three data exchange windows with the dispatcher and with qdMinimize, both working
 * on one guarded pointer for each window.
 */
#include "shell/FinestreScambio.h"

#include "exchange/frmCaricaBilancioXbrlEsterno.h"
#include "exchange/frmCaricaDatiEsterni.h"
#include "exchange/frmGenerazioneXBRL.h"
#include "formframe/qdMinimize.h"
#include "shell/EseguiComando.h"

#include <QPointer>

namespace FinestreScambio {

namespace {

template <class T>
void registra(const QString& nome, QPointer<T>& istanza) {
    // The lambda outlives this call, so istanza must refer to a static pointer. It turns null when
    // closing deletes the window, and the next command builds a new one.
    mComandi::RegistraFinestra(nome, [&istanza] {
        if (!istanza) {
            istanza = new T();
            istanza->setAttribute(Qt::WA_DeleteOnClose);
        }
        istanza->show();
        istanza->raise();
        istanza->activateWindow();
    });
    // Returns a new window without showing it, and stores it in the shared pointer so that the
    // dispatcher finds it next time.
    qdMinimize::RegistraFinestra(nome, [&istanza]() -> QWidget* {
        istanza = new T();
        istanza->setAttribute(Qt::WA_DeleteOnClose);
        return istanza;
    });
}

QPointer<frmGenerazioneXBRL> g_generazione;
QPointer<frmCaricaBilancioXbrlEsterno> g_caricaXbrl;
QPointer<frmCaricaDatiEsterni> g_caricaDati;

}  // namespace

void Registra() {
    registra(QStringLiteral("frmGenerazioneXBRL"), g_generazione);
    registra(QStringLiteral("frmCaricaBilancioXbrlEsterno"), g_caricaXbrl);
    registra(QStringLiteral("frmCaricaDatiEsterni"), g_caricaDati);
}

}  // namespace FinestreScambio
