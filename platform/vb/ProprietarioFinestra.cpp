#include "platform/vb/ProprietarioFinestra.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace vb {
namespace {

// The kinds of window whose owner Qt writes for the window manager when it shows them.
bool haProprietarioX(Qt::WindowType tipo) {
    switch (tipo) {
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
        case Qt::SplashScreen:
        case Qt::ToolTip:
        case Qt::Drawer:
        case Qt::Popup:
            return true;
        default:
            return false;
    }
}

}  // namespace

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
        !haProprietarioX(finestra->windowType()))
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

}  // namespace vb
