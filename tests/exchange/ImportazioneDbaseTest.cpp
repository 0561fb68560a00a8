// The import of a company of the older DOS program from its dBase files (written by
// python3-dbf, dbase/genera_zub.py): the rows of the new archives read by the sqlcipher shell,
// the code's forms, an existing company (the company in line) replaced, once the user agrees,
// with its documents kept and its archives in its ".BAK" folder, a failure at every step undone,
// and bad input refused with nothing changed.
#include "balance/BalanceGrid.h"
#include "balance/SalvataggioBilancio.h"
#include "balance/StampaBilancio.h"
#include "company/AmbienteAziende.h"
#include "company/mNuovaAzienda.h"
#include "exchange/GenerazioneXbrl.h"
#include "exchange/ImportazioneDbase.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"
#include "tests/printengine/AmbienteStampa.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWidget>

namespace {

using namespace provaaziende;
using ImportazioneDbase::ImportaDittaDbase;

// Both functions under test are plain text conversions, so this test needs no fixture and no
// files. The expected codes are the forms that the import's messages and folder names rely on
// further down.
TEST(ImportazioneDbase, CodiciDelleVociEDelleAziende) {
    // The five levels of a row as the older balance holds them, with the code they must join into.
    struct Voce {
        const char *classe, *gruppo, *sottogruppo, *voce, *sottovoce, *codice;
    };
    // Class 0 gives AT, 1 PA, 2 OR, and both 3 and an empty class give EC. Blanks around a level
    // are dropped, as " C " becomes OR.C. Empty levels at the end add nothing, but an empty one
    // before a filled one keeps its place: B, II, nothing, x gives AT.B.II..x with two dots. The
    // case of the letters is left as it is.
    for (const Voce& v : {Voce{"0", "B", "II", "1", "", "AT.B.II.1"},
                          Voce{"0", "B", "II", "1", "a", "AT.B.II.1.a"}, Voce{"3", "A", "", "", "", "EC.A"},
                          Voce{"0", "B", "II", "", "x", "AT.B.II..x"}, Voce{"1", "", "", "", "", "PA"},
                          Voce{"2", " C ", "", "", "", "OR.C"}, Voce{"", "", "", "", "", "EC"}})
        EXPECT_EQ(ImportazioneDbase::CodiceDos(v.classe, v.gruppo, v.sottogruppo, v.voce, v.sottovoce),
                  v.codice);
    // A company code as typed and as accepted; an empty second text means the code is refused.
    struct Codice {
        const char *letto, *normalizzato;
    };
    // Blanks at the ends go and letters become capitals, then one to ten characters A-Z or 0-9
    // must remain. Ten characters pass and eleven give an empty text. The code also names the
    // company's folder, so separators, wildcards and inner blanks must not get through; an
    // accented capital is refused too.
    for (const Codice& c : {Codice{"001", "001"}, Codice{" alfa  ", "ALFA"},
                            Codice{"ABCDEFGHIJ", "ABCDEFGHIJ"}, Codice{"ABCDEFGHIJK", ""}, Codice{"../X", ""},
                            Codice{"A B", ""}, Codice{"A*", ""}, Codice{"", ""}, Codice{"ÀB", ""}})
        EXPECT_EQ(ImportazioneDbase::CodiceNormalizzato(c.letto), c.normalizzato) << c.letto;
}

// Each test starts from freshly generated dBase files and from message boxes that are answered by
// code, so no test waits for a user. Questions and plain messages end in two separate lists, which
// lets a test check that an import asked nothing or reported nothing.
class Importazione : public ::testing::Test {
  protected:
    // A fatal failure inside Genera returns from Genera alone, but googletest then skips the test
    // body, so no test runs on missing files.
    void SetUp() override {
        radice = a.cartelle.cartella.file("unita/");
        Genera(radice);
        // The question before a company that exists is replaced is answered with risposta and
        // kept apart from the other messages.
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int stile, const QString& titolo) {
            // The low three bits of a Visual Basic box style hold the set of buttons, the higher
            // ones the icon and the default button. A Yes/No box with a question icon is 4 + 32 =
            // 36, and 36 & 7 is again 4.
            if ((stile & 7) == vb::vbYesNo) {
                domande << testo;
                // Read when the question is asked, not when the hook is set, so a test can change
                // the answer between two imports.
                return risposta;
            }
            // The title goes in front of the text, which is why the expected messages below begin
            // with "Importazione: ".
            a.messaggi() << titolo + ": " + testo;
            return int(vb::vbOK);
        });
    }
    // The older program's files below the root (with "centesimi", the company CENT alone).
    static void Genera(const QString& radice, const QStringList& opzioni = {}) {
        // The script takes the root first and the options after it. The root must end with a
        // slash, because the tests build paths by appending to it.
        QProcess p;
        p.start(
            "/usr/bin/python3",
            QStringList{QStringLiteral(CORVANE_SOURCE_DIR "/tests/exchange/dbase/genera_zub.py"), radice} +
                opzioni);
        // This is false both after thirty seconds and when the interpreter could not be started,
        // so the exit code is read only from a process that has ended.
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // An existing company ALFA with two years and a documents folder.
    void AziendaEsistente() {
        // The year 2011 is the one the company is created with, so it is the one its general
        // archive lists.
        mNuovaAzienda::DatiAzienda d{"ALFA", "Alfa vecchia", QDate(2011, 1, 1), QDate(2011, 12, 31), false};
        ASSERT_TRUE(mNuovaAzienda::Crea(d, "prova")) << a.messaggi().join("\n").toStdString();
        // The second year is a copy of the first year's file under another name, in capitals. The
        // company's list of years is not touched and still holds 2011 alone, so a question that
        // names 2010 as well must have found it among the files, whatever the case of their names.
        ASSERT_TRUE(
            QFile::copy(a.ditta("ALFA") + "Esercizio2011.mdb", a.ditta("ALFA") + "ESERCIZIO2010.MDB"));
        // Stands for the user's own documents, which must outlive the replacement of the archives.
        QDir().mkpath(a.ditta("ALFA") + "Documenti2011");
        QFile f(a.ditta("ALFA") + "Documenti2011/nota.rtf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 nota}");
    }

    // The archives and hidden entries of a folder, and its folders but those the opening of a
    // company makes (the year's documents folder, the notes folder).
    QStringList Contenuto(const QString& cartella) {
        // Names that begin with a dot are listed so that a working file or folder left behind by
        // the import makes a comparison fail. The suffix is compared without case to catch
        // ESERCIZIO2010.MDB too. Other plain files are passed over, and folders are not entered.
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
    // The Yes/No questions asked so far, in order; it is not emptied between two imports of the
    // same test.
    QStringList domande;
    // The answer to the next Yes/No question; Yes unless a test sets it otherwise.
    int risposta = vb::vbYes;
};

// Follows one new company through each archive the import writes, then imports the same code again
// to reach the replacement path.
TEST_F(Importazione, AziendaNuovaConIlSuoBilancio) {
    // Rows that cannot be held do not make the import fail: it returns true and tells them in one
    // message.
    ASSERT_TRUE(ImportaDittaDbase("001", radice, "ALFA SRL àè")) << a.messaggi().join("\n").toStdString();
    // The rows the year does not hold as they stand are told, with their amounts, and kept in the
    // year's documents folder: a total against its items and a code no item has.
    const QString elenco = a.ditta("001") + "Documenti2005/" + ImportazioneDbase::NomeFileRigheEscluse();
    // The text is compared whole, so the wording, the order of the rows and the order of the
    // amounts (current year, then previous) are all fixed here. The older code AT.B.III.1 is
    // matched to the chart's AT.B.III.01, whose last level has two digits.
    EXPECT_EQ(
        a.messaggi(),
        QStringList{"Importazione: 2 righe del bilancio del programma precedente non sono state importate "
                    "nell'azienda 001 (importi attuale e precedente):\n\n- AT.B.III.1: 500,00 e 400,00 "
                    "(totale della voce AT.B.III.01, che è calcolato dalle sue voci: 7,00 e 3,00)\n- "
                    "AT.B.II..X: 5,00 e 5,00 (nessuna voce del piano dei conti)\n\nL'elenco è salvato nel "
                    "file '" +
                    elenco + "'."});
    QFile csv(elenco);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Compared byte by byte: UTF-8 with its byte order mark, semicolons, CR LF line ends. The
    // literal is split after the mark because a hexadecimal escape takes every hexadecimal digit
    // that follows, and the C of "Codice" would be read as part of \xBF.
    EXPECT_EQ(
        csv.readAll(),
        QByteArray("\xEF\xBB\xBF"
                   "Codice;Importo anno attuale;Importo anno precedente;Motivo\r\n"
                   "AT.B.III.1;500,00;400,00;totale della voce AT.B.III.01, che \xC3\xA8 calcolato dalle sue "
                   "voci: 7,00 e 3,00\r\nAT.B.II..X;5,00;5,00;nessuna voce del piano dei conti\r\n"));
    csv.close();
    a.messaggi().clear();
    const QString anno = a.ditta("001") + "Esercizio2005.mdb";
    EXPECT_EQ(Contenuto(a.ditta("001")), (QStringList{"DatiGenerali.mdb", "Esercizio2005.mdb"}));
    // No "001.BAK" here: a company that did not exist leaves nothing to keep aside.
    EXPECT_EQ(Contenuto(a.ditte()), (QStringList{"001", "DEMO"}));
    EXPECT_EQ(Sqlcipher(anno,
                        "SELECT RagioneSociale, CodiceFiscale, PartitaIva, Note, date(InizioEsercizio), "
                        "date(FineEsercizio) FROM DatiDitta"),
              QStringList{"ALFA SRL àè|RSSMRA80A01H501U|||2005-01-01|2005-12-31"});
    EXPECT_EQ(
        Sqlcipher(anno,
                  "SELECT TipoSede, Indirizzo, CAP, Comune, Provincia, Telefono, Fax FROM DatiDittaSedi"),
        QStringList{"0|VIA DEI MILLE 1234567890 1234567890|00100|ROMA|RM|06 123456789|"});
    // The -1 values are Visual Basic's True, as the archives store yes/no fields; a 0 is False.
    EXPECT_EQ(
        Sqlcipher(anno,
                  "SELECT CapitaleSociale, CapitaleVersato, Rea, ReaNumero, TipoAmministrazione, "
                  "Amministratore, date(ScadenzaAmministrazione), CollegioSindacale, date(ScadenzaCollegio), "
                  "BilancioAbbreviato FROM DatiDittaCee"),
        QStringList{"0|0|ROMA|0|2|ROSSI MARIO|2007-04-30|-1|2008-04-30|-1"});
    // Amounts in whole units (1000.50 + 10, -12.25), duplicates summed, totals the sums of their
    // leaves (AT.B.III.01 not the older file's 500 and 400), the gross values of the abridged
    // format, incomplete and unknown rows left out, codes in any case; a row for every item.
    EXPECT_EQ(
        Sqlcipher(anno,
                  "SELECT codPianoContiCee, ImportoAnnoPrecedente, ImportoAnnoAttuale FROM "
                  "BilancioUfficiale WHERE ImportoAnnoPrecedente <> 0 OR ImportoAnnoAttuale <> 0 ORDER BY "
                  "codPianoContiCee COLLATE BINARY"),
        (QStringList{"AT|904|1006", "AT.B|904|1006", "AT.B.II|901|999", "AT.B.II.01|901|1011",
                     "AT.B.II.03|0|-12", "AT.B.II.97|901|999", "AT.B.III|3|7", "AT.B.III.01|3|7",
                     "AT.B.III.01.a|3|7", "AT.B.III.97|3|7"}));
    EXPECT_EQ(
        Uno(anno,
            "SELECT count(*) FROM PianoContiCee AS P WHERE NOT EXISTS (SELECT 1 FROM BilancioUfficiale AS "
            "B WHERE upper(B.codPianoContiCee) = upper(P.CodiceCee))"),
        "0");
    // The year's archive must not keep an object of this name once the import is over.
    EXPECT_EQ(Uno(anno, "SELECT count(*) FROM sqlite_master WHERE name = 'BilancioDOS'"), "0");
    EXPECT_EQ(Sqlcipher(a.ditta("001") + "DatiGenerali.mdb",
                        "SELECT Codice, date(InizioEsercizio), date(FineEsercizio) FROM ElencoEsercizi"),
              QStringList{"2005|2005-01-01|2005-12-31"});
    // The catalogue holds this code right-aligned in ten characters, seven blanks and "001", so
    // the query has to trim it. The key is the name in capitals without blanks and without the
    // accented letters.
    EXPECT_EQ(Sqlcipher(a.studio(),
                        "SELECT Codice, Descrizione, Chiave FROM ElencoAziende WHERE trim(Codice) = '001'"),
              QStringList{"       001|ALFA SRL àè|ALFASRL"});
    // A successful import also opens the imported year as the company in line.
    EXPECT_EQ(a.InLinea(), "001/2005 aperta");

    EXPECT_TRUE(domande.isEmpty()) << "a new company replaces nothing";

    // A second import of the same code updates its catalogue row, once the user has agreed to
    // the replacement of the year the first one made, kept in "001.BAK".
    ASSERT_TRUE(ImportaDittaDbase("001", radice, "ALFA SRL rinominata"))
        << a.messaggi().join("\n").toStdString();
    // Checked with ASSERT because the next lines read the first element. One question in all means
    // that the first import asked none and the second asked once.
    ASSERT_EQ(domande.size(), 1);
    // With a single year the question uses the singular "con l'esercizio"; the plural form is
    // checked in the test on ALFA.
    EXPECT_TRUE(domande[0].startsWith("L'azienda 001 esiste già, con l'esercizio 2005.") &&
                domande[0].contains("'" + a.ditte() + "001.BAK'"))
        << domande[0].toStdString();
    EXPECT_EQ(
        Sqlcipher(a.studio(), "SELECT Codice, Descrizione FROM ElencoAziende WHERE trim(Codice) = '001'"),
        QStringList{"       001|ALFA SRL rinominata"});
    EXPECT_EQ(Contenuto(a.ditta("001")), (QStringList{"DatiGenerali.mdb", "Esercizio2005.mdb"}));
    EXPECT_EQ(Contenuto(a.ditte() + "001.BAK"), (QStringList{"DatiGenerali.mdb", "Esercizio2005.mdb"}));
}

// A total of the older balance that disagrees with its items in one year only is listed too, with
// its amounts and the sums the year holds; one that agrees in both years is not.
TEST_F(Importazione, UnTotaleDiversoDalleSueVociAncheInUnSoloAnnoSiElenca) {
    // One company for each way a total can disagree; a null elencato means that nothing may be
    // listed.
    struct Caso {
        const char *codice, *attuale, *precedente, *elencato;
    };
    // The item below the total holds 7 and 3. So 500 and 3 is wrong in the current year alone, 7
    // and 400 in the previous year alone, and 7 and 3 agrees in both.
    const Caso casi[] = {
        {"ATT", "500", "3", "AT.B.III.1: 500,00 e 3,00"},
        {"PRE", "7", "400", "AT.B.III.1: 7,00 e 400,00"},
        {"PARI", "7", "3", nullptr},
    };
    QJsonArray aziende;
    // Each row gives five levels, the current and previous amounts and a flag for a complete row.
    // The one with an empty fifth level is the total, the one with "a" its only item.
    for (const Caso& c : casi)
        aziende << QJsonObject{
            {"codice", c.codice},
            {"denominazione", QString("Totale ") + c.codice},
            {"tipbil", 0},
            {"righe", QJsonArray{QJsonArray{"0", "B", "III", "1", "", c.attuale, c.precedente, "1"},
                                 QJsonArray{"0", "B", "III", "1", "a", "7", "3", "1"}}}};
    const QString json = a.cartelle.cartella.file("totali.json"),
                  totali = a.cartelle.cartella.file("totali/");
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(aziende).toJson());
    // Closed before the script starts, so that the buffered text is on disk when another process
    // reads it.
    f.close();
    Genera(totali, {"--json", json});
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.codice);
        // The list is compared whole below, so messages of the previous company must be gone.
        a.messaggi().clear();
        ASSERT_TRUE(ImportaDittaDbase(c.codice, totali, QString("Totale ") + c.codice))
            << a.messaggi().join("\n").toStdString();
        const QString elenco =
            a.ditta(c.codice) + "Documenti2005/" + ImportazioneDbase::NomeFileRigheEscluse();
        // A single row uses the wording "Una riga", unlike the plural form for two rows in the
        // first test.
        if (c.elencato) {
            EXPECT_EQ(a.messaggi(),
                      QStringList{
                          QString("Importazione: Una riga del bilancio del programma precedente non è stata "
                                  "importata nell'azienda %1 (importi attuale e precedente):\n\n- %2 "
                                  "(totale della voce AT.B.III.01, che è calcolato dalle sue voci: 7,00 e "
                                  "3,00)\n\nL'elenco è salvato nel file '%3'.")
                              .arg(c.codice, c.elencato, elenco)});
        } else {
            EXPECT_EQ(a.messaggi(), QStringList{});
            // With nothing to list, no file may be made either.
            EXPECT_FALSE(QFileInfo::exists(elenco));
        }
        // Holds in all three cases: the year takes 3 and 7 from the item, even where the older
        // file said 500 or 400 for the total.
        EXPECT_EQ(Sqlcipher(a.ditta(c.codice) + "Esercizio2005.mdb",
                            "SELECT ImportoAnnoPrecedente, ImportoAnnoAttuale FROM BilancioUfficiale WHERE "
                            "codPianoContiCee COLLATE BINARY = 'AT.B.III.01'"),
                  QStringList{"3|7"})
            << "the year holds the sum of the items";
    }
}

