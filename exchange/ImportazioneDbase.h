#pragma once
// The import of one company of the older DOS balance program from its dBase III files: the
// company table "<root>/ZUB05/DIT/DITT0.DBF" and the balance rows "<root>/ZUB05/DIT/<code>/
// BI005.DBF" (every name found in any case). The company becomes a company of this program
// with the single year "2005": its general archive and year archive are built complete under
// temporary names, the archives the company had are moved only then into its folder "<code>.BAK"
// (an older one keeping its data under its date; the renames journalled, DiarioOperazione), its
// catalogue row is written and it is put in line. Any failure puts back what the company had
// and the company that was in line; a kill is finished or undone at the next start. A company that exists is
// replaced only when no other workstation has it in line and the user agrees, told its years.
#include <QString>

namespace ImportazioneDbase {

// The older program's year: the folder "ZUB05", the table "BI005" and the year "2005".
QString Anno();

// The file of the year's documents folder that lists the rows of the older balance left out.
QString NomeFileRigheEscluse();

// The code trimmed and upper-cased when it is 1 to 10 characters A-Z and 0-9; else empty.
QString CodiceNormalizzato(const QString& codice);

// The item code of a balance row in this program's notation ("AT.B.II.1.a").
QString CodiceDos(const QString& classe, const QString& gruppo, const QString& sottogruppo,
                  const QString& voce, const QString& sottovoce);

// The folder "ZUB05/DIT" below the root (found in any case); empty when there is none.
QString CartellaDati(const QString& radice);
// The company table of the root, found in any case; empty when there is none.
QString TabellaDitte(const QString& radice);

// Imports the company of the code (as read from the company table) from the root (the
// wizard's "drive"), under the name listed by the wizard. The year gets a row for every item
// of the chart, its totals computed from the leaves imported (each rounded to whole units) and
// the derived rows of the abridged format, and the notes' balance table. The rows of the older
// balance it does not hold as they stand (a code no item has; a total other than the sum of
// its items) are told to the user with their amounts and listed in the file
// NomeFileRigheEscluse() of the year's documents folder (separated by ";", UTF-8). True on
// success (no other message); on
// failure "Errore durante l'importazione dati: ..." has been shown with the title
// "Errore importazione" (or the refusal or question, with the title "Importazione") and nothing
// of the data folder has changed.
bool ImportaDittaDbase(const QString& codice, const QString& radice, const QString& descrizione);

}  // namespace ImportazioneDbase
