// The editable grid on a window of its own, driven by Qt Test keys offscreen: number
// display, movement over the input columns, the events in their order with the values the
// handler left, refused cells, new and deleted rows, focus, key repeat, amounts exact.
#include "classlib/QDControls.h"
#include "formframe/cDataGrid.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>

using qdGriglia::GrigliaDati;

namespace {

void scorri() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// A window with one grid and a text box after it; it records the grid's events.
class frmProvaGriglia : public QWidget, public cDataGridEventi {
  public:
    explicit frmProvaGriglia(int righe, int colonne) {
        setObjectName("frmProvaGriglia");
        resize(600, 400);
        txtPrima = new QLineEdit(this);
        txtPrima->setObjectName("txtPrima");
        txtPrima->setGeometry(10, 5, 100, 22);
        grdInput1 = new GrigliaDati(this);
        grdInput1->setObjectName("grdInput1");
        grdInput1->setGeometry(10, 40, 560, 260);
        grdInput1->Cols(colonne);
        grdInput1->Rows(righe);
        txtDopo = new QLineEdit(this);
        txtDopo->setObjectName("txtDopo");
        txtDopo->setGeometry(10, 320, 100, 22);
        setTabOrder(txtPrima, grdInput1);
        setTabOrder(grdInput1, txtDopo);
        griglia = new cDataGrid(this, this);
        griglia->Inizializza(grdInput1);
    }

    void CellaChange(const QString& cText, long nRow, long& nCol) override {
        if (registraCambi) eventi << QString("CellaChange %1 %2 %3").arg(nRow).arg(nCol).arg(cText);
    }
    void CellaKeyPress(int& KeyAscii, QLineEdit*, long nRow, long& nCol) override {
        eventi << QString("CellaKeyPress %1 %2 %3").arg(KeyAscii).arg(nRow).arg(nCol);
    }
    void CellaKeyDown(int& KeyCode, int& Shift, QLineEdit*, long nRow, long& nCol) override {
        eventi << QString("CellaKeyDown %1 %2 %3").arg(KeyCode).arg(nRow).arg(nCol);
        if (tastoGiu) tastoGiu(KeyCode, Shift);
    }
    void CellaModifica(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue, bool& lNuovaRiga,
                       bool& lSaltaCella) override {
        eventi << QString("CellaModifica %1 %2 [%3] %4 %5")
                      .arg(nRow)
                      .arg(nCol)
                      .arg(cText, nValue.testoItaliano())
                      .arg(lNuovaRiga ? "nuova" : "");
        if (modifica) modifica(cText, nCol, lSaltaCella);
    }
    void CellaValidate(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue, bool& Annulla) override {
        eventi
            << QString("CellaValidate %1 %2 [%3] %4").arg(nRow).arg(nCol).arg(cText, nValue.testoItaliano());
        if (convalida) convalida(cText, nValue, Annulla);
    }
    void CellaConferma(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue,
                       QLabel*& etcInput) override {
        eventi
            << QString("CellaConferma %1 %2 [%3] %4").arg(nRow).arg(nCol).arg(cText, nValue.testoItaliano());
        if (conferma) conferma(cText, nValue);
        etichettaRicevuta = etcInput && etcInput == griglia->Etichetta();
    }
    void RigaElimina(long nRow, bool& Cancel) override {
        eventi << QString("RigaElimina %1").arg(nRow);
        Cancel = tieniRiga;
    }
    void RigaEliminata(long nRow) override { eventi << QString("RigaEliminata %1").arg(nRow); }
    void RigaFineInput(long nRow, bool Cancel) override {
        eventi << QString("RigaFineInput %1 %2").arg(nRow).arg(Cancel ? "annullata" : "");
    }
    void RigaInizioInput(long nRow, long& nColonnaInizio, bool lNuovaRiga) override {
        eventi << QString("RigaInizioInput %1 %2 %3")
                      .arg(nRow)
                      .arg(nColonnaInizio)
                      .arg(lNuovaRiga ? "nuova" : "");
    }

