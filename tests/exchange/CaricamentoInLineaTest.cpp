// Loading another program's instance and the external XML export into the company in line:
// the demonstration company's instance taken by a second company as a new year (copied from
// its latest one), every amount equal to the demonstration company's by the sqlcipher shell
// but the combinations the instance files as one fact; the overwrite of an existing year;
// files that are not sound, or of another company, refused with nothing changed; a failure at
// each step undone; the external export's rules; the windows driven by object name.
#include "company/AmbienteAziende.h"
#include "company/mNuovaAzienda.h"
#include "exchange/CaricamentoDatiEsterni.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/IstanzaXbrl.h"
#include "exchange/LetturaXbrl.h"
#include "exchange/frmCaricaBilancioXbrlEsterno.h"
#include "exchange/frmCaricaDatiEsterni.h"
#include "platform/vb/MsgBox.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace provaaziende;

QHash<QString, QString> Importi(const QString& archivio) {
    QHash<QString, QString> r;
    for (const QString& riga : Sqlcipher(archivio,
                                         "SELECT codPianoContiCee, ImportoAnnoAttuale, ImportoAnnoPrecedente "
                                         "FROM BilancioUfficiale")) {
        const QStringList c = riga.split(u'|');
        if (c.size() == 3)
            r[c[0]] = QString::number(c[1].toLongLong()) + u'/' + QString::number(c[2].toLongLong());
    }
    return r;
}

void Scrivi(const QString& percorso, const QByteArray& byte) {
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(byte);
}

class CaricamentoInLinea : public ::testing::Test {
  protected:
    void SetUp() override {
        // The company's tax code, which the loads check.
        Sqlcipher(a.ditta("DEMO") + "Esercizio" + anno + ".mdb",
                  "UPDATE DatiDitta SET CodiceFiscale = '01234567890'");
        ASSERT_TRUE(a.MettiInLinea("DEMO", anno));
        IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
        ASSERT_EQ(LetturaXbrl::ControllaIstanza(istanza), QString());
        file = a.dati() + "DEMO.xbrl";
        Scrivi(file, istanza.toUtf8());
    }
    void TearDown() override { vb::ImpostaIntercettaMsgBox(nullptr); }
    // A second company whose only year is the one before the demonstration company's.
    void Beta() {
        const int y = anno.toInt() - 1;
        ASSERT_TRUE(mNuovaAzienda::Crea({"BETA", "BETA S.R.L.", QDate(y, 1, 1), QDate(y, 12, 31), true}, "t"))
            << a.messaggi().join('\n').toStdString();
        ASSERT_EQ(a.InLinea(), "BETA/" + QString::number(y) + " aperta");
    }
    AmbienteAziende a;
    QString anno = AnnoDemo();
    QString istanza, file;
};

