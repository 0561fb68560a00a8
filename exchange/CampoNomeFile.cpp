/*
 * Stops a window from going on with an empty file-name box; the test is on length alone, so blanks
 * count as a name.
 */
#include "exchange/CampoNomeFile.h"

#include "platform/vb/MsgBox.h"

#include <QLineEdit>

namespace CampoNomeFile {

bool Compilato(QLineEdit* casella, const QString& etichetta) {
    if (!casella->text().isEmpty()) return true;
    vb::MsgBox(QStringLiteral("Campo ") + etichetta + QStringLiteral(" obbligatorio!"), vb::vbCritical,
               QStringLiteral("ERRORE!!!"), casella->window());
    casella->setFocus();
    return false;
}

}  // namespace CampoNomeFile
