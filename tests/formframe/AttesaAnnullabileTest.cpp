// The wait window for work the user may stop: nothing shown for work shorter than the delay;
// past it the tall window with its bar counting the reports and "Annulla", whose press stops
// the work at its next report; unloaded, the window is the plain wait window again.
#include "formframe/frmAttesa.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

struct AttesaAnnullabile : ::testing::Test {
    CartellaProva cartella;
    void TearDown() override {
        frmAttesa::Distruggi();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

TEST_F(AttesaAnnullabile, DopoIlRitardoBarraEAnnullaFermanoIlLavoro) {
    // Work shorter than the delay shows nothing.
    auto breve = frmAttesa::Annullabile(nullptr, "Lettura breve");
    for (int p = 0; p <= 100; p += 10) EXPECT_TRUE(breve(p));
    EXPECT_FALSE(frmAttesa::Caricata() && frmAttesa::Istanza()->isVisible());

    // Longer work: the window comes, its bar follows the reports, Annulla stops the work.
    auto lungo = frmAttesa::Annullabile(nullptr, "Attendere prego, lettura file Xbrl in corso...");
    QThread::msleep(frmAttesa::kRitardoAnnullabileMs + 50);
    ASSERT_TRUE(lungo(40));
    frmAttesa* f = frmAttesa::Istanza();
    ASSERT_TRUE(f->isVisible());
    EXPECT_TRUE(f->cmdAnnulla->isVisible());
    EXPECT_TRUE(f->barProgress->isVisible());
    EXPECT_EQ(f->barProgress->maximum(), 100);
    EXPECT_EQ(f->barProgress->value(), 40);
    EXPECT_LE(f->barProgress->geometry().right(), f->cmdAnnulla->geometry().left()) << "side by side";
    // The press arrives while the work runs: through the event loop its reports let run.
    QTimer::singleShot(0, f->cmdAnnulla, [f] { QTest::mouseClick(f->cmdAnnulla, Qt::LeftButton); });
    int p = 40;
    QElapsedTimer orologio;
    orologio.start();
    while (lungo(p) && orologio.elapsed() < 5000) {
        p = qMin(99, p + 1);
        QThread::msleep(10);
    }
    EXPECT_LT(orologio.elapsed(), 5000) << "the press stopped the work";
    EXPECT_FALSE(lungo(p)) << "stopped stays stopped";

    // Unloaded, the next wait is the plain one.
    frmAttesa::Scarica();
    f->Msg("Attendere prego...", true, 2);
    EXPECT_FALSE(f->cmdAnnulla->isVisibleTo(f));
    EXPECT_EQ(f->barProgress->maximum(), 0) << "a bar that shows activity";
}