    GrigliaDati* grdInput1;
    QLineEdit* txtPrima;
    QLineEdit* txtDopo;
    cDataGrid* griglia;
    QStringList eventi;
    bool registraCambi = false;
    bool etichettaRicevuta = false;
    bool tieniRiga = false;
    std::function<void(int&, int&)> tastoGiu;
    std::function<void(QString&, long&, bool&)> modifica;
    std::function<void(QString&, vb::Valuta&, bool&)> convalida;
    std::function<void(QString&, vb::Valuta&)> conferma;
};

class GrigliaModificabile : public ::testing::Test {
  protected:
    void SetUp() override {
        vb::ImpostaIntercettaMsgBox([this](const QString& m, int, const QString&) {
            messaggi << m;
            return int(vb::vbOK);
        });
    }
    void TearDown() override { vb::ImpostaIntercettaMsgBox({}); }

    // A grid of six rows and four columns, input columns 2 and 4, shown and active.
    std::unique_ptr<frmProvaGriglia> finestra(int righe = 6, int colonne = 4) {
        auto f = std::make_unique<frmProvaGriglia>(righe, colonne);
        for (long r = 1; r <= righe; ++r)
            for (long c = 1; c <= colonne; ++c)
                f->grdInput1->TextMatrix(r, c, QString("r%1c%2").arg(r).arg(c));
        if (colonne >= 4) {
            f->griglia->InitColonnaInput(2, true);
            f->griglia->InitColonnaInput(4, true);
        }
        f->show();
        QApplication::setActiveWindow(f.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }
    // Opens row r for input with Enter on the grid.
    void apri(frmProvaGriglia& f, long r) {
        f.grdInput1->setFocus();
        f.grdInput1->Row(r);
        QTest::keyClick(f.grdInput1, Qt::Key_Return);
        scorri();
    }
    QLineEdit* casella(frmProvaGriglia& f, int colonna) {
        return f.findChild<QLineEdit*>(QString("grdInput1TextBox%1").arg(colonna));
    }
    QStringList messaggi;
};

}  // namespace

TEST_F(GrigliaModificabile, LegameConLaFinestra) {
    // Two grids share the window's description label and get a shape each; a window without
    // a record-card frame works.
    frmProvaGriglia f(3, 5);
    auto* seconda = new GrigliaDati(&f);
    seconda->setObjectName("grdInput2");
    seconda->setGeometry(50, 50, 200, 100);
    seconda->Cols(2);
    cDataGrid altra(&f);
    altra.Inizializza(seconda);
    EXPECT_EQ(altra.Etichetta(), f.griglia->Etichetta());
    EXPECT_EQ(f.findChildren<QLabel*>("cDataGridLabel").size(), 1);
    ASSERT_TRUE(f.findChild<QFrame*>("grdInput1Shape"));
    ASSERT_TRUE(f.findChild<QFrame*>("grdInput2Shape"));
    EXPECT_EQ(f.findChild<QFrame*>("grdInput1Shape")->geometry(), QRect(9, 39, 562, 262));  // 15 twips around
    // Laid out again by its window, the grid keeps its shape around it: no corner of the shape
    // is left behind at the old place.
    seconda->setGeometry(60, 70, 300, 150);
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.findChild<QFrame*>("grdInput2Shape")->geometry(), QRect(59, 69, 302, 152));

    // Column 2 not input but in the number display: no text box; first input column 3.
    EXPECT_FALSE(f.griglia->InitColonnaInput(2, false, 0, true));
    EXPECT_FALSE(f.findChild<QLineEdit*>("grdInput1TextBox2"));
    EXPECT_EQ(f.griglia->Decimali(2), 0);
    f.griglia->InitColonnaInput(3, true);
    f.griglia->InitColonnaInput(5, true);
    EXPECT_EQ(f.griglia->PrimaColonnaInput(), 3);
    EXPECT_TRUE(f.findChild<QLineEdit*>("grdInput1TextBox3"));
    EXPECT_THROW(f.griglia->InitColonnaInput(6, true), vb::Errore);
    EXPECT_THROW(f.griglia->ColonnaInput(0), vb::Errore);
}

