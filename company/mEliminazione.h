#pragma once
// The deletion of a company and of a fiscal year. Nothing is deleted outright: the company
// folder, or the year's documents folder, takes its name followed by ".BAK" (an older ".BAK"
// of that name, with everything below it, is removed once the deletion is confirmed), the
// year archive is removed and the catalogue or year-list row deleted, all or nothing: when any
// step fails, the folders and the archive are where they were and the rows unchanged. A journal
// beside what is moved (DiarioOperazione) lets the next start finish or undo a deletion that a
// kill stopped between its steps.
#include <QDateTime>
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

// Run at the start, before the company folders are used: a deletion that a kill or a power cut
// stopped between its steps (its journal left in the companies folder or in a company folder,
// its owner gone, or another workstation's journal last changed before limite) is finished when
// its catalogue or year-list row is gone (the deletion was confirmed), and otherwise undone,
// every folder and archive back under its name: a company is never left half deleted. One
// sentence per deletion taken up, for the user.
QStringList RiprendiEliminazioniInterrotte(const QDateTime& limite);

}  // namespace mEliminazione
