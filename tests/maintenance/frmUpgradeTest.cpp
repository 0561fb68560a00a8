// The what's-new window: its layout, the deletion of the pages when the box is ticked
// (however the window is closed), the page shown, and its printing to a PDF printer.
#include "archive/TabellaPercorsi.h"
#include "maintenance/guide/frmUpgrade.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Each side is converted with its own axis's factor, so geometry in pixels can be compared with a
// layout in twips. Widgets sit on whole pixels, so the values come back rounded: at 15 twips a
// pixel, a left edge asked for at 7760 lands on pixel 517 and reads 7755.
QRect inTwips(const QRect& r) {
    return QRect(twips::DaPixelX(r.x()), twips::DaPixelY(r.y()), twips::DaPixelX(r.width()),
                 twips::DaPixelY(r.height()));
}

// The program folder is registered in TabellaPercorsi's static state, so it is set before a window
// is built and cleared after each test. The folder holds the two pages that closing the window
// with the box ticked deletes.
class Novita : public ::testing::Test {
  protected:
    void SetUp() override {
        programma = prova.file("programma/");
        TabellaPercorsi::ImpostaCartellaProgramma(programma);
        prova.scrivi("programma/CorvaneLASTUPGRADE.HTM",
                     "<html><head><meta charset=\"utf-8\"><title>Novità</title></head>"
                     "<body><h1>Novità della versione di prova</h1><p>Pagina stampata.</p></body></html>");
        prova.scrivi("programma/CorvaneUPGRADE.HTM", "<html><body>Storico</body></html>");
    }
    // googletest destroys the fixture's members after this call, so the table is emptied while the
    // folder it names still belongs to prova.
    void TearDown() override { TabellaPercorsi::Svuota(); }
    bool esiste(const char* nome) { return QFile::exists(programma + QString::fromLatin1(nome)); }

    CartellaProva prova;
    QString programma;
};

TEST_F(Novita, DisposizioneDeiControlli) {
    // In twips, before any rounding: the page leaves a strip of 600 at the bottom (5370 - 4770).
    // With buttons 1095 wide, "&Chiudi" ends at 8855, 100 from the right edge, and "&Stampa" ends
    // at 7660, 100 before "&Chiudi".
    const frmUpgrade::Disposizione d = frmUpgrade::Disponi(8955, 5370);
    EXPECT_EQ(d.html, QRect(0, 0, 8955, 4770));
    EXPECT_EQ(d.chkVisualizza.topLeft(), QPoint(2250, 4970));
    EXPECT_EQ(d.cmdChiudi.topLeft(), QPoint(7760, 4895));
    EXPECT_EQ(d.cmdStampa.topLeft(), QPoint(6565, 4895));

    frmUpgrade f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Novità aggiornamento");
    EXPECT_EQ(inTwips(f.rect()), QRect(0, 0, 8955, 5370));
    EXPECT_EQ(inTwips(f.html->geometry()), QRect(0, 0, 8955, 4770));
    EXPECT_EQ(inTwips(f.cmdChiudi->geometry()), QRect(7755, 4890, 1095, 375));
    // Rounding goes to the nearest pixel, so it can also move a control right: 6565 is 437.67
    // pixels, becomes 438 and reads 6570.
    EXPECT_EQ(inTwips(f.cmdStampa->geometry()), QRect(6570, 4890, 1095, 375));
    EXPECT_EQ(inTwips(f.chkVisualizza->geometry()), QRect(2250, 4965, 4455, 255));
    EXPECT_EQ(f.cmdStampa->text(), "&Stampa");
    EXPECT_EQ(f.cmdChiudi->text(), "&Chiudi");
    EXPECT_EQ(f.chkVisualizza->text(), "Non mostrare al prossimo avvio");
    EXPECT_FALSE(f.chkVisualizza->isChecked());
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The page loads in the background, so its address and title are compared after the wait.
    EXPECT_TRUE(f.html->AttendiCaricamento());
    EXPECT_EQ(f.html->Indirizzo(), QUrl::fromLocalFile(programma + "CorvaneLASTUPGRADE.HTM"));
    EXPECT_EQ(f.html->Titolo(), "Novità");
}

TEST_F(Novita, LaCasellaSpuntataCancellaLePagineComunqueSiChiuda) {
    const struct {
        bool spuntata;
        bool conChiudi;     // "&Chiudi", else the close box
        bool senzaSeconda;  // "CorvaneUPGRADE.HTM" missing
        bool restano;
    } casi[] = {
        {false, true, false, true},  {false, false, false, true}, {true, true, false, false},
        {true, false, false, false}, {true, true, true, false},
    };
    for (const auto& c : casi) {
        // googletest has already run SetUp once; running it again for each case puts back the
        // pages the previous case may have deleted.
        SetUp();
        if (c.senzaSeconda) QFile::remove(programma + "CorvaneUPGRADE.HTM");
        {
            frmUpgrade f;
            f.show();
            if (c.spuntata) QTest::mouseClick(f.chkVisualizza, Qt::LeftButton);
            if (c.conChiudi)
                QTest::mouseClick(f.cmdChiudi, Qt::LeftButton);
            else
                f.close();
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(esiste("CorvaneLASTUPGRADE.HTM"), c.restano) << c.spuntata << c.conChiudi;
            EXPECT_FALSE(c.senzaSeconda && esiste("CorvaneUPGRADE.HTM"));
            // With the box unticked the second page stays, unless the case itself removed it. The
            // last case shows that its absence does not keep the first page from being deleted.
            EXPECT_EQ(esiste("CorvaneUPGRADE.HTM"), c.restano && !c.senzaSeconda);
        }
        // A second closing (the window's end) changes nothing more.
        EXPECT_EQ(esiste("CorvaneLASTUPGRADE.HTM"), c.restano);
    }
}

TEST_F(Novita, StampaSuUnaStampantePdf) {
    frmUpgrade f;
    f.show();
    ASSERT_TRUE(f.html->AttendiCaricamento());
    const QString pdf = prova.file("novita.pdf");
    // The output goes to a file, set before the click because printing starts inside it.
    f.Stampante().setOutputFormat(QPrinter::PdfFormat);
    f.Stampante().setOutputFileName(pdf);
    bool dialogo = false;
    // The click below does not return until the modal dialog is closed, so the answer is queued
    // first and runs from an event loop entered during the click.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); },
                              5000);
        // The wait's result is dropped, so the dialog is looked up again; after a timeout the cast
        // gives null and dialogo stays false.
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            dialogo = true;
            d->accept();
        }
    });
    QTest::mouseClick(f.cmdStampa, Qt::LeftButton);
    EXPECT_TRUE(dialogo) << "the print dialog comes first";
    // The file may be written after the click returns. A missing file has size 0, so one condition
    // covers both "not yet there" and "still empty".
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(pdf).size() > 0; }, 20000));
    QProcess p;
    // Needs the pdftotext tool on the path; "-" sends the text to standard output. If it cannot
    // start, the wait below fails.
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(testo.contains("Novità della versione di prova")) << testo.toStdString();

    // Cancelling the dialog prints nothing.
    QFile::remove(pdf);
    QTimer::singleShot(0, [] {
        (void)QTest::qWaitFor([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); },
                              5000);
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    // Called directly rather than through the button, to read the result: false when the dialog is
    // rejected.
    EXPECT_FALSE(f.Stampa());
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
