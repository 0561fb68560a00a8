// The two document catalogues driven offscreen by their controls: titles and the file names
// they give, new documents with their skeleton, retitling and deletion with the file, a
// save whose file cannot follow, a taken order number, the macro test document, and the
// processed documents' wizard and opening.
#include "EsercizioProva.h"
#include "FinestraPaginaFinta.h"
#include "archive/RegistroProgramma.h"
#include "formframe/RegistroFinestre.h"
#include "notes/DocumentoProvaMacro.h"
#include "notes/frmDocumentiStandard.h"
#include "notes/frmElaborazioneDocumenti.h"
#include "notes/qdRichText.h"
#include "platform/os/Impostazioni.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Opens the catalogue windows, sends them page commands and real key presses, then compares the
// database rows, the .rtf files on disk and the messages shown. The message hook records each text
// as "title: text" and takes its answer from a queue, so a test must fill risposte before the
// action that asks. A PaginaFinta stands for the menu page, and a registered function stands for
// the wizard. Effects that may arrive later through the event loop are polled for, up to 5 seconds
// by default, instead of being checked at once.
bool attendi(const std::function<bool()>& condizione, int millisecondi = 5000) {
    return QTest::qWaitFor(condizione, millisecondi);
}

// A file that cannot be opened gives "<manca>", so a missing file is never mistaken for an empty
// one and shows up plainly in a failed comparison.
QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

// messaggi keeps growing through a test, so a test clears it before an action whose messages it
// counts or compares whole.
class Catalogo : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        for (const char* f : {"mnuDocumentiStandard.HTM", "mnuElaborazioneDocumenti.HTM", "menu.css"})
            QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + f, menu + f);
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) { return pagina = new PaginaFinta; });
        ASSERT_TRUE(mStruttureMDB::CreaArchivioCatalogo("Catalogo"));
        // File names are appended to this path directly, so it has to end with a separator.
        documenti = TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti);
        // Answers are used up in order, one for each message. With the queue empty the reply is
        // vbOK, which suits plain warnings but is neither yes nor no to a question.
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
        });
    }
    // Windows are deleted first, while the message hook still stands, so a message raised as they
    // close cannot open a real box. The hooks are then cleared because they capture this fixture
    // or a test's local variables.
    void TearDown() override {
        for (auto& f : finestre)
            if (f) delete f.data();
        vb::ImpostaIntercettaMsgBox({});
        qdExplorerBar::RegistraCreaPagina({});
        frmElaborazioneDocumenti::RegistraProceduraGuidata({});
    }
    // F must have a qdExplorerBar1. The window is noted in finestre before it is shown, so
    // TearDown deletes it even when a failed ASSERT ends the test early; the QPointer turns null
    // if something else deletes it first. Commands make sense only once the number of cards has
    // moved off 255.
    template <class F>
    F* apri() {
        auto* f = new F();
        finestre << f;
        f->show();
        EXPECT_TRUE(attendi([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }));
        return f;
    }
    void comando(const QString& c) {
        pagina->Comando(c);
        QCoreApplication::processEvents();
        // A second pass gives work queued during the first one a chance to run before the test
        // looks at the result.
        QCoreApplication::processEvents();
    }
    // The old text is removed and the new one typed with key events, so the field reacts as it
    // does to a user. An empty testo just leaves the field cleared.
    static void scrivi(QLineEdit* campo, const QString& testo) {
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, testo);
    }
    // Fills the open card and confirms it.
    void conferma(FinestraCatalogo* f, const QString& titolo, const QString& note = {},
                  const QString& numero = {}) {
        // An empty numero keeps the order number already on the card.
        if (!numero.isEmpty()) scrivi(f->txtNumero, numero);
        scrivi(f->txtTitolo, titolo);
        // The test is for null, not for empty: the default QString leaves the note alone, while an
        // empty but non-null string would clear it.
        if (!note.isNull()) scrivi(f->txtNote, note);
        QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The NomeFile column holds the title as typed, not the name on disk. With no matching row the
    // result is 0, which the tests treat as "not found".
    long idDi(const QString& titolo, const QString& connessione = "dbDocumenti") {
        db::Recordset rs;
        rs.Open("SELECT ID FROM CatalogoDocumenti WHERE NomeFile = ?", prova::g::Connessione(connessione),
                db::adOpenStatic, db::adLockReadOnly, {titolo});
        return rs.Eof() ? 0 : long(rs.Value(0).CLng());
    }
    // Each row becomes "number title", sorted by number, so a single comparison covers the
    // numbers, the titles and how many rows there are.
    QStringList righe(const QString& connessione = "dbDocumenti") {
        db::Recordset rs;
        rs.Open("SELECT NumeroOrdine, NomeFile FROM CatalogoDocumenti ORDER BY NumeroOrdine",
                prova::g::Connessione(connessione));
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(0).testo() + " " + rs.Value(1).testo();
        return r;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    prova::EsercizioProva anno;
    QString documenti;
    QPointer<PaginaFinta> pagina;
    QStringList messaggi;
    QList<int> risposte;
    QList<QPointer<QWidget>> finestre;
};

}  // namespace