TEST_F(CaricamentoInLinea, SecondaDittaRiceveLAnnoComeNuovoEsercizioConGliImportiDellaDemo) {
    Beta();
    const QString demo = a.ditta("DEMO") + "Esercizio" + anno + ".mdb";
    const QString nuovo = a.ditta("BETA") + "Esercizio" + anno + ".mdb";
    const QString precedente = a.ditta("BETA") + "Esercizio" + QString::number(anno.toInt() - 1) + ".mdb";
    const auto precedenteHash = Albero(a.ditta("BETA")).value(QFileInfo(precedente).fileName());
    int domande = 0;
    ASSERT_EQ(CaricamentoXbrl::CaricaInLinea(istanza, "t",
                                             [&](const QString&) {
                                                 ++domande;
                                                 return false;
                                             }),
              CaricamentoXbrl::Esito::Caricato)
        << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(domande, 0);
    EXPECT_EQ(a.InLinea(), "BETA/" + anno + " aperta");
    EXPECT_EQ(mDittaInLinea::RagioneSocialeInLinea, "DITTA DIMOSTRATIVA S.R.L.");
    EXPECT_EQ(Albero(a.ditta("BETA")).value(QFileInfo(precedente).fileName()), precedenteHash);
    EXPECT_EQ(Uno(a.ditta("BETA") + "DatiGenerali.mdb",
                  "SELECT COUNT(*) FROM ElencoEsercizi WHERE Codice || '' = '" + anno + "'"),
              "1");
    EXPECT_EQ(Uno(nuovo, "SELECT RagioneSociale || '|' || CodiceFiscale FROM DatiDitta"),
              "DITTA DIMOSTRATIVA S.R.L.|01234567890");
    EXPECT_EQ(Uno(nuovo, "SELECT COUNT(*) FROM CatalogoDocumenti"), "0");

    const QHash<QString, QString> prima = Importi(demo), dopo = Importi(nuovo);
    ASSERT_GT(prima.size(), 200);
    auto somma = [&](std::initializer_list<const char*> codici) {
        long long at = 0, pr = 0;
        for (const char* c : codici) {
            const QStringList v = prima.value(QLatin1String(c)).split(u'/');
            at += v.value(0).toLongLong(), pr += v.value(1).toLongLong();
        }
        return QString::number(at) + u'/' + QString::number(pr);
    };
    // The instance files EC.C.17 d..g as one fact and EC.A.05 a+c as one fact, each loaded into
    // one row. The full format files no fact of the abridged format's own rows: the receivables
    // and payables split by due date come back derived from the full rows, as the demonstration
    // holds them; the depreciation is not filed, so the gross values are the net ones. Nor does it
    // file the heading EC and OR.1.01, which have no element: they come back empty.
    QHash<QString, QString> attesi = prima;
    attesi["EC.C.17.f"] = somma({"EC.C.17.d", "EC.C.17.e", "EC.C.17.f", "EC.C.17.g"});
    attesi["EC.A.05.a"] = somma({"EC.A.05.a", "EC.A.05.c"});
    for (const char* c : {"AT.B.I", "AT.B.II", "AT.B.III"}) attesi[QLatin1String(c) + ".97"] = prima.value(c);
    for (const char* c :
         {"EC.C.17.d", "EC.C.17.e", "EC.C.17.g", "EC.A.05.c", "AT.B.I.98", "AT.B.II.98", "EC", "OR.1.01"})
        attesi[c] = "0/0";
    QStringList diversi;
    for (auto i = attesi.cbegin(); i != attesi.cend(); ++i)
        if (dopo.value(i.key()) != i.value())
            diversi << i.key() + " " + i.value() + " -> " + dopo.value(i.key());
    diversi.sort();
    EXPECT_EQ(diversi.join("\n").toStdString(), "");
}

TEST_F(CaricamentoInLinea, AnnoEsistenteSovrascrittoSoloSeConfermatoEPostoInLinea) {
    const QString demo = a.ditta("DEMO") + "Esercizio" + anno + ".mdb";
    // The archive's name in another case is the same year.
    ASSERT_TRUE(QFile::rename(demo, a.ditta("DEMO") + "esercizio" + anno + ".MDB"));
    ASSERT_TRUE(a.MettiInLinea("DEMO", anno));
    const auto prima = Albero(a.dati());
    QString chiesto;
    EXPECT_EQ(CaricamentoXbrl::CaricaInLinea(istanza, "t",
                                             [&](const QString& n) {
                                                 chiesto = CaricamentoXbrl::DomandaSovrascrivi(n);
                                                 return false;
                                             }),
              CaricamentoXbrl::Esito::Rifiutato);
    EXPECT_EQ(chiesto, "Esercizio " + anno + " esistente.\r\nVuoi sovrascrivere i dati?");
    // The load writes the instance's name into the company's data: the question says so when it
    // differs from the company's name (letter case aside).
    EXPECT_EQ(
        CaricamentoXbrl::DomandaSovrascrivi("2025", "CANTINA SOCIALE S.C.", "DITTA DIMOSTRATIVA S.R.L."),
        "Esercizio 2025 esistente.\r\nVuoi sovrascrivere i dati?\r\n\r\nAnche la ragione sociale "
        "dell'azienda sarà sostituita: \"DITTA DIMOSTRATIVA S.R.L.\" diventa \"CANTINA SOCIALE S.C.\", "
        "come nell'istanza.");
    EXPECT_EQ(
        CaricamentoXbrl::DomandaSovrascrivi("2025", "Ditta dimostrativa s.r.l.", "DITTA DIMOSTRATIVA S.R.L."),
        "Esercizio 2025 esistente.\r\nVuoi sovrascrivere i dati?");
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    const QString mdb = a.ditta("DEMO") + "esercizio" + anno + ".MDB";
    ASSERT_EQ(Sqlcipher(mdb,
                        "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 1 WHERE codPianoContiCee || '' = "
                        "'AT.C.IV.01'; SELECT changes()"),
              QStringList{"1"});
    const int n = FallisciOgniPasso(a, [&] {
        return CaricamentoXbrl::CaricaInLinea(istanza, "t", [](const QString&) { return true; }) ==
               CaricamentoXbrl::Esito::Caricato;
    });
    EXPECT_GE(n, 2);
    EXPECT_FALSE(QFile::exists(a.ditta("DEMO") + "Esercizio" + anno + "A.mdb"));
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");
    EXPECT_NE(
        Uno(mdb,
            "SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee || '' = 'AT.C.IV.01'"),
        "1");
}

