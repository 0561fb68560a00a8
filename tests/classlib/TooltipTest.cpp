// Tooltips: the plain tip's delays, the balloon's title, icon and colours, its place beside the
// control (under it, above it at the screen's bottom, never over it), and one window per object.
#include "classlib/QDTooltip.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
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

TEST(QDTooltip, IlFumettoStaSottoIlCampoSenzaMuovereIlPuntatore) {
    Bersaglio b;
    QDTooltip t;
    t.Style(TTBalloon);
    t.TipText("Valore massimo consentito: 31/12/2020");
    t.Create(b.casella);
    const QPoint puntatore = QCursor::pos();
    t.Show(b.casella);
    EXPECT_TRUE(t.Visibile());
    const QRect campo(b.casella->mapToGlobal(QPoint(0, 0)), b.casella->size());
    EXPECT_EQ(t.Finestra()->ancora(),
              b.casella->mapToGlobal(QPoint(b.casella->width(), b.casella->height())));
    EXPECT_FALSE(t.Finestra()->Sopra());
    EXPECT_GT(t.Finestra()->geometry().top(), campo.bottom()) << "under the field's line";
    EXPECT_EQ(QCursor::pos(), puntatore);
    t.Hide();
    EXPECT_FALSE(t.Visibile());
    t.Show();  // no control: the tip is activated where it was anchored
    EXPECT_TRUE(t.Visibile());
    EXPECT_GT(t.Finestra()->geometry().top(), campo.bottom());
    b.casella->hide();
    t.Show(b.casella);  // a hidden control hides the tip
    EXPECT_FALSE(t.Visibile());
}

// A field at the screen's bottom: the balloon stands above its line, its pointer on the field's
// top edge, and comes back there when shown again; at the screen's right edge the balloon moves
// left with its pointer still on the field's corner.
TEST(QDTooltip, InFondoAlloSchermoIlFumettoStaSopraIlCampo) {
    const QRect schermo = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* dove;
        QPoint posizione;  // of the window, from the screen's bottom-right corner
        bool sopra;
    } casi[] = {{"in fondo", QPoint(-600, -60), true}, {"a destra, in alto", QPoint(-200, 0), false}};
    for (const auto& c : casi) {
        QWidget w;
        w.setWindowFlags(Qt::FramelessWindowHint);
        auto* casella = new QLineEdit(&w);
        casella->setGeometry(10, 20, 150, 24);
        w.setGeometry(schermo.right() + 1 + c.posizione.x(),
                      c.sopra ? schermo.bottom() + 1 + c.posizione.y() : schermo.top(), 180, 50);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QDTooltip t;
        t.Style(TTBalloon);
        t.Title("Inizio esercizio");
        t.Icon(TTIconError);
        t.TipText("Valore massimo consentito: 31/12/2020");
        t.Create(casella);
        t.Show(casella);
        const QRect campo(casella->mapToGlobal(QPoint(0, 0)), casella->size());
        const QRect fumetto = t.Finestra()->geometry();
        EXPECT_EQ(t.Finestra()->Sopra(), c.sopra) << c.dove;
        EXPECT_FALSE(fumetto.intersects(campo)) << c.dove;
        EXPECT_TRUE(schermo.contains(fumetto)) << c.dove;
        if (c.sopra) {
            EXPECT_EQ(t.Finestra()->ancora(), casella->mapToGlobal(QPoint(casella->width(), 0))) << c.dove;
            EXPECT_LT(fumetto.bottom(), campo.top()) << c.dove;
            t.Hide();
            t.Show();
            EXPECT_LT(t.Finestra()->geometry().bottom(), campo.top()) << c.dove;
        } else {
            EXPECT_GT(fumetto.top(), campo.bottom()) << c.dove;
            EXPECT_LT(fumetto.left(), campo.right()) << c.dove << ": moved left to stay on the screen";
        }
    }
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