// The name on disk keeps only the title's letters and digits, in capitals: "Verbale d'assemblea
// 2010" becomes VERBALEDASSEMBLEA2010.rtf, while the row keeps the title as typed.
TEST_F(Catalogo, TitoliENomiDeiFile) {
    auto* f = apri<frmDocumentiStandard>();
    comando("#CMD:Aggiungi");
    EXPECT_EQ(f->txtNumero->text(), "1");  // an empty catalogue starts at 1
    // The check box is shown for a new document only; etcLabel[4], which opens the document, is
    // shown for an existing one only.
    EXPECT_TRUE(f->chkApri->isVisible());
    EXPECT_FALSE(f->etcLabel[4]->isVisible());
    conferma(f, "Verbale d'assemblea 2010");
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_EQ(righe(), QStringList{"1 Verbale d'assemblea 2010"});
    EXPECT_EQ(leggi(documenti + "VERBALEDASSEMBLEA2010.rtf"), qdRichText::TestoStandard(""));

    comando("#CMD:Aggiungi");
    EXPECT_EQ(f->txtNumero->text(), "2");
    // The reserved names are refused whatever their case and outer blanks. "A." is left with one
    // character and "-.-" with none, both under the minimum of two. The last title differs from
    // the first document's only in case, so it leads to the same file name.
    const struct {
        QString titolo;
        QString messaggio;
    } rifiutati[] = {
        {" elaborato ", "Avvertenza: Nome file non consentito!"},
        {"Temporaneo", "Avvertenza: Nome file non consentito!"},
        {"A.", "Avvertenza: Nome file non consentito! Lunghezza minima 2 caratteri."},
        {"-.-", "Avvertenza: Nome file non consentito! Lunghezza minima 2 caratteri."},
        {"VERBALE D'ASSEMBLEA 2010", "Avvertenza: File già esistente. Specificare un altro nome file."},
    };
    // All the titles go through the same open card: a refusal leaves view 2, the card, with the
    // focus on the title, ready for the next attempt.
    for (const auto& r : rifiutati) {
        messaggi.clear();
        conferma(f, r.titolo);
        EXPECT_EQ(messaggi, QStringList{r.messaggio}) << r.titolo.toStdString();
        EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 2) << r.titolo.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), f->txtTitolo) << r.titolo.toStdString();
    }
    // The refused titles must have left neither a row nor a file behind.
    EXPECT_EQ(righe().size(), 1);
    EXPECT_EQ(QDir(documenti).entryList({"*.rtf"}, QDir::Files), QStringList{"VERBALEDASSEMBLEA2010.rtf"});
}