// An existing year overwritten gets the shipped reference tables first, as a new year does: an
// older chart and a missing table of ratios are replaced before the amounts are loaded.
TEST_F(CaricamentoInLinea, AnnoSovrascrittoConLeTabelleDiRiferimentoAggiornate) {
    const QString mdb = a.ditta("DEMO") + "Esercizio" + anno + ".mdb";
    Sqlcipher(mdb,
              "DELETE FROM PianoContiCee WHERE CodiceCee || '' = 'OR.3.04'; UPDATE PianoContiCee SET "
              "Denominazione = 'vecchia' WHERE CodiceCee || '' = 'AT'; DROP TABLE IndiciBilancio");
    ASSERT_EQ(CaricamentoXbrl::CaricaInLinea(istanza, "t", [](const QString&) { return true; }),
              CaricamentoXbrl::Esito::Caricato)
        << a.messaggi().join('\n').toStdString();
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");
    EXPECT_EQ(Uno(mdb, "SELECT COUNT(*) FROM PianoContiCee WHERE CodiceCee || '' = 'OR.3.04'"), "1");
    EXPECT_EQ(Uno(mdb, "SELECT Denominazione FROM PianoContiCee WHERE CodiceCee || '' = 'AT'"),
              "STATO PATRIMONIALE ATTIVO");
    EXPECT_NE(Uno(mdb, "SELECT COUNT(*) FROM IndiciBilancio"), "0");
    EXPECT_FALSE(Importi(mdb).value("AT").startsWith(u"0/"));
}

TEST_F(CaricamentoInLinea, NuovoEsercizioAnnullatoAOgniPassoERiapertoLAnnoPrecedente) {
    Beta();
    const int n = FallisciOgniPasso(a, [&] {
        return CaricamentoXbrl::CaricaInLinea(istanza, "t", [](const QString&) { return true; }) ==
               CaricamentoXbrl::Esito::Caricato;
    });
    EXPECT_GE(n, 5);
    EXPECT_EQ(a.InLinea(), "BETA/" + anno + " aperta");
}

