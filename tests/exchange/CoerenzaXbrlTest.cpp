// The XBRL instance checked against every calculation of the itcc-ci 2011-01-04 taxonomy for the
// roles of its format, in both years: the demonstration company and companies with random amounts
// on every detail of the chart (whole euros and with cents; some zero, some negative where the
// chart allows it), the totals computed by the balance grid and saved as the balance window saves
// them, extended and abridged; each instance read by xmllint and loaded back into the year, which
// gives the same facts again. A balance whose stored total disagrees with its parts is told before
// the file is written, and the user chooses.
#include "archive/mDittaInLinea.h"
#include "balance/BalanceGrid.h"
#include "balance/SalvataggioBilancio.h"
#include "balance/StampaBilancio.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/CoerenzaXbrl.h"
#include "exchange/GenerazioneXbrl.h"
#include "exchange/IstanzaXbrl.h"
#include "notes/EsercizioProva.h"
#include "platform/vb/Formato.h"
#include "tests/printengine/AmbienteStampa.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>
#include <iostream>
#include <random>

namespace {

using vb::Valuta;

const QList<CoerenzaXbrl::Relazione>& Relazioni() {
    static QString errore;
    static const QList<CoerenzaXbrl::Relazione> r = CoerenzaXbrl::LeggiRelazioni(
        QStringLiteral(CORVANE_SOURCE_DIR "/resources/reference/itcc-ci-2011-01-04-calcolo.csv"), &errore);
    EXPECT_EQ(errore, QString());
    return r;
}

int Xmllint(const QString& file, QString* uscita) {
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    p.waitForFinished(60000);
    *uscita = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return p.exitCode();
}

// Details that may carry either sign: changes in inventories, exchange results, deferred taxes
// and the items of the tax consolidation, the equity's results, rounding and interim dividends.
const QSet<QString> kConSegno = {"EC.A.02",  "EC.A.03",     "EC.B.11",    "EC.C.17bis", "E.22.b",
                                 "E.22.c",   "E.22.d",      "PA.A.VIII",  "PA.A.XX",    "PA.A.XX1",
                                 "PA.A.XX2", "PA.A.VII.04", "PA.A.VII.05"};

Valuta Casuale(std::mt19937& g, const QString& codice, bool centesimi) {
    if (g() % 4 == 0) return {};
    QString t = QString::number(1 + g() % 9999999);
    if (centesimi) t += QStringLiteral(".%1").arg(g() % 100, 2, 10, QLatin1Char('0'));
    if (kConSegno.contains(codice) && g() % 2 == 0) t.prepend(u'-');
    return *Valuta::daTestoSql(t);
}

// Random amounts on every detail of the view, the totals by the grid, saved as the window saves.
void Riempi(bool abbreviato, unsigned seme, bool centesimi) {
    std::mt19937 g(seme);
    std::optional<BalanceGrid> griglia = BalanceGrid::CaricaBilancio(abbreviato);
    ASSERT_TRUE(griglia);
    for (RigaBilancio& r : griglia->righe) {
        if (r.Totale()) continue;
        r.AnnoAttuale = Casuale(g, r.CodiceCee, centesimi);
        r.AnnoPrecedente = Casuale(g, r.CodiceCee, centesimi);
    }
    griglia->CalcolaTotaliBilancio();
    const auto errore = SalvataggioBilancio::Salva(
        *griglia, {abbreviato, abbreviato, "31/12/2010", "31/12/2009", std::nullopt});
    ASSERT_FALSE(errore) << errore->Description().toStdString();
}

QString Genera() {
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    return istanza;
}

// The details of the full format that the abridged taxonomy files combined.
const char* const kDettagliEstesi[] = {
    "ValoreProduzioneVariazioniRimanenzeProdottiCorsoLavorazioneSemilavoratiFiniti",
    "ValoreProduzioneVariazioniLavoriCorsoOrdinazione",
    "CostiProduzionePersonaleTrattamentoFineRapporto",
    "CostiProduzionePersonaleTrattamentoQuiescenzaSimili",
    "CostiProduzionePersonaleAltriCosti",
    "CostiProduzioneAmmortamentiSvalutazioniAmmortamentoImmobilizzazioniImmateriali",
    "CostiProduzioneAmmortamentiSvalutazioniAmmortamentoImmobilizzazioniMateriali",
    "CostiProduzioneAmmortamentiSvalutazioniAltreSvalutazioniImmobilizzazioni",
    "ProventiOneriFinanziariAltriProventiFinanziariTitoliIscrittiImmobilizzazioniNonCostituisconoPartecipazio"
    "ni",
    "ProventiOneriFinanziariAltriProventiFinanziariTitoliIscrittiAttivoCircolanteNonCostituisconoPartecipazio"
    "ni",
    "PatrimonioNettoUtilePerditaEsercizioAccontiDividendi",
};

// Writes, reads with xmllint, checks every relation in both years, loads back and writes again.
void Verifica(prova::EsercizioProva& anno, bool abbreviato, const QString& nome) {
    SCOPED_TRACE(nome.toStdString());
    mDittaInLinea::BilancioAbbreviatoInLinea = abbreviato;
    const QString istanza = Genera();
    const QString file = anno.documenti() + nome + ".xbrl";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(istanza.toLatin1() + "\r\n");
    }
    QString uscita;
    EXPECT_EQ(Xmllint(file, &uscita), 0) << uscita.toStdString();
    EXPECT_EQ(uscita, QString());

