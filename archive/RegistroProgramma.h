#pragma once
// The program's registry values and the check for an outdated class library. The values
// are read and written through the class library's registry class, by default under the
// program's own key HKEY_CURRENT_USER\Software\Veltrano\Corvane.
#include "platform/vb/Variante.h"

#include <QString>

namespace RegistroProgramma {

// "Software\Veltrano\Corvane"
QString ChiaveProgramma();

// Writes one value (type 1, text, by default). Root 0 means HKEY_CURRENT_USER, an empty key
// the program's key; both defaults are written back into the caller's variables. Errors of
// the registry class reach the caller as vb::Errore.
bool ScriviRegistro(const QString& nomeValore, long tipo, const vb::Variante& valore, long& radice,
                    QString& chiave);
bool ScriviRegistro(const QString& nomeValore, const vb::Variante& valore);
// Reads one value; a value that does not exist gives Empty.
vb::Variante LeggiRegistro(const QString& nomeValore, long tipo, long& radice, QString& chiave);
vb::Variante LeggiRegistro(const QString& nomeValore);

// The machine's common-files folder; empty on this platform, which has none.
QString CartellaFileComuni();
// Warns about an outdated class-library file in the common-files folder.
void AvvisoLibreriaObsoleta();

}  // namespace RegistroProgramma