TEST_F(CaricamentoInLinea, FileNonSaniODiUnAltraDittaRifiutatiSenzaCambiareNulla) {
    QString altra = istanza;
    altra.replace("01234567890</itcc-ci:DatiAnagraficiCodiceFiscale>",
                  "99999999999</itcc-ci:DatiAnagraficiCodiceFiscale>");
    ASSERT_NE(altra, istanza);
    // The instance with the value of its first amount replaced.
    const auto conImporto = [&](const QString& valore) {
        QString t = istanza;
        const qsizetype p = t.indexOf("unitRef=\"eur\"");
        const qsizetype v = t.indexOf('>', p) + 1;
        return t.replace(v, t.indexOf('<', v) - v, valore);
    };
    const QString grande = conImporto("123456789012345678901234567890");
    struct Caso {
        const char* nome;
        QByteArray byte;
        const char* messaggio;
    } casi[] = {
        // The refusals of the XML name the file read (%1).
        {"troncato", istanza.toUtf8().left(istanza.size() / 2), "Il file '%1' non è un file XML valido"},
        {"risate",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>",
         "Il file '%1' non è un file XML valido: riga 1 (dichiarazione del tipo di documento non ammessa)"},
        {"entità esterna",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>",
         "Il file '%1' non è un file XML valido: riga 1"},
        {"UTF-16", QByteArray("\xff\xfe<\0x\0/\0>\0", 10), "Il file '%1' non è un file XML valido"},
        {"importo di 30 cifre", grande.toUtf8(), "L'importo di "},
        {"importo abc", conImporto("abc").toUtf8(), " non è un numero decimale: \"abc\". Nessun dato"},
        {"importo NaN", conImporto("NaN").toUtf8(), " non è un numero decimale: \"NaN\". Nessun dato"},
        {"importo 1e3", conImporto("1e3").toUtf8(), " non è un numero decimale: \"1e3\". Nessun dato"},
        {"importo 100,5", conImporto("100,5").toUtf8(), " non è un numero decimale: \"100,5\". Nessun dato"},
        {"periodi mancanti", QString(istanza).replace("endDate>", "fine>").toUtf8(),
         "Il file selezionato non contiene i periodi"},
        {"altra ditta", altra.toUtf8(), "Codice Fiscale non corrrispondente!\r\nNON è possibile continuare!"},
        {"mancante", QByteArray(), "Impossibile leggere il file"},
    };
    frmCaricaBilancioXbrlEsterno f;
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(f.findChild<QLineEdit*>("txtFileName"), f.txtFileName);
    const auto prima = Albero(a.dati());
    for (const Caso& c : casi) {
        const QString percorso =
            QDir::tempPath() + "/corvane-caricamento-" + QString::number(::getpid()) + ".xbrl";
        QFile::remove(percorso);
        if (*c.nome != 'm') Scrivi(percorso, c.byte);
        a.messaggi().clear();
        f.txtFileName->setText(percorso);
        EXPECT_FALSE(f.Carica()) << c.nome;
        ASSERT_EQ(a.messaggi().size(), 1) << c.nome;
        EXPECT_TRUE(a.messaggi()[0].contains(QString::fromUtf8(c.messaggio).replace("%1", percorso)))
            << c.nome << ": " << a.messaggi()[0].toStdString();
        EXPECT_EQ(Differenze(prima, Albero(a.dati())), "") << c.nome;
        EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");
        QFile::remove(percorso);
    }
    // A fact without a unit, which the check does not look at, is refused as the loading reads
    // it, the year left as it was.
    QString senzaUnita = conImporto("abc");
    const qsizetype p = senzaUnita.indexOf("unitRef=\"eur\"");
    const QString elemento = senzaUnita.mid(senzaUnita.lastIndexOf('<', p) + 1).section(u' ', 0, 0);
    senzaUnita.remove(p, qsizetype(qstrlen("unitRef=\"eur\"")));
    ASSERT_EQ(LetturaXbrl::ControllaIstanza(senzaUnita), QString());
    a.messaggi().clear();
    EXPECT_EQ(CaricamentoXbrl::CaricaInLinea(senzaUnita, "t", [](const QString&) { return true; }),
              CaricamentoXbrl::Esito::Fallito);
    ASSERT_EQ(a.messaggi().size(), 1);
    EXPECT_EQ(a.messaggi()[0],
              "t: Importazione NON effettuata: gli archivi sono rimasti come erano!\n(13 L'importo di " +
                  elemento + " non è un numero decimale: \"abc\")");
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");
}

