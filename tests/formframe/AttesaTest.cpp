#include "formframe/frmAttesa.h"

#include "platform/os/Cartelle.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

namespace {
QByteArray leggi(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits for the page of the last Msg and gives its visible text.
QString testoMostrato(frmAttesa* f) {
    f->WebBrowser1->AttendiCaricamento();
    return f->WebBrowser1->EseguiScriptTesto("document.body ? document.body.innerText : ''");
}

// Lets events run, as a long work does, until the window is on the screen (at most 10 s).
bool mostrata(frmAttesa* f) {
    QElapsedTimer t;
    t.start();
    while (!f->isVisible() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return f->isVisible();
}

struct Attesa : ::testing::Test {
    CartellaProva cartella;
    void TearDown() override {
        frmAttesa::Distruggi();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
}  // namespace

TEST_F(Attesa, LaPaginaHaLaFormaAttesa) {
    EXPECT_EQ(frmAttesa::TestoPagina("Attendere prego, caricamento dati in corso...", 2),
              "<html><body><p align=\"center\" style=\"margin-top: 0; margin-bottom: 0\">"
              "<font face=\"Tahoma\" size=\"2\">Attendere prego, caricamento dati in corso...</font></p>"
              "<p align=\"center\" style=\"margin-top: 0; margin-bottom: 0\">"
              "<img src=\"working.gif\" border=\"0\" width=\"300\" height=\"10\"></p></body></html>\n");
    EXPECT_EQ(frmAttesa::TestoHtml(QString::fromUtf8("<b>S&C</b> \"l'àè€\"\r\nfine")),
              "&lt;b&gt;S&amp;C&lt;/b&gt; &quot;l&#39;&#224;&#232;&#8364;&quot;<br>fine");
}

TEST_F(Attesa, IlMessaggioArrivaAllaPaginaComeTestoSemplice) {
    frmAttesa* f = frmAttesa::Istanza();
    EXPECT_EQ(frmAttesa::Istanza(), f);  // one instance for the program
    const QString messaggio =
        QString::fromUtf8("Attendere prego, apertura azienda Rossi & <b>Figli</b> à/2011 in corso...");
    f->Msg(messaggio, false, 2);
    f->Show();
    ASSERT_TRUE(mostrata(f));
    const QString temp = os::CartellaTemporanea();
    EXPECT_EQ(f->PaginaScritta(), temp + "working.htm");
    EXPECT_TRUE(leggi(temp + "working.htm").contains("Rossi &amp; &lt;b&gt;Figli&lt;/b&gt; &#224;/2011"));
    EXPECT_EQ(testoMostrato(f).trimmed(), messaggio);
    EXPECT_EQ(f->WebBrowser1->EseguiScript("document.getElementsByTagName('b').length").toInt(), 0);

    // The animated bar lies beside the page, as shipped: a GIF of 300 x 10 with several frames.
    ASSERT_FALSE(leggi(os::CartellaCondivisa() + "working.gif").isEmpty());
    EXPECT_EQ(leggi(temp + "working.gif"), leggi(os::CartellaCondivisa() + "working.gif"));
    QImageReader figura(temp + "working.gif");
    EXPECT_EQ(figura.format(), "gif");
    EXPECT_EQ(figura.size(), QSize(300, 10));
    EXPECT_GT(figura.imageCount(), 1);
    EXPECT_EQ(f->WebBrowser1->EseguiScript("document.images[0].complete && document.images[0].naturalWidth")
                  .toInt(),
              300);

    // A second message replaces the first in the same window.
    f->Msg("Attendere prego (12s), Archivio DatiGenerali bloccato da altro utente...", false, 2);
    EXPECT_EQ(frmAttesa::Istanza(), f);
    EXPECT_EQ(testoMostrato(f).trimmed(),
              "Attendere prego (12s), Archivio DatiGenerali bloccato da altro utente...");
}

TEST_F(Attesa, FinestraAltaOBassa) {
    frmAttesa* f = frmAttesa::Istanza();
    f->Show();
    ASSERT_TRUE(mostrata(f));
    f->Msg("x", true, 2);
    EXPECT_EQ(f->height(), twips::APixelY(1300));
    EXPECT_EQ(f->width(), twips::APixelX(6000));
    EXPECT_TRUE(f->barProgress->isVisible());
    f->Msg("x", false, 2);
    EXPECT_EQ(f->height(), twips::APixelY(800));
    EXPECT_EQ(f->picAttesa->height(), twips::APixelY(800));
    EXPECT_FALSE(f->barProgress->isVisible());
}

TEST_F(Attesa, RegistrataPerIPianiInferioriEScaricabile) {
    frmAttesa::Scarica();  // nothing loaded: harmless
    frmAttesa::Registra();
    servizi::FinestraAttesa* a = servizi::Attesa();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(frmAttesa::Caricata());
    QWidget principale;
    principale.resize(800, 600);
    principale.show();
    a->Msg("Attendere prego, rigenerazione prospetti in corso...", false, 2);
    a->Mostra(&principale);
    ASSERT_TRUE(frmAttesa::Caricata());
    EXPECT_TRUE(mostrata(frmAttesa::Istanza()));
    // Owned through the window manager, not as a child widget of the owner.
    EXPECT_EQ(frmAttesa::Istanza()->parentWidget(), nullptr);
    ASSERT_NE(frmAttesa::Istanza()->windowHandle(), nullptr);
    EXPECT_EQ(frmAttesa::Istanza()->windowHandle()->transientParent(), principale.windowHandle());
    a->Scarica();
    EXPECT_FALSE(frmAttesa::Caricata());
    EXPECT_FALSE(frmAttesa::Istanza()->isVisible());
    a->Scarica();
    servizi::RegistraFinestraAttesa(nullptr);
}

// Destroyed for good, the window and its browser control go at once, the page before its profile,
// with no event loop left to run (the end of the program or of a test); asked from inside the
// window's own Msg, the control goes at once and the window once the events run again.
TEST_F(Attesa, DistruggiTogliePaginaEFinestraSubito) {
    for (const bool daMsg : {false, true}) {
        SCOPED_TRACE(daMsg ? "from inside Msg" : "from outside");
        frmAttesa* f = frmAttesa::Istanza();
        f->Msg("Attendere prego, chiusura in corso...", false, 2);
        f->Show();
        ASSERT_TRUE(mostrata(f));
        ASSERT_NE(f->WebBrowser1, nullptr);
        const QPointer<frmAttesa> finestra(f);
        const QPointer<web::Navigatore> navigatore(f->WebBrowser1);
        const QPointer<QWebEnginePage> pagina(f->WebBrowser1->Vista()->page());
        bool primaIlProfilo = true;
        QObject::connect(pagina->profile(), &QObject::destroyed, [&] { primaIlProfilo = !pagina.isNull(); });
        if (daMsg) {
            QTimer::singleShot(0, [] { frmAttesa::Distruggi(); });
            f->Msg("Attendere prego, ultimo messaggio...", false, 2);
            EXPECT_TRUE(finestra) << "the window goes once Msg has returned";
            EXPECT_FALSE(navigatore);
            QCoreApplication::processEvents();
        } else {
            frmAttesa::Distruggi();
        }
        EXPECT_FALSE(finestra);
        EXPECT_FALSE(navigatore);
        EXPECT_FALSE(pagina);
        EXPECT_FALSE(primaIlProfilo) << "the page went before its profile";
    }
}

// Work shorter than a person can see, even one that lets events run, never shows the window
// nor starts its browser control; nor does a wait unloaded before the window came.
TEST_F(Attesa, UnLavoroBreveNonMostraLaFinestra) {
    frmAttesa* f = frmAttesa::Istanza();
    f->Msg("Attendere prego, apertura azienda 0001/2024 in corso...", false, 2);
    f->Show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < frmAttesa::kRitardoMs / 3) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(f->isVisible());
    frmAttesa::Scarica();
    t.restart();
    while (t.elapsed() < 2 * frmAttesa::kRitardoMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->WebBrowser1, nullptr);
    // The page is written all the same, and a later long wait shows it.
    EXPECT_TRUE(leggi(f->PaginaScritta()).contains("apertura azienda 0001/2024"));
    frmAttesa::Istanza()->Show();
    ASSERT_TRUE(mostrata(f));
    EXPECT_EQ(testoMostrato(f).trimmed(), "Attendere prego, apertura azienda 0001/2024 in corso...");
}
