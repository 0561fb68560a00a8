// The record card frame on the sample data window: setup from the page, the list, order,
// search and filter, new record, save question, failed save, deletion, the window chain,
// the page messages and the title commands; and pages with faults.
#include "CorniceProva.h"
#include "archive/ServiziEsterni.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "formframe/RegistroFinestre.h"
#include "formframe/RegolaCampo.h"
#include "formframe/qdMinimize.h"
#include "platform/com/Fabbrica.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

TEST_F(CorniceScheda, LaConfigurazioneLeggeLaPaginaEMostraLElenco) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    EXPECT_EQ(c->NumeroSchedeInput(), 2);
    EXPECT_EQ(c->NumeroSchedeStampa(), 1);
    EXPECT_EQ(c->Macro(), (QStringList{"qdElenco", "qdInput1", "qdInput2"}));
    EXPECT_EQ(c->Variabili(), QStringList{"Anno"});
    EXPECT_EQ(c->IdHelp(), 1200);
    EXPECT_EQ(c->ArgomentoGuida(), "ProvaSoci.HTM");
    const auto sql = c->SqlElenco();
    EXPECT_EQ(sql.testo,
              "SELECT Id, Codice, Descrizione, Quota, Note FROM Soci WHERE Anno = ? ORDER BY Codice");
    ASSERT_EQ(sql.parametri.size(), 1);
    EXPECT_EQ(sql.parametri[0].CLng(), 2024);
    EXPECT_EQ(f->corInput[0]->property("Caption").toString(), "Dati del socio");
    EXPECT_EQ(c->ButtonOK()->property("Tag").toString(), "&Conferma");
    EXPECT_EQ(f->dbgElenco->property("Tag").toString(), "Elenco dei soci");

    EXPECT_EQ(c->Visualizza(), 3);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->dbgElenco->isVisible());
    EXPECT_EQ(righe(f), (QStringList{"Rossi Mario", "Bianchi Anna", "Verdi Luca"}));  // 2023 left out
    EXPECT_EQ(f->dbgElenco->model()->headerData(2, Qt::Horizontal).toString(), "Quota");
    EXPECT_EQ(f->dbgElenco->model()->index(0, 2).data().toString(), "1.500,50");
    EXPECT_EQ(rigaCorrente(f), "Verdi Luca");  // the setup leaves the list on its last row
    EXPECT_EQ(c->TitoloScheda()->text(), "Elenco dei soci");
    EXPECT_FALSE(c->ButtonOK()->isVisible());  // a window with input cards opens records from the list
    EXPECT_EQ(c->ButtonANNULLA()->text(), "&Chiudi");
    EXPECT_EQ(f->eventi.mid(0, 2), (QStringList{"InizializzaForm", "InizializzaInput"}));

    // Macros and variables at the setup (no view yet), then the list view and its macros.
    EXPECT_EQ(pagina->messaggi,
              (QStringList{"macroqdElenco:False", "macroqdInput1:False", "macroqdInput2:False",
                           "varAnno:2024", "EditModeOFF", "macroqdElenco:True", "macroqdInput1:False",
                           "macroqdInput2:False", "varAnno:2024"}));
}

