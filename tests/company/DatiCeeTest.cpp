// The EEC legal data card driven offscreen by the names of its controls: a new card, the date
// checks, the check-box rules as the user clicks them and their save with the company opened
// again (checked with the sqlcipher shell), the activity code, a save that cannot write, and
// the order of the two archives' commits.
#include "AmbienteSchede.h"
#include "classlib/QDControls.h"
#include "company/frmAziendaDatiCee.h"
#include "company/mDatiCee.h"
#include "formframe/CampoQDControls.h"
#include "platform/os/Impostazioni.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace provaaziende;

// Fixture for the EEC card. The tests act through the widgets and then query the archives, so an
// expected string shows what was stored and not merely what the card displays. The helpers type
// into a field, open the card on a given page, read a field's balloon and read the stored row as
// text.
class DatiCee : public SchedeAzienda {
  protected:
    // Types key by key, so that key filters and validators act as they do for a user; setText
    // would bypass them. The focus stays in the box, so whatever is checked on leaving it runs
    // when the next field takes the focus.
    void Scrivi(QLineEdit* casella, const QString& testo) {
        casella->setFocus();
        casella->clear();
        QTest::keyClicks(casella, testo);
    }
    // Opens the card on page n: the tests use 0 for the dates, capital and format, 1 for the
    // administration and 2 for the board. The card deletes itself once closed, so callers keep it
    // in a QPointer.
    frmAziendaDatiCee* ApriScheda(int n = 0) {
        auto* w = Apri<frmAziendaDatiCee>();
        w->qdExplorerBar1->SchedaInput(n);
        QApplication::processEvents();
        return w;
    }
    // The text of the balloon on a field, or an empty string when there is no balloon or the field
    // is of another kind. campo is the index in aDati: 1 is the end date, 2 the subscribed
    // capital, 3 the paid-up capital.
    QString Fumetto(frmAziendaDatiCee* w, int campo) {
        auto* c = dynamic_cast<qdScheda::CampoQDControls*>(w->qdExplorerBar1->aDati(campo).get());
        return c && c->Campo()->Fumetto() ? c->Campo()->Fumetto()->TipText() : QString();
    }
    // colonne is any SQL expression, usually columns joined with '|'. There is no WHERE because
    // the table is expected to hold one row. In SQLite a NULL makes the whole joined string NULL,
    // so a column that may be NULL needs ifnull.
    QString Cee(const QString& colonne) {
        return Uno(ArchivioAnno(), "SELECT " + colonne + " FROM DatiDittaCee");
    }
    QString Generali() const { return a.ditta("DEMO") + "DatiGenerali.mdb"; }
};

