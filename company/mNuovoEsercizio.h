#pragma once
// A new fiscal year for a company: the archive of its latest year copied into a new year
// archive in which the rows of one year only (official amounts, schedule rows, processed-
// document rows) are emptied and the company row takes the new dates, the reference tables
// brought up to date, the year row added to ElencoEsercizi and the new year put in line.
// The new archive is built under a temporary name on a connection of its own and renamed
// into place when complete; any failure leaves the company as it was.
#include "company/mCatalogoAziende.h"

#include <QDate>
#include <QString>
#include <functional>

class DiarioOperazione;
class OperazioneAnnullabile;

namespace mNuovoEsercizio {

// The dates proposed for the year after the latest: the day after its end, and its end plus
// one year (31/12/2010 gives 01/01/2011 and 31/12/2011).
struct Proposta {
    QDate inizio;
    QDate fine;
};
Proposta ProponiDate(const QDate& fineUltimo);

// The code of a new year ending on that day in the company folder: the four-digit year, then
// with "A", "B", ... when an archive "Esercizio" + code + ".mdb" exists already (in any case).
QString CodiceNuovoEsercizio(const QString& cartellaDitta, const QDate& fine);

// Builds the year archive destinazione (a file of the company folder that must not exist) as a
// copy of the archive sorgente: BilancioUfficiale, MacroDettagli and CatalogoDocumenti
// emptied, every DatiDitta row with the new dates, the reference tables refreshed, then
// completa (when given) on the new archive's connection, in one transaction; then renamed
// into place (through the journal's step when a journal is given). Everything it makes is
// recorded in the work, so a later failure removes it.
// The source is read with chiaveSorgente (empty: the archive password). Used by the new
// year, by the year import from the accounting product and by the restore of a backup.
void CopiaEsercizio(OperazioneAnnullabile& operazione, const QString& sorgente, const QString& destinazione,
                    const QDate& inizio, const QDate& fine,
                    const std::function<void(db::Connessione& nuovo)>& completa = {},
                    DiarioOperazione* diario = nullptr);

// The new year of the company in line (the window's confirmation): checks the dates, chooses
// the code, copies the latest year, writes the year row and puts the new year in line, all
// or nothing, also across a kill (a journal, DiarioOperazione). An archive of the code that is
// not in the year list is never replaced: the user is asked whether to take the next code. Shows the
// failure's message with the title; the new code on success, empty on failure (the success message is the
// caller's).
QString Crea(const QDate& inizio, const QDate& fine, const QString& titolo);

QString MessaggioCreato(const QString& codice);  // "Esercizio " code " creato con successo!"
QString MessaggioNonEffettuato();

}  // namespace mNuovoEsercizio