TEST_F(CorniceScheda, OrdineRicercaEFiltroDallaPagina) {
    auto* f = Apri();
    comando("#CMD:Ordine2");
    EXPECT_EQ(f->qdExplorerBar1->OrdineCorrente(), "Descrizione, Codice");
    EXPECT_EQ(righe(f), (QStringList{"Bianchi Anna", "Rossi Mario", "Verdi Luca"}));
    EXPECT_EQ(rigaCorrente(f), "Bianchi Anna");

    pagina->Digita("txtRicerca", "r");
    QCoreApplication::processEvents();
    EXPECT_EQ(rigaCorrente(f), "Rossi Mario");
    EXPECT_EQ(pagina->fuoco, "txtRicerca");  // the user goes on typing
    const int query = tabella->query.size();
    EXPECT_EQ(f->qdExplorerBar1->AvvisoRicerca(), "");
    // A text no row begins with: the row after it; past every row, the last row, and the balloon
    // says so.
    pagina->Digita("txtRicerca", "rz");
    QCoreApplication::processEvents();
    EXPECT_EQ(rigaCorrente(f), "Verdi Luca");
    EXPECT_EQ(f->qdExplorerBar1->AvvisoRicerca(), "");
    pagina->Digita("txtRicerca", "b");
    QCoreApplication::processEvents();
    ASSERT_EQ(rigaCorrente(f), "Bianchi Anna");
    pagina->Digita("txtRicerca", "zz");
    QCoreApplication::processEvents();
    EXPECT_EQ(rigaCorrente(f), "Verdi Luca");
    EXPECT_EQ(f->qdExplorerBar1->AvvisoRicerca(),
              "Nessuna riga dell'elenco inizia con \"zz\" né viene dopo: l'elenco va all'ultima riga.");
    EXPECT_EQ(tabella->query.size(), query);  // a search does not requery

    pagina->Digita("txtRicerca", "AN");
    pagina->Spunta("chkFiltro", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(righe(f), QStringList{"Bianchi Anna"});
    EXPECT_TRUE(tabella->query.last().contains("WHERE Instr(Descrizione,?) AND Anno = ?"));

    pagina->Spunta("chkFiltro", false);
    QCoreApplication::processEvents();
    EXPECT_EQ(righe(f).size(), 3);
    EXPECT_EQ(rigaCorrente(f), "Bianchi Anna");  // at or after "AN"

    // A search text with a quote stays a value; a filter no row passes leaves the list as it
    // was and says so.
    pagina->Digita("txtRicerca", "O'B");
    pagina->Spunta("chkFiltro", true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        tabella->query.value(tabella->query.size() - 2).contains("WHERE Instr(Descrizione,?) AND Anno = ?"))
        << tabella->query.value(tabella->query.size() - 2).toStdString();
    EXPECT_EQ(righe(f), (QStringList{"Bianchi Anna", "Rossi Mario", "Verdi Luca"}));
    EXPECT_EQ(f->qdExplorerBar1->AvvisoRicerca(),
              "Nessuna riga dell'elenco contiene \"O'B\": l'elenco resta com'era.");
    EXPECT_EQ(messaggi.size(), 0u);
}

// Enter and Escape typed in the search box of the side menu: Enter picks the row the text finds
// (nothing for an empty box or a text nothing answers); Escape puts the list back where it stood
// before the search box took the focus, and then closes as anywhere else.
TEST_F(CorniceScheda, InvioEdEscNellaCasellaDiRicerca) {
    auto* f = Apri();
    // A widget in the side panel stands for the page, where the keys are typed.
    auto* lato = new QWidget(f->qdExplorerBar1->PannelloMenu());
    pagina->vista = lato;
    const auto tasto = [&](Qt::Key k) {
        QTest::keyClick(lato, k);
        QCoreApplication::processEvents();
    };
    comando("#CMD:Ordine2");       // by name
    comando("#CMD:RicercaFocus");  // the page's box got the focus back from the frame
    EXPECT_EQ(pagina->fuoco, "txtRicerca");
    // The user clicks a row, then the search box.
    comando("#CMD:RicercaBlur");
    f->qdExplorerBar1->PosizionaRecord(3);
    ASSERT_EQ(rigaCorrente(f), "Verdi Luca");
    pagina->fuoco = "txtRicerca";
    comando("#CMD:RicercaFocus");
    EXPECT_EQ(rigaCorrente(f), "Bianchi Anna") << "the box's focus takes the list to its first row";
    EXPECT_EQ(pagina->fuoco, "txtRicerca");

    // Escape after a search: the row of before, an empty box, the window open.
    pagina->Digita("txtRicerca", "ross");
    QCoreApplication::processEvents();
    ASSERT_EQ(rigaCorrente(f), "Rossi Mario");
    tasto(Qt::Key_Escape);
    EXPECT_EQ(rigaCorrente(f), "Verdi Luca");
    EXPECT_EQ(pagina->Valore("txtRicerca"), "");
    // The release of Escape comes from the page as a search of the text put back: the list stays.
    pagina->Digita("txtRicerca", "");
    QCoreApplication::processEvents();
    EXPECT_EQ(rigaCorrente(f), "Verdi Luca");
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->eventi.filter("SchedaCarica").isEmpty());

    // Enter with an empty box and with a text past every row: no record opens.
    tasto(Qt::Key_Return);
    pagina->ImpostaValore("txtRicerca", "zz");  // typed, its search not yet arrived
    tasto(Qt::Key_Return);
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 3);
    EXPECT_EQ(rigaCorrente(f), "Verdi Luca");
    EXPECT_EQ(f->qdExplorerBar1->AvvisoRicerca(),
              "Nessuna riga dell'elenco inizia con \"zz\" né viene dopo: l'elenco va all'ultima riga.");
    // Enter with a text a row begins with opens that row, even before its search has come.
    pagina->ImpostaValore("txtRicerca", "bia");
    tasto(Qt::Key_Return);
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 2);
    EXPECT_EQ(f->qdExplorerBar1->IDRecord(), 2);
    EXPECT_EQ(f->txtDescrizione->text(), "Bianchi Anna");

    // Back on the list, with nothing searched since the box took the focus, Escape closes.
    QTest::mouseClick(f->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
    ASSERT_TRUE(attendi([f] { return f->qdExplorerBar1->Visualizza() == 3; }));
    QPointer<frmProvaSoci> aperta(f);
    comando("#CMD:RicercaBlur");
    comando("#CMD:RicercaFocus");
    tasto(Qt::Key_Escape);
    EXPECT_TRUE(attendi([&] { return !aperta || !aperta->isVisible(); }));
}