TEST_F(DatiCee, SchedaNuovaEDateDellEsercizio) {
    // With the row gone before the card opens, the card has nothing to read and shows its starting
    // values.
    qdGestioneTabelle::Connessione("dbEsercizio")->EseguiNativo("DELETE FROM DatiDittaCee");
    QPointer<frmAziendaDatiCee> w = ApriScheda();
    EXPECT_TRUE(w->chkBilancioNormale->isChecked());
    EXPECT_FALSE(w->chkBilancioAbbreviato->isChecked());
    EXPECT_TRUE(w->chkAmmUnico->isChecked());
    for (QCheckBox* c : {w->chkLiquidatore, w->chkConsiglioAmm, w->chkConsiglio, w->chkCollegioSindacale,
                         w->chkAppartenenza, w->chkSocietaLiquidazione})
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(w->txtCapSottoscritto->text(), "0,00");
    EXPECT_EQ(w->txtREANr->text(), "0");
    EXPECT_EQ(w->txtDa->text(), "01/01/" + Anno());
    EXPECT_TRUE(w->txtAmmLiquidatore->isEnabled());
    EXPECT_TRUE(w->txtScadenzaAmm->isEnabled());
    // These fields belong to boxes that start clear, so they start disabled; the administrator's
    // two are enabled because the sole administrator is ticked.
    for (QLineEdit* e :
         {w->txtSocieta, w->txtScadConsiglio, w->txtConsigliere[8], w->txtScadCollegio, w->txtSindaco[3]})
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();

    // The REA number never stays empty; the "0" it takes is replaced by the digits typed next.
    w->txtREANr->clear();
    // Read straight after clear(), with no focus change in between: the "0" comes from the change
    // of text, not from leaving the field.
    EXPECT_EQ(w->txtREANr->text(), "0");
    w->txtREANr->setFocus();
    QTest::keyClicks(w->txtREANr, "98");
    w->txtREANr->selectAll();
    // The same rule by the user's way, selecting the digits and deleting them.
    QTest::keyClick(w->txtREANr, Qt::Key_Backspace);
    EXPECT_EQ(w->txtREANr->text(), "0");
    QTest::keyClicks(w->txtREANr, "123456");
    // If the "0" were kept, the text would be "0123456".
    EXPECT_EQ(w->txtREANr->text(), "123456");

    // A start after the end, then a date that is not one: told, nothing written.
    Scrivi(w->txtDa, "01/01/2011");
    Scrivi(w->txtA, "31/12/2010");
    // Drops whatever the typing may have caused, so the list compared below holds only the answer
    // to the confirmation.
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(),
              QStringList{"Azienda dati Cee: La data inizio non può essere superiore alla data fine!"});
    // The focus goes back to the start date, the first of the two to correct.
    EXPECT_EQ(QApplication::focusWidget(), w->txtDa);
    Scrivi(w->txtA, "31/02/2025");
    Conferma(w->qdExplorerBar1);
    // An impossible date is told by a balloon on its field, not by a message box as the wrong
    // order is.
    EXPECT_EQ(Fumetto(w, 1), "La data inserita non è valida.");
    // The row was deleted at the start, so a count of 0 shows that neither refused confirmation
    // created one.
    EXPECT_EQ(Cee("count(*)"), "0");

    // Both dates emptied: the dates of the year in line are stored, in the year archive and in
    // the list of years.
    w->txtDa->clear();
    w->txtA->clear();
    Scrivi(w->txtCapSottoscritto, "10000");
    Conferma(w->qdExplorerBar1);
    // The QPointer turns null when the card is destroyed, which is how the tests recognise a
    // completed save. If it does not happen, the messages shown explain why.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 5000)) << a.messaggi().join('\n').toStdString();
    const QString anno = Anno();
    // TipoAmministrazione 0 is the sole administrator and BilancioAbbreviato 0 the normal format,
    // the two boxes ticked on a new card. A ticked box is stored as -1, as the next test shows.
    EXPECT_EQ(Cee("CapitaleSociale || '|' || TipoAmministrazione || '|' || BilancioAbbreviato"), "10000|0|0");
    EXPECT_EQ(Uno(ArchivioAnno(), "SELECT InizioEsercizio || '|' || FineEsercizio FROM DatiDitta"),
              anno + "-01-01 00:00:00|" + anno + "-12-31 00:00:00");
    // The code is trimmed in the query, so padding in the stored value does not hide the row.
    EXPECT_EQ(
        Uno(Generali(),
            "SELECT InizioEsercizio || '|' || FineEsercizio FROM ElencoEsercizi WHERE trim(Codice) = '" +
                anno + "'"),
        anno + "-01-01 00:00:00|" + anno + "-12-31 00:00:00");
}