TEST_F(Catalogo, NuovoTitoloEdEliminazioneConIlFile) {
    auto* f = apri<frmDocumentiStandard>();
    comando("#CMD:Aggiungi");
    conferma(f, "Verbale 1");
    const long id = idDi("Verbale 1");
    prova::g::Connessione("dbDocumenti");
    ASSERT_NE(id, 0);
    // The user's text in the file is kept by every rename.
    QFile::remove(documenti + "VERBALE1.rtf");
    QFile testo(documenti + "VERBALE1.rtf");
    ASSERT_TRUE(testo.open(QIODevice::WriteOnly));
    // This text differs from the skeleton of a new document, so a file created afresh instead of
    // moved would be noticed.
    testo.write("testo dell'utente");
    testo.close();

    f->qdExplorerBar1->ModificaScheda(id);
    EXPECT_FALSE(f->chkApri->isVisible());
    EXPECT_TRUE(f->etcLabel[4]->isVisible());
    conferma(f, "VERBALE-1");  // the same file name: nothing moves on disk
    EXPECT_EQ(righe(), QStringList{"1 VERBALE-1"});
    EXPECT_EQ(leggi(documenti + "VERBALE1.rtf"), "testo dell'utente");
    f->qdExplorerBar1->ModificaScheda(id);
    // This title gives VERBALE2, so the file has to move: the old name disappears and the new one
    // holds the same text.
    conferma(f, "Verbale 2");
    EXPECT_EQ(righe(), QStringList{"1 Verbale 2"});
    EXPECT_FALSE(QFile::exists(documenti + "VERBALE1.rtf"));
    EXPECT_EQ(leggi(documenti + "VERBALE2.rtf"), "testo dell'utente");

    risposte = {vb::vbNo};
    comando("#CMD:Elimina");
    // messaggi has not been cleared since the test began, so finding the question at index 0 also
    // shows that the saves before it said nothing.
    EXPECT_EQ(messaggi.value(0),
              "Gestione Documenti Standard: Confermi l'eliminazione del documento standard\n1 - Verbale 2?");
    EXPECT_EQ(righe().size(), 1);
    risposte = {vb::vbYes};
    comando("#CMD:Elimina");
    EXPECT_TRUE(righe().isEmpty());
    EXPECT_FALSE(QFile::exists(documenti + "VERBALE2.rtf"));
    // A row whose file is already gone is deleted without complaint.
    comando("#CMD:Aggiungi");
    conferma(f, "Senza file");
    QFile::remove(documenti + "SENZAFILE.rtf");
    messaggi.clear();
    risposte = {vb::vbYes};
    comando("#CMD:Elimina");
    EXPECT_TRUE(righe().isEmpty());
    // The one message is the request to confirm; the missing file adds none.
    EXPECT_EQ(messaggi.size(), 1);
}

TEST_F(Catalogo, IlFileCheNonPuoSeguireLasciaTuttoComEra) {
    auto* f = apri<frmDocumentiStandard>();
    comando("#CMD:Aggiungi");
    conferma(f, "Relazione", "una nota");
    QFile::remove(documenti + "RELAZIONE.rtf");  // deleted outside the program
    f->qdExplorerBar1->ModificaScheda(idDi("Relazione"));
    messaggi.clear();
    // The new title would move RELAZIONE.rtf to RELAZIONEDELSINDACO.rtf. With no file to move, the
    // whole save is refused, the note included.
    conferma(f, "Relazione del sindaco", "altra nota");
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("RELAZIONE.rtf non esiste: il documento non è stato salvato."))
        << messaggi[0].toStdString();
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 2);  // the card keeps what was typed
    EXPECT_EQ(f->txtTitolo->text(), "Relazione del sindaco");
    EXPECT_EQ(righe(), QStringList{"1 Relazione"});
    // Setting Note to itself changes nothing; the count of 1 proves that the row still holds the
    // old note and not "altra nota".
    EXPECT_EQ(prova::g::Connessione("dbDocumenti")
                  ->Execute("UPDATE CatalogoDocumenti SET Note = Note WHERE Note = 'una nota'"),
              1);
    EXPECT_FALSE(QFile::exists(documenti + "RELAZIONEDELSINDACO.rtf"));
}