TEST_F(CaricamentoInLinea, FinestraMostraIlRiepilogoECaricaIlFileNominato) {
    Beta();
    frmCaricaBilancioXbrlEsterno f;
    f.show();
    QApplication::processEvents();
    frmCaricaBilancioXbrlEsterno::ImpostaSceltaPerProve([&](QWidget*, const QString&) { return file; });
    f.findChild<QPushButton*>("cmdSfoglia")->click();
    frmCaricaBilancioXbrlEsterno::ImpostaSceltaPerProve({});
    const QString riepilogo = f.findChild<QLabel*>("etcXml")->text();
    EXPECT_TRUE(riepilogo.startsWith("Denominazione ditta: DITTA DIMOSTRATIVA S.R.L.\r\nPartita Iva: "))
        << riepilogo.toStdString();
    EXPECT_TRUE(riepilogo.contains("\r\nBilancio attuale dal 01/01/" + anno + " al 31/12/" + anno))
        << riepilogo.toStdString();
    a.messaggi().clear();
    ASSERT_TRUE(f.Carica()) << a.messaggi().join('\n').toStdString();
    EXPECT_TRUE(a.messaggi().value(0).endsWith("Importazione eseguita con successo!"));
    EXPECT_TRUE(f.txtFileName->text().isEmpty());
    EXPECT_TRUE(f.etcXml->text().isEmpty());
    EXPECT_EQ(a.InLinea(), "BETA/" + anno + " aperta");
}

TEST_F(CaricamentoInLinea, NomeFileVuotoDettoDalleFinestreDiCaricamento) {
    // Both loading windows check the empty box at confirmation in their own words, not the
    // input field's.
    const auto verifica = [&](QWidget& w, qdExplorerBar* scheda, QLineEdit* casella, const char* nome) {
        w.show();
        QApplication::processEvents();
        casella->clear();
        a.messaggi().clear();
        bool annulla = false;
        scheda->DatiValidate(annulla);
        EXPECT_TRUE(annulla) << nome;
        EXPECT_EQ(a.messaggi(), QStringList{"ERRORE!!!: Campo Nome file obbligatorio!"}) << nome;
    };
    {
        frmCaricaBilancioXbrlEsterno f;
        verifica(f, f.qdExplorerBar1, f.txtFileName, "xbrl");
    }
    {
        frmCaricaDatiEsterni f;
        verifica(f, f.qdExplorerBar1, f.txtFileName, "xml");
    }
}

// ---- External XML export ----

QByteArray Esportazione(const QString& corpo, const QString& codice = " 01234567890 ") {
    return ("<?xml version=\"1.0\"?>\n<!-- Xml-Veltra-Corvane -->\n<CodiceFiscaleDitta>" + codice +
            "</CodiceFiscaleDitta>\n" + corpo)
        .toUtf8();
}

TEST(DatiEsterni, ImportiDeiDueAnniSecondoLeRegoleDelFile) {
    const QString t =
        "<EC.A.05.a anno=\"Precedente\">7</EC.A.05.a><EC.A.05.a anno=\"Attuale\">1234.56</EC.A.05.a>"
        "<AT.A anno=\"attuale\">-0.5</AT.A>"
        "<AT.B anno=\"Attuale\">abc</AT.B>"
        "<AT.C anno=\"Attuale\">1</AT.C><AT.C anno=\"Attuale\">2</AT.C><AT.C anno=\"Precedente\">3</AT.C>"
        "<PA.A valore=\"Attuale\">123456789012345678901234567890</PA.A>";
    struct Caso {
        const char* codice;
        bool attuale;
        const char* atteso;  // empty: out of range
    } casi[] = {
        {"EC.A.05.a", true, "1235"}, {"EC.A.05.a", false, "7"}, {"AT.A", true, "-1"},
        {"AT.A", false, "0"},        {"AT.B", true, ""},        {"AT.C", true, "1"},
        {"AT.C", false, "0"},        {"AT.D", true, "0"},       {"PA.A", true, ""},
    };
    for (const Caso& c : casi) {
        const auto v = CaricamentoDatiEsterni::Importo(t, c.codice, c.attuale);
        EXPECT_EQ(v ? v->testoSql() : QString(), QString::fromUtf8(c.atteso)) << c.codice << c.attuale;
    }
    EXPECT_EQ(CaricamentoDatiEsterni::CodiceFiscale(QString::fromUtf8(Esportazione(""))), "01234567890");
}