    const QHash<QString, Valuta> fatti = CoerenzaXbrl::FattiImporto(istanza);
    const CoerenzaXbrl::Esito esito = CoerenzaXbrl::Verifica(fatti, abbreviato, Relazioni());
    for (const CoerenzaXbrl::Scarto& s : esito.scarti)
        ADD_FAILURE() << s.totale.toStdString() << " " << s.contesto.toStdString() << ": "
                      << s.importo.testoSql().toStdString() << " invece di "
                      << s.somma.testoSql().toStdString();
    // Both years are checked, on each statement.
    for (const char* c : {"i_Attuale", "d_Attuale", "i_Precedente", "d_Precedente"})
        EXPECT_GT(esito.perContesto.value(QLatin1String(c)), abbreviato ? 5 : 10) << c;
    std::cout << "relazioni verificate " << nome.toStdString() << ": " << esito.verificate << " (i/d attuale "
              << esito.perContesto.value("i_Attuale") << "/" << esito.perContesto.value("d_Attuale")
              << ", i/d precedente " << esito.perContesto.value("i_Precedente") << "/"
              << esito.perContesto.value("d_Precedente") << ")" << std::endl;
    if (abbreviato) {
        for (const char* e : kDettagliEstesi)
            EXPECT_FALSE(istanza.contains(QStringLiteral("<itcc-ci:") + QLatin1String(e) + u' ')) << e;
    }

    // Loaded back into the year, the year gives the same instance facts.
    anno.c().BeginTrans();
    ASSERT_NO_THROW(CaricamentoXbrl::Carica(anno.c(), istanza));
    anno.c().CommitTrans();
    const QHash<QString, Valuta> riletti = CoerenzaXbrl::FattiImporto(Genera());
    QStringList diversi;
    for (auto i = fatti.cbegin(); i != fatti.cend(); ++i)
        if (riletti.value(i.key()) != i.value())
            diversi << i.key() + " " + i.value().testoSql() + " -> " + riletti.value(i.key()).testoSql();
    for (auto i = riletti.cbegin(); i != riletti.cend(); ++i)
        if (!fatti.contains(i.key()) && !i.key().startsWith(u"itcc-ci:DatiAnagrafici"))
            diversi << i.key() + " in piu'";
    diversi.sort();
    EXPECT_EQ(diversi.join(u'\n').toStdString(), "");
}

TEST(CoerenzaXbrl, DittaDimostrativaEstesaEAbbreviata) {
    for (bool abbreviato : {false, true}) {
        prova::EsercizioProva anno(true);
        Verifica(anno, abbreviato, abbreviato ? "DEMO-abb" : "DEMO-ese");
    }
}

