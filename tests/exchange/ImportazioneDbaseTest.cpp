// The import of a company of the older DOS program from its dBase files (written by
// python3-dbf, dbase/genera_zub.py): the rows of the new archives read by the sqlcipher shell,
// the code's forms, an existing company (the company in line) replaced, once the user agrees,
// with its documents kept and its archives in its ".BAK" folder, a failure at every step undone,
// and bad input refused with nothing changed.
#include "company/AmbienteAziende.h"
#include "company/mNuovaAzienda.h"
#include "exchange/ImportazioneDbase.h"
#include "platform/vb/MsgBox.h"

#include <QDir>
#include <QProcess>

namespace {

using namespace provaaziende;
using ImportazioneDbase::ImportaDittaDbase;

TEST(ImportazioneDbase, CodiciDelleVociEDelleAziende) {
    struct Voce {
        const char *classe, *gruppo, *sottogruppo, *voce, *sottovoce, *codice;
    };
    for (const Voce& v : {Voce{"0", "B", "II", "1", "", "AT.B.II.1"},
                          Voce{"0", "B", "II", "1", "a", "AT.B.II.1.a"}, Voce{"3", "A", "", "", "", "EC.A"},
                          Voce{"0", "B", "II", "", "x", "AT.B.II..x"}, Voce{"1", "", "", "", "", "PA"},
                          Voce{"2", " C ", "", "", "", "OR.C"}, Voce{"", "", "", "", "", "EC"}})
        EXPECT_EQ(ImportazioneDbase::CodiceDos(v.classe, v.gruppo, v.sottogruppo, v.voce, v.sottovoce),
                  v.codice);
    struct Codice {
        const char *letto, *normalizzato;
    };
    for (const Codice& c : {Codice{"001", "001"}, Codice{" alfa  ", "ALFA"},
                            Codice{"ABCDEFGHIJ", "ABCDEFGHIJ"}, Codice{"ABCDEFGHIJK", ""}, Codice{"../X", ""},
                            Codice{"A B", ""}, Codice{"A*", ""}, Codice{"", ""}, Codice{"ÀB", ""}})
        EXPECT_EQ(ImportazioneDbase::CodiceNormalizzato(c.letto), c.normalizzato) << c.letto;
}

class Importazione : public ::testing::Test {
  protected:
    void SetUp() override {
        radice = a.cartelle.cartella.file("unita/");
        QProcess p;
        p.start("/usr/bin/python3",
                {QStringLiteral(CORVANE_SOURCE_DIR "/tests/exchange/dbase/genera_zub.py"), radice});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The question before a company that exists is replaced is answered with risposta and
        // kept apart from the other messages.
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int stile, const QString& titolo) {
            if ((stile & 7) == vb::vbYesNo) {
                domande << testo;
                return risposta;
            }
            a.messaggi() << titolo + ": " + testo;
            return int(vb::vbOK);
        });
    }

    // An existing company ALFA with two years and a documents folder.
    void AziendaEsistente() {
        mNuovaAzienda::DatiAzienda d{"ALFA", "Alfa vecchia", QDate(2011, 1, 1), QDate(2011, 12, 31), false};
        ASSERT_TRUE(mNuovaAzienda::Crea(d, "prova")) << a.messaggi().join("\n").toStdString();
        ASSERT_TRUE(
            QFile::copy(a.ditta("ALFA") + "Esercizio2011.mdb", a.ditta("ALFA") + "ESERCIZIO2010.MDB"));
        QDir().mkpath(a.ditta("ALFA") + "Documenti2011");
        QFile f(a.ditta("ALFA") + "Documenti2011/nota.rtf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 nota}");
    }

    // The archives and hidden entries of a folder, and its folders but those the opening of a
    // company makes (the year's documents folder, the notes folder).
    QStringList Contenuto(const QString& cartella) {
        QStringList r;
        for (const QFileInfo& f :
             QDir(cartella).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            if (f.fileName().startsWith('.') || f.suffix().compare("mdb", Qt::CaseInsensitive) == 0 ||
                (f.isDir() && f.fileName() != "NI" && f.fileName() != "Documenti2005"))
                r << f.fileName();
        return r;
    }

    AmbienteAziende a;
    QString radice;
    QStringList domande;
    int risposta = vb::vbYes;
};

