// The record cards of the registers, which a user keeps open while typing a register in, on a
// real X server: the card's labels and the proposed order number are on the screen, typing
// repaints the field typed into and not its neighbours, and a menu closed over the card leaves
// nothing behind.
#include "AmbienteAziende.h"
#include "FinestraPaginaFinta.h"
#include "company/frmLeasing.h"
#include "company/frmPartecipazioni.h"
#include "company/frmSoci.h"
#include "support/SchermoX.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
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
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) {
            pagina = new PaginaFinta;
            return pagina.data();
        });
        QApplication::setCursorFlashTime(0);  // a blinking caret is no repaint
    }
    void TearDown() override { qdExplorerBar::RegistraCreaPagina(nullptr); }

    // Shows the window on a new card and checks what the user sees: the text of vicino (a
    // proposed value or a label) is drawn and stays while the user types into scritta.
    template <class T>
    void NuovaScheda(T& w, QLineEdit* scritta, QWidget* vicino, const QString& nome) {
        w.resize(780, 560);
        ASSERT_TRUE(schermo::Mostra(&w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        ASSERT_TRUE(pagina);
        pagina->Comando("#CMD:Aggiungi");
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.qdExplorerBar1->Visualizza() == 2; }, 3000));
        scritta->setFocus();
        const QImage prima = schermo::Attendi(&w);
        const auto area = [&w](QWidget* c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };
        const QRect campo = area(scritta), accanto = area(vicino);
        EXPECT_GT(schermo::Quota(prima, accanto, Qt::black, 100), 0.003)
            << "the neighbouring field is drawn: " << schermo::Conserva(prima, nome).toStdString();
        QTest::keyClicks(scritta, "Alfa Srl");
        const QImage scritto = schermo::Attendi(&w);
        EXPECT_GT(schermo::Confronta(prima, scritto, campo).pixel, 0) << "the text shows as typed";
        EXPECT_EQ(schermo::Confronta(prima, scritto, accanto).pixel, 0);
        QMenu menu;
        for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
        menu.popup(w.mapToGlobal(QPoint(w.width() / 2, 80)));
        schermo::Attendi(&menu);
        menu.close();
        const QImage dopo = schermo::Attendi(&w);
        const schermo::Differenza m = schermo::Confronta(scritto, dopo);
        EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                              << schermo::Conserva(dopo, nome + "-menu").toStdString();
    }

    std::unique_ptr<AmbienteAziende> a = std::make_unique<AmbienteAziende>();
    QPointer<PaginaFinta> pagina;
};

TEST_F(Schermo, SchedaSociConIlNumeroProposto) {
    frmSoci w;
    NuovaScheda(w, w.txtRagSoc, w.txtCodice, "soci");
}

TEST_F(Schermo, SchedaBeniInLeasingConIlNumeroProposto) {
    frmLeasing w;
    NuovaScheda(w, w.txtDescrizione, w.txtNrOrdine, "leasing");
}

TEST_F(Schermo, SchedaPartecipazioni) {
    frmPartecipazioni w;
    NuovaScheda(w, w.txtRagSoc, w.findChild<QLabel*>("etcLabel0"), "partecipazioni");
}

}  // namespace
