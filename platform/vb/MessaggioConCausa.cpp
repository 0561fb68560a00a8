/*
 * Appends the error to the message on a new line: "Non salvato" with error 53 gives "Non salvato",
 * then "(53 " and its description.
 */
#include "platform/vb/MessaggioConCausa.h"

namespace vb {

QString MessaggioConCausa(const QString& messaggio, const Errore& errore) {
    return messaggio + QStringLiteral("\n(") + QString::number(errore.Number()) + u' ' +
           errore.Description() + u')';
}

}  // namespace vb