TEST_F(Importazione, AziendaNuovaConIlSuoBilancio) {
    ASSERT_TRUE(ImportaDittaDbase("001", radice, "ALFA SRL àè")) << a.messaggi().join("\n").toStdString();
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join("\n").toStdString();
    const QString anno = a.ditta("001") + "Esercizio2005.mdb";
    EXPECT_EQ(Contenuto(a.ditta("001")), (QStringList{"DatiGenerali.mdb", "Esercizio2005.mdb"}));
    EXPECT_EQ(Contenuto(a.ditte()), (QStringList{"001", "DEMO"}));
    EXPECT_EQ(Sqlcipher(anno,
                        "SELECT RagioneSociale, CodiceFiscale, PartitaIva, Note, date(InizioEsercizio), "
                        "date(FineEsercizio) FROM DatiDitta"),
              QStringList{"ALFA SRL àè|RSSMRA80A01H501U|||2005-01-01|2005-12-31"});
    EXPECT_EQ(
        Sqlcipher(anno,
                  "SELECT TipoSede, Indirizzo, CAP, Comune, Provincia, Telefono, Fax FROM DatiDittaSedi"),
        QStringList{"0|VIA DEI MILLE 1234567890 1234567890|00100|ROMA|RM|06 123456789|"});
    EXPECT_EQ(
        Sqlcipher(anno,
                  "SELECT CapitaleSociale, CapitaleVersato, Rea, ReaNumero, TipoAmministrazione, "
                  "Amministratore, date(ScadenzaAmministrazione), CollegioSindacale, date(ScadenzaCollegio), "
                  "BilancioAbbreviato FROM DatiDittaCee"),
        QStringList{"0|0|ROMA|0|2|ROSSI MARIO|2007-04-30|-1|2008-04-30|-1"});
    // Duplicates summed, totals 0, incomplete and unknown rows left out, codes in any case.
    EXPECT_EQ(Sqlcipher(anno,
                        "SELECT codPianoContiCee, ImportoAnnoPrecedente, ImportoAnnoAttuale FROM "
                        "BilancioUfficiale ORDER BY ID"),
              (QStringList{"AT.B.II.01|901|1010.5", "AT.B.II.03|0|-12.25", "AT.B.III.01|0|0",
                           "AT.B.III.01.a|3|7"}));
    EXPECT_EQ(Uno(anno, "SELECT count(*) FROM sqlite_master WHERE name = 'BilancioDOS'"), "0");
    EXPECT_EQ(Sqlcipher(a.ditta("001") + "DatiGenerali.mdb",
                        "SELECT Codice, date(InizioEsercizio), date(FineEsercizio) FROM ElencoEsercizi"),
              QStringList{"2005|2005-01-01|2005-12-31"});
    EXPECT_EQ(Sqlcipher(a.studio(),
                        "SELECT Codice, Descrizione, Chiave FROM ElencoAziende WHERE trim(Codice) = '001'"),
              QStringList{"       001|ALFA SRL àè|ALFASRL"});
    EXPECT_EQ(a.InLinea(), "001/2005 aperta");

    EXPECT_TRUE(domande.isEmpty()) << "a new company replaces nothing";

    // A second import of the same code updates its catalogue row, once the user has agreed to
    // the replacement of the year the first one made, kept in "001.BAK".
    ASSERT_TRUE(ImportaDittaDbase("001", radice, "ALFA SRL rinominata"))
        << a.messaggi().join("\n").toStdString();
    ASSERT_EQ(domande.size(), 1);
    EXPECT_TRUE(domande[0].startsWith("L'azienda 001 esiste già, con l'esercizio 2005.") &&
                domande[0].contains("'" + a.ditte() + "001.BAK'"))
        << domande[0].toStdString();
    EXPECT_EQ(
        Sqlcipher(a.studio(), "SELECT Codice, Descrizione FROM ElencoAziende WHERE trim(Codice) = '001'"),
        QStringList{"       001|ALFA SRL rinominata"});
    EXPECT_EQ(Contenuto(a.ditta("001")), (QStringList{"DatiGenerali.mdb", "Esercizio2005.mdb"}));
    EXPECT_EQ(Contenuto(a.ditte() + "001.BAK"), (QStringList{"DatiGenerali.mdb", "Esercizio2005.mdb"}));
}

