// The balance window and the deductible-interest window opened through the dispatcher on a
// small year, with their shipped configuration pages (read without a browser), driven offscreen
// by Qt Test keys: the grid's rows, colours and headings, typing with the totals at the row's
// end, refused amounts, the year column, the views, confirming and failing saves, the summary
// card, the print card, the company's format and the start from the accounting product.
#include "AnnoBilancio.h"
#include "FinestraPaginaFinta.h"
#include "balance/frmGestioneBilancio.h"
#include "balance/frmRol.h"
#include "classlib/QDControls.h"
#include "classlib/QDTooltip.h"
#include "formframe/RegistroFinestre.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Twips.h"
#include "shell/Bilancio.h"
#include "shell/EseguiComando.h"
#include "support/ChiusuraFinestre.h"
#include "tests/printengine/AmbienteStampa.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using prova::AnnoBilancio;

// Handling one event can post others, so the queue is run several times. It is a fixed number of
// passes and not a wait: where a result may take longer, as a window's deletion does, the tests
// use QTest::qWaitFor on a condition.
void scorri() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// Finds a window by its type among the application's top-level widgets. The visibility test skips
// a window already closed but not yet deleted, which matters to the tests that open the same
// window twice. Null when there is none, so callers check before use.
template <class Finestra>
Finestra* aperta() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Finestra*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// Each test gets its own year, main window and list of messages. The hooks set in SetUp are global
// and one captures this object, so TearDown has to undo each of them before the fixture is
// destroyed.
class FinestreBilancio : public ::testing::Test {
  protected:
    void SetUp() override {
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        os::CartellaProgramma();
        qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
        // The frame prints with a printer installed; the job's printer is the virtual A4.
        qdExplorerBar::RegistraStampantePredefinita([] { return QStringLiteral("Virtuale"); });
        // Message boxes never appear: their text is kept in messaggi and the answer is risposta. A
        // test that expects silence checks that the list is empty, and one that expects a question
        // checks its text.
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return risposta;
        });
        principale.show();
        // The main window has to be shown and registered before a test runs a command through the
        // dispatcher.
        RegistroFinestre::ImpostaPrincipale(&principale);
        Bilancio::Registra();
    }
    void TearDown() override {
        // Windows are closed while the message hook is still in place, because closing one with
        // unsaved changes asks a question. The hook answers it, so that no real box waits for a
        // user. The main window is left out, being a member of the fixture.
        prova_finestre::Chiudi([this](QWidget* w) { return w != &principale && w->isVisible(); });
        scorri();
        RegistroFinestre::ImpostaPrincipale(nullptr);
        qdExplorerBar::RegistraCreaPagina({});
        qdExplorerBar::RegistraStampantePredefinita({});
        vb::ImpostaIntercettaMsgBox({});
        // One test sets this global flag; left on, it would make the next window open in the full
        // view and save at its closing.
        mDittaInLinea::ConfermaBilancioImportato = false;
        os::ImpostaCartellaCondivisa(QString());
    }

    // Opens the window as a menu command would, then waits for the first input card. The checks
    // here are EXPECT because a function that returns a value cannot use ASSERT; each caller
    // therefore tests the pointer itself.
    frmGestioneBilancio* apri() {
        mComandi::EseguiComando(QStringLiteral("GestioneBilancio"));
        auto* f = aperta<frmGestioneBilancio>();
        EXPECT_TRUE(f);
        if (f) {
            EXPECT_TRUE(QTest::qWaitFor([f] { return f->qdExplorerBar1->SchedaInput() == 0; }));
        }
        scorri();
        return f;
    }
    // The cast holds because SetUp registered PaginaFinta as the page that the frame creates.
    static PaginaFinta* pagina(frmGestioneBilancio* f) {
        return dynamic_cast<PaginaFinta*>(f->qdExplorerBar1->HTMLMenu());
    }
    static void comando(frmGestioneBilancio* f, const QString& cmd) {
        pagina(f)->Comando(QStringLiteral("#CMD:") + cmd);
        scorri();
    }
    // Grid rows count from 1, so 0 is free to mean that the item is not in the current view. The
    // tests use this to check that the abridged view drops an item. Column 1 holds the code and is
    // hidden from the user.
    static long riga(frmGestioneBilancio* f, const char* codice) {
        for (long r = 1; r <= f->grdInput0->Rows(); ++r)
            if (f->grdInput0->TextMatrix(r, 1) == QLatin1String(codice)) return r;
        return 0;
    }
    static QString testo(frmGestioneBilancio* f, const char* codice, int colonna) {
        return f->grdInput0->TextMatrix(riga(f, codice), colonna);
    }
    // The grid counts rows and columns from 1 and its model from 0: column 3, the current year, is
    // model column 2.
    static QColor ruolo(frmGestioneBilancio* f, const char* codice, int colonna, int r) {
        return f->grdInput0->Modello()->index(int(riga(f, codice) - 1), colonna - 1).data(r).value<QColor>();
    }
    // Types the text into the input column of the item's row and ends the row with Enter.
    static void digita(frmGestioneBilancio* f, const char* codice, const QString& valore) {
        // The first Enter opens the editor in whichever year column is the input one, and the
        // second ends the row, which updates the totals. The grid needs the focus first to receive
        // the key.
        f->grdInput0->setFocus();
        f->grdInput0->Row(riga(f, codice));
        QTest::keyClick(f->grdInput0, Qt::Key_Return);
        scorri();
        QLineEdit* editor = f->objGridBilancio->Editor();
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its next line.
        ASSERT_TRUE(editor && f->objGridBilancio->EditorVisibile()) << codice;
        QTest::keyClicks(editor, valore);
        QTest::keyClick(editor, Qt::Key_Return);
        scorri();
    }
    // The frame's OK button acts on the current card: on the amounts it saves and closes the
    // window, on the print card it prints and leaves the window open.
    static void conferma(frmGestioneBilancio* f) {
        QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
        scorri();
    }

    prova::Ambiente stampa;  // before the year: the year's folders are the test's own
    AnnoBilancio anno;
    QWidget principale;
    QStringList messaggi;
    // Yes to every question: save before closing, and save over another workstation's data.
    int risposta = vb::vbYes;
};

