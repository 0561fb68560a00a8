/*
 * Works out the window's rectangle at the origin, centres it on a visible owner or else on the
 * screen's free area, clamps it there and moves the window once.
 */
#include "platform/vb/PosizioneFinestra.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vb {

void CentraSulProprietario(QWidget* finestra, const QWidget* proprietario) {
    if (!finestra) return;
    if (!proprietario && finestra->parentWidget()) proprietario = finestra->parentWidget();
    const QWidget* sopra = proprietario ? proprietario->window() : nullptr;
    // A hidden owner counts as none, so the screen comes from the window itself.
    if (sopra && !sopra->isVisible()) sopra = nullptr;
    QScreen* schermo = sopra ? sopra->screen() : finestra->screen();
    if (!schermo) schermo = QGuiApplication::primaryScreen();
    const QRect libera = schermo ? schermo->availableGeometry() : QRect();
    if (!finestra->testAttribute(Qt::WA_Resized)) finestra->adjustSize();
    QRect r(QPoint(0, 0), finestra->isVisible() ? finestra->frameGeometry().size() : finestra->size());
    r.moveCenter(sopra ? sopra->frameGeometry().center() : libera.center());
    if (!libera.isEmpty()) {
        if (r.right() > libera.right()) r.moveRight(libera.right());
        if (r.bottom() > libera.bottom()) r.moveBottom(libera.bottom());
        // Left and top are corrected last, so a window larger than the free area overflows to the
        // right and bottom and keeps its top left corner in view.
        if (r.left() < libera.left()) r.moveLeft(libera.left());
        if (r.top() < libera.top()) r.moveTop(libera.top());
    }
    finestra->move(r.topLeft());
}

}  // namespace vb
