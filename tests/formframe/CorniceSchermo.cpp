// The record card frame on a real X server, with its real page in the browser control, used
// with the pointer and the keys through the X server as a person uses it: every bottom button
// takes a click, a window opened from another is owned by it and stays above it while the
// owner waits, and the window is usable as soon as its page says it is ready.
#include "CorniceProva.h"
#include "formframe/PaginaNavigatore.h"
#include "platform/vb/ProprietarioFinestra.h"
#include "support/PaginaSchermo.h"
#include "support/SchermoX.h"
#include "support/StampaQString.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace {

class CorniceSchermo : public CorniceScheda {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        CorniceScheda::SetUp();
        qdExplorerBar::RegistraCreaPagina({});  // the real page in the browser control
        qdExplorerBar::RegistraMostraGuida([this](const QString& argomento) { guide << argomento; });
        principale.setWindowTitle("Principale");
        ASSERT_TRUE(schermo::Mostra(&principale));
    }
    void TearDown() override {
        qdExplorerBar::RegistraMostraGuida({});
        CorniceScheda::TearDown();
    }

    // Opens the sample window as the dispatcher does and waits for its frame to be set up.
    frmProvaSoci* ApriVisibile() {
        auto* f = new frmProvaSoci(tabella);
        f->setAttribute(Qt::WA_DeleteOnClose);
        finestre << f;
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f, 10000));
        EXPECT_TRUE(attendi([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }, 20000));
        schermo::Attendi(f);
        return f;
    }

    QStringList guide;
};

// Each bottom button, in the view that shows it, clicked at its centre through the X server,
// does what it says; and in every view every control the window shows takes the pointer.
TEST_F(CorniceSchermo, OgniPulsanteInBassoPrendeIlClic) {
    frmProvaSoci* f = ApriVisibile();
    qdExplorerBar* c = f->qdExplorerBar1;
    auto* web = qobject_cast<qdScheda::PaginaNavigatore*>(c->HTMLMenu());
    ASSERT_TRUE(web) << "the real page";
    QPushButton* ok = c->ButtonOK();
    QPushButton* annulla = c->ButtonANNULLA();
    QPushButton* guida = f->findChild<QPushButton*>("cmdButton2");
    const auto vista = [&](long v) { return attendi([&] { return c->Visualizza() == v; }, 5000); };
    const auto raggiungibili = [&](const char* dove) {
        EXPECT_EQ(schermo::ControlliCoperti(f), QStringList()) << dove;
    };
    // A row of the list, clicked twice, opens its record: one card, one load.
    const auto apriRiga = [&](int riga) {
        const QRect r = f->dbgElenco->visualRect(f->dbgElenco->model()->index(riga, 1));
        ASSERT_TRUE(schermo::Clicca(f->dbgElenco->viewport(), r.center(), 2));
        ASSERT_TRUE(vista(2)) << "a double click on a row opens its card";
    };

    ASSERT_EQ(c->Visualizza(), 3);
    raggiungibili("list");
    ASSERT_TRUE(schermo::Clicca(guida));
    EXPECT_TRUE(attendi([&] { return guide.size() == 1; })) << "Guida";

    f->eventi.clear();
    apriRiga(1);
    EXPECT_EQ(f->eventi.filter("SchedaCarica").size(), 1) << f->eventi.join(", ").toStdString();
    EXPECT_EQ(ok->text(), "&Conferma");
    raggiungibili("input card");
    f->txtDescrizione->setFocus();
    ASSERT_TRUE(schermo::Clicca(f->txtDescrizione));
    ASSERT_TRUE(schermo::Tasti("End exclam"));
    ASSERT_TRUE(attendi([&] { return f->txtDescrizione->text().endsWith('!'); }))
        << "the field takes the pointer";
    ASSERT_TRUE(schermo::Clicca(ok));
    EXPECT_TRUE(vista(3)) << "Conferma saves and goes back to the list";
    EXPECT_EQ(f->eventi.filter("SchedaConferma").size(), 1) << f->eventi.join(", ").toStdString();

    apriRiga(0);
    ASSERT_TRUE(schermo::Clicca(annulla));
    EXPECT_TRUE(vista(3)) << "Annulla";

    // The side menu's link to the print card, then the print card's own buttons.
    const QPoint link = schermo::CentroElemento(web->Navigatore(), "mnuStampa");
    ASSERT_FALSE(link.isNull());
    ASSERT_TRUE(schermo::CliccaIn(link));
    ASSERT_TRUE(vista(4)) << "the side menu's link opens the print card";
    EXPECT_EQ(ok->text(), "&Stampa");
    raggiungibili("print card");
    ASSERT_TRUE(schermo::Clicca(ok));
    EXPECT_TRUE(attendi([&] { return f->stampe == 1; })) << "Stampa";
    if (c->Visualizza() == 4) {
        ASSERT_TRUE(schermo::Clicca(annulla));
        EXPECT_TRUE(vista(3)) << "Annulla on the print card";
    }

    QPointer<frmProvaSoci> vivo(f);
    ASSERT_TRUE(schermo::Clicca(annulla));
    EXPECT_TRUE(attendi([&] { return !vivo || !vivo->isVisible(); })) << "Chiudi";
}

