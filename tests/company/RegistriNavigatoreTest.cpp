// The pages of the registers and of the activity codes in the browser control: each loads and
// sets its window up without a message, and its menu entries drive the frame. The waits let
// events run in a plain loop: QTest::qWaitFor's own loop keeps the browser's answers to the
// frame's reading of the page from arriving.
#include "AmbienteAziende.h"
#include "company/frmAteco2007.h"
#include "company/frmLeasing.h"
#include "company/frmPartecipazioni.h"
#include "company/frmSoci.h"
#include "formframe/PaginaNavigatore.h"
#include "formframe/RegistroFinestre.h"
#include "platform/web/Navigatore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

namespace {

using namespace provaaziende;

bool attendi(const std::function<bool()>& condizione, int millisecondi = 30000) {
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > millisecondi) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class RegistriNavigatore : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        for (const QString& f : QDir(CORVANE_BUILD_SHARE "/Menu").entryList(QDir::Files))
            QFile::copy(CORVANE_BUILD_SHARE "/Menu/" + f, menu + f);
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kProgrammaTabelle, a.cartelle.programma());
        qdExplorerBar::RegistraCreaPagina([this](QWidget* pannello) {
            pagina = new qdScheda::PaginaNavigatore(pannello);
            return pagina;
        });
        principale.show();
        RegistroFinestre::ImpostaPrincipale(&principale);
    }
    void TearDown() override {
        RegistroFinestre::ImpostaPrincipale(nullptr);
        qdExplorerBar::RegistraCreaPagina(nullptr);
    }
    // Opens the window on its page; with input cards, the page's "new" entry opens one.
    template <class T>
    void Prova(const char* nome) {
        SCOPED_TRACE(nome);
        T f;
        f.show();
        ASSERT_TRUE(
            attendi([&] { return f.qdExplorerBar1->NumeroSchedeInput() != 255 || !a.messaggi().isEmpty(); }));
        EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
        EXPECT_TRUE(f.qdExplorerBar1->HaElenco());
        if (f.qdExplorerBar1->NumeroSchedeInput() == 1) {
            pagina->Navigatore()->EseguiScriptTesto("document.getElementById('mnuAggiungi').click(); ''");
            EXPECT_TRUE(attendi([&] { return f.qdExplorerBar1->Visualizza() == 2; }, 5000));
        }
        a.messaggi().clear();
    }

    AmbienteAziende a;
    QWidget principale;
    qdScheda::PaginaNavigatore* pagina = nullptr;
};

TEST_F(RegistriNavigatore, LePagineSiCaricanoEComandanoLaCornice) {
    Prova<frmSoci>("mnuSoci.HTM");
    Prova<frmPartecipazioni>("mnuPartecipazioni.HTM");
    Prova<frmLeasing>("mnuLeasing.HTM");
    Prova<frmAteco2007>("mnuAteco2007.HTM");
}

}  // namespace
