#pragma once
// Showing a file the program produced (a printout as PDF, CSV or text, the notes, a view of
// the XBRL instance): the desktop's program for its type opens it, and when nothing does the
// user is told where the file is, with its full path, and may save a copy where they choose.
#include <QString>
#include <functional>

class QWidget;

namespace os {

// How the file is opened: true when a program took it, false with the cause in errore. The
// default is ApriDocumento (the desktop's program for the file's type).
using AperturaFile = std::function<bool(const QString& percorso, QString* errore)>;

// Opens the produced file, which must lie inside cartella. When nothing opens it, a message
// with the title names the file's full path and the cause and offers to save a copy; the copy
// goes where the user chooses. True when a program took the file.
bool MostraFileProdotto(const QString& percorso, const QString& cartella, const QString& titolo,
                        QWidget* genitore = nullptr, const AperturaFile& apertura = {});

// Tests: the save dialog's answer for the proposed path (empty: the user cancelled);
// nullptr restores the dialog.
void ImpostaSceltaCopia(std::function<QString(const QString& proposta)> scelta);

}  // namespace os
