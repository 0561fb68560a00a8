// The schedules window driven offscreen by its controls on a fiscal year of its own: every
// type loaded with its geometry, rows added, changed, moved and deleted (what they store read
// back by the sqlcipher shell), the fixed-asset and type 52 cards, the archive held by another
// connection at a save, a deletion and a regeneration, the regenerations, the preview of the
// schedule and the amount fields' hint and computed values.
#include "EsercizioProva.h"
#include "FinestraPaginaFinta.h"
#include "archive/RegistroProgramma.h"
#include "classlib/QDControls.h"
#include "formframe/CampoQDControls.h"
#include "notes/AnteprimaProspetto.h"
#include "notes/RtfProspetto.h"
#include "notes/frmProspetti.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/PassiPerProve.h"
#include "platform/vb/Twips.h"
#include "support/AnteprimaModale.h"
#include "support/ConversioneRtf.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using M = ModelloProspetto;

// Drives the schedules window through its real controls and compares three views of the same data:
// the grid, the open row card and the archive on disk. A test usually writes its rows with riga(),
// opens the window with apri() and loads a schedule with carica(); rows written after carica()
// stand for another workstation's, since the grid has not read them. Message boxes never open:
// their texts pile up in messaggi and their answers come from risposte, which must be filled
// before the action that asks. Archive checks go mostly through cli(), so they do not lean on the
// window's own reading code.
class Prospetti : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        // QFile::copy does not overwrite, so a file already there stays as it is and the failed
        // copy does no harm.
        for (const char* f : {"mnuProspetti.HTM", "menu.css"})
            QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + f, menu + f);
        // The factory captures this fixture, which is why TearDown must take it away again. The
        // page is held by a QPointer, which becomes null if the window destroys it.
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) { return pagina = new PaginaFinta; });
        // Answers are used up in order, one for each message. With none left the box returns OK,
        // which is neither the Yes nor the Cancel that the questions are tested with.
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
        });
        // A word processor that opens nothing.
        RegistroProgramma::ScriviRegistro("ElaboratoreTesti", vb::Variante("true"));
        // The path is built by hand because the shell and the second connections open the file
        // directly.
        archivio = anno.cartelle.ditta(anno.codice) + "Esercizio" + anno.anno + ".mdb";
    }
    // The window goes first, while the message hook is still in place, so a message raised as it
    // closes cannot open a real box and block the run. The null check covers a window that is
    // already gone.
    void TearDown() override {
        if (f) delete f.data();
        vb::ImpostaIntercettaMsgBox({});
        qdExplorerBar::RegistraCreaPagina({});
    }

    // The window must be active, or the focus checks and key events of the tests would not reach
    // its fields. The input cards are ready when NumeroSchedeInput stops giving 255, for which it
    // waits up to five seconds. A failed ASSERT leaves this helper but not the test that called
    // it.
    void apri() {
        f = new frmProspetti();
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_TRUE(QTest::qWaitFor([this] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
    }
    // Loads the schedule of the code into the input card; returns its ID.
    long carica(const QString& codice) {
        const long id = anno.IdProspetto(codice);
        f->qdExplorerBar1->RileggeDatabase();  // a schedule the test has just made is listed too
        f->qdExplorerBar1->ModificaScheda(id);
        QCoreApplication::processEvents();
        return id;
    }
    // Sends a command as the menu page would. Events are processed twice, so that work queued
    // while handling the first round gets its turn before the test looks at the result.
    void comando(const QString& c) {
        pagina->Comando(c);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // A row written straight into the archive.
    void riga(long id, int sequenza, const QString& descrizione, const QString& colonna1 = "0",
              const QString& colonna2 = "0", int livello = 3, const QString& tipo = "M") {
        // The amounts are Italian texts such as "1234,5" and must parse, because the result is
        // dereferenced unchecked. Columns from the third on are not given, so a row made here
        // carries no computed variation or total.
        anno.c().Execute(
            "INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione, Colonna1, Colonna2, Livello, Tipo) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {qint64(id), sequenza, descrizione, *vb::Valuta::daTesto(colonna1),
             *vb::Valuta::daTesto(colonna2), livello, tipo});
        // The window's code does not run here, so the flag that goes with having rows must be set
        // by hand.
        anno.c().Execute("UPDATE Macro SET PresenzaRighe = True WHERE ID = ?", {qint64(id)});
    }
    QLineEdit* campo(int n) { return f->campi[n]; }
    // The same index serves the line edits and the bar's data list. The cast is unchecked, so n
    // must name an entry that really is a CampoQDControls.
    QDControls* controllo(int n) {
        return static_cast<qdScheda::CampoQDControls*>(f->qdExplorerBar1->aDati(n).get())->Campo();
    }
    // Types into a field, as the user does: the old text selected and replaced.
    void scrivi(int n, const QString& testo) {
        // Real key events are used so that length limits and validators act as they do for a user.
        // Taking the focus also makes the field that had it run its check.
        QLineEdit* c = campo(n);
        c->setFocus();
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Delete);
        QTest::keyClicks(c, testo);
    }
    // Pastes into a field (an amount with thousands separators is pasted, not typed).
    void incolla(int n, const QString& testo) {
        // A paste that the field refuses leaves its old text standing, which the tests on bad
        // input rely on.
        QLineEdit* c = campo(n);
        c->setFocus();
        c->selectAll();
        QApplication::clipboard()->setText(testo);
        QTest::keySequence(c, QKeySequence::Paste);
    }
    void conferma() {
        QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    bool schedaAperta() { return f->qdExplorerBar1->SchedaInternaAperta() != 0; }
    // The grid's texts, one line per row, the visible columns joined by "|".
    QStringList griglia(bool tutte = false) {
        // TextMatrix and the column constants count from 1, while isColumnHidden counts from 0,
        // hence the c - 1. With tutte the hidden columns are included, so a change of a row's ID
        // shows up as well.
        QStringList righe;
        for (long r = 1; r <= f->grdInput0->Rows(); ++r) {
            QStringList celle;
            for (long c = 1; c <= M::kColonne; ++c)
                if (tutte || !f->grdInput0->isColumnHidden(int(c - 1)))
                    celle << f->grdInput0->TextMatrix(r, c);
            righe << celle.join(u'|');
        }
        return righe;
    }
    // The shell is a separate process on the same file, so it sees what has been committed and
    // nothing still pending in the window's connection.
    QStringList cli(const QString& sql) { return RigheSqlcipher(archivio, os::PasswordArchivi(), sql); }
    // What the schedules hold, as a hash of the shell's dump of their rows and tables.
    QByteArray impronta() {
        // Ordering by ID keeps the dump stable, so the hash changes with the content and not with
        // the order in which rows are returned. Flag and stored table are in it too: an equal hash
        // means that neither the rows nor what is derived from them was written.
        const QStringList righe =
            cli("SELECT * FROM MacroDettagli ORDER BY ID; SELECT ID, PresenzaRighe, ProspettoRtf FROM Macro "
                "ORDER BY ID");
        return QCryptographicHash::hash(righe.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex();
    }
    QString rtfArchiviato(long id) {
        return anno.Campo("SELECT ProspettoRtf FROM Macro WHERE ID = ?", {qint64(id)});
    }
    // Gives an empty text when the field has no balloon, so a missing message fails the comparison
    // instead of crashing.
    QString fumetto(int n) {
        QDControls* c = controllo(n);
        return c && c->Fumetto() ? c->Fumetto()->TipText() : QString();
    }

    // Declared first and so destroyed last: the archive outlives the other members, and TearDown
    // has already deleted the window by then.
    prova::EsercizioProva anno;
    QString archivio;
    QPointer<frmProspetti> f;
    QPointer<PaginaFinta> pagina;
    // One "title: text" entry for each message, oldest first. Tests clear it between steps so that
    // sizes and indexes refer to the last action.
    QStringList messaggi;
    // An answer left over from one step would be given to the next question, so its content must
    // match the questions expected.
    QList<int> risposte;
};

TEST_F(Prospetti, OgniTipoSiCaricaConLaSuaGeometria) {
    apri();
    const struct {
        const char* codice;
        // Up to 42 the first digit equals the number of amount columns shown, but 51 shows four
        // and 52 shows two, so the count is given separately.
        int tipo;
        int colonne;  // amount columns shown
        const char* intestazione1;
        const char* rigenera;
        // Fields and columns need not agree: type 31 shows three columns but two fields, because
        // the variation is computed, and type 51 takes ten amounts for four columns.
        const char* campi;  // the row card's amount fields shown
    } casi[] = {
        {"EC.B.09", 11, 1, "31/12/2010",
         "Rigenera questo prospetto, prelevando gli attuali valori di bilancio", "txtImporto1"},
        {"AliquoteAmmortamento", 12, 1, "Aliquota",
         "Questo prospetto è gestito, solo, manualmente (rigenerazione non attiva)", "txtImporto1"},
        {"OR", 21, 2, "31/12/2010", "Rigenera questo prospetto, prelevando gli attuali valori di bilancio",
         "txtImporto1 txtImporto2"},
        {"AT.C.IV", 31, 3, "31/12/2010",
         "Rigenera questo prospetto, prelevando gli attuali valori di bilancio", "txtImporto1 txtImporto2"},
        {"NumeroDipendenti", 32, 3, "31/12/2010",
         "Questo prospetto è gestito, solo, manualmente (rigenerazione non attiva)",
         "txtImporto1 txtImporto2"},
        {"PA.A", 33, 3, "2007", "Azzera questo prospetto", "txtImporto1 txtImporto2 txtImporto3"},
        {"AT.B.III", 41, 4, "31/12/2009",
         "Rigenera questo prospetto, prelevando gli attuali valori di bilancio",
         "txtImporto1 txtImporto2 txtImporto3 txtImporto4"},
        {"AT.C.II", 42, 4, "Entro 12 mesi",
         "Rigenera questo prospetto, prelevando gli attuali valori di bilancio",
         "txtImporto1 txtImporto2 txtImporto3"},
        {"AT.B.I", 51, 4, "31/12/2010",
         "Rigenera questo prospetto, prelevando gli attuali valori di bilancio",
         "txtCosto txtRivalutazioni txtAmmortamenti txtSvalutazioni txtAcquisizioni txtSpostamenti "
         "txtAlienazioni txtRivalutazioni2 txtAmmortamenti2 txtSvalutazioni2"},
        {"DisinquinamentoFiscale", 52, 2, "31/12/2010",
         "Questo prospetto è gestito, solo, manualmente (rigenerazione non attiva)",
         "txtImporto1 txtImporto2 txtImporto3 txtImporto4"},
    };
    for (const auto& c : casi) {
        const std::string caso = c.codice;
        carica(QString::fromLatin1(c.codice));
        // Visualizza gives 2 while a schedule is open for input; after it is confirmed, another
        // test finds 3.
        ASSERT_EQ(f->qdExplorerBar1->Visualizza(), 2) << caso;
        EXPECT_EQ(f->Modello()->Tipo(), c.tipo) << caso;
        // Twips at 96 DPI: 15 to a pixel.
        const bool cespiti = c.tipo == 51;
        EXPECT_EQ(f->grdInput0->geometry().top(), 4) << caso;
        // Grid and card share one height. For fixed assets the grid ends at 4 + 79 = 83 and the
        // card runs from 84 to 84 + 269 = 353; for the others the grid ends at 251 and the card
        // runs from 252 to 252 + 101 = 353. Changing one number means changing its partners.
        EXPECT_EQ(f->grdInput0->height(), cespiti ? 79 : 247) << caso;
        EXPECT_EQ(f->corScheda0->geometry().top(), cespiti ? 84 : 252) << caso;
        EXPECT_EQ(f->corScheda0->height(), cespiti ? 269 : 101) << caso;
        EXPECT_EQ(f->etcRigenera->text(), QString::fromUtf8(c.rigenera)) << caso;
        // The underline marks the label as a link. Types 12, 32 and 52 are kept by hand and have
        // none; type 33 has one, because a click sets it back to zero.
        EXPECT_EQ(f->etcRigenera->font().underline(), c.tipo != 12 && c.tipo != 32 && c.tipo != 52) << caso;
        int visibili = 0;
        for (int n = M::kColonna1; n <= M::kColonna4; ++n)
            visibili += f->grdInput0->isColumnHidden(n - 1) ? 0 : 1;
        EXPECT_EQ(visibili, c.colonne) << caso;
        // From the ID column on, the grid carries data for the program and not for the user.
        for (int n = M::kId; n <= M::kColonne; ++n) EXPECT_TRUE(f->grdInput0->isColumnHidden(n - 1)) << caso;
        EXPECT_EQ(f->grdInput0->Modello()->headerData(M::kColonna1 - 1, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.intestazione1))
            << caso;
        EXPECT_EQ(f->etcLabel[27]->isHidden(), c.tipo != 52) << caso;
        // The row card with the fields of the type.
        f->qdExplorerBar1->cmdGrid_Click(0);
        ASSERT_TRUE(f->corScheda0->isVisible()) << caso;
        QStringList campi;
        // isVisible is true only while the card itself is on screen, so the list has to be taken
        // before the card is left.
        for (int n = M::kImporto1; n < M::kCampi; ++n)
            if (f->campi[n]->isVisible()) campi << f->campi[n]->objectName();
        EXPECT_EQ(campi.join(u' '), QString::fromLatin1(c.campi)) << caso;
        EXPECT_EQ(campo(M::kSequenza)->text(), "1") << caso;
        // Button 1 leaves the row card without saving, so the next type starts from an unchanged
        // archive.
        f->qdExplorerBar1->cmdButton_Click(1);
        EXPECT_FALSE(f->corScheda0->isVisible()) << caso;
    }
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
}

TEST_F(Prospetti, NuovaRigaSalvataERiconfermataConLaTabellaDelProspetto) {
    const long id = anno.IdProspetto("OR");
    // The gap between 1 and 7 is deliberate: it tells "highest sequence plus one" apart from
    // "number of rows plus one", which would propose 3.
    riga(id, 1, "Garanzie prestate", "10", "20");
    riga(id, 7, "Beni di terzi", "5", "0");
    apri();
    carica("OR");
    ASSERT_EQ(f->grdInput0->Rows(), 2);
    // The grid's commands go by index: 0 opens an empty card for a new row, 1 opens the selected
    // row, 2 deletes it.
    f->qdExplorerBar1->cmdGrid_Click(0);
    EXPECT_EQ(campo(M::kSequenza)->text(), "8");
    scrivi(M::kCampoDescrizione, "Fideiussioni {ricevute}");
    incolla(M::kImporto1, "1.234,5");
    incolla(M::kImporto1 + 1, "-7");
    conferma();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_FALSE(schedaAperta());
    // The condition names no schedule, which works because the year holds no other row with
    // sequence 8. quote() makes a Tipo of one blank visible.
    const QStringList salvata =
        cli("SELECT ID, printf('%.4f', Colonna1), printf('%.4f', Colonna2), Livello, "
            "quote(Tipo), Sequenza FROM MacroDettagli WHERE Sequenza = 8");
    ASSERT_EQ(salvata.size(), 1) << salvata.join('\n').toStdString();
    // The ID is cut off because its value is not known beforehand. A row typed in the card gets
    // level 5 and a blank type, unlike the 3 and "M" that riga() writes.
    EXPECT_EQ(salvata[0].section(u'|', 1), "1234.5000|-7.0000|5|' '|8");
    const QString nuovoId = salvata[0].section(u'|', 0, 0);
    EXPECT_EQ(griglia(), (QStringList{"1|Garanzie prestate|10,00|20,00", "7|Beni di terzi|5,00|0,00",
                                      "8|Fideiussioni {ricevute}|1.234,50|-7,00"}));
    // The new record's ID must reach the hidden column, since the next save of this row has to
    // find the record to update instead of adding another.
    EXPECT_EQ(f->grdInput0->TextMatrix(3, M::kId), nuovoId);
    EXPECT_EQ(f->grdInput0->Row(), 3);
    // True is stored as -1 in the archive, which is how the shell prints it.
    EXPECT_EQ(cli("SELECT PresenzaRighe FROM Macro WHERE ID = " + QString::number(id)), QStringList{"-1"});
    // Saving a row also rebuilds the schedule's stored table, which must equal one made afresh
    // from the rows on disk.
    EXPECT_EQ(rtfArchiviato(id), QString::fromLatin1(RtfProspetto::CreaRtfProspetto(id)));
    EXPECT_TRUE(rtfArchiviato(id).contains("Fideiussioni \\{ricevute\\}"));
    EXPECT_TRUE(f->Modello()->ProspettoModificato());

    // The same row again: the record is updated, no other is added.
    f->qdExplorerBar1->cmdGrid_Click(1);
    EXPECT_EQ(campo(M::kImporto1)->text(), "1.234,50");
    incolla(M::kImporto1, "99");
    conferma();
    // Comparing the IDs as well as the amounts shows that the other two rows were neither
    // rewritten under new IDs nor changed.
    EXPECT_EQ(cli("SELECT ID, printf('%.4f', Colonna1) FROM MacroDettagli WHERE IDMacro = " +
                  QString::number(id) + " ORDER BY Sequenza"),
              (QStringList{cli("SELECT ID FROM MacroDettagli WHERE Sequenza = 1")[0] + "|10.0000",
                           cli("SELECT ID FROM MacroDettagli WHERE Sequenza = 7")[0] + "|5.0000",
                           nuovoId + "|99.0000"}));
    EXPECT_EQ(rtfArchiviato(id), QString::fromLatin1(RtfProspetto::CreaRtfProspetto(id)));

    // Bad input: the field's message, the card open with what was typed, nothing written.
    const QByteArray prima = impronta();
    // Sequence 255 is the highest allowed, so the next one proposed is out of range. The row is
    // added behind the window's back and the grid still has three rows below, so the proposal of
    // 256 comes from the archive and not from the grid.
    riga(id, 255, "Ultima");
    const QByteArray conUltima = impronta();
    f->qdExplorerBar1->cmdGrid_Click(0);
    EXPECT_EQ(campo(M::kSequenza)->text(), "256");
    scrivi(M::kCampoDescrizione, "Oltre");
    conferma();
    EXPECT_TRUE(schedaAperta());
    EXPECT_EQ(fumetto(M::kSequenza), "Valore massimo consentito: 255");
    // Values just past a limit: 0 below the lowest sequence, and one unit beyond 999.999.999 in
    // either direction.
    const struct {
        int campo;
        const char* testo;
        const char* messaggio;
    } rifiutati[] = {{M::kSequenza, "0", "Valore minimo consentito: 1"},
                     {M::kImporto1, "1.000.000.000", "Valore massimo consentito: 999.999.999"},
                     {M::kImporto1 + 1, "-1.000.000.000", "Valore minimo consentito: -999.999.999"}};
    for (const auto& r : rifiutati) {
        // A valid sequence is put back first, so that the field under test is the one at fault; in
        // the first case the 0 then replaces it.
        scrivi(M::kSequenza, "9");
        incolla(r.campo, r.testo);
        conferma();
        EXPECT_TRUE(schedaAperta()) << r.testo;
        EXPECT_EQ(fumetto(r.campo), r.messaggio) << r.testo;
        // The refused field takes the focus, so the user can correct it at once.
        EXPECT_EQ(QApplication::focusWidget(), campo(r.campo)) << r.testo;
        incolla(r.campo, "0");
    }
    // Letters never reach an amount, and a description keeps at most 60 characters: a longer
    // paste keeps the first 60.
    incolla(M::kImporto1, "12a");
    // The paste is refused whole, not cut down to "12": the field keeps the 0 left there by the
    // loop.
    EXPECT_EQ(campo(M::kImporto1)->text(), "0");
    incolla(M::kCampoDescrizione, QString(61, u'x'));
    EXPECT_EQ(campo(M::kCampoDescrizione)->text(), QString(60, u'x'));
    EXPECT_EQ(campo(M::kCampoDescrizione)->maxLength(), 60);
    // Three digits still let 256 through, so the length limit does not replace the range check.
    EXPECT_EQ(campo(M::kSequenza)->maxLength(), 3);
    // None of the refused confirmations wrote anything. The comparison with the earlier hash just
    // below shows that the hash does notice an added row.
    EXPECT_EQ(impronta(), conUltima);
    EXPECT_NE(conUltima, prima);
    EXPECT_EQ(griglia().size(), 3);
    // The row card left with a refused sequence: the schedule's card is still confirmed.
    scrivi(M::kSequenza, "256");
    f->qdExplorerBar1->cmdButton_Click(1);
    messaggi.clear();
    // The refused 256 stays behind in the hidden row card; confirming the schedule must not check
    // it again.
    f->qdExplorerBar1->Conferma();
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 3) << messaggi.join('\n').toStdString();
    EXPECT_FALSE(f->Modello()->ProspettoModificato());
}

TEST_F(Prospetti, SequenzaCambiataSpostaSoloLaSuaRiga) {
    const long id = anno.IdProspetto("AT.C.IV");
    riga(id, 1, "Depositi bancari", "100", "80");
    riga(id, 2, "Assegni", "10", "20");
    riga(id, 3, "Denaro in cassa", "1", "1");
    apri();
    carica("AT.C.IV");
    // Whole rows are kept, IDs included, to be compared after the save with the rows that were not
    // edited.
    const QStringList altre = cli("SELECT * FROM MacroDettagli WHERE Sequenza <> 1 ORDER BY ID");
    f->grdInput0->Row(1);
    f->qdExplorerBar1->cmdGrid_Click(1);
    // 10 after 3: the sequences sort as numbers, not as texts.
    scrivi(M::kSequenza, "10");
    conferma();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // The saved row gets its variation, 100 - 80 = 20. The other two keep the 0 they were inserted
    // with, although 10 - 20 is not 0: the grid shows the stored column and a save does not
    // recompute its neighbours.
    EXPECT_EQ(griglia(), (QStringList{"2|Assegni|10,00|20,00|0,00", "3|Denaro in cassa|1,00|1,00|0,00",
                                      "10|Depositi bancari|100,00|80,00|20,00"}));
    // The selection follows the row from first to third place, so a command given next still acts
    // on the same row.
    EXPECT_EQ(f->grdInput0->Row(), 3);
    EXPECT_EQ(cli("SELECT Sequenza, printf('%.4f', Colonna3) FROM MacroDettagli WHERE Colonna1 = 100"),
              QStringList{"10|20.0000"});
    EXPECT_EQ(cli("SELECT * FROM MacroDettagli WHERE Sequenza <> 10 ORDER BY ID"), altre);
}

TEST_F(Prospetti, CespitiEDisinquinamentoSalvanoLeLoroColonne) {
    apri();
    const long cespiti = carica("AT.B.I");
    f->qdExplorerBar1->cmdGrid_Click(0);
    scrivi(M::kCampoDescrizione, "Software");
    // In the order of the card's fields: the four amounts that make the opening value, then the
    // six movements of the year.
    const char* importi[10] = {"1000", "10", "200", "20", "300", "30", "100", "40", "150", "50"};
    for (int n = 0; n < 10; ++n) incolla(M::kCosto + n, importi[n]);
    // The values of the card follow the amounts as they are checked.
    campo(M::kSequenza)->setFocus();
    // The opening value: 1000 + 10 - 200 - 20 = 790. Moving the focus away is what has the last
    // amount checked.
    EXPECT_EQ(f->etcLabel[24]->text(), "790,00 ");
    // The closing value starts from the opening one: 790 + 300 + 30 - 100 + 40 - 150 - 50 = 860.
    EXPECT_EQ(f->etcLabel[26]->text(), "860,00 ");
    conferma();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // The ten amounts are stored as typed; 790 and 860 are not among them.
    EXPECT_EQ(cli("SELECT Colonna1, Colonna2, Colonna3, Colonna4, Colonna5, Colonna6, Colonna7, Colonna8, "
                  "Colonna9, Colonna10 FROM MacroDettagli WHERE IDMacro = " +
                  QString::number(cespiti)),
              QStringList{"1000|10|200|20|300|30|100|40|150|50"});
    EXPECT_EQ(griglia(), QStringList{"1|Software|860,00|790,00|200,00|20,00"});
    // The first two visible columns show computed texts, 860 and 790, while the cell's value is
    // still the stored cost of 1000. Code reading the grid must choose between text and value.
    EXPECT_EQ(f->grdInput0->ValueMatrix(1, M::kColonna1), vb::Valuta::daIntero(1000));

    const long fondi = carica("DisinquinamentoFiscale");
    f->qdExplorerBar1->cmdGrid_Click(0);
    scrivi(M::kCampoDescrizione, "Fondo rischi");
    const char* movimenti[4] = {"100", "40", "10", "5"};
    for (int n = 0; n < 4; ++n) incolla(M::kImporto1 + n, movimenti[n]);
    campo(M::kSequenza)->setFocus();
    EXPECT_EQ(f->etcLabel[28]->text(), "135,00 ");
    conferma();
    // Here, unlike for fixed assets, the computed value is stored: it takes the first column and
    // pushes the four typed amounts into columns 2 to 5.
    EXPECT_EQ(
        cli("SELECT Colonna1, Colonna2, Colonna3, Colonna4, Colonna5 FROM MacroDettagli WHERE IDMacro = " +
            QString::number(fondi)),
        QStringList{"135|100|40|10|5"});
    EXPECT_EQ(griglia(), QStringList{"1|Fondo rischi|135,00|100,00"});
    // Opened again, the card shows what was typed.
    f->qdExplorerBar1->cmdGrid_Click(1);
    // Loading must undo that shift: the fourth field shows 5,00 from the fifth column.
    EXPECT_EQ(campo(M::kImporto1 + 3)->text(), "5,00");
    EXPECT_EQ(f->etcLabel[28]->text(), "135,00 ");
    f->qdExplorerBar1->cmdButton_Click(1);
}

TEST_F(Prospetti, EliminazioneDellUltimaRigaEApertureDallaGriglia) {
    const long id = anno.IdProspetto("OR");
    riga(id, 1, "Garanzie prestate", "10", "20");
    apri();
    carica("OR");
    // Enter and a double click open the selected row in the card; with the card open they do nothing.
    QTest::keyClick(f->grdInput0, Qt::Key_Return);
    ASSERT_TRUE(schedaAperta());
    EXPECT_EQ(campo(M::kCampoDescrizione)->text(), "Garanzie prestate");
    // The unsaved text is the probe: had the double click loaded the row again, the description
    // would be back to "Garanzie prestate".
    scrivi(M::kCampoDescrizione, "cambiata");
    QTest::mouseDClick(f->grdInput0->viewport(), Qt::LeftButton, {},
                       f->grdInput0->visualRect(f->grdInput0->model()->index(0, 1)).center());
    EXPECT_EQ(campo(M::kCampoDescrizione)->text(), "cambiata");
    f->qdExplorerBar1->cmdButton_Click(1);
    QTest::mouseDClick(f->grdInput0->viewport(), Qt::LeftButton, {},
                       f->grdInput0->visualRect(f->grdInput0->model()->index(0, 1)).center());
    EXPECT_TRUE(schedaAperta());
    f->qdExplorerBar1->cmdButton_Click(1);

    f->qdExplorerBar1->Conferma();  // the schedule's table, with its row
    // riga() does not create a table, so confirming the schedule must have made this one; without
    // it the deletion below would have nothing to clear.
    ASSERT_FALSE(rtfArchiviato(id).isEmpty());
    carica("OR");
    const QByteArray prima = impronta();
    // With No as the answer the question must be the sole effect, so the hash has to stay the
    // same.
    risposte = {vb::vbNo};
    f->qdExplorerBar1->cmdGrid_Click(2);
    EXPECT_EQ(messaggi,
              QStringList{"Gestione Prospetti Contabili: Confermi l'eliminazione del prospetto\n1 - "
                          "Garanzie prestate?"});
    EXPECT_EQ(impronta(), prima);
    risposte = {vb::vbYes};
    f->qdExplorerBar1->cmdGrid_Click(2);
    EXPECT_EQ(f->grdInput0->Rows(), 0);
    EXPECT_EQ(cli("SELECT count(*) FROM MacroDettagli WHERE IDMacro = " + QString::number(id)),
              QStringList{"0"});
    // With its last row gone the schedule loses flag and table. The second 0 also says that the
    // table is an empty text and not NULL, whose length the shell would print as nothing.
    EXPECT_EQ(cli("SELECT PresenzaRighe, length(ProspettoRtf) FROM Macro WHERE ID = " + QString::number(id)),
              QStringList{"0|0"});
    EXPECT_FALSE(f->Modello()->PresenzaRighe());
}

// The last row the grid shows, deleted over a row another workstation added ("Sì"): the schedule
// keeps the other's row, and with it the rows-present flag and its table.
TEST_F(Prospetti, EliminazioneSopraUnaRigaAggiuntaAltroveTieneIlProspetto) {
    const long id = anno.IdProspetto("OR");
    riga(id, 1, "Garanzie prestate", "10", "20");
    apri();
    carica("OR");
    // Written after carica(), so the grid still believes that the schedule has one row.
    riga(id, 2, "Beni di terzi", "5");  // the other workstation
    // The first Yes confirms the deletion, the second accepts the question about rows changed
    // elsewhere.
    risposte = {vb::vbYes, vb::vbYes};
    f->grdInput0->Row(1);
    f->qdExplorerBar1->cmdGrid_Click(2);
    ASSERT_EQ(messaggi.size(), 2) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(
        messaggi[1].contains("Dati modificati dall'altra postazione:\n- riga 2 Beni di terzi (aggiunta)"))
        << messaggi[1].toStdString();
    EXPECT_EQ(cli("SELECT Descrizione FROM MacroDettagli WHERE IDMacro = " + QString::number(id)),
              QStringList{"Beni di terzi"});
    // Whether rows remain has to be judged from the archive: going by the grid, which showed a
    // single row, would have cleared both.
    EXPECT_EQ(
        cli("SELECT PresenzaRighe, length(ProspettoRtf) > 0 FROM Macro WHERE ID = " + QString::number(id)),
        QStringList{"-1|1"});
    EXPECT_TRUE(f->Modello()->PresenzaRighe());
    // The grid is read again after the deletion and shows a row it did not have before.
    EXPECT_EQ(griglia(), QStringList{"2|Beni di terzi|5,00|0,00"});
}

TEST_F(Prospetti, ArchivioBloccatoDaUnAltraPostazioneLasciaTuttoComEra) {
    const long id = anno.IdProspetto("OR");
    riga(id, 1, "Garanzie prestate", "10", "20");
    riga(id, 2, "Beni di terzi", "5", "0");
    apri();
    carica("OR");
    // Hidden columns are included, so that an ID or internal value changed by a failed save would
    // be noticed too.
    const QStringList vista = griglia(true);
    const QByteArray prima = impronta();
    // Another workstation writing in the year's archive.
    auto altra = db::Connessione::Apri(archivio, os::PasswordArchivi());
    ASSERT_TRUE(altra);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything: the window can still
    // read, but its writes find the archive busy.
    altra->EseguiNativo("BEGIN IMMEDIATE");

    f->grdInput0->Row(1);
    f->qdExplorerBar1->cmdGrid_Click(1);
    incolla(M::kImporto1, "77");
    conferma();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith("Gestione Prospetti Contabili: Errore 3260 "))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].endsWith("Aggiornamento NON effettuato.")) << messaggi[0].toStdString();
    // The failed save keeps the card open with the typed amount, so nothing has to be entered
    // again.
    EXPECT_TRUE(schedaAperta());
    EXPECT_EQ(campo(M::kImporto1)->text(), "77,00");
    EXPECT_EQ(griglia(true), vista);
    f->qdExplorerBar1->cmdButton_Click(1);

    messaggi.clear();
    risposte = {vb::vbYes};
    f->qdExplorerBar1->cmdGrid_Click(2);
    // The first message is the request for confirmation, answered Yes; the second is the error.
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_TRUE(messaggi[1].startsWith("Gestione Prospetti Contabili: Errore 3260 "))
        << messaggi[1].toStdString();
    EXPECT_EQ(griglia(true), vista);
    // The flag in memory must not run ahead of the archive: it stays true because the deletion did
    // not take place.
    EXPECT_TRUE(f->Modello()->PresenzaRighe());

    messaggi.clear();
    risposte = {vb::vbYes};
    comando("#CMD:Rigenera");
    // Again a question and then the error. Regenerating through the command asks first, while the
    // click on the label below gives the error alone.
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_TRUE(messaggi[1].startsWith("Gestione Prospetti Contabili: Errore 3260 "))
        << messaggi[1].toStdString();
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 2);
    EXPECT_EQ(griglia(true), vista);

    // The schedule shown regenerated from its label: the same.
    messaggi.clear();
    QTest::mouseClick(f->etcRigenera, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith("Gestione Prospetti Contabili: Errore 3260 "))
        << messaggi[0].toStdString();
    EXPECT_EQ(griglia(true), vista);

    altra->EseguiNativo("ROLLBACK");
    altra.reset();
    // After three kinds of failed write and the other side's rollback the archive matches its
    // first hash, so no half-done work was committed.
    EXPECT_EQ(impronta(), prima);
    // The archive free again, the same row is saved.
    messaggi.clear();
    // The failures must not leave the window's connection stuck in a transaction, or this save
    // would fail as well.
    f->grdInput0->Row(1);
    f->qdExplorerBar1->cmdGrid_Click(1);
    incolla(M::kImporto1, "77");
    conferma();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_EQ(cli("SELECT printf('%.4f', Colonna1) FROM MacroDettagli WHERE Sequenza = 1"),
              QStringList{"77.0000"});
}

