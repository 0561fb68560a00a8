// The save of the balance grid on a small year: the first save of an empty table, rows the
// table lacks or holds twice, exact amounts, the derived rows of the abridged format from a full
// save only, the notes' table in the same transaction, and a failure that leaves the archive as
// it was.
#include "AnnoBilancio.h"
#include "balance/SalvataggioBilancio.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/PassiPerProve.h"

#include <gtest/gtest.h>

namespace {

using prova::AnnoBilancio;

void imposta(BalanceGrid& g, const char* codice, const char* attuale, const char* precedente) {
    for (RigaBilancio& r : g.righe)
        if (r.CodiceCee == QLatin1String(codice)) {
            r.AnnoAttuale = *vb::Valuta::daTesto(QString::fromLatin1(attuale));
            r.AnnoPrecedente = *vb::Valuta::daTesto(QString::fromLatin1(precedente));
        }
}

SalvataggioBilancio::Opzioni opzioni(bool vistaAbbreviata, bool formatoAbbreviato = false) {
    return {
        vistaAbbreviata, formatoAbbreviato, QStringLiteral("31/12/2010"), QStringLiteral("31/12/2009"), {}};
}

void salva(const BalanceGrid& g, const SalvataggioBilancio::Opzioni& o) {
    const auto errore = SalvataggioBilancio::Salva(g, o);
    ASSERT_FALSE(errore) << errore->Description().toStdString();
}

TEST(Salvataggio, PrimoSalvataggioRigheMancantiODoppieEImportiEsatti) {
    AnnoBilancio anno;
    ASSERT_EQ(anno.Conta("BilancioUfficiale"), 0);
    auto g = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(g);
    imposta(*g, "AT.B.I.01", "1234,5", "-20");
    g->CalcolaTotaliBilancio();
    salva(*g, opzioni(false));
    // One row per item of the chart; the rows of the view with their amounts, totals included;
    // the rows of the other view without amounts (the derived ones get their sums).
    EXPECT_EQ(anno.Conta("BilancioUfficiale"), long(prova::PianoPiccolo().size()));
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1234.5|-20");
    EXPECT_EQ(anno.Importi("AT.B.I"), "1234.5|-20");
    EXPECT_EQ(anno.Importi("AT"), "1234.5|-20");
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "0|0");
    EXPECT_EQ(anno.Importi("AT.B.I.98"), "0|0") << "the columns' default";
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "1234.5|-20");

    // A code the table lacks is added; a code it holds twice has both rows written.
    anno.c().Execute("DELETE * FROM BilancioUfficiale WHERE codPianoContiCee = 'AT.B.I.02'");
    anno.c().Execute(
        "INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoAttuale, ImportoAnnoPrecedente) VALUES "
        "('AT.B.I.01', 1, 1)");
    imposta(*g, "AT.B.I.02", "7", "0,0001");
    imposta(*g, "AT.B.I.01", "-0,5", "99999999");
    salva(*g, opzioni(false));
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "7|0.0001");
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "-0.5|99999999;-0.5|99999999");
    // Total rows are written as the grid holds them: the save computes nothing.
    EXPECT_EQ(anno.Importi("AT.B.I"), "1234.5|-20");
}

