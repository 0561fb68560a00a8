// The main window's menu and toolbar routed to the dispatcher, the dispatcher's key table,
// the commands that need a company and the recently used companies.
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "platform/os/File.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "shell/AlberoMenu.h"
#include "shell/EseguiComando.h"
#include "shell/FinestreNote.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QUrl>

namespace {

// Registry key that these tests seed with the recently used list: "MaxCount" for its length,
// "Count" for the entries held and "File1" onwards for their text. The values have to be written
// before a frmMain is constructed, because the window takes the list over when it loads.
const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");

// Replaces the outside world of the dispatcher for one test: message boxes and opened addresses
// end up in lists instead of on screen. The hooks are process-wide and capture this fixture, so
// they must be gone before it is destroyed; TearDown sees to that even when an ASSERT has left the
// test early.
class Comandi : public ::testing::Test {
  protected:
    void SetUp() override {
        os::Registro r;
        r.ScriviValore(kChiave, "ModoProgettazione", os::ValoreRegistro::Stringa("True"));
        // Keeps each message as "title: text", the form that the expectations below compare. The
        // answer is read from risposta at the moment of the call, so a test can change it between
        // two commands.
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            return risposta;
        });
        os::ImpostaIntercettaApertura([this](const QUrl& url) {
            aperti << url.toString();
            return true;
        });
    }
    // Takes back what a test may have registered with the dispatcher, whose observer and window
    // table outlive the fixture. Observers and window openers capture locals of the test body,
    // which are already destroyed by now, so none may stay behind for the next test.
    void TearDown() override {
        mComandi::ImpostaOsservatore(nullptr);
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaIntercettaApertura(nullptr);
        // Entries without a window name have nothing to withdraw. Registering nullptr returns a
        // window to the "not available" state that other tests count on.
        for (const mComandi::VoceComando& v : mComandi::TabellaComandi())
            if (!v.finestra.isEmpty()) mComandi::RegistraFinestra(v.finestra, nullptr);
        // The commands, the ticks and the information line all look at this code, so a company
        // left here would change how the next test behaves.
        mDittaInLinea::CodiceDittaInLinea.clear();
    }

    CartellaProva prova;
    QStringList messaggi;
    QStringList aperti;
    // Button that the intercepted message boxes return; OK unless the test sets another.
    int risposta = vb::vbOK;
    // Interceptor in force before SetUp, put back by TearDown so that nested or earlier hooks are
    // not lost.
    vb::IntercettaMsgBox precedente_;
};

// Checks the match between menu and dispatcher in both directions: each command item must send its
// own key, and each key in the table must have been sent by some item, apart from the listed
// exceptions. A command added to the table without a menu item fails in the second loop.
TEST_F(Comandi, OgniChiaveDelDispatcherSiRaggiungeDalSuoMenu) {
    frmMain w;
    QStringList ricevute;
    // Returning true is enough here, where only the arrival of the key matters. The test on
    // deleted recent entries returns false instead, and there the command goes on to run.
    mComandi::ImpostaOsservatore([&](const QString& k) {
        ricevute << k;
        return true;
    });
    // Keys skipped together with those beginning with "mnu": they are not triggered and so are not
    // counted as reached.
    const QSet<QString> nodi = {"Nuovo", "Apri", "Elimina"};
    QSet<QString> raggiunte;
    for (const QString& chiave : w.ChiaviMenu()) {
        if (chiave.startsWith("mnu") || nodi.contains(chiave)) continue;
        QAction* a = w.Voce(chiave);
        ASSERT_NE(a, nullptr) << chiave.toStdString();
        // Items that need a company are disabled at load, since none is in line. Enabling the item
        // by hand keeps that state out of a test about routing.
        a->setEnabled(true);
        // Emptied before each trigger, so the comparison with a one-element list also catches a
        // key sent twice or another key sent along with it.
        ricevute.clear();
        a->trigger();
        EXPECT_EQ(ricevute, QStringList{chiave});
        raggiunte.insert(chiave);
    }
    // Keys without a menu item: the frame's command, the start-up's and the calculator.
    const QSet<QString> fuoriMenu = {"OpzioneMenu", "PianoContiCee", "Calcolatrice"};
    for (const mComandi::VoceComando& v : mComandi::TabellaComandi()) {
        if (fuoriMenu.contains(v.chiave)) continue;
        EXPECT_TRUE(raggiunte.contains(v.chiave)) << v.chiave.toStdString();
    }
    // The toolbar buttons hand their keys over too.
    for (const AlberoMenu::PulsanteBarra& p : AlberoMenu::Pulsanti()) {
        // A button without a key sends no command, so there is nothing to look up or trigger.
        if (p.chiave.isEmpty()) continue;
        QAction* a = w.Pulsante(p.chiave);
        ASSERT_NE(a, nullptr);
        a->setEnabled(true);
        ricevute.clear();
        a->trigger();
        EXPECT_EQ(ricevute, QStringList{p.chiave});
        EXPECT_EQ(a->toolTip(), p.suggerimento);
    }
}