TEST_F(CaricamentoInLinea, DatiEsterniSostituisconoGliImportiInUnaTransazione) {
    const QString mdb = a.ditta("DEMO") + "Esercizio" + anno + ".mdb";
    const QString buono = a.dati() + "buono.xml", senza = a.dati() + "senza.xml",
                  grande = a.dati() + "grande.xml", altra = a.dati() + "altra.xml";
    Scrivi(buono,
           Esportazione("<EC.A.05.a anno=\"Precedente\">7</EC.A.05.a>"
                        "<EC.A.05.a anno=\"Attuale\">1234.56</EC.A.05.a><NON.IN.PIANO anno=\"Attuale\">5"
                        "</NON.IN.PIANO>")
               .replace("Xml-Veltra-Corvane", "xml-veltra-corvane"));
    Scrivi(senza, Esportazione("").replace("Xml-Veltra-Corvane", "altro"));
    Scrivi(grande, Esportazione("<AT.A anno=\"Attuale\">123456789012345678901234567890</AT.A>"));
    const QString lettere = a.dati() + "lettere.xml";
    Scrivi(lettere,
           Esportazione("<EC.A.05.a anno=\"Attuale\">5</EC.A.05.a><AT.A anno=\"Precedente\">1e3</AT.A>"));
    Scrivi(altra, Esportazione("", "99999999999"));
    frmCaricaDatiEsterni f;
    f.show();
    QApplication::processEvents();
    int risposta = vb::vbNo;
    auto domanda = [&] { return risposta == vb::vbYes; };
    const auto prima = Albero(a.dati());
    struct Rifiuto {
        QString file;
        const char* messaggio;
    } rifiuti[] = {
        {senza, "Il file selezionato non è valido!"},
        {grande, "(13 L'importo di AT.A è troppo grande: \"123456789012345678901234567890\")"},
        {lettere, "(13 L'importo di AT.A non è un numero decimale: \"1e3\")"},
        {altra, "Codice Fiscale non corrrispondente!"},
    };
    risposta = vb::vbYes;
    for (const Rifiuto& r : rifiuti) {
        a.messaggi().clear();
        QString testo;
        if (CaricamentoDatiEsterni::LeggiDatiEsterni(r.file, &testo).isEmpty()) {
            EXPECT_FALSE(CaricamentoDatiEsterni::CaricaInLinea(testo, "t", domanda));
        } else {
            f.txtFileName->setText(r.file);
            EXPECT_FALSE(f.Carica());
        }
        ASSERT_FALSE(a.messaggi().isEmpty()) << r.messaggio;
        EXPECT_TRUE(a.messaggi().last().contains(QString::fromUtf8(r.messaggio)))
            << a.messaggi().last().toStdString();
        EXPECT_EQ(Differenze(prima, Albero(a.dati())), "") << r.messaggio;
    }
    QString testo;
    ASSERT_EQ(CaricamentoDatiEsterni::LeggiDatiEsterni(buono, &testo), QString());
    risposta = vb::vbNo;
    EXPECT_FALSE(CaricamentoDatiEsterni::CaricaInLinea(testo, "t", domanda));
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    const int n = FallisciOgniPasso(
        a, [&] { return CaricamentoDatiEsterni::CaricaInLinea(testo, "t", [] { return true; }); });
    EXPECT_GE(n, 1);
    EXPECT_EQ(Uno(mdb,
                  "SELECT ImportoAnnoAttuale || '/' || ImportoAnnoPrecedente FROM BilancioUfficiale "
                  "WHERE codPianoContiCee || '' = 'EC.A.05.a'"),
              "1235/7");
    // The item and the totals above it, computed as every way in computes them.
    EXPECT_EQ(Uno(mdb,
                  "SELECT group_concat(codPianoContiCee || '', ',') FROM BilancioUfficiale WHERE "
                  "ImportoAnnoAttuale <> 0 OR ImportoAnnoPrecedente <> 0"),
              "E.23,EC,EC.A,EC.A.05,EC.A.05.a,EC2");
    EXPECT_EQ(
        Uno(mdb, "SELECT (SELECT COUNT(*) FROM BilancioUfficiale) - (SELECT COUNT(*) FROM PianoContiCee)"),
        "0");
    EXPECT_EQ(Uno(mdb, "SELECT COUNT(*) FROM MacroDettagli"), "0");
}