// Two workstations on one year: a save made on amounts read before another workstation stored
// its own is refused and stores nothing; told so, the user may overwrite. What the other
// workstation writes elsewhere in the year (a schedule's row), or the same amounts stored
// again, is no change of the amounts; nor are this workstation's own saves, whose fingerprint
// the save gives back.
TEST(Salvataggio, UnSalvataggioDiUnAltraPostazioneNonVieneSovrascrittoInSilenzio) {
    AnnoBilancio anno;
    auto g = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(g);
    salva(*g, opzioni(false));
    const db::ConnessionePtr altra = db::Connessione::Apri(
        anno.cartelle.ditta(anno.codice) + "Esercizio" + anno.anno + ".mdb", os::PasswordArchivi());
    ASSERT_TRUE(altra);

    auto o = opzioni(false);
    o.improntaLetta = SalvataggioBilancio::Impronta();
    g = BalanceGrid::CaricaBilancio(false);
    const auto salvaQui = [&](const char* importo) {
        imposta(*g, "AT.B.I.01", importo, "0");
        QByteArray scritto;
        const auto errore = SalvataggioBilancio::Salva(*g, o, &scritto);
        ASSERT_FALSE(errore) << importo << ": " << errore->Description().toStdString();
        o.improntaLetta = scritto;
    };
    salvaQui("100");  // this workstation's own saves
    salvaQui("200");
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "200|0");

    // The other workstation writes a schedule's row and stores the amounts as they are.
    altra->Execute(
        "INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione) SELECT MIN(ID), 0, 'altra' "
        "FROM Macro");
    altra->Execute("UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale");
    salvaQui("250");
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "250|0");

    // The other workstation stores its amount after this one read the year.
    altra->Execute(
        "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 7 WHERE codPianoContiCee = 'AT.B.I.01'");
    imposta(*g, "AT.B.I.01", "300", "0");
    const auto rifiutato = SalvataggioBilancio::Salva(*g, o);
    ASSERT_TRUE(rifiutato);
    EXPECT_EQ(rifiutato->Number(), SalvataggioBilancio::kModificatoAltrove);
    EXPECT_TRUE(rifiutato->Description().contains("modificati da un'altra postazione"));
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "7|0") << "nothing stored";
    // Overwriting is the user's choice.
    o.improntaLetta.reset();
    salva(*g, o);
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "300|0");
}

// Saved over another workstation's amounts: the refusal names the items both changed, or, when
// there are none, those the other changed; the save then writes only the amounts this grid
// changed, keeps the other's, and computes the totals from both. Figures by hand: the item
// AT.B.I.01 and AT.B.I.02 are the only ones below AT.B.I, AT.B and AT.
TEST(Salvataggio, SopraUnAltraPostazioneSoloCioCheLaFinestraHaCambiato) {
    AnnoBilancio anno;
    auto g = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(g);
    imposta(*g, "AT.B.I.01", "100", "10");
    imposta(*g, "AT.B.I.02", "50", "5");
    g->CalcolaTotaliBilancio();
    salva(*g, opzioni(false));
    const db::ConnessionePtr altra = db::Connessione::Apri(
        anno.cartelle.ditta(anno.codice) + "Esercizio" + anno.anno + ".mdb", os::PasswordArchivi());
    ASSERT_TRUE(altra);
    const auto scriviAltrove = [&](const char* codice, const char* attuale) {
        altra->Execute("UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ? WHERE codPianoContiCee = ?",
                       {*vb::Valuta::daTesto(QString::fromLatin1(attuale)), QString::fromLatin1(codice)});
    };
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, const char*>> altrove;  // current-year amounts
        const char* qui;                                           // AT.B.I.01's current year
        QString elenco;                                            // what the refusal names
        const char* dopo;  // AT.B.I.01; AT.B.I.02; AT.B.I; AT as stored after the save over them
    };
    const QString altrove = "\n\nDati modificati dall'altra postazione:\n- ";
    const QString entrambe = "\n\nDati modificati sia in questa finestra sia dall'altra postazione:\n- ";
    const Caso casi[] = {
        {"another item",
         {{"AT.B.I.02", "70"}},
         "300",
         altrove + "AT.B.I.02 2) Avviamento",
         "300|10 70|5 370|15 370|15"},
        {"the same item and another",
         {{"AT.B.I.01", "350"}, {"AT.B.I.02", "80"}},
         "400",
         entrambe + "AT.B.I.01 1) Costi di impianto",
         "400|10 80|5 480|15 480|15"},
        {"the same amount typed on both",
         {{"AT.B.I.01", "500"}},
         "500",
         altrove + "AT.B.I.01 1) Costi di impianto",
         "500|10 80|5 580|15 580|15"},
    };
    for (const Caso& c : casi) {
        auto o = opzioni(false);
        o.improntaLetta = SalvataggioBilancio::Impronta();
        const BalanceGrid letta = *BalanceGrid::CaricaBilancio(false);
        o.letta = &letta;
        BalanceGrid qui = letta;
        imposta(qui, "AT.B.I.01", c.qui, "10");
        qui.CalcolaTotaliBilancio();
        for (const auto& [codice, importo] : c.altrove) scriviAltrove(codice, importo);
        const QString prima = anno.Importi("AT.B.I.01");
        const auto rifiutato = SalvataggioBilancio::Salva(qui, o);
        ASSERT_TRUE(rifiutato) << c.nome;
        EXPECT_EQ(rifiutato->Number(), SalvataggioBilancio::kModificatoAltrove) << c.nome;
        EXPECT_EQ(rifiutato->Description(),
                  "Gli importi di bilancio dell'esercizio sono stati modificati da un'altra postazione dopo "
                  "essere stati letti qui." +
                      c.elenco)
            << c.nome;
        EXPECT_EQ(anno.Importi("AT.B.I.01"), prima) << c.nome << ": nothing stored";
        // The user's "Sì".
        o.improntaLetta.reset();
        std::optional<BalanceGrid> unita;
        const auto errore = SalvataggioBilancio::Salva(qui, o, nullptr, &unita);
        ASSERT_FALSE(errore) << c.nome << ": " << errore->Description().toStdString();
        QStringList dopo;
        for (const char* codice : {"AT.B.I.01", "AT.B.I.02", "AT.B.I", "AT"})
            dopo << anno.Importi(QString::fromLatin1(codice));
        EXPECT_EQ(dopo.join(u' '), QString::fromLatin1(c.dopo)) << c.nome;
        ASSERT_TRUE(unita) << c.nome;
        EXPECT_EQ(unita->Riga("AT")->AnnoAttuale, *vb::Valuta::daTesto(dopo[3].section(u'|', 0, 0)))
            << c.nome << ": the grid as written";
    }
}

