#pragma once
// The usual text of a failure told to the user: what did not happen, with the error that
// stopped it.
#include "platform/vb/Errore.h"

#include <QString>

namespace vb {

// The message, a line break and "(" number " " description ")".
QString MessaggioConCausa(const QString& messaggio, const Errore& errore);

}  // namespace vb
