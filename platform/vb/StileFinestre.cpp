/*
 * Paints scroll bars as flat rectangles in fixed colours and leaves other complex controls to the
 * style it wraps. CreaStileFinestre builds the wrapper around a given base or a new instance of
 * the current style, and ImpostaStileFinestre makes it the application's style. The latter does
 * nothing unless a QApplication already exists.
 */
#include "platform/vb/StileFinestre.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace vb {

namespace {

// The desktop's scroll bar: its track, and its thumb at rest, under the pointer, dragged.
const QColor kBinario(240, 240, 240);
const QColor kCursore(205, 205, 205);
const QColor kCursoreSotto(166, 166, 166);
const QColor kCursorePremuto(96, 96, 96);

class StileFinestre : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl controllo, const QStyleOptionComplex* opzione, QPainter* pittore,
                            const QWidget* widget) const override {
        const auto* barra = qstyleoption_cast<const QStyleOptionSlider*>(opzione);
        if (controllo != CC_ScrollBar || !barra) {
            QProxyStyle::drawComplexControl(controllo, opzione, pittore, widget);
            return;
        }
        // The track, then the base style's arrows, then the thumb over the track.
        pittore->fillRect(barra->rect, kBinario);
        QStyleOptionSlider frecce(*barra);
        // With only the arrows left in the mask, the base style is not asked for its own groove
        // and thumb.
        frecce.subControls &= SC_ScrollBarAddLine | SC_ScrollBarSubLine;
        QProxyStyle::drawComplexControl(controllo, &frecce, pittore, widget);
        // A disabled bar, or one with nothing to scroll (minimum equal to maximum), shows track
        // and arrows without a thumb.
        if (!(barra->subControls & SC_ScrollBarSlider) || !(barra->state & State_Enabled) ||
            barra->minimum == barra->maximum)
            return;
        const bool suCursore = barra->activeSubControls & SC_ScrollBarSlider;
        // Pressed is tested before hover, because a thumb being dragged usually has the pointer
        // over it too.
        const QColor colore = suCursore && (barra->state & State_Sunken)      ? kCursorePremuto
                              : suCursore && (barra->state & State_MouseOver) ? kCursoreSotto
                                                                              : kCursore;
        const QRect cursore = subControlRect(controllo, barra, SC_ScrollBarSlider, widget);
        const bool verticale = barra->orientation == Qt::Vertical;
        // The thumb loses two pixels on each long side, so one 16 wide is painted 12 wide, its
        // length unchanged.
        pittore->fillRect(verticale ? cursore.adjusted(2, 0, -2, 0) : cursore.adjusted(0, 2, 0, -2), colore);
    }
};

}  // namespace

QStyle* CreaStileFinestre(QStyle* base) {
    // QProxyStyle takes ownership of its base, so it gets a new instance, not the style object the
    // application is using.
    if (!base) base = QStyleFactory::create(QApplication::style()->name());
    return new StileFinestre(base);
}

void ImpostaStileFinestre() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setStyle(CreaStileFinestre());
}

}  // namespace vb