// The fingerprint a save gives back is the one read inside its transaction: a commit of another
// connection right after the save's (the step "dopo la conferma: impronta") makes the next save
// ask, and is not overwritten.
TEST(Salvataggio, LImprontaDopoIlSalvataggioELaSuaNonUnaLettaDopo) {
    AnnoBilancio anno;
    auto g = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(g);
    salva(*g, opzioni(false));
    const db::ConnessionePtr altra = db::Connessione::Apri(
        anno.cartelle.ditta(anno.codice) + "Esercizio" + anno.anno + ".mdb", os::PasswordArchivi());
    ASSERT_TRUE(altra);
    auto o = opzioni(false);
    o.improntaLetta = SalvataggioBilancio::Impronta();
    int scritture = 0;
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        if (passo != "dopo la conferma: impronta") return;
        ++scritture;
        altra->Execute(
            "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 7 WHERE codPianoContiCee = 'AT.B.I.02'");
    });
    imposta(*g, "AT.B.I.01", "100", "0");
    QByteArray scritta;
    const auto errore = SalvataggioBilancio::Salva(*g, o, &scritta);
    vb::ImpostaGuastoPerProve({});
    ASSERT_FALSE(errore) << errore->Description().toStdString();
    ASSERT_EQ(scritture, 1);
    o.improntaLetta = scritta;
    imposta(*g, "AT.B.I.01", "200", "0");
    const auto rifiutato = SalvataggioBilancio::Salva(*g, o);
    ASSERT_TRUE(rifiutato);
    EXPECT_EQ(rifiutato->Number(), SalvataggioBilancio::kModificatoAltrove);
    EXPECT_EQ(anno.Importi("AT.B.I.02"), "7|0");
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "100|0");
}

// Another workstation in the middle of a change of the year (its write transaction open past
// the engine's wait): the save stores nothing, and its message names the archive, says another
// user holds it and that nothing was saved.
TEST(Salvataggio, UnAnnoBloccatoDaUnAltroUtenteNonSalvaENominaLArchivio) {
    AnnoBilancio anno;
    auto g = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(g);
    salva(*g, opzioni(false));
    const QString archivio = anno.cartelle.ditta(anno.codice) + "Esercizio" + anno.anno + ".mdb";
    const db::ConnessionePtr altra = db::Connessione::Apri(archivio, os::PasswordArchivi());
    ASSERT_TRUE(altra);
    altra->EseguiNativo("BEGIN IMMEDIATE");
    altra->EseguiNativo(
        "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 7 WHERE codPianoContiCee = 'AT.B.I.01'");
    imposta(*g, "AT.B.I.01", "300", "0");
    const auto errore = SalvataggioBilancio::Salva(*g, opzioni(false));
    altra->EseguiNativo("ROLLBACK");
    ASSERT_TRUE(errore);
    const QString messaggio = SalvataggioBilancio::MessaggioErrore(*errore);
    EXPECT_TRUE(messaggio.contains("L'archivio '" + archivio + "' è bloccato da un altro utente"))
        << messaggio.toStdString();
    EXPECT_TRUE(messaggio.endsWith("Salvataggio NON effettuato.")) << messaggio.toStdString();
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "0|0") << "nothing stored";
}