TEST_F(CorniceScheda, NuovoRecordValidatoConfermatoEInElenco) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    pagina->messaggi.clear();
    comando("#CMD:Aggiungi");
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(c->SchedaInput(), 0);
    EXPECT_EQ(c->IDRecord(), 0);
    EXPECT_TRUE(c->TitoloFinestra()->text().contains("Nuovo inserimento"));
    EXPECT_EQ(c->ButtonOK()->text(), "&Conferma");
    EXPECT_EQ(c->ButtonANNULLA()->text(), "&Annulla");
    EXPECT_EQ(f->txtQuota->text(), "0");                        // the window's default, not a change
    EXPECT_EQ(QApplication::focusWidget(), f->txtDescrizione);  // the field tagged "*"
    const QStringList macro{"macroqdElenco:False", "macroqdInput1:True", "macroqdInput2:False",
                            "varAnno:2024"};
    EXPECT_EQ(pagina->messaggi,
              (QStringList{"InsertMode", "EditMode1"} + macro + macro));  // the card, then the command

    // The required code is missing: the field's own check stops the save.
    QTest::keyClicks(f->txtDescrizione, "Gialli Ugo");
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_EQ(messaggi[0].testo, "Il codice del socio è obbligatorio.");
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_FALSE(f->eventi.join("|").contains("SchedaConferma"));

    QTest::keyClicks(f->txtCodice, "50");
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(f->eventi.contains("SchedaConferma 0"));
    ASSERT_NE(tabella->Riga(5), nullptr);
    EXPECT_EQ(tabella->Riga(5)->value("descrizione").CStr(), "Gialli Ugo");
    // A new record repeats: an empty card for the next one.
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(f->txtCodice->text(), "");
    QTest::mouseClick(c->ButtonANNULLA(), Qt::LeftButton);  // nothing typed: no question
    EXPECT_EQ(c->Visualizza(), 3);
    EXPECT_EQ(righe(f), (QStringList{"Rossi Mario", "Bianchi Anna", "Verdi Luca", "Gialli Ugo"}));
    EXPECT_EQ(messaggi.size(), 1u);
}

TEST_F(CorniceScheda, SchedaCambiataChiedeSeSalvare) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    f->dbgElenco->setCurrentIndex(f->dbgElenco->model()->index(1, 0));
    QTest::keyClick(f->dbgElenco, Qt::Key_Return);  // opens the current row on card 0
    ASSERT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(c->IDRecord(), 2);
    EXPECT_EQ(f->txtDescrizione->text(), "Bianchi Anna");
    EXPECT_TRUE(c->TitoloFinestra()->text().contains("20 - Bianchi Anna"));
    EXPECT_TRUE(f->eventi.contains("SchedaCarica 2 1"));

    QTest::keyClicks(f->txtDescrizione, " Maria");
    risposte = {vb::vbCancel};
    QTest::mouseClick(c->ButtonANNULLA(), Qt::LeftButton);
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_EQ(messaggi[0].testo, kDomanda);
    EXPECT_EQ(messaggi[0].stile, vb::vbYesNoCancel | vb::vbQuestion);
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(f->txtDescrizione->text(), "Bianchi Anna Maria");

    risposte = {vb::vbNo};
    QTest::keyClick(f->txtDescrizione, Qt::Key_Escape);
    EXPECT_EQ(messaggi.size(), 2u);
    EXPECT_EQ(c->Visualizza(), 3);
    EXPECT_EQ(tabella->Riga(2)->value("descrizione").CStr(), "Bianchi Anna");

    // Yes saves, and the list stands on the saved record.
    comando("#CMD:Modifica");
    QTest::keyClicks(f->txtDescrizione, "!");
    risposte = {vb::vbYes};
    const QPointer<frmProvaSoci> finestra(f);  // the command closes the window, which deletes itself
    comando("#MNU:Prospetti_3");
    EXPECT_EQ(tabella->Riga(2)->value("descrizione").CStr(), "Bianchi Anna!");
    EXPECT_EQ(shell.comandi, QStringList{"Prospetti 3"});
    EXPECT_TRUE(attendi([&] { return !finestra || !finestra->isVisible(); }));
}

TEST_F(CorniceScheda, SalvataggioFallitoTieneLaSchedaAperta) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    f->salvataggioFallisce = true;
    comando("#CMD:Aggiungi");
    QTest::keyClicks(f->txtCodice, "60");
    QTest::keyClicks(f->txtDescrizione, "Blu Ada");
    const int query = tabella->query.size();
    QTest::keyClick(f->txtDescrizione, Qt::Key_F10);
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_TRUE(messaggi[0].testo.contains("NON effettuato"));
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(f->txtCodice->text(), "60");
    EXPECT_EQ(f->txtDescrizione->text(), "Blu Ada");
    EXPECT_EQ(tabella->query.size(), query);
    EXPECT_TRUE(c->ButtonOK()->isEnabled());  // the frame is unlocked again

    // Leaving now still knows the card holds unsaved data.
    risposte = {vb::vbCancel};
    QTest::mouseClick(c->ButtonANNULLA(), Qt::LeftButton);
    EXPECT_EQ(messaggi.back().testo, kDomanda);
    EXPECT_EQ(c->Visualizza(), 2);
}

