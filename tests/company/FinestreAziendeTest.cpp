// The windows of company management driven as the user does, offscreen, with their own
// configuration pages (read without a browser): what they propose, refuse and do.
#include "AmbienteAziende.h"
#include "FinestraPaginaFinta.h"
#include "archive/ServiziEsterni.h"
#include "company/SchedaAzienda.h"
#include "company/ServiziStudio.h"
#include "company/frmApriAzienda.h"
#include "company/frmApriEsercizio.h"
#include "company/frmEliminaAzienda.h"
#include "company/frmEliminaEsercizio.h"
#include "company/frmNuovaAzienda.h"
#include "company/frmNuovoEsercizio.h"
#include "company/frmSalvaConNomeAzienda.h"
#include "company/mNuovaAzienda.h"
#include "company/mNuovoEsercizio.h"
#include "formframe/RegistroFinestre.h"
#include "support/ChiusuraFinestre.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <tuple>

namespace {

using namespace provaaziende;

// Takes the place of the main window's services: it records the commands the windows send and the
// panel texts they set, and carries out nothing. A test that expects another window to follow must
// open it itself.
class ShellFinta : public servizi::Shell {
  public:
    QStringList comandi;
    void EseguiComando(const QString& chiave, int) override { comandi << chiave; }
    QWidget* FinestraPrincipale() override { return nullptr; }
    void AttivaOpzione(long, bool) override {}
    void AggiungiRecente(const QString&) override {}
    void ImpostaPannello(const QString& chiave, const QString& testo) override { pannelli[chiave] = testo; }
    void ImpostaSpazioInfo(const QString&, const QString&) override {}
    QHash<QString, QString> pannelli;
};

// Fixture for the company windows. Every message box is answered at once with risposta and logged
// as "title: text", so a test sets the answer, acts and then reads the list. Registered hooks
// point into the fixture or into a test's locals, so TearDown closes the windows first and then
// removes them.
class FinestreAziende : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        for (const QString& f : QDir(CORVANE_BUILD_SHARE "/Menu").entryList(QDir::Files))
            QFile::copy(CORVANE_BUILD_SHARE "/Menu/" + f, menu + f);
        // Keeps the last page made, so a test can send commands as if a link in it had been
        // clicked. With two windows open, pagina is the newer one's.
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) {
            pagina = new PaginaFinta;
            return pagina.data();
        });
        servizi::RegistraShell(&shell);
        // Forgets anything logged while the environment was being prepared.
        a.cartelle.messaggi.clear();
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            a.messaggi() << titolo + ": " + testo;
            // Read when the box appears, not when the hook is set, so a test can change the answer
            // between two actions.
            return risposta;
        });
    }
    void TearDown() override {
        // Closes the windows that hold a frame, while the shell and the page factory are still
        // registered for anything they do on closing.
        prova_finestre::Chiudi([](QWidget* w) { return w->findChild<qdExplorerBar*>() != nullptr; });
        servizi::RegistraShell(nullptr);
        qdExplorerBar::RegistraCreaPagina(nullptr);
        // The services registered by a test capture its local variables, which are gone by now.
        ServiziStudio::Registra({});
        frmApriAzienda::ImpostaMostraElimina(nullptr);
    }
    // Shows the window and waits for its card (or list) to be set up from its page.
    template <class T>
    T* Apri() {
        // The window deletes itself when closed, so a caller that goes on after closing it must
        // hold it in a QPointer and not in this raw pointer.
        auto* w = new T();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in
        // a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        QApplication::processEvents();
        return w;
    }
    // A real click on the OK button. Events are then processed so that a focus change or a closing
    // put in the queue has taken place before the test looks.
    void Conferma(qdExplorerBar* cornice) {
        QTest::mouseClick(cornice->ButtonOK(), Qt::LeftButton);
        QApplication::processEvents();
    }

    // Declared first: members are built in this order, so the environment exists when AnnoDemo()
    // gives anno its value, and it is destroyed last.
    AmbienteAziende a;
    ShellFinta shell;
    QPointer<PaginaFinta> pagina;
    int risposta = vb::vbOK;
    QString anno = AnnoDemo();
};

