#pragma once
// A window of the record card frame at least as large as what its cards hold, and never
// larger than its screen. The cards were drawn in twips for a face whose widths the desktop's
// face need not have: the window grows by what its widest and tallest card lacks, then keeps
// within the screen's free area, its frame included.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace qdScheda {

// What a card needs to show all it holds: its layout's minimum size, or, for a card whose
// controls sit at fixed places, the rectangle of its shown controls (a one-line label with its
// whole text) with a margin beyond it.
QSize ContenutoScheda(const QWidget* scheda);

// The size of the window for its cards: the window's size grown by what the largest card
// lacks over the content rectangle the frame gives the cards, and then cut to the screen's
// free area less the window manager's frame (cornice).
QSize DimensioneAdatta(const QSize& finestra, const QSize& contenuto, const QList<QSize>& schede,
                       const QRect& disponibile, const QMargins& cornice);

// Widens each one-line label of a card whose text is wider than the label, where the room to
// its right is free of the card's other controls.
void AllargaEtichette(QWidget* scheda);

// Widens the cards' labels, then resizes the window so (and moves it back onto its screen when it lies partly
// outside it).
void AdattaFinestra(QWidget* finestra, const QRect& contenuto, const QList<QWidget*>& schede);

}  // namespace qdScheda
