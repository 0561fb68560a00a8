#pragma once
// The zoom rules of the preview, apart from its window.
#include <QString>

namespace printengine::zoom {

// The number written at the start of the zoom box's text: digits with an optional decimal
// point; any other character ends it, and a text that starts with none gives 0.
double NumeroIniziale(const QString& testo);
// The zoom of a text of the box: its leading number, or 100 when that is below 1 or above 200.
double DaTesto(const QString& testo);
// The number a mouse button release writes into the box: the box's number + 25 for the left
// button, − 25 for the right one, rounded halves to even; 0 for any other button. Above 200 it
// becomes 25 and exactly 0 becomes 100; the box's rule then applies (−7 gives 100 %).
long DaClic(const QString& testo, int pulsante);
// The zoom of a fitting, as the box shows it ("0.00" with the decimal comma: "187,50").
QString TestoAdattato(double zoom);

inline constexpr int kSinistro = 1;
inline constexpr int kDestro = 2;

}  // namespace printengine::zoom