TEST_F(GrigliaModificabile, VisualizzazioneDeiNumeri) {
    frmProvaGriglia f(4, 2);
    f.griglia->InitColonnaInput(1, true);
    f.griglia->InitColonnaInput(2, true, 2, true);
    f.griglia->ColonnaInput(2)->Stile(QdTextBoxVALUTA);
    f.griglia->ColonnaInput(2)->Decimali(4);
    const char* valori[] = {"1,5", "2,25", "0", "12,5"};
    for (long r = 1; r <= 4; ++r) {
        f.grdInput1->ValueMatrix(r, 2, *vb::Valuta::daTesto(QString(valori[r - 1])));
        f.grdInput1->TextMatrix(r, 2, valori[r - 1]);
    }
    f.griglia->Inizia();
    EXPECT_EQ(f.griglia->Decimali(2), 2);
    EXPECT_EQ(f.grdInput1->TextMatrix(1, 2), "1,50");
    EXPECT_EQ(f.grdInput1->TextMatrix(2, 2), "2,25");
    EXPECT_EQ(f.grdInput1->TextMatrix(3, 2), "0,00");
    EXPECT_EQ(f.grdInput1->TextMatrix(4, 2), "12,5");  // the last row is left alone
    EXPECT_EQ(f.grdInput1->Row(), 4);

    // A confirmed 3,125 turns the whole column to three decimals.
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    apri(f, 3);
    QTest::keyClick(f.griglia->Editor(), Qt::Key_Return);  // column 1
    scorri();
    ASSERT_EQ(f.griglia->Editor()->objectName(), "grdInput1TextBox2");
    EXPECT_EQ(f.griglia->Editor()->text(), "0");  // the amount written without format
    QTest::keyClicks(f.griglia->Editor(), "3,125");
    QTest::keyClick(f.griglia->Editor(), Qt::Key_Return);
    scorri();
    EXPECT_EQ(f.grdInput1->TextMatrix(1, 2), "1,500");
    EXPECT_EQ(f.grdInput1->TextMatrix(2, 2), "2,250");
    EXPECT_EQ(f.grdInput1->TextMatrix(3, 2), "3,125");
    EXPECT_EQ(f.grdInput1->ValueMatrix(3, 2).grezzo(), 31250);

    // Zero shows as 0, or empty with NascondiZeri; "#,##0" without decimals.
    frmProvaGriglia g(3, 1);
    g.griglia->InitColonnaInput(1, false, 2, true);
    g.grdInput1->ValueMatrix(1, 1, vb::Valuta());
    g.grdInput1->ValueMatrix(2, 1, vb::Valuta::daIntero(1234567));
    g.griglia->Inizia();
    EXPECT_EQ(g.grdInput1->TextMatrix(1, 1), "0");
    EXPECT_EQ(g.grdInput1->TextMatrix(2, 1), "1.234.567");
    g.griglia->NascondiZeri = true;
    g.griglia->Inizia();
    EXPECT_EQ(g.grdInput1->TextMatrix(1, 1), "");
}

