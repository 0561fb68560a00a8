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

#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>

class QPainter;

namespace printengine {

class DisegnoPagina {
  public:
    DisegnoPagina(double pixelPerTwipX, double pixelPerTwipY);

    void Disegna(QPainter& p, const QList<RigaSpool>& righe);
    void DisegnaRiga(QPainter& p, const RigaSpool& riga);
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
};

// Twips of a picture's size in pixels at its own resolution.
QSizeF MisuraNaturaleImmagine(const QImage& immagine);

}  // namespace printengine
