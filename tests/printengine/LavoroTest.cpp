// The job as the reports use it, with fakes in place of the options dialog and the output
// window: defaults, cancel, copies, the printer check, the PDF marker, one job at a time,
// errors of the call, the report's window, lines, styles and pictures.
#include "AmbienteStampa.h"

#include "printengine/mPrinterEngine.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <QWidget>

using namespace prova;

// The values a report finds when it sets nothing before opening the job.
TEST(Lavoro, UnOggettoNuovoHaIValoriPredefiniti) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    ASSERT_NE(prn, nullptr);
    EXPECT_EQ(prn->ClassId(), "QDPrn3.QDPrinterEngine");
    EXPECT_EQ(prn->Device(), peSTAMPANTE);
    EXPECT_EQ(prn->NumeroPagina(), 0);
    EXPECT_EQ(prn->Allineamento(), peDEFAULT);
    EXPECT_TRUE(prn->Anteprima());
    EXPECT_EQ(prn->NumeroCopie(), 1);
    EXPECT_FALSE(prn->FascicolaCopie());
    EXPECT_TRUE(prn->GeneraPDF());
    EXPECT_FALSE(prn->GeneraCSV());
    EXPECT_FALSE(prn->GeneraTXT());
    EXPECT_FALSE(prn->StampaInterrotta());
    EXPECT_FALSE(prn->Stampato());
    EXPECT_EQ(prn->Orientamento(), peVERTICALE);
    EXPECT_EQ(prn->NomeFile(), "");
    EXPECT_EQ(prn->FormParent(), nullptr);
    for (long m : {prn->MargineSup(), prn->MargineInf(), prn->MargineSin(), prn->MargineDes()})
        EXPECT_EQ(m, 0);
    // The refused value must not stick: the error is recorded and Device still gives the printer.
    prn->Device(kBloccoTestata);  // the block codes are no output device
    EXPECT_EQ(prn->LastError().Number, 380);
    EXPECT_EQ(prn->Device(), peSTAMPANTE);
}

// Three ways for IniziaStampa to return false. All must leave the same state behind: window
// enabled, job marked as interrupted and not printed, no output window, and no spool file.
TEST(Lavoro, UnLavoroCheNonSiApreLasciaLaFinestraAbilitata) {
    const struct {
        const char* caso;
        // Runs on the new Ambiente before the engine exists, so the obstacle is in place when the
        // job tries to open.
        std::function<void(Ambiente&)> prepara;
        QString messaggio;
    } casi[] = {
        {"annullato nel dialogo", [](Ambiente& a) { a.servizi->annulla = true; }, {}},
        {"stampante inutilizzabile",
         [](Ambiente& a) {
             // The fake dialog chooses the printer, and the next line makes that printer's check
             // fail.
             a.servizi->device = peSTAMPANTE;
             a.servizi->stampanteOk = false;
         },
         "Errore stampante: Impossibile utilizzare la stampante selezionata!"},
        {"spool impossibile", [](Ambiente&) { QDir().mkpath(Spool::Percorso()); },
         "Errore stampa: Impossibile preparare la stampa: l'archivio di stampa"},
    };
    for (const auto& c : casi) {
        Ambiente a;
        c.prepara(a);
        QWidget finestra;
        auto prn = Ambiente::Motore();
        prn->FormParent(&finestra);
        EXPECT_FALSE(prn->IniziaStampa(QStringLiteral("Bilancio"))) << c.caso;
        EXPECT_TRUE(prn->StampaInterrotta()) << c.caso;
        EXPECT_FALSE(prn->Stampato()) << c.caso;
        EXPECT_TRUE(finestra.isEnabled()) << c.caso;
        // Tests for a file and not for mere existence, because in the third case a folder stands
        // at the spool's path and is what stops the spool from being created.
        EXPECT_FALSE(QFileInfo(Spool::Percorso()).isFile()) << c.caso;
        EXPECT_EQ(a.registro.uscite, 0) << c.caso;
        // Cancelling is the user's own choice and gives no message; the other two cases give
        // exactly one.
        EXPECT_EQ(a.registro.messaggi.size(), c.messaggio.isEmpty() ? 0 : 1) << c.caso;
        // value(0) on an empty list gives an empty string, which starts with the empty text
        // expected for the cancelled case, so this line holds there too.
        EXPECT_TRUE(a.registro.messaggi.value(0).startsWith(c.messaggio)) << c.caso;
        // A job never opened: closing it does nothing, output calls are refused.
        prn->ChiudiStampa();
        EXPECT_TRUE(a.registro.renderer.isEmpty()) << c.caso;
        prn->StampaTesto(QStringLiteral("Riga"));
        EXPECT_EQ(prn->LastError().Number, 91) << c.caso;
    }
}

