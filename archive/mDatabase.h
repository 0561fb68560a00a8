#pragma once
// Version upgrade of an archive and the refresh of a year archive's reference tables.
#include <QString>

namespace db {
class Connessione;
}

namespace mDatabase {

// The version of the archive structure, written into backups: "1.0.0" once an archive has
// been opened through the version check.
extern QString VersioneArchivi;

// Brings the archive open under the connection name up to the program's version: a year
// archive ("dbEsercizio") of an older version gets its reference tables refreshed; one of
// the current version gets only the reference tables it lacks (a warning, not an error, when
// the reference cannot give them). versioneArchivio is major.minor.revision as read from
// QDVersione. Raises what the refresh raises.
void AggiornaVersioneArchivio(const QString& nomeConnessione, const QString& versioneArchivio,
                              const QString& cartella, const QString& nomeArchivio);

// Refreshes the reference tables of the year archive open under the connection name (a
// key of the open connections): the chart, the analysis lines and the ratio rows are taken
// whole from the program folder's "Tabelle.mdb", and the macros are merged by CodiceMacro
// (shared macros keep their ID, schedule rows and own columns; new ones are added; those
// the reference dropped are deleted with their rows). Everything happens in one
// transaction: on any failure the year's tables stay as they were and the error (vb::Errore)
// reaches the caller. The connection "dbTabelle" is left open or closed as it was.
void AggiornaTabelleRiferimento(const QString& nomeConnessione);
// The same on a connection held directly.
void AggiornaTabelleRiferimento(db::Connessione& connessione);

}  // namespace mDatabase