TEST_F(FinestreBilancio, VistaEstesaCelleColoriEIntestazioni) {
    // The amount is stored before the window opens because the grid is filled at the load. The
    // decimals make the shown text (1.235) differ from the value kept in the cell (1234,6).
    anno.Importi("AT.B.I.01", "1234,6", "-20");
    auto* f = apri();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "Gestione Importi di Bilancio");
    EXPECT_EQ(f->corInput0->property("Caption").toString(), "Bilancio ufficiale");
    EXPECT_EQ(f->corInput1->property("Caption").toString(), "Riepilogo");
    // The expected number of rows comes from the test chart itself: the items whose eighth field
    // is S belong to the full view. Each true comparison adds 1 to the count.
    long completi = 0;
    for (const QString& r : prova::PianoPiccolo()) completi += r.split(u';')[7] == QLatin1String("S");
    EXPECT_EQ(f->grdInput0->Rows(), completi);
    EXPECT_EQ(f->nRighe, completi);
    // The indent is four spaces for each level below the top item: AT.B.I.01 is three levels below
    // AT, hence 12, and AT.C.II.01.a is four below, hence 16.
    EXPECT_EQ(testo(f, "AT.B.I.01", 2), QString(12, u' ') + "1) Costi di impianto");
    EXPECT_EQ(testo(f, "AT.C.II.01.a", 2), QString(16, u' ') + "esigibili entro l'esercizio successivo");
    EXPECT_EQ(testo(f, "AT.B.I.01", 3), "1.235");
    EXPECT_EQ(f->grdInput0->ValueMatrix(riga(f, "AT.B.I.01"), 3),
              *vb::Valuta::daTesto(QStringLiteral("1234,6")));
    EXPECT_EQ(testo(f, "AT.B.I.01", 4), "-20");
    EXPECT_EQ(testo(f, "AT.B.I.02", 3), "0") << "no row of amounts";
    EXPECT_EQ(testo(f, "AT", 3), "1.235") << "totals computed at the load";
    const QAbstractItemModel* m = f->grdInput0->model();
    // Header sections count from 0, so section 2 is grid column 3. The euro sign marks the year
    // open for input and moves with it.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "31/12/2010 (€)");
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "31/12/2009");
    for (int c : {1, 5, 6, 7}) EXPECT_TRUE(f->grdInput0->isColumnHidden(c - 1)) << c;
    EXPECT_EQ(f->grdInput0->columnWidth(1), 340);
    // White marks a cell that can be typed into. The other year's column and both amounts of a
    // total row are grey, and a total row also has blue text.
    EXPECT_EQ(ruolo(f, "AT.B.I.01", 3, Qt::BackgroundRole), QColor(255, 255, 255));
    EXPECT_EQ(ruolo(f, "AT.B.I.01", 4, Qt::BackgroundRole), QColor(242, 242, 242));
    EXPECT_EQ(ruolo(f, "AT.B.I", 3, Qt::BackgroundRole), QColor(242, 242, 242));
    EXPECT_EQ(ruolo(f, "AT.B.I", 3, Qt::ForegroundRole), QColor(0, 0, 255));
    EXPECT_EQ(ruolo(f, "AT.B.I.01", 2, Qt::ForegroundRole), QColor(0, 0, 0));
    EXPECT_TRUE(f->grdInput0->Modello()
                    ->index(int(riga(f, "AT.B.I") - 1), 1)
                    .data(Qt::FontRole)
                    .value<QFont>()
                    .bold());
    EXPECT_GE(f->grdInput0->rowHeight(0), 17);
    // This label goes with the abridged view: the tests that switch to that view find it visible.
    EXPECT_FALSE(f->etcLabel[37]->isVisible());
    EXPECT_TRUE(f->chkCompleto->isChecked());
    EXPECT_FALSE(f->chkAbbreviato->isChecked());
    // The decode panel of the first row reached the page.
    const QStringList& msg = pagina(f)->messaggi;
    ASSERT_FALSE(msg.filter("varHtmlDecodifica:").isEmpty());
    EXPECT_TRUE(msg.filter("varHtmlDecodifica:").last().contains("<B>AT</B><BR>"));
    // Moving to another row sends the page a new panel, which is why the last message is read
    // again. The panel gives the path of the item from the top of the chart, each level four
    // spaces further in.
    f->grdInput0->Row(riga(f, "AT.B.I.01"));
    scorri();
    EXPECT_TRUE(
        msg.filter("varHtmlDecodifica:")
            .last()
            .contains(
                "<B>AT.B.I.01</B><BR><BR>STATO PATRIMONIALE ATTIVO<BR>    B) IMMOBILIZZAZIONI<BR>        I) "
                "IMMOBILIZZAZIONI IMMATERIALI"));
    // The heading once the grid has the focus.
    f->grdInput0->setFocus();
    scorri();
    EXPECT_TRUE(
        f->qdExplorerBar1->TitoloFinestra()->text().contains("Bilancio visualizzato in formato Esteso"));
}

