// The record cards of the registers of the fiscal year and the activity-code lookup, driven
// as the user does, offscreen, with their own configuration pages (read without a browser):
// what they propose, refuse and save (read back with the sqlcipher shell), the schedule they
// store, the document they open.
#include "AmbienteAziende.h"
#include "FinestraPaginaFinta.h"
#include "archive/RegistroProgramma.h"
#include "company/FinestreAziende.h"
#include "company/RegistriEsercizio.h"
#include "company/SchedaAzienda.h"
#include "company/frmAteco2007.h"
#include "company/frmLeasing.h"
#include "company/frmPartecipazioni.h"
#include "company/frmSoci.h"
#include "notes/AnteprimaProspetto.h"
#include "platform/os/File.h"
#include "platform/os/Registro.h"
#include "support/AnteprimaModale.h"
#include "support/ChiusuraFinestre.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

using namespace provaaziende;

// Runs register windows offscreen in an AmbienteAziende. SetUp copies the menu pages, then hooks
// page creation, message boxes and document opening, so a test can send page commands, queue the
// answers to questions and read the messages back as text. A register test usually opens a window
// with Apri, sends a command, types with Scrivi, clicks OK with Conferma, and then compares both
// the widgets and the archive. Several tests add SQL triggers to make one particular write fail.
// TearDown closes the windows first and unhooks afterwards.
class RegistriFinestre : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        // QFile::copy does not overwrite, so a page already in the folder is kept as it is.
        for (const QString& f : QDir(CORVANE_BUILD_SHARE "/Menu").entryList(QDir::Files))
            QFile::copy(CORVANE_BUILD_SHARE "/Menu/" + f, menu + f);
        // The callback captures the fixture, so TearDown has to unregister it. With several
        // windows open, pagina follows the page created last.
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) {
            pagina = new PaginaFinta;
            return pagina.data();
        });
        // Each box is recorded as "title: text" and answered from the front of risposte, or with
        // OK when the list is empty. A test that expects a question must therefore queue its
        // answer before the command: after risposte = {vbNo} the first box gets No and the next
        // one OK.
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            a.messaggi() << titolo + ": " + testo;
            return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
        });
        // Nothing reaches the desktop.
        os::ImpostaIntercettaApertura([](const QUrl&) { return true; });
    }
    void TearDown() override {
        // The windows are picked by the qdExplorerBar they contain, and they close while the page
        // and opening hooks are still in place.
        prova_finestre::Chiudi([](QWidget* w) { return w->findChild<qdExplorerBar*>() != nullptr; });
        os::ImpostaIntercettaApertura(nullptr);
        qdExplorerBar::RegistraCreaPagina(nullptr);
    }
    // Shows a window and returns it once its page has configured the frame. The window deletes
    // itself when closed, so callers hold it in a QPointer, which then turns null and makes their
    // final delete do nothing.
    template <class T>
    T* Apri() {
        auto* w = new T();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // The card count differs from 255 once the page has been read. ASSERT cannot be used in a
        // function that returns a value, so after five seconds without a page the failure is
        // recorded and the test goes on with the window as it is.
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        QApplication::processEvents();
        return w;
    }
    // Sends the command as a menu entry of the page would, then lets queued events run so that the
    // caller sees their effect.
    void Comando(const QString& comando) {
        pagina->Comando(comando);
        QApplication::processEvents();
    }
    void Conferma(qdExplorerBar* cornice) {
        QTest::mouseClick(cornice->ButtonOK(), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Types key by key, so the field's own key handling and checks take part, as with "01011980"
    // in a date field. The selection makes the text replace the old content; an empty text types
    // no key and would leave the field unchanged.
    static void Scrivi(QLineEdit* casella, const QString& testo) {
        casella->setFocus();
        casella->selectAll();
        QTest::keyClicks(casella, testo);
    }
    // The list's rows: the text of one column.
    static QStringList Colonna(QTableView* elenco, int colonna) {
        QStringList r;
        for (int i = 0; i < elenco->model()->rowCount(); ++i)
            r << elenco->model()->index(i, colonna).data().toString();
        return r;
    }
    // Shows where the list stands after a command, which the tests use to check that a saved row
    // became the current one.
    static QString RigaCorrente(QTableView* elenco, int colonna) {
        return elenco->model()->index(elenco->currentIndex().row(), colonna).data().toString();
    }
    // Reads the archive file from outside the program's connection, so it sees just what has been
    // committed. Columns come back separated by "|" and rows by a line break, as in
    // "3|Rossi|Mario".
    QString Sql(const QString& sql) { return Sqlcipher(archivio, sql).join('\n'); }
    // COLLATE BINARY compares the code exactly, upper and lower case included, whatever collation
    // the column declares.
    QString Prospetto(const QString& macro) {
        return Sql("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = '" + macro + "' COLLATE BINARY");
    }
    // Works on the program's own connection, mainly to add and drop the triggers that make a
    // chosen write fail.
    void Esegui(const QString& sql) { qdGestioneTabelle::Connessione("dbEsercizio")->EseguiNativo(sql); }

    // Members are built in the order they are declared, and the initialiser of archivio calls
    // a.ditta, so a must stay above it.
    AmbienteAziende a;
    QPointer<PaginaFinta> pagina;
    QList<int> risposte;
    QString archivio = a.ditta("DEMO") + "Esercizio" + AnnoDemo() + ".mdb";
};

TEST_F(RegistriFinestre, SociNumeroPropostoNomeRichiestoNumeroUnico) {
    QPointer<frmSoci> w = Apri<frmSoci>();
    qdExplorerBar* c = w->qdExplorerBar1;
    Comando("#CMD:Aggiungi");
    ASSERT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(w->txtCodice->text(), "1") << "an empty register";

    // Neither company name nor surname: the card stays, nothing is written.
    Conferma(c);
    EXPECT_EQ(a.messaggi(),
              QStringList{"Soci: Il campo Ragione Sociale o Cognome non possono essere vuoti!"});
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(Sql("SELECT count(*) FROM Soci"), "0");

    a.messaggi().clear();
    // Overwrites the proposed 1 with 3, which shows that the number is a suggestion the user may
    // change and sets up the next proposal.
    Scrivi(w->txtCodice, "3");
    Scrivi(w->txtCognome, "Rossi");
    Scrivi(w->txtNome, "Mario");
    Scrivi(w->txtDataNascita, "01011980");
    Scrivi(w->txtQuota, "1000");
    Conferma(c);
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
    // Chiave is the surname and name joined in capitals without a space. The date typed as
    // 01011980 is stored in year-month-day order, and the start date left blank becomes NULL.
    EXPECT_EQ(
        Sql("SELECT NumeroOrdine, Cognome, Nome, Chiave, DataNascita, Quota, DataInizio IS NULL FROM Soci"),
        "3|Rossi|Mario|ROSSIMARIO|1980-01-01 00:00:00|1000|1");
    EXPECT_TRUE(Prospetto("Soci").contains("Rossi Mario")) << Prospetto("Soci").toStdString();

    // The card opened after the save proposes the next number; a company alone is enough.
    ASSERT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(w->txtCodice->text(), "4");
    Scrivi(w->txtCodice, "7");
    Scrivi(w->txtRagSoc, "Alfa & Beta S.r.l.");
    // With this flag off, a successful save opens another new card (Visualizza 2, as above). With
    // it on, the frame returns to the list (Visualizza 3), where the current row can be checked.
    c->DisabilitaAutoIns = true;
    Conferma(c);
    EXPECT_EQ(c->Visualizza(), 3);
    EXPECT_EQ(RigaCorrente(w->dbgElenco, 1), "Alfa & Beta S.r.l.") << "the list stands on the saved row";
    // The key drops spaces, the ampersand and the full stops and capitalises the rest: "Alfa &
    // Beta S.r.l." gives ALFABETASRL.
    EXPECT_EQ(Sql("SELECT Chiave FROM Soci WHERE NumeroOrdine = 7"), "ALFABETASRL");

    c->DisabilitaAutoIns = false;
    Comando("#CMD:Aggiungi");
    // The proposal is the highest number plus one, 7 + 1 = 8. It is neither the number of rows
    // plus one, which would give 3, nor the first gap.
    EXPECT_EQ(w->txtCodice->text(), "8") << "after 3 and 7";
    // A number already given: the card keeps what was typed, nothing changes.
    const QString prima = Sql("SELECT * FROM Soci ORDER BY ID") + Prospetto("Soci");
    Scrivi(w->txtCodice, "3");
    Scrivi(w->txtCognome, "Bianchi");
    a.messaggi().clear();
    Conferma(c);
    EXPECT_EQ(
        a.messaggi(),
        QStringList{
            "Soci: Il numero d'ordine 3 è già assegnato a un altro socio.\nSalvataggio NON effettuato!"});
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(w->txtCognome->text(), "Bianchi");
    // Comparing the full dump of the table and the schedule also catches a partial write, such as
    // a changed row 3 or a rebuilt schedule, that a row count would miss.
    EXPECT_EQ(Sql("SELECT * FROM Soci ORDER BY ID") + Prospetto("Soci"), prima);
    delete w;
}

TEST_F(RegistriFinestre, SociEliminazioneConDomanda) {
    long id = 0;
    RegistriEsercizio::Salva(RegistriEsercizio::Soci(),
                             {{"NumeroOrdine", vb::Variante(3)},
                              {"Cognome", vb::Variante("Rossi")},
                              {"Nome", vb::Variante("Mario")},
                              {"Chiave", vb::Variante("ROSSIMARIO")}},
                             id);
    // The assignment in the last argument yields id itself, set back to 0 before the call, so
    // whatever the first save left there does not reach the second. The counts below rely on two
    // separate rows.
    RegistriEsercizio::Salva(RegistriEsercizio::Soci(),
                             {{"NumeroOrdine", vb::Variante(5)},
                              {"Cognome", vb::Variante("Verdi")},
                              {"Chiave", vb::Variante("VERDI")}},
                             id = 0);
    RegistriEsercizio::AggiornaProspetto(RegistriEsercizio::Soci(), false);
    QPointer<frmSoci> w = Apri<frmSoci>();
    // The displayed name is surname, space, first name. Verdi has no first name, hence the
    // trailing space.
    EXPECT_EQ(Colonna(w->dbgElenco, 1), (QStringList{"Rossi Mario", "Verdi "}));
    // Elimina works on the current row, so the test selects row 0, the member with number 3,
    // before sending the command.
    w->dbgElenco->setCurrentIndex(w->dbgElenco->model()->index(0, 0));
    risposte = {vb::vbNo};
    Comando("#CMD:Elimina");
    EXPECT_EQ(a.messaggi(), QStringList{"Soci: Confermi l'eliminazione del socio\r\n3 - Rossi Mario?"});
    EXPECT_EQ(Sql("SELECT count(*) FROM Soci"), "2");
    // The archive refuses the delete: the row stays, in the archive and in the list.
    Esegui("CREATE TRIGGER guasto BEFORE DELETE ON Soci BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    a.messaggi().clear();
    risposte = {vb::vbYes};
    Comando("#CMD:Elimina");
    // The first message is the question answered with Yes, the second the failure. Only its
    // beginning is compared; the detail in brackets is left out.
    ASSERT_EQ(a.messaggi().size(), 2);
    EXPECT_TRUE(a.messaggi()[1].startsWith("Soci: Eliminazione NON effettuata!\n("))
        << a.messaggi()[1].toStdString();
    EXPECT_EQ(Sql("SELECT count(*) FROM Soci"), "2");
    EXPECT_EQ(Colonna(w->dbgElenco, 1), (QStringList{"Rossi Mario", "Verdi "}));
    Esegui("DROP TRIGGER guasto");
    risposte = {vb::vbYes};
    // The row is not selected again: the refused delete must have left the list standing on Rossi
    // for this command to hit number 3.
    Comando("#CMD:Elimina");
    EXPECT_EQ(Sql("SELECT NumeroOrdine FROM Soci"), "5");
    EXPECT_EQ(Colonna(w->dbgElenco, 1), QStringList{"Verdi "});
    // Deleting from the window also rebuilds the stored schedule, so the removed member disappears
    // from it while the remaining one stays.
    EXPECT_FALSE(Prospetto("Soci").contains("Rossi"));
    EXPECT_TRUE(Prospetto("Soci").contains("Verdi"));
    delete w;
}

TEST_F(RegistriFinestre, PartecipazioniLimitiGuastoDellArchivioEProspettoNonAggiornato) {
    QPointer<frmPartecipazioni> w = Apri<frmPartecipazioni>();
    qdExplorerBar* c = w->qdExplorerBar1;
    Comando("#CMD:Aggiungi");
    ASSERT_EQ(c->Visualizza(), 2);
    Scrivi(w->txtRagSoc, "Beta S.r.l.");
    Scrivi(w->txtPercentuale, "101");
    // Leaving the field triggers its check: 101 is above the limit of 100, so a balloon appears on
    // the field and the focus does not move on.
    QTest::keyClick(w->txtPercentuale, Qt::Key_Tab);
    QApplication::processEvents();
    // Campo takes the position of the field among the card's input data, and 9 is the percentage
    // here. A change in the order of the card's fields would make this look at another one.
    QDControls* percentuale = SchedaAzienda::Campo(c->aDatis(), 9);
    ASSERT_TRUE(percentuale && percentuale->Fumetto());
    EXPECT_EQ(percentuale->Fumetto()->TipText(), "Valore massimo consentito: 100");
    EXPECT_TRUE(w->txtPercentuale->hasFocus());
    Scrivi(w->txtPercentuale, "25");
    // Enter in the description moves to the confirm button.
    w->txtDescrizione->setFocus();
    QTest::keyClicks(w->txtDescrizione, "Controllata");
    QTest::keyClick(w->txtDescrizione, Qt::Key_Return);
    EXPECT_TRUE(c->ButtonOK()->hasFocus());
    // The Return key was used to move the focus and added no line break to the multi-line text.
    EXPECT_EQ(w->txtDescrizione->toPlainText(), "Controllata");

    // The archive refuses the row: the card keeps the data, nothing is written.
    Esegui(
        "CREATE TRIGGER guasto BEFORE INSERT ON Partecipazioni BEGIN SELECT RAISE(ABORT, 'disco pieno'); "
        "END");
    // Taken before the refused save, so the later comparison shows that a failed insert leaves the
    // schedule untouched too.
    const QString prospetto = Prospetto("Partecipazioni");
    a.messaggi().clear();
    c->DisabilitaAutoIns = true;
    Conferma(c);
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(a.messaggi()[0].startsWith("Partecipazioni: Salvataggio NON effettuato!\n("))
        << a.messaggi()[0].toStdString();
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(w->txtRagSoc->text(), "Beta S.r.l.");
    EXPECT_EQ(Sql("SELECT count(*) FROM Partecipazioni"), "0");
    EXPECT_EQ(Prospetto("Partecipazioni"), prospetto);

    // The schedule cannot be stored: the row stays saved, the user is warned.
    Esegui("DROP TRIGGER guasto");
    // The row goes to Partecipazioni and the schedule to Macro. Blocking only updates of Macro
    // lets the first write succeed and the second fail.
    Esegui("CREATE TRIGGER guasto BEFORE UPDATE ON Macro BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    a.messaggi().clear();
    // Nothing is typed again: the card still holds the data of the refused attempt, and that data
    // is what gets saved now.
    Conferma(c);
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(
        a.messaggi()[0].startsWith("Partecipazioni: Il prospetto per la nota integrativa non è stato "
                                   "aggiornato: i dati del registro restano "
                                   "salvati."))
        << a.messaggi()[0].toStdString();
    // The share capital was left blank and is stored as 0, not NULL.
    EXPECT_EQ(
        Sql("SELECT RagioneSociale, Percentuale, UlterioreDescrizione, CapitaleSociale FROM Partecipazioni"),
        "Beta S.r.l.|25|Controllata|0");
    EXPECT_EQ(c->Visualizza(), 3);
    EXPECT_EQ(RigaCorrente(w->dbgElenco, 0), "Beta S.r.l.");
    delete w;
}

TEST_F(RegistriFinestre, LeasingDataVuotaNumeroDiContrattoSenzaSeparatoriPresenzaRighe) {
    QPointer<frmLeasing> w = Apri<frmLeasing>();
    qdExplorerBar* c = w->qdExplorerBar1;
    Comando("#CMD:Aggiungi");
    ASSERT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(w->txtNrOrdine->text(), "1");
    Scrivi(w->txtDescrizione, "Autocarro");
    Scrivi(w->txtNrContratto, "123456");
    Scrivi(w->txtDurata, "1200");
    // The decimal comma typed here is stored as a numeric 5.25 and shown as "5,25" again when the
    // card is reopened.
    Scrivi(w->txtPercInteresse, "5,25");
    c->DisabilitaAutoIns = true;
    Conferma(c);
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(Sql("SELECT NumeroOrdine, NumeroContratto, DurataContratto, DataContratto IS NULL, "
                  "PercentualeInteresse "
                  "FROM Leasing"),
              "1|123456|1200|1|5.25");
    // PresenzaRighe holds -1, Visual Basic's True, while the register has rows, and returns to 0
    // when the last one is deleted below.
    EXPECT_EQ(Sql("SELECT PresenzaRighe FROM Macro WHERE CodiceMacro = 'BeniInLeasing' COLLATE BINARY"),
              "-1");
    // Opened again: the contract number as written (a code, no thousands separator), the
    // duration with its separator, no date.
    Comando("#CMD:Modifica");
    ASSERT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(w->txtNrContratto->text(), "123456");
    EXPECT_EQ(w->txtDurata->text(), "1.200");
    EXPECT_EQ(w->txtData->text(), "");
    EXPECT_EQ(w->txtPercInteresse->text(), "5,25");
    // Leaves the card without saving, so that the delete command that follows finds the window
    // back on its list.
    QTest::mouseClick(c->ButtonANNULLA(), Qt::LeftButton);
    QApplication::processEvents();
    risposte = {vb::vbYes};
    Comando("#CMD:Elimina");
    // value(0) gives an empty string when no message arrived, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(a.messaggi().value(0),
              "Beni in leasing: Confermi l'eliminazione del bene in leasing \r\n1 - Autocarro?");
    EXPECT_EQ(Sql("SELECT count(*) FROM Leasing"), "0");
    // A length of 0 means the schedule is an empty string; for NULL the shell would print nothing
    // after the separator.
    EXPECT_EQ(Sql("SELECT PresenzaRighe, length(ProspettoRtf) FROM Macro WHERE CodiceMacro = 'BeniInLeasing' "
                  "COLLATE "
                  "BINARY"),
              "0|0");
    delete w;
}

// The whole numbers of the card fill Long columns: one past a Long's range is refused on its
// field with the largest value, not by the save's "Overflow"; the largest is saved whole.
TEST_F(RegistriFinestre, LeasingNumeriOltreIlLimiteRifiutatiSulCampo) {
    QPointer<frmLeasing> w = Apri<frmLeasing>();
    qdExplorerBar* c = w->qdExplorerBar1;
    Comando("#CMD:Aggiungi");
    ASSERT_EQ(c->Visualizza(), 2);
    Scrivi(w->txtDescrizione, "Autocarro");
    c->DisabilitaAutoIns = true;
    // Each case names the field's position in the card, its widget, the text typed and the balloon
    // expected. The values lie just outside the 32-bit range, such as 2147483648 against a maximum
    // of 2147483647, except the first, which is far beyond it. The duration's limits are shown
    // with thousands separators, those of the two numbers without.
    const struct {
        int campo;
        QLineEdit* casella;
        const char* testo;
        const char* fumetto;
    } oltre[] = {{2, w->txtNrContratto, "99999999999", "Valore massimo consentito: 2147483647"},
                 {2, w->txtNrContratto, "2147483648", "Valore massimo consentito: 2147483647"},
                 {0, w->txtNrOrdine, "2147483648", "Valore massimo consentito: 2147483647"},
                 {4, w->txtDurata, "2147483648", "Valore massimo consentito: 2.147.483.647"},
                 {4, w->txtDurata, "-2147483649", "Valore minimo consentito: -2.147.483.648"}};
    for (const auto& o : oltre) {
        Scrivi(o.casella, o.testo);
        a.messaggi().clear();
        Conferma(c);
        // An empty message list shows that the field check stopped the confirmation before the
        // save could raise its own error.
        EXPECT_TRUE(a.messaggi().isEmpty()) << o.testo << ": " << a.messaggi().join('\n').toStdString();
        QDControls* campo = SchedaAzienda::Campo(c->aDatis(), o.campo);
        ASSERT_TRUE(campo && campo->Fumetto()) << o.testo;
        EXPECT_EQ(campo->Fumetto()->TipText(), o.fumetto) << o.testo;
        EXPECT_TRUE(o.casella->hasFocus()) << o.testo;
        EXPECT_EQ(Sql("SELECT count(*) FROM Leasing"), "0") << o.testo;
        // Puts an accepted value back, so that the next case can be refused only for its own
        // field. It also leaves 1 as the order number expected in the saved row.
        Scrivi(o.casella, "1");
    }
    Scrivi(w->txtNrContratto, "2147483647");
    Scrivi(w->txtDurata, "2147483647");
    Conferma(c);
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(Sql("SELECT NumeroOrdine, NumeroContratto, DurataContratto FROM Leasing"),
              "1|2147483647|2147483647");
    delete w;
}

TEST_F(RegistriFinestre, AnteprimaScriveElaboratoELoApre) {
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
    // The word processor of the settings writes down the documents it is given.
    const QString registro = a.cartelle.cartella.file("aperti.txt");
    // The script appends each argument it receives as one line of aperti.txt, so the number of
    // lines is the number of documents handed over.
    const QString programma =
        a.cartelle.cartella.scrivi("elaboratore.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" +
                                                         registro.toUtf8() + "'; done\n");
    // The script is started as a program, which needs the execute permission on the file.
    QFile::setPermissions(programma,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RegistroProgramma::ScriviRegistro("ElaboratoreTesti", vb::Variante(programma));
    // A file that does not exist yet gives an empty list, which the checks read as nothing opened.
    const auto aperti = [&registro] {
        QFile f(registro);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    QPointer<frmLeasing> w = Apri<frmLeasing>();
    // Without the year's documents folder nothing is written or opened.
    QDir(cartella).removeRecursively();
    Comando("#CMD:AnteprimaRtf");
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(
        a.messaggi()[0].startsWith("Beni in leasing: Errore nell'apertura del file o file già aperto!"))
        << a.messaggi()[0].toStdString();
    EXPECT_TRUE(aperti().isEmpty());

    QDir().mkpath(cartella);
    a.messaggi().clear();
    Comando("#CMD:AnteprimaRtf");
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
    const QString elaborato = cartella + "Elaborato.rtf";
    // The script runs as a separate process, so its line may appear some time after the command
    // has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !aperti().isEmpty(); }, 5000));
    // Canonical paths resolve symbolic links, so two spellings of the same temporary folder still
    // compare equal.
    EXPECT_EQ(QFileInfo(aperti().value(0)).canonicalFilePath(), QFileInfo(elaborato).canonicalFilePath());
    QFile f(elaborato);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The register is still empty, so the document consists of the RTF frame alone, with an empty
    // header and footer.
    EXPECT_EQ(f.readAll(),
              QByteArray("{\\rtf\\ansi\r\n{\\header \\qc {}\\par}\r\n{\\footer \\qc {}}\r\n\r\n}"));
    // A QFile that is already open cannot be opened again, and f is reused for the later readings.
    f.close();

    // The word processor holds it: its lock file lies beside it.
    long id = 0;
    // Adds a row so that a rewritten document would contain "Gru" and differ from the one on disk.
    // That makes the check below able to tell whether the locked file was touched.
    RegistriEsercizio::Salva(RegistriEsercizio::Leasing(),
                             {{"NumeroOrdine", vb::Variante(1)}, {"Descrizione", vb::Variante("Gru")}}, id);
    RegistriEsercizio::AggiornaProspetto(RegistriEsercizio::Leasing(), false);
    QFile blocco(cartella + ".~lock.Elaborato.rtf#");
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    // Clears the record of the first opening, so that a new line can only come from a later
    // command.
    QFile::remove(registro);
    Comando("#CMD:AnteprimaRtf");
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(
        a.messaggi()[0].startsWith("Beni in leasing: Errore nell'apertura del file o file già aperto!"));
    // The absence of an event cannot be waited for, so the script gets a fixed 200 ms in which it
    // could have written.
    QTest::qWait(200);
    EXPECT_TRUE(aperti().isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("Gru")) << "the open document is left alone";
    f.close();
    // Closed in the word processor: the stored schedule, Windows-1252 bytes.
    QFile::remove(blocco.fileName());
    a.messaggi().clear();
    Comando("#CMD:AnteprimaRtf");
    EXPECT_TRUE(a.messaggi().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return aperti().size() == 1; }, 5000));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray documento = f.readAll();
    EXPECT_TRUE(documento.startsWith(
        "{\\rtf\\ansi\r\n{\\header \\qc {}\\par}\r\n{\\footer \\qc {}}\r\n\\keepn\\b1 Gru \\par"));
    EXPECT_TRUE(documento.endsWith("\\pard\\par\r\n\r\n\r\n}"));
    // Hidden files are listed as well, since a leftover whose name begins with a dot would
    // otherwise go unnoticed.
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files | QDir::Hidden), QStringList{"Elaborato.rtf"})
        << "no temporary file is left";

    // Without a word processor: the program's own preview, modal, and nothing for the desktop.
    os::Registro().EliminaValore("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane", "ElaboratoreTesti");
    QStringList desktop;
    // Replaces the fixture's hook with one that records the addresses, so the test can prove that
    // none was passed to the desktop.
    os::ImpostaIntercettaApertura([&desktop](const QUrl& u) {
        desktop << u.toString();
        return true;
    });
    QTemporaryDir vuota;
    const QByteArray path = qgetenv("PATH");
    // PATH points to an empty folder, so a word processor installed on the test machine cannot be
    // found and change the outcome.
    qputenv("PATH", vuota.path().toUtf8());
    // The preview is modal and Comando returns only after it closes, so its title and text are
    // collected while the command is still running.
    const AnteprimaVista vista = DuranteAnteprima([&] { Comando("#CMD:AnteprimaRtf"); });
    // Restored before the checks, because a failing ASSERT leaves the test at once and would carry
    // the empty PATH into later ones.
    qputenv("PATH", path);
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
    ASSERT_TRUE(vista.mostrata);
    EXPECT_EQ(vista.titolo, "Anteprima prospetto");
    EXPECT_TRUE(vista.testo.contains("Gru")) << vista.testo.toStdString();
    EXPECT_TRUE(desktop.isEmpty());
    delete w;
}