TEST_F(Importazione, SostituisceGliArchiviDellAziendaInLinea) {
    AziendaEsistente();
    ASSERT_TRUE(a.MettiInLinea("ALFA", "2011"));
    // Told the company and its years, the user says No: nothing changes.
    risposta = vb::vbNo;
    const auto prima = Albero(a.dati());
    EXPECT_FALSE(ImportaDittaDbase("alfa ", radice, "Alfa Nuova Spa"));
    ASSERT_EQ(domande.size(), 1);
    EXPECT_TRUE(
        domande[0].startsWith("L'azienda ALFA esiste già, con gli esercizi 2010, 2011.\n\n"
                              "L'importazione sostituisce il suo archivio generale e tutti i suoi "
                              "esercizi con il solo esercizio 2005"))
        << domande[0].toStdString();
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join("\n").toStdString();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    EXPECT_EQ(a.InLinea(), "ALFA/2011 aperta");

    // Yes. The code as the company table holds it: lower case with a blank, folder "alfa".
    risposta = vb::vbYes;
    ASSERT_TRUE(ImportaDittaDbase("alfa ", radice, "Alfa Nuova Spa"))
        << a.messaggi().join("\n").toStdString();
    EXPECT_EQ(Contenuto(a.ditta("ALFA")),
              (QStringList{"DatiGenerali.mdb", "Documenti2011", "Esercizio2005.mdb"}));
    EXPECT_EQ(QDir(a.ditta("ALFA") + "Documenti2011").entryList(QDir::Files), QStringList{"nota.rtf"});
    EXPECT_EQ(Contenuto(a.ditte()), (QStringList{"ALFA", "ALFA.BAK", "DEMO"}));
    // The replaced archives, as they were, in the company's ".BAK" folder.
    EXPECT_EQ(Contenuto(a.ditte() + "ALFA.BAK"),
              (QStringList{"DatiGenerali.mdb", "ESERCIZIO2010.MDB", "Esercizio2011.mdb"}));
    EXPECT_EQ(Sqlcipher(a.ditte() + "ALFA.BAK/DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi"),
              QStringList{"2011"});
    EXPECT_EQ(Sqlcipher(a.ditte() + "ALFA.BAK/Esercizio2011.mdb", "SELECT RagioneSociale FROM DatiDitta"),
              QStringList{"Alfa vecchia"});
    const QString anno = a.ditta("ALFA") + "Esercizio2005.mdb";
    EXPECT_EQ(Sqlcipher(anno, "SELECT CodiceFiscale, PartitaIva FROM DatiDitta"),
              QStringList{"98765432109|12345678903"});
    EXPECT_EQ(
        Sqlcipher(
            anno,
            "SELECT CapitaleSociale, CapitaleVersato, ReaNumero, TipoAmministrazione, CollegioSindacale, "
            "BilancioAbbreviato FROM DatiDittaCee"),
        QStringList{"10000.5|5000|123456|1|0|0"});
    EXPECT_EQ(Sqlcipher(anno, "SELECT codPianoContiCee, ImportoAnnoAttuale FROM BilancioUfficiale"),
              QStringList{"AT.B.I.01|42"});
    EXPECT_EQ(Sqlcipher(a.ditta("ALFA") + "DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi"),
              QStringList{"2005"});
    EXPECT_EQ(
        Sqlcipher(a.studio(), "SELECT Codice, Descrizione FROM ElencoAziende WHERE trim(Codice) = 'ALFA'"),
        QStringList{"ALFA|Alfa Nuova Spa"});
    EXPECT_EQ(a.InLinea(), "ALFA/2005 aperta");
}

