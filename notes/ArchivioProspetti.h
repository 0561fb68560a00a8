#pragma once
// What the schedules window reads and writes in the year archive ("dbEsercizio"): a schedule
// and its rows, the highest sequence of its rows, a row saved or deleted together with the
// schedule's rows-present flag and its RTF table, the schedule confirmed (its table rendered
// again), the regeneration of every generated schedule and of the schedule shown, and the
// stored table. Every change runs in one transaction: a failure rolls it back whole and its
// error (vb::Errore) reaches the caller, so that nothing is ever half written.
#include "notes/ModelloProspetto.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace ArchivioProspetti {

using Riga = ModelloProspetto::RigaArchivio;

// The schedule's Macro row; nullopt when there is none.
std::optional<ModelloProspetto::DatiProspetto> LeggiProspetto(long id);

// The rows in Sequenza order and the number of amount columns of the schedule.
struct Righe {
    int numeroColonne = 0;
    std::vector<Riga> righe;
};
Righe RigheProspetto(long id);
// The highest Sequenza of the schedule's rows; nullopt when it has none.
std::optional<vb::Valuta> SequenzaMassima(long id);
// The rows of the schedule when it is a movement schedule (type 33); none otherwise.
std::vector<Riga> RigheMovimenti(long id);

// Writes the row (ID 0: a new one) of the schedule, the rows-present flag (the schedule has
// rows; for a movement schedule, one with amounts) and the schedule's table; returns the
// row's ID. The model's flag follows the archive, and is left as it was on a failure.
long SalvaRiga(long idProspetto, const Riga& riga, ModelloProspetto& modello);
// Deletes the row; restanti: whether the schedule keeps rows. As SalvaRiga for the rest.
void EliminaRiga(long idProspetto, long idRiga, bool restanti, ModelloProspetto& modello);
// Renders the schedule's table again into ProspettoRtf (empty without rows); nothing for an
// ID of 0 or less.
void ConfermaProspetto(long idProspetto);
// Every generated schedule rebuilt from the balance (the rows typed into them are lost) and
// the movement schedules given their rows.
void RigeneraTutti();
// The schedule shown regenerated: a movement schedule reset to its four rows, a generated one
// rebuilt. False when it is neither (nothing is done).
bool RigeneraProspetto(const ModelloProspetto::DatiProspetto& prospetto);
// The stored table of the schedule (one character per byte).
QByteArray ProspettoRtf(long id);

}  // namespace ArchivioProspetti