// The window is disabled from IniziaStampa until the job ends, whether it ends by ChiudiStampa or
// by the engine being destroyed.
TEST(Lavoro, LaFinestraDelReportEDisabilitataFinoAllaChiusura) {
    Ambiente a;
    QWidget finestra;
    {
        auto prn = Ambiente::Motore();
        prn->FormParent(&finestra);
        ASSERT_TRUE(prn->IniziaStampa(QStringLiteral("Bilancio")));
        EXPECT_FALSE(finestra.isEnabled());
        // Already true once the job is open, before any row is written.
        EXPECT_TRUE(prn->Stampato());
        EXPECT_EQ(a.registro.titoloFinestra, "Preparazione dati da stampare");
        prn->StampaTesto(QStringLiteral("Riga"));
        prn->ChiudiStampa();
        EXPECT_TRUE(finestra.isEnabled());
    }
    {
        // A report that drops its job without closing it gets its window back.
        auto prn = Ambiente::Motore();
        // The same window as in the first block, enabled again by then, so the check after this
        // block depends on this engine's destruction alone.
        prn->FormParent(&finestra);
        ASSERT_TRUE(prn->IniziaStampa());
        EXPECT_FALSE(finestra.isEnabled());
    }
    // The engine went out of scope with its job still open; its destruction has to enable the
    // window.
    EXPECT_TRUE(finestra.isEnabled());
    auto prossimo = Ambiente::Motore();
    EXPECT_TRUE(prossimo->IniziaStampa());  // and the next job can open
    prossimo->ChiudiStampa();
}

// Three copies of two pages. Collated, the printer stays at one copy: the pages written during the
// job are the first set, and the renderer is asked for the other 3 - 1 = 2. Uncollated, the
// printer itself is set to 3 copies, no renderer runs, and the engine closes the document.
TEST(Lavoro, CopieFascicolateOSemplici) {
    const struct {
        bool fascicola;
        int copieStampante;
        QStringList renderer;
        int documenti;
    } casi[] = {
        {true, 1, {"Stampa tutto=1 pagine=2 pagina=1 copie=2"}, 0},
        {false, 3, {}, 1},
    };
    for (const auto& c : casi) {
        Ambiente a;
        a.servizi->device = peSTAMPANTE;
        a.servizi->copie = 3;
        a.servizi->fascicola = c.fascicola;
        auto prn = Ambiente::Motore();
        ASSERT_TRUE(prn->IniziaStampa());
        // Checked before any output, since the copy count has to be on the printer when the first
        // page goes to it.
        EXPECT_EQ(a.stampante->Copies(), c.copieStampante) << c.fascicola;
        prn->StampaTesto(QStringLiteral("Uno"));
        prn->NuovaPagina();
        prn->StampaTesto(QStringLiteral("Due"));
        prn->ChiudiStampa();
        // The pages went to the printer while they were written.
        EXPECT_EQ(a.stampante->Pagine().size(), 2u) << c.fascicola;
        EXPECT_EQ(a.registro.renderer, c.renderer) << c.fascicola;
        EXPECT_EQ(a.stampante->DocumentiChiusi(), c.documenti) << c.fascicola;
        EXPECT_EQ(a.registro.annunci.size(), 2) << c.fascicola;
    }
}

