/*
 * Registers four analysis windows under the names the dispatcher uses, each with one function that
 * shows it and one that builds it for qdMinimize. Three share a guarded pointer between both
 * functions; frmIndici brings its own.
 */
#include "shell/FinestreAnalisi.h"

#include "analysis/frmContoEconomicoRiclassificato.h"
#include "analysis/frmIndici.h"
#include "analysis/frmStatoPatrimonialeAreeFunzionali.h"
#include "analysis/frmStatoPatrimonialeFinanziario.h"
#include "formframe/qdMinimize.h"
#include "shell/EseguiComando.h"

#include <QPointer>

namespace FinestreAnalisi {

namespace {

// Closing deletes the window, and QPointer then turns null by itself, so the next call builds a
// new one; a window still alive is just brought to the front.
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

QPointer<frmStatoPatrimonialeFinanziario> g_finanziario;
QPointer<frmStatoPatrimonialeAreeFunzionali> g_areeFunzionali;
QPointer<frmContoEconomicoRiclassificato> g_contoEconomico;

template <class T>
void registra(const QString& nome, QPointer<T>& istanza) {
    // The pointer is captured by reference and used long after this call, so it must have static
    // lifetime, as the globals above do.
    mComandi::RegistraFinestra(nome, [&istanza] { mostra(istanza); });
    qdMinimize::RegistraFinestra(nome, [&istanza]() -> QWidget* {
        istanza = new T();
        istanza->setAttribute(Qt::WA_DeleteOnClose);
        return istanza;
    });
}

}  // namespace

void Registra() {
    registra(QStringLiteral("frmStatoPatrimonialeFinanziario"), g_finanziario);
    registra(QStringLiteral("frmStatoPatrimonialeAreeFunzionali"), g_areeFunzionali);
    registra(QStringLiteral("frmContoEconomicoRiclassificato"), g_contoEconomico);
    mComandi::RegistraFinestra(QStringLiteral("frmIndici"), [] { frmIndici::Mostra(); });
    qdMinimize::RegistraFinestra(QStringLiteral("frmIndici"),
                                 []() -> QWidget* { return frmIndici::Nuova(); });
}

}  // namespace FinestreAnalisi
