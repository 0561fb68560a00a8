// The assistance window offscreen, by objectName, on its shipped configuration page (read
// without a browser) and a data folder of a first start: the cards and the protocol of a
// request, the checks before a send, the history grid of the log and the reply to a
// practice. The transfers are in AssistenzaFtpTest.
#include "AmbienteCopia.h"
#include "FinestraPaginaFinta.h"
#include "formframe/RegistroFinestre.h"
#include "maintenance/assistenza/CronologiaAssistenza.h"
#include "maintenance/assistenza/RicezioneAssistenza.h"
#include "maintenance/assistenza/frmServizioAssistenza.h"
#include "shell/EseguiComando.h"
#include "shell/Manutenzione.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace provacopia;
using CronologiaAssistenza::ModelloCronologia;

namespace {

// Gives each test a fresh data folder and log, opens the real window over them and reads the
// outcome from its widgets, its model and the messages it asked. A test that needs history writes
// it with registra before apri, because the window reads the log as it opens. Messages end in
// amb->messaggi and are answered by amb->risposta, so a test clears the first and sets the second
// before the click it checks. TearDown deletes the windows before the main window's registration,
// the page factory and the folder go.
class Assistenza : public ::testing::Test {
  protected:
    // Ambiente comes first, as the path table used by the next steps depends on it; the page
    // factory must be set before any assistance window is opened.
    void SetUp() override {
        amb = std::make_unique<Ambiente>();
        // The assistance archive lies beside the data folder, as the first start makes it.
        QDir().mkpath(TabellaPercorsi::Voce(TabellaPercorsi::kSupporto));
        // A failure here skips the test's body, but TearDown still runs.
        ASSERT_TRUE(mStruttureMDB::CreaArchivioSupporto(QStringLiteral("Supporto")));
        qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
        principale.show();
        RegistroFinestre::ImpostaPrincipale(&principale);
        Manutenzione::Registra();
    }
    // Runs in the reverse order of need: windows, then registrations, then the data folder.
    void TearDown() override {
        // Deleting one window may take another with it; a QPointer then turns null, and deleting
        // null does nothing.
        QList<QPointer<QWidget>> finestre;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmServizioAssistenza*>(w)) finestre << w;
        for (const QPointer<QWidget>& w : finestre) delete w.data();
        // principale is a member and dies with the fixture, so the registry must let go of it
        // first.
        RegistroFinestre::ImpostaPrincipale(nullptr);
        qdExplorerBar::RegistraCreaPagina({});
        amb.reset();
    }
    // Opens the window as the program does, through the dispatcher, which knows the command from
    // Manutenzione::Registra in SetUp. It gives null when no window is visible: the EXPECT records
    // that but does not stop the test, so callers assert the result.
    frmServizioAssistenza* apri() {
        mComandi::EseguiComando(QStringLiteral("ServizioAssistenza"));
        frmServizioAssistenza* f = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* x = qobject_cast<frmServizioAssistenza*>(w); x && x->isVisible()) f = x;
        EXPECT_NE(f, nullptr);
        if (f) {
            // The cards come after the window is shown; until then NumeroSchedeInput gives 255 and
            // the cards cannot be used.
            EXPECT_TRUE(QTest::qWaitFor([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }));
        }
        return f;
    }
    // One row of the log.
    void registra(const QString& protocollo, const char* tipo, const char* stato, const QString& oggetto,
                  const QString& descrizione, const QDateTime& data, const QDateTime& ultimo,
                  bool allegati = false, const QString& utente = QStringLiteral("Anna")) {
        // The connection is registra's own and goes when it returns, so the window opened next
        // finds the row already written.
        auto c = Apri(qdGestioneTabelle::PercorsoArchivio(TabellaPercorsi::Voce(TabellaPercorsi::kSupporto),
                                                          QStringLiteral("Supporto")));
        // Leaves registra only; the calling test goes on without the row.
        ASSERT_TRUE(c);
        // The values follow the order of the columns, not that of the parameters: the user comes
        // first after the program, the protocol only after the date. Tipo is "I" for a request and
        // "R" for a reply, Stato "A" for an open practice and "C" for a closed one.
        c->Execute(
            QStringLiteral("INSERT INTO ServizioAssistenza (Programma, Utente, DataOra, Protocollo, Oggetto, "
                           "Descrizione, Allegati, Tipo, Stato, DataUltimoMsg) VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {vb::Variante("Corvane"), vb::Variante(utente), vb::Variante(data), vb::Variante(protocollo),
             vb::Variante(oggetto), vb::Variante(descrizione), vb::Variante(allegati),
             vb::Variante(QString::fromLatin1(tipo)), vb::Variante(QString::fromLatin1(stato)),
             vb::Variante(ultimo)});
    }
    // Clicks 4 pixels from the left edge, at half height, where a check box has its mark; the
    // middle of a wide one may not react.
    void clicca(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2)); }
    QStringList messaggi(const QString& parole) const { return amb->messaggiCon(parole); }

    // Made in SetUp and reset in TearDown, so the folder's life is tied to those two and not to
    // the fixture's destruction.
    std::unique_ptr<Ambiente> amb;
    QWidget principale;
};