// A title ending in "*#" makes a PDF at once, and "*#1" also asks the renderer for the e-mail
// variant. The device set in the fake dialog must have no effect.
TEST(Lavoro, IlTitoloConIlSegnoFaUnPDFSenzaDialogo) {
    const struct {
        QString titolo;
        QString renderer;
    } casi[] = {
        {"Bilancio *#", "StampaPDF tutto=1 pagine=1 pagina=1 copie=1"},
        {"Bilancio *#1", "StampaPDF email tutto=1 pagine=1 pagina=1 copie=1"},
    };
    for (const auto& c : casi) {
        Ambiente a;
        a.servizi->device = peVIDEO;  // would be the dialog's choice, were it shown
        auto prn = Ambiente::Motore();
        // The folder part is dropped and the extension added, so "../altrove/Bilancio" ends as
        // "Bilancio.pdf" in the temporary folder.
        prn->NomeFile(QStringLiteral("../altrove/Bilancio"));
        ASSERT_TRUE(prn->IniziaStampa(c.titolo));
        EXPECT_EQ(a.registro.dialoghi, 0);
        EXPECT_EQ(prn->Device(), pePDF);
        EXPECT_EQ(prn->NomeFile(), CartellaTemp() + "Bilancio.pdf");
        prn->StampaTesto(QStringLiteral("Riga"));
        prn->ChiudiStampa();
        EXPECT_EQ(a.registro.renderer, QStringList{c.renderer});
    }
}

// The limit is shared by all engine objects, not kept by each one: the second engine is refused
// although it has no job of its own.
TEST(Lavoro, UnSoloLavoroApertoAllaVolta) {
    Ambiente a;
    auto primo = Ambiente::Motore();
    auto secondo = Ambiente::Motore();
    ASSERT_TRUE(primo->IniziaStampa());
    EXPECT_FALSE(secondo->IniziaStampa());
    EXPECT_EQ(secondo->LastError().Number, 5);
    EXPECT_FALSE(primo->IniziaStampa());  // nor twice the same
    EXPECT_EQ(primo->LastError().Number, 5);
    // The refused second opening must not close or damage the job already running.
    EXPECT_TRUE(primo->Aperto());
    primo->ChiudiStampa();
    // Closing the first job frees the place, and the earlier refusal does not keep this engine
    // from opening.
    EXPECT_TRUE(secondo->IniziaStampa());
    secondo->ChiudiStampa();
}

// StampaTesto lets events run while it works, so a report's own event code could call the engine
// again halfway through a row. Such a nested call is refused with error 5 and the outer one
// finishes normally.
TEST(Lavoro, UnaChiamataDaDentroLAttesaDegliEventiERifiutata) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    ASSERT_TRUE(prn->IniziaStampa());
    long numero = 0;
    // A zero timer fires only when events are processed, and the test runs no event loop of its
    // own, so it goes off inside the StampaTesto below.
    QTimer::singleShot(0, [&] {
        prn->StampaTesto(QStringLiteral("Dentro"));
        // Copied while still inside the nested call, because the outer call can change LastError
        // before the test gets to read it.
        numero = prn->LastError().Number;
    });
    prn->StampaTesto(QStringLiteral("Fuori"));
    // A value still at 0 would mean that the timer never fired or that the nested call was
    // accepted.
    EXPECT_EQ(numero, 5);
    prn->ChiudiStampa();
    // Only the row "Fuori" reaches the spool.
    EXPECT_EQ(RighePagina(1).size(), 1);
}

