#pragma once
// Loading an external XBRL instance into a year archive: the company row, the EEC legal data
// and the official amounts of both years, all on one connection (the caller holds the
// transaction). The instance text is the one checked whole by LetturaXbrl::ControllaIstanza.
#include "exchange/LetturaXbrl.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connessione;
}
namespace vb {
class Errore;
}

namespace CaricamentoXbrl {

// What the window's summary shows of an instance.
struct Riepilogo {
    QString denominazione;                                   // decoded
    QString partitaIva, codiceFiscale;                       // raw; the tax code trimmed
    QString tipo;                                            // "Abbreviato" / "Esteso"
    QString inizio, fine, inizioPrecedente, finePrecedente;  // "dd/mm/yyyy"
    QString anno;                                            // of the current year's end
};
Riepilogo LeggiRiepilogo(const QString& testo);
// The six lines of the summary, joined by CR LF.
QString TestoRiepilogo(const Riepilogo& r);

// True when the stored tax code (trimmed) is empty or equals the instance's, case-sensitively.
bool CodiceFiscaleCorrisponde(const QString& memorizzato, const QString& istanza);

// The checks a load into the company in line makes before anything changes, each giving the
// refusal to show or nothing. No company in line with its year open: "Nessuna ditta in linea!".
std::optional<QString> RifiutoSenzaDitta();
// The file's tax code against the one stored in the year in line (CodiceFiscaleCorrisponde),
// then the company of the folder (ending with "/") not in line on another workstation, the
// refusal then saying that nonCaricato ("il file Xbrl non viene caricato") until it is closed
// there. A failure reading the stored code is refused with its cause.
std::optional<QString> RifiutoDitta(const QString& cartella, const QString& codiceFiscale,
                                    const QString& nonCaricato, const QString& titolo);

// Empties the year's amounts and schedules' details, writes DatiDitta (tax code, VAT number,
// name, dates), DatiDittaCee and the amounts of both years, a row for every item of the chart;
// a full instance's derived rows of the abridged format computed from its rows. Raises
// vb::Errore.
void Carica(db::Connessione& c, const QString& testo);

// The file read once and checked whole (well-formed without document types, an accepted
// instance with its periods and amounts): empty when sound, the text in *testo; else the
// message to show. A file beyond LetturaXbrl::kDimensioneMassima is refused unread;
// avanzamento is told the progress (0 to 100) and may stop the reading.
QString LeggiIstanza(const QString& percorso, QString* testo,
                     const LetturaXbrl::Avanzamento& avanzamento = {});

// The load into the company in line, all or nothing: the tax code checked against the year
// in line; the archive of the instance's year (found in any case) overwritten when
// sovrascrivere(anno) agrees, else a new year copied from the latest one, loaded, listed and
// put in line. On a failure the data folder and the year in line are as before and the
// message is shown with the title.
enum class Esito { Caricato, Rifiutato, Fallito };
// inizio (when given) runs once the checks and the question are past, before the work.
Esito CaricaInLinea(const QString& testo, const QString& titolo,
                    const std::function<bool(const QString& anno)>& sovrascrivere,
                    const std::function<void()>& inizio = {});

// After a load into the year in line: the notes' balance table written again from the amounts
// loaded; when it cannot be, the user is told (the title given) that the next save writes it.
void AvvisoTabellaNota(const QString& titolo);

// The refusal of an element whose amount takes a total of the balance (its code) beyond the
// range of amounts.
QString ErroreSomma(const QString& elemento, const QString& totale);

// Texts of the window.
QString MessaggioCodiceFiscale();  // "Codice Fiscale non corrrispondente!" CR LF "NON è ..."
// The question before an existing year is overwritten; when the instance names the company
// otherwise than the company in line (attuale), it says that the name is replaced too.
QString DomandaSovrascrivi(const QString& anno, const QString& denominazione = {},
                           const QString& attuale = {});
QString MessaggioEseguita();  // "Importazione eseguita con successo!"
QString MessaggioNonEseguita();
// MessaggioNonEseguita with the error that caused it (MessaggioConCausa).
QString NonEseguita(const vb::Errore& causa);

}  // namespace CaricamentoXbrl
