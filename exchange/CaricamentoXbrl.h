#pragma once
// Loading an external XBRL instance into a year archive: the company row, the EEC legal data
// and the official amounts of both years, all on one connection (the caller holds the
// transaction). The instance text is the one checked whole by LetturaXbrl::ControllaIstanza.
#include <QDate>
#include <QString>

namespace db {
class Connessione;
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

// Empties the year's amounts and schedules' details, writes DatiDitta (tax code, VAT number,
// name, dates), DatiDittaCee and the amounts of both years. Raises vb::Errore.
void Carica(db::Connessione& c, const QString& testo);

}  // namespace CaricamentoXbrl
