// The output window: the progress line, the normalised names, the cancel protocol while a job
// spools and while a renderer runs, and the closes it refuses.
#include "AmbienteStampa.h"

#include "printengine/CodificaSpool.h"
#include "printengine/mPrinterEngine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QWindow>

using namespace prova;
namespace codifica = printengine::codifica;

namespace {

QString testo(const QString& t, long y = 720) {
    return codifica::DatoTesto(1440, y, t);
}

QString font() {
    return codifica::TestoFont({false, false, false, false, 10, 0, QStringLiteral("Arial")});
}

void premiAnnulla(PEStampaInCorso& w) {
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdAnnulla")), Qt::LeftButton);
}

}  // namespace

TEST(Uscita, LaRigaDiAvanzamentoContaPagineEPercentuale) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    struct Caso {
        long massimo;
        QList<long> contatori;
        const char* atteso;
    };
    const Caso casi[] = {
        {3, {1}, "33% completato; 1 pagine stampate"},
        {3, {1, 2}, "67% completato; 2 pagine stampate"},
        {0, {5, 6, 7}, "0% completato; 3 pagine stampate"},
        {2, {3}, "150% completato; 1 pagine stampate"},
    };
    for (const Caso& c : casi) {
        PEStampaInCorso w;
        EXPECT_EQ(w.InfoStampa(), "0% completato; 0 pagine stampate");
        w.SetPrnObject(QStringLiteral("Bilancio"), *prn, c.massimo);
        for (long n : c.contatori) w.AggiungiPagina(n);
        EXPECT_EQ(w.InfoStampa(), QString::fromLatin1(c.atteso)) << c.atteso;
        // An empty title leaves the one shown.
        w.SetPrnObject(QString(), *prn, c.massimo);
        EXPECT_EQ(w.Titolo(), "Bilancio");
    }
}

TEST(Uscita, NomeNormalizzatoTieneLettereECifre) {
    EXPECT_EQ(PEStampaInCorso::NomeNormalizzato(QStringLiteral("Times New Roman"), true), "TIMESNEWROMAN");
    EXPECT_EQ(PEStampaInCorso::NomeNormalizzato(QStringLiteral("Times New Roman"), false), "TIMES NEW ROMAN");
    EXPECT_EQ(PEStampaInCorso::NomeNormalizzato(QString::fromUtf8("Perù-Sud.ttf"), true), "PERSUDTTF");
    EXPECT_EQ(PEStampaInCorso::NomeNormalizzato(QString(300, u'a'), true), QString(300, u'A'));
}

TEST(Uscita, AnnullaMentreIlLavoroSiScriveDaIlPdfDellePagineScritte) {
    Ambiente a;
    AperturaIntercettata apertura;
    a.servizi->device = pePDF;
    a.servizi->usciteVere = true;
    auto prn = Ambiente::Motore();
    prn->NomeFile(CartellaTemp() + QStringLiteral("Annullato.pdf"));
    ASSERT_TRUE(prn->IniziaStampa(QStringLiteral("Lungo")));
    PEStampaInCorso* w = a.servizi->ultimaUscita;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle(), "Preparazione dati da stampare");
    // Two whole pages, then the third begun when Annulla is pressed.
    int righe = 0;
    for (; righe < 1000 && !prn->StampaInterrotta(); ++righe) {
        prn->StampaTesto(QStringLiteral("Riga%1").arg(righe), peDEFAULT, 0, 0, true);
        if (righe == 3 || righe == 7) prn->NuovaPagina();
        if (righe == 10) premiAnnulla(*w);
    }
    EXPECT_EQ(righe, 11);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(prn->StampaInterrotta());
    EXPECT_FALSE(prn->Stampato());
    prn->ChiudiStampa();
    // The PDF holds every page written before the cancel, the one being written included.
    const QString pdf = CartellaTemp() + QStringLiteral("Annullato.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    QStringList parole;
    QSet<int> pagine;
    for (const ParolaPdf& p : ParolePdf(pdf)) {
        parole << p.testo;
        pagine << p.pagina;
    }
    EXPECT_EQ(pagine.size(), 3);
    EXPECT_TRUE(Esegui(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression("Pages:\\s+3\\n")));
    for (int r = 0; r <= 10; ++r) EXPECT_TRUE(parole.contains(QStringLiteral("Riga%1").arg(r))) << r;
    EXPECT_FALSE(parole.contains("Riga11"));
}

TEST(Uscita, AnnullaDuranteUnaPaginaLaFinisceEFermaLeAltre) {
    Ambiente a;
    ScriviSpool({{1, font(), testo("Uno")}, {2, font(), testo("Due")}, {3, font(), testo("Tre")}});
    auto prn = Ambiente::Motore();
    PEStampaInCorso w;
    w.Mostra(nullptr);
    PagineFinte pagine;
    pagine.pagine = 3;
    // The count is read for the range, then again after each page: Annulla is pressed after
    // page 1, as if the event loop handed it over when page 2 begins; a second press closes
    // the window at once.
    pagine.letto = [&](int letture) {
        if (letture == 2) {
            premiAnnulla(w);
            EXPECT_TRUE(w.isVisible());  // the first press during a renderer is only a request
            premiAnnulla(w);
            EXPECT_FALSE(w.isVisible());
        }
    };
    w.Stampa(pagine, *prn, true);
    ASSERT_EQ(a.stampante->Pagine().size(), 2u);
    EXPECT_EQ(a.stampante->DocumentiChiusi(), 1);
    EXPECT_FALSE(prn->Stampato());
    EXPECT_EQ(w.PagineStampate(), 1);
}

TEST(Uscita, LaCrocettaDellaFinestraNonLaChiude) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    PEStampaInCorso w;
    w.SetPrnObject(QStringLiteral("Bilancio"), *prn, 0);
    w.Mostra(nullptr);
    // The window system's close (the close box, the window manager) and any close event that
    // the program did not ask for.
    w.windowHandle()->close();
    QCloseEvent chiusura;
    QApplication::sendEvent(&w, &chiusura);
    EXPECT_FALSE(chiusura.isAccepted());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(prn->StampaInterrotta());
    // The program's own close is taken.
    w.Chiudi();
    EXPECT_FALSE(w.isVisible());
}