// With no company in line both windows refuse the file they have read in the same words, with
// the window's caption, no success box, the name left in the box and nothing changed.
TEST_F(CaricamentoInLinea, SenzaDittaInLineaNessunaFinestraCarica) {
    const QString xml = a.dati() + "dati.xml";
    Scrivi(xml, Esportazione("<EC.A.05.a anno=\"Attuale\">5</EC.A.05.a>"));
    mDittaInLinea::ChiudiDitta(true);
    const auto prima = Albero(a.dati());
    frmCaricaBilancioXbrlEsterno xbrl;
    frmCaricaDatiEsterni dati;
    const struct {
        QWidget* finestra;
        QLineEdit* casella;
        std::function<bool()> carica;
        QString file;
        const char* messaggio;
    } casi[] = {
        {&xbrl, xbrl.txtFileName, [&] { return xbrl.Carica(); }, file,
         "Carica File Xbrl Esterno: Nessuna ditta in linea!"},
        {&dati, dati.txtFileName, [&] { return dati.Carica(); }, xml,
         "Carica dati esterni: Nessuna ditta in linea!"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.messaggio);
        c.finestra->show();
        QApplication::processEvents();
        a.messaggi().clear();
        c.casella->setText(c.file);
        EXPECT_FALSE(c.carica());
        EXPECT_EQ(a.messaggi(), QStringList{QString::fromUtf8(c.messaggio)});
        EXPECT_EQ(c.casella->text(), c.file);
        EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    }
}

// ---- Amounts as the XML reader gives them ----