TEST_F(FinestreAziende, NuovaAziendaDalleDateProposteAllaDittaInLinea) {
    QPointer<frmNuovaAzienda> w = Apri<frmNuovaAzienda>();
    EXPECT_EQ(w->txtInizioEsercizio->text(), "01/01/" + anno);
    EXPECT_EQ(w->txtFineEsercizio->text(), "31/12/" + anno);
    EXPECT_TRUE(w->chkAzienda->isChecked());
    w->txtSigla->setFocus();
    QTest::keyClicks(w->txtSigla, "ab-1 x");
    // The hyphen and the space are dropped and the letters raised: "ab-1 x" gives "AB1X".
    EXPECT_EQ(w->txtSigla->text(), "AB1X");
    w->txtSigla->clear();
    QTest::keyClicks(w->txtSigla, "abcdefghijk");
    EXPECT_EQ(w->txtSigla->text(), "ABCDEFGHIJ") << "an 11th character is refused";

    // A code that is there already is refused as the field is left.
    w->txtSigla->clear();
    QTest::keyClicks(w->txtSigla, "demo");
    // Moving the focus away triggers the check of the code. "demo" becomes DEMO, the company
    // already there.
    w->txtRagioneSociale->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(a.messaggi().value(0), "Nuova azienda: Sigla azienda già esistente!");
    // The refusal brings the focus back to the code, so the user cannot go on with a taken one.
    EXPECT_TRUE(w->txtSigla->hasFocus());

    a.messaggi().clear();
    w->txtSigla->clear();
    // A code of digits alone is allowed.
    QTest::keyClicks(w->txtSigla, "123");
    w->txtRagioneSociale->setFocus();
    QTest::keyClicks(w->txtRagioneSociale, "Prova");
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(), QStringList{"Nuova azienda: Azienda 123 - Prova creata con successo!"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 2000)) << "the window closes";
    // The new company takes DEMO's place in line and is open, and the shell's panel is told its
    // name.
    EXPECT_EQ(a.InLinea(), "123/" + anno + " aperta");
    EXPECT_EQ(shell.pannelli["DITTA"], "Azienda: 123 - Prova");
}

