#pragma once
// Whether a person reads a text of a window whole: a list's cell as its view draws it (elided,
// wrapped past the cell's height, or cut by the edge of the part of the list in view) and a
// field whose text is wider than its box. The map of the windows reports what is cut, so that
// the layout check finds a value no one can read ("3.20" for "3.200" at a window's edge).
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace TestiInVista {

// The whole text and what is seen of it.
using Taglio = std::pair<QString, QString>;

// The cell of the view as it is drawn, with inVista the part of the view's viewport in view (in
// global coordinates): nullopt when its text is read whole (an empty cell included).
std::optional<Taglio> Cella(const QAbstractItemView* vista, const QModelIndex& cella, const QRect& inVista);

// A line edit (not a password's) or a combo box that cannot be edited: nullopt when its text fits
// its box.
std::optional<Taglio> Campo(const QWidget* campo);

}  // namespace TestiInVista
