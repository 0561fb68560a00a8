#pragma once
// The document "itcc-ci_NotaIntegrativaAttivo.txt" that the design-mode command "Aggiorna
// documenti" opens: the asset items of the EEC chart (PianoContiCEE.csv) with the names of
// their XBRL elements, one item a line, for those who keep the notes' texts in step with
// the taxonomy. UTF-8 text; fields separated by tabs.
#include <QString>

namespace TabelleRiferimento {

// The document's text from the chart of the sources folder; false with the reason in
// errore when the chart cannot be read.
bool TestoDocumentoAttivo(const QString& cartellaSorgenti, QString* testo, QString* errore);

}  // namespace TabelleRiferimento