TEST_F(CorniceScheda, EliminazioneChiedeERimuoveLaRiga) {
    auto* f = Apri();
    f->dbgElenco->setCurrentIndex(f->dbgElenco->model()->index(0, 0));
    risposte = {vb::vbNo};
    comando("#CMD:Elimina");
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_EQ(messaggi[0].testo, "Eliminare il socio Rossi Mario?");
    EXPECT_EQ(righe(f).size(), 3);

    risposte = {vb::vbYes};
    comando("#CMD:Elimina");
    EXPECT_EQ(righe(f), (QStringList{"Bianchi Anna", "Verdi Luca"}));
    EXPECT_EQ(rigaCorrente(f), "Bianchi Anna");  // the row that followed

    // The last row: the new last row becomes current.
    f->dbgElenco->setCurrentIndex(f->dbgElenco->model()->index(1, 0));
    risposte = {vb::vbYes};
    comando("#CMD:Elimina");
    EXPECT_EQ(righe(f), QStringList{"Bianchi Anna"});
    EXPECT_EQ(rigaCorrente(f), "Bianchi Anna");
}

TEST_F(CorniceScheda, CatenaDelleFinestre) {
    auto* a = Apri();
    EXPECT_FALSE(principale.isEnabled());
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(a->qdExplorerBar1->GlifoMinimizza()->isVisibleTo(a) ==
                false);  // the window has its control box
    auto* b = Apri();
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(RegistroFinestre::Conteggio(), 3);

    b->close();
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(principale.isEnabled());
    a->close();
    EXPECT_TRUE(principale.isEnabled());
    EXPECT_EQ(RegistroFinestre::Conteggio(), 1);
}

TEST_F(CorniceScheda, ComandoDiMenuCheNonApreFinestreRiabilitaLaPrecedente) {
    // Each command closes the window it comes from, which deletes itself.
    const QPointer<frmProvaSoci> a = Apri();
    ASSERT_FALSE(principale.isEnabled());
    comando("#MNU:Calcolatrice");
    EXPECT_EQ(shell.comandi, QStringList{"Calcolatrice 0"});
    EXPECT_TRUE(attendi([&] { return !a || !a->isVisible(); }));
    EXPECT_TRUE(principale.isEnabled());

    // A command that opens a window leaves the earlier window to it.
    const QPointer<frmProvaSoci> b = Apri();
    ASSERT_FALSE(principale.isEnabled());
    frmProvaSoci* c = nullptr;
    shell.azione = [&] { c = Apri(); };
    comando("#MNU:ApriAltra");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(attendi([&] { return !b || !b->isVisible(); }));
    EXPECT_FALSE(principale.isEnabled());
    c->close();
    EXPECT_TRUE(principale.isEnabled());
}

TEST_F(CorniceScheda, ComandiDelTitolo) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    f->eventi.clear();
    comando("#cmd:Modifica");
    EXPECT_TRUE(f->eventi.contains("MenuComando 2 Modifica 0"));
    EXPECT_EQ(c->Visualizza(), 2);
    comando("#CMD:Scheda2");
    EXPECT_EQ(c->SchedaInput(), 1);
    EXPECT_EQ(pagina->messaggi.filter("EditMode").last(), "EditMode2");
    comando("#CMD:modifica");  // command words are exact: only the window hears it
    EXPECT_EQ(c->SchedaInput(), 1);

    comando("#WEB:https://example.org/guida");
    comando("#WEB:file:///etc/passwd");
    comando("#WEB:/usr/bin/xterm");
    EXPECT_EQ(indirizzi, QStringList{"https://example.org/guida"});

    // Print card from the input card, closed back onto it.
    comando("#CMD:Stampa1");
    EXPECT_EQ(c->Visualizza(), 4);
    EXPECT_EQ(c->ButtonOK()->text(), "&Stampa");
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(f->stampe, 1);
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(c->SchedaInput(), 1);
}

TEST_F(CorniceScheda, PaginaConDifettiChiudeLaFinestra) {
    const struct {
        QString togli;
        QString elemento;
        QString valore;
        QString atteso;
    } casi[] = {{"TotaleSchedeStampa", "", "", "TotaleSchedeStampa"},
                {"", "TotaleMacro", "300", "TotaleMacro"},
                {"", "SqlWhere", "Anno = [Esercizio]", "[Esercizio]"},
                {"txtInterfaceVB", "", "", "txtInterfaceVB"}};
    for (const auto& caso : casi) {
        togliere = caso.togli.isEmpty() ? QStringList{} : QStringList{caso.togli};
        cambiare.clear();
        if (!caso.elemento.isEmpty()) cambiare[caso.elemento] = caso.valore;
        messaggi.clear();
        auto* f = new frmProvaSoci(tabella);
        f->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmProvaSoci> guardia(f);
        f->show();
        EXPECT_TRUE(attendi([&] { return guardia.isNull(); })) << caso.atteso.toStdString();
        ASSERT_EQ(messaggi.size(), 1u) << caso.atteso.toStdString();
        EXPECT_TRUE(messaggi[0].testo.contains("mnuProvaSoci.HTM")) << messaggi[0].testo.toStdString();
        EXPECT_TRUE(messaggi[0].testo.contains(caso.atteso)) << messaggi[0].testo.toStdString();
        EXPECT_EQ(messaggi[0].stile, vb::vbCritical);
        EXPECT_TRUE(principale.isEnabled());
    }
    // The program goes on: a sound page opens as usual.
    togliere.clear();
    cambiare.clear();
    auto* f = Apri();
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 3);
}

