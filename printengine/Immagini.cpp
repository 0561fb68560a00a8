/*
 * Draws small pictures with QPainter on transparent pixmaps, with no image files involved. Both
 * public functions build on the same folded sheet: one puts a single sheet under marks that tell
 * the document kinds apart, the other sets four numbered sheets in a row. The sheet helper leaves
 * its own pen and brush on the painter, so callers choose theirs after it, not before.
 */
#include "printengine/Immagini.h"

#include <QPainter>
#include <QPainterPath>

namespace printengine::immagini {

namespace {

// A sheet with a folded corner, in a square of side lato.
void foglio(QPainter& p, const QRectF& r) {
    const double piega = r.width() * 0.28;
    QPainterPath sagoma;
    sagoma.moveTo(r.left(), r.top());
    sagoma.lineTo(r.right() - piega, r.top());
    sagoma.lineTo(r.right(), r.top() + piega);
    sagoma.lineTo(r.right(), r.bottom());
    sagoma.lineTo(r.left(), r.bottom());
    sagoma.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPath(sagoma);
    // The path stays open: filling closes it by itself, and the slanted side already has its
    // stroke from the outline above.
    QPainterPath angolo;
    angolo.moveTo(r.right() - piega, r.top());
    angolo.lineTo(r.right() - piega, r.top() + piega);
    angolo.lineTo(r.right(), r.top() + piega);
    p.setBrush(QColor(220, 220, 220));
    p.drawPath(angolo);
}

}  // namespace

QPixmap DiDocumento(Documento tipo, int lato) {
    QPixmap immagine(lato, lato);
    immagine.fill(Qt::transparent);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel at top and bottom keeps the one-pixel outline inside the image: with lato 32
    // the sheet runs from 0.5 to 31.5.
    const QRectF r(lato * 0.15, 0.5, lato * 0.7, lato - 1.0);
    foglio(p, r);
    p.setPen(QPen(QColor(120, 120, 120), qMax(1.0, lato / 24.0)));
    const double sx = r.left() + r.width() * 0.15, dx = r.right() - r.width() * 0.15;
    switch (tipo) {
        case Documento::PDF: {
            const QRectF banda(r.left() - lato * 0.1, r.top() + r.height() * 0.55, r.width() * 0.9,
                               r.height() * 0.3);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 30, 30));
            p.drawRect(banda);
            QFont f = p.font();
            f.setBold(true);
            // With lato 32 the band is 9.3 high, which gives 7 pixels; the floor of 6 takes over
            // for small images.
            f.setPixelSize(qMax(6, int(banda.height() * 0.8)));
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(banda, Qt::AlignCenter, QStringLiteral("PDF"));
            break;
        }
        case Documento::CSV: {
            p.setPen(QPen(QColor(30, 130, 60), qMax(1.0, lato / 32.0)));
            const double alto = r.top() + r.height() * 0.3, basso = r.bottom() - r.height() * 0.1;
            for (int i = 0; i <= 4; ++i) {
                // The product with the double comes first, so i / 4 is never an integer division
                // that would drop the fraction.
                const double y = alto + (basso - alto) * i / 4;
                p.drawLine(QPointF(sx, y), QPointF(dx, y));
            }
            for (int i = 0; i <= 2; ++i) {
                const double x = sx + (dx - sx) * i / 2;
                p.drawLine(QPointF(x, alto), QPointF(x, basso));
            }
            break;
        }
        case Documento::TXT:
            for (int i = 0; i < 5; ++i) {
                const double y = r.top() + r.height() * (0.35 + 0.12 * i);
                p.drawLine(QPointF(sx, y), QPointF(i % 2 ? dx - r.width() * 0.2 : dx, y));
            }
            break;
    }
    return immagine;
}

QPixmap DiFascicolazione(bool fascicola) {
    const int larghezza = 96, altezza = 40;
    QPixmap immagine(larghezza, altezza);
    immagine.fill(Qt::transparent);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    const int pagine[2][4] = {{1, 1, 2, 2}, {1, 2, 1, 2}};
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    for (int i = 0; i < 4; ++i) {
        // Left edges fall at 4, 27, 50 and 73, so the last sheet ends at 91 of 96; odd ones sit 2
        // pixels lower.
        const QRectF r(4 + i * 23, 4 + (i % 2) * 2, 18, 30);
        foglio(p, r);
        p.setPen(QColor(40, 40, 40));
        p.drawText(r, Qt::AlignCenter, QString::number(pagine[fascicola ? 1 : 0][i]));
    }
    return immagine;
}

}  // namespace printengine::immagini
