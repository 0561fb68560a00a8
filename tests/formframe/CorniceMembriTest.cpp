// The record card frame's members that windows call while they run, and what the frame
// does when its page fails: the list read again, an input card hidden, the list positioned,
// side-menu sections, the selection check, the print run, the macros of the page, the
// cancel button while a field holds a refused value, a page that does not load, the list's
// headings and dividers.
#include "CorniceProva.h"
#include "classlib/QDControls.h"
#include "formframe/CampoQDControls.h"
#include "formframe/qdMinimize.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>

TEST_F(CorniceScheda, RileggeDatabaseConLeVariabiliDiOra) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    c->PosizionaRecord(3);
    EXPECT_EQ(rigaCorrente(f), "Verdi Luca");
    c->RileggeDatabase();
    EXPECT_EQ(rigaCorrente(f), "Verdi Luca");  // still in the list: still current
    EXPECT_EQ(QApplication::focusWidget(), f->dbgElenco);

    mDittaInLinea::VariabiliGlobali().Imposta("Anno", vb::Variante(2023));
    c->RileggeDatabase();
    EXPECT_EQ(righe(f), QStringList{"Neri Paola"});
    EXPECT_EQ(c->SqlElenco().parametri.at(0).CLng(), 2023);

    // A variable the page names that no longer exists: a message, the list as it was.
    auto& v = mDittaInLinea::VariabiliGlobali();
    v.Svuota();
    v.Imposta("TabellaSoci", vb::Variante("Soci"));
    v.Imposta("CampoNote", vb::Variante("Note"));
    c->RileggeDatabase();
    EXPECT_EQ(righe(f), QStringList{"Neri Paola"});
    ASSERT_EQ(testiMessaggi().size(), 1);
    EXPECT_TRUE(testiMessaggi()[0].contains("[Anno]"));
    EXPECT_TRUE(testiMessaggi()[0].contains("mnuProvaSoci.HTM"));
}

TEST_F(CorniceScheda, PosizionaRecordESezioniDelMenu) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    EXPECT_TRUE(c->PosizionaRecord(2));
    EXPECT_EQ(rigaCorrente(f), "Bianchi Anna");
    EXPECT_FALSE(c->PosizionaRecord(4));  // of 2023: not in the list
    EXPECT_EQ(c->IDRecord(), 0);          // the list stands past its last record

    // ApriSezione on an open section and ChiudiSezione on a closed one do nothing.
    const QString aperta = pagina->StileDisplay("grpDettagli");
    c->ApriSezione("Dettagli");
    EXPECT_EQ(pagina->StileDisplay("grpDettagli"), aperta);
    c->ChiudiSezione("Dettagli");
    EXPECT_EQ(pagina->StileDisplay("grpDettagli"), "none");
    c->ChiudiSezione("Dettagli");
    EXPECT_EQ(pagina->StileDisplay("grpDettagli"), "none");
    c->ApriSezione("Dettagli");
    EXPECT_NE(pagina->StileDisplay("grpDettagli"), "none");
    c->ApriSezione("Manca");  // a page without the section: nothing, no failure
}

TEST_F(CorniceScheda, NascondiSchedaInput) {
    auto* f = Apri();
    f->qdExplorerBar1->NascondiSchedaInput(2);
    EXPECT_FALSE(f->corInput[1]->isEnabled());
    EXPECT_TRUE(f->corInput[0]->isEnabled());
    EXPECT_EQ(pagina->StileDisplay("itmONScheda2"), "none");
    EXPECT_EQ(pagina->StileDisplay("itmScheda2"), "none");
    EXPECT_NE(pagina->StileDisplay("itmONScheda1"), "none");
    EXPECT_EQ(pagina->stiliAggiunti, QStringList{"#itmScheda2{display:none!important}"});
    // The card can no longer be reached with Page Down.
    f->qdExplorerBar1->ModificaScheda(1);
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown);
    EXPECT_EQ(f->qdExplorerBar1->SchedaInput(), 0);
}

TEST_F(CorniceScheda, SelezioneRifiutataLasciaLaPaginaFuoriModifica) {
    auto* f = Apri();
    f->selezioneRifiutata = true;
    pagina->messaggi.clear();
    QTest::keyClick(f->dbgElenco, Qt::Key_Return);
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 3);
    EXPECT_TRUE(f->eventi.contains("SelezioneValidate 3 2"));
    EXPECT_EQ(pagina->messaggi.value(0), "EditModeOFF");
    f->selezioneRifiutata = false;
    QTest::keyClick(f->dbgElenco, Qt::Key_Return);
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 2);
}