// The company being replaced is open while its archives are moved, first with the user refusing
// and then agreeing.
TEST_F(Importazione, SostituisceGliArchiviDellAziendaInLinea) {
    AziendaEsistente();
    ASSERT_TRUE(a.MettiInLinea("ALFA", "2011"));
    // Told the company and its years, the user says No: nothing changes.
    risposta = vb::vbNo;
    // A picture of the data folder before the import; an empty text from Differenze means that
    // nothing differs from it.
    const auto prima = Albero(a.dati());
    EXPECT_FALSE(ImportaDittaDbase("alfa ", radice, "Alfa Nuova Spa"));
    ASSERT_EQ(domande.size(), 1);
    // Both years are named although the company's own list holds 2011 alone, because the
    // replacement takes away every year file it finds.
    EXPECT_TRUE(
        domande[0].startsWith("L'azienda ALFA esiste già, con gli esercizi 2010, 2011.\n\n"
                              "L'importazione sostituisce il suo archivio generale e tutti i suoi "
                              "esercizi con il solo esercizio 2005"))
        << domande[0].toStdString();
    // A refusal by the user makes the import return false but is not reported as an error.
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join("\n").toStdString();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    EXPECT_EQ(a.InLinea(), "ALFA/2011 aperta");

    // Yes. The code as the company table holds it: lower case with a blank, folder "alfa".
    risposta = vb::vbYes;
    ASSERT_TRUE(ImportaDittaDbase("alfa ", radice, "Alfa Nuova Spa"))
        << a.messaggi().join("\n").toStdString();
    // The two old years are gone from the folder while Documenti2011 stays: only the archives are
    // replaced.
    EXPECT_EQ(Contenuto(a.ditta("ALFA")),
              (QStringList{"DatiGenerali.mdb", "Documenti2011", "Esercizio2005.mdb"}));
    EXPECT_EQ(QDir(a.ditta("ALFA") + "Documenti2011").entryList(QDir::Files), QStringList{"nota.rtf"});
    EXPECT_EQ(Contenuto(a.ditte()), (QStringList{"ALFA", "ALFA.BAK", "DEMO"}));
    // The replaced archives, as they were, in the company's ".BAK" folder.
    EXPECT_EQ(Contenuto(a.ditte() + "ALFA.BAK"),
              (QStringList{"DatiGenerali.mdb", "ESERCIZIO2010.MDB", "Esercizio2011.mdb"}));
    // The list still holds 2011 alone, as 2010 was added by copying a file; the archive was moved
    // aside without being rewritten.
    EXPECT_EQ(Sqlcipher(a.ditte() + "ALFA.BAK/DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi"),
              QStringList{"2011"});
    EXPECT_EQ(Sqlcipher(a.ditte() + "ALFA.BAK/Esercizio2011.mdb", "SELECT RagioneSociale FROM DatiDitta"),
              QStringList{"Alfa vecchia"});
    const QString anno = a.ditta("ALFA") + "Esercizio2005.mdb";
    EXPECT_EQ(Sqlcipher(anno, "SELECT CodiceFiscale, PartitaIva FROM DatiDitta"),
              QStringList{"98765432109|12345678903"});
    // The share capital keeps its decimals, 10000.5, unlike the balance amounts, which are brought
    // to whole units.
    EXPECT_EQ(
        Sqlcipher(
            anno,
            "SELECT CapitaleSociale, CapitaleVersato, ReaNumero, TipoAmministrazione, CollegioSindacale, "
            "BilancioAbbreviato FROM DatiDittaCee"),
        QStringList{"10000.5|5000|123456|1|0|0"});
    // One item of 42 climbs through AT.B.I and AT.B to AT. The gross value AT.B.I.97 is written
    // although this company does not use the abridged format.
    EXPECT_EQ(Sqlcipher(anno,
                        "SELECT codPianoContiCee, ImportoAnnoAttuale FROM BilancioUfficiale WHERE "
                        "ImportoAnnoAttuale <> 0 ORDER BY codPianoContiCee COLLATE BINARY"),
              (QStringList{"AT|42", "AT.B|42", "AT.B.I|42", "AT.B.I.01|42", "AT.B.I.97|42"}));
    // The general archive is replaced as well, so no trace of the old years remains in the list.
    EXPECT_EQ(Sqlcipher(a.ditta("ALFA") + "DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi"),
              QStringList{"2005"});
    EXPECT_EQ(
        Sqlcipher(a.studio(), "SELECT Codice, Descrizione FROM ElencoAziende WHERE trim(Codice) = 'ALFA'"),
        QStringList{"ALFA|Alfa Nuova Spa"});
    EXPECT_EQ(a.InLinea(), "ALFA/2005 aperta");
}