// Runs the dispatcher with fake windows that only note their name. It covers three outcomes: the
// right window opens, the global value is set along with it, and a message appears when no window
// is registered.
TEST_F(Comandi, LeFinestreSiAprono_OLaFunzioneNonEAncoraDisponibile) {
    QStringList aperte;
    for (const mComandi::VoceComando& v : mComandi::TabellaComandi())
        if (!v.finestra.isEmpty()) {
            // The name is copied into the lambda because the opener is called long after this
            // iteration has ended. Should two keys share a window, the second registration merely
            // replaces an equal opener.
            const QString nome = v.finestra;
            mComandi::RegistraFinestra(nome, [&aperte, nome] { aperte << nome; });
        }
    for (const mComandi::VoceComando& v : mComandi::TabellaComandi()) {
        if (v.finestra.isEmpty()) continue;
        aperte.clear();
        mComandi::EseguiComando(v.chiave);
        // Exactly one window per key: the list was emptied just before, so a second opening or a
        // wrong window shows up here.
        EXPECT_EQ(aperte, QStringList{v.finestra}) << v.chiave.toStdString();
    }
    EXPECT_TRUE(messaggi.isEmpty());

    // The named values set before the window opens.
    const struct {
        const char* chiave;
        const char* nome;
        vb::Variante valore;
    } valori[] = {{"NotaIntegrativaPersonalizza", "Standard", vb::Variante(false)},
                  {"NotaIntegrativaTestiBase", "Standard", vb::Variante(true)},
                  {"ComposizioneImpieghiFonti", "Indici",
                   vb::Variante(QStringLiteral("Composizione Impieghi e Fonti"))},
                  {"Solidita", "Indici", vb::Variante(QStringLiteral("Indici di Solidità"))},
                  {"EquilibrioFinanziario", "Indici", vb::Variante(QStringLiteral("Equilibrio Finanziario"))},
                  {"Redditivita", "Indici", vb::Variante(QStringLiteral("Indici di Redditività"))}};
    // Each value is read straight after its own command because the rows reuse the same names.
    // "Standard" must go from false to true, and "Indici" must be overwritten by each of its four
    // commands, so a value left over from the row before would fail.
    for (const auto& v : valori) {
        mComandi::EseguiComando(QString::fromUtf8(v.chiave));
        const auto letto = mDittaInLinea::VariabiliGlobali().Valore(QString::fromUtf8(v.nome));
        ASSERT_TRUE(letto.has_value()) << v.chiave;
        // Compared by text form, which lets one check serve both the booleans and the strings.
        EXPECT_EQ(letto->testo(), v.valore.testo()) << v.chiave;
    }

    // A window that is not there yet: a clear message, nothing else.
    mComandi::RegistraFinestra("frmSoci", nullptr);
    // "Soci" has just lost its window. "Prospetti" must give the same message although the other
    // windows named in the table are still registered.
    mComandi::EseguiComando("Soci");
    mComandi::EseguiComando("Prospetti");
    ASSERT_EQ(messaggi.size(), 2);
    // Only the end is compared, since the interceptor puts the box's title in front of the text.
    for (const QString& m : messaggi) EXPECT_TRUE(m.endsWith(mComandi::MessaggioNonDisponibile()));
}

