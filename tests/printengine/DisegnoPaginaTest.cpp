// The one page painter, on a QImage: a known spool written through the spool's writer, read in
// the preview's order and drawn at 100 % and 200 % (15 and 7.5 twips to the pixel), compared
// by the pixels of regions.
#include "AmbienteStampa.h"

#include "printengine/CodificaSpool.h"
#include "printengine/DisegnoPagina.h"
#include "printengine/Facce.h"
#include "printengine/Unita.h"
#include "printengine/mPrinterEngine.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace prova;
namespace codifica = printengine::codifica;

namespace {

// Writes the rows to a fresh spool (page 1) and reads them back as the preview does.
QList<RigaSpool> spoolDi(const QList<std::pair<QString, QString>>& righe) {
    Spool spool;
    EXPECT_TRUE(spool.Crea(Spool::Percorso(), {}));
    for (const auto& [font, dato] : righe) spool.ScriviRiga(font, dato, 1);
    spool.Chiudi();
    LettoreSpool lettore;
    EXPECT_TRUE(lettore.Apri(Spool::Percorso()));
    return lettore.Pagina(1, true, true);
}

QImage disegna(const QList<RigaSpool>& righe, double zoom) {
    const double scala = zoom / 100.0 / 15.0;  // 15 twips to the pixel at 96 dpi
    QImage img(int(11455 * scala) + 10, int(16387 * scala) + 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    DisegnoPagina(scala, scala).Disegna(p, righe);
    return img;
}

bool scuro(QRgb c) {
    return qGray(c) < 128;
}

// Dark pixels in a rectangle.
int scuri(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (scuro(img.pixel(x, y))) ++n;
    return n;
}

// The bounding box of the dark pixels.
QRect inchiostro(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (scuro(img.pixel(x, y))) r |= QRect(x, y, 1, 1);
    return r;
}

QString fontTesto(double punti) {
    return codifica::TestoFont({false, false, false, false, punti, 0, QStringLiteral("Arial")});
}

QString riquadro(int riempimento, long coloreRiempimento, int spessore = 1) {
    return codifica::FontLinea(true, {riempimento, 0, spessore, coloreRiempimento}, 0);
}

}  // namespace

TEST(DisegnoPagina, UnBoxPienoBiancoCopreIlTestoUnoVuotoNo) {
    Ambiente a;
    // Text from (1440, 1440); a box over it, written before the text: the preview's order
    // draws texts before boxes.
    for (int riempimento : {0, 1}) {
        const QList<RigaSpool> righe = spoolDi({
            {riquadro(riempimento, 0xFFFFFF), codifica::DatoLinea(1300, 1300, 4400, 2000)},
            {fontTesto(12), codifica::DatoTesto(1440, 1440, QStringLiteral("XXXXXX"))},
        });
        ASSERT_EQ(righe.size(), 2);
        EXPECT_EQ(righe[0].tipo, RigaSpool::Tipo::Testo);
        const QImage img = disegna(righe, 100);
        const QRect dentro(1300 / 15 + 2, 1300 / 15 + 2, (4400 - 1300) / 15 - 4, (2000 - 1300) / 15 - 4);
        if (riempimento == 0)
            EXPECT_EQ(scuri(img, dentro), 0);
        else
            EXPECT_GT(scuri(img, dentro), 50);
        // The outline is drawn either way.
        EXPECT_GT(scuri(img, QRect(1300 / 15 - 1, 1300 / 15 - 1, (4400 - 1300) / 15, 3)), 150) << riempimento;
    }
}

TEST(DisegnoPagina, LaLarghezzaDellaLineaEInPixelAOgniZoom) {
    Ambiente a;
    const QList<RigaSpool> righe = spoolDi({
        {codifica::FontLinea(false, {1, 0, 3, 0}, 0), codifica::DatoLinea(720, 1440, 2880, 1440)},
    });
    for (double zoom : {100.0, 200.0}) {
        const QImage img = disegna(righe, zoom);
        const double scala = zoom / 100.0 / 15.0;
        const int x = int(1800 * scala);
        int spessore = 0;
        for (int y = 0; y < img.height(); ++y)
            if (scuro(img.pixel(x, y))) ++spessore;
        EXPECT_EQ(spessore, 3) << zoom;
        const QRect r = inchiostro(img);
        EXPECT_EQ(r.left(), unita::ArrotondaPari(720 * scala)) << zoom;
        EXPECT_EQ(r.center().y(), unita::ArrotondaPari(1440 * scala)) << zoom;
    }
}

TEST(DisegnoPagina, A200PerCentoPosizioniEDimensioniRaddoppiano) {
    Ambiente a;
    const QList<RigaSpool> righe =
        spoolDi({{fontTesto(12), codifica::DatoTesto(1440, 2160, QStringLiteral("Prova"))}});
    const QRect cento = inchiostro(disegna(righe, 100));
    const QRect duecento = inchiostro(disegna(righe, 200));
    ASSERT_FALSE(cento.isEmpty());
    EXPECT_NEAR(duecento.left(), 2 * cento.left(), 2);
    EXPECT_NEAR(duecento.top(), 2 * cento.top(), 2);
    EXPECT_NEAR(duecento.width(), 2 * cento.width(), 3);
    EXPECT_NEAR(duecento.height(), 2 * cento.height(), 3);
    // The text's line has its top at y: the baseline lies an ascent below it.
    QImage img(10, 10, QImage::Format_RGB32);
    QFont f = FontQt(QStringLiteral("Arial"), 12 * 20.0 / 15.0 * 72.0 / img.logicalDpiY(), false, false,
                     false, false);
    const QFontMetricsF m(f, &img);
    EXPECT_NEAR(cento.top(), 2160 / 15.0 + m.ascent() - m.capHeight(), 1.5);
    EXPECT_NEAR(cento.left(), 1440 / 15.0, 2);
}

TEST(DisegnoPagina, UnaPaginaVuotaEBiancaERigheGuasteSiSaltano) {
    Ambiente a;
    EXPECT_TRUE(inchiostro(disegna({}, 100)).isEmpty());
    QImage figura(96, 48, QImage::Format_RGB32);
    figura.fill(Qt::black);
    figura.setDotsPerMeterX(3780);
    figura.setDotsPerMeterY(3780);
    const QString file = CartellaTemp() + "figura.QD";
    ASSERT_TRUE(figura.save(file, "PNG"));
    const QList<RigaSpool> righe = spoolDi({
        {codifica::FontImmagine(1500, 1500, 0, 0), file},                         // natural size
        {codifica::FontImmagine(6000, 6000, 0, 0), CartellaTemp() + "manca.QD"},  // missing: skipped
        {QStringLiteral("0000xx,xx0000000000Arial"), QStringLiteral("000100000100Rotta")},  // malformed
        {QStringLiteral("LINE:10000010000000000"), QStringLiteral("000100")},               // malformed
    });
    EXPECT_EQ(righe.size(), 2);
    const QImage img = disegna(righe, 100);
    EXPECT_EQ(inchiostro(img), QRect(100, 100, 96, 48));
    EXPECT_EQ(inchiostro(disegna(righe, 200)), QRect(200, 200, 192, 96));
}
