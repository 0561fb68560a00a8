// Tooltips: the plain tip's delays, the balloon's title, icon and colours, its anchoring at
// the control's top-right corner, and one window per object.
#include "classlib/QDTooltip.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QTest>

namespace {

int finestreSuggerimento() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "QDTooltip") ++n;
    return n;
}

struct Bersaglio {
    QWidget w;
    QLineEdit* casella = new QLineEdit(&w);
    Bersaglio() {
        w.resize(300, 100);
        casella->setGeometry(20, 30, 150, 24);
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
};

TEST(QDTooltip, ValoriInizialiEProprietaRilette) {
    QDTooltip t;
    EXPECT_EQ(t.DelayTime(), 100);
    EXPECT_EQ(t.VisibleTime(), 5000);
    EXPECT_EQ(t.Style(), TTStandard);
    EXPECT_EQ(t.Icon(), TTNoIcon);
    t.Title("Titolo");
    t.TipText("Testo");
    EXPECT_EQ(t.Title(), "Titolo");
    EXPECT_EQ(t.TipText(), "Testo");
    EXPECT_FALSE(t.Create(nullptr));  // the result carries nothing
    EXPECT_EQ(QDTooltip::ColoreVB(0xC0C0FF), QColor(0xFF, 0xC0, 0xC0));
}

TEST(QDTooltip, IlSuggerimentoCompareDopoLAttesaESparisce) {
    Bersaglio b;
    QDTooltip t;
    t.TipText("F4 = Ricerca");
    t.DelayTime(200);
    t.VisibleTime(400);
    t.Create(b.casella);
    QEvent entra(QEvent::Enter);
    QApplication::sendEvent(b.casella, &entra);
    QTest::qWait(50);
    EXPECT_FALSE(t.Visibile());
    QTRY_VERIFY_WITH_TIMEOUT(t.Visibile(), 3000);
    EXPECT_EQ(t.Finestra()->testo(), "F4 = Ricerca");
    QTRY_VERIFY_WITH_TIMEOUT(!t.Visibile(), 3000);

    QApplication::sendEvent(b.casella, &entra);
    QEvent esce(QEvent::Leave);
    QApplication::sendEvent(b.casella, &esce);  // the mouse went before the delay: no tip
    QTest::qWait(400);
    EXPECT_FALSE(t.Visibile());
}

TEST(QDTooltip, TitoloEIconaSecondoLaRegola) {
    Bersaglio b;
    QDTooltip t;
    t.Style(TTBalloon);
    t.Create(b.casella);
    t.Title("Errore!!!");  // no icon: nothing changes until the next Create
    EXPECT_EQ(t.Finestra()->titolo(), "");
    t.Create(b.casella);
    EXPECT_EQ(t.Finestra()->titolo(), "Errore!!!");
    t.Icon(TTIconError);
    EXPECT_EQ(t.Finestra()->icona(), TTIconError);
    t.BackColor(0xC0C0FF);
    EXPECT_EQ(t.Finestra()->sfondo(), QColor(0xFF, 0xC0, 0xC0));
    t.TipText("Valore minimo consentito: 100");
    EXPECT_EQ(t.Finestra()->testo(), "Valore minimo consentito: 100");
}

TEST(QDTooltip, MostraAllAngoloInAltoADestraSenzaMuovereIlPuntatore) {
    Bersaglio b;
    QDTooltip t;
    t.Style(TTBalloon);
    t.TipText("Messaggio");
    t.Create(b.casella);
    const QPoint puntatore = QCursor::pos();
    t.Show(b.casella);
    EXPECT_TRUE(t.Visibile());
    EXPECT_EQ(t.Finestra()->ancora(), b.casella->mapToGlobal(QPoint(b.casella->width(), 0)));
    EXPECT_EQ(QCursor::pos(), puntatore);
    t.Hide();
    EXPECT_FALSE(t.Visibile());
    t.Show();  // no control: the tip is activated where it was anchored
    EXPECT_TRUE(t.Visibile());
    b.casella->hide();
    t.Show(b.casella);  // a hidden control hides the tip
    EXPECT_FALSE(t.Visibile());
}

TEST(QDTooltip, UnaSolaFinestraPerOggetto) {
    Bersaglio b;
    const int prima = finestreSuggerimento();
    {
        QDTooltip t;
        t.Create(b.casella);
        t.Create(b.casella);
        EXPECT_EQ(finestreSuggerimento(), prima + 1);
        t.Destroy();
        EXPECT_EQ(t.Finestra(), nullptr);
        EXPECT_EQ(finestreSuggerimento(), prima);
        t.Create(b.casella);
    }
    EXPECT_EQ(finestreSuggerimento(), prima);  // released with the object
}

}  // namespace