TEST_F(FinestreBilancio, DigitareAggiornaITotaliAFineRiga) {
    auto* f = apri();
    ASSERT_TRUE(f);
    // One typed amount has to climb the whole chain of totals: AT.B.I.01 feeds AT.B.I, which
    // reaches AT. The stored-side object, griglia, must hold the same figure as the cell.
    digita(f, "AT.B.I.01", "1000");
    EXPECT_EQ(testo(f, "AT.B.I.01", 3), "1.000");
    EXPECT_EQ(testo(f, "AT.B.I", 3), "1.000");
    EXPECT_EQ(testo(f, "AT", 3), "1.000");
    EXPECT_TRUE(f->lModificato);
    EXPECT_EQ(f->griglia.Riga("AT.B.I.01")->AnnoAttuale, vb::Valuta::daIntero(1000));
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();

    // Outside the bounds: the field's message, nothing confirmed.
    digita(f, "AT.B.I.02", "1000000000");
    // The typed amount is one more than the maximum, so the Enter that should end the row is
    // refused. The reason is shown in the column's tooltip and not in a message box, and the cell
    // keeps its old value.
    const QDTooltip* fumetto = f->objGridBilancio->ColonnaInput(3)->Fumetto();
    ASSERT_TRUE(fumetto);
    EXPECT_EQ(fumetto->TipText(), "Valore massimo consentito: 999.999.999");
    EXPECT_EQ(fumetto->Title(), "Importo anno attuale");
    EXPECT_TRUE(f->objGridBilancio->EditorVisibile()) << "the cell stays open";
    EXPECT_EQ(testo(f, "AT.B.I.02", 3), "0");
    // Escape gives up the refused amount and frees the row for the next entry.
    QTest::keyClick(f->objGridBilancio->Editor(), Qt::Key_Escape);
    scorri();

    // Up and Down do nothing in the cell; the row ends with Enter.
    f->grdInput0->Row(riga(f, "AT.B.I.02"));
    // The keys are sent one by one here, without digita, because the arrows must arrive between
    // the typing and the final Enter.
    QTest::keyClick(f->grdInput0, Qt::Key_Return);
    scorri();
    QTest::keyClicks(f->objGridBilancio->Editor(), "5");
    QTest::keyClick(f->objGridBilancio->Editor(), Qt::Key_Down);
    QTest::keyClick(f->objGridBilancio->Editor(), Qt::Key_Up);
    EXPECT_TRUE(f->objGridBilancio->EditorVisibile());
    EXPECT_EQ(f->objGridBilancio->RigaModificata(), riga(f, "AT.B.I.02"));
    QTest::keyClick(f->objGridBilancio->Editor(), Qt::Key_Return);
    scorri();
    // The 1.000 of the first item plus the 5 just entered: the refused amount left no trace in the
    // total.
    EXPECT_EQ(testo(f, "AT.B.I", 3), "1.005");

    // A total row is never typed into; no row is added or deleted.
    const long righe = f->grdInput0->Rows();
    // digita cannot be used on a total row, since it requires the editor to open and here it must
    // stay closed.
    f->grdInput0->setFocus();
    f->grdInput0->Row(riga(f, "AT.B.I"));
    QTest::keyClick(f->grdInput0, Qt::Key_Return);
    scorri();
    EXPECT_FALSE(f->objGridBilancio->EditorVisibile());
    QTest::keyClick(f->grdInput0, Qt::Key_Insert);
    QTest::keyClick(f->grdInput0, Qt::Key_Delete);
    scorri();
    EXPECT_EQ(f->grdInput0->Rows(), righe);
}

