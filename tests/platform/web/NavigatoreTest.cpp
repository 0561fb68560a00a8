#include "platform/web/Navigatore.h"

#include "support/CartellaProva.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using web::Navigatore;

namespace {
const char* const kPagina = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Iniziale</title>
<script>
function Messaggio(t) { document.getElementById('ricevuto').textContent = t; }
function comanda() { document.title = 'CMD:' + document.getElementById('txtRicerca').value; }
</script></head>
<body style="margin:0"><div id="larga" style="width:1234px">Bilancio àè</div>
<p id="testo">Ragione sociale</p>
<input id="txtRicerca" value="iniziale">
<button id="cmdVai" onclick="comanda()">Vai</button>
<div id="grpA" style="display:none">nascosto</div>
<span id="ricevuto"></span>
<img id="remota" src="https://example.invalid/x.png">
</body></html>
)HTML";

struct PaginaProva : CartellaProva {
    Navigatore nav;
    QString pagina;
    PaginaProva() {
        pagina = scrivi("pagine/prova.htm", kPagina);
        nav.AggiungiCartellaAmmessa(file("pagine"));
        nav.resize(800, 600);
        nav.show();
    }
    bool carica() {
        nav.NavigaFile(pagina);
        return nav.AttendiCaricamento();
    }
};
}  // namespace

TEST(Navigatore, LeggeEScriveGliElementiDellaPagina) {
    PaginaProva p;
    p.nav.NavigaFile(p.pagina);
    // The helpers wait for the page being loaded.
    EXPECT_EQ(p.nav.TestoElemento("testo"), "Ragione sociale");
    ASSERT_TRUE(p.nav.AttendiCaricamento());
    EXPECT_EQ(p.nav.TitoloDocumento(), "Iniziale");
    EXPECT_EQ(p.nav.TestoElemento("testo"), "Ragione sociale");
    EXPECT_EQ(p.nav.ValoreElemento("txtRicerca"), "iniziale");
    EXPECT_TRUE(p.nav.ImpostaValore("txtRicerca", "l'anno \"2011\" </script>"));
    EXPECT_EQ(p.nav.ValoreElemento("txtRicerca"), "l'anno \"2011\" </script>");
    EXPECT_EQ(p.nav.StileDisplay("grpA"), "none");
    EXPECT_EQ(p.nav.StileDisplay("testo"), "block");
    EXPECT_EQ(p.nav.LarghezzaCorpo(), 1234);
    // A missing element is no failure of the page.
    EXPECT_FALSE(p.nav.EsisteElemento("manca"));
    EXPECT_EQ(p.nav.TestoElemento("manca"), "");
    EXPECT_FALSE(p.nav.ImpostaValore("manca", "x"));
    EXPECT_FALSE(p.nav.Clicca("manca"));
    // An id with quotes reaches the page as a literal, never as script.
    EXPECT_EQ(p.nav.TestoElemento("x'); document.title='rotto'; ('"), "");
    EXPECT_EQ(p.nav.TitoloDocumento(), "Iniziale");
}

TEST(Navigatore, IlClicCambiaIlTitoloEIlComandoArriva) {
    PaginaProva p;
    ASSERT_TRUE(p.carica());
    QSignalSpy titoli(&p.nav, &Navigatore::TitoloCambiato);
    ASSERT_TRUE(p.nav.ImpostaValore("txtRicerca", "MNU:Apri"));
    ASSERT_TRUE(p.nav.Clicca("cmdVai"));
    ASSERT_TRUE(titoli.count() > 0 || titoli.wait(5000));
    EXPECT_EQ(titoli.last().at(0).toString(), "CMD:MNU:Apri");
    EXPECT_EQ(p.nav.Titolo(), "CMD:MNU:Apri");
}

