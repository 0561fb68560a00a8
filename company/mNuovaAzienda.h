#pragma once
// The creation of a company with its first fiscal year: the company folder with its general
// archive and the archive of the first year, the company row of that year, the year row and
// the catalogue row, and (when asked) the new company put in line. The folder is built under
// a temporary name and renamed into place only when complete; the catalogue row is written
// after it and the company put in line last; any failure leaves the data folder as it was.
#include "company/mCatalogoAziende.h"

#include <QDate>
#include <QString>
#include <functional>

class OperazioneAnnullabile;

namespace mNuovaAzienda {

struct DatiAzienda {
    QString codice;          // the code: 1 to 10 characters A-Z and 0-9
    QString ragioneSociale;  // the name, at most 60 characters
    QDate inizio;
    QDate fine;
    bool mettiInLinea = true;
};

// The checks before the creation, in this order; an empty text when the data can be used,
// else the message to show. The code is looked for in the companies folder without regard
// to case, so it is checked again right before the creation.
QString Controlla(const DatiAzienda& dati);
// "Sigla azienda già esistente!" when a file or folder of that name is in the companies
// folder (in any case).
bool CodiceEsistente(const QString& codice);

// Creates the company (all or nothing). Shows the failure's message with the title; true on
// success (the success message is the caller's).
bool Crea(const DatiAzienda& dati, const QString& titolo);

// Builds the folder of a new company under a temporary name (its general archive with the
// year row, the year archive with its reference tables and the rows that datiEsercizio
// writes, in one transaction) and renames it to the companies folder + code. Returns the
// company folder (ending with "/"). Used by the creation and by the import from the
// accounting product.
QString CostruisciAzienda(OperazioneAnnullabile& operazione, const QString& codice,
                          const mCatalogoAziende::Esercizio& esercizio,
                          const std::function<void(db::Connessione& esercizio)>& datiEsercizio);

// The texts of the window.
QString MessaggioSiglaEsistente();            // "Sigla azienda già esistente!"
QString MessaggioCreata(const DatiAzienda&);  // "Azienda " code " - " name " creata con successo!"
QString MessaggioNonEffettuata();             // "Creazione azienda NON effettuata: ..."

}  // namespace mNuovaAzienda