// A card holding what the user typed is not closed without a question, whichever way it is
// closed: Escape, the title bar's close and "Annulla". "Annulla" in the question keeps the card
// with its text, "No" closes it and makes nothing, "Sì" makes what the card says; an untouched
// card (its proposed values only) closes at once.
TEST_F(FinestreAziende, DatiDigitatiNonSiPerdonoSenzaDomanda) {
    const QString domanda = "Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?";
    // Three ways to close with one signature, so the loop can treat them alike; each uses the one
    // argument it needs.
    const struct {
        const char* via;
        std::function<void(QWidget*, qdExplorerBar*, QLineEdit*)> chiudi;
    } vie[] = {
        {"Esc", [](QWidget*, qdExplorerBar*, QLineEdit* campo) { QTest::keyClick(campo, Qt::Key_Escape); }},
        {"X", [](QWidget* w, qdExplorerBar*, QLineEdit*) { w->close(); }},
        {"Annulla", [](QWidget*, qdExplorerBar* c,
                       QLineEdit*) { QTest::mouseClick(c->ButtonANNULLA(), Qt::LeftButton); }},
    };
    // Each window, with the field typed into and the text.
    const auto nuova = [this] {
        frmNuovaAzienda* w = Apri<frmNuovaAzienda>();
        return std::tuple<QWidget*, qdExplorerBar*, QLineEdit*>{w, w->qdExplorerBar1, w->txtRagioneSociale};
    };
    const auto copia = [this] {
        frmSalvaConNomeAzienda* w = Apri<frmSalvaConNomeAzienda>();
        // In this window the code is the field typed into, so the later check on the ROSSI folder
        // concerns the copy.
        return std::tuple<QWidget*, qdExplorerBar*, QLineEdit*>{w, w->qdExplorerBar1, w->txtSigla};
    };
    const auto esercizio = [this] {
        frmNuovoEsercizio* w = Apri<frmNuovoEsercizio>();
        return std::tuple<QWidget*, qdExplorerBar*, QLineEdit*>{w, w->qdExplorerBar1, w->txtFineEsercizio};
    };
    const struct {
        const char* finestra;
        std::function<std::tuple<QWidget*, qdExplorerBar*, QLineEdit*>()> apri;
        const char* testo;
    } finestre[] = {{"Nuova azienda", nuova, "Rossi & Figli S.r.l."},
                    {"Salva con nome azienda", copia, "ROSSI"},
                    {"Nuovo esercizio", esercizio, "30/06/2099"}};
    // Three windows by three ways make nine cases. Each opens its window twice: once untouched,
    // once with something typed.
    for (const auto& f : finestre)
        for (const auto& v : vie) {
            const std::string caso = std::string(f.finestra) + ", " + v.via;
            a.messaggi().clear();
            auto [w, cornice, campo] = f.apri();
            QPointer<QWidget> finestra(w);
            // Untouched: it closes at once.
            v.chiudi(w, cornice, campo);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; }, 2000)) << caso;
            EXPECT_TRUE(a.messaggi().isEmpty()) << caso << ": " << a.messaggi().join('|').toStdString();

            // The first window is gone, so the three variables are pointed at a new one before
            // they are used again.
            std::tie(w, cornice, campo) = f.apri();
            finestra = w;
            campo->setFocus();
            campo->selectAll();
            QTest::keyClicks(campo, f.testo);
            // Read back from the field, which may filter or reformat what is typed; the check
            // after the cancelled closing is against this text, not against f.testo.
            const QString scritto = campo->text();
            risposta = vb::vbCancel;
            v.chiudi(w, cornice, campo);
            QApplication::processEvents();
            // Exactly one question: none would lose the data, two would mean that the closing was
            // handled twice.
            ASSERT_EQ(a.messaggi().size(), 1) << caso;
            EXPECT_TRUE(a.messaggi().value(0).endsWith(domanda))
                << caso << ": " << a.messaggi().value(0).toStdString();
            EXPECT_TRUE(finestra && finestra->isVisible()) << caso;
            EXPECT_EQ(campo->text(), scritto) << caso;
            // The same window is closed again, now with "No", so a cancelled closing must leave it
            // able to ask once more.
            risposta = vb::vbNo;
            v.chiudi(w, cornice, campo);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; }, 2000)) << caso;
            // Back to the usual answer for the next window.
            risposta = vb::vbOK;
        }
    EXPECT_FALSE(QFileInfo::exists(a.ditta("ROSSI"))) << "No made nothing";
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");

    // "Sì" makes the company typed.
    QPointer<frmNuovaAzienda> w = Apri<frmNuovaAzienda>();
    w->txtSigla->setFocus();
    QTest::keyClicks(w->txtSigla, "rossi");
    w->txtRagioneSociale->setFocus();
    QTest::keyClicks(w->txtRagioneSociale, "Rossi & Figli S.r.l.");
    a.messaggi().clear();
    // The same answer goes to both boxes that follow, the question and the success message.
    risposta = vb::vbYes;
    QTest::keyClick(w->txtRagioneSociale, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 5000));
    // Message 0 is the question, 1 the result. value() gives an empty string when the entry is
    // missing, so the check fails without a crash.
    EXPECT_EQ(a.messaggi().value(1),
              "Nuova azienda: Azienda ROSSI - Rossi & Figli S.r.l. creata con successo!")
        << a.messaggi().join('|').toStdString();
    EXPECT_TRUE(QFileInfo(a.ditta("ROSSI") + "DatiGenerali.mdb").isFile());
}