// A window opened from another is owned by it in the window manager, stays above it even when
// the owner is raised, and the owner waits disabled for the whole life of the window.
TEST_F(CorniceSchermo, LaFinestraApertaDaUnAltraStaSopraEIlProprietarioAspetta) {
    frmProvaSoci* a = ApriVisibile();
    EXPECT_EQ(schermo::ProprietarioX(a), schermo::IdX(&principale));
    // To assistive tools it is a window named by its title.
    QAccessibleInterface* accessibile = QAccessible::queryAccessibleInterface(a);
    ASSERT_TRUE(accessibile);
    EXPECT_EQ(accessibile->role(), QAccessible::Window);
    EXPECT_EQ(accessibile->text(QAccessible::Name), "Soci");
    EXPECT_FALSE(principale.isEnabled());
    frmProvaSoci* b = ApriVisibile();
    EXPECT_EQ(schermo::ProprietarioX(b), schermo::IdX(a)) << "owned by the window it was opened from";
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(schermo::SopraX(b, a));

    // The owner brought forward (a click on it, Alt+Tab) does not come over its window.
    for (QWidget* sotto : {static_cast<QWidget*>(a), &principale}) {
        ASSERT_TRUE(QProcess::execute("xdotool", {"windowraise", QString::number(schermo::IdX(sotto))}) == 0);
        QTest::qWait(200);
        EXPECT_TRUE(schermo::SopraX(b, a) && schermo::SopraX(a, &principale))
            << "after raising " << sotto->windowTitle().toStdString();
    }
    EXPECT_FALSE(a->isEnabled()) << "still waiting";

    QPointer<frmProvaSoci> vivo(b);
    ASSERT_TRUE(schermo::Clicca(b->qdExplorerBar1->ButtonANNULLA()));
    ASSERT_TRUE(attendi([&] { return !vivo; }));
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(principale.isEnabled());
}

// A window that closes while the window opened from it stays (one that goes on from its own
// confirmation) hands its place in the chain over: the earlier window keeps waiting, now under
// the window left open, until that one closes.
TEST_F(CorniceSchermo, LaFinestraCheProsegueInUnAltraLasciaIlPostoNellaCatena) {
    frmProvaSoci* a = ApriVisibile();
    frmProvaSoci* b = ApriVisibile();
    QPointer<frmProvaSoci> vivo(a);
    a->qdExplorerBar1->ScaricaFinestra();
    ASSERT_TRUE(attendi([&] { return !vivo; }));
    EXPECT_FALSE(principale.isEnabled()) << "the main window still waits for the window left open";
    EXPECT_EQ(vb::Proprietario(b), &principale);
    EXPECT_EQ(schermo::ProprietarioX(b), schermo::IdX(&principale)) << "the window manager knows it too";
    ASSERT_EQ(QProcess::execute("xdotool", {"windowraise", QString::number(schermo::IdX(&principale))}), 0);
    QTest::qWait(200);
    EXPECT_TRUE(schermo::SopraX(b, &principale));
    ASSERT_TRUE(schermo::Clicca(b->qdExplorerBar1->ButtonANNULLA()));
    EXPECT_TRUE(attendi([&] { return principale.isEnabled(); }));
}

// The window is usable as soon as its page reports ready: opened again and again, its close
// button takes the click once the frame says it is set up, with nothing else waited for.
TEST_F(CorniceSchermo, LaFinestraSiUsaAppenaLaPaginaEPronta) {
    for (int volta = 0; volta < 5; ++volta) {
        auto* f = new frmProvaSoci(tabella);
        f->setAttribute(Qt::WA_DeleteOnClose);
        finestre << f;
        QSignalSpy configurata(f->qdExplorerBar1, &qdExplorerBar::Configurata);
        f->show();
        ASSERT_TRUE(configurata.wait(20000)) << "opening " << volta;
        EXPECT_TRUE(f->isEnabled());
        EXPECT_FALSE(f->qdExplorerBar1->HTMLMenu()->Elementi().isEmpty());
        QPointer<frmProvaSoci> vivo(f);
        ASSERT_TRUE(schermo::Clicca(f->qdExplorerBar1->ButtonANNULLA()));
        ASSERT_TRUE(attendi([&] { return !vivo; })) << "opening " << volta;
        EXPECT_TRUE(principale.isEnabled());
    }
}

// Clicks and the title bar's close while the page still loads: nothing happens until the
// window is ready, and a window closed meanwhile ends cleanly, its owner usable again.
TEST_F(CorniceSchermo, ClicEChiusuraMentreLaPaginaSiCarica) {
    auto* f = new frmProvaSoci(tabella);
    f->setAttribute(Qt::WA_DeleteOnClose);
    finestre << f;
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f, 10000));
    if (f->qdExplorerBar1->NumeroSchedeInput() == 255) {
        EXPECT_FALSE(f->isEnabled()) << "a window still setting up takes no input";
    }
    ASSERT_TRUE(schermo::Clicca(f->findChild<QPushButton*>("cmdButton2")));
    ASSERT_TRUE(attendi([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }, 20000));
    QTest::qWait(200);
    EXPECT_LE(guide.size(), 1);

    // Closed by the window manager (Alt+F4, as the title bar's X) right after it was shown.
    auto* g = new frmProvaSoci(tabella);
    g->setAttribute(Qt::WA_DeleteOnClose);
    finestre << g;
    QPointer<frmProvaSoci> vivo(g);
    g->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g, 10000));
    // The keys go to the window the window manager has given the focus: the one just shown,
    // once it has it.
    ASSERT_TRUE(attendi([g] { return g->isActiveWindow(); }, 10000));
    ASSERT_TRUE(schermo::Tasti("alt+F4"));
    ASSERT_TRUE(attendi([&] { return !vivo; }, 10000)) << "the window closes";
    QTest::qWait(500);  // the page's load, still under way, finds no window
    EXPECT_TRUE(f->isEnabled()) << "the window it was opened from is usable again";
    EXPECT_EQ(RegistroFinestre::Conteggio(), 2);
}

}  // namespace
