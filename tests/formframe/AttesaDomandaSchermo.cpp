// The wait window and the questions of the work it waits for, on a real X server with a window
// manager: a question asked while the wait window shows, and one asked before its delay has run
// out, stand on top; the button's centre, read from the X server, is the question's window, a
// click there answers it, and the wait window comes back while the work goes on.
#include "formframe/frmAttesa.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Lets events run, as a long work does, until the condition holds (at most ms).
bool finche(const std::function<bool()>& condizione, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!condizione() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condizione();
}

struct AttesaEDomanda : ::testing::Test {
    CartellaProva cartella;
    void TearDown() override {
        frmAttesa::Distruggi();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(AttesaEDomanda, LaDomandaStaSopraELAttesaTornaDopo) {
    SCHERMO_RICHIESTO();
    QWidget principale;
    principale.setWindowTitle(QStringLiteral("Corvane"));
    principale.resize(700, 500);
    ASSERT_TRUE(schermo::Mostra(&principale));
    frmAttesa* attesa = frmAttesa::Istanza();
    const struct {
        const char* quando;
        bool dopoLaComparsa;  // the question comes once the wait window shows, else at once
    } casi[] = {{"con l'attesa sullo schermo", true}, {"prima che l'attesa compaia", false}};
    for (const auto& c : casi) {
        attesa = frmAttesa::Istanza();  // loaded again, as every work's wait is
        attesa->Msg(QStringLiteral("Attendere prego, ripristino in corso..."), false, 2);
        attesa->Show(&principale);
        if (c.dopoLaComparsa) {
            ASSERT_TRUE(finche([&] { return attesa->isVisible(); })) << c.quando;
        }
        // Inside the question's own wait, once the wait window's delay is long past: what lies
        // under the pointer at the centre of "Sì" is the question, and a click there answers it.
        unsigned long sotto = 0, domanda = 0;
        bool attesaVisibile = true;
        QTimer::singleShot(frmAttesa::kRitardoMs * 3, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            QAbstractButton* si = nullptr;
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text().remove(u'&') == QStringLiteral("Sì")) si = b;
            if (!si) return;
            attesaVisibile = attesa->isVisible();
            domanda = schermo::IdX(box);
            sotto = schermo::FinestraSottoIlPuntatore(si->mapToGlobal(si->rect().center()));
            schermo::Clicca(si);
            // A click that reached another window leaves the question open: it is closed here,
            // unanswered, so that the check fails rather than waits for ever.
            QTimer::singleShot(3000, box, [box] { box->reject(); });
        });
        const int risposta = vb::MsgBox(
            QStringLiteral("L'azienda CANTINA esistente sarà sostituita dall'azienda della copia di "
                           "sicurezza.\r\n\r\nSostituire l'azienda CANTINA?"),
            vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, QStringLiteral("Ripristino"), &principale);
        EXPECT_EQ(risposta, vb::vbYes) << c.quando << ": the click on \"Sì\" answered";
        EXPECT_NE(domanda, 0u) << c.quando;
        EXPECT_EQ(sotto, domanda) << c.quando << ": the X server has the question under the pointer, not "
                                  << (sotto == schermo::IdX(attesa) ? "the wait window" : "another window");
        EXPECT_FALSE(attesaVisibile) << c.quando << ": the wait window hides while the question is open";
        // The work goes on after the answer: its wait window comes back.
        EXPECT_TRUE(finche([&] { return attesa->isVisible(); })) << c.quando;
        frmAttesa::Scarica();
        EXPECT_FALSE(attesa->isVisible());
    }
    // A question that comes and goes while no wait is loaded leaves the wait window away.
    QTimer::singleShot(200, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    });
    vb::MsgBox(QStringLiteral("Nessuna attesa"), vb::vbOKOnly, QString(), &principale);
    QTest::qWait(frmAttesa::kRitardoMs * 2);
    EXPECT_FALSE(attesa->isVisible());
}

}  // namespace
