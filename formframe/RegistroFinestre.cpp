#include "formframe/RegistroFinestre.h"

#include "archive/ServiziEsterni.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

namespace RegistroFinestre {
namespace {
QPointer<QWidget> g_principale;
QList<QPointer<QWidget>>& caricate() {
    static QList<QPointer<QWidget>> lista;
    return lista;
}
}  // namespace

void ImpostaPrincipale(QWidget* principale) {
    g_principale = principale;
}

QWidget* Principale() {
    if (g_principale) return g_principale;
    if (auto* shell = servizi::ShellProgramma()) return shell->FinestraPrincipale();
    return nullptr;
}

void Carica(QWidget* finestra) {
    Scarica(finestra);
    caricate().append(finestra);
}

void Scarica(QWidget* finestra) {
    caricate().removeIf([finestra](const QPointer<QWidget>& f) { return f.isNull() || f == finestra; });
}

QList<QWidget*> Finestre() {
    QList<QWidget*> r;
    if (QWidget* p = Principale()) r.append(p);
    for (const auto& f : caricate())
        if (f && f != Principale()) r.append(f.data());
    return r;
}

int Conteggio() {
    return static_cast<int>(Finestre().size());
}

QWidget* Finestra(int posizione) {
    const auto f = Finestre();
    return posizione >= 0 && posizione < f.size() ? f[posizione] : nullptr;
}

void RendiPossedibile(QWidget* finestra) {
    if (!finestra || !finestra->isWindow() || finestra->testAttribute(Qt::WA_WState_Created)) return;
    const Qt::WindowFlags flag = finestra->windowFlags();
    if ((flag & Qt::WindowType_Mask) != Qt::Window) return;
    Qt::WindowFlags suggerimenti = flag & ~Qt::WindowType_Mask;
    // A plain window has the title bar's usual buttons; a dialog would lose minimise and maximise.
    if (!(suggerimenti & Qt::CustomizeWindowHint))
        suggerimenti |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                        Qt::WindowCloseButtonHint;
    finestra->setWindowFlags(Qt::Dialog | suggerimenti);
}

void ImpostaProprietario(QWidget* finestra, QWidget* proprietario) {
    if (!finestra || !finestra->isWindow()) return;
    QWindow* w = finestra->windowHandle();
    if (!w) {
        finestra->winId();  // the native window, so that it has an owner from its first showing
        w = finestra->windowHandle();
    }
    QWindow* p = proprietario && proprietario != finestra ? proprietario->window()->windowHandle() : nullptr;
    if (!w || w->transientParent() == p) return;
    w->setTransientParent(p);
    // Qt gives the owner to the window manager when it shows the window; a window already on
    // the screen is told here.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !w->isVisible() ||
        !(finestra->windowFlags() & Qt::Dialog))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connessione = x11 ? x11->connection() : nullptr;
    if (!connessione) return;
    const auto id = static_cast<xcb_window_t>(w->winId());
    if (p) {
        const auto idProprietario = static_cast<xcb_window_t>(p->winId());
        xcb_change_property(connessione, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &idProprietario);
    } else {
        xcb_delete_property(connessione, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connessione);
}

QWidget* Proprietario(QWidget* finestra) {
    QWindow* w = finestra ? finestra->windowHandle() : nullptr;
    QWindow* p = w ? w->transientParent() : nullptr;
    if (!p) return nullptr;
    for (QWidget* f : QApplication::topLevelWidgets())
        if (f->windowHandle() == p) return f;
    return nullptr;
}

}  // namespace RegistroFinestre