TEST_F(CorniceScheda, PaginaPresaDalPacchettoDellePagine) {
    // No page in the Menu folder: it comes from the page package, with the stylesheet, and
    // of the pages only the window's own; once loaded, the extracted page and stylesheet go.
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    const QString programma = qdExplorerBar::CartellaProgramma();
    const QString sorgenti = cartella.file("pacchetto/");
    QDir().mkpath(sorgenti);
    QFile::rename(programma + "Menu/mnuProvaSoci.HTM", sorgenti + "mnuProvaSoci.HTM");
    QFile::rename(programma + "Menu/menu.css", sorgenti + "menu.css");
    cartella.scrivi("pacchetto/mnuAltra.HTM", "<html/>");
    cartella.scrivi("pacchetto/freccia.gif", "GIF89a");
    ASSERT_EQ(QProcess::execute("zip",
                                {"-q", "-j", programma + "Corvane.dll", sorgenti + "mnuProvaSoci.HTM",
                                 sorgenti + "menu.css", sorgenti + "mnuAltra.HTM", sorgenti + "freccia.gif"}),
              0);
    auto* f = Apri();
    const QString estratta = f->qdExplorerBar1->PercorsoPagina();
    EXPECT_TRUE(estratta.endsWith("/corvane/Corvane/mnuProvaSoci.HTM")) << estratta.toStdString();
    EXPECT_EQ(f->qdExplorerBar1->NumeroSchedeInput(), 2);
    const QDir dove = QFileInfo(estratta).dir();
    EXPECT_FALSE(QFile::exists(estratta));
    EXPECT_FALSE(dove.exists("menu.css"));
    EXPECT_FALSE(dove.exists("mnuAltra.HTM"));
    EXPECT_TRUE(dove.exists("freccia.gif"));
    EXPECT_EQ(QFileInfo(dove.absolutePath() + "/..").permissions() &
                  (QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(CorniceScheda, TastiDellaScheda) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    QTest::keyClick(f->dbgElenco, Qt::Key_PageDown);  // the list: not a card key
    EXPECT_EQ(c->Visualizza(), 3);
    f->dbgElenco->setCurrentIndex(f->dbgElenco->model()->index(0, 0));
    QTest::keyClick(f->dbgElenco, Qt::Key_Return);
    ASSERT_EQ(c->Visualizza(), 2);
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown);
    EXPECT_EQ(c->SchedaInput(), 1);
    EXPECT_EQ(pagina->messaggi.filter("EditMode").last(), "EditMode2");
    QTest::keyClick(f->txtNote, Qt::Key_PageDown);  // the last card
    EXPECT_EQ(c->SchedaInput(), 1);
    QTest::keyClick(f->txtNote, Qt::Key_PageUp);
    EXPECT_EQ(c->SchedaInput(), 0);
    f->corInput[1]->setEnabled(false);  // a disabled card is not reached
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown);
    EXPECT_EQ(c->SchedaInput(), 0);
    f->corInput[1]->setEnabled(true);

    // Ctrl+Page Down: the next record, up to the last.
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(c->IDRecord(), 2);
    EXPECT_EQ(f->txtDescrizione->text(), "Bianchi Anna");
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(c->IDRecord(), 3);
    EXPECT_EQ(f->txtDescrizione->text(), "Verdi Luca");
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(c->IDRecord(), 2);

    // Esc once left to the window, the second time it cancels.
    c->DisabilitaTastoESC = true;
    QTest::keyClick(f->txtDescrizione, Qt::Key_Escape);
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_FALSE(c->DisabilitaTastoESC);
    QTest::keyClick(f->txtDescrizione, Qt::Key_Escape);
    EXPECT_EQ(c->Visualizza(), 3);

    // Insert in the list starts a new record (the page has "mnuAggiungi").
    QTest::keyClick(f->dbgElenco, Qt::Key_Insert);
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(c->IDRecord(), 0);
    QTest::keyClick(f->txtDescrizione, Qt::Key_Escape);

    // F8 in the list asks the page for the print card, F8 on it prints.
    QTest::keyClick(f->dbgElenco, Qt::Key_F8);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->Visualizza(), 4);
    EXPECT_TRUE(f->corStampa0->isVisible());
    QTest::keyClick(f->corStampa0, Qt::Key_F8);
    EXPECT_EQ(f->stampe, 1);
    EXPECT_EQ(c->Visualizza(), 3);
    EXPECT_TRUE(messaggi.empty());
}

