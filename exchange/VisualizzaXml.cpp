/*
 * Reads the named file whole and hands the desktop a temporary copy, not the original; a blank
 * path, an unreadable file or a failed write gives false.
 */
#include "exchange/VisualizzaXml.h"

#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/FileProdotto.h"

#include <QFile>

namespace VisualizzaXml {

bool Mostra(const QString& percorso) {
    if (percorso.trimmed().isEmpty()) return false;
    QFile sorgente(percorso);
    if (!sorgente.open(QIODevice::ReadOnly)) return false;
    const QString copia = os::ScriviFileTemporaneo(QStringLiteral("Visualizza.xml"), sorgente.readAll());
    return !copia.isEmpty() && os::MostraFileProdotto(copia, os::CartellaTemporanea(), QString());
}

}  // namespace VisualizzaXml
