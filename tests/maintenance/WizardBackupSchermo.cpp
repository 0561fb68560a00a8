// The backup wizard on a real X server: moving between pages leaves nothing of the page
// before, coming back shows the page as it was, ticking a box repaints the box alone, and a
// menu opened over the window leaves nothing behind.
#include "archive/TabellaPercorsi.h"
#include "maintenance/copie/frmWizardBackup.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// Walks the wizard from the introduction to the selection page and back, taking an image after
// each step and comparing it with the one that shows the same state. The order matters: the image
// with the ticks is the reference for the menu, the introduction's the one for the return.
// InFinestra gives a child's rectangle in window coordinates. Message boxes are answered by an
// intercept for the whole run, since a modal one would stop it.
QRect InFinestra(QWidget* w, QWidget* finestra) {
    return QRect(w->mapTo(finestra, QPoint(0, 0)), w->size());
}

TEST(Schermo, WizardPagineCaselleEMenu) {
    SCHERMO_RICHIESTO();
    CartellaProva prova;
    const vb::IntercettaMsgBox precedente =
        vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbOK); });
    {
        frmWizardBackup w;
        ASSERT_TRUE(schermo::Mostra(&w));
        // geometry() is relative to the parent, so this matches the images only while stkPassi
        // lies directly in the window.
        const QRect pagine = w.stkPassi->geometry();
        const QImage introduzione = schermo::Attendi(&w);
        EXPECT_GT(schermo::Quota(introduzione, InFinestra(w.etcIntroduzione, &w), Qt::black, 90), 0.01)
            << "the text is drawn: " << schermo::Conserva(introduzione, "wizard-introduzione").toStdString();

        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        const QImage selezione = schermo::Attendi(&w);
        // Shows that the page did change, without which the last comparison, of the page come
        // back, would prove nothing.
        EXPECT_GT(schermo::Confronta(introduzione, selezione, pagine).pixel, 0)
            << "the next page is on the screen";
        EXPECT_GT(schermo::Quota(selezione, InFinestra(w.etcTitle, &w), Qt::black, 90), 0.01)
            << "the header is drawn: " << schermo::Conserva(selezione, "wizard-selezione").toStdString();

        // A check box answers a click only on its mark and text, so the click goes near the left
        // edge; the middle of a wide box could miss both.
        QTest::mouseClick(w.chkAzienda, Qt::LeftButton, {}, QPoint(6, w.chkAzienda->height() / 2));
        const QImage spuntata = schermo::Attendi(&w);
        // A click on chkAzienda may also change chkDocumenti, so the changed area may lie in the
        // rectangle that holds both.
        const QRect casella = InFinestra(w.chkDocumenti, &w).united(InFinestra(w.chkAzienda, &w));
        const schermo::Differenza d = schermo::Confronta(selezione, spuntata, pagine);
        EXPECT_GT(d.pixel, 0) << "the ticks show";
        EXPECT_TRUE(casella.contains(d.riquadro)) << "only the boxes change: " << d.Descrizione();

        QMenu menu;
        for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
        menu.popup(w.mapToGlobal(pagine.topLeft() + QPoint(20, 20)));
        schermo::Attendi(&menu);
        menu.close();
        const QImage dopoMenu = schermo::Attendi(&w);
        // Compared with the ticked page, since the ticks are still there.
        const schermo::Differenza m = schermo::Confronta(spuntata, dopoMenu);
        EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                              << schermo::Conserva(dopoMenu, "wizard-menu").toStdString();

        QTest::mouseClick(w.cmdNav[2], Qt::LeftButton);
        const QImage ritorno = schermo::Attendi(&w);
        // Only the pages' area is compared: the buttons outside it may differ in state or focus
        // from the first image.
        const schermo::Differenza r = schermo::Confronta(introduzione, ritorno, pagine);
        EXPECT_EQ(r.pixel, 0) << "the first page comes back as it was: " << r.Descrizione() << " "
                              << schermo::Conserva(ritorno, "wizard-ritorno").toStdString();
    }
    // Put back after the window is gone, so that a message of its closing is still answered here.
    vb::ImpostaIntercettaMsgBox(precedente);
    TabellaPercorsi::Svuota();
}

}  // namespace
