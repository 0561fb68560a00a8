/*
 * Turns a version number into fixed-width text that sorts in version order, falling back on the
 * running program's number, which comes from the build's version macros.
 */
#include "archive/qdVersioni.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"

#include <QStringList>

namespace qdVersioni {

QString VersioneProgramma() {
    return QStringLiteral("%1.%2.%3")
        .arg(CORVANE_VERSION_MAJOR)
        .arg(CORVANE_VERSION_MINOR)
        .arg(CORVANE_VERSION_REVISION);
}

QString TestoVersione(QString& versione) {
    if (versione.isEmpty()) versione = VersioneProgramma();
    const QStringList parti = versione.split(u'.');
    if (parti.size() < 3) {
        throw vb::Errore(vb::Errore::kIndiceFuoriIntervallo,
                         QStringLiteral("Indice non compreso nell'intervallo"),
                         QStringLiteral("TestoVersione"));
    }
    QString testo;
    for (int i = 0; i < 3; ++i) testo += vb::Format(vb::Variante(parti[i]), QStringLiteral("0000"));
    return testo;
}

}  // namespace qdVersioni
