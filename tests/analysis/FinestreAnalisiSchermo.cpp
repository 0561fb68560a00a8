// The statement and ratio windows, which a user keeps open while reading the figures, on a real
// X server: the lines with their colours are on the screen, an overtyped amount shows in red
// and only the cells that change are drawn again, and a menu or a tooltip closed over the
// window leaves nothing behind.
#include "AmbienteFinestre.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/frmIndici.h"
#include "analysis/frmStatoPatrimonialeFinanziario.h"
#include "archive/mDittaInLinea.h"
#include "support/SchermoX.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolTip>

namespace {

using P = ProspettoRiclassificato;

// The environment is held by pointer because it is built in SetUp, after the screen check, and not
// with the fixture itself. The helpers that use it can run only from a test body.
class SchermoAnalisi : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        a = std::make_unique<prova::AmbienteFinestre>(true);
        QApplication::setCursorFlashTime(0);  // a blinking caret is no repaint
    }
    // A template because it reads qdExplorerBar1 from the concrete window class. It returns once
    // the bar's input card number is no longer 255, waiting at most 5 seconds. The expectations do
    // not stop the test, so the window comes back even when one of them fails.
    template <class T>
    T* Pronta(T* w) {
        a->finestre << w;
        EXPECT_TRUE(schermo::Mostra(w));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        return w;
    }
    // popup() returns at once, unlike exec(), so the menu can be waited for and closed from here.
    // It opens at mid-width, 80 pixels down, over the window's content.
    void MenuSopra(QWidget* w) {
        QMenu menu;
        for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
        menu.popup(w->mapToGlobal(QPoint(w->width() / 2, 80)));
        schermo::Attendi(&menu);
        menu.close();
    }
    // A cell's rectangle in the window's coordinates.
    static QRect Cella(QWidget* w, qdGriglia::GrigliaDati* g, long riga, long colonna) {
        // Only the corner is translated from grid to window coordinates; the size is the same in
        // both. The window's images are measured with this rectangle.
        return QRect(g->mapTo(w, g->RettangoloCella(riga, colonna).topLeft()),
                     g->RettangoloCella(riga, colonna).size());
    }
    // Looks the code up in column 1, with rows counted from 1. A code not found gives row 1 and no
    // failure.
    static long Riga(qdGriglia::GrigliaDati* g, const QString& codice) {
        for (long r = 1; r <= g->Rows(); ++r)
            if (g->TextMatrix(r, 1) == codice) return r;
        return 1;
    }
    std::unique_ptr<prova::AmbienteFinestre> a;
};