TEST_F(DatiCee, CaselleCliccateESalvateConLaDittaRiaperta) {
    QPointer<frmAziendaDatiCee> w = ApriScheda(1);
    EXPECT_EQ(w->txtAmmLiquidatore->text(), "MARIO ROSSI");
    // The board as the administration: its box follows, the administrator's name goes.
    QTest::mouseClick(w->chkConsiglioAmm, Qt::LeftButton);
    // One click moves three boxes: the board as administration ticks the board's own box and
    // clears the sole administrator, whose name is emptied and disabled.
    EXPECT_TRUE(w->chkConsiglio->isChecked());
    EXPECT_FALSE(w->chkAmmUnico->isChecked());
    EXPECT_TRUE(w->txtAmmLiquidatore->text().isEmpty());
    EXPECT_FALSE(w->txtAmmLiquidatore->isEnabled());
    EXPECT_TRUE(w->txtScadConsiglio->isEnabled());
    w->qdExplorerBar1->SchedaInput(2);
    Scrivi(w->txtScadConsiglio, "31/12/2030");
    Scrivi(w->txtPresidenteCons, "Anna Neri");
    Scrivi(w->txtConsigliere[0], "Ugo Blu");
    // The abridged format, and a parent company typed while the group box is clear.
    w->qdExplorerBar1->SchedaInput(0);
    QTest::mouseClick(w->chkBilancioAbbreviato, Qt::LeftButton);
    EXPECT_FALSE(w->chkBilancioNormale->isChecked());
    // setText also works on a disabled field, where keystrokes would be lost. The text must not
    // reach the archive while the group box is clear: the last column expected below is empty.
    w->txtSocieta->setText("Capo S.p.A.");
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 5000)) << a.messaggi().join('\n').toStdString();
    // Expected in order: 2 for the board as administration, no administrator, -1 for the abridged
    // format, -1 for the board, its expiry date, president and first member, then no parent
    // company. The administrator must be an empty string and not NULL, or the whole result would
    // be NULL.
    EXPECT_EQ(
        Cee("TipoAmministrazione || '|' || Amministratore || '|' || BilancioAbbreviato || '|' || "
            "ConsiglioAmministrazione || '|' || ScadenzaConsiglio || '|' || PresidenteConsiglio || '|' || "
            "Consigliere1 || '|' || SocietaCapogruppo"),
        "2||-1|-1|2030-12-31 00:00:00|Anna Neri|Ugo Blu|");
    // The save also refreshes the value held in memory for the company in line, and leaves the
    // company open.
    EXPECT_TRUE(mDittaInLinea::BilancioAbbreviatoInLinea);
    EXPECT_EQ(a.InLinea(), "DEMO/" + Anno() + " aperta");

    // Read back: the board; its box cleared passes the choice to the sole administrator and
    // empties the board's expiry date only.
    w = ApriScheda(2);
    EXPECT_TRUE(w->chkConsiglioAmm->isChecked());
    EXPECT_TRUE(w->chkConsiglio->isChecked());
    EXPECT_TRUE(w->txtPresidenteCons->isEnabled());
    EXPECT_TRUE(w->chkBilancioAbbreviato->isChecked());
    // The reverse of the first click: with no board, the board cannot be the administration, so
    // the sole administrator takes over.
    QTest::mouseClick(w->chkConsiglio, Qt::LeftButton);
    EXPECT_TRUE(w->chkAmmUnico->isChecked());
    EXPECT_TRUE(w->txtScadConsiglio->text().isEmpty());
    EXPECT_FALSE(w->txtPresidenteCons->isEnabled());
    // The president's name is disabled but kept, and is saved as it stands; the expiry date alone
    // is emptied.
    EXPECT_EQ(w->txtPresidenteCons->text(), "Anna Neri");
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 5000)) << a.messaggi().join('\n').toStdString();
    // The emptied date is stored as NULL, not as an empty string, hence the ifnull.
    EXPECT_EQ(Cee("TipoAmministrazione || '|' || ConsiglioAmministrazione || '|' || "
                  "ifnull(ScadenzaConsiglio, 'NULL') || '|' || PresidenteConsiglio"),
              "0|0|NULL|Anna Neri");
}