TEST(CoerenzaXbrl, AziendeConImportiCasualiInEuroEInCentesimi) {
    for (bool centesimi : {false, true})
        for (bool abbreviato : {false, true})
            for (unsigned seme : {1u, 2u, 3u}) {
                prova::EsercizioProva anno;
                Riempi(abbreviato, seme * 7919u + (centesimi ? 1u : 0u), centesimi);
                if (::testing::Test::HasFatalFailure()) return;
                Verifica(anno, abbreviato,
                         QStringLiteral("ALFA-%1-%2-%3")
                             .arg(abbreviato ? "abb" : "ese", centesimi ? "cent" : "euro")
                             .arg(seme));
            }
}

// Cents kept by an archive: each detail is rounded to euros and each total is the sum of its
// rounded parts, in the instance and in the printed balance alike (read back from the PDF).
TEST(CoerenzaXbrl, CentesimiDettagliArrotondatiTotaliDalleParti) {
    prova::EsercizioProva anno;
    std::optional<BalanceGrid> griglia = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(griglia);
    for (RigaBilancio& r : griglia->righe) {
        if (r.CodiceCee == u"AT.C.IV.01" || r.CodiceCee == u"AT.C.IV.02")
            r.AnnoAttuale = *Valuta::daTestoSql(u"0.5");
        if (r.CodiceCee == u"AT.C.IV.03") r.AnnoAttuale = *Valuta::daTestoSql(u"-0.49");
    }
    griglia->CalcolaTotaliBilancio();
    ASSERT_FALSE(
        SalvataggioBilancio::Salva(*griglia, {false, false, "31/12/2010", "31/12/2009", std::nullopt}));
    const QHash<QString, Valuta> f = CoerenzaXbrl::FattiImporto(Genera());
    auto v = [&](const char* e) { return f.value(QStringLiteral("itcc-ci:%1|i_Attuale").arg(e)).testoSql(); };
    EXPECT_EQ(v("DisponibilitaLiquideDepositiBancariPostali"), "1");
    EXPECT_EQ(v("DisponibilitaLiquideAssegni"), "1");
    EXPECT_FALSE(f.contains("itcc-ci:DisponibilitaLiquideDanaroValoriCassa|i_Attuale"));
    EXPECT_EQ(v("TotaleDisponibilitaLiquide"), "2");  // 0.51 rounded would be 1
    EXPECT_EQ(v("TotaleAttivo"), "2");

    prova::Ambiente stampa;
    stampa.servizi->usciteVere = true;
    stampa.servizi->file = true;
    prova::AperturaIntercettata apertura;
    QWidget finestra;
    StampaBilancio::Stampa({false, false, "31/12/2010", "31/12/2009"}, &finestra);
    const QStringList pdf = apertura.aperti.filter(".pdf");
    ASSERT_EQ(pdf.size(), 1) << stampa.registro.messaggi.join('\n').toStdString();
    QStringList stampate;
    for (const prova::RigaPdf& r : prova::RighePdf(pdf.first()))
        if (r.testo.contains("DISPONIBILITA' LIQUIDE") || r.testo.contains("STATO PATRIMONIALE ATTIVO") ||
            r.testo.startsWith("1) Depositi") || r.testo.startsWith("2) Assegni") ||
            r.testo.startsWith("3) Danaro"))
            stampate << r.testo;
    EXPECT_EQ(stampate,
              (QStringList{"IV) DISPONIBILITA' LIQUIDE", "1) Depositi bancari e postali 1 0",
                           "2) Assegni 1 0", "3) Danaro e valori in cassa 0 0",
                           "TOTALE DISPONIBILITA' LIQUIDE 2 0", "TOTALE STATO PATRIMONIALE ATTIVO 2 0"}))
        << stampate.join('\n').toStdString();
}

