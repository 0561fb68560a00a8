// The sample data window over a real archive: the list query with its bound condition,
// order, search and filter run on the archive; a new record and a deletion go through it.
#include "FinestraPaginaFinta.h"
#include "FinestraProva.h"
#include "archive/mDittaInLinea.h"
#include "formframe/CampoQDControls.h"
#include "formframe/RegistroFinestre.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// A single window goes through a fixed sequence, and each step starts from the order, search text
// and rows the one before left. Commands and typing enter through the fake page, results are read
// back from the model behind dbgElenco, and message boxes get their answers from a queue. The page
// factory and the message hook are registered globally and refer to the test's local variables, so
// they are set before the window is built and cleared once it is gone.
bool attendi(const std::function<bool()>& condizione, int millisecondi = 3000) {
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > millisecondi) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Rows are read in the model's order, so comparing the result checks the sorting as well as the
// content.
QStringList colonna(QTableView* griglia, int c = 1) {
    QStringList r;
    for (int i = 0; i < griglia->model()->rowCount(); ++i)
        r << griglia->model()->index(i, c).data().toString();
    return r;
}

}  // namespace

TEST(ElencoArchivio, ElencoOrdineRicercaFiltroInserimentoEdEliminazione) {
    CartellaProva cartella;
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    const QString menu = qdExplorerBar::CartellaProgramma() + QStringLiteral("Menu/");
    QDir().mkpath(menu);
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/mnuProvaSoci.HTM"),
                            menu + QStringLiteral("mnuProvaSoci.HTM")));
    const QString percorso = cartella.file("Soci.mdb");
    auto archivio = CreaArchivioSoci(percorso, os::PasswordArchivi());
    ASSERT_TRUE(archivio);
    // The doubled apostrophe is SQL for a single one and stores O'Brien, the name that later tests
    // quoting in the search and the filter. Anno carries the same 2024 as the global variable set
    // below.
    archivio->Execute(
        "INSERT INTO Soci (Codice, Descrizione, Quota, Note, Anno) VALUES ('   50', 'O''Brien Kate', 5, '', "
        "2024)");

    QPointer<PaginaFinta> pagina;
    // The factory keeps only a QPointer to the page it returns, which turns null if the page is
    // destroyed.
    qdExplorerBar::RegistraCreaPagina([&](QWidget*) {
        pagina = new PaginaFinta;
        return pagina.data();
    });
    auto& v = mDittaInLinea::VariabiliGlobali();
    v.Svuota();
    v.Imposta("Anno", vb::Variante(2024));
    v.Imposta("TabellaSoci", vb::Variante("Soci"));
    v.Imposta("CampoNote", vb::Variante("Note"));
    QStringList avvisi;
    QList<int> risposte;
    // Each message is recorded and takes the next queued answer, or vbOK when none is left, so an
    // unexpected message shows up in avvisi.
    vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString&) {
        avvisi << t;
        return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
    });
    QWidget principale;
    principale.show();
    RegistroFinestre::ImpostaPrincipale(&principale);
    {
        // The inner block destroys the window before principale is unregistered and the hooks it
        // may call are cleared.
        frmProvaSoci f(TabellaSoci());
        f.archivio = archivio;
        f.percorsoArchivio = cartella.file("Soci");
        f.show();
        // NumeroSchedeInput stays at 255 until the frame is set up; commands sent earlier would
        // find no finished list.
        ASSERT_TRUE(attendi([&] { return f.qdExplorerBar1->NumeroSchedeInput() != 255; }));
        ASSERT_TRUE(avvisi.isEmpty()) << avvisi.join('\n').toStdString();
        auto* c = f.qdExplorerBar1;
        EXPECT_EQ(colonna(f.dbgElenco),
                  (QStringList{"Rossi Mario", "Bianchi Anna", "Verdi Luca", "O'Brien Kate"}));
        EXPECT_EQ(f.dbgElenco->model()->index(0, 2).data().toString(), "1.500,50");

        pagina->Comando("#CMD:Ordine2");
        QCoreApplication::processEvents();
        EXPECT_EQ(colonna(f.dbgElenco),
                  (QStringList{"Bianchi Anna", "O'Brien Kate", "Rossi Mario", "Verdi Luca"}));
        // Lower case "o'b" must reach "O'Brien Kate": the search ignores case and copes with the
        // apostrophe.
        pagina->Digita("txtRicerca", "o'b");
        QCoreApplication::processEvents();
        EXPECT_EQ(f.dbgElenco->model()->index(f.dbgElenco->currentIndex().row(), 1).data().toString(),
                  "O'Brien Kate");
        // The filter works on the "o'b" still in the search box, leaving one row of four; clearing
        // the tick brings the others back.
        pagina->Spunta("chkFiltro", true);
        QCoreApplication::processEvents();
        EXPECT_EQ(colonna(f.dbgElenco), QStringList{"O'Brien Kate"});
        pagina->Spunta("chkFiltro", false);
        QCoreApplication::processEvents();
        EXPECT_EQ(colonna(f.dbgElenco).size(), 4);

        // Search by code on the first key: the typed "20" finds the padded code "   20".
        pagina->Comando("#CMD:Ordine1");
        QCoreApplication::processEvents();
        EXPECT_EQ(c->OrdineCorrente(), "Codice");
        pagina->Digita("txtRicerca", "20");
        QCoreApplication::processEvents();
        EXPECT_EQ(f.dbgElenco->model()->index(f.dbgElenco->currentIndex().row(), 0).data().toString(),
                  "   20");

        pagina->Comando("#CMD:Aggiungi");
        QCoreApplication::processEvents();
        ASSERT_EQ(c->Visualizza(), 2);
        QTest::keyClicks(f.txtCodice, "60");
        QTest::keyClicks(f.txtDescrizione, "Gialli Ugo");
        // With this set before the click, one confirmation saves the record and returns to view 3,
        // the list.
        c->DisabilitaAutoIns = true;
        QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join('\n').toStdString();
        EXPECT_EQ(c->Visualizza(), 3);
        // The typed "60" is stored without padding. A space sorts before a digit, so it follows "
        // 50" and lands on row 4.
        EXPECT_EQ(colonna(f.dbgElenco, 0), (QStringList{"   10", "   20", "   30", "   50", "60"}));
        EXPECT_EQ(f.dbgElenco->currentIndex().row(), 4);  // the list stands on the saved record

        // Row 1 is "   20". Once it is deleted, "   30" moves up into row 1 and becomes the
        // current record.
        f.dbgElenco->setCurrentIndex(f.dbgElenco->model()->index(1, 0));
        risposte = {vb::vbYes};
        pagina->Comando("#CMD:Elimina");
        QCoreApplication::processEvents();
        EXPECT_EQ(colonna(f.dbgElenco, 0), (QStringList{"   10", "   30", "   50", "60"}));
        EXPECT_EQ(f.dbgElenco->currentIndex().row(), 1);
    }
    RegistroFinestre::ImpostaPrincipale(nullptr);
    vb::ImpostaIntercettaMsgBox({});
    qdExplorerBar::RegistraCreaPagina({});
}