// Two dates in the wrong order hold the focus in neither: the user clicks into the one to
// correct, the start or the end; "Conferma" refuses them on the start date, whose largest value
// is the end date, and makes nothing.
TEST_F(FinestreAziende, NuovaAziendaDateInDisordineSiCorreggeQualunque) {
    QPointer<frmNuovaAzienda> w = Apri<frmNuovaAzienda>();
    // A real click and not setFocus, because what is tested is whether the field being left lets
    // the focus go to the one clicked.
    const auto clic = [](QLineEdit* casella) {
        QTest::mouseClick(casella, Qt::LeftButton);
        QApplication::processEvents();
    };
    // Selecting all first makes the first key replace the old date. It does not move the focus, so
    // the field is clicked before.
    const auto scrivi = [](QLineEdit* casella, const QString& testo) {
        casella->selectAll();
        QTest::keyClicks(casella, testo);
    };
    w->txtSigla->setFocus();
    QTest::keyClicks(w->txtSigla, "ordine");
    clic(w->txtRagioneSociale);
    QTest::keyClicks(w->txtRagioneSociale, "Date in ordine");
    // An end date before the start, then back to the start and to the end again.
    clic(w->txtFineEsercizio);
    // The proposed start is 1 January of anno, so this end comes before it as long as anno is
    // later than 2020.
    scrivi(w->txtFineEsercizio, "31/12/2020");
    clic(w->txtInizioEsercizio);
    EXPECT_TRUE(w->txtInizioEsercizio->hasFocus()) << "the end date lets the start be corrected";
    clic(w->txtFineEsercizio);
    EXPECT_TRUE(w->txtFineEsercizio->hasFocus()) << "the start date lets the end be corrected";
    clic(w->txtInizioEsercizio);
    EXPECT_TRUE(w->txtInizioEsercizio->hasFocus());

    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    // The card must still be open, since its fields are used below.
    ASSERT_TRUE(w);
    // This refusal is a balloon on the field and not a message box, so the list stays empty.
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('|').toStdString();
    // Index 2 in the card's data is the start date. Its balloon gives the end date typed above as
    // the largest value allowed.
    QDControls* inizio = SchedaAzienda::Campo(w->qdExplorerBar1->aDatis(), 2);
    ASSERT_TRUE(inizio && inizio->Fumetto());
    EXPECT_EQ(inizio->Fumetto()->TipText(), "Valore massimo consentito: 31/12/2020");
    EXPECT_EQ(inizio->Fumetto()->Title(), "Inizio esercizio");
    EXPECT_TRUE(w->txtInizioEsercizio->hasFocus());
    EXPECT_FALSE(QFileInfo::exists(a.ditta("ORDINE")));

    // The end date is the wrong one: a click on it, the right year, and the company is made.
    clic(w->txtFineEsercizio);
    ASSERT_TRUE(w->txtFineEsercizio->hasFocus()) << "after the refusal, too";
    // With the end at 31/12 of anno the proposed start is valid again, untouched by the user.
    scrivi(w->txtFineEsercizio, "31/12/" + anno);
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi().value(0), "Nuova azienda: Azienda ORDINE - Date in ordine creata con successo!")
        << a.messaggi().join('|').toStdString();
    // The year's archive takes its name from the year typed, which shows that the corrected date
    // was used.
    EXPECT_TRUE(QFileInfo(a.ditta("ORDINE") + "Esercizio" + anno + ".mdb").isFile());
}

