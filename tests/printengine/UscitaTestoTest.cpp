// The separated-values and fixed-width text renderers: their lines, the files' exact bytes,
// and the separated values read back by LibreOffice and by Python's csv module cell by cell.
#include "AmbienteStampa.h"

#include "printengine/RigheTesto.h"
#include "printengine/mPrinterEngine.h"

#include "platform/os/Registro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace prova;

namespace {

// The UTF-8 byte order mark. The expected CSV files start with it, while the expected fixed-width
// files start straight with their first value.
const QByteArray kBom("\xEF\xBB\xBF");

// Sets the registry value that decides the CSV separator. A test that has not called this expects
// a tab.
void separatore(const QString& s) {
    os::Registro().ScriviValore(QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano"),
                                QStringLiteral("SeparatoreCSV"), os::ValoreRegistro::Stringa(s));
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// cannot pass for the empty one an empty table must produce.
QByteArray contenuto(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nessun file>");
}

enum class Tipo { CSV, TXT };

// The renderer's file for the pages of the source.
QByteArray uscita(Tipo tipo, QDPrinterEngine& prn, PagineFinte& pagine, bool tutto) {
    // The name has to lie inside CartellaTemp(): the last test shows StampaCSV raising error 75
    // for names elsewhere.
    prn.NomeFile(CartellaTemp() +
                 (tipo == Tipo::CSV ? QStringLiteral("conti.csv") : QStringLiteral("conti.txt")));
    PEStampaInCorso w;
    if (tipo == Tipo::CSV)
        w.StampaCSV(pagine, prn, tutto);
    else
        w.StampaTXT(pagine, prn, tutto);
    return contenuto(prn.NomeFile());
}

// Takes an array of rows, each an array of strings. Malformed JSON gives an empty list and a cell
// that is not a string gives an empty one, so either shows up as a mismatch in the comparison.
QList<QStringList> daJson(const QString& json) {
    QList<QStringList> righe;
    for (const QJsonValue& riga : QJsonDocument::fromJson(json.toUtf8()).array()) {
        QStringList celle;
        for (const QJsonValue& c : riga.toArray()) celle << c.toString();
        righe << celle;
    }
    return righe;
}

}  // namespace

TEST(UscitaTesto, LeRigheSeparateEAColonne) {
    struct CasoCSV {
        QStringList valori;
        const char* separatore;
        const char* riga;
    };
    // A value is quoted when it holds the separator, a double quote or a line break, and its inner
    // quotes are doubled. So 1.234,56 stays bare beside a tab but is quoted beside a comma. A
    // value already wrapped whole in quotes passes unchanged, whereas ="0012" only contains them
    // and is quoted again.
    const CasoCSV csv[] = {
        {{"Cassa", "1.234,56"}, "\t", "Cassa\t1.234,56"},
        {{"1;2", "x"}, ";", "\"1;2\";x"},
        {{"1.234,56", "-50,00"}, ",", "\"1.234,56\",\"-50,00\""},
        {{"Alfa \"B\"", ""}, ";", "\"Alfa \"\"B\"\"\";"},
        {{"riga\r\ndue"}, "\t", "\"riga\r\ndue\""},
        {{"\"1234567,50\"", "=\"0012\""}, ",", "\"1234567,50\",\"=\"\"0012\"\"\""},
    };
    for (const CasoCSV& c : csv)
        EXPECT_EQ(righe::RigaCSV(c.valori, QString::fromLatin1(c.separatore)), QString::fromLatin1(c.riga))
            << c.riga;
    struct CasoTXT {
        QStringList valori;
        const char* riga;
    };
    // Widths are 5 and 5 with one space between. AB and 42 give AB, three spaces of padding, the
    // gap, three more and 42. A value too long loses its end in a left column (ABCDE) and its
    // start in a right one (34567). CR and LF each become a space, and widths count characters,
    // not UTF-8 bytes.
    const CasoTXT txt[] = {
        {{"AB", "42"}, "AB       42"},
        {{"ABCDEFG", "1234567"}, "ABCDE 34567"},
        {{"a\r\nb", ""}, "a  b       "},
        {{QString::fromUtf8("Più"), QString::fromUtf8("€ 5")}, "Più     € 5"},
    };
    for (const CasoTXT& c : txt)
        EXPECT_EQ(righe::RigaTXT(c.valori, {"L1", "R2"}, {5, 5}), QString::fromUtf8(c.riga)) << c.riga;
}

TEST(UscitaTesto, IlFileCSVHaIByteAttesi) {
    Ambiente a;
    // Each column is a right-alignment flag and a width; each row is its page number and its
    // values.
    ScriviSpool({}, {{false, 20}, {true, 15}}, {{1, {"Cassa", "1.234,56"}}, {2, {"Banca", "-50,00"}}});
    auto prn = Ambiente::Motore();
    PagineFinte pagine;
    pagine.pagine = 2;
    {
        AperturaIntercettata apertura;
        EXPECT_EQ(uscita(Tipo::CSV, *prn, pagine, true), kBom + "Cassa\t1.234,56\r\nBanca\t-50,00\r\n");
        EXPECT_TRUE(prn->Stampato());
        EXPECT_EQ(apertura.aperti, QStringList{prn->NomeFile()});
    }
    pagine.pagina = 2;
    EXPECT_EQ(uscita(Tipo::CSV, *prn, pagine, false), kBom + "Banca\t-50,00\r\n");
    // The full run above left this true on the same engine, so printing the current page alone
    // must clear it.
    EXPECT_FALSE(prn->Stampato());
    // With "," a value that holds it is quoted, not changed into another number.
    separatore(QStringLiteral(","));
    EXPECT_EQ(uscita(Tipo::CSV, *prn, pagine, true), kBom + "Cassa,\"1.234,56\"\r\nBanca,\"-50,00\"\r\n");
}

TEST(UscitaTesto, IlFileDiTestoAColonneFisse) {
    Ambiente a;
    AperturaIntercettata apertura;
    auto prn = Ambiente::Motore();
    PagineFinte pagine;
    pagine.pagine = 2;
    // A memo column is as wide as its longest value in the whole table, on every page.
    ScriviSpool({}, {{false, 5}, {true, 5}, {true, 0}},
                {{1, {"AB", "42", "1"}}, {1, {"ABCDE", "12345", "22"}}, {2, {"", "", "123456789012"}}});
    // Only page 1 is printed, yet the last column is 12 wide because of the value on page 2: "1"
    // gets 11 spaces of padding after the one-space gap.
    EXPECT_EQ(uscita(Tipo::TXT, *prn, pagine, false),
              "AB       42            1\r\nABCDE 12345           22\r\n");
    // Fixed columns only; an empty table gives an empty file.
    ScriviSpool({}, {{false, 3}}, {{1, {"x"}}});
    // The source still announces two pages, but page 2 has no rows and adds nothing, not even a
    // blank line.
    EXPECT_EQ(uscita(Tipo::TXT, *prn, pagine, true), "x  \r\n");
    ScriviSpool({}, {{false, 3}, {true, 0}});
    EXPECT_EQ(uscita(Tipo::TXT, *prn, pagine, true), "");
    EXPECT_TRUE(prn->Stampato());
}

TEST(UscitaTesto, AnnullaLasciaLePagineFatteESenzaAprire) {
    Ambiente a;
    AperturaIntercettata apertura;
    ScriviSpool({}, {{false, 10}}, {{1, {"uno"}}, {2, {"due"}}, {3, {"tre"}}});
    auto prn = Ambiente::Motore();
    PagineFinte pagine;
    pagine.pagine = 3;
    prn->NomeFile(CartellaTemp() + QStringLiteral("annullato.txt"));
    PEStampaInCorso w;
    w.Mostra(nullptr);
    // The click comes at the second reading of the page count. The rows of pages 1 and 2 are still
    // written and page 3 is not, so a cancel lets the page in hand finish.
    pagine.letto = [&](int letture) {
        if (letture == 2) QTest::mouseClick(w.findChild<QPushButton*>("cmdAnnulla"), Qt::LeftButton);
    };
    w.StampaTXT(pagine, *prn, true);
    EXPECT_EQ(contenuto(prn->NomeFile()), "uno       \r\ndue       \r\n");
    EXPECT_FALSE(prn->Stampato());
    EXPECT_TRUE(apertura.aperti.isEmpty());
}

TEST(UscitaTesto, LibreOfficeEPythonRileggonoOgniCella) {
    if (QStandardPaths::findExecutable("soffice").isEmpty() ||
        QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "soffice o python3 mancano";
    Ambiente a;
    AperturaIntercettata apertura;
    const QList<QStringList> valori = {
        {"Cassa", "1.234,56", "-50,00"},
        {"Banca; conto \"B\"", "007", QString::fromUtf8("Perù, città")},
        {"Due\r\nrighe", "1;2", "a,b"},
        {"Importo", "\"1234567,50\"", "=\"0012\""},  // as the engine writes them for the sheet
    };
    QList<std::pair<long, QStringList>> righe;
    for (const QStringList& v : valori) righe.append({1, v});
    ScriviSpool({}, {{false, 40}, {true, 15}, {true, 0}}, righe);
    const QString script = QStringLiteral(CORVANE_SOURCE_DIR "/tests/printengine/celle_csv.py");
    // Both separators also occur inside the values, as in "1;2" and "a,b", so each pass depends on
    // the quoting.
    for (const QString& sep : {QStringLiteral(";"), QStringLiteral(",")}) {
        separatore(sep);
        auto prn = Ambiente::Motore();
        PagineFinte pagine;
        uscita(Tipo::CSV, *prn, pagine, true);
        // The amount the engine put between quotes reads as the amount.
        QList<QStringList> attese = valori;
        // The writer leaves this value's quotes as they are, so a reader takes them for CSV
        // quoting and strips them. The quotes in ="0012" were doubled and come back intact.
        attese[3][1] = "1234567,50";
        // Python's csv module.
        EXPECT_EQ(daJson(Esegui("python3", {script, "csv", prn->NomeFile(), sep})), attese) << s(sep);
        // LibreOffice, told the separator, the double quote and UTF-8, every column text.
        QTemporaryDir lavoro;
        // The import filter wants the separator as a character code: 59 for a semicolon, 44 for a
        // comma. In the options below, 34 is the double quote, 76 is UTF-8, and the pairs give
        // columns 1 to 3 the text format, without which 007 would be read as the number 7.
        const QString codice = QString::number(sep.at(0).unicode());
        // A profile of its own keeps this run apart from the user's settings and from a
        // LibreOffice already open.
        Esegui("soffice",
               {"-env:UserInstallation=" + QUrl::fromLocalFile(lavoro.filePath("profilo")).toString(),
                "--headless", "--norestore", "--infilter=CSV:" + codice + ",34,76,1,1/2/2/2/3/2",
                "--convert-to", "fods", "--outdir", lavoro.path(), prn->NomeFile()},
               180000);
        // The converter keeps the base name of its input, so this must follow the conti.csv that
        // uscita() chooses.
        const QString fods = lavoro.filePath("conti.fods");
        ASSERT_TRUE(QFile::exists(fods)) << s(sep);
        QList<QStringList> lette = daJson(Esegui("python3", {script, "fods", fods}));
        attese[2][0] = "Due\nrighe";  // a cell's line break is a line feed in the sheet
        EXPECT_EQ(lette, attese) << s(sep);
    }
}

TEST(UscitaTesto, NessunFileFuoriDallaCartellaTemporanea) {
    Ambiente a;
    AperturaIntercettata apertura;
    ScriviSpool({}, {{false, 10}}, {{1, {"uno"}}});
    auto prn = Ambiente::Motore();
    PagineFinte pagine;
    const QString fuori = a.cartella.file("fuori.csv");
    // An absolute path elsewhere, a path that climbs out of the folder through "..", and a bare
    // name with no folder must all be refused.
    for (const QString& nome : {fuori, CartellaTemp() + "../fuori.csv", QStringLiteral("fuori.csv")}) {
        prn->NomeFile(nome);
        PEStampaInCorso w;
        // Stays 0 if nothing is thrown, so a name that is accepted fails the check too.
        long numero = 0;
        try {
            w.StampaCSV(pagine, *prn, true);
        } catch (const vb::Errore& e) {
            numero = e.Number();
        }
        EXPECT_EQ(numero, 75) << s(nome);
    }
    // The error alone is not enough: the refusal must come before a file is created or handed to
    // the desktop.
    EXPECT_FALSE(QFile::exists(fuori));
    EXPECT_FALSE(QFile::exists(QFileInfo(CartellaTemp() + "../fuori.csv").absoluteFilePath()));
    EXPECT_TRUE(apertura.aperti.isEmpty());
}