TEST_F(CorniceScheda, ProprietaERichiesteDiRecord) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    const int prima = f->eventi.filter("SchedaVisualizza").size();
    c->Visualizza(3);  // the same view again shows nothing
    EXPECT_EQ(f->eventi.filter("SchedaVisualizza").size(), prima);
    c->SchedaInput(1);  // not on an input card: nothing
    EXPECT_EQ(c->SchedaInput(), 255);
    c->Visualizza(5);
    EXPECT_EQ(c->Visualizza(), 5);
    EXPECT_EQ(f->eventi.filter("SchedaVisualizza").size(), prima);
    c->Visualizza(3);

    c->ModificaScheda(2);
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_EQ(c->IDRecord(), 2);
    c->SchedaInput(7);  // past the cards: nothing
    EXPECT_EQ(c->SchedaInput(), 0);
    c->ModificaScheda(99);  // an Id not in the list: a new record
    EXPECT_EQ(c->IDRecord(), 0);
    EXPECT_TRUE(c->TitoloFinestra()->text().contains("Nuovo inserimento"));

    // A window asked for one new record before its page was read closes after the confirm.
    auto* g = new frmProvaSoci(tabella);
    g->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmProvaSoci> guardia(g);
    g->qdExplorerBar1->AggiungiScheda(true);
    g->show();
    ASSERT_TRUE(attendi([g] { return g->qdExplorerBar1->Visualizza() == 2; }));
    EXPECT_EQ(g->qdExplorerBar1->IDRecord(), 0);
    QTest::keyClicks(g->txtCodice, "70");
    QTest::keyClicks(g->txtDescrizione, "Rosa Eva");
    QTest::mouseClick(g->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(attendi([&] { return guardia.isNull(); }));
    EXPECT_NE(tabella->Riga(5), nullptr);
}

TEST_F(CorniceScheda, RicercaRestituisceCodiceEDescrizione) {
    QWidget chiamante;
    auto* codice = new QLineEdit(&chiamante);
    auto* prossimo = new QLineEdit(&chiamante);
    auto* descrizione = new QLabel(&chiamante);
    chiamante.show();
    codice->setText("20");
    codice->setFocus();

    auto* f = new frmProvaSoci(tabella);
    f->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(0, [&] {
        attendi([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; });
        attendi([f] { return f->qdExplorerBar1->OrdineCorrente() == "Codice"; }, 500);
        QCoreApplication::processEvents();
        EXPECT_EQ(f->dbgElenco->model()->index(f->dbgElenco->currentIndex().row(), 1).data().toString(),
                  "Bianchi Anna");
        EXPECT_EQ(f->qdExplorerBar1->ButtonOK()->text(), "&Seleziona");
        QTest::keyClick(f->dbgElenco, Qt::Key_Return);
    });
    const long id = f->qdExplorerBar1->Ricerca(1, codice, descrizione);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(codice->text(), "20");  // the code without its padding
    EXPECT_EQ(descrizione->text(), "Bianchi Anna");
    EXPECT_FALSE(descrizione->isHidden());
    EXPECT_EQ(chiamante.focusWidget(), prossimo);  // the Tab after the choice
    EXPECT_TRUE(f->eventi.contains("ElencoSeleziona"));

    // Cancelling gives 0, hides the description and gives the focus back to the code.
    auto* g = new frmProvaSoci(tabella);
    g->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(0, [&] {
        attendi([g] { return g->qdExplorerBar1->NumeroSchedeInput() != 255; });
        QTest::keyClick(g->dbgElenco, Qt::Key_Escape);
    });
    EXPECT_EQ(g->qdExplorerBar1->Ricerca(1, codice, descrizione), 0);
    EXPECT_TRUE(descrizione->isHidden());
    EXPECT_EQ(codice->text(), "20");
    EXPECT_EQ(chiamante.focusWidget(), codice);
}

TEST_F(CorniceScheda, SchedaDiDettaglioBloccaLaCornice) {
    cambiare["PulsantiSchedaInput2"] = "3*";
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    ASSERT_NE(c->ButtonSchedaInterna(), nullptr);
    c->ModificaScheda(1);
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown);
    ASSERT_EQ(c->SchedaInput(), 1);
    auto* striscia = c->ButtonSchedaInterna();
    EXPECT_TRUE(striscia->isVisible());
    EXPECT_EQ(striscia->parentWidget(), f->corInput[1]);
    EXPECT_GE(striscia->y(), f->grdInput1->geometry().bottom());

    QTest::mouseClick(striscia->Pulsante(0), Qt::LeftButton);
    EXPECT_TRUE(f->eventi.contains("SchedaInternaVisualizza 1 1"));
    EXPECT_EQ(c->SchedaInternaAperta(), 2);
    EXPECT_FALSE(c->Enabled());
    EXPECT_EQ(c->GlifoChiudi()->property("Picture").toInt(), 1);
    EXPECT_EQ(c->GlifoMinimizza()->property("Picture").toInt(), 3);
    EXPECT_TRUE(f->corScheda1->isVisible());
    EXPECT_FALSE(striscia->Pulsante(0)->isEnabled());

    f->rigaRifiutata = true;  // the row cannot be saved: the detail card stays
    QTest::keyClick(f->corScheda1, Qt::Key_F10);
    EXPECT_TRUE(f->eventi.contains("SchedaInternaConferma 1 2"));
    EXPECT_EQ(c->SchedaInternaAperta(), 2);
    f->rigaRifiutata = false;
    QTest::keyClick(f->corScheda1, Qt::Key_F10);
    EXPECT_EQ(c->SchedaInternaAperta(), 0);
    EXPECT_TRUE(c->Enabled());
    EXPECT_EQ(c->GlifoChiudi()->property("Picture").toInt(), 2);
    EXPECT_FALSE(f->corScheda1->isVisible());
    EXPECT_EQ(c->Visualizza(), 2);  // still on the input card
}

