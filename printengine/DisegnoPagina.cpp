#include "printengine/DisegnoPagina.h"

#include "printengine/Facce.h"
#include "printengine/Unita.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

namespace printengine {

namespace {

QColor colore(quint32 rgb) {
    return QColor(int(rgb & 0xff), int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff));
}

// The dash patterns of the draw styles 1 to 4, in twips (on, off, ...): the screen's own
// patterns at 96 dpi (15 twips to the pixel), so that dashes keep their length on every device
// and at every resolution instead of shrinking with the printer's pixels.
QList<qreal> trattiTwips(int stile) {
    switch (stile) {
        case 1:
            return {60, 30};
        case 2:
            return {15, 30};
        case 3:
            return {60, 30, 15, 30};
        case 4:
            return {60, 30, 15, 30, 15, 30};
        default:
            return {};
    }
}

// The pen style of a draw style: 5 draws nothing, 0 and 6 (solid inside the outline) solid,
// the others their dashes, measured in pen widths as Qt wants them.
void stilePenna(QPen& penna, int stile, double pixelPerTwip) {
    if (stile == 5) {
        penna.setStyle(Qt::NoPen);
        return;
    }
    const QList<qreal> tratti = trattiTwips(stile);
    if (tratti.isEmpty()) {
        penna.setStyle(Qt::SolidLine);
        return;
    }
    QList<qreal> motivo;
    const double larghezza = qMax(1.0, penna.widthF());
    for (qreal t : tratti) motivo << qMax(1.0, t * pixelPerTwip) / larghezza;
    penna.setDashPattern(motivo);
}

QBrush pennello(int riempimento, quint32 rgb) {
    switch (riempimento) {
        case 0:
            return QBrush(colore(rgb), Qt::SolidPattern);
        case 2:
            return QBrush(colore(rgb), Qt::HorPattern);
        case 3:
            return QBrush(colore(rgb), Qt::VerPattern);
        case 4:
            return QBrush(colore(rgb), Qt::BDiagPattern);  // upward diagonal: "/"
        case 5:
            return QBrush(colore(rgb), Qt::FDiagPattern);  // downward diagonal: "\"
        case 6:
            return QBrush(colore(rgb), Qt::CrossPattern);
        case 7:
            return QBrush(colore(rgb), Qt::DiagCrossPattern);
        default:
            return QBrush(Qt::NoBrush);  // 1 transparent
    }
}

long px(double twips, double scala) {
    return unita::ArrotondaPari(twips * scala);
}

}  // namespace

QSizeF MisuraNaturaleImmagine(const QImage& immagine) {
    if (immagine.isNull()) return {};
    const double dpiX = immagine.dotsPerMeterX() > 0 ? immagine.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = immagine.dotsPerMeterY() > 0 ? immagine.dotsPerMeterY() * 0.0254 : 96.0;
    return QSizeF(unita::PixelATwips(immagine.width(), dpiX), unita::PixelATwips(immagine.height(), dpiY));
}

DisegnoPagina::DisegnoPagina(double pixelPerTwipX, double pixelPerTwipY)
    : sx_(pixelPerTwipX), sy_(pixelPerTwipY) {}

QImage DisegnoPagina::LeggiImmagine(const QString& percorso) {
    QImageReader lettore(percorso);
    lettore.setDecideFormatFromContent(true);
    return lettore.read();
}

QSizeF DisegnoPagina::MisuraNaturale(const QString& percorso) {
    return MisuraNaturaleImmagine(LeggiImmagine(percorso));
}

void DisegnoPagina::Disegna(QPainter& p, const QList<RigaSpool>& righe) {
    for (const RigaSpool& r : righe) DisegnaRiga(p, r);
}

void DisegnoPagina::DisegnaRiga(QPainter& p, const RigaSpool& r) {
    switch (r.tipo) {
        case RigaSpool::Tipo::Testo:
            testo(p, r);
            break;
        case RigaSpool::Tipo::Linea:
        case RigaSpool::Tipo::Box:
            linea(p, r);
            break;
        case RigaSpool::Tipo::Immagine:
            immagine(p, r);
            break;
    }
}

const DisegnoPagina::FontMisurato& DisegnoPagina::FontPer(const QPaintDevice* dispositivo,
                                                          const QString& faccia, double punti, bool grassetto,
                                                          bool corsivo, bool barrato, bool sottolineato) {
    ChiaveFont chiave{
        dispositivo ? dispositivo->logicalDpiX() : 0, dispositivo ? dispositivo->logicalDpiY() : 0, punti,
        int(grassetto) | int(corsivo) << 1 | int(barrato) << 2 | int(sottolineato) << 3, faccia};
    auto it = font_.constFind(chiave);
    if (it == font_.constEnd()) {
        QFont f = FontQt(faccia, punti, grassetto, corsivo, barrato, sottolineato);
        // Metrics of the device the font is used on (a null device: the screen's).
        QFontMetricsF m = dispositivo ? QFontMetricsF(f, dispositivo) : QFontMetricsF(f);
        it = font_.insert(std::move(chiave), FontMisurato{std::move(f), std::move(m)});
    }
    return it.value();
}