// Another workstation saves a document after this card read it: the save asks, naming the
// fields that differ, and the default saves nothing; "Sì" writes what this card changed (the
// title, which its file follows) and keeps what the other workstation changed (the note); a
// document deleted elsewhere is told and not brought back.
TEST_F(Catalogo, UnDocumentoSalvatoDaUnAltraPostazioneChiedePrimaDiSovrascrivere) {
    auto* f = apri<frmDocumentiStandard>();
    comando("#CMD:Aggiungi");
    conferma(f, "Verbale", "nota");
    const long id = idDi("Verbale");
    ASSERT_NE(id, 0);
    // A second connection to the same archive plays the other workstation: what it writes does not
    // pass through the open card.
    const db::ConnessionePtr altra =
        db::Connessione::Apri(prova::g::Connessione("dbDocumenti")->Percorso(), os::PasswordArchivi());
    ASSERT_TRUE(altra);
    // Reads through the other connection, so it shows what is in the archive and not what the card
    // holds.
    const auto note = [&] {
        db::Recordset rs;
        rs.Open("SELECT Note FROM CatalogoDocumenti WHERE ID = ?", altra, db::adOpenStatic,
                db::adLockReadOnly, {qint64(id)});
        return rs.Eof() ? QStringLiteral("<manca>") : rs.Value(0).testo();
    };
    // domanda and si are the fixed parts around the list of fields, which changes from case to
    // case. The checks use startsWith because more text may follow.
    const QString domanda =
        "Gestione Documenti Standard: I dati del documento sono stati modificati da un'altra postazione "
        "dopo essere stati letti qui.\n\n";
    const QString si =
        "\n\nSì: salvare solo le modifiche fatte in questa finestra; il resto rimane come l'ha salvato "
        "l'altra postazione.";

    // The card has to be read before the other connection writes, otherwise there would be no
    // difference for the save to find.
    f->qdExplorerBar1->ModificaScheda(id);
    altra->Execute("UPDATE CatalogoDocumenti SET Note = 'nota altrove' WHERE ID = ?", {qint64(id)});
    messaggi.clear();
    risposte = {vb::vbCancel};
    // Only the title is typed, so the note counts as changed by the other side alone. Cancel must
    // leave the row, the file and the typed title as they are.
    conferma(f, "Verbale del sindaco");
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(domanda + "Dati modificati dall'altra postazione:\n- Note" + si))
        << messaggi[0].toStdString();
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 2);
    EXPECT_EQ(f->txtTitolo->text(), "Verbale del sindaco");
    EXPECT_EQ(righe(), QStringList{"1 Verbale"});
    EXPECT_TRUE(QFile::exists(documenti + "VERBALE.rtf"));

    messaggi.clear();
    risposte = {vb::vbYes};
    // The same card is confirmed again, this time with "Sì": the title is saved and the file
    // renamed, while the note stays "nota altrove" because this card never changed it.
    conferma(f, "Verbale del sindaco");
    ASSERT_EQ(messaggi.size(), 1) << messaggi.join('\n').toStdString();
    EXPECT_EQ(righe(), QStringList{"1 Verbale del sindaco"});
    EXPECT_EQ(note(), "nota altrove");
    EXPECT_FALSE(QFile::exists(documenti + "VERBALE.rtf"));
    EXPECT_TRUE(QFile::exists(documenti + "VERBALEDELSINDACO.rtf"));
    // The next save stands on what that save wrote: nothing asked.
    f->qdExplorerBar1->ModificaScheda(id);
    messaggi.clear();
    conferma(f, "Verbale del sindaco", "nota qui");
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_EQ(note(), "nota qui");

    // Both changed the note: named as changed on both sides; then the row deleted elsewhere.
    f->qdExplorerBar1->ModificaScheda(id);
    altra->Execute("UPDATE CatalogoDocumenti SET Note = 'di nuovo altrove' WHERE ID = ?", {qint64(id)});
    messaggi.clear();
    risposte = {vb::vbCancel};
    // The note now differs from what the card read on both sides, so the question lists it under
    // the other heading. Cancel keeps the card open for the step that follows.
    conferma(f, "Verbale del sindaco", "ancora qui");
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(
        domanda + "Dati modificati sia in questa finestra sia dall'altra postazione:\n- Note" + si))
        << messaggi[0].toStdString();
    // The row goes while the card is still open, so the next save has nothing to update.
    altra->Execute("DELETE * FROM CatalogoDocumenti WHERE ID = ?", {qint64(id)});
    messaggi.clear();
    risposte = {vb::vbYes};
    conferma(f, "Verbale del sindaco", "ancora qui");
    // The first message is the question that reports the deletion; after "Sì" the second says that
    // the document is no longer in the archive. The card stays open, no row is created and the
    // file is left on disk.
    ASSERT_EQ(messaggi.size(), 2) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(
        messaggi[0].startsWith(domanda + "Il documento è stato eliminato dall'altra postazione." + si))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[1].contains("Il documento non è più nell'archivio")) << messaggi[1].toStdString();
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 2);
    EXPECT_TRUE(righe().isEmpty());
    EXPECT_TRUE(QFile::exists(documenti + "VERBALEDELSINDACO.rtf"));
}

TEST_F(Catalogo, NumeroDOrdineGiaUsato) {
    auto* f = apri<frmDocumentiStandard>();
    comando("#CMD:Aggiungi");
    conferma(f, "Primo");
    comando("#CMD:Aggiungi");
    conferma(f, "Secondo");
    f->qdExplorerBar1->ModificaScheda(idDi("Secondo"));
    messaggi.clear();
    risposte = {vb::vbNo};
    // The null note leaves that field untouched, so only the order number changes, from 2 to 1,
    // which "Primo" already has.
    conferma(f, "Secondo", QString(), "1");
    EXPECT_EQ(messaggi,
              QStringList{"Gestione Documenti Standard: Numero d'ordine esistente. Vuoi modificarlo?"});
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 2);
    EXPECT_EQ(righe(), (QStringList{"1 Primo", "2 Secondo"}));
    risposte = {vb::vbYes};
    conferma(f, "Secondo", QString(), "1");
    // "Sì" does not take the number over: it brings up the document that has it, so the title
    // becomes "Primo" and both rows keep their numbers.
    EXPECT_TRUE(attendi([f] { return f->txtTitolo->text() == "Primo"; }))
        << f->txtTitolo->text().toStdString();
    EXPECT_EQ(righe(), (QStringList{"1 Primo", "2 Secondo"}));
}

