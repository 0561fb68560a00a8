#pragma once
// The what's-new page of each program version. The program folder gets its shipped files
// back whenever they are missing, so the page does not ship among them: it lies in the
// shared data's folder "novita/" and is copied into the program folder once per program
// version (the settings value "VersioneNovita" records the version). A page the user has
// dismissed then stays away until the next version brings its own.
#include <QString>

namespace Novita {

// Copies the page when the recorded version differs from the running program's, and
// records the running version. A first installation (no version recorded) has nothing new
// to tell: it only records the version. Errors leave things as they are.
void PreparaPagina();
// The same with the folders and the versions given (tests).
void PreparaPagina(const QString& cartellaCondivisa, const QString& cartellaProgramma,
                   const QString& versione);

}  // namespace Novita