// What comes while a script's answer is waited for and asks to run when no wait is under way
// runs after that wait, never inside it; a wait begun inside another is counted, and so is a
// script whose answer does not come within its bound or comes late.
TEST(Navigatore, LAzioneVenutaDuranteUnAttesaSegueLaSuaFine) {
    PaginaProva p;
    ASSERT_TRUE(p.carica());
    const char* lento = "(function(){var s=Date.now();while(Date.now()-s<150);return 7;})()";
    const Navigatore::ContoAttese prima = Navigatore::Attese();
    QStringList ordine;
    bool dentro = true;
    auto* contestoPerso = new QObject;
    QTimer::singleShot(0, &p.nav, [&] {
        ordine << "durante";
        Navigatore::QuandoLibero(&p.nav, [&] {
            ordine << "azione";
            dentro = Navigatore::InAttesa();
        });
        Navigatore::QuandoLibero(contestoPerso, [&] { ordine << "persa"; });
        delete contestoPerso;
    });
    EXPECT_EQ(p.nav.EseguiScript(lento).toInt(), 7);
    ordine << "risposta";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ordine.contains("azione"); }, 3000));
    EXPECT_EQ(ordine, (QStringList{"durante", "risposta", "azione"}));
    EXPECT_FALSE(dentro);
    Navigatore::ContoAttese dopo = Navigatore::Attese();
    EXPECT_EQ(dopo.attese - prima.attese, 1);
    EXPECT_EQ(dopo.annidate, prima.annidate);
    EXPECT_EQ(dopo.scadute, prima.scadute);
    EXPECT_EQ(dopo.lente, prima.lente);
    // With no wait under way the action runs at once.
    bool subito = false;
    Navigatore::QuandoLibero(&p.nav, [&] { subito = true; });
    EXPECT_TRUE(subito);

    // A script waited for inside another wait is counted; one without an answer in its bound too.
    QTimer::singleShot(0, &p.nav, [&] { p.nav.EseguiScript("1"); });
    p.nav.EseguiScript(lento);
    bool ok = true;
    p.nav.EseguiScript(lento, &ok, 20);
    EXPECT_FALSE(ok);
    // One whose answer comes after seconds is counted as late.
    EXPECT_EQ(
        p.nav
            .EseguiScript(QStringLiteral("(function(){var s=Date.now();while(Date.now()-s<%1);return 8;})()")
                              .arg(Navigatore::kRispostaLenta + 200))
            .toInt(),
        8);
    dopo = Navigatore::Attese();
    EXPECT_EQ(dopo.annidate - prima.annidate, 1);
    EXPECT_EQ(dopo.scadute - prima.scadute, 1);
    EXPECT_EQ(dopo.lente - prima.lente, 1);
}

TEST(Navigatore, MessaggiAllaPaginaComeLetteraliJson) {
    PaginaProva p;
    ASSERT_TRUE(p.carica());
    const QString testo = QString::fromUtf8("riga 1\nl'importo \"€ 1.234,56\" \\ </script><b>x</b>\u2028");
    EXPECT_TRUE(p.nav.InviaMessaggio("Messaggio", testo));
    EXPECT_EQ(p.nav.EseguiScriptTesto("document.getElementById('ricevuto').textContent"), testo);
    EXPECT_FALSE(p.nav.InviaMessaggio("alert(1);Messaggio", "x"));  // not a function name
    EXPECT_FALSE(p.nav.InviaMessaggio("NonEsiste", "x"));
}

// The page's own report that it is ready carries the expression's value as JSON text, whatever
// its kind; a failing or undefined expression reports "null".
TEST(Navigatore, LaPaginaProntaRiferisceIlValoreDellEspressione) {
    const struct {
        const char* espressione;
        const char* json;
    } casi[] = {
        {"{testo: document.getElementById('testo').textContent}", R"({"testo":"Ragione sociale"})"},
        {"[1, 'a']", R"([1,"a"])"},
        {"document.getElementById('larga').offsetWidth", "1234"},
        {"document.title", R"("Iniziale")"},
        {"undefined", "null"},
        {"nonDefinita.x", "null"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.espressione);
        PaginaProva p;
        p.nav.ImpostaRapportoPronta(QString::fromUtf8(c.espressione));
        QSignalSpy pronte(&p.nav, &Navigatore::PaginaPronta);
        p.nav.NavigaFile(p.pagina);
        ASSERT_TRUE(pronte.wait(20000));
        EXPECT_EQ(pronte.first().at(1).toString(), QString::fromUtf8(c.json));
    }
}

// The report comes once the page's own set-up has run: after its load handler and after a frame
// that the page adds once its document is parsed, which holds the load back. A report sent when
// the document is parsed (DOMContentLoaded) would carry "interactive" and no step of the set-up.
TEST(Navigatore, LaPaginaProntaArrivaDopoIGestoriDelCaricamento) {
    PaginaProva p;
    const QString pagina = p.scrivi("pagine/ritardata.htm", R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Ritardata</title>
<script>
var passi = [];
document.addEventListener('DOMContentLoaded', function () {
  passi.push('documento');
  var f = document.createElement('iframe');
  f.onload = function () { passi.push('riquadro'); };
  f.src = 'riquadro.htm';
  document.body.appendChild(f);
});
window.addEventListener('load', function () {
  var fine = Date.now() + 300;
  while (Date.now() < fine) {}
  passi.push('caricamento');
  document.getElementById('stato').textContent = 'pronta';
});
</script></head>
<body><p id="stato">in preparazione</p></body></html>
)HTML");
    p.scrivi("pagine/riquadro.htm", R"HTML(<!DOCTYPE html><html><body>
<script>var fine = Date.now() + 300; while (Date.now() < fine) {}</script><p>riquadro</p></body></html>
)HTML");
    p.nav.ImpostaRapportoPronta(QStringLiteral(
        "passi.join(',') + '|' + document.readyState + '|' + document.getElementById('stato').textContent"));
    QSignalSpy pronte(&p.nav, &Navigatore::PaginaPronta);
    p.nav.NavigaFile(pagina);
    ASSERT_TRUE(pronte.wait(20000));
    EXPECT_EQ(pronte.first().at(1).toString(), R"("documento,riquadro,caricamento|complete|pronta")");
    // One report per page.
    QTest::qWait(500);
    EXPECT_EQ(pronte.count(), 1);
}

