// The ratio detail window over a real browser control: the page of INDEB of the demonstration
// company with its three developments, written as Windows-1252 and shown with scripts off,
// its geometry, its print to a PDF file read back with pdftotext, and a missing template.
#include "AmbienteFinestre.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/frmIndici.h"
#include "analysis/frmIndiciDettagli.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Twips.h"
#include "platform/vb/Windows1252.h"
#include "platform/web/Navigatore.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

namespace ix = CalcoloIndici;

class DettaglioIndice : public ::testing::Test {
  protected:
    DettaglioIndice() : a(true) {
        mDittaInLinea::ImpostaVariabile("Indici",
                                        vb::Variante(QStringLiteral("Composizione Impieghi e Fonti")));
        f = a.Apri(frmIndici::Nuova());
        for (long r = 1; r <= f->grdInput0->Rows(); ++r)
            if (f->grdInput0->TextMatrix(r, ix::kSigla) == "INDEB") indeb = r;
    }
    prova::AmbienteFinestre a;
    frmIndici* f = nullptr;
    long indeb = 0;
};

}  // namespace

TEST_F(DettaglioIndice, PaginaConTreSviluppiStampataInPdf) {
    ASSERT_GT(indeb, 0);
    f->grdInput0->Row(indeb);
    f->PreparaDettaglioIndice(indeb, "INDEB");
    EXPECT_EQ(f->grdInput0->TextMatrix(indeb, ix::kSviluppoCalcoli).count("<BR><div"), 3);
    frmIndiciDettagli d(f);
    ASSERT_TRUE(d.Caricata());
    EXPECT_EQ(d.objectName(), "frmIndiciDettagli");
    EXPECT_EQ(d.windowTitle(), "Composizione Impieghi e Fonti - Indice di indebitamento complessivo");
    // The page: Windows-1252, the ratio's texts, three developments, no script.
    QFile file(d.Pagina());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pagina = vb::Windows1252::Decodifica(file.readAll());
    EXPECT_TRUE(d.Pagina().endsWith("/IndiciDettagli.htm"));
    EXPECT_TRUE(pagina.contains("<h1>Indice di indebitamento complessivo</h1>"));
    EXPECT_TRUE(pagina.contains("(349.350 + 561.070) / 1.443.180"));
    EXPECT_TRUE(pagina.contains("0,631"));
    // The rows of the three developments: PCONS 2, PCORR 2, CF 3.
    EXPECT_EQ(pagina.count("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"90%\">    <tr>"),
              7);
    EXPECT_TRUE(pagina.contains("PASSIVITA' CONSOLIDATE<BR>"));
    EXPECT_TRUE(pagina.contains("Passivit&agrave consolidate finanziarie"));
    EXPECT_FALSE(d.html->Vista()->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    // Geometry in twips: the browser above the two buttons on the bottom right.
    d.show();
    EXPECT_TRUE(d.html->AttendiCaricamento());
    EXPECT_EQ(twips::DaPixelX(d.width()), 12285);
    EXPECT_EQ(d.html->geometry(), QRect(0, 0, d.width(), twips::APixelY(7395)));
    EXPECT_EQ(d.cmdStampa->pos(), QPoint(twips::APixelX(11090), twips::APixelY(7520)));
    EXPECT_EQ(d.cmdChiudi->pos(), QPoint(twips::APixelX(9895), twips::APixelY(7520)));
    EXPECT_EQ(d.cmdStampa->text(), "&Stampa");
    EXPECT_EQ(d.cmdChiudi->text(), "&Chiudi");
    // Printed to a PDF file, the page shows the ratio's name.
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = a.anno.cartelle.cartella.file("indeb.pdf");
    stampante.setOutputFileName(pdf);
    ASSERT_TRUE(d.html->Stampa(&stampante));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(testo.contains("Indice di indebitamento complessivo")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("Sviluppo dei calcoli"));
    d.cmdChiudi->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DettaglioIndice, ModelloMancante) {
    ASSERT_GT(indeb, 0);
    f->grdInput0->Row(indeb);
    const QString programma = a.anno.cartelle.programma();
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kProgramma, programma);  // a folder without the template
    const int prima = a.Messaggi().size();
    frmIndiciDettagli d(f);
    EXPECT_FALSE(d.Caricata());
    ASSERT_EQ(a.Messaggi().size(), prima + 1);
    EXPECT_TRUE(a.Messaggi().last().contains("Format.htm")) << a.Messaggi().last().toStdString();
}

TEST_F(DettaglioIndice, PaginaNonScrivibile) {
    ASSERT_GT(indeb, 0);
    f->grdInput0->Row(indeb);
    // A folder in the place of the page: it cannot be written, the message names it.
    const QString pagina = os::CartellaTemporanea() + QStringLiteral("IndiciDettagli.htm");
    QFile::remove(pagina);
    ASSERT_TRUE(QDir().mkpath(pagina));
    const int prima = a.Messaggi().size();
    {
        frmIndiciDettagli d(f);
        EXPECT_FALSE(d.Caricata());
    }
    QDir().rmdir(pagina);
    ASSERT_EQ(a.Messaggi().size(), prima + 1);
    EXPECT_TRUE(a.Messaggi().last().contains("Impossibile mostrare il dettaglio dell'indice"));
    EXPECT_TRUE(a.Messaggi().last().contains("IndiciDettagli.htm")) << a.Messaggi().last().toStdString();
    EXPECT_TRUE(f->isEnabled());
}
