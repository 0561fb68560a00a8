#pragma once
// The program's loaded windows in load order: position 0 is the main window, the last
// position the newest data window. The window chain of the record card frames rests on it
// (each window owned by the one before it: platform/vb/ProprietarioFinestra.h).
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

}  // namespace RegistroFinestre