TEST(Navigatore, SoloContenutoLocaleDelleCartelleAmmesse) {
    PaginaProva p;
    const QString fuori = p.scrivi("altrove/fuori.htm", "<html><head><title>Fuori</title></head></html>");
    EXPECT_TRUE(p.nav.IndirizzoAmmesso(QUrl::fromLocalFile(p.pagina)));
    EXPECT_TRUE(p.nav.IndirizzoAmmesso(QUrl("qrc:/pagine/menu.css")));
    const QUrl negati[] = {QUrl("https://www.example.com/"),
                           QUrl("http://127.0.0.1/"),
                           QUrl("ftp://example.com/x"),
                           QUrl::fromLocalFile(fuori),
                           QUrl::fromLocalFile(p.file("pagine/../altrove/fuori.htm")),
                           QUrl("file://server/condivisa/x.htm")};
    for (const QUrl& u : negati) EXPECT_FALSE(p.nav.IndirizzoAmmesso(u)) << u.toString().toStdString();

    ASSERT_TRUE(p.carica());
    // The remote picture of the page never loads.
    EXPECT_EQ(p.nav.EseguiScript("document.getElementById('remota').naturalWidth").toInt(), 0);
    // Navigating to a remote address or to a file outside is refused and shows nothing of it.
    QSignalSpy bloccate(&p.nav, &Navigatore::RichiestaBloccata);
    for (const QUrl& u : {QUrl("https://www.example.com/"), QUrl::fromLocalFile(fuori)}) {
        p.nav.Naviga(u);
        p.nav.AttendiCaricamento();
        EXPECT_NE(p.nav.TitoloDocumento(), "Fuori");
        EXPECT_EQ(p.nav.TestoElemento("testo"), "");
    }
    ASSERT_TRUE(bloccate.count() >= 2 || bloccate.wait(5000));
    EXPECT_EQ(bloccate.first().at(0).toUrl().host(), "www.example.com");
}

TEST(Navigatore, LaNavigazionePuoEssereAnnullata) {
    PaginaProva p;
    ASSERT_TRUE(p.carica());
    const QString seconda =
        p.scrivi("pagine/seconda.htm", "<html><head><title>Seconda</title></head></html>");
    QList<QUrl> richieste;
    bool annullare = true;
    QObject::connect(&p.nav, &Navigatore::PrimaDellaNavigazione, [&](const QUrl& u, bool& annulla) {
        richieste << u;
        annulla = annullare;
    });
    // A script of the page asks to go elsewhere: refused, the page stays.
    p.nav.EseguiScript("location.href = 'seconda.htm'; true");
    QTest::qWait(300);
    ASSERT_FALSE(richieste.isEmpty());
    EXPECT_EQ(richieste.last(), QUrl::fromLocalFile(seconda));
    EXPECT_EQ(p.nav.TitoloDocumento(), "Iniziale");
    annullare = false;
    p.nav.NavigaFile(seconda);
    EXPECT_TRUE(p.nav.AttendiCaricamento());
    EXPECT_EQ(p.nav.TitoloDocumento(), "Seconda");
}

TEST(Navigatore, StampaLaPaginaInUnFilePdf) {
    PaginaProva p;
    ASSERT_TRUE(p.carica());
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setOutputFormat(QPrinter::PdfFormat);
    stampante.setOutputFileName(p.file("pagina.pdf"));
    ASSERT_TRUE(p.nav.Stampa(&stampante));
    QFile pdf(p.file("pagina.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // The page's text is in the file, as a PDF reader finds it.
    QProcess testo;
    testo.start("pdftotext", {p.file("pagina.pdf"), "-"});
    ASSERT_TRUE(testo.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(testo.readAllStandardOutput()).contains(QString::fromUtf8("Bilancio àè")));
    EXPECT_FALSE(p.nav.Stampa(nullptr));
}
