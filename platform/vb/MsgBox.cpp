#include "platform/vb/MsgBox.h"

namespace vb {

namespace {
QString g_titolo = QStringLiteral("Corvane");
}

QString TitoloProgramma() { return g_titolo; }
void ImpostaTitoloProgramma(const QString& titolo) { g_titolo = titolo; }

}  // namespace vb
