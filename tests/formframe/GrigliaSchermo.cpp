// The editable grid and the minimised-windows strip on a real X server: the editor lies on
// the cell being edited and leaves no pixels behind when the row ends; a minimised window's
// icon shows on the main window and goes when the window opens again.
#include "CorniceProva.h"
#include "classlib/QDControls.h"
#include "classlib/QDTooltip.h"
#include "formframe/qdMinimize.h"
#include "support/SchermoX.h"

#include <QMainWindow>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>

namespace {

// Only handles events already due: it does not wait for time to pass, so anything slower needs
// attendi or schermo::Attendi.
void scorri() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST_F(CorniceScheda, EditorSullaCellaESchermoPulitoDopo) {
    SCHERMO_RICHIESTO();
    auto* f = Apri();
    ASSERT_TRUE(schermo::Mostra(f));
    auto* c = f->qdExplorerBar1;
    c->ModificaScheda(1);
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown);
    ASSERT_EQ(c->SchedaInput(), 1);
    auto* g = f->grdInput1;
    g->setFocus();
    g->Row(1);
    // Taken after the focus and the row are set, since both can change how the grid looks and
    // would count as differences in the last comparison.
    const QImage prima = schermo::Attendi(f);
    const QRect griglia(g->mapTo(f, QPoint(0, 0)), g->size());
    // RettangoloCella answers in the grid's coordinates, the pictures are in the window's: a cell
    // at (5, 20) in a grid at (10, 40) is looked for at (15, 60).
    const QRect cella = g->RettangoloCella(1, 2).translated(griglia.topLeft());

    QTest::keyClick(g, Qt::Key_Return);
    scorri();
    ASSERT_TRUE(f->grigliaQuote->EditorVisibile());
    const QImage aperta = schermo::Attendi(f);
    const QColor fuoco = QDTooltip::ColoreVB(f->grigliaQuote->ColonnaInput(2)->SfondoInput());
    // The inset of 3 pixels keeps the cell's borders out, and the 0.6 leaves room for the text
    // drawn over the ground colour.
    EXPECT_GT(schermo::Quota(aperta, cella.adjusted(3, 3, -3, -3), fuoco, 16), 0.6)
        << schermo::Conserva(aperta, "griglia-aperta").toStdString();

    // Escape ends the row without writing the cell, so the text is the same in both pictures;
    // Enter would confirm it and go on to another cell.
    QTest::keyClick(f->grigliaQuote->Editor(), Qt::Key_Escape);
    scorri();
    const QImage dopo = schermo::Attendi(f);
    const schermo::Differenza d = schermo::Confronta(prima, dopo, griglia);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " " << schermo::Conserva(dopo, "griglia-dopo").toStdString();
}

TEST_F(CorniceScheda, IconaDellaFinestraRidottaSulloSchermo) {
    SCHERMO_RICHIESTO();
    QMainWindow principaleConBarra;
    principaleConBarra.resize(640, 480);
    principaleConBarra.statusBar()->showMessage("pronto");
    ASSERT_TRUE(schermo::Mostra(&principaleConBarra));
    RegistroFinestre::ImpostaPrincipale(&principaleConBarra);
    // Declared after the local main window, so it runs before that window is destroyed, also when
    // an ASSERT returns early. The empty factory replaces the one below, whose captured this does
    // not outlive the test.
    const auto ripristina = qScopeGuard([this] {
        qdMinimize::SvuotaPerProve();
        qdMinimize::RegistraFinestra("frmProvaSoci", {});
        RegistroFinestre::ImpostaPrincipale(&principale);
    });
    const QImage vuota = schermo::Attendi(&principaleConBarra);
    auto* f = Apri();
    ASSERT_TRUE(schermo::Mostra(f));
    // Minimising destroys the window: the QPointer turns null then, and f must not be used any
    // more.
    QPointer<frmProvaSoci> finestra(f);
    QTest::mouseClick(f->qdExplorerBar1->GlifoMinimizza(), Qt::LeftButton);
    ASSERT_TRUE(attendi([&] { return !finestra; }));
    auto* icona = principaleConBarra.findChild<qdMinimize::ctlMinimize*>(
        QString("objFormImage%1").arg(qdMinimize::ContaMinimizzati()));
    ASSERT_TRUE(icona);
    const QImage conIcona = schermo::Attendi(&principaleConBarra);
    const schermo::Differenza d = schermo::Confronta(vuota, conIcona, icona->geometry());
    // At least a twentieth of the icon's area must change: more than 200 pixels for an icon of 100
    // by 40.
    EXPECT_GT(d.pixel, icona->width() * icona->height() / 20)
        << schermo::Conserva(conIcona, "icona-presente").toStdString();

    qdMinimize::RegistraFinestra("frmProvaSoci", [this]() -> QWidget* {
        auto* nuova = new frmProvaSoci(tabella);
        nuova->setAttribute(Qt::WA_DeleteOnClose);
        finestre << nuova;
        return nuova;
    });
    // Copied before the click, because the icon may no longer exist once the window is open again.
    const QRect posto = icona->geometry();
    QTest::mouseClick(icona, Qt::LeftButton);
    scorri();
    auto* riaperta = qobject_cast<frmProvaSoci*>(finestre.last().data());
    ASSERT_TRUE(riaperta);
    riaperta->close();
    const QImage dopo = schermo::Attendi(&principaleConBarra);
    const schermo::Differenza e = schermo::Confronta(vuota, dopo, posto);
    EXPECT_EQ(e.pixel, 0) << e.Descrizione() << " " << schermo::Conserva(dopo, "icona-tolta").toStdString();
}
