// The preview on a real X server, as the user keeps it open beside the report: the page is on
// the screen, a drop-down menu over it leaves nothing behind, paging and scrolling change what
// the screen shows, and the window it was opened from, clicked, stays under it.
#include "AmbienteStampa.h"

#include "printengine/PEAnteprima.h"
#include "support/SchermoX.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace prova;

namespace {

class AnteprimaSchermo : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        a = std::make_unique<Ambiente>();
        a->servizi->device = peVIDEO;
        finestra.resize(600, 400);
        finestra.show();
        prn = Ambiente::Motore();
        prn->FormParent(&finestra);
        ASSERT_TRUE(prn->IniziaStampa(QStringLiteral("Bilancio")));
        // Two pages of rows, the second one different from the first.
        for (int p = 1; p <= 2; ++p) {
            if (p > 1) prn->NuovaPagina();
            prn->Font().Size = p == 1 ? 14 : 28;
            prn->Font().Bold = true;
            for (int r = 0; r < 12; ++r)
                prn->StampaTesto(QStringLiteral("Pagina %1 riga %2").arg(p).arg(r), 0, 0, 0, true);
            prn->StampaLinea(10, 100, 150, 140, true, 0, 3, 0, 0, 0x0000FF);
        }
        prn->NuovaPagina();
        anteprima = prn->FinestraAnteprima();
        ASSERT_NE(anteprima, nullptr);
        ASSERT_TRUE(schermo::Mostra(anteprima));
        pagina = anteprima->findChild<QWidget*>(QStringLiteral("picAnteprima"));
        ASSERT_NE(pagina, nullptr);
    }
    void TearDown() override {
        if (anteprima) anteprima->close();
        if (prn) prn->ChiudiStampa();
        QApplication::processEvents();
    }
    // The page image as the screen shows it, in the window's coordinates.
    QRect areaPagina() const {
        return QRect(pagina->mapTo(anteprima, QPoint(0, 0)), pagina->size()) &
               QRect(anteprima->findChild<QWidget*>(QStringLiteral("picContenitore"))
                         ->mapTo(anteprima, QPoint(0, 0)),
                     anteprima->findChild<QWidget*>(QStringLiteral("picContenitore"))->size());
    }
    std::unique_ptr<Ambiente> a;
    QWidget finestra;
    std::unique_ptr<QDPrinterEngine> prn;
    PEAnteprima* anteprima = nullptr;
    QWidget* pagina = nullptr;
};

}  // namespace

TEST_F(AnteprimaSchermo, LaPaginaESulloSchermoEIlMenuNonLasciaTracce) {
    EXPECT_TRUE(anteprima->isMaximized());
    const QImage prima = schermo::Attendi(anteprima);
    const QRect area = areaPagina();
    // A white page with the rows' ink and the red box of the page.
    EXPECT_GT(schermo::Quota(prima, area, Qt::white), 0.6)
        << schermo::Conserva(prima, "anteprima").toStdString();
    EXPECT_GT(schermo::Quota(prima, area, Qt::black, 100), 0.005);
    EXPECT_GT(schermo::Quota(prima, area, Qt::red, 60), 0.001);
    // The drop-down of the print button over the page, then gone.
    auto* stampa = anteprima->findChild<QToolButton*>(QStringLiteral("Stampa"));
    ASSERT_NE(stampa, nullptr);
    QMenu* menu = stampa->menu();
    menu->popup(stampa->mapToGlobal(QPoint(0, stampa->height())));
    schermo::Attendi(menu);
    menu->close();
    const QImage dopo = schermo::Attendi(anteprima);
    const schermo::Differenza d = schermo::Confronta(prima, dopo);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " "
                          << schermo::Conserva(dopo, "anteprima-menu").toStdString();
}

TEST_F(AnteprimaSchermo, SfogliareEScorrereCambianoLoSchermo) {
    const QImage uno = schermo::Attendi(anteprima);
    const QRect area = areaPagina();
    QTest::mouseClick(anteprima->findChild<QToolButton*>(QStringLiteral("PaginaSuccessiva")), Qt::LeftButton);
    const QImage due = schermo::Attendi(anteprima);
    EXPECT_EQ(anteprima->NumeroPagina(), 2);
    EXPECT_GT(schermo::Confronta(uno, due, area).pixel, 500)
        << schermo::Conserva(due, "anteprima-due").toStdString();
    // Ten pixels down: the page image moves up by ten pixels on the screen.
    auto* v = anteprima->findChild<QScrollBar*>(QStringLiteral("VScroll"));
    ASSERT_GT(v->maximum(), 10);
    QTest::keyClick(pagina, Qt::Key_Down);
    const QImage giu = schermo::Attendi(anteprima);
    const QRect sotto = area.adjusted(0, 10, 0, 0);
    const QImage spostata = due.copy(sotto);
    const QImage ora = giu.copy(sotto.translated(0, -10));
    EXPECT_EQ(schermo::Confronta(spostata, ora).pixel, 0)
        << schermo::Conserva(giu, "anteprima-giu").toStdString();
}

// The window manager knows the preview's owner, the window it was opened from; a click on that
// window (which waits, disabled, while the job runs) leaves the preview above it.
TEST_F(AnteprimaSchermo, LaFinestraDaCuiSiApreRestaSotto) {
    EXPECT_EQ(schermo::ProprietarioX(anteprima), schermo::IdX(&finestra))
        << schermo::ProprietaX(schermo::IdX(anteprima), "WM_TRANSIENT_FOR").toStdString();
    // The preview beside its opener, over a part of it only.
    anteprima->showNormal();
    QTest::qWait(200);
    const QRect opener = finestra.frameGeometry();
    anteprima->setGeometry(opener.x() + opener.width() / 2, opener.y() + opener.height() / 2, 500, 400);
    schermo::Attendi(anteprima);
    ASSERT_TRUE(schermo::SopraX(anteprima, &finestra));
    const QPoint libero = finestra.mapToGlobal(QPoint(40, 40));
    ASSERT_FALSE(anteprima->frameGeometry().contains(libero));
    ASSERT_TRUE(schermo::CliccaIn(libero));
    QTest::qWait(300);
    EXPECT_TRUE(schermo::SopraX(anteprima, &finestra)) << "after a click on the opener";
    // Brought forward by the window manager (as Alt+Tab does): still under the preview.
    ASSERT_EQ(QProcess::execute("xdotool", {"windowraise", QString::number(schermo::IdX(&finestra))}), 0);
    QTest::qWait(300);
    EXPECT_TRUE(schermo::SopraX(anteprima, &finestra)) << "after raising the opener";
    // The preview keeps the title bar's buttons of a window.
    EXPECT_TRUE(anteprima->windowFlags() & Qt::WindowMinMaxButtonsHint);
}