TEST(Salvataggio, RigheDerivateDelFormatoAbbreviato) {
    AnnoBilancio anno;
    auto completa = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(completa);
    imposta(*completa, "AT.C.II.01.a", "60", "6");
    imposta(*completa, "AT.C.II.02", "40", "4");
    imposta(*completa, "AT.C.II.01.b", "25", "2,5");
    imposta(*completa, "PA.D.04.a", "1234,5", "1");
    imposta(*completa, "PA.D.04.b", "-3", "0");
    imposta(*completa, "AT.B.I.01", "500", "400");
    completa->CalcolaTotaliBilancio();
    salva(*completa, opzioni(false));
    EXPECT_EQ(anno.Importi("AT.C.II.a"), "100|10");
    EXPECT_EQ(anno.Importi("AT.C.II.b"), "25|2.5");
    EXPECT_EQ(anno.Importi("PA.D.a"), "1234.5|1");
    EXPECT_EQ(anno.Importi("PA.D.b"), "-3|0");
    // The fixed assets' gross value: the item as stored plus its write-downs as stored.
    anno.c().Execute(
        "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 30 WHERE codPianoContiCee = 'AT.B.I.98'");
    salva(*completa, opzioni(false));
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "530|400");

    // A value typed into a derived row in the abridged view stays until the next full save.
    auto abbreviata = BalanceGrid::CaricaBilancio(true);
    ASSERT_TRUE(abbreviata);
    imposta(*abbreviata, "AT.C.II.a", "777", "1");
    abbreviata->CalcolaTotaliBilancio();
    salva(*abbreviata, opzioni(true));
    EXPECT_EQ(anno.Importi("AT.C.II.a"), "777|1");
    EXPECT_EQ(anno.Importi("AT.C.II.01.a"), "60|6") << "rows of the full view only are left as they are";
    salva(*completa, opzioni(false));
    EXPECT_EQ(anno.Importi("AT.C.II.a"), "100|10");
}

TEST(Salvataggio, UnaRigaDerivataSenzaImportiDaSommareRiceveZero) {
    AnnoBilancio anno;
    for (const char* codice : {"AT.C.II.a", "PA.D.b", "AT.B.III.97"})
        anno.Importi(QString::fromLatin1(codice), "5", "5");
    anno.c().Execute("INSERT INTO BilancioUfficiale (codPianoContiCee) VALUES ('PA.D.04.b')");
    prova::g::IniziaTransazione("dbEsercizio");
    ASSERT_NO_THROW(SalvataggioBilancio::AggiornaRigheAbbreviato());
    prova::g::ConfermaTransazione("dbEsercizio");
    EXPECT_EQ(anno.Importi("AT.C.II.a"), "0|0");
    EXPECT_EQ(anno.Importi("PA.D.b"), "0|0") << "a source row without amounts";
    EXPECT_EQ(anno.Importi("AT.B.III.97"), "0|0");
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "0|0") << "a derived row the table lacks is added";
    EXPECT_EQ(anno.Importi("AT.B.II.97"), "<nessuna riga>") << "not when the chart lacks it too";
}

