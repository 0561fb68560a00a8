/*
 * Draws the details icon and sorts the viewport events of a grid that shows it. EventoGriglia
 * passes moves and presses to the window's two callbacks and answers tooltip requests from the
 * text the grid holds. The move callback therefore has to set or clear that text before the
 * request arrives.
 */
#include "analysis/IconaDettagli.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

namespace IconaDettagli {

const QPixmap& Immagine() {
    // Built on the first call and then shared. A QPixmap needs a running QGuiApplication, so the
    // first call must come after the application is created.
    static const QPixmap immagine = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter d(&p);
        d.setRenderHint(QPainter::Antialiasing);
        // The sheet with three lines.
        d.setPen(QPen(QColor(107, 114, 128), 1));
        d.setBrush(Qt::white);
        d.drawRect(QRectF(1.5, 0.5, 9, 12));
        d.setPen(QPen(QColor(160, 166, 176), 1));
        // The added 0.5 centres a line one pixel wide on a pixel row: y 3 becomes 3.5 and covers
        // row 3 alone. On a whole coordinate antialiasing would smear it over two rows.
        for (int y : {3, 5, 7}) d.drawLine(QPointF(3.5, y + 0.5), QPointF(8.5, y + 0.5));
        // The lens and its handle.
        d.setPen(QPen(QColor(47, 111, 181), 2));
        d.setBrush(QColor(220, 232, 248));
        d.drawEllipse(QPointF(9.5, 9.5), 3.5, 3.5);
        d.setPen(QPen(QColor(55, 65, 81), 2.5, Qt::SolidLine, Qt::RoundCap));
        d.drawLine(QPointF(12.2, 12.2), QPointF(15, 15));
        return p;
    }();
    return immagine;
}

QCursor Puntatore() {
    return QCursor(Qt::PointingHandCursor);
}

bool EventoGriglia(QWidget* griglia, QWidget* viewport, QEvent* evento,
                   const std::function<void(const QPoint&)>& sopra,
                   const std::function<bool(const QPoint&)>& premuto) {
    switch (evento->type()) {
        case QEvent::MouseMove:
            sopra(static_cast<QMouseEvent*>(evento)->position().toPoint());
            return false;
        case QEvent::MouseButtonPress:
            return premuto(static_cast<QMouseEvent*>(evento)->position().toPoint());
        case QEvent::ToolTip:
            if (griglia->toolTip().isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(evento)->globalPos(), griglia->toolTip(),
                                   viewport);
            return true;
        default:
            return false;
    }
}

}  // namespace IconaDettagli