// Another workstation changes the schedule's rows after the grid read them: a row's save asks,
// naming the rows that differ, and the default saves nothing; "Sì" writes this row only, the
// other workstation's row staying as it saved it, and the grid shows both; the next save stands
// on what that one wrote; a deletion asks the same way, naming a row changed on both sides.
TEST_F(Prospetti, RigheCambiateDaUnAltraPostazioneChiedonoPrimaDiSalvare) {
    const long id = anno.IdProspetto("OR");
    riga(id, 1, "Garanzie prestate", "10", "20");
    riga(id, 2, "Beni di terzi", "5", "0");
    apri();
    carica("OR");
    auto altra = db::Connessione::Apri(archivio, os::PasswordArchivi());
    ASSERT_TRUE(altra);
    // Holds the query, not column names: it is run again after each step to compare the two rows
    // on disk.
    const QString colonne =
        "SELECT Descrizione, printf('%.4f', Colonna1) FROM MacroDettagli WHERE IDMacro = " +
        QString::number(id) + " ORDER BY Sequenza";
    const QString domanda =
        "Gestione Prospetti Contabili: Le righe del prospetto sono state modificate da un'altra postazione "
        "dopo essere state lette qui.\n\n";
    const QString si =
        "\n\nSì: salvare solo le modifiche fatte in questa finestra; il resto rimane come l'ha salvato "
        "l'altra postazione.";
    // The change is to row 2 while the window edits row 1, so the two sides do not touch the same
    // row.
    altra->Execute("UPDATE MacroDettagli SET Colonna1 = 6 WHERE Sequenza = 2");

    f->grdInput0->Row(1);
    f->qdExplorerBar1->cmdGrid_Click(1);
    incolla(M::kImporto1, "77");
    // Cancel must leave the archive, the card and the typed 77 as they are, because the next step
    // confirms the same card again.
    risposte = {vb::vbCancel};
    conferma();
    ASSERT_EQ(messaggi.size(), 1);
    // The closing text follows straight after row 2, so no other row is named, not even the one
    // being edited here.
    EXPECT_TRUE(messaggi[0].startsWith(domanda +
                                       "Dati modificati dall'altra postazione:\n- riga 2 Beni di terzi" + si))
        << messaggi[0].toStdString();
    EXPECT_TRUE(schedaAperta());
    EXPECT_EQ(campo(M::kImporto1)->text(), "77,00");
    EXPECT_EQ(cli(colonne), (QStringList{"Garanzie prestate|10.0000", "Beni di terzi|6.0000"}));

    messaggi.clear();
    risposte = {vb::vbYes};
    conferma();
    ASSERT_EQ(messaggi.size(), 1) << messaggi.join('\n').toStdString();
    EXPECT_FALSE(schedaAperta());
    EXPECT_EQ(cli(colonne), (QStringList{"Garanzie prestate|77.0000", "Beni di terzi|6.0000"}));
    // The grid now shows both sides' work: 77 saved from here and 6 read back from the other
    // connection.
    EXPECT_EQ(griglia(), (QStringList{"1|Garanzie prestate|77,00|20,00", "2|Beni di terzi|6,00|0,00"}));
    EXPECT_EQ(rtfArchiviato(id), QString::fromLatin1(RtfProspetto::CreaRtfProspetto(id)));
    messaggi.clear();
    f->grdInput0->Row(2);
    f->qdExplorerBar1->cmdGrid_Click(1);
    incolla(M::kImporto1, "8");
    conferma();
    // No question this time, although row 2 was changed elsewhere earlier: the last save read it
    // again, and its state is now the basis for comparison.
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_EQ(cli(colonne), (QStringList{"Garanzie prestate|77.0000", "Beni di terzi|8.0000"}));

    altra->Execute("UPDATE MacroDettagli SET Descrizione = 'Garanzie altrove' WHERE Sequenza = 1");
    messaggi.clear();
    // Yes to the deletion itself, then Cancel when the conflict is shown.
    risposte = {vb::vbYes, vb::vbCancel};
    f->grdInput0->Row(1);
    f->qdExplorerBar1->cmdGrid_Click(2);
    ASSERT_EQ(messaggi.size(), 2) << messaggi.join('\n').toStdString();
    // A row deleted here and edited there counts as changed on both sides, and it is named with
    // the other side's description.
    EXPECT_TRUE(messaggi[1].startsWith(
        domanda +
        "Dati modificati sia in questa finestra sia dall'altra postazione:\n- riga 1 Garanzie altrove" + si))
        << messaggi[1].toStdString();
    EXPECT_EQ(cli(colonne), (QStringList{"Garanzie altrove|77.0000", "Beni di terzi|8.0000"}));
    EXPECT_EQ(griglia().size(), 2);
}

