/*
 * Computes the rectangles and positions of a window's frame from its size, working in twips and
 * touching no widget. Sizes given in pixels are converted first; the bottom buttons then fix the
 * line above them, and the content takes what is left between title and line.
 */
#include "formframe/LayoutCornice.h"

#include <cmath>

namespace qdScheda {

GeometriaCornice CalcolaLayout(const ParametriLayout& p) {
    GeometriaCornice g;
    const int W = p.larghezza;
    const int H = p.altezza;
    const auto pxX = [&](double px) { return static_cast<int>(std::lround(px * p.twipsPerPixelX)); };
    const auto pxY = [&](double px) { return static_cast<int>(std::lround(px * p.twipsPerPixelY)); };
    const int m = p.larghezzaGlifo;

    g.pannello = QRect(0, 0, kLarghezzaPannello, H);
    // Overhangs the panel by 10 pixels on the left and 2 on each other side.
    g.navigatore = QRect(-pxX(10), -pxY(2), kLarghezzaPannello + pxX(12), H + pxY(4));
    g.riservaTitolo = p.controlBox ? 0 : 670;
    g.chiudiVisibile = !p.controlBox;
    // Needs exactly 2 loaded windows, or 3 when flagCatena discounts one.
    g.minimizzaVisibile = g.chiudiVisibile && p.finestreCaricate + (p.flagCatena ? -1 : 0) == 2;
    // With only the close glyph the title gives up 335 instead of 670.
    if (!g.minimizzaVisibile) g.riservaTitolo /= 2;
    g.chiudi = QPoint(W - m - 50, 95);
    g.minimizza = QPoint(W - 2 * m - 100, 95);
    const int altezzaTitolo = pxY(32);
    g.fascia = QRect(kLarghezzaPannello, 0, W - kLarghezzaPannello, altezzaTitolo);
    g.titolo = QRect(kLarghezzaPannello, 0, W - kLarghezzaPannello - g.riservaTitolo, altezzaTitolo);
    g.titoloScheda = QRect(kLarghezzaPannello, altezzaTitolo + 100, W - kLarghezzaPannello, 375);
    const int sopraPulsanti = H - kAltezzaPulsante - 135;
    g.pulsanti[0] = QRect(W - 2190 - 105 - 135, sopraPulsanti, kLarghezzaPulsante, kAltezzaPulsante);
    g.pulsanti[1] = QRect(W - kLarghezzaPulsante - 135, sopraPulsanti, kLarghezzaPulsante, kAltezzaPulsante);
    g.pulsanti[2] = QRect(3535, sopraPulsanti, kLarghezzaPulsante, kAltezzaPulsante);
    g.ricerca = QPoint(g.pulsanti[2].left() + kLarghezzaPulsante + 105, sopraPulsanti);
    g.linea = QRect(3535, H - kAltezzaPulsante - 270, W - kLarghezzaPannello - 270, p.altezzaLinea);
    // Without card titles the content moves up 375, over titoloScheda, which is still computed.
    const int T = p.mostraTitoliScheda ? 375 : 0;
    g.contenuto = QRect(3535, altezzaTitolo + 100 + T + 135, W - kLarghezzaPannello - 270,
                        g.linea.top() - altezzaTitolo - 100 - T - p.altezzaLinea - 270);
    return g;
}

}  // namespace qdScheda
