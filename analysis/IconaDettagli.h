#pragma once
// The details icon of the analysis grids (a magnifying glass over a sheet, 16 x 16 pixels,
// drawn once) and the pointer the windows show over it.
#include <QCursor>
#include <QPixmap>

namespace IconaDettagli {

const QPixmap& Immagine();
// The windows' own pointer over a details icon.
QCursor Puntatore();
// The tooltip of a details icon.
inline constexpr const char* kSuggerimento = "Visualizza Dettagli";

}  // namespace IconaDettagli
