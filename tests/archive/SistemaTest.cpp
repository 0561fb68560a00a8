/*
 * Checks the desktop helpers for paths, file search, window placement, column widths and the
 * single-instance guard by calling them on real folders and real Qt widgets. The tests that touch
 * the disk make a CartellaProva first, because the folders they expect lie inside it. Beyond that
 * each test stands alone, except that the instance guard stays held by the process after its first
 * call.
 */
#include "archive/qdSistema.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>
#include <QWidget>

TEST(Sistema, TagliaNulEAggiungiBarra) {
    EXPECT_EQ(qdSistema::TagliaNul(QString("C:\\TEMP") + QChar(0) + "resto"), "C:\\TEMP");
    EXPECT_EQ(qdSistema::TagliaNul("senza"), "senza");
    // Blanks at the end are cut before a separator is looked for, blanks in front stay:
    // "/srv/dati/  " becomes "/srv/dati/" with no second slash. A closing backslash counts as a
    // separator too, and an empty path becomes "/".
    const struct {
        QString prima, dopo;
    } casi[] = {{"", "/"},
                {"/srv/dati", "/srv/dati/"},
                {"/srv/dati/  ", "/srv/dati/"},
                {"C:\\Dati\\", "C:\\Dati\\"},
                {"  /a b ", "  /a b/"}};
    for (const auto& c : casi) {
        QString p = c.prima;
        qdSistema::AggiungiBarra(p);
        EXPECT_EQ(p, c.dopo) << c.prima.toStdString();
    }
}

TEST(Sistema, CartelleERicercaDeiFile) {
    CartellaProva c;
    EXPECT_EQ(qdSistema::CartellaTemporanea(), c.file("xdg_runtime_dir/corvane/"));
    EXPECT_EQ(qdSistema::CartellaWindows(), c.file("xdg_state_home/Veltrano/"));
    EXPECT_EQ(qdSistema::CartellaSistema(), "");
    c.scrivi("Dati/DatiStudio.MDB", "x");
    // Folder and file name are both asked in another case than the one written to disk, and must
    // still be found.
    EXPECT_TRUE(qdSistema::EsisteFile(c.file("dati/datistudio.mdb")));
    EXPECT_FALSE(qdSistema::EsisteFile(c.file("Dati/")));
    EXPECT_EQ(qdSistema::CercaFile(c.file("DATI/*.mdb"), 0), "DatiStudio.MDB");
    // With 0 the folder "Dati" is no match although it stands there; with 16, below, it is.
    EXPECT_EQ(qdSistema::CercaFile(c.file("*"), 0), "");
    EXPECT_EQ(qdSistema::CercaFile(c.file("d*"), 16), "Dati");
}

TEST(Sistema, PosizionaFinestraInAltoASinistraSenzaCambiarneLaMisura) {
    QWidget w;
    w.setGeometry(200, 150, 320, 240);
    w.show();
    // Changing the window flags of a shown widget makes Qt hide it, so the visibility checked
    // below depends on its being shown again.
    qdSistema::PosizionaFinestra(&w, true);
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.size(), QSize(320, 240));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    qdSistema::PosizionaFinestra(nullptr);  // harmless
}

TEST(Sistema, AdattaColonneAlContenutoEAllIntestazione) {
    QTreeWidget elenco;
    elenco.setHeaderLabels({"Codice", "Una intestazione molto più lunga del contenuto"});
    new QTreeWidgetItem(&elenco, {"Ragione sociale lunghissima di una ditta di prova S.r.l.", "x"});
    // A stretched last section would fill the free width by itself, and column 1 would pass
    // whatever AdattaColonne did.
    elenco.header()->setStretchLastSection(false);
    elenco.header()->resizeSection(0, 10);
    elenco.header()->resizeSection(1, 10);
    elenco.show();
    qdSistema::AdattaColonne(&elenco);
    // Just the beginning of the cell's text is measured, a lower bound that the 10 pixels set
    // above cannot reach.
    EXPECT_GE(elenco.columnWidth(0), elenco.fontMetrics().horizontalAdvance("Ragione sociale lunghissima"));
    EXPECT_GE(elenco.columnWidth(1), elenco.header()->sectionSizeHint(1));
    EXPECT_GT(elenco.columnWidth(1), 100);
}

TEST(Sistema, LaSecondaIstanzaMostraLaPrimaIngrandita) {
    CartellaProva c;
    EXPECT_TRUE(qdSistema::IstanzaUnica("C O R V A N E - prova"));
    EXPECT_TRUE(QFileInfo::exists(c.file("xdg_runtime_dir/corvane/QD-Corvane.EXEC")));
    EXPECT_TRUE(qdSistema::IstanzaUnica("C O R V A N E - prova"));  // already held by this process
    QWidget principale;
    principale.setWindowTitle("C O R V A N E - prova");
    principale.show();
    // The title is the one link between this call and the window above, so the two texts must stay
    // equal.
    qdSistema::AttivaIstanza("C O R V A N E - prova");
    EXPECT_TRUE(principale.windowState().testFlag(Qt::WindowMaximized));
}
