// Editing beside the macro picker: a fake word processor that makes and then removes the
// office suite's lock file, one that hands the document over and leaves at once, a missing
// one, one that never shows the document; and the picker's references on the clipboard.
#include "EsercizioProva.h"
#include "FinestraPaginaFinta.h"
#include "archive/RegistroProgramma.h"
#include "archive/ServiziEsterni.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/SelettoreMacro.h"
#include "notes/frmSelezionaMacro.h"
#include "notes/mEditor.h"
#include "notes/mMacro.h"
#include "notes/mNotaIntegrativa.h"
#include "platform/os/File.h"
#include "platform/os/FileProdotto.h"
#include "support/TestiTagliati.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

class ShellFinta : public servizi::Shell {
  public:
    QStringList comandi;
    QWidget* principale = nullptr;
    void EseguiComando(const QString& chiave, int) override { comandi << chiave; }
    QWidget* FinestraPrincipale() override { return principale; }
    void AttivaOpzione(long, bool) override {}
    void AggiungiRecente(const QString&) override {}
    void ImpostaPannello(const QString&, const QString&) override {}
    void ImpostaSpazioInfo(const QString&, const QString&) override {}
};

class Editor : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        for (const char* f : {"mnuSelezionaMacro.HTM", "menu.css"})
            QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + f, menu + f);
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) { return pagina = new PaginaFinta; });
        principale.setObjectName("frmMain");
        principale.show();
        shell.principale = &principale;
        servizi::RegistraShell(&shell);
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString& titolo) {
            messaggi << titolo + ": " + testo;
            return int(vb::vbOK);
        });
        mEditor::ImpostaTempiPerProve(100, 1500, 1500);
        cartella = anno.cartelle.dati() + "DOC/";
        QDir().mkpath(cartella);
        anno.cartelle.cartella.scrivi("Dati/Corvane/DOC/VERBALE.rtf", "{\\rtf\\ansi verbale}");
    }
    void TearDown() override {
        mEditor::ImpostaTempiPerProve(0, 0, 0);
        vb::ImpostaIntercettaMsgBox({});
        servizi::RegistraShell(nullptr);
        qdExplorerBar::RegistraCreaPagina({});
    }
    // A word processor of the settings: a shell script run with the document's path.
    void elaboratore(const QByteArray& corpo) {
        const QString script = anno.cartelle.cartella.scrivi(
            "elaboratore.sh", "#!/bin/sh\nlock=\"$(dirname \"$1\")/.~lock.$(basename \"$1\")#\"\n" + corpo);
        QFile::setPermissions(script,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        RegistroProgramma::ScriviRegistro("ElaboratoreTesti", vb::Variante(script));
    }
    // Edits the document and tells how long the call took; records the picker while it waits.
    qint64 modifica() {
        QElapsedTimer t;
        t.start();
        // The fixture's window as the timer's context: a case that ends before the timer fires
        // takes the timer with it, never to run on the next case's fixture.
        QTimer::singleShot(50, &principale, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<frmSelezionaMacro*>(w); s && s->isVisible()) {
                    selettore = s;
                    selettoreInCima = s->windowFlags() & Qt::WindowStaysOnTopHint;
                    titoloSelettore = s->windowTitle();
                    visto = true;
                }
            statoPrincipale = principale.windowState();
        });
        mEditor::ApriDocumentoEditor("VERBALE", cartella);
        return t.elapsed();
    }

    prova::EsercizioProva anno;
    QString cartella;
    QWidget principale;
    ShellFinta shell;
    QPointer<PaginaFinta> pagina;
    QStringList messaggi;
    QPointer<frmSelezionaMacro> selettore;
    bool visto = false, selettoreInCima = false;
    QString titoloSelettore;
    Qt::WindowStates statoPrincipale;
};

}  // namespace

