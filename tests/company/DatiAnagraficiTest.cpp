// The registry card driven offscreen as the user does, by the names of its controls: the load
// and the save checked with the sqlcipher shell, the sites' city line and postal address, the
// persons' checks, the attachments through the file dialog, the opening of a document and a
// save that cannot write.
#include "AmbienteSchede.h"
#include "classlib/QDControls.h"
#include "company/frmAziendaDatiAnagrafici.h"
#include "company/mAnagraficaAzienda.h"
#include "formframe/CampoQDControls.h"
#include "platform/os/Impostazioni.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace provaaziende;

class DatiAnagrafici : public SchedeAzienda {
  protected:
    void Esegui(const QString& sql) { qdGestioneTabelle::Connessione("dbEsercizio")->EseguiNativo(sql); }
    // Opens the card on its page n (0-3).
    frmAziendaDatiAnagrafici* ApriPagina(int n) {
        auto* w = Apri<frmAziendaDatiAnagrafici>();
        w->qdExplorerBar1->SchedaInput(n);
        QApplication::processEvents();
        return w;
    }
    void Scrivi(QLineEdit* casella, const QString& testo) {
        casella->setFocus();
        casella->clear();
        QTest::keyClicks(casella, testo);
    }
    // Adds a site through its inner card.
    void NuovaSede(frmAziendaDatiAnagrafici* w, const QString& tipo, const QString& indirizzo,
                   const QString& cap, const QString& comune, const QString& provincia,
                   bool recapito = false) {
        Comando("#CMD:AggiungiScheda");
        ASSERT_TRUE(w->corScheda[1]->isVisible());
        Scrivi(w->txtTipoSede, tipo);
        Scrivi(w->txtIndirizzo, indirizzo);
        Scrivi(w->txtCap, cap);
        Scrivi(w->txtComune, comune);
        Scrivi(w->txtProvincia, provincia);
        w->chkRecapito->setChecked(recapito);
        Conferma(w->qdExplorerBar1);
    }
    // The balloon a field shows.
    QString Fumetto(frmAziendaDatiAnagrafici* w, int campo) {
        auto* c = dynamic_cast<qdScheda::CampoQDControls*>(w->qdExplorerBar1->aDati(campo).get());
        return c && c->Campo()->Fumetto() ? c->Campo()->Fumetto()->TipText() : QString();
    }
    QStringList Colonna(qdGriglia::GrigliaDati* g, int c) {
        QStringList r;
        for (long i = 1; i <= g->Rows(); ++i) r << g->TextMatrix(i, c);
        return r;
    }
};

