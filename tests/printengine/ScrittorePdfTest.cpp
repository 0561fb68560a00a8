// The PDF writer clsQuickPDF: its units, colours, pages, boxes and lines as drawn, and the
// messages and errors of what the document refuses.
#include "AmbienteStampa.h"

#include "printengine/clsQuickPDF.h"
#include "printengine/mPrinterEngine.h"
#include "tests/maintenance/DiscoPieno.h"

#include <QRegularExpression>

using namespace prova;

namespace {

// A writer on an A4 page in points, with the calls, saved and rasterised at 72 per inch.
QImage disegnato(const std::function<void(clsQuickPDF&)>& chiamate, const QString& file) {
    clsQuickPDF pdf;
    pdf.InitPDFFile(file);
    pdf.BeginPage();
    chiamate(pdf);
    pdf.ClosePDFFile();
    return RasterPdf(file, 1, 72);
}

}  // namespace

TEST(ScrittorePdf, UnitaDiMisura) {
    struct Caso {
        long unita;
        float valore;
        float punti;
    };
    const Caso casi[] = {
        {clsQuickPDF::pdfTwips, 1440, 72},
        {clsQuickPDF::pdfTwips, 2880, 144},
        {clsQuickPDF::pdfMillimeter, 25.4f, 72},
        {clsQuickPDF::pdfCentimeter, 2.54f, 72},
        {clsQuickPDF::pdfInch, 1, 72},
        {clsQuickPDF::pdf72PxInch, 33, 33},
        {7, 1440, 0},
    };
    for (const Caso& c : casi) {
        clsQuickPDF pdf;
        pdf.ScaleMode(c.unita);
        EXPECT_FLOAT_EQ(pdf.ToPoints(c.valore), c.punti) << c.unita;
    }
}

TEST(ScrittorePdf, ColoriPagineRiquadriELinee) {
    Ambiente a;
    const QString tmp = CartellaTemp();
    // Colours are Windows values: 255 red, 16711680 blue; a box of negative height is the same box.
    const QImage img = disegnato(
        [](clsQuickPDF& pdf) {
            pdf.SetColorFill(255);
            pdf.Rectangle(100, 700, 50, -50, clsQuickPDF::Filled);
            pdf.SetColorFill(16711680);
            pdf.Rectangle(200, 700, 50, 50, clsQuickPDF::Filled);
            // Two lines from the one MoveTo point.
            pdf.SetLineWidth(2);
            pdf.MoveTo(100, 500);
            pdf.LineTo(300, 500);
            pdf.LineTo(100, 300);
        },
        tmp + "colori.pdf");
    const int h = img.height();  // 842: y upwards from the bottom edge
    EXPECT_EQ(img.pixel(125, h - 675), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(225, h - 675), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(125, h - 640), qRgb(255, 255, 255));  // the boxes reach down from their point
    EXPECT_LT(qGray(img.pixel(200, h - 500)), 128);
    EXPECT_LT(qGray(img.pixel(100, h - 400)), 128);
    // The first BeginPage uses the document's page, the next ones add pages.
    clsQuickPDF pdf;
    pdf.InitPDFFile(tmp + "pagine.pdf");
    EXPECT_EQ(pdf.BeginPage(), 0);
    EXPECT_EQ(pdf.BeginPage(), 2);
    EXPECT_EQ(pdf.BeginPage(), 3);
    pdf.ClosePDFFile();
    EXPECT_TRUE(Esegui("pdfinfo", {tmp + "pagine.pdf"}).contains(QRegularExpression("Pages:\\s+3\\n")));
    EXPECT_TRUE(a.registro.messaggi.isEmpty()) << s(a.registro.messaggi.join('|'));
}

TEST(ScrittorePdf, MessaggiEdErroriDiCioCheIlDocumentoRifiuta) {
    Ambiente a;
    clsQuickPDF pdf;
    pdf.PaperSize(clsQuickPDF::pdfA3);
    pdf.InitPDFFile("/nessuna/cartella/x.pdf");
    pdf.LoadFont("Corpo", "Arial", clsQuickPDF::pdfBoldItalic);
    pdf.LoadFont("Manca", "Nessuna Faccia", clsQuickPDF::pdfBold);
    EXPECT_FALSE(pdf.LoadImgFromBMPFile("Logo", "/nessuna/cartella/logo.bmp"));
    auto numero = [](const std::function<void()>& f) -> long {
        try {
            f();
        } catch (const vb::Errore& e) {
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(numero([&] { pdf.LoadFont("corpo", "Arial"); }), 457);  // a name is given once, in any case
    EXPECT_EQ(numero([&] { pdf.DrawText(10, 10, "x", "Manca", 10); }), 5);
    EXPECT_EQ(numero([&] { pdf.DrawImg("Logo", 10, 10, 10, 10); }), 5);
    EXPECT_EQ(numero([&] { pdf.DrawText(10, 10, "x", "CORPO", 10); }), 0);
    pdf.ClosePDFFile();
    EXPECT_EQ(
        a.registro.messaggi,
        (QStringList{"Corvane: Errore SetPageSize('') in function InitPDFFile",
                     "Corvane: Il font Nessuna Faccia [Bold] non può essere aggiunto al pdf!",
                     "Corvane: L'immagine /nessuna/cartella/logo.bmp non può essere aggiunta al pdf!",
                     "Corvane: Errore creazione /nessuna/cartella/x.pdf: file o cartella inesistente"}));
}

// A PDF that cannot be written, on a disk that is full or mounted read-only: the message names
// the file and the cause, and the file written before stays as it was.
TEST(ScrittorePdf, UnPdfCheNonSiScriveDiceIlFileELaCausa) {
    for (const auto& c : provacopia::kCasiDisco) {
        SCOPED_TRACE(c.caso);
        Ambiente a;
        const QString cartella = a.cartella.file("stampe/");
        provacopia::DiscoPieno disco(cartella, 4096, c.solaLettura);
        if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
        const QString file = cartella + "bilancio.pdf";
        const QByteArray prima = "%PDF-1.4 la stampa di ieri";
        if (!c.solaLettura) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(prima);
        }
        clsQuickPDF pdf;
        pdf.InitPDFFile(file);
        pdf.BeginPage();
        pdf.LoadFont("Corpo", "Arial");
        // One page of the disk is the old file's: the new one does not fit.
        for (int i = 0; i < 400; ++i)
            pdf.DrawText(10, 10 + i, QString("riga %1 del bilancio").arg(i), "Corpo", 8);
        EXPECT_FALSE(pdf.ClosePDFFile());
        EXPECT_EQ(a.registro.messaggi,
                  QStringList{"Corvane: Errore creazione " + file + ": " + QString::fromUtf8(c.causa)});
        QFile f(file);
        if (c.solaLettura) {
            EXPECT_FALSE(f.exists());
        } else {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), prima) << "the old file kept";
        }
    }
}
