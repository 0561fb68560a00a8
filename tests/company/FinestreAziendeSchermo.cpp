// The company list, which a user keeps open while choosing, and the new-company card on a real
// X server: the rows and the fields are on the screen, moving in the list or typing a code
// repaints only what changed, and a menu closed over the window leaves nothing behind.
#include "AmbienteAziende.h"
#include "FinestraPaginaFinta.h"
#include "company/frmApriAzienda.h"
#include "company/frmNuovaAzienda.h"
#include "company/mNuovaAzienda.h"
#include "support/SchermoX.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace provaaziende;

class Schermo : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        for (const QString& f : QDir(CORVANE_BUILD_SHARE "/Menu").entryList(QDir::Files))
            QFile::copy(CORVANE_BUILD_SHARE "/Menu/" + f, menu + f);
        // The side menu is the frame's; these checks look at the windows' own cards.
        qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
        QApplication::setCursorFlashTime(0);  // a blinking caret is no repaint
    }
    void TearDown() override { qdExplorerBar::RegistraCreaPagina(nullptr); }

    template <class T>
    bool Pronta(T& w) {
        return schermo::Mostra(&w) &&
               QTest::qWaitFor([&] { return w.qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000);
    }
    void MenuSopra(QWidget& w) {
        QMenu menu;
        for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
        menu.popup(w.mapToGlobal(QPoint(w.width() / 2, 60)));
        schermo::Attendi(&menu);
        menu.close();
    }
    std::unique_ptr<AmbienteAziende> a = std::make_unique<AmbienteAziende>();
};

TEST_F(Schermo, ElencoDelleAziendeSiVedeESiRidisegnaSoloDoveCambia) {
    for (const char* c : {"ALFA", "BETA", "GAMMA"})
        ASSERT_TRUE(mNuovaAzienda::Crea(
            {c, QString("Azienda ") + c, QDate(2011, 1, 1), QDate(2011, 12, 31), false}, "x"));
    frmApriAzienda w;
    w.resize(720, 480);
    ASSERT_TRUE(Pronta(w));
    const QImage prima = schermo::Attendi(&w);
    const QRect elenco = w.dbgElenco->geometry();
    EXPECT_GT(schermo::Quota(prima, elenco, Qt::black, 100), 0.005)
        << "the rows are drawn: " << schermo::Conserva(prima, "aziende-elenco").toStdString();

    MenuSopra(w);
    const QImage dopoMenu = schermo::Attendi(&w);
    const schermo::Differenza m = schermo::Confronta(prima, dopoMenu);
    EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                          << schermo::Conserva(dopoMenu, "aziende-menu").toStdString();

    // One row up: the list changes, the frame's buttons and title strip do not.
    QTest::keyClick(w.dbgElenco, Qt::Key_Up);
    const QImage spostata = schermo::Attendi(&w);
    EXPECT_GT(schermo::Confronta(prima, spostata, elenco).pixel, 0) << "the current row moves";
    const QRect pulsanti =
        w.qdExplorerBar1->ButtonOK()->geometry().united(w.qdExplorerBar1->ButtonANNULLA()->geometry());
    EXPECT_EQ(schermo::Confronta(prima, spostata, pulsanti).pixel, 0);
}

TEST_F(Schermo, SchedaNuovaAziendaSiVedeEIlCodiceSiRidisegna) {
    frmNuovaAzienda w;
    w.resize(640, 400);
    ASSERT_TRUE(Pronta(w));
    w.txtSigla->setFocus();
    const QImage prima = schermo::Attendi(&w);
    const QRect sigla = w.txtSigla->geometry().translated(w.corInput0->pos());
    const QRect data = w.txtFineEsercizio->geometry().translated(w.corInput0->pos());
    EXPECT_GT(schermo::Quota(prima, data, Qt::black, 100), 0.01)
        << "the proposed end date is drawn: " << schermo::Conserva(prima, "nuova-azienda").toStdString();
    QTest::keyClicks(w.txtSigla, "alfa");
    const QImage scritta = schermo::Attendi(&w);
    EXPECT_GT(schermo::Confronta(prima, scritta, sigla).pixel, 0) << "the code shows as typed";
    EXPECT_EQ(schermo::Confronta(prima, scritta, data).pixel, 0);
    MenuSopra(w);
    const QImage dopo = schermo::Attendi(&w);
    const schermo::Differenza m = schermo::Confronta(scritta, dopo);
    EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                          << schermo::Conserva(dopo, "nuova-azienda-menu").toStdString();
}

}  // namespace