TEST_F(Editor, AttendeFinoAllaChiusuraDelDocumento) {
    elaboratore(": > \"$lock\"\nsleep 1\nrm -f \"$lock\"\n");
    const qint64 durata = modifica();
    EXPECT_GE(durata, 1000);
    EXPECT_LT(durata, 5000);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // The picker was on top, collapsed, the main window minimised; the picker is gone and the main
    // window back as soon as the editing ends.
    ASSERT_TRUE(visto);
    EXPECT_TRUE(selettoreInCima);
    EXPECT_EQ(titoloSelettore, "M A C R O");
    EXPECT_TRUE(statoPrincipale & Qt::WindowMinimized);
    EXPECT_TRUE(selettore.isNull());
    EXPECT_TRUE(principale.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(mEditor::ChiusuraSelettoreConsentita);
}

TEST_F(Editor, ElaboratoreCheConsegnaIlDocumentoEdEsce) {
    // As the office suite does when it is already running: the process started for the
    // document ends at once, the lock file comes a little later and goes when it is closed.
    elaboratore("( sleep 0.4; : > \"$lock\"; sleep 1; rm -f \"$lock\" ) &\nexit 0\n");
    const qint64 durata = modifica();
    EXPECT_GE(durata, 1300);
    EXPECT_LT(durata, 5000);
}

TEST_F(Editor, ElaboratoreSenzaFileDiBloccoSeguitoFinoAllaSuaFine) {
    // A word processor that writes no lock file: the wait ends when its process ends, not
    // when the time allowed for a lock file is over.
    mEditor::ImpostaTempiPerProve(100, 8000, 500);
    elaboratore("sleep 1.5\n");
    const qint64 durata = modifica();
    EXPECT_GE(durata, 1500);
    EXPECT_LT(durata, 4000);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // With the ten seconds a hand-off is given: a process that ran past a hand-off's few seconds
    // was the word processor, and its end ends the editing then, not ten seconds after the start.
    mEditor::ImpostaTempiPerProve(100, 8000, 10000);
    elaboratore("sleep 3.5\n");
    const qint64 lunga = modifica();
    EXPECT_GE(lunga, 3500);
    EXPECT_LT(lunga, 8000);
}

// A word processor that does not start: told as the other outputs tell it, with the document's
// path, the cause and a copy offered, and the program's windows left as they were (no picker, the
// main window not minimised).
TEST_F(Editor, NessunElaboratoreNessunaAttesaSenzaFine) {
    RegistroProgramma::ScriviRegistro("ElaboratoreTesti", vb::Variante("/nessuna/cartella/elaboratore"));
    principale.showNormal();
    EXPECT_LT(modifica(), 1000);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains(": Nessun programma ha aperto il file\r\n" +
                                     QFileInfo(cartella + "VERBALE.rtf").absoluteFilePath() + "\r\n("))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains("(Impossibile avviare il programma di videoscrittura"))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains("Vuoi salvarne una copia")) << messaggi[0].toStdString();
    EXPECT_FALSE(principale.windowState() & Qt::WindowMinimized);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmSelezionaMacro*>(w) && w->isVisible())
            << "no picker without a word processor";
    // A program that never shows the document: the wait ends when the time allowed is over.
    messaggi.clear();
    elaboratore("exit 0\n");
    const qint64 durata = modifica();
    EXPECT_GE(durata, 1500);
    EXPECT_LT(durata, 4000);
    EXPECT_TRUE(messaggi.isEmpty());
    // A document that is not there.
    QFile::remove(cartella + "VERBALE.rtf");
    EXPECT_LT(modifica(), 1000);
    EXPECT_EQ(messaggi.size(), 1);
}

TEST_F(Editor, RiferimentiDelSelettore) {
    const auto id = [this](const QString& codice) { return anno.IdProspetto(codice); };
    const auto macro = SelettoreMacro::Scegli(id("RagioneSociale"));
    EXPECT_EQ(macro.tipo, SelettoreMacro::Scelta::Macro);
    EXPECT_EQ(macro.riferimento, "[@0102RagioneSociale]");
    EXPECT_EQ(SelettoreMacro::Scegli(id("PROSPETTO")).tipo, SelettoreMacro::Scelta::Prospetti);
    EXPECT_EQ(SelettoreMacro::Scegli(id("/2")).tipo, SelettoreMacro::Scelta::VociBilancio);
    EXPECT_EQ(SelettoreMacro::Scegli(0).tipo, SelettoreMacro::Scelta::Nessuna);
    EXPECT_EQ(SelettoreMacro::Riferimento(id("PROSPETTO"), "TAB_", "AT.B.II"), "[@TAB_AT.B.II]");
    const QString voce = SelettoreMacro::Riferimento(id("/2"), "0", "AT.C.II.01");
    EXPECT_EQ(voce, "[@CEE_/2AT.C.II.01]");
    anno.Importi("AT.C.II.01", "1000", "900");
    const QByteArray tabella = mMacro::EspandiMacro(voce.toLatin1());
    EXPECT_TRUE(tabella.contains("\\qr 1.000,00\\cell\r\n\\qr 900,00\\cell")) << tabella.constData();
    EXPECT_EQ(prova::g::RecordsetAperti().Count(), 0);
}