// The fingerprint a row's save hands back is the one read before its commit: another
// connection's commit right after it (the step "dopo la conferma: impronta") makes the next save
// ask, and is not overwritten.
TEST_F(Prospetti, UnaRigaCambiataAltroveDopoLaConfermaFaChiedereIlSalvataggioSeguente) {
    const long id = anno.IdProspetto("OR");
    riga(id, 1, "Garanzie prestate", "10", "20");
    riga(id, 2, "Beni di terzi", "5", "0");
    apri();
    carica("OR");
    auto altra = db::Connessione::Apri(archivio, os::PasswordArchivi());
    ASSERT_TRUE(altra);
    int scritture = 0;
    // The hook is called with the name of each step and acts on one of them. It captures local
    // variables by reference, so it must be removed before they go out of scope.
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        if (passo != "dopo la conferma: impronta") return;
        ++scritture;
        // By now the save has committed and released its lock, so this write goes through.
        altra->Execute("UPDATE MacroDettagli SET Colonna1 = 9 WHERE Sequenza = 2");
    });
    f->grdInput0->Row(1);
    f->qdExplorerBar1->cmdGrid_Click(1);
    incolla(M::kImporto1, "77");
    conferma();
    vb::ImpostaGuastoPerProve({});
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // Without this count the test could pass for the wrong reason, should the step be renamed and
    // the hook never act.
    ASSERT_EQ(scritture, 1);

    f->grdInput0->Row(1);
    f->qdExplorerBar1->cmdGrid_Click(1);
    incolla(M::kImporto1, "78");
    risposte = {vb::vbCancel};
    conferma();
    ASSERT_EQ(messaggi.size(), 1);
    // Had the first save taken its fingerprint after the commit, the 9 would already be part of it
    // and no question would come.
    EXPECT_TRUE(messaggi[0].contains("Dati modificati dall'altra postazione:\n- riga 2 Beni di terzi"))
        << messaggi[0].toStdString();
    // 77 comes from the first save and 9 from the other connection; the cancelled 78 is nowhere.
    EXPECT_EQ(cli("SELECT printf('%.4f', Colonna1) FROM MacroDettagli WHERE IDMacro = " +
                  QString::number(id) + " ORDER BY Sequenza"),
              (QStringList{"77.0000", "9.0000"}));
}