TEST_F(Comandi, VoceConTastoEPannelliInTestoSemplice) {
    frmMain w;
    // The key of "Guida utente" shows once, as the item's shortcut.
    QAction* guida = w.Voce("Guida");
    ASSERT_NE(guida, nullptr);
    EXPECT_EQ(guida->text(), "&Guida utente");
    EXPECT_EQ(guida->shortcut(), QKeySequence(Qt::Key_F1));
    // A caption that carries no key comes back whole, ampersand included, with an empty tasto.
    EXPECT_EQ(AlberoMenu::DividiDidascalia("&Esci").testo, "&Esci");
    EXPECT_TRUE(AlberoMenu::DividiDidascalia("&Esci").tasto.isEmpty());
    // A company's name shows as typed, markup and all.
    for (const char* pannello : {"DITTA", "ESERCIZIO"}) {
        // The panel's name is also the object name of its label, which is how findChild gets at
        // it. With QLabel's default AutoText the "<b>" could be taken as markup and vanish from
        // the name, hence the check on PlainText.
        w.ImpostaPannello(pannello, "Azienda: <b>Rossi</b> & C.");
        auto* l = w.findChild<QLabel*>(pannello);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << pannello;
    }
}

// Of the three keys only the first gives a message. "gestionebilancio" differs from the menu's
// "GestioneBilancio" only in case, so the lookup must be case-sensitive; an "mnu" key and
// "OpzioneMenu" are passed over in silence.
TEST_F(Comandi, ChiaviSenzaComando) {
    mComandi::EseguiComando("gestionebilancio");
    mComandi::EseguiComando("mnuQualsiasi");
    mComandi::EseguiComando("OpzioneMenu");
    EXPECT_EQ(messaggi, QStringList{"gestionebilancio: Opzione non disponibile in questa versione!"});
}

// Closes the same company twice with different answers. Cancel must leave the code untouched, and
// OK must empty it. The name is set as well because the question quotes it after the code.
TEST_F(Comandi, ChiudiAziendaChiedeConferma) {
    mDittaInLinea::CodiceDittaInLinea = "ALFA";
    mDittaInLinea::RagioneSocialeInLinea = "Alfa Srl";
    risposta = vb::vbCancel;
    mComandi::EseguiComando("ChiudiAzienda");
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0],
              "Chiudi azienda: L'azienda ALFA - Alfa Srl verrà chiusa. Confermi impostazione su nessuna "
              "ditta in linea?");
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "ALFA");
    risposta = vb::vbOK;
    mComandi::EseguiComando("ChiudiAzienda");
    EXPECT_TRUE(mDittaInLinea::CodiceDittaInLinea.isEmpty());
}

// The web address is opened as it stands, while the mail address gets "mailto:" in front. Both go
// through the intercepted opener, so no browser or mail program starts.
TEST_F(Comandi, IndirizziDelProduttore) {
    mComandi::EseguiComando("Internet");
    mComandi::EseguiComando("E-Mail");
    EXPECT_EQ(aperti, (QStringList{mComandi::IndirizzoInternet(), "mailto:" + mComandi::IndirizzoEMail()}));
}

