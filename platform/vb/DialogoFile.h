#pragma once
// The program's file dialogs in Italian: Qt's own dialog (not the desktop's), in the Italian
// locale, whose list names a folder's type "Cartella" (Qt writes "Folder" whatever the language)
// and dates its entries "dd/mm/yyyy hh:nn" (not in the system's locale).
#include <QString>

class QFileDialog;
class QWidget;

namespace vb {

// Makes the dialog one of the program's Italian dialogs; call it before the dialog shows.
void InItaliano(QFileDialog& dialogo);

// As QFileDialog's getOpenFileName and getSaveFileName (the save asks before replacing a
// file), through a dialog in Italian; empty when the user cancels.
QString ScegliFileDaAprire(QWidget* genitore, const QString& titolo, const QString& cartella,
                           const QString& filtro);
QString ScegliFileDaSalvare(QWidget* genitore, const QString& titolo, const QString& proposta,
                            const QString& filtro);

}  // namespace vb
