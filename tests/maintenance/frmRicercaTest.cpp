// The function search end to end, offscreen, on the shipped search archive: a word typed
// in the main window's search box, Enter, a click on a command's link in the page, and the
// dispatcher receiving the command's key; Esc and the close box, a search without words,
// a missing archive.
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "formframe/RegistroFinestre.h"
#include "maintenance/ricerca/frmRicerca.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "platform/web/Navigatore.h"
#include "shell/EseguiComando.h"
#include "shell/Manutenzione.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

frmRicerca* finestraRicerca() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmRicerca*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// A script in the page's own world is off: the test reads the page from the program's world.
QVariant nellaPagina(frmRicerca* f, const QString& script) {
    QVariant risultato;
    bool finito = false;
    QEventLoop ciclo;
    f->webRicerca->Vista()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                                  [&](const QVariant& r) {
                                                      risultato = r;
                                                      finito = true;
                                                      ciclo.quit();
                                                  });
    QTimer::singleShot(5000, &ciclo, &QEventLoop::quit);
    if (!finito) ciclo.exec();
    return risultato;
}

class Ricerca : public ::testing::Test {
  protected:
    void SetUp() override {
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        TabellaPercorsi::ImpostaCartellaProgramma(os::CartellaProgramma());
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return int(vb::vbOK);
        });
        mComandi::ImpostaOsservatore([this](const QString& k) {
            comandi << k;
            return true;
        });
        principale = new frmMain();
        principale->AttivaOpzione(true);  // the commands of a company in line are enabled
        principale->show();
        RegistroFinestre::ImpostaPrincipale(principale);
        Manutenzione::Registra();
    }
    void TearDown() override {
        frmMain::RegistraRicercaFunzioni(nullptr);
        RegistroFinestre::ImpostaPrincipale(nullptr);
        delete principale;
        mComandi::ImpostaOsservatore(nullptr);
        vb::ImpostaIntercettaMsgBox(precedente_);
        TabellaPercorsi::Svuota();
        os::ImpostaCartellaCondivisa(QString());
    }

    // Types the text and presses Enter; azione runs once the search window shows its page.
    void cerca(const QString& testo, std::function<void(frmRicerca*)> azione) {
        QLineEdit* box = principale->txtRicerca;
        box->setFocus();
        QApplication::processEvents();
        box->clear();
        // Typed as the user does; a letter beyond ASCII the test tool cannot type is set.
        if (testo.toLatin1() == testo.toUtf8())
            QTest::keyClicks(box, testo);
        else
            box->setText(testo);
        mostrata = false;
        QTimer::singleShot(0, [this, azione] {
            frmRicerca* f = nullptr;
            if (!QTest::qWaitFor([&] { return (f = finestraRicerca()) != nullptr; }, 15000)) return;
            mostrata = true;
            EXPECT_TRUE(f->webRicerca->AttendiCaricamento());
            testoBox = principale->txtRicerca->text();
            pagina = nellaPagina(f, "document.body.innerText").toString();
            azione(f);
            // Whatever happened, the modal window must not stay.
            if (f->isVisible()) f->hide();
        });
        QTest::keyClick(box, Qt::Key_Return);
    }

    CartellaProva prova;
    frmMain* principale = nullptr;
    QStringList messaggi, comandi;
    bool mostrata = false;
    QString pagina, testoBox;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(Ricerca, IlCollegamentoDiUnComandoLoPassaAlDispatcher) {
    cerca("bilancio", [](frmRicerca* f) {
        EXPECT_EQ(f->windowTitle(), "Trova menù");
        EXPECT_EQ(f->size(), QSize(702, 376));
        EXPECT_EQ(f->webRicerca->geometry(), QRect(0, 0, 702, 376));
        // Where the link lies, read from the page; then a real click there.
        const QVariantList r =
            nellaPagina(f,
                        "(function(){var a=document.querySelector(\"a[href='#GestioneBilancio']\");"
                        "if(!a)return [];var r=a.getBoundingClientRect();return "
                        "[r.left+r.width/2,r.top+r.height/2];})()")
                .toList();
        ASSERT_EQ(r.size(), 2);
        QWidget* vista = f->webRicerca->Vista()->focusProxy();
        ASSERT_TRUE(vista);
        QTest::mouseClick(vista, Qt::LeftButton, {}, QPoint(int(r[0].toDouble()), int(r[1].toDouble())));
        EXPECT_TRUE(QTest::qWaitFor([f] { return !f->isVisible(); }, 5000));
        EXPECT_EQ(f->cMenu, "GestioneBilancio");
    });
    ASSERT_TRUE(mostrata);
    EXPECT_TRUE(pagina.startsWith("Sono state trovate ")) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains("Bilancio-> Gestione Importi di Bilancio"));
    EXPECT_EQ(testoBox, "bilancio");
    EXPECT_EQ(comandi, QStringList{"GestioneBilancio"});
    // Emptied, and the cue text back, as the box no longer has the focus.
    EXPECT_EQ(principale->txtRicerca->text(), frmMain::TestoSuggerito());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbRicerca"));
    EXPECT_EQ(finestraRicerca(), nullptr);
}

TEST_F(Ricerca, EscEChiusuraNonEseguonoNulla) {
    cerca("bilancio", [](frmRicerca* f) {
        QTest::keyClick(f->webRicerca->Vista()->focusProxy(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([f] { return !f->isVisible(); }, 5000));
    });
    ASSERT_TRUE(mostrata);
    cerca("società", [](frmRicerca* f) {
        f->close();  // as the close box does
        EXPECT_FALSE(f->isVisible());
    });
    ASSERT_TRUE(mostrata);
    EXPECT_TRUE(comandi.isEmpty());
    // Emptied, and the cue text back, as the box no longer has the focus.
    EXPECT_EQ(principale->txtRicerca->text(), frmMain::TestoSuggerito());
}

TEST_F(Ricerca, TestoLungoCifreEArchivioMancante) {
    // The text is cut within its first 50 characters and written back into the box.
    cerca("bilancio " + QString(45, u'x') + " nota", [](frmRicerca* f) { f->reject(); });
    EXPECT_EQ(testoBox, "bilancio ");
    cerca("12", [](frmRicerca* f) { f->reject(); });
    ASSERT_TRUE(mostrata);
    EXPECT_EQ(pagina, "Nessuna corrispondenza trovata!");

    ASSERT_TRUE(QFile::remove(os::CartellaProgramma() + "Corvane.mdb"));
    cerca("bilancio", [](frmRicerca* f) { f->reject(); });
    EXPECT_FALSE(mostrata);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("Corvane.mdb")) << messaggi[0].toStdString();
    EXPECT_TRUE(comandi.isEmpty());
    // Emptied, and the cue text back, as the box no longer has the focus.
    EXPECT_EQ(principale->txtRicerca->text(), frmMain::TestoSuggerito());
}

}  // namespace
