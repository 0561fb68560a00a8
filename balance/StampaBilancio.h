#pragma once
// The printout of the official balance sheet and income statement of the year in line,
// current and previous year side by side, in the full or the abridged format: a page header
// (tax code, name, R.E.A. number), a fixed page footer ("Pag." and the number), the company
// heading once, then one line per row of the print chart with its totals, rules, statement
// headings with the year-end dates and the line of the difference between value and costs of
// production. The amounts are those stored in the archive (the last save).
#include <QString>

class QWidget;

namespace StampaBilancio {

struct Opzioni {
    bool abbreviato = false;    // the print card's "Bilancio in formato abbreviato"
    bool conContiZero = false;  // "Includi le righe di conti con importi a 0"
    QString dataAttuale;        // year-end dates, "dd/mm/yyyy"
    QString dataPrecedente;
};

// Prints through one print job whose window is finestra. An archive that cannot be read is
// reported; the job is closed on every path and the window enabled again.
void Stampa(const Opzioni& opzioni, QWidget* finestra);

// The two lines of the captions that print over two lines; nothing for any other caption.
struct DueRighe {
    QString prima;
    QString seconda;
};
bool DidascaliaSuDueRighe(const QString& didascalia, const QString& subCodice, const QString& denominazione,
                          DueRighe* righe);

}  // namespace StampaBilancio
