// The sample data window with its real configuration page in the browser control: the
// page receives the frame's messages in order, and its menu entries drive the frame.
#include "FinestraProva.h"
#include "archive/mDittaInLinea.h"
#include "formframe/PaginaNavigatore.h"
#include "formframe/RegistroFinestre.h"
#include "platform/vb/MsgBox.h"
#include "platform/web/Navigatore.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

// Waits by running the event loop, because the page and the frame work through events of this same
// thread and a plain sleep would hold them up. The condition is tested before the clock, so one
// that already holds returns at once.
bool attendi(const std::function<bool()>& condizione, int millisecondi = 20000) {
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > millisecondi) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Copies the page's own record of messages, in order of arrival. If the script gives no valid JSON
// array the list is empty, so a wait on its size goes on.
QStringList ricevuti(qdScheda::PaginaNavigatore* pagina) {
    const QString json =
        pagina->Navigatore()->EseguiScriptTesto(QStringLiteral("JSON.stringify(messaggiRicevuti)"));
    QStringList r;
    for (const auto& v : QJsonDocument::fromJson(json.toUtf8()).array()) r << v.toString();
    return r;
}

}  // namespace

TEST(PaginaWeb, LaPaginaRiceveIMessaggiInOrdineEComandaLaCornice) {
    CartellaProva cartella;
    const QString menu = qdExplorerBar::CartellaProgramma() + QStringLiteral("Menu/");
    // QFile::copy makes no folders and refuses to overwrite, so the folder has to exist and must
    // not yet hold these files.
    QDir().mkpath(menu);
    for (const char* f : {"mnuProvaSoci.HTM", "menu.css"})
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + QString::fromLatin1(f),
                        menu + QString::fromLatin1(f)));
    auto tabella = TabellaSoci();
    qdScheda::PaginaNavigatore* pagina = nullptr;
    // The frame calls this while the window is being built, and pagina is null until then. The
    // widget it receives becomes the page's parent.
    qdExplorerBar::RegistraCreaPagina([&](QWidget* pannello) {
        pagina = new qdScheda::PaginaNavigatore(pannello);
        return pagina;
    });
    qdExplorerBar::RegistraCreaSorgente([&]() -> std::unique_ptr<qdScheda::SorgenteElenco> {
        return std::make_unique<SorgenteMemoria>(tabella);
    });
    // The collection is shared by the whole program, so it is emptied before the values for this
    // page are set.
    auto& v = mDittaInLinea::VariabiliGlobali();
    v.Svuota();
    v.Imposta("Anno", vb::Variante(2024));
    v.Imposta("TabellaSoci", vb::Variante("Soci"));
    v.Imposta("CampoNote", vb::Variante("Note"));
    QStringList avvisi;
    // A real message box would wait for a user. This one records the text and answers OK, so an
    // unexpected warning shows up in avvisi.
    vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString&) {
        avvisi << t;
        return int(vb::vbOK);
    });
    QWidget principale;
    principale.show();
    RegistroFinestre::ImpostaPrincipale(&principale);

    {
        // The inner block destroys the window while the main window, the table and the factories
        // it was built with are still in place.
        frmProvaSoci finestra(tabella);
        finestra.show();
        // 255 is the count before the configuration page has been read.
        ASSERT_TRUE(attendi([&] { return finestra.qdExplorerBar1->NumeroSchedeInput() != 255; }));
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join('\n').toStdString();
        auto* c = finestra.qdExplorerBar1;
        // The element texts were read from the real page.
        EXPECT_EQ(c->NumeroSchedeInput(), 2);
        EXPECT_EQ(c->ButtonOK()->property("Tag").toString(), "&Conferma");
        EXPECT_EQ(finestra.dbgElenco->model()->rowCount(), 3);

        const QStringList macroElenco{"macroqdElenco:True", "macroqdInput1:False", "macroqdInput2:False",
                                      "varAnno:2024"};
        // Nine messages: the macros while no view is shown yet, so the list is still False, then
        // "EditModeOFF", then the same four with the list True.
        const QStringList attesi = QStringList{"macroqdElenco:False", "macroqdInput1:False",
                                               "macroqdInput2:False", "varAnno:2024", "EditModeOFF"} +
                                   macroElenco;
        // Waiting for at least this many lets an extra message end the wait and fail the
        // comparison below, where an exact count could pass by it and time out.
        ASSERT_TRUE(attendi([&] { return ricevuti(pagina).size() >= attesi.size(); }));
        EXPECT_EQ(ricevuti(pagina), attesi);
        EXPECT_EQ(pagina->Navigatore()->TestoElemento("etcAnno"), "2024");

        // The menu entry sends "#CMD:Aggiungi" through the title: a new record's card.
        pagina->Clicca("mnuAggiungi");
        ASSERT_TRUE(attendi([&] { return c->Visualizza() == 2; }));
        const QStringList macroScheda{"macroqdElenco:False", "macroqdInput1:True", "macroqdInput2:False",
                                      "varAnno:2024"};
        // The macros are sent twice on the way to the card, which brings the total to 9 + 2 + 8 =
        // 19.
        const QStringList dopo = attesi + QStringList{"InsertMode", "EditMode1"} + macroScheda + macroScheda;
        ASSERT_TRUE(attendi([&] { return ricevuti(pagina).size() >= dopo.size(); }));
        EXPECT_EQ(ricevuti(pagina), dopo);
        EXPECT_EQ(pagina->Navigatore()->StileDisplay("grpScheda"), "block");

        // Back to the list: "EditModeOFF" reaches the page.
        c->cmdButton_Click(1);
        // Five more messages are awaited, "EditModeOFF" and four others, and the first of them is
        // checked.
        ASSERT_TRUE(attendi([&] { return ricevuti(pagina).size() >= dopo.size() + 5; }));
        EXPECT_EQ(ricevuti(pagina).at(dopo.size()), "EditModeOFF");

        // The search box: the typed text is read fresh from the page.
        pagina->Clicca("opz2");
        ASSERT_TRUE(attendi([&] { return c->OrdineCorrente() == "Descrizione, Codice"; }));
        pagina->Navigatore()->ImpostaValore("txtRicerca", "ve");
        pagina->Navigatore()->EseguiScript("comando('#CMD:Ricerca')");
        // The row is read again at each attempt. While no row is current its index is -1, the text
        // is empty and the wait goes on.
        ASSERT_TRUE(attendi([&] {
            const auto* m = finestra.dbgElenco->model();
            return m->index(finestra.dbgElenco->currentIndex().row(), 1).data().toString() == "Verdi Luca";
        }));

        // A message is handled by the page's script before the call returns, and the side menu
        // follows the width the page's body has now.
        pagina->InviaMessaggio("InsertMode");
        EXPECT_EQ(ricevuti(pagina).last(), "InsertMode");
        pagina->Navigatore()->EseguiScript("document.body.style.width='219px'");
        c->RisolviMacro();
        EXPECT_TRUE(attendi([&] { return pagina->LarghezzaCorpo() == 219; }));
        EXPECT_EQ(pagina->Vista()->x(), -10);

        // A hidden input card stays hidden whatever the page's own scripts do.
        c->NascondiSchedaInput(2);
        pagina->Navigatore()->EseguiScript("document.getElementById('itmScheda2').style.display='block'");
        // Both menu elements of the card are checked, since hiding just one would leave the other
        // on the page.
        EXPECT_EQ(pagina->Navigatore()->StileDisplay("itmScheda2"), "none");
        EXPECT_EQ(pagina->Navigatore()->StileDisplay("itmONScheda2"), "none");
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join('\n').toStdString();
    }
    // These settings are global and refer to locals of this test, so they are cleared before those
    // go out of scope.
    RegistroFinestre::ImpostaPrincipale(nullptr);
    vb::ImpostaIntercettaMsgBox({});
    qdExplorerBar::RegistraCreaPagina({});
    qdExplorerBar::RegistraCreaSorgente({});
}
