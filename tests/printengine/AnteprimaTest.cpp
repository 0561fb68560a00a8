// The preview, offscreen, driven by objectName: zoom by typing and by the mouse, the status
// band while the job spools, page navigation by keys, the output commands through the output
// window, the separator of the separated-values output, and the closing while the report
// writes.
#include "AmbienteStampa.h"

#include "printengine/PEAnteprima.h"
#include "printengine/mPrinterEngine.h"

#include "platform/os/Registro.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace prova;

namespace {

struct Anteprima : ::testing::Test {
    Ambiente a;
    QWidget finestra;
    std::unique_ptr<QDPrinterEngine> prn;

    void SetUp() override {
        a.servizi->device = peVIDEO;
        finestra.resize(400, 300);
        prn = Ambiente::Motore();
        prn->FormParent(&finestra);
    }

    PEAnteprima* anteprima() { return prn->FinestraAnteprima(); }
    template <class T>
    T* figlio(const char* nome) {
        T* w = anteprima()->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    QString banda(int n) {
        return figlio<QLabel>(QStringLiteral("Banda%1").arg(n).toLatin1().constData())->text();
    }

    // A job of the given pages, each with a few rows; left open.
    void pagine(int n, long massimo = 0) {
        ASSERT_TRUE(prn->IniziaStampa(QStringLiteral("Bilancio"), -999, -999, -999, -999, massimo));
        for (int p = 1; p <= n; ++p) {
            if (p > 1) prn->NuovaPagina();
            for (int r = 0; r < 5; ++r)
                prn->StampaTesto(QStringLiteral("Pagina %1 riga %2").arg(p).arg(r), 0, 0, 0, true);
        }
    }
    // Closes the job; the checks run while ChiudiStampa waits for the preview, which they close.
    void chiudiCon(const std::function<void()>& controlli) {
        bool eseguiti = false;
        QTimer::singleShot(0, [&] {
            QCoreApplication::processEvents();  // the toolbars lay out what the last redraw showed
            controlli();
            eseguiti = true;
            anteprima()->close();
        });
        prn->ChiudiStampa();
        EXPECT_TRUE(eseguiti);
        EXPECT_EQ(anteprima(), nullptr);
        EXPECT_TRUE(finestra.isEnabled());
    }
};

}  // namespace

TEST_F(Anteprima, SiApreSulLavoroConLeSueBande) {
    pagine(1);
    PEAnteprima* f = anteprima();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), &finestra);
    EXPECT_TRUE(f->isMaximized());
    EXPECT_EQ(f->windowTitle(), "Anteprima di stampa: Bilancio");
    EXPECT_FALSE(finestra.isEnabled());
    EXPECT_EQ(banda(1), "Zoom (%)");
    EXPECT_EQ(banda(4), "Stampa su: A4 virtuale");
    EXPECT_TRUE(figlio<QToolButton>("Larghezza")->isChecked());
    // A one-page job is shown when it is closed; there is no next page.
    EXPECT_EQ(f->PagineTotali(), 0);
    chiudiCon([&] {
        EXPECT_EQ(banda(3), "Pagina 1 di 1");
        EXPECT_EQ(anteprima()->RighePagina().size(), 5);
        EXPECT_FALSE(figlio<QToolButton>("PaginaSuccessiva")->isEnabled());
        EXPECT_FALSE(figlio<QToolButton>("PaginaFinale")->isEnabled());
        EXPECT_TRUE(figlio<QToolButton>("GeneraPDF")->isVisible());
        EXPECT_FALSE(figlio<QToolButton>("GeneraCSV")->isVisible());
        EXPECT_FALSE(figlio<QToolButton>("GeneraTXT")->isVisible());
    });
}