// Follows the window through its life: items disabled at load, enabled by AttivaOpzione, the
// recent list shown as menu items, an entry that must be refused, and the list written back on
// closing.
TEST_F(Comandi, ComandiConDittaERecenti) {
    os::Registro r;
    r.ScriviValore(kChiave, "MaxCount", os::ValoreRegistro::Numero(4));
    // Three entries out of four possible, so that the fourth item shows how an unused place looks:
    // disabled and without text.
    r.ScriviValore(kChiave, "Count", os::ValoreRegistro::Numero(3));
    r.ScriviValore(kChiave, "File1", os::ValoreRegistro::Stringa("ALFA/2011 - Alfa && Beta"));
    r.ScriviValore(kChiave, "File2", os::ValoreRegistro::Stringa("BETA/2010 - Beta"));
    r.ScriviValore(kChiave, "File3", os::ValoreRegistro::Stringa("123/2012 - Numeri"));
    frmMain w;
    // At load no company is in line.
    for (const QString& k : AlberoMenu::VociConDitta())
        EXPECT_FALSE(w.Voce(k)->isEnabled()) << k.toStdString();
    for (const QString& k : AlberoMenu::PulsantiConDitta()) EXPECT_FALSE(w.Pulsante(k)->isEnabled());
    for (const char* k : {"NuovaAzienda", "ApriAzienda", "Proprieta", "Esci", "CopiaDiSicurezza",
                          "TeleAssistenza", "Informazioni", "ElencoMacro"})
        EXPECT_TRUE(w.Voce(k)->isEnabled()) << k;
    for (const char* k : {"NuovaAzienda", "ApriAzienda", "CopiaDiSicurezza", "TeleAssistenza", "Esci"})
        EXPECT_TRUE(w.Pulsante(k)->isEnabled()) << k;
    // An option called "Altro" must not enable the company items even though the flag is true. The
    // overload that takes only the flag, called next, enables all of them.
    QString opzione = "Altro";
    bool si = true;
    w.AttivaOpzione(opzione, si);
    EXPECT_FALSE(w.Voce("GestioneBilancio")->isEnabled());
    w.AttivaOpzione(true);
    for (const QString& k : AlberoMenu::VociConDitta())
        EXPECT_TRUE(w.Voce(k)->isEnabled()) << k.toStdString();
    for (const QString& k : AlberoMenu::PulsantiConDitta()) EXPECT_TRUE(w.Pulsante(k)->isEnabled());

    // The item's caption is "&", the position, ")" and two spaces, then the entry unchanged. In a
    // Qt menu "&1" makes 1 the access key, while the "&&" already present in the entry shows as a
    // single ampersand.
    EXPECT_EQ(w.Voce("MRUList1")->text(), "&1)  ALFA/2011 - Alfa && Beta");
    EXPECT_EQ(w.Voce("MRUList3")->text(), "&3)  123/2012 - Numeri");
    EXPECT_TRUE(w.Voce("MRUList3")->isEnabled());
    EXPECT_FALSE(w.Voce("MRUList1")->isChecked());
    EXPECT_FALSE(w.Voce("MRUList4")->isEnabled());
    EXPECT_TRUE(w.Voce("MRUList4")->text().isEmpty());

    // "MRUList2" closes the company and opens the second entry.
    QStringList ricevute;
    // A new entry goes to the top, so "MRUList1" now means this one and ALFA's moves to second
    // place. Its path climbs out of the companies folder, which the command has to refuse.
    w.MRUList->AddFile("../x/2010 - Fuori");
    struct ShellFinta : servizi::Shell {
        QStringList chiamate;
        void EseguiComando(const QString&, int) override {}
        QWidget* FinestraPrincipale() override { return nullptr; }
        void AttivaOpzione(long o, bool a) override {
            chiamate << QStringLiteral("AttivaOpzione %1 %2").arg(o).arg(a);
        }
        void AggiungiRecente(const QString&) override {}
        void ImpostaPannello(const QString&, const QString&) override {}
        void ImpostaSpazioInfo(const QString&, const QString&) override {}
    } shell;
    // Registered by address, so it has to be withdrawn before this local object goes out of scope.
    servizi::RegistraShell(&shell);
    mDittaInLinea::CodiceDittaInLinea = "ALFA";
    mComandi::EseguiComando("MRUList1");
    servizi::RegistraShell(nullptr);
    EXPECT_TRUE(messaggi.join('\n').contains("non valida"))
        << "an entry naming no folder of its own opens nothing";
    EXPECT_TRUE(shell.chiamate.isEmpty())
        << "nor closes the company in line: " << shell.chiamate.join(", ").toStdString();
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "ALFA");

    // Closing saves the list.
    w.close();
    os::ValoreRegistro v;
    ASSERT_TRUE(r.LeggiValore(kChiave, "Count", &v));
    // Three entries from the registry plus the one added make four, which just fits MaxCount, so
    // none has dropped off the end.
    EXPECT_EQ(v.numero, 4u);
    ASSERT_TRUE(r.LeggiValore(kChiave, "File1", &v));
    EXPECT_EQ(v.testo, "../x/2010 - Fuori");
}