TEST_F(FinestreAziende, NuovaAziendaSenzaProgrammaContabile) {
    QPointer<frmNuovaAzienda> w = Apri<frmNuovaAzienda>();
    ASSERT_TRUE(pagina);
    // Nothing is registered for the accounting program yet, so the command ends in a message.
    pagina->Comando("#CMD:LiranaNx");
    QApplication::processEvents();
    EXPECT_EQ(a.messaggi(), QStringList{"Nuova azienda: Lirana non installato!"});
    // Installed: its program is started as it is, without a shell.
    os::Registro r;
    const QString chiave = "HKEY_CURRENT_USER\\Software\\Veltrano\\Lirana";
    // The script creates this file, so its presence proves that the program really ran.
    const QString segno = a.cartelle.cartella.file("avviato");
    const QString programma =
        a.cartelle.cartella.scrivi("Lirana/lirana.sh", ("#!/bin/sh\ntouch '" + segno + "'\n").toUtf8());
    // The file is written as plain data; without the owner's execute permission it could not be
    // started directly.
    QFile::setPermissions(programma,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    r.ScriviValore(chiave, "ArchiviPath", os::ValoreRegistro::Stringa(a.cartelle.cartella.file("Lirana/")));
    r.ScriviValore(chiave, "ProgrammaExe", os::ValoreRegistro::Stringa(programma));
    a.messaggi().clear();
    pagina->Comando("#CMD:LiranaNx");
    // The program runs in a process of its own, so its file may appear some time after the command
    // returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(segno); }, 5000));
    EXPECT_TRUE(a.messaggi().isEmpty());
    // Deleted outright and not closed, so the closing logic has no part in this test.
    delete w;
}

TEST_F(FinestreAziende, NuovoEsercizioElencaGliEserciziEPropone) {
    // A short year, 1 January to 30 June, so that the proposal below cannot be confused with a
    // calendar year.
    ASSERT_FALSE(
        mNuovoEsercizio::Crea(QDate(anno.toInt() + 1, 1, 1), QDate(anno.toInt() + 1, 6, 30), "x").isEmpty());
    QPointer<frmNuovoEsercizio> w = Apri<frmNuovoEsercizio>();
    const int y = anno.toInt();
    EXPECT_EQ(w->etcLabel2->text(), QString("Attualmente sono presenti i seguenti esercizi:\ndal 01/01/%1 al "
                                            "31/12/%1\ndal 01/01/%2 al 30/06/%2")
                                        .arg(y)
                                        .arg(y + 1));
    // The proposal starts the day after the last year ends and lasts twelve months: after 30/06 of
    // y+1 it runs from 01/07 of y+1 to 30/06 of y+2.
    EXPECT_EQ(w->txtInizioEsercizio->text(), QString("01/07/%1").arg(y + 1));
    EXPECT_EQ(w->txtFineEsercizio->text(), QString("30/06/%1").arg(y + 2));
    Conferma(w->qdExplorerBar1);
    // The year is called after its end date, y+2, not after its start.
    EXPECT_EQ(a.messaggi().value(0),
              QString("Nuovo esercizio: Esercizio %1 creato con successo!").arg(y + 2));
    EXPECT_EQ(a.InLinea(), QString("DEMO/%1 aperta").arg(y + 2));
}

// Follows the passage between the two lists. A company chosen in the first is only recorded; it is
// opened when its year is chosen in the second, and giving up there leaves no company in line.
TEST_F(FinestreAziende, ApriAziendaEApriEsercizio) {
    ASSERT_TRUE(
        mNuovaAzienda::Crea({"ALFA", "Alfa Srl", QDate(2011, 1, 1), QDate(2011, 12, 31), false}, "x"));
    QPointer<frmApriAzienda> w = Apri<frmApriAzienda>();
    qdScheda::SorgenteElenco* elenco = w->qdExplorerBar1->DatElenco();
    ASSERT_NE(elenco, nullptr);
    // Trimmed, so padding in the stored code does not matter.
    EXPECT_EQ(elenco->Value("Codice").testo().trimmed(), "DEMO") << "the list opens on the company in line";
    // Another company: recorded with the year before the current one, not opened.
    elenco->MoveFirst();
    ASSERT_EQ(elenco->Value("Codice").testo().trimmed(), "ALFA");
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 2000));
    // The window asks the shell for the year list by command. The fake shell only records it, so
    // the test opens that window itself below.
    EXPECT_EQ(shell.comandi, QStringList{"ApriEsercizio"});
    // The year is still the one in line with DEMO, although ALFA has only 2011; it stays closed
    // until a year is chosen.
    EXPECT_EQ(a.InLinea(), "ALFA/" + anno + " chiusa");
    EXPECT_EQ(mDittaInLinea::RagioneSocialeInLinea, "Alfa Srl");

    // The year list closed without a choice: no company in line.
    QPointer<frmApriEsercizio> e = Apri<frmApriEsercizio>();
    ASSERT_TRUE(e->qdExplorerBar1->DatElenco());
    EXPECT_EQ(e->qdExplorerBar1->DatElenco()->RecordCount(), 1);
    QTest::mouseClick(e->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e; }, 2000));
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "");

    // Chosen again, then the year: in line and open.
    QString alfa = "ALFA", vuoto;
    // Puts ALFA back as the list of companies would, recorded with no year, because the cancelled
    // choice above emptied it.
    mDittaInLinea::ImpostaDittaInLinea(alfa, vuoto);
    e = Apri<frmApriEsercizio>();
    Conferma(e->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e; }, 2000));
    // The only year in the list is the current row, so confirming without moving opens 2011.
    EXPECT_EQ(a.InLinea(), "ALFA/2011 aperta");

    // The page's "NuovoEsercizio" keeps a company only recorded for the new-year window.
    QString demo = "DEMO";
    vuoto.clear();
    // ALFA is closed first, so that DEMO is recorded without being opened, the state this case
    // needs.
    mDittaInLinea::ChiudiDitta(false);
    mDittaInLinea::ImpostaDittaInLinea(demo, vuoto);
    e = Apri<frmApriEsercizio>();
    shell.comandi.clear();
    pagina->Comando("#MNU:NuovoEsercizio");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e; }, 2000));
    EXPECT_EQ(shell.comandi, QStringList{"NuovoEsercizio"});
    // The window closes here too, but unlike the cancelled one it leaves the company recorded,
    // since the new-year window will need it.
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " chiusa");
}