TEST_F(FinestreBilancio, CambioAnnoEColonnaDiInput) {
    auto* f = apri();
    ASSERT_TRUE(f);
    const QAbstractItemModel* m = f->grdInput0->model();
    // The command swaps the two year columns: the euro sign, the white cells and the typing all
    // move together to the previous year, and a second command moves them back.
    comando(f, "CambioAnno");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "31/12/2010");
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "31/12/2009 (€)");
    EXPECT_EQ(ruolo(f, "AT.B.I.01", 4, Qt::BackgroundRole), QColor(255, 255, 255));
    EXPECT_EQ(ruolo(f, "AT.B.I.01", 3, Qt::BackgroundRole), QColor(242, 242, 242));
    // The same helper now writes into column 4. The total of the previous year follows, while that
    // of the current year stays at 0.
    digita(f, "AT.B.I.01", "-7");
    EXPECT_EQ(testo(f, "AT.B.I.01", 4), "-7");
    EXPECT_EQ(testo(f, "AT", 4), "-7");
    EXPECT_EQ(testo(f, "AT", 3), "0");
    comando(f, "CambioAnno");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "31/12/2010 (€)");
    // A click on a year's heading does the same; other headings do nothing.
    f->grdInput0->horizontalHeader()->sectionClicked(3);
    // nColonnaAlternativa is the year column that is not open for input, so 3 means that the
    // previous year, column 4, is being typed. The clicked section 3 is that same column 4 counted
    // from 0.
    EXPECT_EQ(f->nColonnaAlternativa, 3);
    f->grdInput0->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(f->nColonnaAlternativa, 3);
}