TEST_F(Catalogo, DocumentoDiProvaDelleMacro) {
    auto* f = apri<frmDocumentiStandard>();
    comando("#CMD:Aggiungi");
    // With kNota as its note, the new document is given the macro test text instead of the usual
    // skeleton.
    conferma(f, "Prova macro", DocumentoProvaMacro::kNota);
    const QByteArray t = leggi(documenti + "PROVAMACRO.rtf");
    EXPECT_EQ(t, DocumentoProvaMacro::Testo());
    // The file already equals Testo(), so these literals check Testo() itself: the opening macro,
    // a company field, a table and two balance items, the second followed by the brace that closes
    // the group.
    for (const char* riga :
         {"[@INIZIODOCUMENTO]\\par\r\n", "Ragione sociale: \\par [@0102RagioneSociale] \\par \\par\r\n",
          "[@TAB_AT.C.II]", "Valore della produzione: \\par [@CEE_/1EC.A] \\par \\par\r\n",
          "[@CEE_/3EC.A] \\par \\par\r\n\r\n}"})
        EXPECT_TRUE(t.contains(riga)) << riga;
    EXPECT_FALSE(t.contains("[@CEE_/1]")) << "the balance-item groups are not macros of their own";
    EXPECT_FALSE(t.contains("PROSPETTO"));
}