TEST_F(CorniceScheda, LayoutETitoloDellaFinestra) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    // 800 x 520 pixels: 12000 x 7800 twips at 15 twips a pixel.
    EXPECT_EQ(c->geometry(), QRect(0, 0, 800, 520));
    EXPECT_EQ(c->ButtonOK()->geometry(), QRect(638, 486, 73, 25));       // left 9570, top 7290
    EXPECT_EQ(c->ButtonANNULLA()->geometry(), QRect(718, 486, 73, 25));  // left 10770
    EXPECT_EQ(c->findChild<QPushButton*>("cmdButton2")->geometry().topLeft(), QPoint(236, 486));
    EXPECT_EQ(f->dbgElenco->geometry().topLeft(), QPoint(236, 73));  // 3535, 1090
    EXPECT_EQ(f->dbgElenco->width(), 555);                           // 12000 - 3400 - 270
    EXPECT_EQ(c->PannelloMenu()->geometry(), QRect(0, 0, 227, 520));
    EXPECT_TRUE(c->GlifoChiudi()->isHidden());  // the window has its own control box
    EXPECT_EQ(c->TitoloFinestra()->width(), 573);

    // A short title: two spaces before it, centred in the strip's height and never above its top
    // edge (a label raised by a line cuts the top of the letters).
    c->Intestazione("Soci & Quote");
    EXPECT_EQ(c->TitoloFinestra()->text(), "  Soci & Quote");
    EXPECT_EQ(c->TitoloFinestra()->geometry(), QRect(227, 0, 573, 32));
    EXPECT_TRUE(c->TitoloFinestra()->alignment() & Qt::AlignVCenter);
    EXPECT_LE(c->TitoloFinestra()->sizeHint().height(), 32);
    const QString lungo(200, u'M');
    c->Intestazione(lungo);
    EXPECT_EQ(c->TitoloFinestra()->text(), lungo);

    c->MostraTitoliScheda(false);
    EXPECT_EQ(f->dbgElenco->geometry().top(), 48);  // 375 twips higher
    EXPECT_TRUE(c->TitoloScheda()->isHidden());

    // A window without a control box shows both glyphs when it is the only data window.
    f->setProperty("ControlBox", false);
    c->DisponiControlli();
    EXPECT_FALSE(c->GlifoChiudi()->isHidden());
    EXPECT_FALSE(c->GlifoMinimizza()->isHidden());
    EXPECT_EQ(c->TitoloFinestra()->width(), 529);  // 12000 - 3400 - 670 twips: room for the glyphs
}

TEST_F(CorniceScheda, RichiestaInAttesaDellaConfigurazione) {
    // A caller asking for a record with -1 waits, the events running, until the window's
    // setup has run; then the window stays on its list.
    auto* f = new frmProvaSoci(tabella);
    f->setAttribute(Qt::WA_DeleteOnClose);
    finestre << f;
    f->show();
    ASSERT_EQ(f->qdExplorerBar1->NumeroSchedeInput(), 255);
    f->qdExplorerBar1->ModificaScheda(-1, 1, true);
    EXPECT_NE(f->qdExplorerBar1->NumeroSchedeInput(), 255);
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 0);  // the view is not changed by the release
}