// A recently used year or company deleted since: said, its entry taken out of the list and of
// the menu, before anything is closed: the company in line stays open (it was closed, and the
// year's missing archive said "Errore negli archivi ...").
TEST_F(Comandi, UnaVoceRecenteEliminataEsceDallElencoELaDittaInLineaResta) {
    // Points the companies folder at the test's own one, where the dispatcher will look for the
    // companies named in the entries.
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDitte, prova.file("DIT/"));
    // BETA gets a general archive but no archive for 2026, so it is the year that is reported
    // missing. GAMMA gets no folder at all, which leads to the other message, about the company.
    prova.scrivi("DIT/BETA/DatiGenerali.mdb", "x");
    os::Registro r;
    r.ScriviValore(kChiave, "MaxCount", os::ValoreRegistro::Numero(4));
    r.ScriviValore(kChiave, "Count", os::ValoreRegistro::Numero(3));
    r.ScriviValore(kChiave, "File1", os::ValoreRegistro::Stringa("ALFA/2011 - Alfa"));
    r.ScriviValore(kChiave, "File2", os::ValoreRegistro::Stringa("BETA/2026 - Beta"));
    r.ScriviValore(kChiave, "File3", os::ValoreRegistro::Stringa("GAMMA/2012 - Gamma"));
    frmMain w;
    // Link between the dispatcher and the window: the dispatcher asks it for the text of entry n
    // and tells it to drop entry n. It holds a bare pointer to w, so it is withdrawn at the end of
    // the test while w still exists.
    struct Principale : mComandi::Principale {
        frmMain* w;
        QString VoceRecente(int n) override { return w->MRUList->file(n); }
        void TogliRecente(int n) override { w->TogliRecente(n); }
        QWidget* Finestra() override { return w; }
    } principale;
    principale.w = &w;
    mComandi::RegistraPrincipale(&principale);
    QStringList chiusure;
    // Notes only requests to close and returns false, so that the "MRUList2" commands really run.
    mComandi::ImpostaOsservatore([&](const QString& k) {
        if (k == "ChiudiAzienda") chiusure << k;
        return false;
    });
    mDittaInLinea::CodiceDittaInLinea = "ALFA";
    mDittaInLinea::EsercizioInLinea = "2011";
    mComandi::EseguiComando("MRUList2");
    EXPECT_EQ(messaggi,
              QStringList{"Corvane: L'esercizio 2026 della ditta con codice 'BETA' non esiste più: è stato "
                          "eliminato.\nLa voce è stata tolta dall'elenco delle aziende recenti."});
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "ALFA");
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, "2011");
    // With BETA gone, two of the three entries are left and GAMMA moves up from third to second.
    // The item it leaves behind is hidden as well as disabled.
    EXPECT_EQ(w.MRUList->FileCount(), 2);
    EXPECT_EQ(w.Voce("MRUList2")->text(), "&2)  GAMMA/2012 - Gamma");
    EXPECT_FALSE(w.Voce("MRUList3")->isVisible());
    EXPECT_FALSE(w.Voce("MRUList3")->isEnabled());
    messaggi.clear();
    // The same key now means GAMMA, since the entries have been renumbered.
    mComandi::EseguiComando("MRUList2");
    EXPECT_EQ(messaggi,
              QStringList{"Corvane: La ditta con codice 'GAMMA' non esiste più: è stata eliminata.\nLa "
                          "voce è stata tolta dall'elenco delle aziende recenti."});
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "ALFA");
    EXPECT_EQ(w.MRUList->FileCount(), 1);
    EXPECT_TRUE(chiusure.isEmpty());
    mComandi::RegistraPrincipale(nullptr);
}

