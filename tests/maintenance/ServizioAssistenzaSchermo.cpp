// The assistance window on a real X server: the introduction's text is on the screen, the
// history grid paints its practices' colours, the progress frame shown over the cards and
// hidden again leaves the cards as they were, and a menu opened over the window leaves
// nothing behind.
#include "AmbienteCopia.h"
#include "FinestraPaginaFinta.h"
#include "maintenance/assistenza/frmServizioAssistenza.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>

namespace {

// Puts two open requests in the assistance log, opens one frmServizioAssistenza over them and
// judges it by images taken with schermo::Attendi. InFinestra gives a child's rectangle in window
// coordinates, which is how the images are measured. The rows and the page factory must be there
// before the window is built. The image of the history card taken before the progress frame and
// the menu is the reference for both later comparisons, so nothing may change the card in between.
QRect InFinestra(QWidget* w, QWidget* finestra) {
    return QRect(w->mapTo(finestra, QPoint(0, 0)), w->size());
}

TEST(Schermo, ServizioAssistenzaSchedeGrigliaEProgresso) {
    SCHERMO_RICHIESTO();
    provacopia::Ambiente amb;
    QDir().mkpath(TabellaPercorsi::Voce(TabellaPercorsi::kSupporto));
    ASSERT_TRUE(mStruttureMDB::CreaArchivioSupporto(QStringLiteral("Supporto")));
    {
        // The block lets go of this connection before the window opens and reads the same archive.
        auto c = provacopia::Apri(qdGestioneTabelle::PercorsoArchivio(
            TabellaPercorsi::Voce(TabellaPercorsi::kSupporto), QStringLiteral("Supporto")));
        ASSERT_TRUE(c);
        const QDateTime d(QDate(2024, 3, 5), QTime(11, 5));
        // Both rows are requests ('I') of open practices ('A') with different protocols, so the
        // grid starts with a practice's row followed by its message's row.
        for (const char* p : {"20240305-1", "20240305-2"})
            c->Execute(QStringLiteral(
                           "INSERT INTO ServizioAssistenza (Programma, Utente, DataOra, Protocollo, "
                           "Oggetto, Descrizione, Allegati, Tipo, Stato, DataUltimoMsg) VALUES ('Corvane', "
                           "'Anna', ?, ?, 'Nota integrativa', 'Le macro del prospetto restano vuote "
                           "dopo la creazione della nota.', -1, 'I', 'A', ?)"),
                       {vb::Variante(d), vb::Variante(QString::fromLatin1(p)), vb::Variante(d)});
    }
    // The cards then get their page from PaginaFinta; the factory is cleared only after the
    // window's block has ended.
    qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
    {
        frmServizioAssistenza f;
        ASSERT_TRUE(schermo::Mostra(&f));
        // NumeroSchedeInput gives 255 until the cards are there; a card chosen or an image taken
        // earlier would not show them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.qdExplorerBar1->NumeroSchedeInput() != 255; }));
        const QImage introduzione = schermo::Attendi(&f);
        EXPECT_GT(schermo::Quota(introduzione, InFinestra(f.etcLabel[12], &f), Qt::black, 90), 0.01)
            << "the introduction is drawn: "
            << schermo::Conserva(introduzione, "assistenza-introduzione").toStdString();

        f.qdExplorerBar1->SchedaInput(0);
        const QImage storia = schermo::Attendi(&f);
        const QRect griglia = InFinestra(f.grdCronologia, &f);
        // rowViewportPosition counts from below the header, so the header's height is added. The
        // strip keeps 2 pixels off the row's top and bottom: a row of 25 gives a strip of 21.
        const QRect pratica(griglia.left() + 4,
                            griglia.top() + f.grdCronologia->rowViewportPosition(0) +
                                f.grdCronologia->horizontalHeader()->height() + 2,
                            f.grdCronologia->columnWidth(0) + f.grdCronologia->columnWidth(1),
                            f.grdCronologia->rowHeight(0) - 4);
        // The practice's and the message's colours differ by 16 in green and blue, so a tolerance
        // of 6 cannot take one for the other.
        EXPECT_GT(schermo::Quota(storia, pratica, QColor(0xFF, 0xE0, 0xE0), 6), 0.5)
            << "an open practice's row: " << schermo::Conserva(storia, "assistenza-cronologia").toStdString();
        const QRect messaggio = pratica.translated(0, f.grdCronologia->rowHeight(0));
        EXPECT_GT(schermo::Quota(storia, messaggio, QColor(0xFF, 0xF0, 0xF0), 6), 0.4) << "its message's row";
        EXPECT_GT(schermo::Quota(storia, messaggio, Qt::black, 110), 0.005) << "with its text";

        // The progress frame over the cards, then gone: the cards as they were.
        f.corProgress->setGeometry(griglia.left(), griglia.bottom() - 80, griglia.width(), 80);
        f.corProgress->show();
        f.corProgress->raise();
        const QImage progresso = schermo::Attendi(&f);
        // Without this check the comparison after hide() would also pass if the frame had never
        // been drawn.
        EXPECT_GT(schermo::Confronta(storia, progresso, griglia).pixel, 0) << "the progress frame shows";
        f.corProgress->hide();
        const QImage dopo = schermo::Attendi(&f);
        // No rectangle is given here: the whole window must match, not the grid alone.
        const schermo::Differenza p = schermo::Confronta(storia, dopo);
        EXPECT_EQ(p.pixel, 0) << "after the progress frame: " << p.Descrizione() << " "
                              << schermo::Conserva(dopo, "assistenza-progresso").toStdString();

        QMenu menu;
        for (int i = 0; i < 6; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
        menu.popup(f.mapToGlobal(griglia.topLeft() + QPoint(30, 30)));
        // popup() returns at once; the wait puts the menu on the screen before it is closed, and
        // its image is not needed.
        schermo::Attendi(&menu);
        menu.close();
        const QImage dopoMenu = schermo::Attendi(&f);
        const schermo::Differenza m = schermo::Confronta(storia, dopoMenu);
        EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                              << schermo::Conserva(dopoMenu, "assistenza-menu").toStdString();
    }
    qdExplorerBar::RegistraCreaPagina({});
}

}  // namespace