TEST_F(GrigliaModificabile, MovimentoSulleColonneDiInput) {
    auto f = finestra();
    apri(*f, 1);
    ASSERT_TRUE(f->griglia->EditorVisibile());
    EXPECT_EQ(f->griglia->Editor(), casella(*f, 2));
    EXPECT_EQ(QApplication::focusWidget(), casella(*f, 2));
    EXPECT_EQ(casella(*f, 2)->text(), "r1c2");
    EXPECT_EQ(casella(*f, 2)->selectedText(), "r1c2");
    EXPECT_EQ(casella(*f, 2)->geometry().topLeft(),
              f->grdInput1->geometry().topLeft() + f->grdInput1->RettangoloCella(1, 2).topLeft());

    QTest::keyClick(casella(*f, 2), Qt::Key_Return);  // 2 -> 4
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 4);
    EXPECT_TRUE(casella(*f, 2)->isHidden());
    EXPECT_FALSE(casella(*f, 4)->isHidden());
    QTest::keyClick(casella(*f, 4), Qt::Key_Return);  // after the last input column: the row ends
    scorri();
    EXPECT_FALSE(f->griglia->EditorVisibile());
    EXPECT_EQ(f->eventi.last(), "RigaFineInput 1 ");
    EXPECT_EQ(f->grdInput1->Row(), 2);

    // Right and Left move between the cells when the row-selection option is off; on (as
    // Inizializza leaves it) they stay in the editor, moving its caret.
    f->grdInput1->SelezioneRiga(false);
    apri(*f, 2);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Right);
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 4);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Right);  // wraps back to 2
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 2);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Left);  // 2 -> 4 backwards
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 4);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Down);  // Down: next with wrapping
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 2);
    EXPECT_EQ(f->griglia->RigaModificata(), 2);
    f->grdInput1->SelezioneRiga(true);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Right);
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 2);

    // Escape ends the row without checking or writing the open cell.
    QTest::keyClicks(f->griglia->Editor(), "xyz");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();
    EXPECT_FALSE(f->griglia->EditorVisibile());
    EXPECT_EQ(f->eventi.last(), "RigaFineInput 2 annullata");
    EXPECT_EQ(f->grdInput1->TextMatrix(2, 2), "r2c2");
    EXPECT_TRUE(f->isVisible());  // the Escape did not close anything

    // The grid stays on the edited row while a cell is open.
    apri(*f, 3);
    f->grdInput1->Row(5);
    EXPECT_EQ(f->grdInput1->Row(), 3);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();

    // Up on row 1 and Down on the last row leave the grid.
    f->grdInput1->setFocus();
    f->grdInput1->Row(1);
    QTest::keyClick(f->grdInput1, Qt::Key_Up);
    scorri();
    EXPECT_EQ(QApplication::focusWidget(), f->txtPrima);
    f->grdInput1->setFocus();
    f->grdInput1->Row(6);
    QTest::keyClick(f->grdInput1, Qt::Key_Down);
    scorri();
    EXPECT_EQ(QApplication::focusWidget(), f->txtDopo);

    // Tab on the grid ends nothing and moves the focus on.
    f->grdInput1->setFocus();
    f->grdInput1->Row(2);
    QTest::keyClick(f->grdInput1, Qt::Key_Tab);
    scorri();
    EXPECT_EQ(QApplication::focusWidget(), f->txtDopo);
    EXPECT_FALSE(f->griglia->EditorVisibile());

    // Enter on the last row with no open cell: the focus target, else the next control.
    f->griglia->ObjFuocoInvio(f->txtPrima);
    f->grdInput1->setFocus();
    f->grdInput1->Row(6);
    QTest::keyClick(f->grdInput1, Qt::Key_Return);
    scorri();
    EXPECT_EQ(QApplication::focusWidget(), f->txtPrima);
}

