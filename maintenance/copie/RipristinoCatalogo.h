#pragma once
// A company the restore has put in place, recorded in the company catalogue. Not for use outside
// the restore.
#include <QString>

namespace RipristinoCopia {

// The row of the code takes the restored name (its first 60 characters) and the key made from
// it; a code without a row gets one. A failure is told: the company stays restored.
void RegistraNelCatalogo(const QString& codice, const QString& nome);

}  // namespace RipristinoCopia
