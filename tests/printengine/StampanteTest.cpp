// The printer object: the virtual A4's geometry in both orientations, the style values it
// refuses, text measures, and a job printed live on a QPrinter (a PDF file standing in for a
// CUPS queue), read back with pdftotext and pdfinfo.
#include "AmbienteStampa.h"

#include "printengine/StampanteQt.h"
#include "printengine/Unita.h"
#include "printengine/mPrinterEngine.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

using namespace prova;

namespace {

QString esegui(const QString& programma, const QStringList& argomenti) {
    QProcess p;
    p.start(programma, argomenti);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Stampante, LA4VirtualeHaQuattroMillimetriNonStampabiliPerLato) {
    StampanteVirtuale a4;
    EXPECT_EQ(a4.Dpi(), 600);
    EXPECT_EQ(unita::Mm(a4.Width()), 210);
    EXPECT_EQ(unita::Mm(a4.Height()), 297);
    EXPECT_EQ(unita::Mm(a4.ScaleWidth()), 202);
    EXPECT_EQ(unita::Mm(a4.ScaleHeight()), 289);
    EXPECT_EQ(unita::Mm(a4.PixelATwips(a4.PhysicalOffsetX())), 4);
    EXPECT_EQ(unita::Mm(a4.PixelATwips(a4.PhysicalOffsetY())), 4);
    a4.Orientation(peORIZZONTALE);
    EXPECT_EQ(unita::Mm(a4.Width()), 297);
    EXPECT_EQ(unita::Mm(a4.ScaleHeight()), 202);
    // Style values the printer does not know are refused, and the old value stays.
    for (auto imposta : {+[](Stampante& s) { s.DrawStyle(7); }, +[](Stampante& s) { s.FillStyle(8); },
                         +[](Stampante& s) { s.DrawWidth(0); }}) {
        try {
            imposta(a4);
            ADD_FAILURE() << "valore accettato";
        } catch (const vb::Errore& e) {
            EXPECT_EQ(e.Number(), 380);
        }
    }
    EXPECT_EQ(a4.DrawStyle(), 0);
    EXPECT_EQ(a4.FillStyle(), 1);
    EXPECT_EQ(a4.DrawWidth(), 1);
    // A text of two lines is as high as two lines and as wide as the wider.
    EXPECT_DOUBLE_EQ(a4.TextHeight(QStringLiteral("a\r\nb")), 2 * a4.TextHeight(QStringLiteral("a")));
    EXPECT_DOUBLE_EQ(a4.TextWidth(QStringLiteral("ab\r\nabcd")), a4.TextWidth(QStringLiteral("abcd")));
    // The faces of the reports measure as their metric-compatible stand-ins.
    a4.Font().Name = QStringLiteral("Arial");
    const double arial = a4.TextWidth(QStringLiteral("Bilancio al 31/12/2023"));
    a4.Font().Name = QStringLiteral("Liberation Sans");
    EXPECT_DOUBLE_EQ(a4.TextWidth(QStringLiteral("Bilancio al 31/12/2023")), arial);
}

TEST(Stampante, UnLavoroSuQPrinterStampaLePagineMentreVengonoScritte) {
    Ambiente a;
    a.servizi->device = peSTAMPANTE;
    const QString pdf = a.cartella.file("stampa.pdf");
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    ImpostaStampanteCorrente(std::make_shared<StampanteQt>(std::move(printer)), false);

    auto prn = Ambiente::Motore();
    prn->InizioTestata();
    prn->StampaTesto(QStringLiteral("Pagina [.PAGINA.]"));
    prn->StampaLinea(0, 8, 100, 8, true, 0, 1, 0, 0, 0xC0C0C0);
    prn->FineTestata();
    ASSERT_TRUE(prn->IniziaStampa(QString(), 20, 20, 20, 20));
    EXPECT_EQ(prn->MargineSin(), 15);
    prn->StampaTesto(QStringLiteral("Stato patrimoniale"), peDEFAULT, 0, 0, true);
    prn->NuovaPagina();
    prn->StampaTesto(QStringLiteral("Conto economico"), peDEFAULT, 0, 0, true);
    prn->NuovaPagina();  // the last call: no empty page comes of it
    EXPECT_FALSE(prn->LastError()) << s(prn->LastError().Description);
    prn->ChiudiStampa();
    ImpostaStampanteCorrente(nullptr, false);

    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(esegui("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\n")));
    const QString testo = esegui("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(testo.contains("PAGINA 1")) << s(testo);
    EXPECT_TRUE(testo.contains("PAGINA 2"));
    EXPECT_TRUE(testo.contains("Stato patrimoniale"));
    EXPECT_TRUE(testo.contains("Conto economico"));
    EXPECT_LT(testo.indexOf("Stato patrimoniale"), testo.indexOf("PAGINA 2"));
}