TEST_F(GrigliaModificabile, EventiInOrdineConIValoriDelGestore) {
    auto f = finestra();
    f->registraCambi = true;
    f->convalida = [](QString& cText, vb::Valuta&, bool&) { cText = cText.toUpper(); };
    f->conferma = [](QString& cText, vb::Valuta&) { cText += "!"; };
    apri(*f, 2);
    QTest::keyClicks(f->griglia->Editor(), "ab");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Return);
    scorri();
    const QStringList attesi{
        "RigaInizioInput 2 2 ",        "CellaModifica 2 2 [r2c2] 0 ", "CellaChange 2 2 r2c2",
        "CellaKeyDown 65 2 2",         "CellaKeyPress 97 2 2",        "CellaChange 2 2 a",
        "CellaKeyDown 66 2 2",         "CellaKeyPress 98 2 2",        "CellaChange 2 2 ab",
        "CellaKeyDown 13 2 2",         "CellaValidate 2 2 [ab] 0",    "CellaConferma 2 2 [AB] 0",
        "CellaModifica 2 4 [r2c4] 0 ", "CellaChange 2 4 r2c4"};
    EXPECT_EQ(f->eventi, attesi);
    EXPECT_EQ(f->grdInput1->TextMatrix(2, 2), "AB!");  // what the handlers left
    EXPECT_TRUE(f->etichettaRicevuta);
    EXPECT_EQ(f->grdInput1->Modello()->Stile(1, 1), qdGriglia::kStileCellaConfermata);

    // A handler that refuses keeps the old value and the editor on the cell, text selected.
    f->registraCambi = false;
    f->convalida = [](QString&, vb::Valuta&, bool& Annulla) { Annulla = true; };
    QTest::keyClicks(f->griglia->Editor(), "nuovo");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Return);
    scorri();
    EXPECT_EQ(f->grdInput1->TextMatrix(2, 4), "r2c4");
    EXPECT_TRUE(f->griglia->EditorVisibile());
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 4);
    EXPECT_EQ(f->griglia->Editor()->selectedText(), "nuovo");
    EXPECT_TRUE(messaggi.isEmpty());  // silently
}

TEST_F(GrigliaModificabile, ImportoEsattoInValuta) {
    auto f = finestra();
    f->griglia->ColonnaInput(2)->Stile(QdTextBoxVALUTA);
    f->griglia->ColonnaInput(4)->Stile(QdTextBoxVALUTA);
    apri(*f, 1);
    QApplication::clipboard()->setText("1.234,5");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Return);
    scorri();
    EXPECT_EQ(f->grdInput1->ValueMatrix(1, 2).grezzo(), 12345000);  // 1234,5000 exactly
    EXPECT_EQ(f->grdInput1->TextMatrix(1, 2), "1.234,50");  // the editor's text, as the field shows it
    // Letters pasted into an amount are refused by the field; the cell keeps its value.
    QApplication::clipboard()->setText("12a");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f->griglia->Editor()->text(), "0");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();
    // A text pasted into a field of five characters does not pass its length.
    f->griglia->ColonnaInput(2)->Stile(QdTextBoxNORMALE);
    f->griglia->ColonnaInput(2)->Lunghezza(5);
    apri(*f, 2);
    QApplication::clipboard()->setText("testo troppo lungo");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Return);
    scorri();
    EXPECT_LE(f->grdInput1->TextMatrix(2, 2).size(), 5);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();
    f->griglia->ColonnaInput(2)->Lunghezza(0);
    f->griglia->ColonnaInput(2)->Stile(QdTextBoxVALUTA);
    // Opening the cell again shows the amount written plainly.
    apri(*f, 1);
    EXPECT_EQ(f->griglia->Editor()->text(), "1234,5");
}

