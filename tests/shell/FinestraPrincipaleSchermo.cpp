// The main window on a real X server, as the user meets it: what a menu, a tooltip, the splash
// or a minimise leave on it must go away, and the window keeps a sensible normal size.
#include "DatiProva.h"
#include "formframe/RegistroFinestre.h"
#include "formframe/qdExplorerBar.h"
#include "shell/EseguiComando.h"
#include "shell/Programma.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

class FinestraPrincipale : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        ASSERT_TRUE(provashell::PreparaCartellaDati(os::CartellaHome()));
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        precedente_ =
            vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbOK); });
        programma_.Registra();
        ASSERT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato);
        w = programma_.Principale();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(schermo::Mostra(w));
        // The splash goes at the first click.
        if (auto* about = w->findChild<frmAbout*>()) {
            QTest::mouseClick(about, Qt::LeftButton);
        }
        riferimento = schermo::Attendi(w);
        schermo::Conserva(riferimento, "riferimento");
    }
    void TearDown() override {
        if (w) w->close();
        QApplication::processEvents();
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
    }
    void ComeRiferimento(const char* dopo) {
        const QImage ora = schermo::Attendi(w);
        const schermo::Differenza d = schermo::Confronta(riferimento, ora);
        EXPECT_EQ(d.pixel, 0) << "after " << dopo << ": " << d.Descrizione() << " (see "
                              << schermo::Conserva(ora, dopo).toStdString() << ")";
    }
    // "Apri azienda" run: its window, once shown and enabled (nullptr when it never is).
    QWidget* ApriAzienda() {
        mComandi::EseguiComando("ApriAzienda");
        QWidget* dati = nullptr;
        const bool aperta = QTest::qWaitFor(
            [&] {
                dati = RegistroFinestre::Finestra(1);
                return dati && dati->isVisible() && dati->isEnabled();
            },
            20000);
        return aperta ? dati : nullptr;
    }
    CartellaProva prova;
    Programma programma_;
    frmMain* w = nullptr;
    QImage riferimento;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(FinestraPrincipale, IlMenuChiusoNonLasciaTracce) {
    ASSERT_FALSE(w->ToolbarMenu->actions().isEmpty());
    QMenu* file = w->ToolbarMenu->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    file->popup(w->mapToGlobal(QPoint(10, 30)));
    schermo::Attendi(file);
    file->close();
    ComeRiferimento("menu");
}

TEST_F(FinestraPrincipale, IlSuggerimentoNascostoNonLasciaTracce) {
    QToolTip::showText(w->mapToGlobal(QPoint(300, 300)), "Un suggerimento di prova", w);
    QTest::qWait(300);
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    ComeRiferimento("tooltip");
}

TEST_F(FinestraPrincipale, IlRiquadroInformazioniChiusoNonLasciaTracce) {
    mComandi::EseguiComando("Informazioni");
    auto* about = w->findChild<frmAbout*>();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    schermo::Attendi(about);
    QTest::mouseClick(about, Qt::LeftButton);
    ComeRiferimento("informazioni");
}

TEST_F(FinestraPrincipale, RiduciERipristina) {
    w->showMinimized();
    QTest::qWait(300);
    w->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ComeRiferimento("restore");
}

TEST_F(FinestraPrincipale, DimensioneNormale) {
    w->showNormal();
    QTest::qWait(500);
    const QRect schermo = w->screen()->availableGeometry();
    std::cout << w->geometry().width() << "x" << w->geometry().height() << "\n";
    EXPECT_GE(w->width(), schermo.width() / 2);
    EXPECT_GE(w->height(), schermo.height() / 2);
    EXPECT_TRUE(schermo.contains(w->frameGeometry()));
}

// A data window opened from the main window is owned by it and keeps it waiting: the main
// window's close from the window manager (Alt+F4, as its title bar's X) brings the data window
// forward instead of ending the program, and closing the data window gives the main window back.
TEST_F(FinestraPrincipale, LaFinestraDeiDatiTieneInAttesaLaPrincipale) {
    QWidget* dati = ApriAzienda();
    ASSERT_TRUE(dati);
    EXPECT_EQ(schermo::ProprietarioX(dati), schermo::IdX(w));
    EXPECT_FALSE(w->isEnabled());

    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", QString::number(schermo::IdX(w))}), 0);
    QTest::qWait(200);
    ASSERT_TRUE(schermo::Tasti("alt+F4"));
    QTest::qWait(500);
    EXPECT_TRUE(w->isVisible()) << "the program goes on";
    EXPECT_TRUE(dati->isVisible());
    EXPECT_TRUE(schermo::SopraX(dati, w));

    QPointer<QWidget> vivo(dati);
    auto* cornice = dati->findChild<qdExplorerBar*>();
    ASSERT_TRUE(cornice);
    ASSERT_TRUE(schermo::Clicca(cornice->ButtonANNULLA()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo || !vivo->isVisible(); }, 5000));
    EXPECT_TRUE(w->isEnabled());
}

// "Apri azienda" and, by a double click on a company's row, "Apri esercizio": one window each,
// each owned by the main window in the window manager, above it, and the main window waiting.
TEST_F(FinestraPrincipale, ApriAziendaEPoiEsercizioConUnDoppioClic) {
    QWidget* aziende = ApriAzienda();
    ASSERT_TRUE(aziende);
    auto* elenco = aziende->findChild<QTableView*>("dbgElenco");
    ASSERT_TRUE(elenco && elenco->model() && elenco->model()->rowCount() > 0);
    const QRect riga = elenco->visualRect(elenco->model()->index(0, 0));
    ASSERT_TRUE(schermo::Clicca(elenco->viewport(), riga.center(), 2));
    const auto esercizi = [] {
        QList<QWidget*> r;
        for (QWidget* f : QApplication::topLevelWidgets())
            if (f->objectName() == "frmApriEsercizio" && f->isVisible()) r << f;
        return r;
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return esercizi().size() == 1 && esercizi().first()->isEnabled(); }, 20000));
    QTest::qWait(300);
    ASSERT_EQ(esercizi().size(), 1) << "a double click opens one window";
    QWidget* esercizio = esercizi().first();
    EXPECT_EQ(schermo::ProprietarioX(esercizio), schermo::IdX(w));
    EXPECT_TRUE(schermo::SopraX(esercizio, w));
    EXPECT_FALSE(w->isEnabled());
    auto* cornice = esercizio->findChild<qdExplorerBar*>();
    ASSERT_TRUE(cornice);
    ASSERT_TRUE(schermo::Clicca(cornice->ButtonANNULLA()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->isEnabled(); }, 5000));
}

}  // namespace