TEST_F(CorniceScheda, StampaConESenzaStampante) {
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    comando("#CMD:Stampa1");
    ASSERT_EQ(c->Visualizza(), 4);
    // No printer installed: nothing is printed and nothing is said.
    stampante.clear();
    c->Conferma();
    EXPECT_EQ(f->stampe, 0);
    EXPECT_TRUE(messaggi.empty());

    // Printing while the cancel button is disabled: both buttons keep their states, the
    // glyphs stay disabled and greyed.
    stampante = "Stampante di prova";
    comando("#CMD:Stampa1");
    ASSERT_EQ(c->Visualizza(), 4);
    c->ButtonANNULLA()->setEnabled(false);
    c->Conferma();
    EXPECT_EQ(f->stampe, 1);
    EXPECT_TRUE(c->ButtonOK()->isEnabled());
    EXPECT_FALSE(c->ButtonANNULLA()->isEnabled());
    EXPECT_FALSE(c->GlifoChiudi()->isEnabled());
    EXPECT_EQ(c->GlifoChiudi()->property("Picture").toInt(), 1);
    EXPECT_EQ(c->GlifoMinimizza()->property("Picture").toInt(), 3);
    EXPECT_TRUE(c->PannelloMenu()->isEnabled());
    c->ButtonANNULLA()->setEnabled(true);
    comando("#CMD:Stampa1");
    c->Conferma();
    EXPECT_EQ(f->stampe, 2);
    EXPECT_TRUE(c->GlifoChiudi()->isEnabled());
    EXPECT_EQ(c->GlifoChiudi()->property("Picture").toInt(), 2);
    EXPECT_EQ(c->GlifoMinimizza()->property("Picture").toInt(), 4);
}

// Without a printer of the tests, the system's: a machine without printers still prints, on the
// print engine's virtual A4 (the preview and the PDF are reached from its options dialog).
TEST_F(CorniceScheda, StampaSenzaStampantiDelSistema) {
    qdExplorerBar::RegistraStampantePredefinita({});
    auto* f = Apri();
    comando("#CMD:Stampa1");
    ASSERT_EQ(f->qdExplorerBar1->Visualizza(), 4);
    f->qdExplorerBar1->Conferma();
    EXPECT_EQ(f->stampe, 1);
}

TEST_F(CorniceScheda, MacroDellaPaginaDaVariabiliGlobali) {
    cambiare["TotaleMacro"] = "3";
    cambiare["Macro1"] = "Anno_2024";
    cambiare["Macro2"] = "qdInput2";
    cambiare["Macro3"] = "Manca";
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    // The setup's refresh stops at the macro naming no global variable; the user is told once.
    EXPECT_EQ(pagina->messaggi.mid(0, 2), (QStringList{"macroAnno_2024:True", "macroqdInput2:False"}));
    ASSERT_EQ(testiMessaggi().size(), 1);
    EXPECT_TRUE(testiMessaggi()[0].contains("\"Manca\""));
    mDittaInLinea::VariabiliGlobali().Imposta("Manca", vb::Variante("sì"));
    c->ModificaScheda(1);
    QTest::keyClick(f->txtDescrizione, Qt::Key_PageDown);
    pagina->messaggi.clear();
    c->RisolviMacro();
    EXPECT_EQ(pagina->messaggi,
              (QStringList{"macroAnno_2024:True", "macroqdInput2:True", "macroManca:sì", "varAnno:2024"}));
    EXPECT_EQ(testiMessaggi().size(), 1);
    // While the page's search box has the focus nothing is sent.
    comando("#CMD:RicercaFocus");
    pagina->messaggi.clear();
    c->RisolviMacro();
    EXPECT_TRUE(pagina->messaggi.isEmpty());
}

