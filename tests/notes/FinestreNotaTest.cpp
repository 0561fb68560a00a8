// The notes' windows driven offscreen by their controls: the choice of the base texts'
// set, the assembly window, the new-document wizard and the macro list.
#include "EsercizioProva.h"
#include "FinestraPaginaFinta.h"
#include "archive/RegistroProgramma.h"
#include "notes/CreazioneNotaIntegrativa.h"
#include "notes/frmCreazionePersonalizzata.h"
#include "notes/frmElencoMacro.h"
#include "notes/frmNotaIntegrativaCreazione.h"
#include "notes/frmNotaIntegrativaTestiBase.h"
#include "notes/frmWizard.h"
#include "notes/mNotaIntegrativa.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// Gives the whole content, or the marker "<manca>" when the file cannot be opened, so that a
// missing file and an empty one differ in a failed comparison. It can be polled before the file
// exists: the marker contains none of the names waited for.
QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

class FinestreNota : public ::testing::Test {
  protected:
    // The menu pages and the hooks have to be in place before the first window is built.
    // QFile::copy does not overwrite, so a page already in the folder stays as it is.
    void SetUp() override {
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        for (const char* f : {"mnuCreazionePersonalizzata.HTM", "mnuNotaIntegrativaCreazione.HTM",
                              "mnuElencoMacro.HTM", "mnuNotaIntegrativaTestiBase.HTM", "menu.css"})
            QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + f, menu + f);
        // The explorer bar gets a fake page instead of a browser view; the last one made is kept
        // in pagina.
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) { return pagina = new PaginaFinta; });
        // Each message is recorded as "title: text" and answered from the front of risposte. With
        // {vbNo, vbNo} the first two boxes get No and a third gets OK. Answers left unused stay
        // queued until a test assigns the list again.
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
        });
        // The company's own texts are looked for under this test year's folder, so nothing outside
        // it is read.
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kTestiNotaDitta,
                                        anno.cartelle.ditta(anno.codice) + "NI/");
        // A word processor that writes down what it is asked to open.
        registro = anno.cartelle.cartella.file("aperti.txt");
        // The script appends each argument as a line of its own, and the quoted "$@" keeps a path
        // with spaces whole. It runs as a separate process, which is why the tests wait for the
        // log instead of reading it straight after the click.
        const QString programma = anno.cartelle.cartella.scrivi(
            "elaboratore.sh",
            "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + registro.toUtf8() + "'; done\n");
        // A newly written file has no execute permission, and without it the script could not be
        // started as a program.
        QFile::setPermissions(programma,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        RegistroProgramma::ScriviRegistro("ElaboratoreTesti", vb::Variante(programma));
    }
    // Windows go first, while the message hook still stands, so a box raised during their
    // destruction would not wait for a person. The wizard's hook captures local variables of the
    // test body, which are already gone here, so it must not stay registered.
    void TearDown() override {
        // The QPointer is null when a window has already been destroyed, which avoids deleting it
        // twice.
        for (auto& f : finestre)
            if (f) delete f.data();
        // The creation window opened by the choice window is not made through apri(), so it is
        // missing from finestre and needs its own deletion.
        if (QWidget* w = frmCreazionePersonalizzata::FinestraCreazione()) delete w;
        vb::ImpostaIntercettaMsgBox({});
        qdExplorerBar::RegistraCreaPagina({});
        frmWizard::ImpostaMostra({});
        RegistroProgramma::ScriviRegistro("ElaboratoreTesti", vb::Variante(QString()));
    }
    // Builds a window, registers it for TearDown before anything can fail, shows it and runs the
    // event loop until its bar no longer reports 255 input cards, the value it has before its page
    // is ready. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    template <class F>
    F* apri() {
        auto* f = new F();
        finestre << f;
        f->show();
        EXPECT_TRUE(QTest::qWaitFor([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        QCoreApplication::processEvents();
        return f;
    }
    QString campo(const QString& sql) { return anno.Campo(sql); }

    prova::EsercizioProva anno;
    // Guarded pointer: it becomes null by itself when the bar that owns the page is destroyed.
    QPointer<PaginaFinta> pagina;
    QStringList messaggi;
    // Answers for the coming message boxes, consumed from the front; empty means OK to everything.
    QList<int> risposte;
    QList<QPointer<QWidget>> finestre;
    // Path of the log the script appends to. It does not exist until the first document is opened.
    QString registro;
};

// Follows one document through its life: choice of the set, refusal with nothing ticked, first
// composition, overwriting refused and then accepted, and the choice window once the document
// exists. Each part relies on the files and rows left by the one before, so the order cannot be
// changed.
TEST_F(FinestreNota, SceltaDeiTestiEComposizione) {
    // No DatiDittaCee row: STANDARD, no document, nothing about one.
    auto* scelta = apri<frmCreazionePersonalizzata>();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join("\n").toStdString();
    EXPECT_TRUE(scelta->chkStandard->isChecked());
    EXPECT_FALSE(scelta->chkPersonalizzati->isChecked());
    EXPECT_FALSE(scelta->etcLabel[0]->isVisibleTo(scelta));
    EXPECT_FALSE(scelta->etcLabel[3]->isVisibleTo(scelta));
    // The click is aimed at the left edge, where the box is drawn. By default mouseClick hits the
    // centre, which in a checkbox wider than its caption may fall outside the part that reacts.
    QTest::mouseClick(scelta->chkPersonalizzati, Qt::LeftButton, {}, QPoint(6, 11));
    EXPECT_FALSE(scelta->chkStandard->isChecked());
    QTest::mouseClick(scelta->chkStandard, Qt::LeftButton, {}, QPoint(6, 11));
    EXPECT_FALSE(scelta->chkPersonalizzati->isChecked());
    QTest::mouseClick(scelta->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    // Row count and flag in one string: "1/0" is one row with the flag at 0. There was no row at
    // the start, so OK has created it.
    EXPECT_EQ(campo("SELECT COUNT(*) || '/' || NiPersonalizzata FROM DatiDittaCee"), "1/0");
    EXPECT_TRUE(mDittaInLinea::VariabiliGlobali().Valore("NIStandard")->CBool());
    // OK in the choice window opens the creation window by itself. The test did not build it, so
    // it gets it from the static accessor and repeats the wait that apri() does for the others.
    auto* creazione =
        qobject_cast<frmNotaIntegrativaCreazione*>(frmCreazionePersonalizzata::FinestraCreazione());
    ASSERT_TRUE(creazione);
    ASSERT_TRUE(QTest::qWaitFor([&] { return creazione->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
    QCoreApplication::processEvents();

    // The year's base texts by Sequenza, ticked as their rows say; Bilancio starts unticked.
    QTreeWidget* l = creazione->lswProspetto;
    const QList<CreazioneNotaIntegrativa::TestoBase> testi = CreazioneNotaIntegrativa::TestiBase();
    ASSERT_EQ(l->topLevelItemCount(), testi.size());
    // Three texts at least are needed: two get a file below, and one must be left without, to show
    // that it is passed over.
    ASSERT_GT(testi.size(), 2);
    EXPECT_EQ(l->headerItem()->text(1), "Nr.");
    for (int i = 0; i < testi.size(); ++i) {
        EXPECT_EQ(l->topLevelItem(i)->text(2), testi[i].codice);
        // A text with rows is expected ticked, and "Bilancio" is expected unticked even when it
        // has rows.
        EXPECT_EQ(l->topLevelItem(i)->checkState(0) == Qt::Checked,
                  testi[i].presenzaRighe && testi[i].codice != "Bilancio");
    }
    // None ticked: the message, nothing written.
    QTest::mouseClick(creazione->etcSeleziona[0], Qt::LeftButton);
    messaggi.clear();
    QTest::mouseClick(creazione->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(messaggi, QStringList{"Creazione Nota Integrativa: Nessun elemento selezionato!"});
    // Two texts written in the standard folder, all ticked: the others are passed over.
    QDir().mkpath(CreazioneNotaIntegrativa::CartellaTesti(true));
    // Only the first two codes get a file. The digit in each body shows afterwards which text was
    // used and in what order.
    for (int i : {0, 1}) {
        QFile f(CreazioneNotaIntegrativa::CartellaTesti(true) +
                CreazioneNotaIntegrativa::NomeFileTesto(testi[i].codice));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Page-level RTF stands before the [@INIZIODOCUMENTO] marker and the body after it. The
        // composed note must hold one header and one footer, not one for each text.
        f.write("{\\rtf\\ansi{\\footer {}}[@INIZIODOCUMENTO]Testo " + QByteArray::number(i) + "}");
    }
    QTest::mouseClick(creazione->etcSeleziona[1], Qt::LeftButton);
    EXPECT_EQ(creazione->CodiciSpuntati().size(), testi.size());
    messaggi.clear();
    // The year's schedules were never generated: asked first, as the schedules window asks; the
    // notes are composed without them when the answer is no.
    const QString domandaProspetti = QStringLiteral(
        "Gestione Prospetti Contabili: L'archivio prospetti è vuoto!\nVuoi generare, automaticamente, i "
        "prospetti adesso?");
    // The first No declines the generation of the schedules, the second the viewing of the result;
    // the answers follow the order of the two questions expected below.
    risposte = {vb::vbNo, vb::vbNo};
    QTest::mouseClick(creazione->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(messaggi,
              (QStringList{domandaProspetti, "Creazione Nota Integrativa: Vuoi visualizzare il risultato?"}));
    // Declining left the schedules' detail table empty: composing the note did not generate them
    // by another way.
    EXPECT_EQ(campo("SELECT COUNT(*) FROM MacroDettagli"), "0");
    const QString nota = mNotaIntegrativa::PercorsoNotaIntegrativa();
    // One page setup, one footer, then the bodies joined with nothing between them: "Testo 0" and
    // "Testo 1" become "Testo 0Testo 1". The markers are gone and a single brace closes the
    // document.
    EXPECT_EQ(leggi(nota),
              "{\\rtf\\ansi\\paperw11906\\paperh16838\\margl283\\margr283\\margt283\\margb283\r\n{\\footer "
              "{}}Testo 0Testo 1}");
    // Again: asked before overwriting; No leaves it, Yes rewrites and opens it.
    QTest::qWait(50);
    auto* seconda = apri<frmNotaIntegrativaCreazione>();
    QTest::mouseClick(seconda->etcSeleziona[1], Qt::LeftButton);
    QFile::remove(nota);
    {
        // A known content in place of the composed note, so that a file left alone can be told
        // from one rewritten. The inner scope closes it before the window looks at it.
        QFile f(nota);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precedente");
    }
    messaggi.clear();
    // A single No: the run must end at the overwriting question, and the file must keep its
    // content.
    risposte = {vb::vbNo};
    seconda->qdExplorerBar1->Conferma();
    EXPECT_EQ(messaggi.value(0), "Avvertenza: La precedente Nota Integrativa (" + nota +
                                     ") verrà sovrascritta.\r\nVuoi continuare?");
    EXPECT_EQ(leggi(nota), "precedente");
    messaggi.clear();
    // Three questions this time: overwrite, generate the schedules, view the result. The
    // schedules' question is therefore at index 1, after the warning.
    risposte = {vb::vbYes, vb::vbYes, vb::vbYes};
    seconda->qdExplorerBar1->Conferma();
    EXPECT_EQ(messaggi.value(1), domandaProspetti);
    EXPECT_EQ(leggi(nota),
              "{\\rtf\\ansi\\paperw11906\\paperh16838\\margl283\\margr283\\margt283\\margb283\r\n{\\footer "
              "{}}Testo 0Testo 1}");
    // The script runs on its own, so its log is polled for up to five seconds until the note's
    // file name appears.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return leggi(registro).contains("Nota__Integrativa__ALFA.rtf"); }, 5000));

    // The choice window again: personalised stored, the document shown by its path from /DIT/.
    anno.c().Execute("UPDATE DatiDittaCee SET NiPersonalizzata = -1");
    // A new window is opened because the stored choice and the existing document are to be read
    // from scratch.
    auto* di_nuovo = apri<frmCreazionePersonalizzata>();
    EXPECT_TRUE(di_nuovo->chkPersonalizzati->isChecked());
    EXPECT_TRUE(di_nuovo->etcLabel[3]->isVisibleTo(di_nuovo));
    // The label drops what precedes "/DIT/": a note at /a/b/DIT/c.rtf reads "(.../DIT/c.rtf)". The
    // tooltip keeps the whole path.
    EXPECT_EQ(di_nuovo->etcLabel[3]->text(), "(..." + nota.mid(nota.indexOf("/DIT/")) + ")");
    EXPECT_EQ(di_nuovo->etcLabel[3]->toolTip(), nota);
    QTest::mouseClick(di_nuovo->chkStandard, Qt::LeftButton, {}, QPoint(6, 11));
    QTest::mouseClick(di_nuovo->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    // Still one row: a second confirmation updates the existing row instead of adding another.
    EXPECT_EQ(campo("SELECT COUNT(*) || '/' || NiPersonalizzata FROM DatiDittaCee"), "1/0");
}

// Runs the wizard three times over the same catalogue: from a standard document, from an empty
// one, and with the insertion refused. The cmdNav indexes used are 2 for back, 3 for next and 4
// for finish. The steps run from 0 to 4: start, standard document, title, comment, summary.
TEST_F(FinestreNota, ProceduraGuidataNuovoDocumento) {
    ASSERT_TRUE(mStruttureMDB::CreaArchivioCatalogo("Catalogo"));
    const QString standard = TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti);
    {
        // The scope ends the connection and flushes the file before the wizard reads them.
        // "Verbale  " has trailing spaces on purpose, since the list must show it trimmed;
        // "Lettera" is the one with a file, LETTERA.rtf.
        auto cat = fixtures::Apri(standard + "Catalogo.mdb");
        cat->Execute(
            "INSERT INTO CatalogoDocumenti (NumeroOrdine, NomeFile) VALUES (1, 'Verbale  '), (2, 'Lettera')");
        QFile f(standard + "LETTERA.rtf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf\\ansi Spett. [@0120]}");
    }
    QList<std::pair<QString, bool>> mostrati;
    QStringList titoli;
    // Stands in for the preview and records path, caption and the request to open. It holds
    // references to this test's local lists.
    frmWizard::ImpostaMostra(
        [&](const QString& p, const QByteArray&, const QString& titolo, bool apri, QWidget*) {
            mostrati.append({p, apri});
            titoli.append(titolo);
        });
    {
        frmWizard w;
        ASSERT_EQ(w.lswElenco->topLevelItemCount(), 2);
        EXPECT_EQ(w.lswElenco->topLevelItem(0)->text(2), "Verbale");
        // At the first step there is nothing to go back to and nothing complete enough to finish.
        EXPECT_FALSE(w.cmdNav[2]->isEnabled());
        EXPECT_FALSE(w.cmdNav[4]->isEnabled());
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        EXPECT_EQ(w.Passo(), 1);
        // No standard document ticked.
        messaggi.clear();
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        EXPECT_EQ(messaggi, QStringList{"Avvertimento: E' obbligatorio selezionare un documento standard!"});
        EXPECT_EQ(w.Passo(), 1);
        // One row ticked at a time; a click on a ticked row leaves it ticked.
        w.lswElenco->topLevelItem(0)->setCheckState(0, Qt::Checked);
        w.lswElenco->topLevelItem(1)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(w.lswElenco->topLevelItem(0)->checkState(0), Qt::Unchecked);
        w.lswElenco->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(w.lswElenco->topLevelItem(1)->checkState(0), Qt::Checked);
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        // The title step proposes the name of the chosen standard document.
        EXPECT_EQ(w.txtTitolo->text(), "Lettera");
        // Refused titles.
        for (const char* t : {"", "x"}) {
            // An empty title and one of a single character each give exactly one message and leave
            // the wizard on step 2.
            w.txtTitolo->setText(t);
            messaggi.clear();
            QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
            EXPECT_EQ(w.Passo(), 2);
            EXPECT_EQ(messaggi.size(), 1);
        }
        // A title with spaces and a full stop, to show that the catalogue keeps it as typed while
        // the file name is reduced.
        w.txtTitolo->setText("Lettera ai soci n. 1");
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        QTest::keyClicks(w.txtNote, "Da firmare");
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        EXPECT_EQ(w.etcInfo[0]->text(), "Lettera ai soci n. 1");
        EXPECT_EQ(w.etcInfo[1]->text(), "Lettera");
        EXPECT_EQ(w.etcInfo[2]->text(), "Da firmare");
        EXPECT_TRUE(w.cmdNav[4]->isEnabled());
        EXPECT_FALSE(w.cmdNav[3]->isEnabled());
        // Going back from the summary must disable finish again; going forward restores it for the
        // click below.
        QTest::mouseClick(w.cmdNav[2], Qt::LeftButton);
        EXPECT_FALSE(w.cmdNav[4]->isEnabled());
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        w.chkApri->setChecked(true);
        QTest::mouseClick(w.cmdNav[4], Qt::LeftButton);
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    // "Lettera ai soci n. 1" loses spaces and full stop and goes to capitals: LETTERAAISOCIN1. The
    // reference [@0120] in the standard text has become the company's name.
    EXPECT_EQ(leggi(anno.documenti() + "LETTERAAISOCIN1.rtf"), "{\\rtf\\ansi Spett. ALFA S.R.L.}");
    // This is the year's catalogue, not the standard one filled above, so its first row takes
    // number 1.
    EXPECT_EQ(campo("SELECT NumeroOrdine || '|' || NomeFile || '|' || Note FROM CatalogoDocumenti"),
              "1|Lettera ai soci n. 1|Da firmare");
    ASSERT_EQ(mostrati.size(), 1);
    EXPECT_TRUE(mostrati[0].second);
    // Without a standard document: the empty document, the next number after the highest.
    anno.c().Execute("UPDATE CatalogoDocumenti SET NumeroOrdine = 5");
    {
        frmWizard w;
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        // With this unticked no standard document is required, so next passes without the message
        // seen earlier, and no title is proposed.
        w.chkPreleva->setChecked(false);
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        EXPECT_TRUE(w.txtTitolo->text().isEmpty());
        w.txtTitolo->setText("Lettera al C.d.A. 2011");
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        EXPECT_EQ(w.etcInfo[1]->text(), "No");
        QTest::mouseClick(w.cmdNav[4], Qt::LeftButton);
    }
    // The file holds just the shell of an RTF document. Spaces and full stops are dropped from the
    // name: "Lettera al C.d.A. 2011" gives LETTERAALCDA2011.
    EXPECT_EQ(leggi(anno.documenti() + "LETTERAALCDA2011.rtf"), "{\\rtf\\ansi\r\n}");
    // The existing row was moved to 5, so 6 shows that the number comes from the maximum; counting
    // rows would have given 2.
    EXPECT_EQ(campo("SELECT MAX(NumeroOrdine) FROM CatalogoDocumenti"), "6");
    // value(1) also yields false when there is no second entry; the caption checked below shows
    // that the preview was really called again.
    EXPECT_FALSE(mostrati.value(1).second);
    // The preview's caption is the title as typed, not the file name made of it.
    EXPECT_EQ(titoli.value(1), "Anteprima: Lettera al C.d.A. 2011");
    // A catalogue that refuses the row: no row, no file, the error shown.
    anno.c().Execute(
        "CREATE TRIGGER rifiuta BEFORE INSERT ON CatalogoDocumenti BEGIN SELECT RAISE(ABORT, 'rifiutata'); "
        "END");
    messaggi.clear();
    {
        frmWizard w;
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        w.chkPreleva->setChecked(false);
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        w.txtTitolo->setText("Rifiutato");
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        QTest::mouseClick(w.cmdNav[4], Qt::LeftButton);
    }
    // The refused insertion must leave no trace: no file, still the two earlier rows, a single
    // message and no third preview.
    EXPECT_FALSE(QFile::exists(anno.documenti() + "RIFIUTATO.rtf"));
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CatalogoDocumenti"), "2");
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith("Elaborazione nuovo documento: Documento NON creato!"))
        << messaggi[0].toStdString();
    EXPECT_EQ(mostrati.size(), 2);
}

// Esc, the title bar and "Annulla" after a title or a comment was typed ask as a card does:
// "Annulla" keeps the wizard with what was typed, "No" closes it with nothing made, "Sì" makes
// the document through the checks of the steps, stopping on the step that refuses. Without
// anything typed the wizard closes at once.
TEST_F(FinestreNota, LaProceduraGuidataChiedePrimaDiPerdereCioCheEStatoScritto) {
    const QString domanda =
        "Corvane: Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?";
    QStringList mostrati;
    frmWizard::ImpostaMostra(
        [&](const QString& p, const QByteArray&, const QString&, bool, QWidget*) { mostrati << p; });
    // Takes a wizard to the comment step with title and comment typed key by key. It leaves out
    // the standard document, so the title field starts empty and holds just what is typed.
    const auto finoAlCommento = [](frmWizard& w, const QString& titolo) {
        w.show();
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        w.chkPreleva->setChecked(false);
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        w.txtTitolo->setFocus();
        QTest::keyClicks(w.txtTitolo, titolo);
        QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
        QTest::keyClicks(w.txtNote, "Da firmare");
    };
    // The ways of leaving the wizard, each with a name for the failure messages; cmdNav[1] is
    // "Annulla".
    const struct {
        const char* via;
        std::function<void(frmWizard&)> chiudi;
    } vie[] = {
        {"Esc", [](frmWizard& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"X", [](frmWizard& w) { w.close(); }},
        {"Annulla", [](frmWizard& w) { QTest::mouseClick(w.cmdNav[1], Qt::LeftButton); }},
    };
    for (const auto& v : vie) {
        frmWizard w;
        finoAlCommento(w, "Lettera ai soci");
        messaggi.clear();
        // The same wizard is closed twice: first answering Cancel, which must lose nothing, then
        // No, which must close it as rejected.
        risposte = {vb::vbCancel};
        v.chiudi(w);
        EXPECT_EQ(messaggi, QStringList{domanda}) << v.via;
        EXPECT_TRUE(w.isVisible()) << v.via;
        EXPECT_EQ(w.txtTitolo->text(), "Lettera ai soci") << v.via;
        EXPECT_EQ(w.txtNote->toPlainText(), "Da firmare") << v.via;
        risposte = {vb::vbNo};
        v.chiudi(w);
        EXPECT_FALSE(w.isVisible()) << v.via;
        EXPECT_EQ(w.result(), QDialog::Rejected) << v.via;
    }
    EXPECT_TRUE(mostrati.isEmpty());
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CatalogoDocumenti"), "0");
    // "Sì" with a title the checks refuse now (its file came meanwhile): the title's step with the
    // reason, nothing made; another title, and "Sì" makes the document.
    {
        frmWizard w;
        finoAlCommento(w, "Verbale del 3 marzo");
        // The title passed its check when the step was left, and the file appears afterwards.
        // Answering yes must therefore check again rather than trust the earlier result. An empty
        // file is enough, since its existence is what counts.
        QFile occupato(anno.documenti() + "VERBALEDEL3MARZO.rtf");
        ASSERT_TRUE(occupato.open(QIODevice::WriteOnly));
        occupato.close();
        messaggi.clear();
        risposte = {vb::vbYes};
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(messaggi, (QStringList{domanda,
                                         "Elaborazione nuovo documento: Documento già esistente: "
                                         "specificare un altro nome da assegnare!"}));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Passo(), 2);
        EXPECT_TRUE(mostrati.isEmpty());
        // The keys are added after the title already there, giving "Verbale del 3 marzo bis",
        // whose file name VERBALEDEL3MARZOBIS is free.
        QTest::keyClicks(w.txtTitolo, " bis");
        messaggi.clear();
        risposte = {vb::vbYes};
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(messaggi, QStringList{domanda});
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_EQ(mostrati, QStringList{anno.documenti() + "VERBALEDEL3MARZOBIS.rtf"});
    // The comment typed before the refusal is stored too: going back to the title step did not
    // clear it.
    EXPECT_EQ(campo("SELECT NomeFile || '|' || Note FROM CatalogoDocumenti"),
              "Verbale del 3 marzo bis|Da firmare");
    // Nothing typed: no question.
    {
        frmWizard w;
        w.show();
        messaggi.clear();
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_TRUE(messaggi.isEmpty());
        EXPECT_FALSE(w.isVisible());
    }
}

// The title check needs a folder and nothing else, so it is tested without a window or a year. An
// empty message means the title is accepted.
TEST(ProceduraGuidata, TitoliRifiutati) {
    CartellaProva c;
    const QString cartella = c.percorso() + "/";
    c.scrivi("ELABORATO.rtf", "x");
    c.scrivi("LETTERA.rtf", "x");
    // "-.-" has three characters but is refused as too short: the length counts what remains for
    // the file name. "elaborato" gets the reserved-name message although ELABORATO.rtf exists, so
    // that check comes first, and "Temporaneo" is refused with no file at all. "lettera" meets
    // LETTERA.rtf because names go to capitals, while "Lettera 2" is free.
    const struct {
        const char* titolo;
        const char* messaggio;
    } casi[] = {
        {"  ", "E' obbligatorio inserire il titolo da assegnare al documento!"},
        {"x", "Nome file non consentito! Lunghezza minima 2 caratteri."},
        {"-.-", "Nome file non consentito! Lunghezza minima 2 caratteri."},
        {"elaborato", "Nome file non consentito: specificare un altro nome da assegnare!"},
        {"Temporaneo", "Nome file non consentito: specificare un altro nome da assegnare!"},
        {"lettera", "Documento già esistente: specificare un altro nome da assegnare!"},
        {"Lettera 2", ""},
    };
    for (const auto& k : casi)
        EXPECT_EQ(frmWizard::ControllaTitolo(k.titolo, cartella), QString::fromUtf8(k.messaggio)) << k.titolo;
}

// Selecting a schedule opens its stored table as a document of its own. Without a table the
// selection is cancelled through the annulla argument.
TEST_F(FinestreNota, ElencoMacro) {
    auto* f = apri<frmElencoMacro>();
    const long id = anno.Prospetto("AT.PROVA", 11, 1, "Prova", false);
    anno.c().Execute("UPDATE Macro SET ProspettoRtf = NULL WHERE ID = ?", {qint64(id)});
    messaggi.clear();
    bool annulla = false;
    f->SelezioneValidate(id, annulla, 2);
    EXPECT_TRUE(annulla);
    EXPECT_EQ(messaggi, QStringList{"Elenco macro: Macro non presente!"});
    anno.c().Execute("UPDATE Macro SET ProspettoRtf = ? WHERE ID = ?",
                     {QString("\\b Tabella\\b0"), qint64(id)});
    const QByteArray atteso =
        "{\\rtf\\ansi\r\n{\\header \\qc {}\\par}\r\n{\\footer \\qc {}}\r\n\\b Tabella\\b0\r\n}";
    // Twice on the same schedule: the second opening must succeed even though the first has
    // already been through the same steps.
    for (int volta = 0; volta < 2; ++volta) {
        annulla = false;
        f->SelezioneValidate(id, annulla, 2);
        EXPECT_FALSE(annulla);
    }
    // Each opening adds one line to the log, so two line ends mean that both processes have
    // written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return leggi(registro).count('\n') >= 2; }, 5000));
    const QString lavoro = QString::fromUtf8(leggi(registro)).split('\n').first();
    // The schedule's code enters the file name without its full stop: AT.PROVA gives
    // MacroATPROVA.rtf.
    EXPECT_TRUE(lavoro.endsWith("/MacroATPROVA.rtf")) << lavoro.toStdString();
    EXPECT_EQ(leggi(lavoro), atteso);
    // Neither the group nor other users may read the work file, which holds a company's figures.
    EXPECT_EQ(QFile::permissions(lavoro) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(FinestreNota, ParagrafiBase) {
    // Set before the window is built: the same class shows either set of texts, and takes title
    // and behaviour from this variable.
    mDittaInLinea::ImpostaVariabile("Standard", false);
    auto* f = apri<frmNotaIntegrativaTestiBase>();
    EXPECT_EQ(f->windowTitle(), "Paragrafi base Personalizzati");
    EXPECT_FALSE(f->Standard());
    // A text missing from the company's folder: the message, and the list stays.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f->dbgElenco->model() && f->dbgElenco->model()->rowCount() > 0; }, 5000));
    // The row must be current before its ID is read: the bar reports the record of the selected
    // row, and OK acts on that one.
    f->dbgElenco->setFocus();
    f->dbgElenco->selectRow(0);
    QCoreApplication::processEvents();
    const long id = f->qdExplorerBar1->IDRecord();
    ASSERT_GT(id, 0);
    const QString codice = campo("SELECT CodiceMacro FROM Macro WHERE ID = " + QString::number(id));
    messaggi.clear();
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(messaggi, QStringList{"Paragrafi base Personalizzati: Il file " +
                                    CreazioneNotaIntegrativa::CartellaTesti(false) +
                                    CreazioneNotaIntegrativa::NomeFileTesto(codice) + " non esiste!"});
    EXPECT_TRUE(f->isVisible());
    // Changing the variable affects the next window built, here a second one titled for the
    // standard set.
    mDittaInLinea::ImpostaVariabile("Standard", true);
    auto* s = apri<frmNotaIntegrativaTestiBase>();
    EXPECT_EQ(s->windowTitle(), "Paragrafi base Standard");
}

}  // namespace