TEST_F(DatiCee, CodiceAtecoVerificatoNellaTabella) {
    // The stored code is read first, so the last check does not depend on what the sample company
    // holds.
    const QString prima = Cee("ifnull(Ateco2007, '')");
    QPointer<frmAziendaDatiCee> w = ApriScheda();
    // Seven keys, six characters: the apostrophe is dropped and "01'1110" becomes "011110".
    Scrivi(w->txtAteco, "01'1110");
    EXPECT_EQ(w->txtAteco->text(), "011110") << "no apostrophe, six characters";
    // Leaving the field brings the activity's description into the label beside it.
    w->txtFormaGiuridica->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->etcLabel[21]->text(), "Coltivazione di cereali (escluso il riso)");
    // Right in length but not in the table, so the field accepts it as typed and the confirmation
    // must refuse it.
    Scrivi(w->txtAteco, "999999");
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    EXPECT_EQ(a.messaggi(), QStringList{"Azienda dati Cee: Codice Ateco inesistente!"});
    EXPECT_TRUE(w);
    EXPECT_EQ(Cee("ifnull(Ateco2007, '')"), prima) << "the stored code stays as it was";
}

TEST_F(DatiCee, CapitaleConLettereNonEntraNelCampo) {
    QPointer<frmAziendaDatiCee> w = ApriScheda();
    Scrivi(w->txtRegistro, "MILANO");
    // Typed, the letters are not taken; pasted, they are refused with a word and the field
    // keeps what it had.
    Scrivi(w->txtCapSottoscritto, "12a");
    EXPECT_EQ(w->txtCapSottoscritto->text(), "12");
    // Each box goes with its own index in aDati, as Fumetto needs it; a wrong pair would read
    // another field's balloon.
    const struct {
        QLineEdit* casella;
        int campo;
        // The second text is a number except for its last character: the paste is refused as a
        // whole, not cut down to "1.000,5".
        const char* appunti;
    } incollati[] = {{w->txtCapSottoscritto, 2, "diecimila"}, {w->txtCapVersato, 3, "1.000,5x"}};
    for (const auto& c : incollati) {
        c.casella->setFocus();
        c.casella->selectAll();
        const QString prima = c.casella->text();
        QApplication::clipboard()->setText(c.appunti);
        QTest::keySequence(c.casella, QKeySequence::Paste);
        EXPECT_EQ(c.casella->text(), prima) << c.appunti;
        EXPECT_EQ(Fumetto(w, c.campo), "Il testo incollato non è un numero valido.") << c.appunti;
    }
    // The decimal comma typed here is stored as a number, read back as 10000.5.
    Scrivi(w->txtCapVersato, "10000,50");
    Conferma(w->qdExplorerBar1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }, 5000)) << a.messaggi().join('\n').toStdString();
    // The 12 typed before the refused paste is what gets saved.
    EXPECT_EQ(Cee("CapitaleSociale || '|' || CapitaleVersato || '|' || RegistroImprese"),
              "12|10000.5|MILANO");
}

TEST_F(DatiCee, SalvataggioCheNonPuoScrivereLasciaLaSchedaAperta) {
    QPointer<frmAziendaDatiCee> w = ApriScheda();
    QTest::mouseClick(w->chkBilancioAbbreviato, Qt::LeftButton);
    Scrivi(w->txtRegistro, "MILANO");
    // The folder is recorded before it is locked, so the comparison at the end shows any file
    // created, changed or left behind by the failed save.
    const auto prima = Albero(a.ditta("DEMO"));
    CartellaBloccata bloccata(a.ditta("DEMO"));
    // Where permissions do not bind the process, as for root, the save would succeed and the test
    // would prove nothing.
    if (!bloccata.Attiva()) GTEST_SKIP() << "no read-only folder here";
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    ASSERT_TRUE(w);
    // Asserted, because the next line indexes the list.
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(a.messaggi()[0].startsWith("Azienda dati Cee: Salvataggio dei dati Cee NON effettuato."))
        << a.messaggi()[0].toStdString();
    EXPECT_EQ(w->txtRegistro->text(), "MILANO");
    EXPECT_TRUE(w->chkBilancioAbbreviato->isChecked());
    // The box stays ticked as the user left it, but the value in memory for the company in line
    // must follow the archive, where nothing was saved.
    EXPECT_FALSE(mDittaInLinea::BilancioAbbreviatoInLinea);
    EXPECT_EQ(Differenze(prima, Albero(a.ditta("DEMO"))), "");
}