TEST_F(Editor, IlSelettoreMetteIRiferimentiNegliAppunti) {
    mEditor::ChiusuraSelettoreConsentita = false;
    auto* s = new frmSelezionaMacro();
    EXPECT_TRUE(principale.windowState() & Qt::WindowMinimized);
    s->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmSelezionaMacro> guardia(s);
    s->show();
    ASSERT_TRUE(QTest::qWaitFor([s] { return s->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
    const QSize ridotta = s->size();
    EXPECT_EQ(ridotta, s->DimensioneRidotta());
    EXPECT_TRUE(s->etcMacro->isVisible());
    // Expanded near the bottom-right corner of the screen, it comes back fully on it.
    const QRect schermo = s->screen()->availableGeometry();
    s->move(schermo.right() - 20, schermo.bottom() - 20);
    QTest::mouseClick(s->etcMacro, Qt::LeftButton);
    EXPECT_TRUE(s->Espanso());
    // At least four times as wide, as wide as the frame needs: its heading read whole, its three
    // buttons apart, each row of its list read whole in the column.
    EXPECT_GE(s->width(), ridotta.width() * 4);
    EXPECT_EQ(s->height(), qRound(ridotta.height() * 5.5));
    EXPECT_EQ(prova::TestiTagliati(s), QStringList());
    QList<QRect> pulsanti;
    for (QPushButton* b : {s->qdExplorerBar1->ButtonOK(), s->qdExplorerBar1->ButtonANNULLA(),
                           s->findChild<QPushButton*>("cmdButton2")})
        if (b && b->isVisible()) pulsanti << b->geometry();
    ASSERT_EQ(pulsanti.size(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(pulsanti[i].intersects(pulsanti[j])) << i << " " << j;
    const QAbstractItemModel* righe = s->dbgElenco->model();
    ASSERT_TRUE(righe && righe->rowCount() > 0);
    for (int r = 0; r < righe->rowCount(); ++r) {
        const QString testo = righe->index(r, 0).data().toString();
        EXPECT_LE(s->dbgElenco->fontMetrics().horizontalAdvance(testo), s->dbgElenco->columnWidth(0))
            << testo.toStdString();
    }
    EXPECT_TRUE(schermo.contains(s->frameGeometry().topLeft()));
    EXPECT_LE(s->x() + s->width(), schermo.right() + 1);
    EXPECT_LE(s->y() + s->height(), schermo.bottom() + 1);

    // An ordinary macro: its reference on the clipboard, the user told to paste it.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(s->qdExplorerBar1->PosizionaRecord(anno.IdProspetto("RagioneSociale")));
    QTest::mouseClick(s->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "[@0102RagioneSociale]");
    EXPECT_EQ(messaggi,
              QStringList{"M A C R O: " + SelettoreMacro::MessaggioIncolla("[@0102RagioneSociale]")});
    EXPECT_EQ(s->qdExplorerBar1->Visualizza(), 3);
    EXPECT_FALSE(s->Espanso());

    // A balance item with two columns, chosen on the card.
    QTest::mouseClick(s->etcMacro, Qt::LeftButton);
    ASSERT_TRUE(s->qdExplorerBar1->PosizionaRecord(anno.IdProspetto("/2")));
    QTest::mouseClick(s->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    ASSERT_EQ(s->qdExplorerBar1->Visualizza(), 2);
    auto* griglia = static_cast<QStandardItemModel*>(s->grdInput0->model());
    const auto trovate = griglia->findItems("AT.C.II.01");
    ASSERT_EQ(trovate.size(), 1);
    EXPECT_TRUE(griglia->item(trovate[0]->row(), 1)->text().startsWith("            1) Verso clienti"))
        << griglia->item(trovate[0]->row(), 1)->text().toStdString();
    s->grdInput0->setCurrentIndex(trovate[0]->index());
    QTest::mouseClick(s->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "[@CEE_/2AT.C.II.01]");

    // A schedule.
    QTest::mouseClick(s->etcMacro, Qt::LeftButton);
    ASSERT_TRUE(s->qdExplorerBar1->PosizionaRecord(anno.IdProspetto("PROSPETTO")));
    QTest::mouseClick(s->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    const auto schedule = griglia->findItems("AT.B.II");
    ASSERT_EQ(schedule.size(), 1);
    s->grdInput0->setCurrentIndex(schedule[0]->index());
    QTest::keyClick(s->grdInput0, Qt::Key_Return);
    EXPECT_EQ(QApplication::clipboard()->text(), "[@TAB_AT.B.II]");

    // While the document is open the picker does not close: it collapses.
    QTest::mouseClick(s->etcMacro, Qt::LeftButton);
    s->close();
    ASSERT_TRUE(guardia);
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->Espanso());
    mEditor::ChiusuraSelettoreConsentita = true;
    s->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return guardia.isNull(); }, 2000));
    EXPECT_TRUE(principale.windowState() & Qt::WindowMaximized);
}

TEST_F(Editor, NotaIntegrativaApertaOCreata) {
    QList<int> risposte{vb::vbNo, vb::vbYes};
    vb::ImpostaIntercettaMsgBox([&](const QString& testo, int stile, const QString& titolo) {
        messaggi << titolo + ": " + testo + QStringLiteral(" [%1]").arg(stile);
        return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
    });
    const QString domanda =
        "Gestione nota integrativa: Occorre eseguire la creazione della nota integrativa!\nVuoi crearla "
        "adesso? [292]";
    mNotaIntegrativa::ApriNotaIntegrativa();
    EXPECT_EQ(messaggi, QStringList{domanda});
    EXPECT_TRUE(shell.comandi.isEmpty());
    mNotaIntegrativa::ApriNotaIntegrativa();
    EXPECT_EQ(shell.comandi, QStringList{"NotaIntegrativaCreazione"});

    // The document of the year, in whatever case its name came from Windows.
    const QString registro = anno.cartelle.cartella.file("aperti.txt");
    elaboratore("echo \"$1\" > '" + registro.toUtf8() + "'\n");
    const QString nota = anno.documenti() + "nota__integrativa__ALFA.RTF";
    QFile f(nota);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf\\ansi nota}");
    f.close();
    messaggi.clear();
    mNotaIntegrativa::ApriNotaIntegrativa();
    // The shell creates the file before echo writes into it: wait for the line itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(registro).size() > 0; }, 3000));
    QFile aperto(registro);
    ASSERT_TRUE(aperto.open(QIODevice::ReadOnly));
    EXPECT_EQ(aperto.readAll().trimmed(), nota.toUtf8());
    EXPECT_TRUE(messaggi.isEmpty());

    // No word processor, and nothing on the desktop takes the type: the cause, and a copy offered
    // where the user chooses, as for the other outputs.
    // (A blank setting names none: an empty value would not replace the one written above.)
    RegistroProgramma::ScriviRegistro("ElaboratoreTesti", vb::Variante(QStringLiteral(" ")));
    if (!ElaboratoreTesti::ComandoPer(nota).programma.isEmpty())
        GTEST_SKIP() << "a word processor with its windows is installed here: "
                     << ElaboratoreTesti::ComandoPer(nota).programma.toStdString();
    os::ImpostaIntercettaApertura([](const QUrl&) { return false; });
    QString proposta;
    os::ImpostaSceltaCopia([&](const QString& p) {
        proposta = p;
        return QString();
    });
    risposte = {vb::vbYes};
    messaggi.clear();
    mNotaIntegrativa::ApriNotaIntegrativa();
    os::ImpostaSceltaCopia(nullptr);
    os::ImpostaIntercettaApertura(nullptr);
    ASSERT_EQ(messaggi.size(), 1) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(messaggi[0].startsWith("Gestione nota integrativa: Nessun programma ha aperto il file\r\n" +
                                       QFileInfo(nota).absoluteFilePath()))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains("(nessun programma di videoscrittura: l'impostazione ElaboratoreTesti"))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains("Vuoi salvarne una copia")) << messaggi[0].toStdString();
    EXPECT_EQ(QFileInfo(proposta).fileName(), QFileInfo(nota).fileName());
}
