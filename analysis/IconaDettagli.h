#pragma once
// The details icon of the analysis grids (a magnifying glass over a sheet, 16 x 16 pixels,
// drawn once) and the pointer the windows show over it.
#include <QCursor>
#include <QPixmap>
#include <functional>

class QEvent;
class QWidget;

namespace IconaDettagli {

const QPixmap& Immagine();
// The windows' own pointer over a details icon.
QCursor Puntatore();
// The tooltip of a details icon.
inline constexpr const char* kSuggerimento = "Visualizza Dettagli";

// The pointer events of a grid's viewport with details icons: a move goes to sopra, a press to
// premuto (true: the press is taken), a tooltip request shows the tooltip the grid holds (as
// sopra left it) or hides it. True when the event is taken.
bool EventoGriglia(QWidget* griglia, QWidget* viewport, QEvent* evento,
                   const std::function<void(const QPoint&)>& sopra,
                   const std::function<bool(const QPoint&)>& premuto);

}  // namespace IconaDettagli