// Another workstation saves the year's EEC data after the card was read: the card's save asks,
// and the default answer saves nothing and keeps the card as typed.
TEST_F(DatiCee, UnaSchedaSalvataAltroveNonVieneSovrascrittaInSilenzio) {
    // A second connection to the same file plays the other workstation. Its UPDATE must come after
    // the card has opened, so that the card holds older data than the archive.
    const db::ConnessionePtr altra = db::Connessione::Apri(ArchivioAnno(), os::PasswordArchivi());
    ASSERT_TRUE(altra);
    QPointer<frmAziendaDatiCee> w = ApriScheda();
    Scrivi(w->txtRegistro, "MILANO");
    altra->Execute("UPDATE DatiDittaCee SET Rea = 'TORINO'");
    a.messaggi().clear();
    Conferma(w->qdExplorerBar1);
    ASSERT_TRUE(w);
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_TRUE(
        a.messaggi()[0].startsWith("Azienda dati Cee: I dati Cee dell'esercizio sono stati modificati "
                                   "da un'altra postazione") &&
        a.messaggi()[0].contains("Annulla: non salvare ora"))
        << a.messaggi()[0].toStdString();
    EXPECT_EQ(w->txtRegistro->text(), "MILANO");
    // TORINO is the other workstation's change; ROMA was there from the start, so the MILANO typed
    // in the card was not written.
    EXPECT_EQ(Cee("Rea || '|' || RegistroImprese"), "TORINO|ROMA")
        << "the other workstation's, not the card's";
}

// The other two answers to that question: "No" loads the other workstation's data into the card
// and saves nothing; "Sì" saves what the card changed over them, the other's other fields staying
// (the whole card written over them before).
TEST_F(DatiCee, DopoUnSalvataggioAltroveSiRicaricaOSiSovrascrive) {
    const db::ConnessionePtr altra = db::Connessione::Apri(ArchivioAnno(), os::PasswordArchivi());
    ASSERT_TRUE(altra);
    QPointer<frmAziendaDatiCee> w = ApriScheda();
    Scrivi(w->txtRegistro, "MILANO");
    // Both sides change the same field, so the result tells whose value was kept.
    altra->Execute("UPDATE DatiDittaCee SET RegistroImprese = 'TORINO'");
    a.messaggi().clear();
    // The answer given to the next question; each confirmation below sets its own.
    risposte = {int(vb::vbNo)};
    Conferma(w->qdExplorerBar1);
    ASSERT_TRUE(w);
    EXPECT_EQ(a.messaggi().size(), 1) << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(w->txtRegistro->text(), "TORINO");
    EXPECT_EQ(Cee("RegistroImprese"), "TORINO");

    // "No" replaced the typed text with TORINO, so the change is typed again. The other
    // workstation then saves once more, which makes the card's data old again and brings the
    // question back.
    Scrivi(w->txtRegistro, "MILANO");
    altra->Execute("UPDATE DatiDittaCee SET RegistroImprese = 'GENOVA', Rea = 'TORINO'");
    a.messaggi().clear();
    risposte = {int(vb::vbYes)};
    Conferma(w->qdExplorerBar1);
    ASSERT_EQ(a.messaggi().size(), 1) << a.messaggi().join('\n').toStdString();
    EXPECT_TRUE(a.messaggi()[0].contains("Sì: salvare solo le modifiche fatte in questa finestra"))
        << a.messaggi()[0].toStdString();
    // On RegistroImprese, changed by both, the card's MILANO wins over GENOVA; on Rea, which the
    // card did not touch, TORINO stays.
    EXPECT_EQ(Cee("Rea || '|' || RegistroImprese"), "TORINO|MILANO")
        << "the card's change, the other workstation's other field";
}