TEST_F(CorniceScheda, AnnullaMentreUnCampoRifiutaIlValore) {
    // The code field is the class library's input field, required and checked when left.
    qdScheda::RegistraCreaCampo({});
    auto* f = Apri();
    auto* c = f->qdExplorerBar1;
    comando("#CMD:Aggiungi");
    auto* codice = dynamic_cast<qdScheda::CampoQDControls*>(c->aDati(0).get());
    ASSERT_TRUE(codice);
    codice->Campo()->Obbligatorio(true);
    codice->Campo()->Validate(true);
    f->txtCodice->setFocus();
    // Another control of the card is refused: the focus stays on the empty code.
    QTest::mouseClick(f->txtQuota, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), f->txtCodice);
    // The frame's cancel button is not: it leaves the card.
    QTest::mouseClick(c->ButtonANNULLA(), Qt::LeftButton);
    EXPECT_EQ(c->Visualizza(), 3);
}

TEST_F(CorniceScheda, PaginaCheNonSiCaricaChiudeLaFinestra) {
    paginaNonCaricata = true;
    auto* f = new frmProvaSoci(tabella);
    f->setAttribute(Qt::WA_DeleteOnClose);
    finestre << f;
    QPointer<frmProvaSoci> finestra(f);
    f->show();
    EXPECT_TRUE(attendi([&] { return !finestra; }));
    ASSERT_EQ(testiMessaggi().size(), 1);
    EXPECT_TRUE(testiMessaggi()[0].contains("mnuProvaSoci.HTM"));
    EXPECT_TRUE(testiMessaggi()[0].contains("non è riuscito"));
    EXPECT_TRUE(principale.isEnabled());

    // A page that never answers: the wait is bounded, also for a caller waiting for a record.
    paginaNonCaricata = false;
    paginaMuta = true;
    messaggi.clear();
    qdExplorerBar::ImpostaAttesaPagina(300);
    const auto ripristina = qScopeGuard([] { qdExplorerBar::ImpostaAttesaPagina(0); });
    auto* g = new frmProvaSoci(tabella);
    g->setAttribute(Qt::WA_DeleteOnClose);
    finestre << g;
    QPointer<frmProvaSoci> muta(g);
    g->show();
    QElapsedTimer t;
    t.start();
    g->qdExplorerBar1->ModificaScheda(-1, 1, true);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(attendi([&] { return !muta; }));
    ASSERT_EQ(testiMessaggi().size(), 1);
    EXPECT_TRUE(testiMessaggi()[0].contains("non si è caricata entro 1 secondi"));
}

TEST_F(CorniceScheda, IntestazioniSuDueRigheEDivisori) {
    auto* f = Apri();
    auto* intestazione = f->dbgElenco->horizontalHeader();
    EXPECT_TRUE(intestazione->defaultAlignment() & Qt::TextWordWrap);
    EXPECT_GE(intestazione->height(), 2 * QFontMetrics(intestazione->font()).lineSpacing());
    // A light grey divider on the right of every column but the last; no line between rows.
    const QImage immagine = f->dbgElenco->viewport()->grab().toImage();
    const int y = f->dbgElenco->rowViewportPosition(0) + 3;
    const auto bordoDestro = [&](int colonna) {
        return f->dbgElenco->columnViewportPosition(colonna) + f->dbgElenco->columnWidth(colonna) - 1;
    };
    const QColor grigio(192, 192, 192);
    EXPECT_EQ(immagine.pixelColor(bordoDestro(0), y), grigio);
    EXPECT_EQ(immagine.pixelColor(bordoDestro(1), y), grigio);
    EXPECT_NE(immagine.pixelColor(bordoDestro(2), y), grigio);
    EXPECT_NE(immagine.pixelColor(5, f->dbgElenco->rowViewportPosition(1) - 1), grigio);
}

