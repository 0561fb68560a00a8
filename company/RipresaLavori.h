#pragma once
// Work on the data folder stopped by a kill or a power cut between its steps, taken up at the
// start from its journal (DiarioOperazione) before the folders are used. One rule for every kind
// of work:
// - a journal with nothing in it (stopped before it was whole) means nothing was done: it goes;
// - a journal whose owner may still be at work (os::Giudica) is left alone;
// - otherwise the work is finished when it had been confirmed and undone when not, each step
//   of its journal made or turned back, and the journal goes. Confirmed means: for the deletion
//   of a company, its journal says so (written once its catalogue row's removal is committed; an
//   earlier version's journal: the row is gone), of a year, its year-list row is gone; for the
//   creation of a year,
//   its row is there; for the import over a company, its journal says so (the new archives
//   were all in place); a restore is always finished (the user had confirmed each replacement).
// Each work taken up is told in one sentence; one that cannot be taken up stays for the next
// start, and says so.
#include <QString>
#include <QStringList>

namespace RipresaLavori {

// The restores' journals in the data folder: run first, before the standard documents are
// looked at (a restore may have left them without their folder). The sentences for the user.
QStringList RiprendiRipristini();
// The journals of the companies folder (deletions of companies, imports): run before the
// company folders are looked at (a company's folder may be put back). The sentences for the user.
QStringList RiprendiAziende();
// The journals among the names of one company folder (deletions and creations of years), the
// names read by the caller, which reads all the company folders at once. Their sentences are
// added to avvisi; true when there was one (the names of the folder may have changed).
bool RiprendiEsercizi(const QString& cartella, const QStringList& nomi, QStringList* avvisi);
// One journal, found by a work about to begin on the same name: taken up when its owner is
// gone. False when it stays (its owner may be at work, or it could not be taken up).
bool RiprendiDiario(const QString& percorso, QStringList* avvisi);

}  // namespace RipresaLavori
