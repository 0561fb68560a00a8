// The registry card and the EEC legal data card, which a user keeps open while filling them,
// on a real X server: the two-line cells of the sites are drawn, an inner card opened and
// closed leaves the page as it was, a click on a box repaints the fields it governs and nothing
// else, and a menu closed over the windows leaves nothing behind.
#include "AmbienteAziende.h"
#include "FinestraPaginaFinta.h"
#include "company/frmAziendaDatiAnagrafici.h"
#include "company/frmAziendaDatiCee.h"
#include "support/SchermoX.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace provaaziende;

// Fixture for both cards. The company environment is a member, so it exists before SetUp copies
// the menu pages, registers the fake page and opens the tables the cards read. The tests then
// compare window images taken before and after one action.
class SchermoSchede : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        // QFile::copy does not overwrite, so a menu file already in the folder stays as it is.
        for (const QString& f : QDir(CORVANE_BUILD_SHARE "/Menu").entryList(QDir::Files))
            QFile::copy(CORVANE_BUILD_SHARE "/Menu/" + f, menu + f);
        qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
        // A fatal failure in SetUp keeps the test body from running, so no card is opened without
        // its tables.
        ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kProgramma, "Tabelle", "dbTabelle"));
        QApplication::setCursorFlashTime(0);  // a blinking caret is no repaint
    }
    void TearDown() override { qdExplorerBar::RegistraCreaPagina(nullptr); }

    // True once the window is on the screen and its cards are set up: 255 is the count the frame
    // gives until then. An image taken earlier would show a half-built card, so callers assert on
    // the result.
    template <class T>
    bool Pronta(T& w) {
        return schermo::Mostra(&w) &&
               QTest::qWaitFor([&] { return w.qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000);
    }
    // popup() returns at once, where exec() would block, so the menu can be waited for, then
    // closed. It takes screen coordinates, hence mapToGlobal. The caller takes the image
    // afterwards.
    void MenuSopra(QWidget& w) {
        QMenu menu;
        for (int i = 0; i < 8; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
        menu.popup(w.mapToGlobal(QPoint(w.width() / 2, 80)));
        schermo::Attendi(&menu);
        menu.close();
    }
    // The control's rectangle in window coordinates, as the images need. geometry() would be
    // relative to the parent, wrong for controls inside an inner card; finestra must be an
    // ancestor of controllo.
    static QRect In(QWidget* controllo, QWidget* finestra) {
        return QRect(controllo->mapTo(finestra, QPoint(0, 0)), controllo->size());
    }
    std::unique_ptr<AmbienteAziende> a = std::make_unique<AmbienteAziende>();
};

TEST_F(SchermoSchede, SediSiVedonoELaSchedaInternaNonLasciaTracce) {
    frmAziendaDatiAnagrafici w;
    ASSERT_TRUE(Pronta(w));
    w.qdExplorerBar1->SchedaInput(1);
    const QImage prima = schermo::Attendi(&w);
    const QRect griglia = In(w.grdInput1, &w);
    EXPECT_GT(schermo::Quota(prima, griglia, Qt::black, 100), 0.003)
        << "the site's two lines are drawn: " << schermo::Conserva(prima, "anagrafica-sedi").toStdString();

    w.qdExplorerBar1->cmdGrid_Click(1);
    ASSERT_TRUE(w.corScheda[1]->isVisible());
    const QImage aperta = schermo::Attendi(&w);
    const QRect scheda = In(w.corScheda[1], &w);
    EXPECT_GT(schermo::Confronta(prima, aperta, scheda).pixel, 0) << "the inner card shows";
    EXPECT_GT(schermo::Quota(aperta, In(w.txtIndirizzo, &w), Qt::black, 100), 0.01)
        << "the address is in its field: "
        << schermo::Conserva(aperta, "anagrafica-sede-aperta").toStdString();

    QTest::mouseClick(w.qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
    const QImage chiusa = schermo::Attendi(&w);
    // Only the grid and the area the inner card covered are compared, and not one pixel may differ
    // there.
    const schermo::Differenza d = schermo::Confronta(prima, chiusa, griglia.united(scheda));
    EXPECT_EQ(d.pixel, 0) << "closed: " << d.Descrizione() << " "
                          << schermo::Conserva(chiusa, "anagrafica-sede-chiusa").toStdString();
    MenuSopra(w);
    const QImage dopoMenu = schermo::Attendi(&w);
    // Whole window this time, against the image taken just before the menu, so a difference here
    // comes from the menu and not from the inner card.
    const schermo::Differenza m = schermo::Confronta(chiusa, dopoMenu);
    EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                          << schermo::Conserva(dopoMenu, "anagrafica-menu").toStdString();
}

TEST_F(SchermoSchede, UnaCasellaRidisegnaSoloICampiCheGoverna) {
    frmAziendaDatiCee w;
    ASSERT_TRUE(Pronta(w));
    w.qdExplorerBar1->SchedaInput(1);
    const QImage prima = schermo::Attendi(&w);
    const QRect amministratore = In(w.txtAmmLiquidatore, &w);
    EXPECT_GT(schermo::Quota(prima, amministratore, Qt::black, 100), 0.01)
        << "the administrator is drawn: " << schermo::Conserva(prima, "cee-altri-dati").toStdString();

    QTest::mouseClick(w.chkConsiglioAmm, Qt::LeftButton);
    const QImage dopo = schermo::Attendi(&w);
    EXPECT_GT(schermo::Confronta(prima, dopo, amministratore).pixel, 0) << "the name goes, the field greys";
    // The united rectangle also covers the gap between the two buttons.
    const QRect pulsanti =
        In(w.qdExplorerBar1->ButtonOK(), &w).united(In(w.qdExplorerBar1->ButtonANNULLA(), &w));
    EXPECT_EQ(schermo::Confronta(prima, dopo, pulsanti).pixel, 0);
    EXPECT_EQ(schermo::Confronta(prima, dopo, In(w.txtAttivita, &w)).pixel, 0);
    MenuSopra(w);
    const QImage dopoMenu = schermo::Attendi(&w);
    // The baseline is the image after the click, since the click rightly changed the
    // administrator's field.
    const schermo::Differenza m = schermo::Confronta(dopo, dopoMenu);
    EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                          << schermo::Conserva(dopoMenu, "cee-menu").toStdString();
}

}  // namespace
