#pragma once
// The one page painter: draws the rows of a spool page on any QPainter (the preview's page
// image, the printer, the PDF writer, a QImage in the tests). The scale is the number of
// device pixels per twip on each axis; the rows are drawn in the order given (the readers
// choose it: the preview draws "ORDER BY Font", so images, texts, boxes, lines).
//   text   the font of the row with its size scaled, the text's line with its top-left corner
//          at (x, y): the baseline lies at y + the font's ascent; transparent background;
//   line   from (x1, y1) to (x2, y2) in the line colour and style;
//   box    the rectangle of the two corners, outlined in the line colour and filled as its
//          fill style and fill colour say (a solid white box hides what was drawn before);
//   image  the picture stretched into its rectangle, at its natural size when width and
//          height are 0.
// Line widths are device pixels, not scaled (a cosmetic pen); dashes, dots and their gaps keep
// their length in twips on every device (a dash is 60 twips, a dot 15, a gap 30); positions of
// lines, boxes and images are rounded to whole device pixels, halves to the even neighbour.
// An image that cannot be read is skipped.
#include "printengine/RigaSpool.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;
class QPaintDevice;

namespace printengine {

class DisegnoPagina {
  public:
    DisegnoPagina(double pixelPerTwipX, double pixelPerTwipY);

    void Disegna(QPainter& p, const QList<RigaSpool>& righe);
    void DisegnaRiga(QPainter& p, const RigaSpool& riga);
    // A text row with the top-left corner of its line at `angolo` (device pixels, the row's own
    // x and y not used): the painter keeps the row's font and pen afterwards, for a caller that
    // owns its painter's state (the PDF writer, whose every other item sets its own).
    void DisegnaTestoA(QPainter& p, const RigaSpool& riga, const QPointF& angolo);

    // The font of a text of that face, size in points and style on a device, with its metrics:
    // made once for each, as a page draws the same few fonts over and over.
    struct FontMisurato {
        QFont font;
        QFontMetricsF metriche;
    };
    const FontMisurato& FontPer(const QPaintDevice* dispositivo, const QString& faccia, double punti,
                                bool grassetto, bool corsivo, bool barrato, bool sottolineato);
    // The picture to draw for a path, already read by the caller (the PDF writer reads each
    // picture once when it is registered).
    void ImpostaImmagine(const QString& percorso, const QImage& immagine);

    // The natural size of a picture file in twips (from its pixels and its resolution, 96 per
    // inch when it has none); an empty size when it cannot be read.
    static QSizeF MisuraNaturale(const QString& percorso);
    // The picture of a file, whatever its extension (the spool's pictures are ".QD"); a null
    // image when it cannot be read.
    static QImage LeggiImmagine(const QString& percorso);

  private:
    void testo(QPainter& p, const RigaSpool& r);
    void linea(QPainter& p, const RigaSpool& r);
    void immagine(QPainter& p, const RigaSpool& r);
    const QImage& immagineDi(const QString& percorso);

    double sx_;
    double sy_;
    QHash<QString, QImage> immagini_;
    struct ChiaveFont {
        int dpiX = 0, dpiY = 0;
        double punti = 0;
        int stile = 0;  // bold 1, italic 2, strike-out 4, underline 8
        QString faccia;
        bool operator==(const ChiaveFont& o) const {
            return dpiX == o.dpiX && dpiY == o.dpiY && punti == o.punti && stile == o.stile &&
                   faccia == o.faccia;
        }
        friend size_t qHash(const ChiaveFont& k, size_t seme = 0) {
            return qHashMulti(seme, k.dpiX, k.dpiY, k.punti, k.stile, k.faccia);
        }
    };
    QHash<ChiaveFont, FontMisurato> font_;
};

// Twips of a picture's size in pixels at its own resolution.
QSizeF MisuraNaturaleImmagine(const QImage& immagine);

}  // namespace printengine