// A year whose amounts came in without the rows of the abridged format (an import made before
// every way in wrote them): an OK in the abridged view with nothing typed cannot compute the
// totals above the missing derived rows, and keeps them as stored; the full view derives them,
// and the abridged view then writes the same totals.
TEST(Salvataggio, LaVistaAbbreviataNonScriveTotaliCheNonPuoCalcolare) {
    AnnoBilancio anno;
    for (const auto& [codice, attuale, precedente] : {std::tuple{"AT.B.I.01", "700", "600"},
                                                      {"AT.B.I", "700", "600"},
                                                      {"AT.B", "700", "600"},
                                                      {"AT.C.II.01.a", "300", "200"},
                                                      {"AT.C.II.01", "300", "200"},
                                                      {"AT.C.II", "300", "200"},
                                                      {"AT.C", "300", "200"},
                                                      {"AT", "1000", "800"},
                                                      {"PA.A.I", "1000", "800"},
                                                      {"PA.A", "5", "5"},
                                                      {"PA", "1000", "800"}})
        anno.Importi(QString::fromLatin1(codice), QString::fromLatin1(attuale),
                     QString::fromLatin1(precedente));
    auto abbreviata = BalanceGrid::CaricaBilancio(true);
    ASSERT_TRUE(abbreviata);
    salva(*abbreviata, opzioni(true, true));
    for (const auto& [codice, importi] : {std::pair{"AT.B.I", "700|600"},
                                          {"AT.B", "700|600"},
                                          {"AT.C.II", "300|200"},
                                          {"AT.C", "300|200"},
                                          {"AT", "1000|800"},
                                          {"PA", "1000|800"},
                                          {"AT.B.I.97", "<nessuna riga>"},
                                          {"AT.C.II.b", "<nessuna riga>"}})
        EXPECT_EQ(anno.Importi(QString::fromLatin1(codice)), importi) << codice << ": not known, as stored";
    EXPECT_EQ(anno.Importi("PA.A"), "1000|800") << "a total it computes is written";
    // Derived rows typed in the abridged view are known: the totals above them follow them.
    auto digitata = BalanceGrid::CaricaBilancio(true);
    imposta(*digitata, "AT.C.II.a", "310", "200");
    imposta(*digitata, "AT.C.II.b", "5", "0");
    digitata->CalcolaTotaliBilancio();
    salva(*digitata, opzioni(true, true));
    EXPECT_EQ(anno.Importi("AT.C.II"), "315|200");
    EXPECT_EQ(anno.Importi("AT.C"), "315|200");
    EXPECT_EQ(anno.Importi("AT"), "1000|800") << "still above the unknown AT.B.I.97";
    // The full view's OK derives the rows; the abridged view's OK then writes what is stored.
    salva(*BalanceGrid::CaricaBilancio(false), opzioni(false, true));
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "700|600");
    EXPECT_EQ(anno.Importi("AT.C.II.a"), "300|200");
    EXPECT_EQ(anno.Importi("AT.C.II.b"), "0|0");
    EXPECT_EQ(anno.Importi("PA.D.a"), "0|0");
    salva(*BalanceGrid::CaricaBilancio(true), opzioni(true, true));
    for (const auto& [codice, importi] : {std::pair{"AT.B.I", "700|600"},
                                          {"AT.B", "700|600"},
                                          {"AT.C.II", "300|200"},
                                          {"AT", "1000|800"},
                                          {"PA.D", "0|0"},
                                          {"PA", "1000|800"}})
        EXPECT_EQ(anno.Importi(QString::fromLatin1(codice)), importi) << codice;
}

