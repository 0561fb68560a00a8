#pragma once
// The printouts of the financial analysis through the print job (QDPrinterEngine, created by
// the class factory): a reclassified statement (StampaAnalisi), with or without the chart
// items behind each line, and the ratio group shown (StampaIndici), each with its CSV copy
// named from the window's caption and the company code. The window given owns the job; it is
// enabled again when the job is released, on every path (also when the user cancels the print
// options or the job cannot be created).
#include <QString>

class QWidget;
class ProspettoRiclassificato;

namespace qdGriglia {
class ModelloGriglia;
}

namespace StampeAnalisi {

// The statement as its grid shows it; dettaglio prints the chart items behind each line,
// zeri includes those whose two amounts are 0. False when nothing was printed (the job could
// not be created or the user cancelled it before it began).
bool StampaAnalisi(const ProspettoRiclassificato& prospetto, QWidget* finestra, bool dettaglio, bool zeri);
// The ratio group of the grid (the fourteen columns of the ratio window).
bool StampaIndici(const qdGriglia::ModelloGriglia& griglia, QWidget* finestra, const QString& didascalia,
                  const QString& etichettaAttuale, const QString& etichettaPrecedente);

// The company line of the printouts: tax code - name - "R.E.A. " and the register number of the
// year in line (a part the year has not is left out with its separator).
QString RigaDitta();

}  // namespace StampeAnalisi