TEST_F(Importazione, UnGuastoAdOgniPassoLasciaTuttoComEra) {
    AziendaEsistente();
    ASSERT_TRUE(a.MettiInLinea("ALFA", "2011"));
    EXPECT_GE(FallisciOgniPasso(a, [&] { return ImportaDittaDbase("alfa", radice, "Alfa Nuova Spa"); }), 12);
    EXPECT_EQ(a.InLinea(), "ALFA/2005 aperta");
    // A new company too.
    EXPECT_GE(FallisciOgniPasso(a, [&] { return ImportaDittaDbase("001", radice, "ALFA SRL"); }), 10);
}

TEST_F(Importazione, DatiErratiRifiutatiSenzaCambiamenti) {
    AziendaEsistente();
    QFile::copy(radice + "Zub05/Dit/001/BI005.DBF", radice + "rotto.dbf");
    QFile::resize(radice + "rotto.dbf", 100);
    QDir().mkpath(radice + "Zub05/Dit/NODATE");
    QFile::copy(radice + "Zub05/Dit/001/BI005.DBF", radice + "Zub05/Dit/NODATE/BI005.DBF");
    struct Caso {
        const char* nome;
        QString codice;
        QString radice;
        const char* causa;
    };
    const QString altra = a.cartelle.cartella.file("altra/");
    QDir().mkpath(altra + "ZUB05/DIT/ALFA");
    QFile::copy(radice + "rotto.dbf", altra + "ZUB05/DIT/DITT0.DBF");
    const QString senzaBilancio = a.cartelle.cartella.file("senza/");
    QDir().mkpath(senzaBilancio + "ZUB05/DIT");
    QFile::copy(radice + "Zub05/Dit/DITT0.DBF", senzaBilancio + "ZUB05/DIT/DITT0.DBF");
    const Caso casi[] = {
        {"codice con separatori", "../X", radice, "non è valido"},
        {"codice troppo lungo", "ABCDEFGHIJK", radice, "non è valido"},
        {"azienda assente", "BETA", radice, "non è presente"},
        {"senza date", "NODATE", radice, "date dell'esercizio"},
        {"nessuna cartella", "ALFA", a.cartelle.cartella.file("vuota/"), "Cartella dei dati non trovata"},
        {"tabella rovinata", "ALFA", altra, "tabella dBase III valida"},
        {"bilancio assente", "ALFA", senzaBilancio, "BI005.DBF non trovato"},
    };
    const auto prima = Albero(a.dati());
    const QString inLinea = a.InLinea();
    for (const Caso& c : casi) {
        a.messaggi().clear();
        EXPECT_FALSE(ImportaDittaDbase(c.codice, c.radice, "x")) << c.nome;
        ASSERT_EQ(a.messaggi().size(), 1) << c.nome;
        const QString m = a.messaggi().first();
        EXPECT_TRUE(m.contains("Errore durante l'importazione dati: ") &&
                    m.contains(QString::fromUtf8(c.causa)) && m.contains("L'operazione viene annullata!"))
            << c.nome << ": " << m.toStdString();
        EXPECT_FALSE(m.contains("MDacType")) << c.nome;
        EXPECT_EQ(Differenze(prima, Albero(a.dati())), "") << c.nome;
        EXPECT_EQ(a.InLinea(), inLinea) << c.nome;
    }
}

}  // namespace