TEST_F(Prospetti, RigenerazioniDaBilancioEDelProspettoMostrato) {
    // Balance amounts for the two years, from which the regeneration will build the schedule's
    // row.
    anno.Importi("AT.C.IV.01", "100", "80");
    const long liquide = anno.IdProspetto("AT.C.IV");
    const long aliquote = anno.IdProspetto("AliquoteAmmortamento");
    riga(liquide, 1, "Riga a mano", "1", "1");
    // A schedule kept by hand, put there to see whether regenerating the others leaves it alone.
    riga(aliquote, 1, "Fabbricati", "3");
    apri();
    carica("AT.C.IV");
    const QByteArray prima = impronta();
    risposte = {vb::vbNo};
    comando("#CMD:Rigenera");
    EXPECT_EQ(messaggi,
              QStringList{"Gestione Prospetti Contabili: Le modifiche operate manualmente dall'utente "
                          "verranno eliminate e verranno ripresi, automaticamente, gli attuali valori "
                          "di bilancio.\nVuoi continuare?"});
    EXPECT_EQ(impronta(), prima);
    EXPECT_EQ(griglia(), QStringList{"1|Riga a mano|1,00|1,00|0,00"});

    risposte = {vb::vbYes};
    comando("#CMD:Rigenera");
    EXPECT_EQ(messaggi.size(), 2) << messaggi.join('\n').toStdString();
    // The typed row is replaced by one built from the balance, with 100 - 80 = 20 as its variation
    // and an empty type where riga() had written "M".
    EXPECT_EQ(anno.Righe(liquide), QStringList{"1|Depositi bancari e postali|100|80|20|0|0|0|0|0|0|0|3|"});
    EXPECT_EQ(griglia(), QStringList{"1|Depositi bancari e postali|100,00|80,00|20,00"});
    EXPECT_EQ(anno.Righe(aliquote), QStringList{"1|Fabbricati|3|0|0|0|0|0|0|0|0|0|3|M"});
    const long movimenti = anno.IdProspetto("PA.A");
    ASSERT_EQ(anno.Righe(movimenti).size(), 4);

    // The movement schedule on screen: its four rows back to zero with one click.
    anno.c().Execute("UPDATE MacroDettagli SET Colonna2 = 500 WHERE IDMacro = ? AND Sequenza = 2",
                     {qint64(movimenti)});
    carica("PA.A");
    EXPECT_EQ(f->grdInput0->TextMatrix(2, M::kColonna2), "500,00");
    QTest::mouseClick(f->etcRigenera, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->grdInput0->TextMatrix(2, M::kColonna2), "0,00");
    EXPECT_TRUE(anno.Righe(movimenti).join(' ').contains("Variazioni +|0|0|0"))
        << anno.Righe(movimenti).join(' ').toStdString();
    // A schedule that names no item of the chart: the error, and its rows as they were.
    const long senzaVoce = anno.Prospetto("XX.NESSUNA", 33, 3, "Movimenti", false);
    riga(senzaVoce, 1, "Valore all'1/1", "5", "5");
    carica("XX.NESSUNA");
    const QByteArray primaDellErrore = impronta();
    messaggi.clear();
    QTest::mouseClick(f->etcRigenera, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("XX.NESSUNA")) << messaggi[0].toStdString();
    EXPECT_EQ(impronta(), primaDellErrore);
    EXPECT_EQ(griglia(), QStringList{"1|Valore all'1/1|5,00|5,00|0,00"});
    // A schedule kept by hand: the label is no link.
    carica("AliquoteAmmortamento");
    messaggi.clear();
    QTest::mouseClick(f->etcRigenera, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The click must neither change the row nor raise a message.
    EXPECT_EQ(anno.Righe(aliquote), QStringList{"1|Fabbricati|3|0|0|0|0|0|0|0|0|0|3|M"});
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(Prospetti, AnteprimaDelProspettoNellaCartellaDeiDocumenti) {
    const long id = anno.IdProspetto("OR");
    riga(id, 1, "Garanzie prestate", "1234,5", "-20");
    // An accented letter, an apostrophe and the euro sign, to put the document's character escapes
    // to the test.
    riga(id, 2, "Beni di terzi à l'€", "5", "0");
    apri();
    carica("OR");
    comando("#CMD:AnteprimaRtf");
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    const QString elaborato = anno.documenti() + "Elaborato.rtf";
    QFile file(elaborato);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    file.close();
    EXPECT_EQ(rtf, AnteprimaProspetto::Documento(RtfProspetto::CreaRtfProspetto(id)));
    // An RTF file is plain ASCII, so a letter such as "à" must have been written as an escape; a
    // raw byte of 128 or more stops the test here.
    for (char c : rtf) ASSERT_LT(static_cast<unsigned char>(c), 128);
    // Without the suite the conversion is left out but the remaining checks still run; the skip is
    // reported at the very end.
    const bool senzaSuite = !SuiteUfficioDisponibile();
    if (!senzaSuite) {
        const auto testi = TestiDaRtf({rtf});
        ASSERT_TRUE(testi);
        const QString t = (*testi)[0];
        // The expected texts show the formats: a negative amount stands in parentheses, and the
        // total is 1.234,50 + 5,00 = 1.239,50.
        for (const char* atteso : {"Descrizione", "31/12/2010", "31/12/2009", "Garanzie prestate", "1.234,50",
                                   "(20,00)", "Beni di terzi à l'€", "5,00", "Totale", "1.239,50"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    }

    // Open in the office suite (its lock file beside it): the message, and the document as it was.
    riga(id, 3, "Altra riga", "1");
    // The name follows the suite's pattern for lock files: ".~lock.", the document's name and "#".
    // An empty file is enough.
    QFile blocco(anno.documenti() + ".~lock.Elaborato.rtf#");
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    comando("#CMD:AnteprimaRtf");
    EXPECT_EQ(messaggi,
              QStringList{"Gestione Prospetti Contabili: Errore nell'apertura del file o file già aperto!"});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The schedule has a third row by now, so identical bytes prove that the document was not
    // written again.
    EXPECT_EQ(file.readAll(), rtf);
    file.close();
    blocco.remove();

    // Without a word processor: the program's own preview, modal, with the schedule's table.
    messaggi.clear();
    // Undoes the entry made in SetUp, which had the program believe a word processor was set.
    os::Registro().EliminaValore("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane", "ElaboratoreTesti");
    QTemporaryDir vuota;
    const QByteArray path = qgetenv("PATH");
    // With an empty folder as the search path no suite can be found by name. The old value is put
    // back right after the preview, because programs started later need it.
    qputenv("PATH", vuota.path().toUtf8());
    // The preview is modal and the command does not return while it is open, so the helper has to
    // look at it while the command is still running.
    const AnteprimaVista vista = DuranteAnteprima([this] { comando("#CMD:AnteprimaRtf"); });
    qputenv("PATH", path);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    ASSERT_TRUE(vista.mostrata);
    EXPECT_EQ(vista.titolo, "Anteprima prospetto");
    for (const char* atteso : {"Garanzie prestate", "1.234,50", "(20,00)", "Altra riga", "1,00"})
        EXPECT_TRUE(vista.testo.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                     << vista.testo.toStdString();
    if (senzaSuite)
        GTEST_SKIP() << "soffice non installato: l'anteprima salvata non è stata letta dalla suite";
}

TEST_F(Prospetti, CampiImportoSuggerimentoEValoriCalcolati) {
    apri();
    carica("AT.B.III");  // opening, increases, decreases, closing
    f->qdExplorerBar1->cmdGrid_Click(0);
    // Opening 100, increases 30 and decreases 50 should close at 80; the 70 entered is wrong on
    // purpose.
    const char* importi[4] = {"100", "30", "50", "70"};
    for (int n = 0; n < 4; ++n) incolla(M::kImporto1 + n, importi[n]);
    // One label serves two purposes and moves: under the closing field it suggests the value,
    // elsewhere it reports that the amounts do not balance.
    QLabel* suggerimento = f->etcLabel[5];
    EXPECT_FALSE(suggerimento->isHidden());
    // 100 + 30 - 50 = 80, offered as long as the focus is on the closing value.
    EXPECT_EQ(suggerimento->text(), "80,00");  // the focus is on the closing value
    EXPECT_EQ(suggerimento->x(), campo(M::kImporto4)->x());
    campo(M::kSequenza)->setFocus();
    // With the focus elsewhere the entered 70 is compared with the expected 80, and the label
    // moves beside the second amount with its warning.
    EXPECT_EQ(suggerimento->text(), "Squadratura");
    EXPECT_EQ(suggerimento->x(), campo(M::kImporto1 + 1)->x() + twips::APixelX(700));
    // Now the closing value agrees with the other three, so leaving the field empties the label.
    incolla(M::kImporto4, "80");
    campo(M::kCampoDescrizione)->setFocus();
    EXPECT_EQ(suggerimento->text(), "");
    f->qdExplorerBar1->cmdButton_Click(1);

    carica("AT.C.IV");  // a variation computed
    f->qdExplorerBar1->cmdGrid_Click(0);
    EXPECT_TRUE(campo(M::kImporto1 + 2)->isHidden());
    incolla(M::kImporto1, "1.000,50");
    incolla(M::kImporto1 + 1, "2.000");
    campo(M::kSequenza)->setFocus();
    // 1.000,50 - 2.000 = -999,50. The blank at the end is part of the label's text.
    EXPECT_EQ(f->etcLabel[6]->text(), "-999,50 ");
    f->qdExplorerBar1->cmdButton_Click(1);

    const long scadenze = carica("AT.C.II");  // by due date: the total computed
    f->qdExplorerBar1->cmdGrid_Click(0);
    EXPECT_TRUE(campo(M::kImporto4)->isHidden());
    scrivi(M::kCampoDescrizione, "Crediti verso clienti");
    incolla(M::kImporto1, "100");
    incolla(M::kImporto1 + 1, "50");
    incolla(M::kImporto1 + 2, "20");
    campo(M::kSequenza)->setFocus();
    // 100 + 50 = 150: the third amount, 20, is not added to the total.
    EXPECT_EQ(f->etcLabel[8]->text(), "150,00 ");
    conferma();
    // The computed total is stored in the fourth column, after the three amounts as typed.
    EXPECT_EQ(anno.Righe(scadenze), QStringList{"1|Crediti verso clienti|100|50|20|150|0|0|0|0|0|0|5| "});
}

TEST_F(Prospetti, ProspettoIlleggibileMostraLErroreELasciaLaScheda) {
    apri();
    carica("OR");
    const long altro = anno.IdProspetto("AT.C.IV");
    auto altra = db::Connessione::Apri(archivio, os::PasswordArchivi());
    // With the table renamed, the window's query for the schedule fails, which stands in for an
    // archive that cannot be read.
    altra->EseguiNativo("ALTER TABLE Macro RENAME TO MacroAltrove");
    f->qdExplorerBar1->ModificaScheda(altro);
    QCoreApplication::processEvents();
    // The name is restored before the first ASSERT, which could otherwise end the test with the
    // archive still altered.
    altra->EseguiNativo("ALTER TABLE MacroAltrove RENAME TO Macro");
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith("Gestione Prospetti Contabili: Errore ")) << messaggi[0].toStdString();
    // The model must not be half replaced: type 21 belongs to "OR", while the schedule that failed
    // to load is of type 31.
    EXPECT_EQ(f->Modello()->Tipo(), 21);  // the schedule shown before
}

}  // namespace