TEST_F(FinestreBilancio, ConfermaSalvaERiaprendoSiRivede) {
    auto* f = apri();
    ASSERT_TRUE(f);
    digita(f, "AT.B.I.01", "1000");
    // QPointer turns null when the window is deleted, so the wait below proves that the window is
    // gone without touching a dangling pointer.
    QPointer<frmGestioneBilancio> finestra(f);
    conferma(f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; })) << "confirming closes the window";
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // The text gives the current and the previous year, in this order. The totals are stored as
    // well as the typed items, and the same save rewrites the balance table used by the notes.
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1000|0");
    EXPECT_EQ(anno.Importi("AT"), "1000|0");
    EXPECT_TRUE(
        anno.Campo("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'").contains("1.000"));
    auto* g = apri();
    ASSERT_TRUE(g);
    EXPECT_EQ(testo(g, "AT.B.I.01", 3), "1.000");
    EXPECT_FALSE(g->lModificato);
    // Closing with changes asks, and Yes saves.
    digita(g, "AT.B.I.02", "3");
    QPointer<frmGestioneBilancio> seconda(g);
    g->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seconda; }));
    EXPECT_EQ(messaggi,
              QStringList{"Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?"});
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "3|0");
}

TEST_F(FinestreBilancio, UnSalvataggioFallitoTieneGliImportiEFermaIlCambioVista) {
    auto* f = apri();
    ASSERT_TRUE(f);
    // Dropping this view makes the save fail. It is done after the window has opened, so that the
    // load still works and the failure comes at the confirmation.
    anno.c().EseguiNativo("DROP VIEW PianoContiCEEStampa");
    digita(f, "AT.B.I.01", "1000");
    conferma(f);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].endsWith("Salvataggio NON effettuato.")) << messaggi[0].toStdString();
    EXPECT_EQ(aperta<frmGestioneBilancio>(), f) << "the card stays open";
    EXPECT_EQ(testo(f, "AT.B.I.01", 3), "1.000");
    // A failed save must leave nothing half written: the table has no rows, while the typed amount
    // is still in the grid to be saved later.
    EXPECT_EQ(anno.Conta("BilancioUfficiale"), 0);
    // The switch of view saves first: a failure stays in the full view with the typed amounts.
    messaggi.clear();
    comando(f, "Abbreviato");
    EXPECT_EQ(messaggi.size(), 1);
    EXPECT_FALSE(f->lAbbreviato);
    EXPECT_EQ(testo(f, "AT.B.I.01", 3), "1.000");
    EXPECT_FALSE(f->etcLabel[37]->isVisible());
}

