// The printer renderer: copies as passes or as the printer's copy count, the page on screen, an
// empty page, a stop in the middle; and one spool through the preview's painter, the printer
// (a QPrinter writing a PDF, margins of 5 mm) and the PDF renderer, with its items at the same
// places from each output's origin.
#include "AmbienteStampa.h"

#include "printengine/CodificaSpool.h"
#include "printengine/DisegnoPagina.h"
#include "printengine/StampanteQt.h"
#include "printengine/mPrinterEngine.h"

#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace prova;
namespace codifica = printengine::codifica;

namespace {

QString font(double punti = 12) {
    return codifica::TestoFont({false, false, false, false, punti, 0, QStringLiteral("Arial")});
}

// A printer of the system stood in for by a QPrinter that writes a PDF file, 5 mm margins.
std::shared_ptr<StampanteQt> stampantePdf(const QString& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    return std::make_shared<StampanteQt>(std::move(printer));
}

QStringList testiPerPagina(const QString& pdf) {
    QStringList testi;
    for (const ParolaPdf& p : ParolePdf(pdf)) testi << QStringLiteral("%1:%2").arg(p.pagina).arg(p.testo);
    return testi;
}

// The box of the pixels darker than mid-grey in a region, or of the blue ones.
QRect inchiostro(const QImage& img, const QRect& regione, bool blu = false) {
    QRect r;
    const QRect area = regione.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (blu ? (qBlue(c) > 200 && qRed(c) < 80) : qGray(c) < 128) r |= QRect(x, y, 1, 1);
        }
    return r;
}

}  // namespace

TEST(UscitaStampante, CopieComePassateOComeCopieDellaStampante) {
    Ambiente a;
    ScriviSpool({{1, font(), codifica::DatoTesto(1440, 720, "Uno")},
                 {2, font(), codifica::DatoTesto(1440, 720, "Due")},
                 {3, font(), codifica::DatoTesto(1440, 720, "Tre")}});
    struct Caso {
        const char* nome;
        long copie;
        bool fascicola;
        int annullaDopo;  // the count read after that page; 0: no Annulla
        QStringList pagine;
        int copieStampante;
        bool stampato;
    };
    const Caso casi[] = {
        {"fascicolate", 2, true, 0, {"1:Uno", "2:Due", "3:Tre", "4:Uno", "5:Due", "6:Tre"}, 1, true},
        {"non fascicolate", 2, false, 0, {"1:Uno", "2:Due", "3:Tre"}, 2, true},
        {"annullate durante pagina 2", 3, true, 1, {"1:Uno", "2:Due"}, 1, false},
    };
    for (const Caso& c : casi) {
        const QString pdf =
            a.cartella.file(QStringLiteral("stampa-%1.pdf").arg(c.copie * 10 + c.fascicola + c.annullaDopo));
        auto stampante = stampantePdf(pdf);
        ImpostaStampanteCorrente(stampante, false);
        auto prn = Ambiente::Motore();
        prn->Orientamento(peVERTICALE);
        prn->NumeroCopie(c.copie);
        prn->FascicolaCopie(c.fascicola);
        PEStampaInCorso w;
        w.Mostra(nullptr);
        PagineFinte pagine;
        pagine.pagine = 3;
        pagine.letto = [&](int letture) {
            if (c.annullaDopo && letture == c.annullaDopo + 1)
                QTest::mouseClick(w.findChild<QPushButton*>("cmdAnnulla"), Qt::LeftButton);
        };
        w.Stampa(pagine, *prn, true);
        EXPECT_FALSE(stampante->DocumentoAperto()) << c.nome;
        EXPECT_EQ(testiPerPagina(pdf), c.pagine) << c.nome;
        EXPECT_EQ(stampante->Copies(), c.copieStampante) << c.nome;
        EXPECT_EQ(prn->Stampato(), c.stampato) << c.nome;
        EXPECT_EQ(stampante->Orientation(), peVERTICALE) << c.nome;
    }
}

TEST(UscitaStampante, LaPaginaCorrenteSolaEUnaPaginaVuota) {
    Ambiente a;
    ScriviSpool({{1, font(), codifica::DatoTesto(1440, 720, "Uno")},
                 {3, font(), codifica::DatoTesto(1440, 720, "Tre")}});
    auto prn = Ambiente::Motore();
    PagineFinte pagine;
    pagine.pagine = 3;
    pagine.pagina = 3;
    {
        PEStampaInCorso w;
        w.Stampa(pagine, *prn, false);
    }
    EXPECT_EQ(a.stampante->Pagine().size(), 1u);
    EXPECT_FALSE(prn->Stampato());
    {
        PEStampaInCorso w;
        w.Stampa(pagine, *prn, true);
    }
    // Page 2 has no rows and comes out empty.
    EXPECT_EQ(a.stampante->Pagine().size(), 4u);
    EXPECT_EQ(a.stampante->DocumentiChiusi(), 2);
    EXPECT_TRUE(a.stampante->Pagine().at(2)->size() < a.stampante->Pagine().at(1)->size());
    EXPECT_TRUE(prn->Stampato());
}

