// The windows of maintenance a user keeps open, on a real X server: the what's-new page and
// the search results are on the screen (not a black or empty browser), ticking the box
// repaints the box alone, a menu leaves nothing behind, and the search window goes with Esc
// leaving the window below as it was.
#include "archive/TabellaPercorsi.h"
#include "maintenance/guide/frmUpgrade.h"
#include "maintenance/ricerca/frmRicerca.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "platform/web/Navigatore.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWebEngineView>

namespace {

const QColor kSfondoPagina(0x33, 0x66, 0x99);
const QColor kEvidenziato(0xCC, 0xFF, 0xCC);

class Schermo : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        TabellaPercorsi::ImpostaCartellaProgramma(os::CartellaProgramma());
        precedente_ =
            vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbOK); });
    }
    void TearDown() override {
        vb::ImpostaIntercettaMsgBox(precedente_);
        TabellaPercorsi::Svuota();
        os::ImpostaCartellaCondivisa(QString());
    }
    CartellaProva prova;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(Schermo, NovitaLaPaginaSiVedeELaCasellaSiRidisegnaDaSola) {
    prova.scrivi(
        "xdg_data_home/Veltrano/Corvane/CorvaneLASTUPGRADE.HTM",
        "<html><head><meta charset=\"utf-8\"><title>Novità</title></head>"
        "<body style=\"margin:0;background:#336699\"><h1 style=\"color:white\">Novità</h1></body></html>");
    frmUpgrade f;
    ASSERT_TRUE(schermo::Mostra(&f));
    ASSERT_TRUE(f.html->AttendiCaricamento());
    const QImage prima = schermo::Attendi(&f);
    const QRect pagina = f.html->geometry();
    EXPECT_GT(schermo::Quota(prima, pagina, kSfondoPagina, 12), 0.8)
        << "the page is on the screen: " << schermo::Conserva(prima, "novita-pagina").toStdString();
    EXPECT_GT(schermo::Quota(prima, f.cmdChiudi->geometry(), Qt::black, 90), 0.01) << "the buttons are drawn";

    QTest::mouseClick(f.chkVisualizza, Qt::LeftButton);
    const QImage spuntata = schermo::Attendi(&f);
    const schermo::Differenza d = schermo::Confronta(prima, spuntata, pagina);
    EXPECT_EQ(d.pixel, 0) << "the page stays as it was: " << d.Descrizione();
    EXPECT_GT(schermo::Confronta(prima, spuntata, f.chkVisualizza->geometry()).pixel, 0) << "the tick shows";

    QMenu menu;
    for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
    menu.popup(f.mapToGlobal(QPoint(40, 40)));
    schermo::Attendi(&menu);
    menu.close();
    const QImage dopo = schermo::Attendi(&f);
    const schermo::Differenza m = schermo::Confronta(spuntata, dopo);
    EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                          << schermo::Conserva(dopo, "novita-menu").toStdString();
    f.chkVisualizza->setChecked(false);  // the pages of the sandbox stay
}

TEST_F(Schermo, RicercaRisultatiEvidenziatiEscNonLasciaTracce) {
    QWidget principale;
    principale.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(40, 40, -40, -40));
    QLineEdit box(&principale);
    box.setText("garanzia");  // a card field of the remote assistance: listed, highlighted
    ASSERT_TRUE(schermo::Mostra(&principale));
    const QImage sotto = schermo::Attendi(&principale);

    frmRicerca f(
        &box, [](const QString&) -> std::optional<bool> { return true; }, &principale);
    ASSERT_TRUE(f.Caricata());
    ASSERT_TRUE(schermo::Mostra(&f));
    ASSERT_TRUE(f.webRicerca->AttendiCaricamento());
    // The page marks the words once it is loaded: on a busy machine that paint can come after
    // the pixels first stand still.
    QImage pagina;
    (void)QTest::qWaitFor(
        [&] {
            pagina = schermo::Attendi(&f);
            return schermo::Quota(pagina, f.rect(), kEvidenziato, 6) > 0.001;
        },
        10000);
    EXPECT_GT(schermo::Quota(pagina, f.rect(), kEvidenziato, 6), 0.001)
        << "the searched words are highlighted on the screen: "
        << schermo::Conserva(pagina, "ricerca-pagina").toStdString();
    EXPECT_GT(schermo::Quota(pagina, f.rect(), Qt::black, 90), 0.005) << "the text is drawn";
    const QPoint centro = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((f.frameGeometry().center() - centro).manhattanLength(), 40) << "centred on the screen";

    QTest::keyClick(f.webRicerca->Vista()->focusProxy(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }));
    EXPECT_TRUE(f.cMenu.isEmpty());
    const QImage dopo = schermo::Attendi(&principale);
    const schermo::Differenza d = schermo::Confronta(sotto, dopo);
    EXPECT_EQ(d.pixel, 0) << "the window below is as before: " << d.Descrizione() << " "
                          << schermo::Conserva(dopo, "ricerca-dopo").toStdString();
}

}  // namespace