// A deleted company takes all its entries out of the recently used list, a deleted year only
// its own; codes and years compared without regard to case, another company's entries kept
// though its code begins with the same letters.
TEST_F(Comandi, UnaCancellazioneTogliLeSueVociRecenti) {
    // Chosen to tell the comparisons apart: "alfa" differs from "ALFA" only in case, and "ALFAB"
    // begins with the same letters but is another company.
    const QStringList voci = {"ALFA/2011 - Alfa", "BETA/2011 - Beta", "alfa/2012 - Alfa",
                              "ALFAB/2011 - Alfa B"};
    // An empty year stands for the whole company. For example "Alfa" with "2012" removes only
    // "alfa/2012 - Alfa", while "BETA" with "2012" removes nothing, because BETA is listed for
    // 2011 alone.
    const struct {
        const char* codice;
        const char* esercizio;
        QStringList restano;
    } casi[] = {
        {"ALFA", "", {"BETA/2011 - Beta", "ALFAB/2011 - Alfa B"}},
        {"Alfa", "2012", {"ALFA/2011 - Alfa", "BETA/2011 - Beta", "ALFAB/2011 - Alfa B"}},
        {"BETA", "2012", voci},
        {"GAMMA", "", voci},
    };
    for (const auto& c : casi) {
        frmMain w;
        ASSERT_TRUE(w.MRUList);
        // Added from last to first: each AddFile puts its entry on top, so voci[0] ends up as
        // number 1 and the list reads in the order of voci.
        for (int i = voci.size() - 1; i >= 0; --i) w.MRUList->AddFile(voci[i]);
        w.TogliRecentiDi(c.codice, c.esercizio);
        QStringList restano;
        // The list counts from 1, unlike voci.
        for (long n = 1; n <= w.MRUList->FileCount(); ++n) restano << w.MRUList->file(n);
        EXPECT_EQ(restano, c.restano) << c.codice << " " << c.esercizio;
        // The item just after the last entry must be hidden, so two entries left means checking
        // "MRUList3". When all four remain, no item has been freed.
        if (restano.size() < 4) {
            EXPECT_FALSE(w.Voce(QStringLiteral("MRUList%1").arg(restano.size() + 1))->isVisible())
                << "the menu shows the shorter list";
        }
    }
}

