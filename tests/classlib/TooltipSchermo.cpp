// The field check's balloon on a real X server without a compositing window manager (openbox
// alone, as many desktops run): what lies around its rounded corners and its pointer is the window
// beneath, never a black box, and its body shows its own background.
#include "classlib/QDTooltip.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

TEST(FumettoSchermo, AttornoAgliAngoliSiVedeLaFinestraSotto) {
    SCHERMO_RICHIESTO();
    QWidget sotto;
    sotto.setAutoFillBackground(true);
    QPalette p = sotto.palette();
    p.setColor(QPalette::Window, Qt::white);
    sotto.setPalette(p);
    sotto.setGeometry(100, 100, 500, 300);
    ASSERT_TRUE(schermo::Mostra(&sotto));

    QDTooltipFinestra fumetto(true);
    fumetto.Imposta("Attenzione", TTIconWarning, "La data non è valida: scrivere gg/mm/aaaa.", Qt::black,
                    QColor(255, 255, 225));
    fumetto.MostraA(sotto.mapToGlobal(QPoint(150, 100)), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fumetto));
    schermo::Attendi(&fumetto);
    const QRect r = fumetto.frameGeometry();
    const QImage area = schermo::AfferraArea(r);
    // the top corners, outside the rounding and beside the pointer, show the white window
    for (const QPoint angolo : {QPoint(0, 10), QPoint(r.width() - 1, 10), QPoint(r.width() - 1, 0)})
        EXPECT_GT(qGray(area.pixel(angolo)), 200)
            << angolo.x() << "," << angolo.y() << " " << schermo::Conserva(area, "fumetto").toStdString();
    const QRect corpo(10, 20, r.width() - 20, r.height() - 30);
    EXPECT_GT(schermo::Quota(area, corpo, QColor(255, 255, 225), 12), 0.5)
        << schermo::Conserva(area, "fumetto").toStdString();
}

// The screen checks' environment arrives whole (cmake/Corvane.cmake), the X server's platform
// set by tests/support/server-x.sh.
TEST(AmbienteSchermo, OgniImpostazioneArriva) {
    SCHERMO_RICHIESTO();
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) GTEST_SKIP() << "not run by CTest";
    EXPECT_EQ(qgetenv("QT_FONT_DPI"), "96");
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
    EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), "0");
    EXPECT_EQ(qgetenv("LC_ALL"), "C.UTF-8");
}

// A balloon that spreads over the next field does not take the click meant for that field: the
// pointer goes through to it, and the keys follow.
TEST(FumettoSchermo, IlClicPassaAlCampoSotto) {
    SCHERMO_RICHIESTO();
    QWidget finestra;
    finestra.setGeometry(100, 100, 500, 200);
    auto* primo = new QLineEdit(&finestra);
    primo->setGeometry(20, 20, 100, 24);
    auto* secondo = new QLineEdit(&finestra);
    secondo->setGeometry(140, 20, 100, 24);
    ASSERT_TRUE(schermo::Mostra(&finestra));
    primo->setFocus();
    QDTooltipFinestra fumetto(true);
    fumetto.Imposta("Inizio esercizio", TTIconError, "Valore massimo consentito: 31/12/2020", Qt::black,
                    QColor(255, 192, 192));
    fumetto.MostraA(primo->mapToGlobal(QPoint(primo->width(), 0)), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fumetto));
    schermo::Attendi(&fumetto);
    const QPoint centro = secondo->mapToGlobal(secondo->rect().center());
    ASSERT_TRUE(fumetto.frameGeometry().contains(centro)) << "the balloon lies over the second field";
    ASSERT_TRUE(schermo::CliccaIn(centro));
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondo->hasFocus(); }, 3000));
}
