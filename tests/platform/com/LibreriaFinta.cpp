/*
 * Exports one C-named function that makes a greeting object for a single, exactly written
 * identifier, hands its ownership to the caller and returns null for other identifiers.
 */
#include "OggettoFinto.h"

#include <QString>

namespace {

class Finto : public OggettoFinto {
  public:
    QString ClassId() const override { return QStringLiteral("{B34D289C-93BC-4C93-8A80-1DAF74825D7C}"); }
    QString Saluta(const QString& nome) override { return QStringLiteral("Ciao, ") + nome; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) com::Oggetto* CorvaneCreaOggetto(const char* classId) {
    if (QString::fromUtf8(classId) == QLatin1String("{B34D289C-93BC-4C93-8A80-1DAF74825D7C}"))
        return new Finto();
    return nullptr;
}
