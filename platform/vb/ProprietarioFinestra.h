#pragma once
// The owner of a top-level window as the window manager knows it: a window that another
// window owns stays above its owner and goes with it. On X the window manager learns the owner
// (WM_TRANSIENT_FOR) only for windows of the dialog kind, so a plain top-level window that has
// an owner (its parent, or one set here) is made one first, keeping its title bar's buttons.
class QWidget;

namespace vb {

// Makes a plain top-level window one that can have an owner, before it is first shown; a
// window that is not top-level, already created, or of another kind is left alone.
void RendiPossedibile(QWidget* finestra);
// Sets the owner of a top-level window (null for none): the owner's window stays under it.
// A window already on the screen is told at once.
void ImpostaProprietario(QWidget* finestra, QWidget* proprietario);
// The top-level widget that owns the window, null when none does.
QWidget* Proprietario(QWidget* finestra);

}  // namespace vb