// Saved over another workstation's amounts ("Sì"): the grid shows what was stored, the other's
// item and the totals of both, with the cells' colours as they were.
TEST_F(FinestreBilancio, SalvatoSopraUnAltraPostazioneMostraIlSalvato) {
    anno.Importi("AT.B.I.01", "100", "10");
    auto* f = apri();
    ASSERT_TRUE(f);
    digita(f, "AT.B.I.01", "300");
    anno.Importi("AT.B.I.02", "70", "5");  // the other workstation
    // The save is called directly because confirming would also close the window, and the grid has
    // to be read afterwards.
    ASSERT_TRUE(f->SalvaBilancio());
    // A single question names the item changed elsewhere, and the hook answers Yes. The typed 300
    // is kept, and the item not touched here takes the other workstation's amounts.
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("Dati modificati dall'altra postazione:\n- AT.B.I.02"))
        << messaggi[0].toStdString();
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "70|5");
    // Both years are compared in one string. The totals combine the two workstations: 300 + 70 =
    // 370 for the current year and 10 + 5 = 15 for the previous one.
    QStringList mostrati;
    for (const char* codice : {"AT.B.I.01", "AT.B.I.02", "AT.B.I", "AT"})
        mostrati << testo(f, codice, 3) + u'|' + testo(f, codice, 4);
    EXPECT_EQ(mostrati.join(u' '), "300|10 70|5 370|15 370|15");
    EXPECT_EQ(f->grdInput0->ValueMatrix(riga(f, "AT.B.I.02"), 4), vb::Valuta::daIntero(5));
    // Refreshing the cells must not disturb their look: the item added by the other workstation
    // keeps a white input cell, a grey one for the other year and black text, and the total stays
    // grey and blue.
    EXPECT_EQ(ruolo(f, "AT.B.I.02", 3, Qt::BackgroundRole), QColor(255, 255, 255));
    EXPECT_EQ(ruolo(f, "AT.B.I.02", 4, Qt::BackgroundRole), QColor(242, 242, 242));
    EXPECT_EQ(ruolo(f, "AT.B.I.02", 3, Qt::ForegroundRole), QColor(0, 0, 0));
    EXPECT_EQ(ruolo(f, "AT.B.I", 3, Qt::BackgroundRole), QColor(242, 242, 242));
    EXPECT_EQ(ruolo(f, "AT.B.I", 3, Qt::ForegroundRole), QColor(0, 0, 255));
}

TEST_F(FinestreBilancio, CambioVistaSalvaETieneLaColonnaDiInput) {
    auto* f = apri();
    ASSERT_TRUE(f);
    digita(f, "AT.C.II.01.a", "60");
    comando(f, "CambioAnno");
    comando(f, "Completo");  // already full: nothing
    // Asking for the view already shown must not save, even with a changed amount in the grid.
    EXPECT_EQ(anno.Conta("BilancioUfficiale"), 0);
    comando(f, "Abbreviato");
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(f->lAbbreviato);
    EXPECT_EQ(f->cColonnaFormato, "Abbreviato");
    EXPECT_TRUE(f->etcLabel[37]->isVisible());
    // The detailed item has no row in the abridged view; its amount appears under the shorter code
    // AT.C.II.a.
    EXPECT_EQ(riga(f, "AT.C.II.01.a"), 0);
    EXPECT_EQ(testo(f, "AT.C.II.a", 3), "60") << "derived by the save of the full view";
    EXPECT_EQ(f->nColonnaAlternativa, 3) << "the previous year stays the input column";
    EXPECT_EQ(f->grdInput0->model()->headerData(3, Qt::Horizontal).toString(), "31/12/2009 (€)");
    EXPECT_TRUE(
        f->qdExplorerBar1->TitoloFinestra()->text().contains("Bilancio visualizzato in formato Abbreviato"));
    comando(f, "Completo");
    EXPECT_FALSE(f->lAbbreviato);
    EXPECT_FALSE(f->etcLabel[37]->isVisible());
    EXPECT_EQ(testo(f, "AT.C.II.01.a", 3), "60");
}