TEST_F(DatiAnagrafici, CaricaESalvaSottoControlloDelloShell) {
    Esegui(
        "INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, CAP, Comune, Provincia, RecapitoPostale) "
        "VALUES (255, 'Via Po 2', '20100', '', 'MI', 0)");
    Esegui("INSERT INTO DatiDittaPersone (Tipo, Cognome, Nome, DataNascita) VALUES (1, 'Rossi', '', NULL)");
    Esegui(
        "INSERT INTO DatiDittaPersone (Tipo, Cognome, Nome, DataNascita) "
        "VALUES (255, 'Bianchi', 'Anna', '1970-03-05 00:00:00')");
    QPointer<frmAziendaDatiAnagrafici> w = ApriPagina(0);
    EXPECT_EQ(w->txtDenominazione->text(), "DITTA DIMOSTRATIVA S.R.L.");
    EXPECT_EQ(w->txtPartitaIva->text(), "12345678903");
    // Sites by kind, a site without kind blank; the city line as the load writes it (the dash
    // also when only the province follows).
    EXPECT_EQ(Colonna(w->grdInput1, 1), (QStringList{"0", ""}));
    EXPECT_EQ(Colonna(w->grdInput1, 2),
              (QStringList{"VIA ROMA, 1\n00100 - ROMA (RM)", "Via Po 2\n20100 -  (MI)"}));
    EXPECT_EQ(Colonna(w->grdInput1, 10), (QStringList{"Sì", "No"}));
    EXPECT_EQ(Colonna(w->grdInput2, 2), (QStringList{"Rossi", "Bianchi Anna"}));
    EXPECT_EQ(Colonna(w->grdInput2, 7), (QStringList{"", "05/03/1970"}));
    EXPECT_EQ(w->nRigaSede, 2);

    Scrivi(w->txtDenominazione, "Alfa & Beta S.r.l.");
    Scrivi(w->txtCodiceFiscale, "12345678903");
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 3000)) << a.messaggi().join('\n').toStdString();
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(Uno(ArchivioAnno(),
                  "SELECT RagioneSociale || '|' || CodiceFiscale || '|' || PartitaIva FROM DatiDitta"),
              "Alfa & Beta S.r.l.|12345678903|12345678903");
    EXPECT_EQ(Sqlcipher(ArchivioAnno(),
                        "SELECT TipoSede, Indirizzo, CAP, Comune, RecapitoPostale FROM "
                        "DatiDittaSedi ORDER BY TipoSede"),
              (QStringList{"0|VIA ROMA, 1|00100|ROMA|-1", "255|Via Po 2|20100||0"}));
    EXPECT_EQ(Sqlcipher(ArchivioAnno(),
                        "SELECT Tipo, Cognome, Nome, ifnull(DataNascita, 'NULL') FROM "
                        "DatiDittaPersone ORDER BY Tipo"),
              (QStringList{"1|Rossi||NULL", "255|Bianchi|Anna|1970-03-05 00:00:00"}));
    EXPECT_EQ(Sqlcipher(a.studio(), "SELECT trim(Codice), Descrizione, Chiave FROM ElencoAziende"),
              QStringList{"DEMO|Alfa & Beta S.r.l.|ALFABETASRL"});
    EXPECT_EQ(shell.pannelli["DITTA"], "Azienda: DEMO - Alfa & Beta S.r.l.");

    // The name unchanged: the catalogue is left alone.
    qdGestioneTabelle::Connessione("dbDatiStudio")
        ->EseguiNativo("UPDATE ElencoAziende SET Descrizione = 'X'");
    w = ApriPagina(0);
    Scrivi(w->txtAnnotazioni, "Nota");
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 3000));
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT Note FROM DatiDitta"), "Nota");
    EXPECT_EQ(Uno(a.studio(), "SELECT Descrizione FROM ElencoAziende"), "X");
}

TEST_F(DatiAnagrafici, SediConRigaDellaCittaERecapitoPostale) {
    Esegui("DELETE FROM DatiDittaSedi");
    QPointer<frmAziendaDatiAnagrafici> w = ApriPagina(1);
    // The city line of a confirmed row, and of the same row loaded from the archive.
    const struct {
        const char *cap, *comune, *provincia, *citta, *caricata;
    } casi[] = {
        {"20100", "Milano", "MI", "20100 - Milano (MI)", "20100 - Milano (MI)"},
        {"", "Milano", "MI", "Milano (MI)", "Milano (MI)"},
        {"20100", "", "MI", "20100 (MI)", "20100 -  (MI)"},
        {"20100", "Milano", "", "20100 - Milano", "20100 - Milano"},
        {"", "", "MI", " (MI)", " (MI)"},
        {"", "", "", "", ""},
    };
    for (const auto& c : casi) NuovaSede(w, "2", "Via Roma 1", c.cap, c.comune, c.provincia);
    ASSERT_EQ(w->grdInput1->Rows(), 6) << a.messaggi().join('\n').toStdString();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->grdInput1->TextMatrix(i + 1, 2), QString("Via Roma 1\n") + casi[i].citta) << i;
    // A single site is the postal address; a later one is not, unless ticked: then it alone is.
    EXPECT_EQ(Colonna(w->grdInput1, 10), (QStringList{"Sì", "No", "No", "No", "No", "No"}));
    NuovaSede(w, "1", "Via Roma 1", "20100", "Milano", "", true);
    EXPECT_EQ(Colonna(w->grdInput1, 10), (QStringList{"No", "No", "No", "No", "No", "No", "Sì"}));

    // A kind that is not in the list keeps the card open and the grid as it was.
    Comando("#CMD:AggiungiScheda");
    Scrivi(w->txtTipoSede, "7");
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(w->corScheda[1]->isVisible());
    EXPECT_EQ(w->grdInput1->Rows(), 7);
    EXPECT_EQ(a.messaggi(), QStringList{"Anagrafica azienda: Tipo sede inesistente!"});
    QTest::mouseClick(w->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
    EXPECT_FALSE(w->corScheda[1]->isVisible());
    EXPECT_TRUE(w->txtTipoSede->text().isEmpty()) << "a closed card keeps nothing";

    // The delete question names the row; after it, the first row is the postal address when
    // no other is.
    a.messaggi().clear();
    stili.clear();
    w->grdInput1->Row(7);
    risposte = {vb::vbYes};
    Comando("#CMD:EliminaScheda");
    EXPECT_EQ(a.messaggi(),
              QStringList{
                  "Anagrafica azienda: Confermi l'eliminazione della sede\n1 - Via Roma 1\n20100 - Milano?"});
    EXPECT_EQ(stili.value(0), vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2);
    EXPECT_EQ(Colonna(w->grdInput1, 10), (QStringList{"Sì", "No", "No", "No", "No", "No"}));

    // Saved and read again: the city lines as the load makes them.
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 3000));
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT count(*) FROM DatiDittaSedi WHERE RecapitoPostale <> 0"), "1");
    w = ApriPagina(1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->grdInput1->TextMatrix(i + 1, 2), QString("Via Roma 1\n") + casi[i].caricata) << i;
}

