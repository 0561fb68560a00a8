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

// The fingerprint of the schedule's rows, which its row saves and deletions check
// (ModificheAltrove): read it before the rows.
QByteArray Impronta(long idProspetto);

// The check of a change of a row against another workstation's: the fingerprint read with the
// rows (none: nothing is compared) and the rows the window shows, which a refusal compares with
// the archive's to name the rows that differ; scritta receives the fingerprint of what the change
// wrote, read before its commit.
struct Verifica {
    std::optional<QByteArray> letta;
    const std::vector<Riga>* mostrate = nullptr;
    QByteArray* scritta = nullptr;
};

// Writes the row (ID 0: a new one) of the schedule, the rows-present flag (the schedule has
// rows; for a movement schedule, one with amounts) and the schedule's table; returns the
// row's ID. The model's flag follows the archive, and is left as it was on a failure. When the
// schedule's rows changed since they were read (verifica), nothing is written and the error is
// ModificheAltrove::kModificatoAltrove.
long SalvaRiga(long idProspetto, const Riga& riga, ModelloProspetto& modello, const Verifica& verifica = {});
// Deletes the row; the rows-present flag says whether the archive keeps any of the schedule's
// rows. As SalvaRiga for the rest.
void EliminaRiga(long idProspetto, long idRiga, ModelloProspetto& modello, const Verifica& verifica = {});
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