TEST_F(FinestreAziende, ApriAziendaTastiEdEliminazione) {
    QPointer<frmApriAzienda> w = Apri<frmApriAzienda>();
    QStringList passi;
    // Three services in order: open, close and rebuild the studio's archives. Each one only notes
    // that it was called.
    ServiziStudio::Registra(
        {[&] { passi << "apri"; }, [&] { passi << "chiudi"; },
         [&](bool attesa) { passi << (attesa ? "ricostruisci con attesa" : "ricostruisci"); }});
    QTest::keyClick(w, Qt::Key_F11);
    // The order matters: the archives are closed before they are rebuilt and opened again
    // afterwards.
    EXPECT_EQ(passi, (QStringList{"chiudi", "ricostruisci con attesa", "apri"}));
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");
    EXPECT_TRUE(a.messaggi().isEmpty()) << "with a company in line no message";

    // F12 on the current company, answered No, then Yes.
    risposta = vb::vbNo;
    // After "No", the question is the only message and nothing else follows.
    QTest::keyClick(w, Qt::Key_F12);
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_EQ(a.messaggi()[0],
              "Ripristino automatico copie: AVVERTIMENTO!!! Si è sicuri di voler ripristinare "
              "l'ultimo backup automatico della ditta DEMO DITTA DIMOSTRATIVA S.R.L. ? ");
    risposta = vb::vbYes;
    a.messaggi().clear();
    QTest::keyClick(w, Qt::Key_F12);
    EXPECT_EQ(a.messaggi().size(), 1) << "only the question: the company is in line again";
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");

    // The page's delete command opens the delete window on the current row.
    QStringList eliminate;
    // Stands in for opening the delete window and notes the code and name it would be given.
    frmApriAzienda::ImpostaMostraElimina(
        [&](const QString& c, const QString& d) { eliminate << c + " - " + d; });
    pagina->Comando("#CMD:EliminaAzienda");
    QApplication::processEvents();
    EXPECT_EQ(eliminate, QStringList{"DEMO - DITTA DIMOSTRATIVA S.R.L."});
    delete w;
}

TEST_F(FinestreAziende, EliminaAziendaChiedeIlCodiceDiConferma) {
    ASSERT_TRUE(
        mNuovaAzienda::Crea({"ALFA", "Alfa Srl", QDate(2011, 1, 1), QDate(2011, 12, 31), false}, "x"));
    // Built by hand and not with Apri, because the code and name must be set before the window is
    // shown.
    auto* w = new frmEliminaAzienda();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->cCodice = "ALFA";
    w->cDescrizione = "Alfa Srl";
    QPointer<frmEliminaAzienda> p = w;
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
    QTest::keyClicks(w->txtDescrizione, "1234");
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(
        a.messaggi(),
        QStringList{
            "Elimina azienda: Eliminazione azienda NON effettuata: la denominazione inserita non coincide!"});
    // After the refusal the company's folder is still in place, and the window stays open for
    // another try.
    EXPECT_TRUE(QFileInfo(a.ditta("ALFA")).isDir());
    ASSERT_TRUE(p);
    w->txtDescrizione->clear();
    // The second code is accepted and the same confirmation now goes through.
    QTest::keyClicks(w->txtDescrizione, "25203");
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(),
              QStringList{"Elimina azienda: Azienda ALFA - Alfa Srl eliminata con successo!\nI dati "
                          "eliminati restano nella cartella '" +
                          a.ditte() + "ALFA.BAK' finché non la si elimina."});
    // Deleting renames the folder to ALFA.BAK, so the data can still be recovered, as the message
    // tells the user.
    EXPECT_TRUE(QFileInfo(a.ditte() + "ALFA.BAK").isDir());
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p; }, 2000));
}

