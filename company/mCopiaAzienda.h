#pragma once
// The copy of the company in line under a new code: its whole folder copied (every year
// archive, the automatic copies, documents, attachments and notes texts, the archives left as
// they are) and a catalogue row "Copia di " + its name added. The copy is made under a
// temporary name and renamed into place when complete; the catalogue row is written in a
// transaction committed last. On failure nothing of the copy is left. The source company is
// closed during the copy and in line again afterwards.
#include <QString>

namespace mCopiaAzienda {

// The checks of the window, in order: a company in line ("Nessuna ditta in linea!") and a new
// code that names nothing in the companies folder ("Sigla azienda già esistente!"); an empty
// text when the copy can go on.
QString Controlla(const QString& nuovoCodice);

// The catalogue name of the copy: the first 60 characters of "Copia di " + the name.
QString DescrizioneCopia(const QString& descrizione);

// Copies the company in line (all or nothing). Shows the failure's message with the title;
// true on success (the success message is the caller's).
bool Copia(const QString& nuovoCodice, const QString& titolo);

QString MessaggioCopiata();  // "Azienda duplicata con successo!"
QString MessaggioNonEffettuata();

}  // namespace mCopiaAzienda
