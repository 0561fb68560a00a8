// The wait window on a real X server: it comes on the screen with its message already painted
// once a long work has lasted a moment, and the window it belongs to keeps repainting after it
// goes.
#include "formframe/frmAttesa.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

namespace {

// The long work: it lets events run now and then, until the window is on the screen.
bool lavoroLungo(frmAttesa* f) {
    return QTest::qWaitFor([f] { return f->isVisible(); }, 10000);
}

class Attesa : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        principale.showMaximized();
        ASSERT_TRUE(schermo::Mostra(&principale));
    }
    // The window goes with its case, its page with it: no event loop runs after the last case.
    void TearDown() override {
        frmAttesa::Distruggi();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CartellaProva prova;
    frmMain principale;
};

TEST_F(Attesa, IlMessaggioEGiaSulloSchermoQuandoLaFinestraCompare) {
    frmAttesa* attesa = frmAttesa::Istanza();
    attesa->Msg(QStringLiteral("Attendere prego, creazione ditta di prova in corso..."));
    attesa->Show(&principale);
    ASSERT_TRUE(lavoroLungo(attesa));
    // The work goes on letting no event run: what the screen shows now is what the user reads.
    const QImage subito = schermo::Afferra(attesa);
    const QImage poi = schermo::Attendi(attesa, 1500);
    const QRect testo(0, 0, subito.width(), subito.height() * 3 / 8);  // the moving bar lies below
    EXPECT_GT(schermo::Quota(poi, testo, Qt::black, 90), 0.01)
        << schermo::Conserva(poi, "attesa-poi").toStdString();
    const schermo::Differenza d = schermo::Confronta(subito, poi, testo, 24);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " "
                          << schermo::Conserva(subito, "attesa-subito").toStdString();
    // Centred on its owner.
    EXPECT_LE((attesa->frameGeometry().center() - principale.frameGeometry().center()).manhattanLength(), 40);
}

TEST_F(Attesa, LaFinestraProprietariaSiRidisegnaDopo) {
    frmAttesa::Istanza()->Msg(QStringLiteral("Attendere prego"));
    frmAttesa::Istanza()->Show(&principale);
    ASSERT_TRUE(lavoroLungo(frmAttesa::Istanza()));
    frmAttesa::Scarica();
    const QImage prima = schermo::Attendi(&principale);
    QMenu menu;
    for (int i = 0; i < 8; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
    menu.popup(principale.mapToGlobal(QPoint(20, 40)));
    schermo::Attendi(&menu);
    menu.close();
    const QImage dopo = schermo::Attendi(&principale);
    const schermo::Differenza d = schermo::Confronta(prima, dopo);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " "
                          << schermo::Conserva(dopo, "attesa-proprietaria").toStdString();
}

}  // namespace
