#pragma once
// The deductible interest of the fiscal year in line: the interest charges of the income
// statement (EC.C.17) set against a ceiling made of the other financial income (EC.C.16),
// 30% of the gross operating result ("ROL" = EC.A - EC.B + EC.B.10 + EC.B.08) and an
// allowance that depends on the year; the deductible amount is the interest charges, never
// more than the ceiling. Current-year amounts only, read from the official amounts; nothing
// is written. Every figure is exact currency; the quota is rounded to whole units, halves
// away from zero. Nothing is clamped: a negative ROL gives a negative quota.
#include "platform/vb/Valuta.h"

#include <QList>
#include <QString>
#include <array>

class QWidget;

namespace InteressiDeducibili {

// One row of the list lswRol; a cell that shows nothing holds one blank " ".
struct Riga {
    QString conto = QStringLiteral(" ");
    QString descrizione = QStringLiteral(" ");
    QString importo = QStringLiteral(" ");
    QString totale = QStringLiteral(" ");
    bool descrizioneGrassetto = false;
    bool totaleGrassetto = false;
};

struct Risultato {
    // The current-year amounts of EC.A, EC.B, EC.B.08, EC.B.10, EC.C.17, EC.C.16 (0 when the
    // item has no row or no amount) and their descriptions in the chart (empty when missing).
    vb::Valuta a, b, b08, b10, c17, c16;
    QString descrizioneA, descrizioneB, descrizioneB08, descrizioneB10, descrizioneC17, descrizioneC16;
    vb::Valuta differenza, rol, quota, aumento, massimo, deducibile;
    std::array<Riga, 17> righe;
};

// The allowance of a year code: 10000 for 2008, 5000 for 2009 and every later year, 0
// before; a code with a letter after its four digits ("2009A") counts by its digits.
vb::Valuta Aumento(const QString& esercizio);
// 30% of the ROL in whole units, halves away from zero, computed exactly.
vb::Valuta Quota(const vb::Valuta& rol);

// The figures and the seventeen rows of the list from the six amounts and descriptions of
// dati. Raises vb::Errore(6) on a figure beyond the range of currency.
Risultato Calcola(Risultato dati, const QString& esercizio);
// The computation on the year archive in line ("dbEsercizio") and the year code in line.
// Raises the archive's error when its tables cannot be read, vb::Errore(6) on an amount
// beyond the range of currency.
Risultato CalcolaInteressiDeducibili();

// The printout of the list as shown: one line per row (its cells Conto, Descrizione, Importo,
// Totale in four print columns; bold when its Totale is not the blank " "), under a heading of
// the date, the company line (name with the VAT number, or else the tax code), the address of
// the registered office and the column headings; a closing note. The job is closed on every
// path and the window enabled again.
using CelleRiga = std::array<QString, 4>;
void StampaInteressiDeducibili(const QList<CelleRiga>& righe, QWidget* finestra);
// The company line of the heading.
QString RigaDitta(const QString& ragioneSociale, const QString& partitaIva, const QString& codiceFiscale);

}  // namespace InteressiDeducibili