TEST_F(DatiAnagrafici, PersoneConDataECodiceFiscaleVerificati) {
    QPointer<frmAziendaDatiAnagrafici> w = ApriPagina(2);
    Comando("#CMD:AggiungiScheda");
    Scrivi(w->txtMansione, "1");
    Scrivi(w->txtCognome, "Verdi");
    Scrivi(w->txtDataNascita, "31/02/1970");
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(w->corScheda[2]->isVisible());
    EXPECT_EQ(w->grdInput2->Rows(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w->txtDataNascita);
    EXPECT_EQ(Fumetto(w, 15), "La data inserita non è valida.");

    Scrivi(w->txtDataNascita, "05/03/1970");
    Scrivi(w->txtCodFiscale, "RSSMRA70C05H501X");
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(w->corScheda[2]->isVisible()) << "a tax code with a wrong check letter";
    EXPECT_EQ(QApplication::focusWidget(), w->txtCodFiscale);
    EXPECT_EQ(Fumetto(w, 20), "Il codice fiscale inserito non è valido.");

    Scrivi(w->txtCodFiscale, "");
    Scrivi(w->txtNome, "Ugo");
    Conferma(w->qdExplorerBar1);
    ASSERT_FALSE(w->corScheda[2]->isVisible()) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(Colonna(w->grdInput2, 2), QStringList{"Verdi Ugo"});
    EXPECT_EQ(Colonna(w->grdInput2, 7), QStringList{"05/03/1970"});
    // Closing with a row added but not saved asks first.
    a.messaggi().clear();
    risposte = {vb::vbCancel};
    QTest::mouseClick(w->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
    EXPECT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(w);
}

TEST_F(DatiAnagrafici, CodiceFiscaleEPartitaIvaErratiNonSiSalvano) {
    QPointer<frmAziendaDatiAnagrafici> w = ApriPagina(0);
    Scrivi(w->txtDenominazione, "Nome nuovo");
    const QString dati = "SELECT RagioneSociale || '|' || CodiceFiscale || '|' || PartitaIva FROM DatiDitta";
    const QString prima = Uno(ArchivioAnno(), dati);
    const struct {
        QLineEdit* casella;
        int campo;
        const char *testo, *fumetto;
    } casi[] = {
        {w->txtCodiceFiscale, 1, "RSSMRA85T10A562T", "Il codice fiscale inserito non è valido."},
        {w->txtCodiceFiscale, 1, "1234567890", "Il codice fiscale inserito non è valido."},
        {w->txtPartitaIva, 2, "12345678904", "La partita IVA inserita non è valida."},
        {w->txtPartitaIva, 2, "1234567890A", "La partita IVA inserita non è valida."},
    };
    for (const auto& c : casi) {
        const QString buono = c.casella->text();
        c.casella->setText(c.testo);  // pasted
        Conferma(w->qdExplorerBar1);
        ASSERT_TRUE(w) << c.testo;
        EXPECT_EQ(Fumetto(w, c.campo), QString::fromUtf8(c.fumetto)) << c.testo;
        EXPECT_EQ(QApplication::focusWidget(), c.casella) << c.testo;
        EXPECT_EQ(w->txtDenominazione->text(), "Nome nuovo");
        EXPECT_EQ(Uno(ArchivioAnno(), dati), prima) << c.testo;
        EXPECT_EQ(Uno(a.studio(), "SELECT Descrizione FROM ElencoAziende"), "DITTA DIMOSTRATIVA S.R.L.");
        c.casella->setText(buono);
    }
    // Put right, the card saves.
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 3000)) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT RagioneSociale FROM DatiDitta"), "Nome nuovo");
}

