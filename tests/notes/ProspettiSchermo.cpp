// The schedules window on a real X server: the grid draws the schedule's rows (a long
// description wrapped on a taller row), the row card draws what the user types, and both are
// whole again after a menu over them.
#include "EsercizioProva.h"
#include "FinestraPaginaFinta.h"
#include "notes/frmProspetti.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

// Opens the schedules window for real and judges it by the pixels it draws. The fixture copies the
// menu page and its style sheet into the program folder and has the explorer bar receive a
// PaginaFinta when it asks for a page. The test writes two rows, opens their schedule and waits
// for the grid, then for the row card, before each grab. The order matters: the image taken after
// typing is the reference for the one taken once the menu has closed.
class ProspettiSchermo : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        for (const char* f : {"mnuProspetti.HTM", "menu.css"})
            QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + f, menu + f);
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) { return pagina = new PaginaFinta; });
    }
    // The registered lambda captures the fixture, so it is replaced by an empty function before
    // the fixture is destroyed; otherwise it would keep a dangling pointer.
    void TearDown() override { qdExplorerBar::RegistraCreaPagina({}); }
    prova::EsercizioProva anno;
    QPointer<PaginaFinta> pagina;
};

// Gives the rectangle in window coordinates because the grabs show the whole window; w must be a
// descendant of finestra for mapTo to work.
QRect riquadro(QWidget* w, QWidget* finestra) {
    return QRect(w->mapTo(finestra, QPoint(0, 0)), w->size());
}

TEST_F(ProspettiSchermo, GrigliaESchedaDiRigaSiVedonoEDopoUnMenuTornanoIntere) {
    const long id = anno.IdProspetto("AT.C.IV");
    const QString lunga =
        QStringLiteral("Depositi bancari e postali presso banche italiane ed estere, vincolati e liberi");
    for (const auto& [sequenza, descrizione] : {std::pair{1, lunga}, std::pair{2, QStringLiteral("Assegni")}})
        anno.c().Execute(
            "INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione, Colonna1, Colonna2, Colonna3) "
            "VALUES (?, ?, ?, 1234.5, 1000, 234.5)",
            {qint64(id), sequenza, descrizione});
    frmProspetti f;
    f.resize(860, 640);  // the long description wraps
    f.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
    ASSERT_TRUE(schermo::Mostra(&f));
    f.qdExplorerBar1->ModificaScheda(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.grdInput0->isVisible() && f.grdInput0->Rows() == 2; }, 3000));
    const QImage griglia = schermo::Attendi(&f);
    // The second row's description and first amount, in dark text on white.
    const QPoint origine = f.grdInput0->mapTo(&f, QPoint(0, 0));
    // RettangoloCella counts rows from 1, so its row 2 is the one rowHeight(1) measures below. The
    // rectangle is relative to the grid and needs origine to match the image.
    for (long colonna : {ModelloProspetto::kDescrizione, ModelloProspetto::kColonna1})
        EXPECT_GT(schermo::Quota(griglia, f.grdInput0->RettangoloCella(2, colonna).translated(origine),
                                 Qt::black, 110),
                  0.01)
            << colonna << " " << schermo::Conserva(griglia, "prospetti").toStdString();
    EXPECT_GT(schermo::Quota(griglia, riquadro(f.grdInput0->viewport(), &f), Qt::black, 110), 0.0)
        << schermo::Conserva(griglia, "prospetti").toStdString();
    EXPECT_GT(f.grdInput0->rowHeight(0), f.grdInput0->rowHeight(1));
    EXPECT_GE(f.grdInput0->rowHeight(1), 17);

    // The row card: what is typed is drawn.
    f.qdExplorerBar1->cmdGrid_Click(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.corScheda0->isVisible(); }, 3000));
    QLineEdit* descrizione = f.campi[ModelloProspetto::kCampoDescrizione];
    descrizione->setFocus();
    QTest::keyClicks(descrizione, "Denaro e valori in cassa");
    const QImage prima = schermo::Attendi(&f);
    const QRect campo = riquadro(descrizione, &f);
    EXPECT_GT(schermo::Quota(prima, campo, Qt::black, 100), 0.02)
        << schermo::Conserva(prima, "prospetti-scheda").toStdString();
    QMenu menu;
    for (int i = 0; i < 12; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
    // popup returns at once, unlike exec, so the test can wait for the menu to be drawn and then
    // close it.
    menu.popup(f.mapToGlobal(riquadro(f.grdInput0, &f).topLeft() + QPoint(40, 20)));
    schermo::Attendi(&menu);
    menu.close();
    const QImage dopo = schermo::Attendi(&f);
    const schermo::Differenza d = schermo::Confronta(prima, dopo);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " "
                          << schermo::Conserva(dopo, "prospetti-dopo").toStdString();
    f.qdExplorerBar1->cmdButton_Click(1);
}

}  // namespace