// The import is handed over as a function to be run with failures forced along its way. The lower
// bounds keep the test from passing because hardly any step was reached; they are minimums, so
// added steps do not break it.
TEST_F(Importazione, UnGuastoAdOgniPassoLasciaTuttoComEra) {
    AziendaEsistente();
    ASSERT_TRUE(a.MettiInLinea("ALFA", "2011"));
    EXPECT_GE(FallisciOgniPasso(a, [&] { return ImportaDittaDbase("alfa", radice, "Alfa Nuova Spa"); }), 12);
    // The year in line is now 2005, so after the forced failures the import has gone through once.
    EXPECT_EQ(a.InLinea(), "ALFA/2005 aperta");
    // A new company too.
    EXPECT_GE(FallisciOgniPasso(a, [&] { return ImportaDittaDbase("001", radice, "ALFA SRL"); }), 10);
}

// Each case spoils one thing and leaves the rest in order, so that the message can be tied to that
// cause.
TEST_F(Importazione, DatiErratiRifiutatiSenzaCambiamenti) {
    AziendaEsistente();
    QFile::copy(radice + "Zub05/Dit/001/BI005.DBF", radice + "rotto.dbf");
    // Cut to 100 bytes, the file still exists and opens but is no longer a whole table.
    QFile::resize(radice + "rotto.dbf", 100);
    QDir().mkpath(radice + "Zub05/Dit/NODATE");
    // With a balance file in place, a refusal for NODATE can come from the dates and not from a
    // missing BI005.DBF.
    QFile::copy(radice + "Zub05/Dit/001/BI005.DBF", radice + "Zub05/Dit/NODATE/BI005.DBF");
    struct Caso {
        const char* nome;
        QString codice;
        QString radice;
        const char* causa;
    };
    const QString altra = a.cartelle.cartella.file("altra/");
    QDir().mkpath(altra + "ZUB05/DIT/ALFA");
    // Here the damaged file takes the place of the company table itself. The folders are in
    // capitals, unlike the generated Zub05/Dit, so their names must be found in either case.
    QFile::copy(radice + "rotto.dbf", altra + "ZUB05/DIT/DITT0.DBF");
    const QString senzaBilancio = a.cartelle.cartella.file("senza/");
    QDir().mkpath(senzaBilancio + "ZUB05/DIT");
    // A good company table with no balance beside it: the import gets past the company's data and
    // stops at the balance file.
    QFile::copy(radice + "Zub05/Dit/DITT0.DBF", senzaBilancio + "ZUB05/DIT/DITT0.DBF");
    // The code "%1%2" must come back unchanged in the message: if the text were filled in by
    // repeated substitution, its markers would be taken for places to fill.
    const Caso casi[] = {
        {"codice con separatori", "../X", radice, "non è valido"},
        {"codice troppo lungo", "ABCDEFGHIJK", radice,
         "il codice azienda 'ABCDEFGHIJK' non è valido (da 1 a 10 lettere A-Z o cifre 0-9)."},
        {"codice con un segnaposto", "%1%2", radice,
         "il codice azienda '%1%2' non è valido (da 1 a 10 lettere A-Z o cifre 0-9)."},
        {"azienda assente", "BETA", radice, "non è presente"},
        {"senza date", "NODATE", radice, "date dell'esercizio"},
        {"nessuna cartella", "ALFA", a.cartelle.cartella.file("vuota/"), "Cartella dei dati non trovata"},
        {"tabella rovinata", "ALFA", altra, "tabella dBase III valida"},
        {"bilancio assente", "ALFA", senzaBilancio, "BI005.DBF non trovato"},
    };
    // Taken once for all the cases, so a small change left by any of them would show in each later
    // comparison as well.
    const auto prima = Albero(a.dati());
    const QString inLinea = a.InLinea();
    for (const Caso& c : casi) {
        a.messaggi().clear();
        EXPECT_FALSE(ImportaDittaDbase(c.codice, c.radice, "x")) << c.nome;
        // Exactly one message: a failure must not be told twice, and the next line needs an
        // element to read.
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

// A balance with cents that squares exactly, brought in from the older program: every amount is
// rounded to whole euros as it comes in, so the grid, the printed balance and the instance give
// the same figures (written here by hand). Rounded, the balance sheet no longer squares and the
// two results differ by one euro: the generation says so with the rows where the civil code
// books the difference, and writes nothing on No; booked there, the instance squares.
TEST_F(Importazione, CentesimiArrotondatiStessiImportiInGrigliaStampaEIstanza) {
    const QString centesimi = a.cartelle.cartella.file("centesimi/");
    Genera(centesimi, {"centesimi"});
    ASSERT_TRUE(ImportaDittaDbase("CENT", centesimi, "Centesimi & Figli S.r.l."))
        << a.messaggi().join("\n").toStdString();
    ASSERT_EQ(a.InLinea(), "CENT/2005 aperta");
    // AT is 100000 + 70001 = 170001, while PA is 30001 + 140001 = 170002, one more. The year's
    // result is 300000 - 280000 = 20000 in the income statement but 20001 in PA.A.XX. The row EC
    // adds revenues and costs, 580000; the difference between them is in EC2 and E.23.
    EXPECT_EQ(Sqlcipher(a.ditta("CENT") + "Esercizio2005.mdb",
                        "SELECT codPianoContiCee, ImportoAnnoAttuale FROM BilancioUfficiale WHERE "
                        "ImportoAnnoAttuale <> 0 ORDER BY codPianoContiCee COLLATE BINARY"),
              (QStringList{"AT|170001",          "AT.B|100000",     "AT.B.II|100000",   "AT.B.II.01|100000",
                           "AT.B.II.97|100000",  "AT.C|70001",      "AT.C.II|50000",    "AT.C.II.01|50000",
                           "AT.C.II.01.a|50000", "AT.C.II.a|50000", "AT.C.IV|20001",    "AT.C.IV.01|20001",
                           "E.23|20000",         "EC|580000",       "EC.A|300000",      "EC.A.01|300000",
                           "EC.B|280000",        "EC.B.07|280000",  "EC2|20000",        "PA|170002",
                           "PA.A|30001",         "PA.A.I|10000",    "PA.A.X|20001",     "PA.A.XX|20001",
                           "PA.D|140001",        "PA.D.07|140001",  "PA.D.07.a|140001", "PA.D.a|140001"}));

    // Printing is set to produce real files, and the hook gathers the paths that would have been
    // opened, which is how the PDF is found.
    prova::Ambiente stampa;
    stampa.servizi->usciteVere = true;
    stampa.servizi->file = true;
    prova::AperturaIntercettata apertura;
    QWidget finestra;
    // The balance window's confirmation: the grid with its totals, saved.
    const auto salva = [](const QList<std::pair<const char*, const char*>>& importi) {
        std::optional<BalanceGrid> g = BalanceGrid::CaricaBilancio(false);
        EXPECT_TRUE(g);
        // A plain return, because the fatal assertions of googletest return nothing and cannot be
        // used in a lambda that gives back a grid.
        if (!g) return BalanceGrid();
        // The amounts go into the items first and the totals are worked out after, or the saved
        // totals would be those from before the change. With an empty list the balance is saved
        // just as it was loaded.
        for (const auto& [codice, importo] : importi)
            for (RigaBilancio& r : g->righe)
                if (r.CodiceCee == QLatin1String(codice))
                    r.AnnoAttuale = *vb::Valuta::daTesto(QString::fromLatin1(importo));
        g->CalcolaTotaliBilancio();
        // Salva gives back an error when it fails and nothing when it succeeds, hence the expected
        // false.
        EXPECT_FALSE(
            SalvataggioBilancio::Salva(*g, {false, false, "31/12/2005", "31/12/2004", std::nullopt}));
        return *g;
    };
    // An item that is not in the grid gives a marker instead of a null access, so the failed
    // comparison shows what was wrong.
    const auto griglia = [](const BalanceGrid& g, const char* codice) {
        const RigaBilancio* r = g.Riga(QLatin1String(codice));
        return r ? vb::Format(r->AnnoAttuale, QStringLiteral("#,##0")) : QStringLiteral("<manca>");
    };
    // The current year's amount of the first printed line that begins with the caption.
    const auto stampato = [&](const QString& caption) {
        // Prints again at each call, from the balance as last saved.
        StampaBilancio::Stampa({false, false, "31/12/2005", "31/12/2004"}, &finestra);
        const QStringList pdf = apertura.aperti.filter(QStringLiteral(".pdf"));
        // Emptied so that the next call cannot pick up the PDF of this one.
        apertura.aperti.clear();
        if (pdf.isEmpty()) return QStringLiteral("<nessun PDF>");
        // The line ends with the current and the previous amount, so the word before the last is
        // the current one.
        for (const prova::RigaPdf& r : prova::RighePdf(pdf.last()))
            if (r.testo.startsWith(caption)) return r.testo.section(u' ', -2, -2);
        return QStringLiteral("<manca>");
    };
    const QString nome = QStringLiteral("CENT-2005");
    // The element is found by its local name, whatever its namespace prefix, and by the context
    // that tells the period. If it is absent XPath's string() gives an empty text, which fails the
    // comparison.
    const auto depositato = [&](const QString& file, const char* elemento, const char* contesto) {
        return prova::Esegui(QStringLiteral("xmllint"),
                             {QStringLiteral("--xpath"),
                              QStringLiteral("string(/*/*[local-name()='%1'][@contextRef='%2'])")
                                  .arg(QLatin1String(elemento), QLatin1String(contesto)),
                              file})
            .trimmed();
    };
    // One figure in its four places: grid, printed line, element of the instance, and expected
    // values before and after the correction. The balance sheet uses the context of a date, the
    // income statement that of a period.
    struct Cifra {
        const char* codice;
        const char* didascalia;
        const char* elemento;
        const char* contesto;
        const char* prima;  // as imported
        const char* dopo;   // with the rounding booked
    } cifre[] = {
        {"AT", "TOTALE STATO PATRIMONIALE ATTIVO", "TotaleAttivo", "i_Attuale", "170.001", "170.001"},
        {"AT.C.IV.01", "1) Depositi bancari e postali", "DisponibilitaLiquideDepositiBancariPostali",
         "i_Attuale", "20.001", "20.001"},
        {"PA", "TOTALE STATO PATRIMONIALE PASSIVO", "TotalePassivo", "i_Attuale", "170.002", "170.001"},
        {"PA.A.XX", "IX) Utile (perdita) dell'esercizio",
         "PatrimonioNettoUtilePerditaEsercizioUtilePerditaEsercizio", "i_Attuale", "20.001", "20.001"},
        {"E.23", "23) UTILE (PERDITA) DELL'ESERCIZIO", "UtilePerditaEsercizio", "d_Attuale", "20.000",
         "20.001"},
    };

    const BalanceGrid importata = salva({});
    QString percorso, errore, avviso;
    // The callback receives the warning and answers No. The generation then returns false with no
    // error text, which tells a refusal from a failure.
    EXPECT_FALSE(GenerazioneXbrl::Genera(nome, &percorso, &errore, [&](const QString& t) {
        avviso = t;
        return false;
    }));
    EXPECT_EQ(errore, QString());
    EXPECT_FALSE(QFile::exists(percorso)) << "No: nothing written";
    for (const char* atteso :
         {"Lo stato patrimoniale al 31/12/2005 non quadra: totale attivo 170.001, totale passivo 170.002, "
          "differenza 1. Il codice civile iscrive la differenza da arrotondamento all'unità di euro in una "
          "riserva del patrimonio netto: PA.A.VII.04 \"Riserva da arrotondamento all'unità di euro\".",
          "L'utile (perdita) dell'esercizio al 31/12/2005 del conto economico (20.000) è diverso da quello "
          "dello stato patrimoniale (20.001), differenza 1. Il codice civile iscrive la differenza da "
          "arrotondamento all'unità di euro del conto economico tra i proventi e gli oneri straordinari: "
          "EC.E.20.b \"Altri proventi straordinari\" o EC.E.21.c \"Altri oneri straordinari\".",
          "Generare comunque il file?"})
        EXPECT_TRUE(avviso.contains(QString::fromUtf8(atteso))) << avviso.toStdString() << "\n" << atteso;
    EXPECT_FALSE(avviso.contains("31/12/2004")) << "the previous year squares";
    EXPECT_FALSE(avviso.contains("non sono la somma")) << "every total is the sum of its parts";
    // Written all the same, to read its figures.
    ASSERT_TRUE(GenerazioneXbrl::Genera(nome, &percorso, &errore, [](const QString&) { return true; }));
    // The instance carries bare digits, so the thousands dots are taken out of the expected text
    // before comparing.
    for (const Cifra& c : cifre) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(griglia(importata, c.codice), c.prima);
        EXPECT_EQ(stampato(QString::fromUtf8(c.didascalia)), c.prima);
        EXPECT_EQ(depositato(percorso, c.elemento, c.contesto), QString(c.prima).remove(u'.'));
    }

    // The rounding booked where the civil code says: the instance squares and is written at once.
    const BalanceGrid corretta = salva({{"PA.A.VII.04", "-1"}, {"EC.E.20.b", "1"}});
    int domande = 0;
    // Any question is now a failure. The answer is still Yes, so that the file is written and the
    // figures below can be compared as well.
    ASSERT_TRUE(GenerazioneXbrl::Genera(nome, &percorso, &errore, [&](const QString& t) {
        ADD_FAILURE() << t.toStdString();
        return ++domande, true;
    })) << errore.toStdString();
    // The -1 in the reserve brings PA from 170.002 to 170.001, equal to AT, and the 1 in EC.E.20.b
    // brings the result from 20.000 to 20.001, equal to PA.A.XX.
    for (const Cifra& c : cifre) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(griglia(corretta, c.codice), c.dopo);
        EXPECT_EQ(stampato(QString::fromUtf8(c.didascalia)), c.dopo);
        EXPECT_EQ(depositato(percorso, c.elemento, c.contesto), QString(c.dopo).remove(u'.'));
    }
    // Covers all the printouts of the test: none of them may have raised a message.
    EXPECT_TRUE(stampa.registro.messaggi.isEmpty()) << stampa.registro.messaggi.join('\n').toStdString();
}

}  // namespace