TEST_F(DatiAnagrafici, SalvataggioCheNonPuoScrivereLasciaLaSchedaAperta) {
    QPointer<frmAziendaDatiAnagrafici> w = ApriPagina(0);
    Scrivi(w->txtDenominazione, "Nuovo nome");
    CartellaBloccata bloccata(a.ditta("DEMO"));
    if (!bloccata.Attiva()) GTEST_SKIP() << "no read-only folder here";
    Conferma(w->qdExplorerBar1);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtDenominazione->text(), "Nuovo nome");
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(
        a.messaggi()[0].startsWith("Anagrafica azienda: Salvataggio dei dati anagrafici NON effettuato."))
        << a.messaggi()[0].toStdString();
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT RagioneSociale FROM DatiDitta"), "DITTA DIMOSTRATIVA S.R.L.");
    EXPECT_EQ(Uno(a.studio(), "SELECT Descrizione FROM ElencoAziende"), "DITTA DIMOSTRATIVA S.R.L.");
    EXPECT_EQ(mDittaInLinea::RagioneSocialeInLinea, "DITTA DIMOSTRATIVA S.R.L.");
}

// Another workstation on the same year: a row it writes elsewhere (a schedule's) leaves the
// card's save alone; a site it saves after the card was read makes the save ask, and the
// default answer saves nothing and keeps the card as typed.
TEST_F(DatiAnagrafici, UnaSchedaSalvataAltroveNonVieneSovrascrittaInSilenzio) {
    const db::ConnessionePtr altra = db::Connessione::Apri(ArchivioAnno(), os::PasswordArchivi());
    ASSERT_TRUE(altra);
    QPointer<frmAziendaDatiAnagrafici> w = ApriPagina(0);
    altra->Execute(
        "INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione) SELECT MIN(ID), 0, 'altra' FROM Macro");
    Scrivi(w->txtAnnotazioni, "Prima nota");
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 3000)) << a.messaggi().join('\n').toStdString();
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT Note FROM DatiDitta"), "Prima nota");

    w = ApriPagina(0);
    Scrivi(w->txtDenominazione, "Rossi & Figli S.r.l.");
    altra->Execute("UPDATE DatiDittaSedi SET Indirizzo = 'VIA ALTRA, 9'");
    Conferma(w->qdExplorerBar1);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(a.messaggi()[0].startsWith("Anagrafica azienda: I dati anagrafici dell'azienda sono stati "
                                           "modificati da un'altra postazione") &&
                a.messaggi()[0].contains("Annulla: non salvare ora"))
        << a.messaggi()[0].toStdString();
    EXPECT_EQ(w->txtDenominazione->text(), "Rossi & Figli S.r.l.");
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT RagioneSociale || '|' || Indirizzo FROM DatiDitta, DatiDittaSedi"),
              "DITTA DIMOSTRATIVA S.R.L.|VIA ALTRA, 9");
}

