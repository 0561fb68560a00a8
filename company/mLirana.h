#pragma once
// The maker's accounting product Lirana, outside the program: its settings under its own key
// "Software\Veltrano\Lirana" of the settings file, the start of its program from the new-
// company window, and the start of this program from it with a company and a year, which
// creates that company or year from the accounting product's archives.
//
// Its year archives are read through the archive engine like the program's own, with the
// archive password of its own key (the value "PasswordArchivi" there; when absent, this
// program's archive password, as both products share it).
#include <QDate>
#include <QString>
#include <functional>

namespace db {
class Connessione;
}

namespace mLirana {

// "Software\Veltrano\Lirana"
QString ChiaveLirana();
// Its data folder (the value ArchiviPath, normalised, ending with "/"); empty when missing.
QString CartellaDati();
// The key of its archives.
QString PasswordArchivi();
// The year archive of a company: data folder + "DIT/" + code + "/Esercizio" + year + ".mdb",
// found in any case; empty when the data folder is not set.
QString ArchivioEsercizio(const QString& codice, const QString& esercizio);

// The command "LiranaNx" of the new-company window: starts the program named by ProgrammaExe
// (no shell, no arguments, the home folder as working folder) when the data folder is set and
// the program is an executable file; otherwise shows "Lirana non installato!" with the title.
// True when the program was started.
bool AvviaLirana(const QString& titolo);

// The start from the accounting product (start-up), with the company code and year code of
// the command line: when the company folder does not exist the company is created from the
// accounting product's year archive; when it exists without the year archive the year is
// created; then the registry values DittaInLineaCodice and DittaInLineaEsercizio name them.
// False when the codes are refused (a line is written to the log and the start goes on as
// without a command line) or the import failed (its message has been shown, nothing is left
// of it and the registry values are not changed).
bool AvvioDaLirana(const QString& codice, const QString& esercizio);
// The two imports, each done whole or not at all; true on success (the failure's message has
// been shown).
bool ImportaAziendaLirana(const QString& codice, const QString& esercizio);
bool ImportaEsercizioLirana(const QString& codice, const QString& esercizio);

// What the balance makes of the amounts taken over, inside the year archive's transaction,
// before the new year is finished: every row of the chart, the totals and the derived rows of
// the abridged format (the balance registers it at start-up, being a floor above). Without one
// the amounts stay as they were taken over. Its result, when not empty, lists the rows taken
// over that the year could not hold as they came; the user is told them once the import is done.
void RegistraCompletamentoImporti(std::function<QString(db::Connessione&)> completa);

}  // namespace mLirana