TEST_F(GrigliaModificabile, RigheNuoveEdEliminate) {
    auto f = finestra();
    // Insert on row 4 of 6: the new row 4 starts its input as a new row.
    f->grdInput1->setFocus();
    f->grdInput1->Row(4);
    QTest::keyClick(f->grdInput1, Qt::Key_Insert);
    scorri();
    EXPECT_EQ(f->grdInput1->Rows(), 7);
    EXPECT_EQ(f->grdInput1->TextMatrix(5, 1), "r4c1");
    EXPECT_TRUE(f->eventi.contains("CellaModifica 4 2 [] 0 nuova"));
    EXPECT_TRUE(f->griglia->NuovaRiga());
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);  // the new row goes again
    scorri();
    EXPECT_EQ(f->grdInput1->Rows(), 6);
    EXPECT_EQ(f->grdInput1->TextMatrix(4, 1), "r4c1");
    EXPECT_EQ(f->eventi.last(), "RigaFineInput 4 annullata");
    EXPECT_FALSE(f->griglia->NuovaRiga());

    // Delete on the last row does nothing; on row 2 it asks and removes it.
    f->eventi.clear();
    f->grdInput1->setFocus();
    f->grdInput1->Row(6);
    QTest::keyClick(f->grdInput1, Qt::Key_Delete);
    EXPECT_EQ(f->grdInput1->Rows(), 6);
    f->grdInput1->Row(2);
    f->tieniRiga = true;
    QTest::keyClick(f->grdInput1, Qt::Key_Delete);
    EXPECT_EQ(f->grdInput1->Rows(), 6);
    f->tieniRiga = false;
    QTest::keyClick(f->grdInput1, Qt::Key_Delete);
    EXPECT_EQ(f->grdInput1->Rows(), 5);
    EXPECT_EQ(f->eventi, (QStringList{"RigaElimina 2", "RigaElimina 2", "RigaEliminata 2"}));
    EXPECT_EQ(f->grdInput1->TextMatrix(2, 1), "r3c1");

    // A character typed on the last row inserts an empty row above it and opens nothing; a
    // second key opens the new row with that key.
    f->eventi.clear();
    f->grdInput1->Row(5);
    QTest::keyClick(f->grdInput1, Qt::Key_7, Qt::NoModifier);
    scorri();
    EXPECT_EQ(f->grdInput1->Rows(), 6);
    EXPECT_EQ(f->grdInput1->Row(), 5);
    EXPECT_FALSE(f->griglia->EditorVisibile());
    QTest::keyClicks(f->grdInput1, "7");
    scorri();
    ASSERT_TRUE(f->griglia->EditorVisibile());
    EXPECT_EQ(f->griglia->Editor()->text(), "7");
    EXPECT_TRUE(f->eventi.contains("RigaInizioInput 5 2 nuova"));
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();

    // Typing 7 on another row replaces the cell's text; a comma opens the cell and is lost.
    f->grdInput1->setFocus();
    f->grdInput1->Row(1);
    QTest::keyClicks(f->grdInput1, "7");
    scorri();
    EXPECT_EQ(f->griglia->Editor()->text(), "7");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();
    f->grdInput1->setFocus();
    QTest::keyClicks(f->grdInput1, ",");
    scorri();
    EXPECT_TRUE(f->griglia->EditorVisibile());
    EXPECT_EQ(f->griglia->Editor()->text(), "r1c2");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();

    // An empty grid that receives the focus gets two rows and row 1 starts.
    auto vuota = finestra(0);
    vuota->txtPrima->setFocus();
    vuota->grdInput1->setFocus();
    scorri();
    EXPECT_EQ(vuota->grdInput1->Rows(), 2);
    EXPECT_TRUE(vuota->griglia->EditorVisibile());
    EXPECT_EQ(vuota->griglia->RigaModificata(), 1);
}

TEST_F(GrigliaModificabile, SaltoDellaCellaETastiDelGestore) {
    auto f = finestra();
    // A handler that skips the first cell: the value passes into the field and the input goes on.
    f->modifica = [](QString& cText, long& nCol, bool& lSaltaCella) {
        if (nCol == 2) {
            cText = "saltata";
            lSaltaCella = true;
        }
    };
    apri(*f, 1);
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 4);
    EXPECT_EQ(f->grdInput1->TextMatrix(1, 2), "saltata");
    EXPECT_TRUE(casella(*f, 2)->isHidden());
    f->modifica = nullptr;
    // Up and Down set to 0 by the handler, as the balance windows do: the editor stays.
    f->tastoGiu = [](int& KeyCode, int&) {
        if (KeyCode == 38 || KeyCode == 40) KeyCode = 0;
    };
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Down);
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 4);
    EXPECT_TRUE(f->griglia->EditorVisibile());
    // The focus stays in the open cell: Tab, or a click on another control of the window.
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Tab);
    scorri();
    EXPECT_EQ(QApplication::focusWidget(), casella(*f, 4));
    f->txtDopo->setFocus(Qt::MouseFocusReason);
    scorri();
    EXPECT_EQ(QApplication::focusWidget(), casella(*f, 4));
}