// "Sì" to that question writes what this window changed, over the other workstation's save: its
// field and the site it added stay, the window's field and person are written (the whole card
// was written over them before, the other's site and name lost).
TEST_F(DatiAnagrafici, DopoUnSalvataggioAltroveSiScriveSoloCioCheLaFinestraHaCambiato) {
    const db::ConnessionePtr altra = db::Connessione::Apri(ArchivioAnno(), os::PasswordArchivi());
    ASSERT_TRUE(altra);
    // The rows as the sqlcipher shell reads them, sorted (its shell has not the archive's collation).
    const auto righe = [&](const QString& sql) {
        QStringList r = Sqlcipher(ArchivioAnno(), sql);
        r.sort();
        return r;
    };
    const QString sedi = "SELECT Indirizzo FROM DatiDittaSedi";
    const QString persone = "SELECT Cognome FROM DatiDittaPersone";
    QStringList sediAttese = righe(sedi) << "VIA ALTRA, 9";
    QStringList personeAttese = righe(persone) << "QUI";
    sediAttese.sort();
    personeAttese.sort();
    QPointer<frmAziendaDatiAnagrafici> w = ApriPagina(0);
    Scrivi(w->txtAnnotazioni, "Nota di qui");
    w->qdExplorerBar1->SchedaInput(2);
    QApplication::processEvents();
    Comando("#CMD:AggiungiScheda");
    ASSERT_TRUE(w->corScheda[2]->isVisible());
    Scrivi(w->txtMansione, "1");
    Scrivi(w->txtCognome, "QUI");
    Scrivi(w->txtNome, "ANNA");
    Conferma(w->qdExplorerBar1);
    ASSERT_FALSE(w->corScheda[2]->isVisible()) << a.messaggi().join('\n').toStdString();
    altra->Execute("UPDATE DatiDitta SET RagioneSociale = 'ALTRA S.R.L.'");
    altra->Execute("INSERT INTO DatiDittaSedi (TipoSede, Indirizzo) VALUES (7, 'VIA ALTRA, 9')");
    // A change to the rows the window read and left as they were.
    altra->Execute("UPDATE DatiDittaSedi SET Telefono = '999'");
    a.messaggi().clear();
    risposte = {int(vb::vbYes)};
    Conferma(w->qdExplorerBar1);
    ASSERT_EQ(a.messaggi().size(), 1) << a.messaggi().join('\n').toStdString();
    EXPECT_TRUE(a.messaggi()[0].contains("Sì: salvare solo le modifiche fatte in questa finestra"))
        << a.messaggi()[0].toStdString();
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT RagioneSociale || '|' || Note FROM DatiDitta"),
              "ALTRA S.R.L.|Nota di qui");
    EXPECT_EQ(righe(sedi), sediAttese) << "the other's site kept";
    EXPECT_EQ(righe(persone), personeAttese) << "the window's person written";
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT COUNT(*) FROM DatiDittaSedi WHERE Telefono || '' = '999'"),
              QString::number(sediAttese.size()))
        << "the rows the window left keep the other's change";
}

