#pragma once
// The print engine's own pictures, drawn here: the documents of the file outputs (PDF, sheet,
// text) for the options dialog and the output window, and the page order of the copies
// without and with collation.
#include <QPixmap>

namespace printengine::immagini {

enum class Documento { PDF, CSV, TXT };

// A document of that kind, lato pixels high.
QPixmap DiDocumento(Documento tipo, int lato = 32);
// The pages of two copies of a two-page job as they come out: 1 1 2 2 without collation, 1 2
// 1 2 with it.
QPixmap DiFascicolazione(bool fascicola);

}  // namespace printengine::immagini
