#pragma once
// Where a window opens: the original's start-up position "centre on the owner". A window
// that the user opens from another stands over the middle of it, never in a corner of the
// screen over the menus.
class QWidget;

namespace vb {

// Moves the (not yet shown) window so that it is centred on its owner's window (the owner
// given, else its parent's window), or on the screen's free area without one; it is kept
// inside that free area. A window of no fixed size first takes its natural size, as showing
// it would.
void CentraSulProprietario(QWidget* finestra, const QWidget* proprietario = nullptr);

}  // namespace vb