// Each case makes one bad call on an open job. It must set its error number, description and
// source, write no text row, and leave the job usable for the next call.
TEST(Lavoro, UnErroreDellaChiamataLasciaIlLavoroAperto) {
    const QString immagineGuasta = QStringLiteral("guasta.png");
    const struct {
        const char* caso;
        std::function<void(QDPrinterEngine&)> chiamata;
        long numero;
    } casi[] = {
        {"testo troppo lungo", [](QDPrinterEngine& p) { p.StampaTesto(QString(139, u'x')); }, 3163},
        {"nome del font oltre 30 caratteri",
         [](QDPrinterEngine& p) {
             // One character over the limit of 30; the name itself is accepted, and the error
             // comes when the text is printed.
             p.Font().Name = QString(31, u'F');
             p.StampaTesto(QStringLiteral("x"));
             // Puts a valid name back, since the text printed after the bad call would otherwise
             // fail for the same reason.
             p.Font().Name = QStringLiteral("Arial");
         },
         3163},
        {"campo sconosciuto", [](QDPrinterEngine& p) { p.AggiornaCampo("(.NESSUNO.)", "x"); }, 5},
        {"colonna 0", [](QDPrinterEngine& p) { p.ImpostaColonna(0, 10, 10); }, 9},
        {"immagine illeggibile",
         [&](QDPrinterEngine& p) { p.StampaImmagine(10, 10, CartellaTemp() + immagineGuasta); }, 481},
        {"immagine mancante",
         [](QDPrinterEngine& p) { p.StampaImmagine(10, 10, CartellaTemp() + "nessuna.png"); }, 53},
        {"RipristinaFont prima di MemorizzaFont", [](QDPrinterEngine& p) { p.RipristinaFont(); }, 13},
        {"RipristinaStile prima di MemorizzaStile", [](QDPrinterEngine& p) { p.RipristinaStile(); }, 13},
        {"stile di linea sconosciuto",
         [](QDPrinterEngine& p) { p.StampaLinea(0, 0, 10, 10, false, 0, 1, 9); }, 380},
    };
    for (const auto& c : casi) {
        Ambiente a;
        // Leaves an empty file: it exists but can't be decoded, which separates error 481 from the
        // 53 of a missing picture. It is created after the Ambiente, and the table's lambdas ask
        // for the temporary folder only when they run.
        QFile(CartellaTemp() + immagineGuasta).open(QIODevice::WriteOnly);
        auto prn = Ambiente::Motore();
        ASSERT_TRUE(prn->IniziaStampa()) << c.caso;
        c.chiamata(*prn);
        EXPECT_EQ(prn->LastError().Number, c.numero) << c.caso;
        EXPECT_FALSE(prn->LastError().Description.isEmpty()) << c.caso;
        EXPECT_EQ(prn->LastError().Source, "QDPrn3.QDPrinterEngine") << c.caso;
        prn->StampaTesto(QStringLiteral("Dopo"));
        // A successful call clears the error left by the one before, so LastError speaks of the
        // latest call only.
        EXPECT_FALSE(prn->LastError()) << c.caso << " " << s(prn->LastError().Description);
        prn->ChiudiStampa();
        QStringList testi;
        // A text row starts with 12 characters of position, then the text, then "|" and the font.
        // Cutting both ends leaves the bare text to compare; line rows are passed over.
        for (const QString& r : RighePagina(1))
            if (!r.contains("LINE:")) testi << r.mid(12).section(u'|', 0, 0);
        EXPECT_EQ(testi, QStringList{"Dopo"}) << c.caso;
    }
}

// Beginning a block saves the current device and puts the block's code in its place; ending it
// brings the saved device back. There is one saved value, hence no nesting.
TEST(Lavoro, IBlocchiNonSiAnnidanoEFineTestataTornaAlDispositivoSalvato) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->FineTestata();  // no block begun: the saved device is the printer's
    EXPECT_EQ(prn->Device(), peSTAMPANTE);
    prn->Device(peVIDEO);
    prn->InizioPiedePagina();
    EXPECT_EQ(prn->Device(), kBloccoPiede);
    // The refused header must leave the footer open with its code still in Device, so that
    // FinePiedePagina can later return to peVIDEO.
    prn->InizioTestata();
    EXPECT_EQ(prn->LastError().Number, 5);
    EXPECT_EQ(prn->Device(), kBloccoPiede);
    EXPECT_FALSE(prn->IniziaStampa());  // a block left open: no job
    EXPECT_EQ(prn->LastError().Number, 5);
    prn->FinePiedePagina();
    EXPECT_EQ(prn->Device(), peVIDEO);
    prn->StampaTesto(QStringLiteral("Prima del lavoro"));
    // Outside a block and without a job, text has nowhere to go and is refused with the number
    // used for a job that failed to open.
    EXPECT_EQ(prn->LastError().Number, 91);
}