TEST_F(RegistriFinestre, CodiciAtecoCercatiDalCampo) {
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kProgrammaTabelle, a.cartelle.programma());
    QWidget scheda;
    auto* codice = new QLineEdit(&scheda);
    // Exists to receive the focus: it follows the code field in the tab order, so it shows whether
    // the search moved on after a pick.
    auto* successivo = new QLineEdit(&scheda);
    auto* descrizione = new QLabel(&scheda);
    scheda.show();
    const auto ricerche = FinestreAziende::Ricerche();
    const auto ateco =
        std::find_if(ricerche.cbegin(), ricerche.cend(),
                     [](const FinestreAziende::Ricerca& r) { return r.nome == "frmAteco2007"; });
    ASSERT_NE(ateco, ricerche.cend());

    // Opened on the typed text; the user picks the row found.
    QStringList visti;
    // Prepares the user's action before cerca is called, because cerca returns only when the list
    // has closed. The zero timer fires inside the list's event loop. The inner lambda copies
    // conferma, a parameter that is gone by the time the timer fires.
    const auto scegli = [&](bool conferma) {
        QTimer::singleShot(0, [&, conferma] {
            frmAteco2007* lista = nullptr;
            const bool pronta = QTest::qWaitFor(
                [&] {
                    for (QWidget* t : QApplication::topLevelWidgets())
                        if (auto* f = qobject_cast<frmAteco2007*>(t); f && f->isVisible()) lista = f;
                    return lista && lista->qdExplorerBar1->NumeroSchedeInput() != 255 &&
                           lista->dbgElenco->currentIndex().isValid();
                },
                5000);
            QApplication::processEvents();
            // When the list is not ready in time, its state is recorded in visti, where the
            // comparison will show it, and the list is cancelled so that cerca can return. In that
            // text -1 rows means no model and -2 as current row means no list.
            if (!pronta) {
                visti << QString("lista %1 elenco %2 righe %3 corrente %4 messaggi %5")
                             .arg(lista != nullptr)
                             .arg(lista && lista->qdExplorerBar1->HaElenco())
                             .arg(lista && lista->dbgElenco->model() ? lista->dbgElenco->model()->rowCount()
                                                                     : -1)
                             .arg(lista ? lista->dbgElenco->currentIndex().row() : -2)
                             .arg(a.messaggi().join("|"));
                if (lista) QTest::mouseClick(lista->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
                return;
            }
            // Read before the click, since the list may be released once it closes.
            visti << RigaCorrente(lista->dbgElenco, 0) + " " + RigaCorrente(lista->dbgElenco, 1);
            QTest::mouseClick(
                conferma ? lista->qdExplorerBar1->ButtonOK() : lista->qdExplorerBar1->ButtonANNULLA(),
                Qt::LeftButton);
        });
    };
    // A partial code: the list opens on the first match, 011110, and picking it replaces the typed
    // text with the full code.
    codice->setText("0111");
    codice->setFocus();
    scegli(true);
    ateco->cerca(codice, descrizione);
    EXPECT_EQ(visti, QStringList{"011110 Coltivazione di cereali (escluso il riso)"});
    EXPECT_EQ(codice->text(), "011110");
    EXPECT_EQ(descrizione->text(), "Coltivazione di cereali (escluso il riso)");
    // The focus change is complete only after pending events have run, and so is the release of
    // the list checked below.
    QApplication::processEvents();
    EXPECT_EQ(scheda.focusWidget(), successivo) << "the focus moves on";
    for (QWidget* t : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmAteco2007*>(t)) << "released";

    // A new list each time; closed without a pick, the field keeps its code.
    codice->setText("4711");
    scegli(false);
    ateco->cerca(codice, descrizione);
    // One entry comes from the first search and one from this one; the ASSERT protects the access
    // to visti[1].
    ASSERT_EQ(visti.size(), 2);
    EXPECT_TRUE(visti[1].startsWith("4711")) << visti[1].toStdString();
    EXPECT_EQ(codice->text(), "4711");
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
}

}  // namespace
