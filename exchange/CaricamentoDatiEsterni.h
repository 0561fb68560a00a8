#pragma once
// Loading the official amounts of both years of the year in line from an external XML export:
// a file carrying the marker "Xml-Veltra-Corvane", the company's tax code in
// CodiceFiscaleDitta and, for each item of the chart, elements named by the item's code whose
// start tag says Attuale or Precedente. The file is read once and checked whole (marker,
// well-formed without document types, every amount within range) before anything changes;
// the amounts replace those of the year in one transaction.
#include "balance/SalvataggioBilancio.h"
#include "exchange/LetturaXbrl.h"
#include "platform/vb/Valuta.h"

#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connessione;
}

namespace CaricamentoDatiEsterni {

// The file read and checked: empty when sound, the text in *testo; else the message. A file
// beyond LetturaXbrl::kDimensioneMassima is refused unread; avanzamento is told the progress
// (0 to 100) and may stop the reading.
QString LeggiDatiEsterni(const QString& percorso, QString* testo,
                         const LetturaXbrl::Avanzamento& avanzamento = {});

// The company's tax code of the file, trimmed.
QString CodiceFiscale(const QString& testo);

// The amount of the code for the year, rounded to units: the first element of the code, or
// the one after it, whose start tag names the year; 0 when there is none; nullopt when its
// text is not a decimal number or does not fit an amount (LetturaXbrl::Indice::ImportoAnno).
std::optional<vb::Valuta> Importo(const QString& testo, const QString& codice, bool attuale);

// Empties BilancioUfficiale and MacroDettagli and writes a row of both years' amounts for every
// code of the chart, then the totals and the derived rows of the abridged format as every way in
// makes them (SalvataggioBilancio::CompletaImporti; the rows of the abridged format that the
// file's full rows detail otherwise are returned). Raises vb::Errore (a text that is no amount,
// LetturaXbrl::ErroreImporto, among them) before deleting; an element whose amount no total can
// hold (CaricamentoXbrl::ErroreSomma) after, inside the caller's transaction.
std::vector<SalvataggioBilancio::Sostituita> Carica(db::Connessione& c, const QString& testo);

// The whole load into the year in line (tax code, warning question by domanda, one
// transaction); shows every message with the title. True when loaded.
bool CaricaInLinea(const QString& testo, const QString& titolo, const std::function<bool()>& domanda);

QString MessaggioNonValido();  // "Il file selezionato non è valido!"
QString Avvertenza();          // "AVVERTENZA:" CR LF "I dati attuali verranno sovrascritti." ...

}  // namespace CaricamentoDatiEsterni
