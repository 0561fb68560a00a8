#pragma once
// Version upgrade of an archive and the refresh of a year archive's reference tables.
#include <QString>

namespace mDatabase {

// Brings the archive open under the connection name up to the program's version: a year
// archive ("dbEsercizio") of an older version gets its reference tables refreshed.
// versioneArchivio is major.minor.revision as read from QDVersione.
void AggiornaVersioneArchivio(const QString& nomeConnessione, const QString& versioneArchivio,
                              const QString& cartella, const QString& nomeArchivio);

}  // namespace mDatabase