TEST_F(Anteprima, LoZoomDaTastieraEDalMouse) {
    pagine(1);
    QComboBox* zoom = figlio<QComboBox>("cmbSize");
    QWidget* pagina = figlio<QWidget>("picAnteprima");
    // Typing: every keystroke applies the box; 300 is out of range; a letter is dropped.
    zoom->lineEdit()->clear();
    const struct {
        const char* tasto;
        double zoom;
    } digitati[] = {{"3", 3}, {"0", 30}, {"a", 30}, {"0", 100}};
    for (const auto& d : digitati) {
        QTest::keyClicks(zoom->lineEdit(), QString::fromLatin1(d.tasto));
        EXPECT_DOUBLE_EQ(anteprima()->Zoom(), d.zoom) << d.tasto;
    }
    EXPECT_EQ(zoom->currentText(), "300");
    EXPECT_FALSE(figlio<QToolButton>("Larghezza")->isChecked());

    const struct {
        QString da;
        Qt::MouseButton pulsante;
        double zoom;
    } clic[] = {{"187.5", Qt::LeftButton, 25}, {"200", Qt::LeftButton, 25},    {"25", Qt::RightButton, 100},
                {"18", Qt::RightButton, 100},  {"100", Qt::MiddleButton, 100}, {"50", Qt::LeftButton, 75},
                {"75", Qt::RightButton, 50}};
    for (const auto& c : clic) {
        zoom->setEditText(c.da);
        QTest::mouseClick(pagina, c.pulsante);
        EXPECT_DOUBLE_EQ(anteprima()->Zoom(), c.zoom) << s(c.da);
    }
    // The page image follows the zoom: 50 % of the page box at 100 %.
    EXPECT_EQ(pagina->width(), qRound((11455.2 / 15 + 10) * 0.5));

    // Both fitting buttons pressed: the height wins.
    QTest::mouseClick(figlio<QToolButton>("Larghezza"), Qt::LeftButton);
    QTest::mouseClick(figlio<QToolButton>("Altezza"), Qt::LeftButton);
    QWidget* area = figlio<QWidget>("picContenitore");
    EXPECT_NEAR(anteprima()->Zoom(), area->height() * 100.0 / (16387.2 / 15 + 10), 1e-9);
    EXPECT_EQ(pagina->height(), area->height());
    chiudiCon([] {});
}

TEST_F(Anteprima, LaBandaDellePagineMostraIlProgresso) {
    ASSERT_TRUE(prn->IniziaStampa(QString(), -999, -999, -999, -999, 200));
    prn->StampaTesto(QStringLiteral("Uno"));
    prn->NuovaPagina();
    prn->StampaTesto(QStringLiteral("Due"));
    prn->Contatore(80);
    prn->NuovaPagina();  // the second page ends: the first is drawn
    EXPECT_EQ(banda(3), "Pagina 1 di 2 (40%)");
    EXPECT_EQ(anteprima()->RighePagina().size(), 1);
    QAction* tutto = figlio<QAction>("StampaTutto");
    EXPECT_FALSE(tutto->isEnabled());
    // The body of the print button still prints the pages spooled so far.
    QTest::mouseClick(figlio<QToolButton>("Stampa"), Qt::LeftButton);
    EXPECT_EQ(a.registro.renderer, QStringList{"Stampa tutto=1 pagine=2 pagina=1 copie=1"});
    prn->Contatore(200);
    prn->StampaTesto(QStringLiteral("Tre"));
    prn->NuovaPagina();
    EXPECT_EQ(banda(3), "Pagina 1 di 3");
    EXPECT_TRUE(tutto->isEnabled());
    chiudiCon([] {});
}