// Covers the cue text of the search box as focus comes and goes, then the click on the information
// line and its position.
TEST_F(Comandi, CasellaDiRicercaEInformazioni) {
    frmMain w;
    w.show();
    QLineEdit* t = w.txtRicerca;
    EXPECT_EQ(t->text(), "Cerca...");
    t->setFocus();
    // Lets pending focus events be delivered before the text is checked; the same holds for the
    // later calls.
    QApplication::processEvents();
    EXPECT_TRUE(t->text().isEmpty());
    // Blanks alone are no search: Return leaves them in the box and shows no message.
    QTest::keyClicks(t, "   ");
    QTest::keyClick(t, Qt::Key_Return);
    EXPECT_EQ(t->text(), "   ");
    EXPECT_TRUE(messaggi.isEmpty());
    t->clear();
    QTest::keyClick(t, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(t->text(), "Cerca...");
    // A search empties the box and the cue text comes back, though the search window had taken
    // the focus from the box and the user closed it with Esc.
    frmMain::RegistraRicercaFunzioni([&](const QString& testo) {
        EXPECT_EQ(testo, "bilancio");
        // Takes the focus away from the box in the middle of the search, as a real search window
        // does, and is destroyed when the handler returns.
        QDialog ricerca(&w);
        auto* casella = new QLineEdit(&ricerca);
        ricerca.show();
        QApplication::setActiveWindow(&ricerca);
        casella->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(t->hasFocus());
        return QString();
    });
    QApplication::setActiveWindow(&w);
    t->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(t, "bilancio");
    QTest::keyClick(t, Qt::Key_Return);
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    EXPECT_EQ(t->text(), "Cerca...");
    // The handler refers to locals of this test, so it must not stay registered after it.
    frmMain::RegistraRicercaFunzioni(nullptr);

    // The information line opens a company when none is in line, else closes it.
    QStringList ricevute;
    mComandi::ImpostaOsservatore([&](const QString& k) {
        ricevute << k;
        return true;
    });
    // The choice is made at the time of the click: with no code it sends "ApriAzienda", and after
    // the code is set the same click sends "ChiudiAzienda". The observer takes the keys, so no
    // company has to exist on disk.
    QTest::mouseClick(w.etcSpazioInfo, Qt::LeftButton);
    mDittaInLinea::CodiceDittaInLinea = "ALFA";
    QTest::mouseClick(w.etcSpazioInfo, Qt::LeftButton);
    EXPECT_EQ(ricevute, (QStringList{"ApriAzienda", "ChiudiAzienda"}));

    // The layout: 900 twips from the left, 1300 from the top, 1000 narrower than the window.
    const frmMain::Posizione p = frmMain::PosizioneSpazioInfo(12000);
    EXPECT_DOUBLE_EQ(p.left, 900);
    EXPECT_DOUBLE_EQ(p.top, 1300);
    EXPECT_DOUBLE_EQ(p.width, 11000);
    // The same position in pixels, at 15 twips each: 900 / 15 = 60, and 1300 / 15 = 86.67, rounded
    // to 87.
    EXPECT_EQ(w.etcSpazioInfo->x(), 60);
    EXPECT_EQ(w.etcSpazioInfo->y(), 87);
}

TEST_F(Comandi, DesktopEdCollegamenti) {
    // 12000 x 8000 twips, rebar 900 twips high; exact divisions, no rounding.
    const frmMain::Disposizione d =
        frmMain::DisposizioneDesktop(12000, 8000, 900, {3000, 1001}, {7095, 2175}, {1500, 300}, {4001, 2001});
    // Only half of the rebar's height is taken off here: 8000 - 1001 - 450 = 6549. The second
    // image takes off all 900 and lands at 4925.
    EXPECT_DOUBLE_EQ(d.imgDesktopTop, 8000 - 1001 - 450);
    EXPECT_DOUBLE_EQ(d.imgDesktopLeft, 0);
    EXPECT_DOUBLE_EQ(d.imgDesktop2Top, 8000 - 2175 - 900);
    EXPECT_DOUBLE_EQ(d.imgDesktop2Left, 12000 - 7095 - 10);
    // Placed relative to the second image, not to the window: 4925 - 300 - 20 = 4605. Its left
    // edge follows in the same way, 4895 + 7095 - 1500 - 270 = 10220.
    EXPECT_DOUBLE_EQ(d.imgTempTop, d.imgDesktop2Top - 300 - 20);
    EXPECT_DOUBLE_EQ(d.imgTempLeft, d.imgDesktop2Left + 7095 - 1500 - 270);
    // The logo's odd sizes bring out halves that integer division would lose: 5999 / 2 - 900 =
    // 2099.5 from the top, and 7999 / 2 = 3999.5 from the left.
    EXPECT_DOUBLE_EQ(d.logoTop, (8000 - 2001) / 2.0 - 900);
    EXPECT_DOUBLE_EQ(d.logoLeft, (12000 - 4001) / 2.0);

    frmMain w;
    w.show();
    QStringList ricevute;
    mComandi::ImpostaOsservatore([&](const QString& k) {
        ricevute << k;
        return true;
    });
    // Clicked in this order, so the received keys show which label sends which command: the first
    // three the web address, the last the mail.
    for (QLabel* l : {w.imgLogo0, w.imgLogo1, w.etcVeltra2, w.etcVeltra3})
        QTest::mouseClick(l, Qt::LeftButton);
    EXPECT_EQ(ricevute, (QStringList{"Internet", "Internet", "Internet", "E-Mail"}));
}

}  // namespace

