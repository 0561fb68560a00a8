/*
 * Gives a widget a fixed size converted from twips, a title bar and a close button, and centres it
 * on the primary screen.
 */
#include "maintenance/FinestraFissa.h"

#include "platform/vb/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace FinestraFissa {

void Imposta(QWidget* finestra, int larghezzaTwips, int altezzaTwips, Qt::WindowType tipo) {
    finestra->setWindowFlags(tipo | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint);
    // Sized before the move, which centres by the widget's rect.
    finestra->setFixedSize(twips::APixelX(larghezzaTwips), twips::APixelY(altezzaTwips));
    if (const QScreen* schermo = QGuiApplication::primaryScreen())
        finestra->move(schermo->availableGeometry().center() - finestra->rect().center());
}

}  // namespace FinestraFissa