// True when xmllint finds the text a decimal number of XML Schema (xs:decimal, whose blanks
// around are collapsed) as the content of an element.
bool DecimaleSecondoXmllint(const QString& cartella, const QString& contenuto) {
    const QString schema = cartella + "decimale.xsd", documento = cartella + "decimale.xml";
    Scrivi(schema,
           "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
           "<xs:element name=\"a\" type=\"xs:decimal\"/></xs:schema>");
    Scrivi(documento, ("<?xml version=\"1.0\"?>\n<a>" + contenuto + "</a>\n").toUtf8());
    QProcess p;
    p.start("xmllint", {"--noout", "--schema", schema, documento});
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Both loads take an amount from the element's text as the XML reader gives it (CDATA as text,
// character references resolved, comments and processing instructions left out, blanks around
// it collapsed as XML Schema's decimal type does) and store that value; a text that is no
// decimal number (empty, only blanks, a blank inside, a non-breaking space) is refused naming
// the element, with nothing stored. Which texts are decimals is asked of xmllint; the values
// are written by hand.
TEST_F(CaricamentoInLinea, ImportoLettoDalTestoCheDaIlLettoreXml) {
    const struct {
        const char* nome;
        const char* testo;
        const char* atteso;  // the whole euros stored; empty: refused
    } casi[] = {
        {"cifre", "2800", "2800"},
        {"CDATA", "<![CDATA[2800]]>", "2800"},
        {"commento in mezzo", "2800<!-- c -->1", "28001"},
        {"istruzione di elaborazione", "2800<?pi x?>", "2800"},
        {"riferimento a carattere", "&#50;800", "2800"},
        {"spazi attorno", " \t\r\n-2800.5 \n", "-2801"},
        {"spazi e CDATA", " <![CDATA[ 28]]>00 ", "2800"},
        {"vuoto", "", ""},
        {"solo spazi", " \n\t ", ""},
        {"solo un commento", "<!-- 2800 -->", ""},
        {"spazio dentro", "2 800", ""},
        {"spazio non separabile", "&#160;2800", ""},
    };
    const QString mdb = a.ditta("DEMO") + "Esercizio" + anno + ".mdb";
    // The first amount of the current year in the instance, and its item.
    const qsizetype fatto = istanza.indexOf("contextRef=\"d_Attuale\" unitRef=");
    ASSERT_GE(fatto, 0);
    const qsizetype inizio = istanza.indexOf(u'>', fatto) + 1, fine = istanza.indexOf(u'<', inizio);
    const qsizetype nome = istanza.lastIndexOf(u'<', fatto) + 1;
    const QString elemento = istanza.mid(nome, istanza.indexOf(u' ', nome) - nome);
    const QString codice =
        Uno(mdb, "SELECT CodiceCEE FROM PianoContiCee WHERE Xbrl = '" + elemento + "' COLLATE BINARY");
    ASSERT_FALSE(codice.isEmpty()) << elemento.toStdString();
    const auto importo = [&](const QString& voce) {
        return Uno(mdb,
                   "SELECT CAST(ImportoAnnoAttuale AS INTEGER) FROM BilancioUfficiale WHERE "
                   "codPianoContiCee || '' = '" +
                       voce + "'");
    };
    // The questions answered Yes, every message kept.
    vb::ImpostaIntercettaMsgBox([&](const QString& testo, int stile, const QString& titolo) {
        a.messaggi() << titolo + ": " + testo;
        return (stile & 0xf) == vb::vbYesNo ? int(vb::vbYes) : int(vb::vbOK);
    });
    frmCaricaBilancioXbrlEsterno xbrl;
    frmCaricaDatiEsterni xml;
    const struct Carico {
        const char* nome;
        QLineEdit* casella;
        std::function<bool()> carica;
        QString file, voce, rifiuto;
        std::function<QByteArray(const QString&)> contenuto;
    } carichi[] = {
        {"xbrl", xbrl.txtFileName, [&] { return xbrl.Carica(); }, a.dati() + "importo.xbrl", codice,
         "L'importo di " + elemento + " alla riga ",
         [&](const QString& t) { return QString(istanza).replace(inizio, fine - inizio, t).toUtf8(); }},
        {"xml", xml.txtFileName, [&] { return xml.Carica(); }, a.dati() + "importo.xml", "EC.A.05.a",
         "(13 L'importo di EC.A.05.a non è un numero decimale",
         [&](const QString& t) {
             return Esportazione(
                 "<EC.A.05.a anno=\"Precedente\">7</EC.A.05.a>\n<EC.A.05.a anno=\"Attuale\">" + t +
                 "</EC.A.05.a>\n");
         }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString testo = QString::fromUtf8(c.testo);
        EXPECT_EQ(DecimaleSecondoXmllint(a.dati(), testo), *c.atteso != 0) << "xmllint";
        for (const Carico& k : carichi) {
            SCOPED_TRACE(k.nome);
            // A value no case has, so that a load that stores nothing is seen.
            Sqlcipher(mdb,
                      "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 13 WHERE codPianoContiCee || '' "
                      "= '" +
                          k.voce + "'");
            Scrivi(k.file, k.contenuto(testo));
            const auto prima = Albero(a.dati());
            a.messaggi().clear();
            k.casella->setText(k.file);
            const bool caricato = k.carica();
            const QString ultimo = a.messaggi().value(a.messaggi().size() - 1);
            if (*c.atteso) {
                EXPECT_TRUE(caricato);
                EXPECT_TRUE(ultimo.endsWith("Importazione eseguita con successo!")) << ultimo.toStdString();
                EXPECT_EQ(importo(k.voce), QString::fromUtf8(c.atteso));
            } else {
                EXPECT_FALSE(caricato) << importo(k.voce).toStdString();
                EXPECT_TRUE(ultimo.contains(k.rifiuto)) << ultimo.toStdString();
                EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
            }
            EXPECT_EQ(a.InLinea(), "DEMO/" + anno + " aperta");
        }
    }
}

}  // namespace