// The rows every way in leaves: one per item of the chart; for the years named, the full view's
// totals from the leaves and the derived rows (the other year's amounts untouched); for none,
// the rows alone.
TEST(Salvataggio, ImportiCompletatiPerGliAnniIndicati) {
    AnnoBilancio anno;
    anno.Importi("AT.B.I.01", "100", "10");
    anno.Importi("AT.B.I.02", "0,5", "20");
    anno.Importi("AT.B.I.98", "30", "3");
    anno.Importi("AT.B.I", "0", "999");
    anno.Importi("PA.D.04.b", "40", "4");
    anno.Importi("EC.A.01", "500", "50");
    anno.Importi("EC.B.07", "200", "20");
    const auto completa = [&](SalvataggioBilancio::Anni anni, SalvataggioBilancio::Totali totali) {
        prova::g::IniziaTransazione("dbEsercizio");
        ASSERT_NO_THROW(
            SalvataggioBilancio::CompletaImporti(prova::g::Connessione("dbEsercizio"), anni, totali));
        prova::g::ConfermaTransazione("dbEsercizio");
    };
    completa(SalvataggioBilancio::kNessunAnno, SalvataggioBilancio::Totali::Ricalcolati);
    EXPECT_EQ(anno.Conta("BilancioUfficiale"), long(prova::PianoPiccolo().size()));
    EXPECT_EQ(anno.Importi("AT.B.I"), "0|999") << "the rows alone";
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "0|0");
    completa(SalvataggioBilancio::kAnnoAttuale, SalvataggioBilancio::Totali::Ricalcolati);
    EXPECT_EQ(anno.Importi("AT.B.I"), "100.5|999");
    EXPECT_EQ(anno.Importi("AT"), "100.5|0");
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "130.5|0") << "the item and its depreciation, as stored";
    EXPECT_EQ(anno.Importi("PA.D.b"), "40|0");
    EXPECT_EQ(anno.Importi("E.23"), "300|0") << "the income statement's formulas too";
    completa(SalvataggioBilancio::kEntrambiGliAnni, SalvataggioBilancio::Totali::Ricalcolati);
    EXPECT_EQ(anno.Importi("AT.B.I"), "100.5|30");
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "130.5|33");
    EXPECT_EQ(anno.Importi("E.23"), "300|30");
    // Without the totals: the derived rows from the totals as stored.
    anno.Importi("AT.B.I", "1000", "30");
    completa(SalvataggioBilancio::kAnnoAttuale, SalvataggioBilancio::Totali::ComeScritti);
    EXPECT_EQ(anno.Importi("AT.B.I"), "1000|30");
    EXPECT_EQ(anno.Importi("AT.B.I.97"), "1030|33");
    EXPECT_EQ(anno.Conta("BilancioUfficiale"), long(prova::PianoPiccolo().size()));
}

TEST(Salvataggio, LaTabellaDellaNotaSegueIlFormatoDellAzienda) {
    AnnoBilancio anno;
    auto g = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(g);
    imposta(*g, "AT.B.I.01", "1234", "0");
    g->CalcolaTotaliBilancio();
    anno.c().Execute("UPDATE Macro SET ProspettoRtf = '', PresenzaRighe = 0 WHERE CodiceMacro = 'Bilancio'");
    salva(*g, opzioni(false, false));
    const QString completo = anno.Campo("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'");
    EXPECT_TRUE(completo.contains("Costi di impianto")) << completo.toStdString();
    EXPECT_EQ(anno.Campo("SELECT PresenzaRighe FROM Macro WHERE CodiceMacro = 'Bilancio'"), "True");
    // An abridged company gets the abridged rows, whatever the view saved.
    salva(*g, opzioni(false, true));
    const QString abbreviato = anno.Campo("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'");
    EXPECT_FALSE(abbreviato.contains("Costi di impianto"));
    EXPECT_TRUE(abbreviato.contains("Valore lordo")) << abbreviato.toStdString();
    // Without the macro row nothing is stored and the save goes on.
    anno.c().Execute("DELETE * FROM Macro WHERE CodiceMacro = 'Bilancio'");
    imposta(*g, "AT.B.I.01", "1", "0");
    salva(*g, opzioni(false));
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1|0");
}

TEST(Salvataggio, UnErroreNellaTabellaDellaNotaNonSalvaNulla) {
    AnnoBilancio anno;
    auto g = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(g);
    imposta(*g, "AT.B.I.01", "1234", "0");
    salva(*g, opzioni(false));
    const QString rtf = anno.Campo("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'");
    // The notes' table reads the print chart: without its view the save fails at its last step.
    anno.c().EseguiNativo("DROP VIEW PianoContiCEEStampa");
    imposta(*g, "AT.B.I.01", "99", "99");
    imposta(*g, "AT.C.II.02", "5", "5");
    const auto errore = SalvataggioBilancio::Salva(*g, opzioni(false));
    ASSERT_TRUE(errore);
    EXPECT_EQ(anno.Importi("AT.B.I.01"), "1234|0");
    EXPECT_EQ(anno.Importi("AT.C.II.a"), "0|0");
    EXPECT_EQ(anno.Campo("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'"), rtf);
    const QString messaggio = SalvataggioBilancio::MessaggioErrore(*errore);
    EXPECT_TRUE(messaggio.contains(errore->Description())) << messaggio.toStdString();
    EXPECT_TRUE(messaggio.endsWith("Salvataggio NON effettuato.")) << messaggio.toStdString();
    // The transaction is over: the next save works.
    EXPECT_FALSE(prova::g::Connessione("dbEsercizio")->InTransazione());
}

}  // namespace