// Follows lines and pictures from the call to the spooled row, then checks that a text job leaves
// the spool empty.
TEST(Lavoro, LineeStiliEImmagini) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    // The header's picture: an image as the first output of a page starts the page first.
    prn->InizioTestata();
    // Recorded before the job opens and played back when page 1 starts, which the first picture
    // below brings about.
    prn->StampaTesto(QStringLiteral("Testata"));
    prn->FineTestata();
    ASSERT_TRUE(prn->IniziaStampa());
    QImage figura(96, 48, QImage::Format_RGB32);
    figura.fill(Qt::red);
    // 3780 dots per metre is 96 dpi (3780 x 0.0254 = 96.01).
    figura.setDotsPerMeterX(3780);
    figura.setDotsPerMeterY(3780);
    prn->StampaImmagine(10, 20, figura);
    prn->StampaImmagine(10, 20, figura, 30, 0);
    EXPECT_FALSE(prn->LastError()) << s(prn->LastError().Description);
    // A line leaves the printer's style as it found it, and saves the style over the caller's.
    a.stampante->DrawWidth(2);
    // Saves width 2. StampaLinea then saves the current width 4 in the same place, so
    // RipristinaStile gives 4 and the caller's 2 is lost.
    prn->MemorizzaStile();
    a.stampante->DrawWidth(4);
    prn->StampaLinea(0, 50, 100, 50, false, 255, 3);
    EXPECT_EQ(a.stampante->DrawWidth(), 4);
    prn->RipristinaStile();
    EXPECT_EQ(a.stampante->DrawWidth(), 4);
    // A line far below the bottom margin stays on the page.
    prn->StampaLinea(0, 500, 10, 500);
    EXPECT_EQ(prn->NumeroPagina(), 1);
    prn->ChiudiStampa();
    const QStringList righe = RighePagina(1);
    // The header text, two pictures and two lines, in the order they were written.
    ASSERT_EQ(righe.size(), 5);
    EXPECT_TRUE(righe[0].contains("Testata"));
    // In a picture's row the part before "|" is the path of the spooled image file.
    const QString immagine = righe[1].section(u'|', 0, 0);
    // Four fields of six digits: x, y, width, height, in twips. 10 mm is 10 x 1440 / 25.4 = 566.9,
    // stored as 567, and 20 mm gives 1134. Width and height 0 mean the natural size.
    EXPECT_EQ(righe[1].section(u'|', 1), " IMG:000567001134000000000000");
    // The same position with a width of 30 mm, or 1701 twips, and the height left at 0.
    EXPECT_EQ(righe[2].section(u'|', 1), " IMG:000567001134001701000000");
    // The process id in the name keeps the pictures of two running programs apart in one temporary
    // folder.
    EXPECT_TRUE(QFileInfo(immagine).fileName().startsWith(
        QStringLiteral("SpoolImage%1_").arg(QCoreApplication::applicationPid())));
    EXPECT_TRUE(immagine.endsWith(".QD"));
    EXPECT_TRUE(immagine.startsWith(CartellaTemp()));
    // The row carries the width 3 and the colour 255 passed to StampaLinea.
    EXPECT_EQ(righe[3].section(u'|', 1), "LINE:1000003" + QStringLiteral("0000000255") + QString(10, u'0'));
    // The pictures of a PDF job are deleted when the job is closed.
    EXPECT_FALSE(QFile::exists(immagine));

    // On a text or separated-values job nothing is spooled or drawn.
    Ambiente b;
    b.servizi->device = peTXT;
    auto testo = Ambiente::Motore();
    ASSERT_TRUE(testo->IniziaStampa());
    testo->StampaLinea(0, 0, 10, 10);
    testo->StampaTesto(QStringLiteral("Pagina [.PAGINA.]"));
    testo->ChiudiStampa();
    // Neither the line nor the text leaves a row, yet the renderer is still called at closing and
    // told of one page.
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Spool"), QStringList{"0"});
    EXPECT_EQ(b.registro.renderer, QStringList{"StampaTXT tutto=1 pagine=1 pagina=1 copie=1"});
}