// Works without the fixture, so it installs its own message hook and has to undo by hand all that
// it registers.
TEST(ComandiNote, ElencoMacroSenzaDittaSpiegaEnonApre) {
    QStringList messaggi;
    const vb::IntercettaMsgBox precedente =
        vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            return int(vb::vbOK);
        });
    FinestreNote::Registra();
    mDittaInLinea::CodiceDittaInLinea.clear();
    mComandi::EseguiComando("ElencoMacro");
    // Gives a window whose opening was merely queued the chance to appear before the search among
    // the top-level widgets.
    QApplication::processEvents();
    EXPECT_EQ(messaggi,
              QStringList{"Elenco macro: Nessuna ditta in linea!\nAprire una ditta e un esercizio per "
                          "vederne le macro."});
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "frmElencoMacro");
    // What the notes registered stays with this test.
    for (const mComandi::VoceComando& v : mComandi::TabellaComandi())
        if (!v.finestra.isEmpty()) mComandi::RegistraFinestra(v.finestra, nullptr);
    // Actions are registered by command key, not by window name, so the loop above does not reach
    // them. Left in place, the one for "Prospetti" would upset the test that expects that command
    // to be unavailable.
    mComandi::RegistraAzione("Prospetti", nullptr);
    mComandi::RegistraAzione("NotaIntegrativaGestione", nullptr);
    vb::ImpostaIntercettaMsgBox(precedente);
}

// Only the company and year in line are ticked in the recently used list, none without one; a click on
// another entry, which toggles its tick by itself, leaves no second tick, also when the entry opens nothing.
TEST_F(Comandi, SoloLaDittaInLineaHaLaSpuntaTraLeRecenti) {
    // The folder stays empty, so none of the listed companies exists on disk. ALFA counts as in
    // line only through the global variables.
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDitte, prova.file("DIT/"));
    os::Registro r;
    r.ScriviValore(kChiave, "MaxCount", os::ValoreRegistro::Numero(4));
    r.ScriviValore(kChiave, "Count", os::ValoreRegistro::Numero(3));
    r.ScriviValore(kChiave, "File1", os::ValoreRegistro::Stringa("ALFA/2011 - Alfa"));
    r.ScriviValore(kChiave, "File2", os::ValoreRegistro::Stringa("BETA/2010 - Beta"));
    r.ScriviValore(kChiave, "File3", os::ValoreRegistro::Stringa("GAMMA/2012 - Gamma"));
    frmMain w;
    struct Principale : mComandi::Principale {
        frmMain* w;
        QString VoceRecente(int n) override { return w->MRUList->file(n); }
        void TogliRecente(int n) override { w->TogliRecente(n); }
        QWidget* Finestra() override { return w; }
    } principale;
    principale.w = &w;
    mComandi::RegistraPrincipale(&principale);
    // Gives the numbers of the ticked items joined by commas, so "1" means the first alone and a
    // stray second tick would read "1,2".
    const auto spuntate = [&] {
        QStringList s;
        for (int n = 1; n <= 4; ++n)
            if (w.Voce(QStringLiteral("MRUList%1").arg(n))->isChecked()) s << QString::number(n);
        return s.join(u',');
    };
    EXPECT_EQ(spuntate(), "") << "no company in line at load";
    mDittaInLinea::CodiceDittaInLinea = "ALFA";
    mDittaInLinea::EsercizioInLinea = "2011";
    // Comes after the two globals have been set, because the ticks are expected to match them once
    // the DITTA panel has been written.
    w.ImpostaPannello("DITTA", "Azienda: ALFA - Alfa");
    EXPECT_EQ(spuntate(), "1");
    // BETA's folder is gone: said, and its entry leaves the list; ALFA stays in line.
    w.Voce("MRUList2")->trigger();
    // The click toggles BETA's own tick, and then GAMMA takes over that item. It must not inherit
    // the tick, and ALFA's must still be there.
    EXPECT_EQ(spuntate(), "1");
    EXPECT_EQ(w.Voce("MRUList2")->text(), "&2)  GAMMA/2012 - Gamma");
    mDittaInLinea::CodiceDittaInLinea.clear();
    w.ImpostaPannello("DITTA", "** NESSUNA DITTA IN LINEA **");
    EXPECT_EQ(spuntate(), "");
    mComandi::RegistraPrincipale(nullptr);
}