TEST(UscitaStampante, AnteprimaStampanteEPDFMettonoTuttoAlloStessoPosto) {
    Ambiente a;
    AperturaIntercettata apertura;
    QImage figura(96, 48, QImage::Format_RGB32);  // an inch by half an inch
    figura.fill(QColor(0, 0, 255));
    figura.setDotsPerMeterX(3780);
    figura.setDotsPerMeterY(3780);
    const QString png = a.cartella.file("figura.png");
    ASSERT_TRUE(figura.save(png));
    ScriviSpool({{1, font(20), codifica::DatoTesto(1440, 720, "Prova   ")},
                 {1, codifica::FontImmagine(2880, 2160, 0, 0), png},
                 {1, font(20), codifica::DatoTesto(-300, 4320, "Sinistra")}});
    const int dpi = 144;  // two pixels to the point
    const double margine = 5 / 25.4 * dpi;

    // The preview's painter on an image of the printable area.
    QImage anteprima(int(11000 / 10.0), int(16000 / 10.0), QImage::Format_RGB32);
    anteprima.fill(Qt::white);
    {
        LettoreSpool lettore;
        ASSERT_TRUE(lettore.Apri(Spool::Percorso()));
        QPainter p(&anteprima);
        DisegnoPagina(dpi / 1440.0, dpi / 1440.0).Disegna(p, lettore.Pagina(1, true, true));
    }

    // The printer.
    const QString fileStampante = a.cartella.file("stampante.pdf");
    auto stampante = stampantePdf(fileStampante);
    ImpostaStampanteCorrente(stampante, false);
    auto prn = Ambiente::Motore();
    PagineFinte pagine;
    {
        PEStampaInCorso w;
        w.Stampa(pagine, *prn, true);
    }
    const QImage carta = RasterPdf(fileStampante, 1, dpi);

    // The PDF, laid out on the same printer.
    prn->NomeFile(CartellaTemp() + QStringLiteral("stesse.pdf"));
    {
        PEStampaInCorso w;
        w.StampaPDF(pagine, *prn, true, true);
    }
    const QImage pdf = RasterPdf(prn->NomeFile(), 1, dpi);

    // Ink of the first text and of the picture, from each output's origin: the printable
    // area's corner on paper, the page's corner in the PDF; within a point (2 pixels).
    const QPoint origineCarta(qRound(margine), qRound(margine));
    const QRect testo(0, 0, 400, 120), immagine(150, 120, 300, 250);
    const QRect tA = inchiostro(anteprima, testo), tC = inchiostro(carta, testo.translated(origineCarta)),
                tP = inchiostro(pdf, testo);
    const QRect iA = inchiostro(anteprima, immagine, true),
                iC = inchiostro(carta, immagine.translated(origineCarta), true),
                iP = inchiostro(pdf, immagine, true);
    ASSERT_FALSE(tA.isNull());
    ASSERT_FALSE(tC.isNull());
    ASSERT_FALSE(tP.isNull());
    for (const auto& [nome, r] : {std::pair{"carta", tC.translated(-origineCarta)}, std::pair{"pdf", tP}}) {
        EXPECT_NEAR(r.left(), tA.left(), 2) << nome;
        EXPECT_NEAR(r.top(), tA.top(), 2) << nome;
        EXPECT_NEAR(r.width(), tA.width(), 2) << nome;
        EXPECT_NEAR(r.height(), tA.height(), 2) << nome;
    }
    for (const auto& [nome, r] : {std::pair{"anteprima", iA},
                                  std::pair{"carta", iC.translated(-origineCarta)}, std::pair{"pdf", iP}}) {
        EXPECT_NEAR(r.left(), 288, 2) << nome;
        EXPECT_NEAR(r.top(), 216, 2) << nome;
        EXPECT_NEAR(r.width(), 144, 2) << nome;  // the picture's natural size
        EXPECT_NEAR(r.height(), 72, 2) << nome;
    }
    // A negative position starts left of the printable area (15 points, 30 pixels).
    const QRect sinistra = inchiostro(carta, QRect(0, origineCarta.y() + 400, 300, 120));
    ASSERT_FALSE(sinistra.isNull());
    EXPECT_NEAR(sinistra.left(), origineCarta.x() - 30, 3);
}