void DisegnoPagina::testo(QPainter& p, const RigaSpool& r) {
    if (r.testo.isEmpty() || r.punti <= 0 || !p.device()) return;
    p.save();
    DisegnaTestoA(p, r, QPointF(r.x * sx_, r.y * sy_));
    p.restore();
}

void DisegnoPagina::DisegnaTestoA(QPainter& p, const RigaSpool& r, const QPointF& angolo) {
    if (r.testo.isEmpty() || r.punti <= 0 || !p.device()) return;
    // The row's size in points, as device pixels (20 twips to the point), then as the points
    // of this device's resolution.
    const double pixel = r.punti * 20.0 * sy_;
    const double dpi = p.device()->logicalDpiY() > 0 ? p.device()->logicalDpiY() : 96;
    if (pixel <= 0.01) return;
    const FontMisurato& fm =
        FontPer(p.device(), r.faccia, pixel * 72.0 / dpi, r.grassetto, r.corsivo, r.barrato, r.sottolineato);
    if (p.font() != fm.font) p.setFont(fm.font);
    if (const QPen penna(colore(r.colore)); p.pen() != penna) p.setPen(penna);
    if (p.backgroundMode() != Qt::TransparentMode) p.setBackgroundMode(Qt::TransparentMode);
    double linea = angolo.y() + fm.metriche.ascent();
    if (!r.testo.contains(u'\n')) {
        p.drawText(QPointF(angolo.x(), linea), r.testo);
        return;
    }
    const QStringList righe =
        QString(r.testo).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString& riga : righe) {
        p.drawText(QPointF(angolo.x(), linea), riga);
        linea += fm.metriche.height();
    }
}

void DisegnoPagina::linea(QPainter& p, const RigaSpool& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);
    QPen penna(colore(r.colore));
    penna.setCosmetic(true);
    penna.setWidth(qMax(1, r.spessore));
    stilePenna(penna, r.stileLinea, (sx_ + sy_) / 2);
    penna.setCapStyle(Qt::FlatCap);
    penna.setJoinStyle(Qt::MiterJoin);
    p.setPen(penna);
    const long x1 = px(r.x, sx_), y1 = px(r.y, sy_), x2 = px(r.x2, sx_), y2 = px(r.y2, sy_);
    if (r.tipo == RigaSpool::Tipo::Linea) {
        p.setBrush(Qt::NoBrush);
        if (x1 == x2 && y1 == y2)
            p.drawPoint(QPoint(int(x1), int(y1)));
        else
            p.drawLine(QPoint(int(x1), int(y1)), QPoint(int(x2), int(y2)));
    } else {
        QRectF rettangolo(QPointF(qMin(x1, x2), qMin(y1, y2)), QPointF(qMax(x1, x2), qMax(y1, y2)));
        if (r.stileLinea == 6) {
            // Solid inside the outline: the pen's width lies within the rectangle.
            const double meta = (qMax(1, r.spessore) - 1) / 2.0;
            rettangolo.adjust(meta, meta, -meta, -meta);
        }
        p.setBrush(pennello(r.riempimento, r.coloreRiempimento));
        p.drawRect(rettangolo);
    }
    p.restore();
}

void DisegnoPagina::ImpostaImmagine(const QString& percorso, const QImage& immagine) {
    immagini_.insert(percorso, immagine);
}

const QImage& DisegnoPagina::immagineDi(const QString& percorso) {
    auto it = immagini_.find(percorso);
    if (it == immagini_.end()) it = immagini_.insert(percorso, LeggiImmagine(percorso));
    return it.value();
}

void DisegnoPagina::immagine(QPainter& p, const RigaSpool& r) {
    const QImage& img = immagineDi(r.percorso);
    if (img.isNull()) return;
    const QSizeF naturale = MisuraNaturaleImmagine(img);
    const double w = r.larghezza != 0 ? r.larghezza : naturale.width();
    const double h = r.altezza != 0 ? r.altezza : naturale.height();
    const QRect rettangolo(int(px(r.x, sx_)), int(px(r.y, sy_)), int(px(w, sx_)), int(px(h, sy_)));
    if (rettangolo.isEmpty()) return;
    p.drawImage(rettangolo, img);
}

}  // namespace printengine