TEST_F(CorniceScheda, FinestreRidotteAIcona) {
    QMainWindow principaleConBarra;
    principaleConBarra.resize(560, 400);
    principaleConBarra.statusBar()->showMessage("pronto");
    principaleConBarra.show();
    RegistroFinestre::ImpostaPrincipale(&principaleConBarra);
    const auto ripristina = qScopeGuard([this] {
        qdMinimize::SvuotaPerProve();
        qdMinimize::RegistraFinestra("frmProvaSoci", {});
        RegistroFinestre::ImpostaPrincipale(&principale);
    });
    qdMinimize::SvuotaPerProve();
    const long primo = qdMinimize::ContaMinimizzati() + 1;
    const auto riduci = [&](frmProvaSoci* f) {
        QPointer<frmProvaSoci> finestra(f);
        QTest::mouseClick(f->qdExplorerBar1->GlifoMinimizza(), Qt::LeftButton);
        EXPECT_TRUE(attendi([&] { return !finestra; }));
    };

    // From the list view, no search option checked: the option after the last (3 of 2).
    auto* f = Apri();
    f->variabiliDaTenere = {"Anno", "Manca"};
    riduci(f);
    ASSERT_EQ(qdMinimize::MinimizzatiForm().size(), 1);
    const auto r = qdMinimize::MinimizzatiForm().first();
    EXPECT_EQ(r.NomeForm, "ProvaSoci");
    EXPECT_EQ(r.Indice, primo);
    EXPECT_EQ(r.Visualizza, 3);
    EXPECT_EQ(r.Posizione, 3);
    EXPECT_EQ(r.Record, 3);
    EXPECT_EQ(r.DatiGlobali, QStringList{"Anno=2024"});  // a name that is no variable is left out

    // From an input card with a heading: the caption and the heading in parentheses.
    f = Apri();
    f->qdExplorerBar1->ModificaScheda(2);
    riduci(f);
    const auto s = qdMinimize::MinimizzatiForm().last();
    EXPECT_EQ(s.Visualizza, 2);
    EXPECT_EQ(s.Record, 2);
    EXPECT_EQ(s.Posizione, 0);
    auto* icona =
        principaleConBarra.findChild<qdMinimize::ctlMinimize*>(QString("objFormImage%1").arg(primo + 1));
    ASSERT_TRUE(icona);
    EXPECT_EQ(icona->Titolo(), "Soci (20 - Bianchi Anna)");
    riduci(Apri());
    riduci(Apri());

    // Left to right above the status bar; the fourth starts a row above (560 < 4 x 160).
    const int w = icona->width(), h = icona->height();
    const int base = principaleConBarra.height() - principaleConBarra.statusBar()->height();
    const QPoint attese[4] = {{0, base - h}, {w, base - h}, {2 * w, base - h}, {0, base - 2 * h}};
    for (int i = 0; i < 4; ++i) {
        auto* x =
            principaleConBarra.findChild<qdMinimize::ctlMinimize*>(QString("objFormImage%1").arg(primo + i));
        ASSERT_TRUE(x) << i;
        EXPECT_EQ(x->pos(), attese[i]) << i;
    }

    // A click on an icon opens the window again as it was and takes the icon away.
    qdMinimize::RegistraFinestra("frmProvaSoci", [this]() -> QWidget* {
        auto* nuova = new frmProvaSoci(tabella);
        nuova->setAttribute(Qt::WA_DeleteOnClose);
        finestre << nuova;
        return nuova;
    });
    mDittaInLinea::VariabiliGlobali().Imposta("Anno", vb::Variante(1999));
    QTest::mouseClick(
        principaleConBarra.findChild<qdMinimize::ctlMinimize*>(QString("objFormImage%1").arg(primo)),
        Qt::LeftButton);
    auto* riaperta = qobject_cast<frmProvaSoci*>(finestre.last().data());
    ASSERT_TRUE(riaperta);
    EXPECT_TRUE(attendi([&] { return riaperta->qdExplorerBar1->Visualizza() == 3; }));
    EXPECT_EQ(mDittaInLinea::VariabiliGlobali().Valore("Anno")->CLng(), 2024);
    EXPECT_EQ(rigaCorrente(riaperta), "Verdi Luca");
    EXPECT_EQ(qdMinimize::MinimizzatiForm().size(), 3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(
        principaleConBarra.findChild<qdMinimize::ctlMinimize*>(QString("objFormImage%1").arg(primo)));
    riaperta->close();
    QTest::mouseClick(
        principaleConBarra.findChild<qdMinimize::ctlMinimize*>(QString("objFormImage%1").arg(primo + 1)),
        Qt::LeftButton);
    auto* scheda = qobject_cast<frmProvaSoci*>(finestre.last().data());
    EXPECT_TRUE(attendi([&] { return scheda->qdExplorerBar1->Visualizza() == 2; }));
    EXPECT_EQ(scheda->qdExplorerBar1->IDRecord(), 2);
    EXPECT_EQ(scheda->txtDescrizione->text(), "Bianchi Anna");
}
