// The scroll bar as the windows draw it: what a person takes for the thumb (the darker of the
// track's two colours) stands at the top while the list shows its first rows and at the bottom
// at its end.
#include "platform/vb/StileFinestre.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

TEST(StileFinestre, IlCursoreDellaBarraStaDoveStaLElenco) {
    std::unique_ptr<QStyle> stile(vb::CreaStileFinestre(QStyleFactory::create(QStringLiteral("Fusion"))));
    QScrollBar barra(Qt::Vertical);
    barra.setStyle(stile.get());
    barra.setRange(0, 100);
    barra.setPageStep(40);
    barra.resize(17, 300);
    const int freccia = stile->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &barra) + 2;
    const struct {
        int valore;
        double da, a;
    } casi[] = {{0, 0.0, 0.3}, {50, 0.35, 0.65}, {100, 0.7, 1.0}};
    for (const auto& c : casi) {
        barra.setValue(c.valore);
        const double p = schermo::PosizioneCursore(barra.grab().toImage(), Qt::Vertical, freccia);
        EXPECT_GE(p, c.da) << c.valore;
        EXPECT_LE(p, c.a) << c.valore;
    }
    // Nothing to scroll: no thumb.
    barra.setRange(0, 0);
    EXPECT_EQ(schermo::PosizioneCursore(barra.grab().toImage(), Qt::Vertical, freccia), -1);
}