TEST_F(SchermoAnalisi, ProspettoSiVedeEUnImportoModificatoDiventaRosso) {
    auto* w = Pronta(new frmStatoPatrimonialeFinanziario);
    auto* g = w->grdInput0;
    const QImage prima = schermo::Attendi(w);
    const long imm = Riga(g, "I-IMM"), af = Riga(g, "AF"), ci = Riga(g, "CI");
    // Glyphs fill little of a cell, so just over 1% of blue is enough here, while the background
    // checks below ask for more than half.
    EXPECT_GT(schermo::Quota(prima, Cella(w, g, af, P::kDescrizione), QColor(0, 0, 255), 100), 0.01)
        << "the line of level 1 is blue: " << schermo::Conserva(prima, "prospetto").toStdString();
    EXPECT_GT(schermo::Quota(prima, Cella(w, g, af, P::kAnnoAttuale), QColor(242, 242, 242), 4), 0.5)
        << "the amounts of a total are on grey";
    EXPECT_GT(schermo::Quota(prima, Cella(w, g, imm, P::kAnnoAttuale), Qt::white, 4), 0.5)
        << "the amounts of the input year are on white";

    MenuSopra(w);
    const QImage dopoMenu = schermo::Attendi(w);
    const schermo::Differenza m = schermo::Confronta(prima, dopoMenu);
    EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                          << schermo::Conserva(dopoMenu, "prospetto-menu").toStdString();

    // An amount typed over the intangible assets: red on the screen, the totals drawn again,
    // the previous year's column untouched.
    g->setFocus();
    // The row is chosen before Return, which opens the editor on the current row.
    g->Row(imm);
    QTest::keyClick(g, Qt::Key_Return);
    auto* editore = w->findChild<QLineEdit*>("grdInput0TextBox3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editore && editore->isVisible(); }));
    // The old amount is selected so that the typed digits replace it instead of joining it.
    editore->selectAll();
    QTest::keyClicks(editore, "999999");
    QTest::keyClick(editore, Qt::Key_Return);
    // The image is taken only after the editor has gone, otherwise it would still cover the cell
    // being measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editore->isVisible(); }));
    const QImage modificata = schermo::Attendi(w);
    EXPECT_GT(schermo::Quota(modificata, Cella(w, g, imm, P::kAnnoAttuale), QColor(255, 0, 0), 100), 0.01)
        << schermo::Conserva(modificata, "prospetto-rosso").toStdString();
    EXPECT_GT(schermo::Confronta(prima, modificata, Cella(w, g, ci, P::kAnnoAttuale)).pixel, 0)
        << "CI follows";
    // The input went into the current year, so not one pixel of the same total may differ in the
    // other column.
    EXPECT_EQ(schermo::Confronta(prima, modificata, Cella(w, g, ci, P::kAnnoPrecedente)).pixel, 0);
}

TEST_F(SchermoAnalisi, IndiciSiVedonoEIlSuggerimentoNonLasciaTracce) {
    // The group is set before the window is created, since the window opens on the group named by
    // this variable.
    mDittaInLinea::ImpostaVariabile("Indici", vb::Variante(QStringLiteral("Indici di Redditività")));
    auto* w = Pronta(frmIndici::Nuova());
    auto* g = w->grdInput0;
    // Riga needs loaded rows, so the wait comes before the lookup of "Roe".
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Righe() > 0; }));
    const QImage prima = schermo::Attendi(w);
    const long roe = Riga(g, "Roe");
    EXPECT_GT(schermo::Quota(prima, Cella(w, g, roe, CalcoloIndici::kDescrizione), Qt::black, 120), 0.01)
        << "the ratio's name is drawn: " << schermo::Conserva(prima, "indici").toStdString();
    const QRect icona = Cella(w, g, roe, CalcoloIndici::kIcona);
    EXPECT_TRUE(QRect(QPoint(0, 0), prima.size()).contains(icona)) << "the details icon is on the screen";
    EXPECT_GT(schermo::Quota(prima, Cella(w, g, roe, CalcoloIndici::kIndiceAttuale), Qt::black, 120), 0.01)
        << "the value is drawn";
    // The tooltip of a value, shown and hidden again, leaves the window as it was.
    const QPoint sopra =
        g->RettangoloCella(roe, CalcoloIndici::kIndiceAttuale).center() - g->viewport()->pos();
    // Mouse positions are relative to the viewport, hence the viewport's offset taken off the
    // cell's centre above.
    QTest::mouseMove(g->viewport(), sopra);
    // The text shows the division behind the value: 207.770 / 532.760 * 100 is about 39.
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->toolTip() == "207.770 / 532.760 * 100"; }));
    // The help event is sent directly, so the test does not depend on the hover delay.
    QHelpEvent aiuto(QEvent::ToolTip, sopra, g->viewport()->mapToGlobal(sopra));
    QApplication::sendEvent(g->viewport(), &aiuto);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "207.770 / 532.760 * 100");
    QToolTip::hideText();
    QTest::mouseMove(g->viewport(), QPoint(2, 2));
    // hideText() hides the tooltip after a short delay, so the last image must wait until it is
    // really gone.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    const QImage dopo = schermo::Attendi(w);
    const schermo::Differenza d = schermo::Confronta(prima, dopo);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " "
                          << schermo::Conserva(dopo, "indici-suggerimento").toStdString();
}

}  // namespace