TEST_F(FinestreBilancio, RiepilogoEStampa) {
    auto* f = apri();
    ASSERT_TRUE(f);
    // Scheda2 is the second input card, and SchedaInput counts from 0.
    comando(f, "Scheda2");
    EXPECT_EQ(f->qdExplorerBar1->SchedaInput(), 1);
    EXPECT_EQ(f->etcLabel[3]->text(), "STATO PATRIMONIALE ATTIVO");
    EXPECT_EQ(f->etcLabel[1]->text(), "31/12/2010");
    EXPECT_EQ(f->etcLabel[21]->text(), "DIFFERENZA (A - B)");
    // The summary has no current item, so the last panel sent to the page is empty: the message
    // ends right after its prefix.
    EXPECT_TRUE(pagina(f)->messaggi.filter("varHtmlDecodifica:").last().endsWith("varHtmlDecodifica:"));
    comando(f, "Scheda1");
    digita(f, "AT.B.I.01", "5");
    comando(f, "Scheda2");
    EXPECT_EQ(f->etcLabel[4]->text(), "5");
    // An asset of 5 with nothing against it leaves the balance unequal, so the difference and the
    // warning appear. isVisibleTo asks whether the label would show if the window were shown,
    // whatever the state of the window itself.
    EXPECT_TRUE(f->etcLabel[9]->isVisibleTo(f)) << "Differenza";
    EXPECT_TRUE(f->etcLabel[33]->isVisibleTo(f));
    EXPECT_EQ(f->etcLabel[33]->text(), "ATTENZIONE!!! Il bilancio al 31/12/2010 risulta squadrato");
    EXPECT_FALSE(f->etcLabel[34]->isVisibleTo(f));

    // The print card prints what is stored: the move to it saved the changed card.
    comando(f, "Stampa1");
    EXPECT_TRUE(f->corStampa0->isVisibleTo(f));
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "5|0");
    // The two formats exclude each other: ticking one clears the other, in both directions. The
    // last click leaves the abridged format chosen for the print below.
    f->chkAbbreviato->click();
    EXPECT_FALSE(f->chkCompleto->isChecked());
    f->chkCompleto->click();
    EXPECT_FALSE(f->chkAbbreviato->isChecked());
    f->chkAbbreviato->click();
    conferma(f);
    ASSERT_EQ(stampa.registro.renderer.size(), 1);
    // The window must be usable again once the print has ended.
    EXPECT_TRUE(f->isEnabled());
    bool abbreviato = false;
    for (const QString& r : prova::RighePagina(1))
        abbreviato = abbreviato || r.contains("Bilancio abbreviato al");
    EXPECT_TRUE(abbreviato);
}

TEST_F(FinestreBilancio, AziendaAbbreviataEAvvioDalProdottoContabile) {
    // Access stores true as -1. The row is inserted before the opening, since the window picks its
    // first view from the company's format.
    anno.c().Execute("INSERT INTO DatiDittaCee (BilancioAbbreviato) VALUES (-1)");
    auto* f = apri();
    ASSERT_TRUE(f);
    EXPECT_TRUE(mDittaInLinea::BilancioAbbreviatoInLinea);
    EXPECT_TRUE(f->lAbbreviato);
    EXPECT_EQ(riga(f, "AT.B.I.01"), 0);
    EXPECT_GT(riga(f, "AT.B.I.97"), 0);
    EXPECT_TRUE(f->etcLabel[37]->isVisibleTo(f));
    EXPECT_TRUE(f->chkAbbreviato->isChecked());
    // isHidden reads the label's own flag, whether or not the card it stands on is shown.
    EXPECT_FALSE(f->etcLabel[35]->isHidden());
    EXPECT_TRUE(f->etcLabel[36]->isHidden());
    f->grdInput0->setFocus();
    scorri();
    EXPECT_TRUE(
        f->qdExplorerBar1->TitoloFinestra()->text().contains("Bilancio visualizzato in formato Abbreviato"));
    f->close();
    scorri();

    // After a start from the accounting product: the full view, the company still abridged,
    // and the first closing saves once without any edit.
    mDittaInLinea::ConfermaBilancioImportato = true;
    // The item is stored without its totals, so a stored total at the end can come from nothing
    // but the save made at the closing.
    anno.Importi("AT.B.I.01", "42", "0");
    auto* g = apri();
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->lAbbreviato);
    EXPECT_TRUE(mDittaInLinea::BilancioAbbreviatoInLinea);
    EXPECT_GT(riga(g, "AT.B.I.01"), 0);
    QPointer<frmGestioneBilancio> finestra(g);
    // Nothing was typed, yet the closing saves, and without a question. The flag is cleared by it,
    // so a later closing does not save again.
    g->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; }));
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_FALSE(mDittaInLinea::ConfermaBilancioImportato);
    EXPECT_EQ(anno.Importi("AT.B.I"), "42|0") << "the totals were saved";
    // The notes follow the company's format and not the view on screen: the table has the total
    // line but not its detail, although the window was in the full view.
    const QString tabella = anno.Campo("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'");
    EXPECT_TRUE(tabella.contains("I)  IMMOBILIZZAZIONI IMMATERIALI")) << tabella.toStdString();
    EXPECT_FALSE(tabella.contains("Costi di impianto"))
        << "the notes' table of the company's abridged format";
}

