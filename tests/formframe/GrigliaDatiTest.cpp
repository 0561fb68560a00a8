// The grid's geometry as the analysis windows read it: the width the columns can fill, with and
// without the rows needing a vertical scroll bar, before and after the grid is shown, and the
// cell under a point with hidden columns.
#include "formframe/GrigliaDati.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

TEST(GrigliaDati, LarghezzaUtileEDCellaInPunto) {
    qdGriglia::GrigliaDati g;
    g.resize(400, 200);
    g.Cols(4);
    g.verticalHeader()->setDefaultSectionSize(17);
    g.Rows(3);
    const int interno = 400 - 2 * g.frameWidth();
    EXPECT_EQ(g.LarghezzaUtile(), interno);
    g.Rows(40);  // taller than the grid: the scroll bar takes its width, also before it is shown
    const int barra = g.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &g);
    EXPECT_EQ(g.LarghezzaUtile(), interno - barra);
    g.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(g.LarghezzaUtile(), g.viewport()->width());
    g.Rows(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return g.viewport()->width() == interno; }));
    EXPECT_EQ(g.LarghezzaUtile(), interno);

    // Hidden columns take no room: the point falls into the next shown column.
    g.setColumnHidden(0, true);
    g.LarghezzaColonna(2, 50);
    g.LarghezzaColonna(3, 60);
    const QRect cella = g.RettangoloCella(2, 3);
    EXPECT_EQ(g.CellaInPunto(cella.center()), std::make_pair(2L, 3L));
    EXPECT_EQ(g.CellaInPunto(QPoint(g.viewport()->x() + 2, cella.center().y())), std::make_pair(2L, 2L));
    EXPECT_EQ(g.CellaInPunto(QPoint(395, 195)), std::make_pair(0L, 0L));
}

// The lines of text drawn in a part of a picture: bands of rows that hold a dark pixel (the
// cells' text is black on a light ground), separated by rows that hold none.
int righeDisegnate(const QImage& immagine, const QRect& parte) {
    int righe = 0;
    bool inRiga = false;
    for (int y = parte.top(); y <= parte.bottom(); ++y) {
        bool inchiostro = false;
        for (int x = parte.left(); x <= parte.right() && !inchiostro; ++x)
            inchiostro = qGray(immagine.pixel(x, y)) < 128;
        if (inchiostro && !inRiga) ++righe;
        inRiga = inchiostro;
    }
    return righe;
}

// A heading in its own bold font that wraps in its column makes its row tall enough for its
// lines: measured in the grid's normal font it stood on one line and was cut ("COMPOSIZIONE
// DEGLI IMPIEGHI E DELLE ..."). The rows' default height holds one line, so only the bold
// font's measure makes room for the second, and the cell as drawn shows both lines.
TEST(GrigliaDati, UnaRigaSiAdattaAlCarattereDellaSuaCella) {
    qdGriglia::GrigliaDati g;
    g.resize(600, 200);
    g.Cols(2);
    g.Rows(1);
    const QString testo = QStringLiteral("COMPOSIZIONE DEGLI IMPIEGHI E DELLE FONTI");
    QFont grassetto = g.font();
    grassetto.setBold(true);
    const QFontMetrics normale(g.font()), nero(grassetto);
    g.verticalHeader()->setDefaultSectionSize(normale.height() + 4);
    const int margini = 2 * (g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1);
    // On one line in the normal font, not in bold.
    const int larghezza = normale.horizontalAdvance(testo) + margini + 2;
    ASSERT_GT(nero.horizontalAdvance(testo) + margini, larghezza);
    g.LarghezzaColonna(1, larghezza);
    g.TextMatrix(1, 1, testo);
    g.CellFlags(1, 1, qdGriglia::kSinistra | qdGriglia::kACapo | qdGriglia::kPuntiniFinali);
    g.Modello()->ImpostaRuolo(0, 0, Qt::FontRole, grassetto);
    g.AdattaRiga(1);
    EXPECT_GE(g.rowHeight(0), 2 * nero.height());
    EXPECT_EQ(g.LarghezzaTesto(1, 1), nero.horizontalAdvance(testo) + margini);

    g.show();
    QCoreApplication::processEvents();
    const QImage disegno = g.viewport()->grab().toImage();
    const QRect cella = g.visualRect(g.Modello()->index(0, 0)).adjusted(1, 1, -1, -1);
    EXPECT_EQ(righeDisegnate(disegno, cella), 2) << "the heading's two lines, none cut off";
}