TEST_F(FinestreAziende, EliminaEsercizioNonLEsercizioInLinea) {
    const int y = anno.toInt();
    ASSERT_FALSE(mNuovoEsercizio::Crea(QDate(y + 1, 1, 1), QDate(y + 1, 6, 30), "x").isEmpty());
    // A second year that ends in y+1 as well. The plain name is taken, so this one gets the suffix
    // "A", as the list below shows.
    ASSERT_FALSE(mNuovoEsercizio::Crea(QDate(y + 1, 7, 1), QDate(y + 1, 12, 31), "x").isEmpty());
    // DEMO is put back in line with its first year, so that entry 1 of the list is the year that
    // must be refused.
    ASSERT_TRUE(a.MettiInLinea("DEMO", anno));
    QPointer<frmEliminaEsercizio> w = Apri<frmEliminaEsercizio>();
    QStringList voci;
    for (int i = 0; i < w->cmbEsercizio->count(); ++i) voci << w->cmbEsercizio->itemText(i);
    // Entry 0 is the prompt and not a year. The positions count: 1 and 3 are chosen below.
    EXPECT_EQ(voci, (QStringList{"Seleziona l'esercizio", anno, QString::number(y + 1),
                                 QString::number(y + 1) + "A"}));
    // Nothing can be retyped until a year is chosen.
    EXPECT_FALSE(w->txtEsercizio->isEnabled());
    // The year in line is refused at once.
    w->cmbEsercizio->setCurrentIndex(1);
    // Called by hand because setCurrentIndex does not emit activated, the signal of a choice made
    // by the user.
    w->cmbEsercizio_Click();
    EXPECT_EQ(a.messaggi(), QStringList{"Elimina esercizio: Impossibile eliminare l'esercizio in linea!"});
    // The refused choice goes back to the prompt, so the year in line cannot be confirmed by
    // mistake.
    EXPECT_EQ(w->cmbEsercizio->currentIndex(), 0);
    // Another year, retyped in lower case: the field upper-cases it.
    a.messaggi().clear();
    w->cmbEsercizio->setCurrentIndex(3);
    w->cmbEsercizio_Click();
    EXPECT_TRUE(w->etcLabel1->isVisibleTo(w));
    // The label ends with the name to retype, suffix included, on a line of its own.
    EXPECT_TRUE(w->etcLabel1->text().endsWith("\n\n" + QString::number(y + 1) + "A"));
    QTest::keyClicks(w->txtEsercizio, QString::number(y + 1) + "a");
    EXPECT_EQ(w->txtEsercizio->text(), QString::number(y + 1) + "A");
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(), QStringList{"Elimina esercizio: Esercizio " + QString::number(y + 1) +
                                        "A eliminato con successo!\nI documenti dell'esercizio restano nella "
                                        "cartella '" +
                                        a.ditta("DEMO") + "Documenti" + QString::number(y + 1) +
                                        "A.BAK' finché non la si elimina."});
    // The year's archive is removed, while its documents folder is only renamed with .BAK.
    EXPECT_FALSE(QFileInfo::exists(a.ditta("DEMO") + "Esercizio" + QString::number(y + 1) + "A.mdb"));
}

TEST_F(FinestreAziende, SalvaConNomeDuplicaLAziendaInLinea) {
    QPointer<frmSalvaConNomeAzienda> w = Apri<frmSalvaConNomeAzienda>();
    EXPECT_EQ(w->etcLabel1->text(), "DEMO - DITTA DIMOSTRATIVA S.R.L.");
    EXPECT_FALSE(w->etcLabel4->isVisibleTo(w));
    // Unlike in the new-company window, the taken code is confirmed straight from its field, and
    // the refusal still comes once.
    QTest::keyClicks(w->txtSigla, "demo");
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(), QStringList{"Salva con nome azienda: Sigla azienda già esistente!"});
    w->txtSigla->clear();
    // The space is dropped, so the copy is made as DEMO2.
    QTest::keyClicks(w->txtSigla, "demo 2");
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(), QStringList{"Salva con nome azienda: Azienda duplicata con successo!"});
    EXPECT_TRUE(QFileInfo(a.ditta("DEMO2") + "DatiGenerali.mdb").isFile());
    // Making the copy does not move to it: the original stays in line and open.
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");
}

}  // namespace