TEST_F(Catalogo, DocumentiDellEsercizio) {
    // The wizard stands in: it adds a document of the year with its file. As it opens, the
    // window behind it shows its list and no balloon of a card's field.
    int procedure = 0;
    // The function below captures f by reference and is registered before the window exists. It
    // runs only on "Aggiungi", when apri has already set f.
    frmElaborazioneDocumenti* f = nullptr;
    QStringList allApertura;
    frmElaborazioneDocumenti::RegistraProceduraGuidata([&](QWidget*) {
        ++procedure;
        // What is noted here is the state at the moment the wizard opens; checked after the
        // command, it could already have changed.
        allApertura << QStringLiteral("vista %1").arg(f->qdExplorerBar1->Visualizza());
        // Each visible balloon adds a line of its own, so the expected list with just "vista 3"
        // also proves that no balloon was showing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QDTooltipFinestra"))
                allApertura << "fumetto " + w->windowTitle();
        prova::g::Connessione("dbEsercizio")
            ->Execute(
                "INSERT INTO CatalogoDocumenti (NumeroOrdine, NomeFile, Note) VALUES (1, 'Verbale', '')");
        // The file matches the title "Verbale" of the row just added. It is closed, and so written
        // out, when the function returns.
        QFile file(anno.documenti() + "VERBALE.rtf");
        file.open(QIODevice::WriteOnly);
        file.write("{\\rtf\\ansi verbale}");
    });
    f = apri<frmElaborazioneDocumenti>();
    // This window's title field has another object name, yet conferma fills it through the
    // FinestraCatalogo base that both windows share.
    EXPECT_EQ(f->txtTitolo->objectName(), "txtTitoloModifica");
    comando("#CMD:Aggiungi");
    EXPECT_TRUE(attendi([&] { return procedure == 1; }));
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 3);  // never an empty card
    EXPECT_EQ(allApertura, QStringList{"vista 3"});
    // The row was added straight to the database, so it appears only if the list is read again
    // after the wizard.
    EXPECT_TRUE(attendi([f] { return f->dbgElenco->model() && f->dbgElenco->model()->rowCount() == 1; }));

    const long id = idDi("Verbale", "dbEsercizio");
    f->qdExplorerBar1->ModificaScheda(id);
    EXPECT_TRUE(f->etcLabel[4]->isVisible());
    conferma(f, "Verbale approvazione");
    EXPECT_EQ(righe("dbEsercizio"), QStringList{"1 Verbale approvazione"});
    // From a document's card, unchanged: the card is left and the wizard opens over the list.
    f->qdExplorerBar1->ModificaScheda(id);
    allApertura.clear();
    // The wizard function runs a second time and adds another "Verbale" with number 1, besides
    // writing VERBALE.rtf again.
    comando("#CMD:Aggiungi");
    EXPECT_TRUE(attendi([&] { return procedure == 2; }));
    EXPECT_EQ(allApertura, QStringList{"vista 3"});
    // Takes away that second row. Both rows have number 1, so the title is needed to spare
    // "Verbale approvazione".
    prova::g::Connessione("dbEsercizio")
        ->Execute("DELETE FROM CatalogoDocumenti WHERE NumeroOrdine = 1 AND NomeFile = 'Verbale'");
    EXPECT_EQ(leggi(anno.documenti() + "VERBALEAPPROVAZIONE.rtf"), "{\\rtf\\ansi verbale}");

    // The document opens in the word processor of the settings, which is not waited for.
    const QString registro = anno.cartelle.cartella.file("aperti.txt");
    // The script writes each argument it receives on a line of its own, so the file shows exactly
    // how the command line was split.
    const QString programma =
        anno.cartelle.cartella.scrivi("elaboratore.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" +
                                                            registro.toUtf8() + "'; done\n");
    // Without the owner's execute permission the script could not be started.
    QFile::setPermissions(programma,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The setting holds the program and its option in one string; the option must reach the
    // program as a separate argument, ahead of the document.
    RegistroProgramma::ScriviRegistro("ElaboratoreTesti", vb::Variante(programma + " --apri"));
    f->qdExplorerBar1->ModificaScheda(id);
    QTest::mouseClick(f->etcLabel[4], Qt::LeftButton);
    EXPECT_TRUE(attendi([&] { return leggi(registro).contains("VERBALEAPPROVAZIONE"); }))
        << leggi(registro).constData();
    // Exactly two lines are expected: the option, then the document's whole path as a single
    // argument.
    EXPECT_EQ(leggi(registro), "--apri\n" + (anno.documenti() + "VERBALEAPPROVAZIONE.rtf\n").toUtf8());
    // A word processor that cannot start: the document's full path, the cause and a copy offered,
    // as the standard documents say it ("No": no copy).
    RegistroProgramma::ScriviRegistro("ElaboratoreTesti",
                                      vb::Variante(QStringLiteral("/nessuna/cartella/elaboratore")));
    messaggi.clear();
    risposte = {vb::vbNo};
    f->qdExplorerBar1->ModificaScheda(id);
    QTest::mouseClick(f->etcLabel[4], Qt::LeftButton);
    EXPECT_TRUE(attendi([&] { return !messaggi.isEmpty(); }));
    const QString senza = messaggi.value(0);
    // Carriage returns are removed from a copy so that the lines compare with plain "\n". The path
    // is the canonical one, with symbolic links resolved.
    EXPECT_TRUE(QString(senza).remove(u'\r').startsWith(
        "Elaborazione / Gestione Documenti: Nessun programma ha aperto il file\n" +
        QFileInfo(anno.documenti() + "VERBALEAPPROVAZIONE.rtf").canonicalFilePath() + "\n"))
        << senza.toStdString();
    EXPECT_TRUE(senza.contains("/nessuna/cartella/elaboratore")) << senza.toStdString();
    EXPECT_TRUE(senza.contains("Vuoi salvarne una copia")) << senza.toStdString();

    messaggi.clear();
    risposte = {vb::vbYes};
    f->qdExplorerBar1->ModificaScheda(id);
    // Confirmed with "Sì", the deletion takes both the row and the renamed file.
    comando("#CMD:Elimina");
    EXPECT_EQ(messaggi.value(0),
              "Elaborazione / Gestione Documenti: Confermi l'eliminazione del documento\n1 - Verbale "
              "approvazione?");
    EXPECT_TRUE(righe("dbEsercizio").isEmpty());
    EXPECT_FALSE(QFile::exists(anno.documenti() + "VERBALEAPPROVAZIONE.rtf"));

    // Without the wizard: the user is told, and the list stays as it was.
    frmElaborazioneDocumenti::RegistraProceduraGuidata({});
    messaggi.clear();
    comando("#CMD:Aggiungi");
    // The notice may come after comando has returned, so it is waited for before the whole list of
    // messages is compared.
    EXPECT_TRUE(attendi([&] { return !messaggi.isEmpty(); }));
    EXPECT_EQ(messaggi,
              QStringList{"Elaborazione / Gestione Documenti: Funzione non ancora disponibile in questa "
                          "versione del programma."});
    EXPECT_TRUE(righe("dbEsercizio").isEmpty());
}
