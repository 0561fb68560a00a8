#pragma once
// The deletion of a company and of a fiscal year. Nothing is deleted outright: the company
// folder, or the year's documents folder, takes its name followed by ".BAK" (an older ".BAK"
// of that name keeps its data under its date, DiarioOperazione::Sostituisci), the year archive
// is removed and the catalogue or year-list row deleted, all or nothing: when any step fails,
// the folders and the archive are where they were and the rows unchanged. A journal beside what
// is moved (DiarioOperazione) claims the company or the year before any check, and lets the next
// start finish or undo a deletion that a kill stopped between its steps (RipresaLavori).
#include <QString>
#include <QStringList>

namespace mEliminazione {

// The confirmation the delete-company window asks to type.
inline const char* const kConfermaAzienda = "25203";

// Deletes the company of that code (a catalogue code, trimmed) and name. When it is the
// company in line, no company is in line afterwards; its entries leave the recently used list.
// Shows the messages (success or failure, with the error) with the title; true on success.
bool EliminaAzienda(const QString& codice, const QString& descrizione, const QString& titolo);

// Deletes the year of that code of the company in line (never the year in line); its entry
// leaves the recently used list. Shows the messages with the title; true on success.
bool EliminaEsercizio(const QString& codice, const QString& titolo);

QString MessaggioEsercizioInLinea();  // "Impossibile eliminare l'esercizio in linea!"

// What the deletion of the company, or of the year of the company in line, does with the older
// copy of that name, as the deletion window tells before: the ".BAK" there keeps its data under
// its date, and of the copies kept so the oldest beyond the newest few go, named. Empty when
// there is no older copy.
QString AvvisoCopieAzienda(const QString& codice);
QString AvvisoCopieEsercizio(const QString& codice);

}  // namespace mEliminazione