// Makes the save fail at each step in turn. The cases run on the same archives, so their order
// counts: the first three must leave everything as it was, the fourth leaves the year archive
// saved and the list of years behind, and the fifth, with no fault, brings both up to date.
TEST_F(DatiCee, PrimaLArchivioDellEsercizioPoiLElencoDegliEsercizi) {
    auto esercizio = qdGestioneTabelle::Connessione("dbEsercizio");
    auto generali = qdGestioneTabelle::Connessione("dbDatiGenerali");
    const QString anno = Anno();
    const struct {
        const char* passo;
        SalvataggioDueArchivi::Stato stato;
        const char* registro;  // RegistroImprese stored afterwards
        const char* inizio;    // InizioEsercizio of ElencoEsercizi afterwards (month-day)
    } casi[] = {
        {"primo", SalvataggioDueArchivi::Stato::NonSalvato, "ROMA", "01-01"},
        {"secondo", SalvataggioDueArchivi::Stato::NonSalvato, "ROMA", "01-01"},
        {"conferma primo", SalvataggioDueArchivi::Stato::NonSalvato, "ROMA", "01-01"},
        {"conferma secondo", SalvataggioDueArchivi::Stato::SecondoNonSalvato, "MILANO", "01-01"},
        {"", SalvataggioDueArchivi::Stato::Salvato, "MILANO", "01-02"},
    };
    for (const auto& c : casi) {
        // The hook is called with the name of each step and throws at the one of this case; the
        // empty name of the last case stands for no fault. It holds c by reference, so it is
        // removed right after the save, before c goes out of scope.
        SalvataggioDueArchivi::ImpostaGuastoPerProve([&](const QString& passo) {
            if (passo == QLatin1String(c.passo)) throw vb::Errore(61, "Spazio su disco esaurito (prova)");
        });
        mDatiCee::SchedaCee s = mDatiCee::Leggi(*esercizio);
        s.registroImprese = "MILANO";
        // One day later than the stored start, so the list shows "01-02" if it was updated and
        // "01-01" if not.
        s.inizio = QDate(anno.toInt(), 1, 2);
        const auto esito = mDatiCee::Salva(*esercizio, *generali, anno, s);
        SalvataggioDueArchivi::ImpostaGuastoPerProve({});
        EXPECT_EQ(int(esito.stato), int(c.stato)) << c.passo;
        EXPECT_EQ(Cee("RegistroImprese"), QString(c.registro)) << c.passo;
        // Characters 6 to 10 of "2025-01-02 00:00:00" are "01-02", which keeps the year out of the
        // comparison.
        EXPECT_EQ(Uno(Generali(), "SELECT substr(InizioEsercizio, 6, 5) FROM ElencoEsercizi"),
                  QString(c.inizio))
            << c.passo;
        if (!esito.Riuscito()) {
            // What was not done, in the card's words, with its cause.
            const QString detto =
                SalvataggioDueArchivi::MessaggioNonSalvato(esito, mDatiCee::MessaggiNonSalvato());
            EXPECT_TRUE(
                detto.startsWith(c.stato == SalvataggioDueArchivi::Stato::NonSalvato
                                     ? "Salvataggio dei dati Cee NON effettuato."
                                     : "I dati Cee sono stati salvati, ma l'aggiornamento delle date") &&
                detto.contains("Spazio su disco esaurito (prova)"))
                << c.passo << ": " << detto.toStdString();
        }
        // Whichever step failed, neither connection may stay in a transaction, or the next case
        // would start inside it.
        EXPECT_FALSE(esercizio->InTransazione());
        EXPECT_FALSE(generali->InTransazione());
    }
}

}  // namespace
