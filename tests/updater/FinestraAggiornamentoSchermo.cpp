// The settings window on a real X server: the page is drawn beside the options, opening the
// frequency panel repaints the right side alone, and a menu opened over the window leaves
// nothing behind.
#include "platform/com/Fabbrica.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"
#include "updater/StatoAggiornamento.h"
#include "updater/frmAggiornamento.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Takes pictures of one settings window at successive moments and compares each with an earlier
// one, so a change is accepted only where it is expected. The helper gives a child widget's
// rectangle in the window's own coordinates, which limits a measure to the page or to the options.
// The library state and the message hook are set before the window is built. The window lives in
// an inner block, so it is destroyed before both are put back.
QRect InFinestra(QWidget* w, QWidget* finestra) {
    return QRect(w->mapTo(finestra, QPoint(0, 0)), w->size());
}

TEST(Schermo, AggiornamentoPaginaPannelloEMenu) {
    SCHERMO_RICHIESTO();
    CartellaProva prova;
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    aggiornamento::Stato& s = aggiornamento::StatoLibreria();
    s.NomeProgramma = QStringLiteral("Corvane");
    s.PathUpdate = prova.file("ARCHIVI.QD/Corvane/Update/");
    s.VersioneProgramma = QStringLiteral("000300000012");
    const vb::IntercettaMsgBox precedente =
        vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbOK); });
    {
        frmAggiornamento w;
        ASSERT_TRUE(schermo::Mostra(&w));
        auto* chiudi = w.findChild<QPushButton*>(QStringLiteral("cmdChiudi"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return chiudi->isEnabled(); }, 30000));
        QWidget* pagina = w.findChild<QWidget*>(QStringLiteral("picHelp"));
        QWidget* opzioni = w.findChild<QWidget*>(QStringLiteral("corInput0"));
        QImage prima;
        // The page draws its text once loaded.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Every poll takes a new picture: the one that first passes the 0.002 share
                // becomes the baseline for the panel, and after a timeout the last one is the
                // picture saved.
                prima = schermo::Attendi(&w);
                return schermo::Quota(prima, InFinestra(pagina, &w), Qt::black, 90) > 0.002;
            },
            15000))
            << schermo::Conserva(prima, "aggiornamento-pagina").toStdString();
        EXPECT_GT(schermo::Quota(prima, InFinestra(opzioni, &w), Qt::black, 90), 0.005)
            << "the options are drawn: " << schermo::Conserva(prima, "aggiornamento-opzioni").toStdString();

        w.MostraConfigurazione();
        const QImage pannello = schermo::Attendi(&w);
        const schermo::Differenza d = schermo::Confronta(prima, pannello);
        EXPECT_GT(d.pixel, 0) << "the panel is on the screen";
        // The rectangle limits this comparison to the page, while the one above covers the whole
        // window: something must change, but not there.
        EXPECT_EQ(schermo::Confronta(prima, pannello, InFinestra(pagina, &w)).pixel, 0)
            << "the page stays as it was: "
            << schermo::Conserva(pannello, "aggiornamento-pannello").toStdString();

        QMenu menu;
        for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
        menu.popup(w.mapToGlobal(InFinestra(opzioni, &w).topLeft() + QPoint(20, 20)));
        schermo::Attendi(&menu);
        menu.close();
        const QImage dopoMenu = schermo::Attendi(&w);
        // The panel is still open here, so the picture with the panel is the reference, not the
        // first one.
        const schermo::Differenza m = schermo::Confronta(pannello, dopoMenu);
        EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                              << schermo::Conserva(dopoMenu, "aggiornamento-menu").toStdString();
    }
    vb::ImpostaIntercettaMsgBox(precedente);
    aggiornamento::StatoLibreria() = aggiornamento::Stato();
}

}  // namespace
