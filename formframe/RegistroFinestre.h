#pragma once
// The program's loaded windows in load order: position 0 is the main window, the last
// position the newest data window. The window chain of the record card frames rests on it.
#include <QList>
#include <QPointer>
#include <QWidget>

namespace RegistroFinestre {

// The main window (position 0); when none is set, the shell's main window.
void ImpostaPrincipale(QWidget* principale);
QWidget* Principale();
// A data window loads or unloads.
void Carica(QWidget* finestra);
void Scarica(QWidget* finestra);
// The loaded windows, the main window first; closed or destroyed windows drop out.
QList<QWidget*> Finestre();
int Conteggio();
QWidget* Finestra(int posizione);  // null outside the list

// A window that another window owns stays above its owner and goes with it. On X the window
// manager learns the owner (WM_TRANSIENT_FOR) only for windows of the dialog kind: a plain
// top-level window becomes one, keeping its title bar's buttons. Called before the window is
// first shown; a window that is not top-level, or already of another kind, is left alone.
void RendiPossedibile(QWidget* finestra);
// Sets the owner of a top-level window (null for none): the owner's window stays under it.
void ImpostaProprietario(QWidget* finestra, QWidget* proprietario);
QWidget* Proprietario(QWidget* finestra);

}  // namespace RegistroFinestre