TEST_F(GrigliaModificabile, UnTastoTenutoNonCorreTraLeCelle) {
    auto f = finestra();
    f->grdInput1->SelezioneRiga(false);
    apri(*f, 1);
    auto* editor = f->griglia->Editor();
    // The key goes down, then repeats at once: the repeats within the first second are dropped.
    QKeyEvent giu(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &giu);
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 4);
    for (int i = 0; i < 5; ++i) {
        QKeyEvent ripetuto(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(f->griglia->Editor(), &ripetuto);
        scorri();
    }
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 4);
    // Outside a row's input the keys repeat freely.
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();
    f->grdInput1->setFocus();
    f->grdInput1->Row(1);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent ripetuto(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(f->grdInput1, &ripetuto);
    }
    EXPECT_EQ(f->grdInput1->Row(), 4);
}

// Characters are not movement keys, whatever their code in Qt ("(" 40 Down, "&" 38 Up, "%" 37
// Left, "'" 39 Right, "." 46 Delete): with a handler that takes Up and Down, as the balance
// windows do, each reaches the cell and its field, which refuses a bracket in an amount with its
// balloon; on the grid itself a character starts the input of the row.
TEST_F(GrigliaModificabile, ICaratteriNonSonoTastiDiMovimento) {
    auto f = finestra();
    f->grdInput1->SelezioneRiga(false);
    f->tastoGiu = [](int& KeyCode, int&) {
        if (KeyCode == 38 || KeyCode == 40) KeyCode = 0;
    };
    apri(*f, 2);
    ASSERT_EQ(f->griglia->ColonnaCorrente(), 2);
    QTest::keyClick(f->griglia->Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f->griglia->Editor(), "(&%'.)");
    scorri();
    EXPECT_EQ(f->griglia->ColonnaCorrente(), 2) << "no key moved the cell";
    EXPECT_EQ(f->griglia->Editor()->text(), "(&%'.)");
    QTest::keyClick(f->griglia->Editor(), Qt::Key_Escape);
    scorri();

    // An amount column: the brackets are refused with the reason, the digits go in.
    f->griglia->ColonnaInput(2)->Stile(QdTextBoxVALUTA);
    apri(*f, 3);
    QLineEdit* editor = f->griglia->Editor();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, '(');
    ASSERT_NE(f->griglia->ColonnaInput(2)->Fumetto(), nullptr) << "\"(\" is told";
    EXPECT_EQ(f->griglia->ColonnaInput(2)->Fumetto()->TipText(),
              "Un importo negativo si scrive con il segno \"-\" davanti, non tra parentesi.");
    QTest::keyClicks(editor, "500");
    QTest::keyClick(editor, '&');
    ASSERT_NE(f->griglia->ColonnaInput(2)->Fumetto(), nullptr) << "\"&\" is told";
    EXPECT_EQ(f->griglia->ColonnaInput(2)->Fumetto()->TipText(),
              "Il campo accetta solo cifre, il segno \"-\" e la virgola dei decimali.");
    EXPECT_EQ(editor->text(), "500");
    EXPECT_TRUE(f->griglia->EditorVisibile());
    QTest::keyClick(editor, Qt::Key_Escape);
    scorri();

    // On the grid, on its last row, "(" opens the row's input instead of leaving the grid.
    f->grdInput1->setFocus();
    f->grdInput1->Row(f->grdInput1->Rows());
    f->griglia->DisabilitaNuoveRighe = true;
    QTest::keyClick(f->grdInput1, '(');
    scorri();
    EXPECT_NE(QApplication::focusWidget(), f->txtDopo) << "\"(\" is not Down: the focus stays";
}