TEST_F(FinestreBilancio, InteressiDeducibili) {
    // Worked figures: 1.000.000 - 900.000 = 100.000, of which 30% is 30.000; the 2010 allowance of
    // 5.000 makes 35.000. The interest of 60.000 is higher, so the deductible amount stops at
    // 35.000.
    anno.Importi("EC.A", "1000000", "0");
    anno.Importi("EC.B", "900000", "0");
    anno.Importi("EC.C.17", "60000", "0");
    mComandi::EseguiComando(QStringLiteral("Rol"));
    auto* f = aperta<frmRol>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(QTest::qWaitFor([f] { return f->lswRol->topLevelItemCount() == 17; }));
    EXPECT_EQ(f->windowTitle(), "Calcolo Interessi Deducibili");
    EXPECT_EQ(f->corInput0->property("Caption").toString(), "Rol");
    EXPECT_EQ(f->lswRol->columnCount(), 5);
    EXPECT_EQ(f->lswRol->headerItem()->text(2), "Descrizione");
    const QTreeWidgetItem* deducibili = f->lswRol->topLevelItem(16);
    EXPECT_EQ(deducibili->text(2), "Importo Interessi Deducibili");
    EXPECT_EQ(deducibili->text(4), "35.000");
    EXPECT_TRUE(deducibili->font(4).bold());
    // Row 9 is the heading inside the list, bold in its description; row 0 is a plain amount.
    EXPECT_TRUE(f->lswRol->topLevelItem(9)->font(2).bold());
    EXPECT_FALSE(f->lswRol->topLevelItem(0)->font(2).bold());
    // A second load of the card rebuilds the list.
    f->CalcolaInteressiDeducibili();
    // The list has to be emptied before it is filled again, or the rows would be 34.
    EXPECT_EQ(f->lswRol->topLevelItemCount(), 17);
    EXPECT_EQ(f->lswRol->columnCount(), 5);
    // The description takes what the other columns leave of the list's inside (its scroll bar
    // aside): the Totale column ends within the list, at the window's default size and wider.
    for (int larghezza : {0, 200}) {
        // The first pass keeps the default size and the second adds 200 pixels. The events have to
        // run before the columns are measured, so that the resize has reached the list.
        f->resize(f->width() + larghezza, f->height());
        QCoreApplication::processEvents();
        int colonne = 0;
        for (int c = 0; c < 5; ++c) colonne += f->lswRol->columnWidth(c);
        EXPECT_EQ(colonne, f->lswRol->viewport()->width()) << larghezza;
        EXPECT_GE(f->lswRol->columnWidth(4), twips::APixelX(1200));
    }
    // Printed from the list through the frame's print command.
    dynamic_cast<PaginaFinta*>(f->qdExplorerBar1->HTMLMenu())->Comando("#CMD:Stampa1");
    scorri();
    EXPECT_EQ(stampa.registro.renderer.size(), 1);
    EXPECT_TRUE(f->isEnabled());
}

}  // namespace
