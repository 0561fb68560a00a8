#pragma once
// The accounting schedules of the notes: their rows generated from the official amounts of
// the fiscal year in line, the four fixed rows of the movement schedules, and the check that
// the generated schedules exist before the schedules window is used.
//
// A schedule is a row of Macro with FlagProspetto; its rows are the MacroDettagli rows with
// its ID. Everything works on "dbEsercizio" and raises the archive's errors (vb::Errore) to
// the caller. Generation stores no totals, rounds nothing and changes no sign.
#include <QString>

namespace mProspetti {

// The error of a schedule whose selection holds more rows than a schedule can number (255).
inline constexpr long kErroreTroppeRighe = 6;

// Rebuilds the rows of the schedule (code and ID of its Macro row) from the official amounts
// by the rule of its type (11, 21, 31, 41, 42, 51; the other types end empty), then writes
// PresenzaRighe and ProspettoRtf. Rows typed by hand are deleted too. Opens no transaction:
// a caller that wants all or nothing opens one. An item without the amount row of its ".a",
// ".b", ".97", ".98", ".99" or "EC.B.10.x" counterpart counts it 0.
void GeneraProspetto(const QString& cCodiceMacro, long nIDMacro);
// The fixed-asset row of a company with abridged statements, added to the schedule's rows
// that GeneraProspetto holds open; true when it wrote the row.
bool RigheImmobilizzazioniAbbreviato(const QString& cCodiceMacro, long nIDMacro);

// The four rows of a movement schedule (type 33), with zero amounts, for a schedule that has
// none after its rows were deleted (lMantieniRighe false) or kept; the schedule is then
// marked without rows and with an empty table. A schedule that keeps rows is left alone.
void GeneraProspettoMovimenti(const QString& cCodiceMacro, long nIDMacro, bool lMantieniRighe);
// Every movement schedule of the year without rows gets its four, in one transaction (rolled
// back on a failure, whose error reaches the caller).
void RigeneraProspettiMovimenti();

// False only when no generated schedule (FlagGeneraProspetto) has a row and the user declined
// the generation; with lSenzaDomanda true nothing is asked. The generation of all of them
// runs in one transaction, rolled back on a failure, whose error reaches the caller.
bool VerificaArchivioProspetti(bool lSenzaDomanda);

}  // namespace mProspetti
