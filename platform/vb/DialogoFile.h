#pragma once
// The program's file dialogs in Italian: Qt's own dialog (not the desktop's), in the Italian
// locale, whose list names a folder's type "Cartella" (Qt writes "Folder" whatever the language)
// and dates its entries "dd/mm/yyyy hh:nn" (not in the system's locale).
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace vb {

// The folder (or proposed file) a dialog opens on: the one proposed when its folder answers; where
// it does not (a share that hangs) the user is told, naming it, and the dialog opens on the home
// folder instead, where it can be left. Every file dialog of the program is made with it. The
// check is the one the file-system floor registers when it is loaded (platform/os), bounded and
// off the window thread; without one the proposal is taken as it is.
QString CartellaDelDialogo(QWidget* genitore, const QString& proposta);
using ControlloCartella = std::function<QString(QWidget* genitore, const QString& proposta)>;
void RegistraControlloCartella(ControlloCartella controllo);

// Makes the dialog one of the program's Italian dialogs; call it before the dialog shows.
void InItaliano(QFileDialog& dialogo);

// As QFileDialog's getOpenFileName and getSaveFileName (the save asks before replacing a
// file), through a dialog in Italian; empty when the user cancels.
QString ScegliFileDaAprire(QWidget* genitore, const QString& titolo, const QString& cartella,
                           const QString& filtro);
QString ScegliFileDaSalvare(QWidget* genitore, const QString& titolo, const QString& proposta,
                            const QString& filtro);

}  // namespace vb