TEST_F(CorniceScheda, RegolaDelCampoNellaConvalida) {
    // The code field verifies its code against an archive: a code that is not there stops
    // the save with the rule's message, marks the label and keeps the focus on the field.
    const QString percorso = cartella.file("Regole.mdb");
    ASSERT_TRUE(db::Connessione::CreaArchivio(percorso, "chiave"));
    auto archivio = db::Connessione::Apri(percorso, "chiave");
    archivio->EseguiNativo("CREATE TABLE TipoSocio (Codice INTEGER, Descrizione TEXT(40))");
    archivio->EseguiNativo("INSERT INTO TipoSocio VALUES (50, 'Socio fondatore')");
    qdGestioneTabelle::ConnessioniAperte().Aggiungi("dbRegole", archivio);
    const auto fine = qScopeGuard([] { qdGestioneTabelle::ConnessioniAperte().Rimuovi("dbRegole"); });

    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    auto* etichetta = new QLabel(f->corInput[0]);
    etichetta->setGeometry(140, 10, 100, 22);
    c->aDati(0)->Descrizione("Codice socio");
    c->aDati(0)->ParametriVari({"VerificaCodice", "dbRegole",
                                "SELECT Descrizione FROM TipoSocio WHERE Codice=@VALORE",
                                qdScheda::Posizione(etichetta), "Descrizione"});
    comando("#CMD:Aggiungi");
    EXPECT_TRUE(etichetta->isHidden());  // the cleared card runs the rule: no code, no label
    QTest::keyClicks(f->txtDescrizione, "Gialli Ugo");
    QTest::keyClicks(f->txtCodice, "7");
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    ASSERT_EQ(testiMessaggi(), QStringList{"Codice socio inesistente!"});
    EXPECT_EQ(messaggi[0].stile, vb::vbExclamation);
    EXPECT_EQ(etichetta->text(), "**** Codice socio inesistente! ****");
    EXPECT_EQ(QApplication::focusWidget(), f->txtCodice);
    EXPECT_FALSE(f->eventi.join("|").contains("SchedaConferma"));

    f->txtCodice->setText("50");
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(f->eventi.contains("SchedaConferma 0"));
    EXPECT_TRUE(etichetta->isHidden());  // the next new card was cleared
    EXPECT_EQ(testiMessaggi().size(), 1);

    // A rule naming a global variable that does not exist: the field is refused with a
    // message that says why.
    c->aDati(0)->ParametriVari({"VerificaCodice", "dbRegole",
                                "SELECT Descrizione FROM TipoSocio WHERE Codice=@VALORE AND [Manca]=1",
                                qdScheda::Posizione(etichetta), "Descrizione"});
    QTest::keyClicks(f->txtDescrizione, "Neri Ada");
    QTest::keyClicks(f->txtCodice, "50");
    const int salvati = f->eventi.count("SchedaConferma 0");
    QTest::mouseClick(c->ButtonOK(), Qt::LeftButton);
    ASSERT_EQ(testiMessaggi().size(), 2);
    EXPECT_TRUE(testiMessaggi().last().contains("[Manca]"));
    EXPECT_EQ(f->eventi.count("SchedaConferma 0"), salvati);
}

TEST_F(CorniceScheda, GrigliaInternaNellaCornice) {
    // The notes card's inner grid with its button strip: the frame is off while a cell is
    // open, the Escape of the cell ends the row and leaves the card, and a new row comes once
    // from the strip's add button and once from the Insert key.
    cambiare["PulsantiSchedaInput2"] = "3";
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    auto* g = f->grdInput1;
    c->ModificaScheda(1);
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown);
    ASSERT_EQ(c->SchedaInput(), 1);
    const auto scorri = [] {
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    };
    EXPECT_EQ(g->TextMatrix(1, 2), "100");  // the number display of the amounts
    g->setFocus();
    g->Row(1);
    QTest::keyClick(g, Qt::Key_Return);
    scorri();
    ASSERT_TRUE(f->grigliaQuote->EditorVisibile());
    EXPECT_FALSE(c->Enabled());
    QTest::keyClicks(f->grigliaQuote->Editor(), "12,5");
    QTest::keyClick(f->grigliaQuote->Editor(), Qt::Key_Return);
    scorri();
    QTest::keyClicks(f->grigliaQuote->Editor(), "seconda rata");
    QTest::keyClick(f->grigliaQuote->Editor(), Qt::Key_Return);
    scorri();
    EXPECT_FALSE(f->grigliaQuote->EditorVisibile());
    EXPECT_TRUE(c->Enabled());
    EXPECT_EQ(g->TextMatrix(1, 2), "12,5");
    EXPECT_EQ(g->ValueMatrix(1, 2).grezzo(), 125000);
    EXPECT_EQ(g->TextMatrix(2, 2), "200,0");  // the column took the new amount's decimal
    EXPECT_EQ(g->TextMatrix(1, 4), "seconda rata");
    EXPECT_TRUE(f->eventi.contains("CellaConferma 1 2 12,5 12,5"));
    EXPECT_TRUE(f->eventi.contains("RigaFineInput 1"));

    g->setFocus();
    g->Row(2);
    QTest::keyClick(g, Qt::Key_Return);
    scorri();
    QTest::keyClick(f->grigliaQuote->Editor(), Qt::Key_Escape);
    scorri();
    EXPECT_EQ(f->eventi.last(), "RigaFineInput 2 annullata");
    EXPECT_EQ(c->Visualizza(), 2);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(c->Enabled());

    QTest::mouseClick(c->ButtonSchedaInterna()->Pulsante(0), Qt::LeftButton);
    scorri();
    EXPECT_EQ(g->Rows(), 4);
    EXPECT_TRUE(f->grigliaQuote->NuovaRiga());
    EXPECT_TRUE(f->eventi.contains("RigaInizioInput 2 nuova"));
    QTest::keyClick(f->grigliaQuote->Editor(), Qt::Key_Escape);
    scorri();
    EXPECT_EQ(g->Rows(), 3);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Insert);
    scorri();
    EXPECT_EQ(g->Rows(), 4);
    QTest::keyClick(f->grigliaQuote->Editor(), Qt::Key_Escape);
    scorri();
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_TRUE(testiMessaggi().isEmpty());
}