// A total stored against its parts is named with both figures before the file is written; the
// user goes back (nothing written) or writes it all the same.
TEST(CoerenzaXbrl, TotaleControLeSueVociDettoPrimaDiScrivere) {
    prova::EsercizioProva anno(true);
    const QString nome = "DEMO-" + anno.anno;
    QString percorso, errore, avviso;
    // The demonstration company's instance is consistent: nothing to ask.
    int domande = 0;
    ASSERT_TRUE(GenerazioneXbrl::Genera(nome, &percorso, &errore, [&](const QString&) {
        return ++domande, true;
    })) << errore.toStdString();
    EXPECT_EQ(domande, 0);
    ASSERT_TRUE(QFile::remove(percorso));

    anno.c().Execute(
        "UPDATE BilancioUfficiale SET ImportoAnnoPrecedente = ImportoAnnoPrecedente + 1000 WHERE "
        "codPianoContiCee = 'PA.A.VII'");
    db::Recordset rs;
    rs.Open("SELECT ImportoAnnoPrecedente FROM BilancioUfficiale WHERE codPianoContiCee = 'PA.A.VII'",
            anno.c().shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    ASSERT_FALSE(rs.Eof());
    const Valuta tipizzato = rs.Value(0).CCur().arrotonda(0);
    rs.Close();
    EXPECT_FALSE(GenerazioneXbrl::Genera(nome, &percorso, &errore, [&](const QString& a) {
        avviso = a;
        return false;
    }));
    EXPECT_EQ(errore, QString());
    EXPECT_FALSE(QFile::exists(percorso));
    const QString precedente = QString::number(anno.anno.toInt() - 1);
    const QString atteso = QStringLiteral("- PA.A.VII \"Altre riserve, distintamente indicate\" al 31/12/") +
                           precedente + ": totale " + vb::Format(tipizzato, "#,##0") + ", somma delle voci " +
                           vb::Format(tipizzato - Valuta::daIntero(1000), "#,##0");
    EXPECT_TRUE(avviso.contains(atteso)) << avviso.toStdString() << "\n" << atteso.toStdString();
    EXPECT_TRUE(avviso.contains("Generare comunque il file?")) << avviso.toStdString();
    // The current year is sound and not named.
    EXPECT_FALSE(avviso.contains("al 31/12/" + anno.anno + ": totale")) << avviso.toStdString();

    EXPECT_TRUE(GenerazioneXbrl::Genera(nome, &percorso, &errore, [](const QString&) { return true; }));
    EXPECT_TRUE(QFile::exists(percorso));
}

// The memorandum accounts are checked too, in both formats: a risks total stored against its
// two guarantees (100 + 200, the taxonomy's arcs add them) is named before writing.
TEST(CoerenzaXbrl, ContiDOrdineIncoerentiDettiPrimaDiScrivere) {
    for (bool abbreviato : {false, true}) {
        SCOPED_TRACE(abbreviato ? "abbreviato" : "esteso");
        prova::EsercizioProva anno;
        mDittaInLinea::BilancioAbbreviatoInLinea = abbreviato;
        anno.Importi("OR.3.01", "100", "0");
        anno.Importi("OR.3.02", "200", "0");
        std::optional<BalanceGrid> griglia = BalanceGrid::CaricaBilancio(abbreviato);
        ASSERT_TRUE(griglia);
        ASSERT_FALSE(SalvataggioBilancio::Salva(
            *griglia, {abbreviato, abbreviato, "31/12/2010", "31/12/2009", std::nullopt}));
        QString percorso, errore, avviso;
        int domande = 0;
        ASSERT_TRUE(GenerazioneXbrl::Genera("ALFA-2010", &percorso, &errore, [&](const QString& a) {
            ADD_FAILURE() << a.toStdString();
            return ++domande, true;
        }));
        anno.c().Execute(
            "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 999 WHERE codPianoContiCee = 'OR.3'");
        EXPECT_FALSE(GenerazioneXbrl::Genera("ALFA-2010", &percorso, &errore, [&](const QString& a) {
            avviso = a;
            return false;
        }));
        EXPECT_TRUE(
            avviso.contains("- OR.3 \"Conti d'ordine del sistema improprio dei rischi\" al 31/12/2010: "
                            "totale 999, somma delle voci 300"))
            << avviso.toStdString();
        EXPECT_TRUE(
            avviso.contains("- OR \"CONTI D'ORDINE\" al 31/12/2010: totale 300, somma delle voci 999"))
            << avviso.toStdString();
    }
}

// A total left out while its parts are filed is a total of 0 against them; parts that cancel
// out need no total. The facts and arcs are written here by hand.
TEST(CoerenzaXbrl, UnTotaleAssenteContaZeroControLeSueVoci) {
    const QList<CoerenzaXbrl::Relazione> arcs = {{"SpCodCivile", "itcc-ci:T", "itcc-ci:A", 1},
                                                 {"SpCodCivile", "itcc-ci:T", "itcc-ci:B", -1},
                                                 {"SpCodCivile", "itcc-ci:U", "itcc-ci:C", 1},
                                                 {"CEAbbreviata", "itcc-ci:V", "itcc-ci:A", 1}};
    const auto v = [](int n) { return Valuta::daIntero(n); };
    const CoerenzaXbrl::Esito assente = CoerenzaXbrl::Verifica(
        {{"itcc-ci:A|i_Attuale", v(100)}, {"itcc-ci:B|i_Attuale", v(30)}}, false, arcs);
    ASSERT_EQ(assente.scarti.size(), 1);
    EXPECT_EQ(assente.scarti[0].totale, "itcc-ci:T");
    EXPECT_EQ(assente.scarti[0].importo, Valuta());
    EXPECT_EQ(assente.scarti[0].somma, v(70));
    EXPECT_EQ(assente.verificate, 1) << "U has no part filed; V is of the other format";
    const CoerenzaXbrl::Esito annullate =
        CoerenzaXbrl::Verifica({{"itcc-ci:A|i_Attuale", v(30)}, {"itcc-ci:B|i_Attuale", v(30)}}, false, arcs);
    EXPECT_TRUE(annullate.scarti.isEmpty());
    EXPECT_EQ(annullate.verificate, 1);
}

// The rounding advice only for a difference that rounding the items summed to whole euros can
// make: half a euro per item below the two figures (arcs and facts by hand).
TEST(CoerenzaXbrl, LaDifferenzaDaArrotondamentoHaUnLimite) {
    const QList<CoerenzaXbrl::Relazione> arcs = {
        {"SpCodCivile", "itcc-ci:TotaleAttivo", "itcc-ci:TotaleImmobilizzazioni", 1},
        {"SpCodCivile", "itcc-ci:TotaleImmobilizzazioni", "itcc-ci:X", 1},
        {"SpCodCivile", "itcc-ci:TotaleImmobilizzazioni", "itcc-ci:Y", 1},
        {"SpCodCivile", "itcc-ci:TotaleImmobilizzazioni", "itcc-ci:Zero", 1},
        {"SpCodCivile", "itcc-ci:TotalePassivo", "itcc-ci:Z", 1}};
    struct Caso {
        int attivo, passivo;
        bool arrotondamento;
    };
    for (const Caso& c :
         {Caso{3, 4, true}, Caso{3, 2, true}, Caso{3, 5, false}, Caso{3, 1, false}, Caso{123456, 0, false}}) {
        const QHash<QString, Valuta> fatti = {
            {"itcc-ci:TotaleAttivo|i_Attuale", Valuta::daIntero(c.attivo)},
            {"itcc-ci:TotaleImmobilizzazioni|i_Attuale", Valuta::daIntero(c.attivo)},
            {"itcc-ci:X|i_Attuale", Valuta::daIntero(1)},
            {"itcc-ci:Y|i_Attuale", Valuta::daIntero(c.attivo - 1)},
            {"itcc-ci:TotalePassivo|i_Attuale", Valuta::daIntero(c.passivo)},
            {"itcc-ci:Z|i_Attuale", Valuta::daIntero(c.passivo)}};
        const QList<CoerenzaXbrl::Squadratura> q = CoerenzaXbrl::Quadratura(fatti, false, arcs);
        ASSERT_EQ(q.size(), 1) << c.attivo << " " << c.passivo;
        EXPECT_EQ(q[0].voci, 3) << "X, Y and Z; the item without a fact is no item summed";
        EXPECT_EQ(q[0].Arrotondamento(), c.arrotondamento) << c.attivo << " " << c.passivo;
    }
}

// Before the file is written: a balance whose totals were left at 0 under their details (as an
// import made them) and one whose total assets alone is 0 are told with the question; "No"
// writes nothing. A difference of 123,456 between assets and liabilities is no rounding: the
// question says the balance does not square, with the figures, and does not advise the reserve.
TEST(CoerenzaXbrl, TotaliMancantiEBilancioCheNonQuadraDettiPrimaDiScrivere) {
    prova::EsercizioProva anno(true);
    const QString nome = "DEMO-" + anno.anno;
    const QString fine = "31/12/" + anno.anno;
    const auto chiedi = [&](QString* avviso) {
        QString percorso, errore;
        const bool scritto = GenerazioneXbrl::Genera(nome, &percorso, &errore, [&](const QString& a) {
            *avviso = a;
            return false;
        });
        EXPECT_FALSE(scritto);
        EXPECT_EQ(errore, QString());
        EXPECT_FALSE(QFile::exists(percorso)) << "No: nothing written";
    };
    db::Recordset rs;
    rs.Open("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee = 'AT'",
            anno.c().shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
    const Valuta attivo = rs.Value(0).CCur();
    rs.Close();

    anno.c().Execute("UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 0 WHERE codPianoContiCee = 'AT'");
    QString avviso;
    chiedi(&avviso);
    EXPECT_TRUE(avviso.contains("- AT \"STATO PATRIMONIALE ATTIVO\" al " + fine +
                                ": totale 0, somma delle voci " + vb::Format(attivo, "#,##0")))
        << avviso.toStdString();
    EXPECT_TRUE(avviso.contains("Lo stato patrimoniale al " + fine +
                                " non quadra: totale attivo 0, totale passivo " +
                                vb::Format(attivo, "#,##0")))
        << avviso.toStdString();

    anno.c().Execute(
        "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 0, ImportoAnnoPrecedente = 0 WHERE "
        "codPianoContiCee IN "
        "(SELECT CodiceCee FROM PianoContiCee WHERE Tipo = 'M')");
    chiedi(&avviso);
    for (const char* totale :
         {"- EC.A \"VALORE DELLA PRODUZIONE\" al ", "- EC.B \"COSTI DELLA PRODUZIONE\" al "})
        EXPECT_TRUE(avviso.contains(QString::fromUtf8(totale) + fine + ": totale 0, somma delle voci "))
            << totale << "\n"
            << avviso.toStdString();
    EXPECT_TRUE(avviso.contains(QRegularExpression("\\.\\.\\. e altri [0-9]+ totali")))
        << avviso.toStdString();
    EXPECT_TRUE(avviso.contains("Generare comunque il file?"));

    // The totals back, then 123,456 more of cash in the assets.
    std::optional<BalanceGrid> griglia = BalanceGrid::CaricaBilancio(false);
    ASSERT_TRUE(griglia);
    for (RigaBilancio& r : griglia->righe)
        if (r.CodiceCee == u"AT.C.IV.01") r.AnnoAttuale += Valuta::daIntero(123456);
    griglia->CalcolaTotaliBilancio();
    ASSERT_FALSE(SalvataggioBilancio::Salva(*griglia, {false, false, fine, "", std::nullopt}));
    chiedi(&avviso);
    const QString differenza =
        "differenza 123.456: è più di quanto possa spiegare l'arrotondamento all'unità di "
        "euro delle ";
    EXPECT_TRUE(avviso.contains("Lo stato patrimoniale al " + fine + " non quadra: totale attivo " +
                                vb::Format(attivo + Valuta::daIntero(123456), "#,##0") + ", totale passivo " +
                                vb::Format(attivo, "#,##0") + ", " + differenza))
        << avviso.toStdString();
    EXPECT_TRUE(avviso.contains("Il bilancio non quadra: gli importi vanno corretti."))
        << avviso.toStdString();
    EXPECT_FALSE(avviso.contains("PA.A.VII.04")) << avviso.toStdString();
    EXPECT_FALSE(avviso.contains("non sono la somma")) << "every total is the sum of its parts";
}

}  // namespace
