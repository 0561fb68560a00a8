#pragma once
// The windows of maintenance are fixed dialogs (or a fixed tool window) with the close box
// only, of a client area given in twips, centred on the screen.
#include <Qt>

class QWidget;

namespace FinestraFissa {

void Imposta(QWidget* finestra, int larghezzaTwips, int altezzaTwips, Qt::WindowType tipo = Qt::Dialog);

}  // namespace FinestraFissa
