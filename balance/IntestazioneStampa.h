#pragma once
// The company's data that the headings of the balance printouts show, read from the year
// archive in line ("dbEsercizio"): the company row, the EEC legal data and the address of
// the registered office; and the printing of a heading's centred lines.
#include "platform/vb/Variante.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace printengine {
class QDPrinterEngine;
}

namespace IntestazioneStampa {

struct Ditta {
    QString RagioneSociale;
    QString CodiceFiscale;
    QString PartitaIva;
};
// The first row of DatiDitta; nothing when there is none.
std::optional<Ditta> LeggiDitta();

struct DatiCee {
    vb::Variante CapitaleSociale;
    vb::Variante CapitaleVersato;
    QString RegistroImprese;
    QString Rea;
    QString ReaNumero;  // as text: the number without decimals; empty when it is 0 or missing
};
// The first row of DatiDittaCee; nothing when there is none.
std::optional<DatiCee> LeggiDatiCee();

// The parts that are not empty, joined by the separator: a label whose value is missing is
// left out with its separator.
QString Unisci(const QStringList& parti, const QString& separatore = QStringLiteral(" - "));

// The line of every page's heading: tax code, company name and "R.E.A. " with the register
// number, the missing ones left out.
QString RigaTestata(const std::optional<Ditta>& ditta, const std::optional<DatiCee>& cee);

// The town text of a site: the postcode, a blank when the postcode is not empty and town and
// province together are not, the town, and " (" province ")" when the province is not empty.
QString Citta(const QString& cap, const QString& comune, const QString& provincia);

struct Sede {
    QString Indirizzo;
    QString Citta;
    // Indirizzo, then " - " and the town text when that is not empty.
    QString Riga() const;
};
// The site of kind 1 (the registered office), else the first site in order of kind;
// nothing when the company has no site.
std::optional<Sede> LeggiSede();

// A heading's text centred on the page in the current font, wrapped at its blanks into as many
// lines as it needs to stay within the width (mm) centred on the page; each line ends its row.
void Centrata(printengine::QDPrinterEngine& p, const QString& testo, double larghezza);

}  // namespace IntestazioneStampa
