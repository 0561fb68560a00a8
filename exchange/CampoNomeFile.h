#pragma once
// The loading windows' final check of their file-name field: an empty box is told in the
// windows' own words ("Campo Nome file obbligatorio!", "ERRORE!!!") and takes the focus.
#include <QString>

class QLineEdit;

namespace CampoNomeFile {

// True when the box holds a name; otherwise the error box, the focus on the box, false.
bool Compilato(QLineEdit* casella, const QString& etichetta);

}  // namespace CampoNomeFile
