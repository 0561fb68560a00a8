#pragma once
// The amounts the financial analysis counts on the detail rows of the chart, beyond those
// stored: the analysis sums the detail rows by their line codes (SiglaFin, SiglaFunz, SiglaEco),
// so a group that the year holds without its details (a total given alone, as the abridged
// instance files the inventories, the cash or the accruals; receivables and payables given
// within and beyond the year; fixed assets by gross value and depreciation) would count 0 there.
// Its figure is counted on its first detail row (the receivables and payables within and beyond
// the year on the first detail of each), so that the analysis gives the figures every view of
// the balance gives.
#include "platform/db/Database.h"
#include "platform/vb/Valuta.h"

#include <QHash>
#include <QString>

namespace ImportiAnalisi {

struct Importi {
    vb::Valuta attuale, precedente;
};

// The amounts to add, by detail code (case folded), on the year archive of the connection.
// Raises the archive's error.
QHash<QString, Importi> Attribuiti(const db::ConnessionePtr& c);

// The same summed by the line codes of the chart column given (SiglaFin, SiglaFunz, SiglaEco,
// SiglaVarie), by line code.
QHash<QString, Importi> PerSigla(const db::ConnessionePtr& c, const QString& colonna);

}  // namespace ImportiAnalisi