TEST_F(DatiAnagrafici, AllegatiSceltiCopiatiRinominatiApertiEdEliminati) {
    const QString origine = a.cartelle.cartella.scrivi("Doc/Statuto.pdf", "%PDF-1.4 statuto");
    const QString allegati = a.ditta("DEMO") + "Allegati/";
    QPointer<frmAziendaDatiAnagrafici> w = ApriPagina(3);
    EXPECT_TRUE(QFileInfo(allegati).isDir()) << "the folder is made when the card opens";
    EXPECT_FALSE(w->etcLabel[0]->isVisible());

    // The dialog cancelled: nothing chosen, and the confirm says so.
    RispondiDialogo("");
    Comando("#CMD:AggiungiScheda");
    ASSERT_TRUE(w->corScheda[3]->isVisible());
    EXPECT_TRUE(w->txtNomeFile->text().isEmpty());
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(), QStringList{"Anagrafica azienda: Nessun file selezionato!"});
    EXPECT_TRUE(w->corScheda[3]->isVisible());

    RispondiDialogo(origine);
    QTest::mouseClick(w->cmdSfoglia, Qt::LeftButton);
    EXPECT_EQ(w->txtNomeFile->text(), "Statuto");
    EXPECT_EQ(w->cEstensioneFile, ".pdf");
    EXPECT_EQ(w->etcLabel[68]->text(), "File importato: " + origine);

    // A name pasted with a path in it is refused before any file is touched.
    a.messaggi().clear();
    w->txtNomeFile->setText("../x");
    Conferma(w->qdExplorerBar1);
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(a.messaggi()[0].contains("Il nome del file \"../x\" non è valido"))
        << a.messaggi()[0].toStdString();
    EXPECT_TRUE(QDir(allegati).isEmpty());
    EXPECT_TRUE(QDir(a.ditta("DEMO")).entryList({"x*"}).isEmpty());

    // Confirmed: the row is stored before the original's question, and the file opens after it.
    w->txtNomeFile->setText("Statuto");
    w->chkApri->setChecked(true);
    a.messaggi().clear();
    QString righeAllaDomanda;
    allaDomanda = [&](const QString&) {
        righeAllaDomanda = Uno(ArchivioAnno(), "SELECT count(*) FROM DatiDittaDocumenti");
    };
    risposte = {vb::vbNo};
    Conferma(w->qdExplorerBar1);
    allaDomanda = nullptr;
    EXPECT_EQ(a.messaggi(), QStringList{"Anagrafica azienda: Vuoi eliminare il file originale?"});
    EXPECT_EQ(righeAllaDomanda, "1");
    EXPECT_FALSE(w->corScheda[3]->isVisible());
    const QString prima = Uno(ArchivioAnno(), "SELECT ID || '|' || DataSistema FROM DatiDittaDocumenti");
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT NomeFile || EstensioneFile FROM DatiDittaDocumenti"),
              "Statuto.pdf");
    EXPECT_EQ(Albero(allegati)["Statuto.pdf"], Albero(QFileInfo(origine).path())["Statuto.pdf"]);
    EXPECT_TRUE(QFileInfo::exists(origine)) << "the original is kept on No";
    EXPECT_EQ(aperti, QStringList{QFileInfo(allegati + "Statuto.pdf").canonicalFilePath()});
    EXPECT_EQ(w->grdInput3->TextMatrix(1, 1), "Statuto");
    EXPECT_TRUE(w->etcLabel[0]->isVisible());

    // The same name again is refused.
    const QString altro = a.cartelle.cartella.scrivi("Altro/statuto.pdf", "altro");
    RispondiDialogo(altro);
    Comando("#CMD:AggiungiScheda");
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(), QStringList{"Avvertenza: File già esistente. Specificare un altro nome file."});
    QTest::mouseClick(w->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);

    // A new name: the file follows, the row keeps its ID and date.
    w->grdInput3->Row(1);
    Comando("#CMD:ModificaScheda");
    EXPECT_FALSE(w->chkApri->isVisible());
    EXPECT_FALSE(w->cmdSfoglia->isVisible());
    EXPECT_EQ(w->etcLabel[68]->text(), "Nome file completo: Statuto.pdf");
    Scrivi(w->txtNomeFile, "Statuto 2010");
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(QDir(allegati).entryList(QDir::Files), QStringList{"Statuto 2010.pdf"});
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT ID || '|' || DataSistema FROM DatiDittaDocumenti"), prima);

    // "Apri documento" opens the file of the folder; a file that leads out of it is not opened.
    aperti.clear();
    QTest::mouseClick(w->etcLabel[0], Qt::LeftButton);
    EXPECT_EQ(aperti, QStringList{QFileInfo(allegati + "Statuto 2010.pdf").canonicalFilePath()});
    QFile::rename(allegati + "Statuto 2010.pdf", allegati + "vero.pdf");
    QFile::link(origine, allegati + "Statuto 2010.pdf");
    aperti.clear();
    a.messaggi().clear();
    QTest::mouseClick(w->etcLabel[0], Qt::LeftButton);
    EXPECT_TRUE(aperti.isEmpty());
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(a.messaggi()[0].contains("non si trova nella sua cartella")) << a.messaggi()[0].toStdString();
    QFile::remove(allegati + "Statuto 2010.pdf");
    QFile::rename(allegati + "vero.pdf", allegati + "Statuto 2010.pdf");

    // Deleted: the row, the file; the folder stays.
    a.messaggi().clear();
    risposte = {vb::vbYes};
    Comando("#CMD:EliminaScheda");
    EXPECT_EQ(a.messaggi(),
              QStringList{"Anagrafica azienda: Confermi l'eliminazione del documento \nStatuto 2010?"});
    EXPECT_EQ(w->grdInput3->Rows(), 0);
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT count(*) FROM DatiDittaDocumenti"), "0");
    EXPECT_TRUE(QDir(allegati).isEmpty());
    EXPECT_TRUE(QFileInfo(allegati).isDir());
    EXPECT_FALSE(w->etcLabel[0]->isVisible());
}

}  // namespace