TEST_F(Anteprima, ITastiScorronoESfoglianoLePagine) {
    pagine(3);
    chiudiCon([&] {
        QScrollBar* v = figlio<QScrollBar>("VScroll");
        QScrollBar* h = figlio<QScrollBar>("HScroll");
        QWidget* pagina = figlio<QWidget>("picAnteprima");
        ASSERT_GT(v->maximum(), 20);
        QTest::mouseClick(figlio<QToolButton>("PaginaPrecedente"), Qt::LeftButton);  // on page 1: stays
        EXPECT_EQ(anteprima()->NumeroPagina(), 1);
        QTest::keyClick(pagina, Qt::Key_Down);
        EXPECT_EQ(v->value(), 10);
        EXPECT_EQ(pagina->y(), -10);
        QTest::mouseClick(figlio<QToolButton>("PaginaSuccessiva"), Qt::LeftButton);
        EXPECT_EQ(anteprima()->NumeroPagina(), 2);
        EXPECT_EQ(v->value(), 10);  // the new page at the old scroll position
        v->setValue(v->maximum());
        QTest::keyClick(pagina, Qt::Key_Down);  // at the bottom of page 2: page 3 from its top
        EXPECT_EQ(anteprima()->NumeroPagina(), 3);
        EXPECT_EQ(v->value(), 0);
        EXPECT_EQ(anteprima()->RighePagina().value(0).testo, "Pagina 3 riga 0");
        QTest::keyClick(pagina, Qt::Key_Up);  // at the top of page 3: page 2 from its bottom
        EXPECT_EQ(anteprima()->NumeroPagina(), 2);
        EXPECT_EQ(v->value(), v->maximum());
        QTest::keyClick(pagina, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(anteprima()->NumeroPagina(), 1);
        QTest::keyClick(pagina, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(anteprima()->NumeroPagina(), 3);
        // With the focus in the zoom box, Page Up and Page Down turn the pages too, and the zoom
        // stays as it was.
        QComboBox* zoom = figlio<QComboBox>("cmbSize");
        const QString scala = zoom->currentText();
        zoom->lineEdit()->setFocus();
        for (int volta = 0; volta < 4; ++volta)
            QTest::keyClick(zoom->lineEdit(), Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(anteprima()->NumeroPagina(), 1);
        QTest::keyClick(zoom->lineEdit(), Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(anteprima()->NumeroPagina(), 2);
        v->setValue(v->maximum());
        QTest::keyClick(zoom->lineEdit(), Qt::Key_PageDown);  // at the bottom of page 2: page 3
        EXPECT_EQ(anteprima()->NumeroPagina(), 3);
        EXPECT_EQ(zoom->currentText(), scala);
        // Wider than the window: Right with less than a width left goes to the right edge.
        figlio<QComboBox>("cmbSize")->setEditText(QStringLiteral("200"));
        ASSERT_GT(h->maximum(), 0);
        h->setValue(h->maximum() - 10);
        QTest::keyClick(pagina, Qt::Key_Right);
        EXPECT_EQ(h->value(), h->maximum());
        QTest::keyClick(pagina, Qt::Key_Home);
        EXPECT_EQ(h->value(), 0);
        EXPECT_EQ(v->value(), 0);
    });
}

TEST_F(Anteprima, IComandiDiUscitaPassanoDallaFinestraDiStampa) {
    prn->NomeFile(QStringLiteral("Bilancio"));
    prn->GeneraCSV(true);
    pagine(2);
    chiudiCon([&] {
        EXPECT_TRUE(figlio<QToolButton>("GeneraCSV")->isVisible());
        QTest::mouseClick(figlio<QToolButton>("PaginaSuccessiva"), Qt::LeftButton);
        QTest::mouseClick(figlio<QToolButton>("GeneraPDF"), Qt::LeftButton);
        figlio<QAction>("PDFCorrente")->trigger();
        figlio<QAction>("CSVTutto")->trigger();
        figlio<QAction>("StampaCorrente")->trigger();
        EXPECT_EQ(a.registro.renderer, (QStringList{"StampaPDF tutto=1 pagine=2 pagina=2 copie=1",
                                                    "StampaPDF tutto=0 pagine=2 pagina=2 copie=1",
                                                    "StampaCSV tutto=1 pagine=2 pagina=2 copie=1",
                                                    "Stampa tutto=0 pagine=2 pagina=2 copie=1"}));
        // A later output of the job reuses the name of the one before.
        EXPECT_EQ(prn->NomeFile(), CartellaTemp() + "Bilancio.pdf.csv");
        EXPECT_TRUE(anteprima()->isEnabled());
    });
}

TEST_F(Anteprima, IlSeparatoreCSVSiAlterna) {
    prn->GeneraCSV(true);
    pagine(1);
    QMenu* menu = figlio<QMenu>("GeneraCSVMenu");
    QAction* separatore = figlio<QAction>("SeparatoreCSV");
    EXPECT_EQ(anteprima()->SeparatoreCSV(), "\t");
    const QString attesi[] = {"Imposta \",\" come separatore", "Imposta \";\" come separatore",
                              "Imposta \",\" come separatore"};
    const QString scritti[] = {",", ";", ","};
    for (int i = 0; i < 3; ++i) {
        menu->popup(QPoint(0, 0));
        EXPECT_EQ(separatore->text(), attesi[i]) << i;
        menu->hide();
        separatore->trigger();
        os::ValoreRegistro v;
        ASSERT_TRUE(os::Registro().LeggiValore("HKEY_CURRENT_USER\\Software\\Veltrano", "SeparatoreCSV", &v));
        EXPECT_EQ(v.testo, scritti[i]) << i;
    }
    chiudiCon([] {});
}

TEST_F(Anteprima, ChiudereLAnteprimaInterrompeIlReport) {
    ASSERT_TRUE(prn->IniziaStampa());
    int righe = 0;
    for (; righe < 1000 && !prn->StampaInterrotta(); ++righe) {
        prn->StampaTesto(QStringLiteral("Riga %1").arg(righe), 0, 0, 0, true);
        if (righe == 100) QMetaObject::invokeMethod(anteprima(), "close", Qt::QueuedConnection);
    }
    EXPECT_LE(righe, 102);
    EXPECT_FALSE(anteprima()->Aperta());
    prn->ChiudiStampa();  // returns at once: the preview is already closed
    EXPECT_EQ(anteprima(), nullptr);
    EXPECT_TRUE(finestra.isEnabled());
    EXPECT_FALSE(prn->LastError());
}