// The cards are numbered 0 for the history, 1 for the request and 2 for the introduction. The log
// is empty here, which decides which cancel button shows and what the history card says.
TEST_F(Assistenza, SchedeEProtocollo) {
    amb->MettiDemoInLinea();
    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    qdExplorerBar* c = f->qdExplorerBar1;
    EXPECT_EQ(c->SchedaInput(), 2) << "opens on the introduction";
    EXPECT_FALSE(c->ButtonOK()->isVisible());
    // The two cancel buttons share one place and take turns: the frame's own shows when there is
    // no history, cmdButton[0] when there is one to go back to.
    EXPECT_EQ(f->cmdButton[0]->geometry(), c->ButtonANNULLA()->geometry());
    EXPECT_EQ(f->txtCodice->text(), "DEMO");
    EXPECT_EQ(f->etcDescrizione->text(), "DITTA DIMOSTRATIVA S.R.L.");

    clicca(f->etcLabel[14]);  // "Richiesta assistenza"
    EXPECT_EQ(c->SchedaInput(), 1);
    const QString protocollo = f->cProtocollo;
    // Eight digits of the date, then the hundredths of a second since midnight: 12:34:56.789 gives
    // 4529678, and the last of the day, 8639999, still has seven digits.
    EXPECT_TRUE(QRegularExpression("^\\d{8}-\\d{1,7}$").match(protocollo).hasMatch())
        << protocollo.toStdString();
    EXPECT_TRUE(protocollo.startsWith(QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_EQ(f->txtOggetto->toolTip(), "Protocollo: " + protocollo);
    EXPECT_EQ(c->ButtonOK()->text(), "&Invia");
    EXPECT_TRUE(c->ButtonOK()->isVisible());
    EXPECT_FALSE(f->chkProva->isVisible()) << "the test box shows only while ticked";
    EXPECT_TRUE(c->ButtonANNULLA()->isVisible()) << "without history the frame's own cancel button";
    EXPECT_FALSE(f->cmdButton[0]->isVisible());

    // The company code goes when the archives go no more, and comes back with them (clicked
    // once the focused field is filled: leaving an empty required field is refused).
    for (QLineEdit* e : {f->txtMittente, f->txtUtente, f->txtOggetto}) e->setText("x");
    // Unticking takes effect at once: the code is emptied and locked and the company's name
    // hidden, as only a request with archives needs a company.
    f->chkInviaArchivi->setChecked(false);
    EXPECT_EQ(f->txtCodice->text(), "");
    EXPECT_FALSE(f->txtCodice->isEnabled());
    EXPECT_FALSE(f->etcDescrizione->isVisible());
    // A real click this time, which also moves the focus, so the fields filled above are checked
    // on leaving.
    clicca(f->chkInviaArchivi);
    EXPECT_TRUE(f->chkInviaArchivi->isChecked());
    EXPECT_EQ(f->txtCodice->text(), "DEMO");
    EXPECT_TRUE(f->etcDescrizione->isVisible());

    // The history card clears the request; without rows it says so.
    f->txtOggetto->setText("Oggetto");
    f->txtProblema->setPlainText("Testo");
    // Leaving the request drops its protocol with its text, so the next request has to take a new
    // one.
    c->SchedaInput(0);
    EXPECT_EQ(f->cProtocollo, "");
    EXPECT_EQ(f->txtOggetto->text(), "");
    EXPECT_EQ(f->txtProblema->toPlainText(), "");
    EXPECT_TRUE(f->etcLabel[11]->isVisible());
    EXPECT_FALSE(f->grdCronologia->isVisible());
    EXPECT_FALSE(c->ButtonOK()->isVisible());

    // "Test di trasmissione" ticks the box and opens the request; a new protocol.
    c->SchedaInput(2);
    // This label does two things at once: it ticks chkProva and opens the request card.
    clicca(f->etcLabel[17]);
    EXPECT_EQ(c->SchedaInput(), 1);
    EXPECT_TRUE(f->chkProva->isChecked());
    EXPECT_TRUE(f->chkProva->isVisible());
    EXPECT_TRUE(f->chkProva->isEnabled());
    EXPECT_EQ(f->chkProva->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
    EXPECT_FALSE(f->cProtocollo.isEmpty());
    // Unticked, it is hidden the next time the card is shown.
    f->chkProva->setChecked(false);
    // The colour follows the tick at once, while the hiding waits until the card is shown again.
    EXPECT_EQ(f->chkProva->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
    c->SchedaInput(0);
    // The handler is called directly, so this step does not depend on the button being visible or
    // enabled.
    f->cmdButton_Click(2);  // "&Nuova richiesta"
    EXPECT_EQ(c->SchedaInput(), 1);
    EXPECT_FALSE(f->chkProva->isVisible());
}

// A request typed and then left ("Annulla" of the frame without history, Esc, the title bar's
// close, the history card of the side menu, "&Annulla" back to the history once there is one): the
// cards' question first; "Annulla" keeps the card with what was typed, "No" leaves it. An untouched
// request is left without a question.
TEST_F(Assistenza, UnaRichiestaScrittaNonSiPerdeSenzaDomanda) {
    amb->MettiDemoInLinea();
    const QString domanda = "Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?";
    // Fills every field that the checks below read back, with setText, so no key or focus event is
    // involved.
    const auto scrivi = [](frmServizioAssistenza* f) {
        f->txtMittente->setText("Rossi srl");
        f->txtUtente->setText("Mario");
        f->txtOggetto->setText("Stampa");
        f->txtProblema->setPlainText("Il bilancio non si stampa");
    };
    // Each entry holds a way to leave the card, whether it needs a history, the action itself and
    // the test that it took effect. Three ways close the window; the other two end on card 0 with
    // the window still open.
    const struct {
        const char* via;
        bool conCronologia;
        std::function<void(frmServizioAssistenza*)> lascia;
        std::function<bool(frmServizioAssistenza*)> lasciata;
    } vie[] = {
        {"Annulla della cornice", false,
         [](frmServizioAssistenza* f) {
             QTest::mouseClick(f->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
         },
         [](frmServizioAssistenza* f) { return !f->isVisible(); }},
        {"Esc", false, [](frmServizioAssistenza* f) { QTest::keyClick(f->txtOggetto, Qt::Key_Escape); },
         [](frmServizioAssistenza* f) { return !f->isVisible(); }},
        {"chiusura della finestra", false, [](frmServizioAssistenza* f) { f->close(); },
         [](frmServizioAssistenza* f) { return !f->isVisible(); }},
        {"Cronologia del menu laterale", false,
         [](frmServizioAssistenza* f) {
             // The fake page stands in for the side menu, so the command is sent as a click on its
             // link would send it. The assertion leaves only this lambda.
             auto* pagina = qobject_cast<PaginaFinta*>(f->qdExplorerBar1->HTMLMenu());
             ASSERT_TRUE(pagina);
             // The command counts the cards from 1, SchedaInput from 0: Scheda1 leads to card 0.
             pagina->Comando("#CMD:Scheda1");
             // Lets what the command left in the event queue run before the caller looks at the
             // card.
             QCoreApplication::processEvents();
             QCoreApplication::processEvents();
         },
         [](frmServizioAssistenza* f) { return f->qdExplorerBar1->SchedaInput() == 0; }},
        {"&Annulla verso la cronologia", true,
         [](frmServizioAssistenza* f) { QTest::mouseClick(f->cmdButton[0], Qt::LeftButton); },
         [](frmServizioAssistenza* f) { return f->qdExplorerBar1->SchedaInput() == 0; }},
    };
    // Each way is tried twice on the same window: first with "Annulla", which must keep
    // everything, then with "No", which must leave. The second try also shows that a refusal does
    // not use up the question.
    for (const auto& v : vie) {
        // The row stays in the log for whatever follows, so an entry that needs an empty history
        // must come before this one.
        if (v.conCronologia)
            registra("20260101-1", "I", "A", "Prima", "Testo", QDateTime::currentDateTime(),
                     QDateTime::currentDateTime());
        frmServizioAssistenza* f = apri();
        ASSERT_TRUE(f) << v.via;
        clicca(f->etcLabel[14]);  // "Richiesta assistenza"
        ASSERT_EQ(f->qdExplorerBar1->SchedaInput(), 1) << v.via;
        // Makes sure the window is in the state the entry expects; a click on a hidden cancel
        // button would otherwise test nothing.
        ASSERT_EQ(f->cmdButton[0]->isVisible(), v.conCronologia) << v.via;
        scrivi(f);
        amb->messaggi.clear();
        amb->risposta = [](const QString&, int, const QString&) { return int(vb::vbCancel); };
        v.lascia(f);
        // The whole list is compared, so a question asked twice or a second message fails too.
        EXPECT_EQ(amb->messaggi, QStringList{"Corvane: " + domanda}) << v.via;
        EXPECT_TRUE(f->isVisible()) << v.via;
        EXPECT_EQ(f->qdExplorerBar1->SchedaInput(), 1) << v.via;
        EXPECT_EQ(f->txtProblema->toPlainText(), "Il bilancio non si stampa") << v.via;
        EXPECT_EQ(f->txtMittente->text(), "Rossi srl") << v.via;
        amb->risposta = [](const QString&, int, const QString&) { return int(vb::vbNo); };
        v.lascia(f);
        EXPECT_TRUE(v.lasciata(f)) << v.via;
        amb->risposta = nullptr;
        delete QPointer<frmServizioAssistenza>(f).data();
    }
    // Nothing typed: left at once.
    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    clicca(f->etcLabel[14]);
    amb->messaggi.clear();
    // This button shows because the row written for the last way is still in the log.
    QTest::mouseClick(f->cmdButton[0], Qt::LeftButton);
    EXPECT_TRUE(amb->messaggi.isEmpty()) << amb->messaggi.join('\n').toStdString();
    EXPECT_EQ(f->qdExplorerBar1->SchedaInput(), 0);
}

// Checks the order of the steps before a send. Every question is refused, so each click stops at
// the first one asked and the single message tells how far the send came.
TEST_F(Assistenza, ControlliPrimaDellInvio) {
    amb->MettiDemoInLinea();
    // A plain file and a reply's folder in the temporary "Corvane": the check empties the first.
    const QString temporanea = os::CartellaTemporanea() + "Corvane/";
    // Makes "Corvane" and the reply's folder in one call; the files opened below are left empty,
    // as only their presence counts.
    QDir().mkpath(temporanea + "20240101-1");
    QFile(temporanea + "vecchio.txt").open(QIODevice::WriteOnly);
    QFile(temporanea + "20240101-1/allegato.pdf").open(QIODevice::WriteOnly);
    // The content is no archive on purpose: what is checked is that a file of this name is copied.
    amb->scriviDati("DIT/DEMO/MAGAZZINO1.MDB", "non un archivio");
    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    qdExplorerBar* c = f->qdExplorerBar1;
    clicca(f->etcLabel[14]);
    QTest::keyClicks(f->txtMittente, "Studio Rossi");
    QTest::keyClicks(f->txtUtente, "Anna");
    QTest::keyClicks(f->txtOggetto, "Stampa");
    // One character short of the 50 from which the description is accepted without a question.
    f->txtProblema->setPlainText(QString(49, u'x'));
    // Every question answered "Annulla": nothing is sent.
    amb->risposta = [](const QString&, int, const QString&) { return int(vb::vbCancel); };
    amb->messaggi.clear();
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    // One message only: the refusal ends the send before the question about the connection is
    // reached.
    ASSERT_EQ(amb->messaggi.size(), 1) << amb->messaggi.join('\n').toStdString();
    EXPECT_TRUE(
        amb->messaggi[0].startsWith("Servizio assistenza: Le informazioni inserite potrebbero non essere "
                                    "sufficenti per il servizio assistenza"));
    // The refusal leads the user back to the field to be completed.
    EXPECT_EQ(QApplication::focusWidget(), f->txtProblema);

    // Fifty characters ask nothing of the description; the warehouse archives are copied.
    f->txtProblema->setPlainText(QString(50, u'x'));
    amb->messaggi.clear();
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    // With 50 characters the first question is gone, and the refusal now falls on the one about
    // the connection.
    ASSERT_EQ(amb->messaggi.size(), 1) << amb->messaggi.join('\n').toStdString();
    EXPECT_TRUE(
        amb->messaggi[0].startsWith("Servizio Assistenza: Si stanno per inviare informazioni al Servizio "
                                    "Assistenza: accertarsi di essere connessi ad internet!"));
    // The folder is emptied and the archives are copied before the connection question, so both
    // effects are seen although the send was refused.
    EXPECT_FALSE(QFileInfo::exists(temporanea + "vecchio.txt"));
    EXPECT_TRUE(QFileInfo::exists(temporanea + "20240101-1/allegato.pdf")) << "a reply's attachments stay";
    EXPECT_TRUE(QFileInfo::exists(temporanea + "MAGAZZINO1.MDB"));
    EXPECT_EQ(c->SchedaInput(), 1) << "a refusal keeps the card with its input";
    EXPECT_EQ(f->txtMittente->text(), "Studio Rossi");

    // Without the archives only the connection question.
    f->chkInviaArchivi->setChecked(false);
    // The copy left by the click before must go, or its absence below could not show that nothing
    // was copied.
    QFile::remove(temporanea + "MAGAZZINO1.MDB");
    amb->messaggi.clear();
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    ASSERT_EQ(amb->messaggi.size(), 1);
    EXPECT_TRUE(amb->messaggi[0].contains("Si stanno per inviare informazioni"));
    EXPECT_FALSE(QFileInfo::exists(temporanea + "MAGAZZINO1.MDB"));
}

// Four log rows of three practices are read back from the grid's model, then answered one after
// the other. The row numbers used further on depend on the order checked here.
TEST_F(Assistenza, CronologiaEPratiche) {
    const QDateTime d1(QDate(2024, 3, 1), QTime(9, 15)), d2(QDate(2024, 3, 2), QTime(16, 40)),
        d3(QDate(2024, 3, 5), QTime(11, 5)), d0(QDate(2024, 1, 10), QTime(8, 0));
    // P1 closed (a request and its reply), P2 open and newer, P3 a closed test practice.
    registra("20240301-1", "I", "C", "Bilancio 2023", "Non stampa", d1, d2, true);
    registra("20240301-1", "R", "C", "", "Risolto", d2, d2, false, "");
    registra("20240305-2", "I", "A", "Nota integrativa", "Macro vuota", d3, d3);
    registra("20240110-3PROVA", "I", "C", "Prova", "Test", d0, d0);
    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    // True because P2 is still open; the closed ones do not count.
    EXPECT_TRUE(f->lRisposteAttese);
    ModelloCronologia* m = f->Cronologia();
    // Three practice rows and four messages: P2 takes rows 0 and 1, P1 rows 2 to 4, P3 rows 5 and
    // 6.
    ASSERT_EQ(m->rowCount(), 7);
    const auto testo = [&](int r, int col) { return m->index(r, col).data().toString(); };
    const auto sfondo = [&](int r, int col) {
        return m->index(r, col).data(Qt::BackgroundRole).value<QColor>();
    };
    // A missing value would read as 0, so the checks for -1 below require the model itself to say
    // that a cell has no picture.
    const auto immagine = [&](int r, int col) {
        return m->index(r, col).data(ModelloCronologia::kRuoloImmagine).toInt();
    };
    // Each state has two shades, the darker for the practice's row and the lighter for its
    // messages.
    const QColor aperta(0xFF, 0xE0, 0xE0), chiusa(0xF0, 0xF0, 0xF0), messaggioAperta(0xFF, 0xF0, 0xF0),
        messaggioChiusa(0xFA, 0xFA, 0xFA);
    using namespace CronologiaAssistenza;
    // P2 first: its practice row, five spaces before the subject, then its message.
    EXPECT_EQ(testo(0, kBody), "     Oggetto: Nota integrativa");
    EXPECT_EQ(sfondo(0, kBody), aperta);
    EXPECT_EQ(immagine(0, kBody), -1);
    EXPECT_TRUE(m->index(0, 0).data(ModelloCronologia::kRuoloPratica).toBool());
    EXPECT_EQ(testo(1, kMittente), "Anna");
    EXPECT_EQ(immagine(1, kMittente), kInviata);
    // The date is written day, month, two-digit year: d3, 5 March 2024 at 11:05, becomes "05/03/24
    // 11:05", with the description on a new line.
    EXPECT_EQ(testo(1, kMessaggio), "05/03/24 11:05\nMacro vuota");
    EXPECT_EQ(sfondo(1, kMittente), messaggioAperta);
    EXPECT_EQ(testo(1, kProtocollo), "20240305-2");
    // P1: closed practice row with its picture, the request (with an attachment) then the reply.
    EXPECT_EQ(testo(2, kBody), "Oggetto: Bilancio 2023");
    EXPECT_EQ(sfondo(2, kBody), chiusa);
    EXPECT_EQ(immagine(2, kBody), kChiusa);
    EXPECT_EQ(testo(3, kMessaggio), "01/03/24 09:15\nNon stampa");
    EXPECT_EQ(immagine(3, kAllegato), kAllegatoImmagine);
    EXPECT_EQ(sfondo(3, kAllegato), messaggioChiusa);
    // The reply was stored without a user; the grid names the sender "Assistenza".
    EXPECT_EQ(testo(4, kMittente), "Assistenza");
    EXPECT_EQ(immagine(4, kMittente), kRisposta);
    EXPECT_EQ(immagine(4, kAllegato), -1);
    EXPECT_EQ(testo(4, kOggetto), "Bilancio 2023") << "every row carries its practice's subject";
    EXPECT_EQ(testo(5, kProtocollo), "20240110-3PROVA");
    EXPECT_GE(f->grdCronologia->rowHeight(0), 25);
    EXPECT_GE(f->grdCronologia->rowHeight(1), 18);
    // The grid itself must span the columns, since the model holds the text in one cell only.
    EXPECT_EQ(f->grdCronologia->columnSpan(0, 0), 3) << "the practice row's text across the row";

    // "&Rispondi": nothing before a row is picked; a closed practice asks first.
    qdExplorerBar* c = f->qdExplorerBar1;
    c->SchedaInput(0);
    EXPECT_TRUE(f->grdCronologia->isVisible());
    EXPECT_FALSE(f->etcLabel[11]->isVisible());
    EXPECT_FALSE(f->cmdButton[1]->isEnabled());
    // Row 3 is a message of P1, not its heading: picking any of a practice's rows is enough to
    // reply to it.
    f->grdCronologia->setCurrentIndex(m->index(3, 1));
    EXPECT_TRUE(f->cmdButton[1]->isEnabled());
    amb->messaggi.clear();
    amb->risposta = [](const QString&, int, const QString&) { return int(vb::vbNo); };
    QTest::mouseClick(f->cmdButton[1], Qt::LeftButton);
    ASSERT_EQ(amb->messaggi.size(), 1);
    EXPECT_EQ(
        amb->messaggi[0],
        "Servizio Assistenza: Avvertenza: si sta mandando una richiesta con riferimento ad una pratica già "
        "chiusa che verrà così riaperta; si vuole proseguire comunque ?");
    // "No" leaves the history card as it is, so the same row can be tried again with "Yes".
    EXPECT_EQ(c->SchedaInput(), 0);
    amb->risposta = [](const QString&, int, const QString&) { return int(vb::vbYes); };
    QTest::mouseClick(f->cmdButton[1], Qt::LeftButton);
    EXPECT_EQ(c->SchedaInput(), 1);
    // The subject comes from the practice with "RE: " before it and is locked, so the reply stays
    // tied to its practice.
    EXPECT_EQ(f->txtOggetto->text(), "RE: Bilancio 2023");
    EXPECT_FALSE(f->txtOggetto->isEnabled());
    EXPECT_EQ(f->cProtocollo, "20240301-1") << "the practice's protocol, no new one";
    EXPECT_FALSE(f->chkProva->isEnabled());
    EXPECT_TRUE(f->cmdButton[0]->isVisible()) << "with history, back to it";
    EXPECT_FALSE(c->ButtonANNULLA()->isVisible());
    // Esc while "&Annulla" shows goes back to the history.
    QTest::keyClick(f->txtProblema, Qt::Key_Escape);
    EXPECT_EQ(c->SchedaInput(), 0);
    EXPECT_EQ(f->cProtocollo, "");

    // An open practice and a test practice are answered without a question.
    amb->messaggi.clear();
    // Row 1 is P2's message, row 6 P3's. P3 is closed too, yet asks nothing, because its protocol
    // ends in PROVA.
    for (int r : {1, 6}) {
        c->SchedaInput(0);
        f->grdCronologia->setCurrentIndex(m->index(r, 0));
        QTest::mouseClick(f->cmdButton[1], Qt::LeftButton);
        EXPECT_EQ(c->SchedaInput(), 1) << r;
    }
    EXPECT_TRUE(amb->messaggi.isEmpty()) << amb->messaggi.join('\n').toStdString();
    // Row 6 was the last one answered, so the protocol and the tick are those of P3.
    EXPECT_EQ(f->cProtocollo, "20240110-3PROVA");
    EXPECT_TRUE(f->chkProva->isChecked()) << "a reply keeps its practice's mode";
    EXPECT_FALSE(f->chkProva->isEnabled());
}

// Follows one practice from closed to open again and then to an empty log, checking the flag of
// awaited replies and the message CercaRisposte gives when there is nothing to fetch.
TEST_F(Assistenza, StatoDellaPraticaEMessaggiAttesi) {
    const QDateTime d1(QDate(2024, 3, 1), QTime(9, 0)), d2(QDate(2024, 3, 4), QTime(10, 0)),
        d3(QDate(2024, 3, 9), QTime(12, 30));
    // Three rows of one protocol with three different dates, so that the update further on has
    // something to level.
    registra("20240301-7", "I", "C", "Bilancio", "Prima", d1, d1);
    registra("20240301-7", "R", "C", "", "Risposta", d2, d2, false, "");
    registra("20240301-7", "I", "C", "RE: Bilancio", "Seconda", d3, d3);
    frmServizioAssistenza* f = apri();
    ASSERT_TRUE(f);
    // All rows are "C", so no reply is awaited, although the last message is a request.
    EXPECT_FALSE(f->lRisposteAttese);
    amb->messaggi.clear();
    f->CercaRisposte();
    EXPECT_EQ(amb->messaggi,
              QStringList{
                  "Servizio Assistenza: Non sono attesi messaggi dal Servizio Assistenza: tutte le richieste "
                  "inviate hanno avuto risposta."});

    // The practice opened again: every row "A" with the latest date.
    ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kSupporto, "Supporto",
                                                RicezioneAssistenza::kConnessione));
    // Works on the connection named kConnessione, which must be open before the call and is closed
    // right after it.
    RicezioneAssistenza::AggiornaStatoPratica("20240301-7", "A");
    qdGestioneTabelle::ChiudiDatabase(RicezioneAssistenza::kConnessione, false);
    // The rows are read back through another connection, so only what was really written to the
    // archive counts.
    auto c = Apri(
        qdGestioneTabelle::PercorsoArchivio(TabellaPercorsi::Voce(TabellaPercorsi::kSupporto), "Supporto"));
    ASSERT_TRUE(c);
    db::Recordset rs;
    rs.Open("SELECT Stato, DataUltimoMsg FROM ServizioAssistenza WHERE Protocollo = '20240301-7'", c);
    int righe = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++righe) {
        EXPECT_EQ(rs.Value("Stato").CStr(), "A");
        // d3 is the latest of the three dates: the rows written with 1 and 4 March must now hold 9
        // March 12:30 as well.
        EXPECT_EQ(rs.Value("DataUltimoMsg").CDate(), d3);
    }
    // The loop checks nothing when no row is found; the count rules that out.
    EXPECT_EQ(righe, 3);
    // The window read the log when it opened and does not see the change by itself; the flag is
    // worked out again only on loading.
    f->CaricaCronologia();
    EXPECT_TRUE(f->lRisposteAttese);

    // An empty log: nothing was ever sent.
    c->Execute("DELETE FROM ServizioAssistenza");
    f->CaricaCronologia();
    EXPECT_EQ(f->Cronologia()->rowCount(), 0);
    amb->messaggi.clear();
    f->CercaRisposte();
    // An empty log is told apart from one whose requests all had their reply, which gave the other
    // text above.
    EXPECT_EQ(amb->messaggi,
              QStringList{"Servizio Assistenza: Non sono attesi messaggi dal Servizio Assistenza: non "
                          "è stata inviata nessuna richiesta!"});
}

}  // namespace
