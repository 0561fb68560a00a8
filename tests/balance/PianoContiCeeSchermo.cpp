// The EEC chart window, which a user keeps open beside the balance, on a real X server: the
// items' texts are drawn in the list, a search moves the highlighted row to the item found and
// the list shows it, and a menu closed over the list leaves nothing behind.
#include "FinestraPaginaFinta.h"
#include "balance/frmPianoContiCee.h"
#include "support/SchermoX.h"
#include "tests/notes/EsercizioProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace {

class Schermo : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        os::CartellaProgramma();
        // The side menu is the frame's; this check looks at the window's list.
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) {
            pagina = new PaginaFinta;
            return pagina.data();
        });
        QApplication::setCursorFlashTime(0);
    }
    void TearDown() override {
        qdExplorerBar::RegistraCreaPagina(nullptr);
        os::ImpostaCartellaCondivisa(QString());
    }

    prova::EsercizioProva anno{true};
    QPointer<PaginaFinta> pagina;
};

TEST_F(Schermo, ElencoSulloSchermoELaRicercaMostraLaVoce) {
    frmPianoContiCee w;
    w.resize(900, 560);
    ASSERT_TRUE(schermo::Mostra(&w));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w.qdExplorerBar1->NumeroSchedeInput() != 255 && w.dbgElenco->model() &&
                   w.dbgElenco->model()->rowCount() > 0;
        },
        10000));
    ASSERT_TRUE(pagina);
    const QImage prima = schermo::Attendi(&w);
    const QRect elenco(w.dbgElenco->viewport()->mapTo(&w, QPoint(0, 0)), w.dbgElenco->viewport()->size());
    EXPECT_GT(schermo::Quota(prima, elenco, Qt::black, 100), 0.003)
        << "the items are drawn: " << schermo::Conserva(prima, "piano-elenco").toStdString();

    // A code far down the chart: the list scrolls to it and highlights its row.
    pagina->Digita("txtRicerca", "EC.C.17");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w.dbgElenco->model()->index(w.dbgElenco->currentIndex().row(), 0).data().toString() ==
                   "EC.C.17";
        },
        3000));
    const QImage trovato = schermo::Attendi(&w);
    const QRect riga = w.dbgElenco->visualRect(w.dbgElenco->currentIndex());
    EXPECT_TRUE(w.dbgElenco->viewport()->rect().contains(riga.center())) << "the row found is in view";
    EXPECT_GT(schermo::Confronta(prima, trovato, elenco).pixel, 0)
        << "the list moved: " << schermo::Conserva(trovato, "piano-ricerca").toStdString();

    QMenu menu;
    for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
    menu.popup(w.dbgElenco->mapToGlobal(QPoint(60, 40)));
    schermo::Attendi(&menu);
    menu.close();
    const QImage dopo = schermo::Attendi(&w);
    const schermo::Differenza m = schermo::Confronta(trovato, dopo, elenco);
    EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                          << schermo::Conserva(dopo, "piano-menu").toStdString();
}

}  // namespace
