// The routines used before an output: the output file's path in the private temporary folder,
// a file open elsewhere, the desktop's OpenDocument spreadsheet program, the printer's test.
#include "AmbienteStampa.h"

#include "printengine/StampanteQt.h"
#include "printengine/mPrinterEngine.h"

#include <QDir>
#include <QPrinter>

using namespace prova;

namespace {

// The desktop's folders pointed inside the test's folder for the life of the object.
struct Scrivania {
    // Read before the constructor overwrites the two variables; index i here belongs to nomi[i],
    // and the destructor relies on that pairing.
    QByteArray vecchi[2];
    const char* nomi[2] = {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
    explicit Scrivania(const CartellaProva& c) {
        for (int i = 0; i < 2; ++i) vecchi[i] = qgetenv(nomi[i]);
        // With both variables inside the test's folder, desktop entries and defaults installed on
        // the machine can't decide a result. The user's own folders are not set here; the tests
        // write to those directly.
        qputenv("XDG_DATA_DIRS", c.file("sistema/share").toUtf8());
        qputenv("XDG_CONFIG_DIRS", c.file("sistema/xdg").toUtf8());
    }
    // The restore sits in the destructor, so an ASSERT that leaves a test early still puts the
    // values back.
    ~Scrivania() {
        for (int i = 0; i < 2; ++i) qputenv(nomi[i], vecchi[i]);
    }
};

// A minimal desktop entry. The exec text gets " %U" appended, so it must be the bare program; tipi
// is a list and keeps the closing semicolon of the desktop entry format.
QString voce(const QString& exec, const QString& tipi = "application/vnd.oasis.opendocument.spreadsheet;") {
    return "[Desktop Entry]\nType=Application\nName=Fogli\nExec=" + exec + " %U\nMimeType=" + tipi + "\n";
}

}  // namespace

// PreparaFileOutput uses its second argument both ways: it reads the requested name and leaves the
// cleaned one there, so each case checks the returned path and the rewritten name.
TEST(FileUscita, IlPercorsoStaNellaCartellaTemporaneaConLaSuaEstensione) {
    Ambiente a;
    const QString tmp = CartellaTemp();
    // nome goes in, file is the name expected below the temporary folder, and parte is what the
    // argument must hold after the call.
    struct Caso {
        long tipo;
        const char* nome;
        const char* file;
        const char* parte;
    };
    // Type 0 gives .pdf, 1 .txt and 2 .csv. Only the last part of a path survives, with either
    // kind of slash; an empty name or ".." becomes "Temp"; tabs and line ends are dropped, so
    // "a\tb\r\n" gives "ab". An extension already there in another case is kept and not doubled,
    // as "Report.PdF" shows.
    const Caso casi[] = {
        {0, "C:\\Lavori\\Bilancio", "Bilancio.pdf", "Bilancio"},
        {1, "", "Temp.txt", "Temp"},
        {0, "Report.PdF", "Report.PdF", "Report.PdF"},
        {0, "/home/u/x/Bilancio", "Bilancio.pdf", "Bilancio"},
        {2, "../x", "x.csv", "x"},
        {0, "..", "Temp.pdf", "Temp"},
        {1, "a\tb\r\n", "ab.txt", "ab"},
    };
    for (const Caso& c : casi) {
        // A new string for each case, because the call changes it.
        QString nome = QString::fromLatin1(c.nome);
        EXPECT_EQ(PreparaFileOutput(c.tipo, nome), tmp + QString::fromLatin1(c.file)) << c.nome;
        EXPECT_EQ(nome, QString::fromLatin1(c.parte)) << c.nome;
    }
    // An old file of that name goes.
    QFile vecchio(tmp + "Bilancio.pdf");
    // Opening for writing and closing again is enough to leave an empty file on disk for the call
    // to remove.
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.close();
    QString nome = "Bilancio";
    EXPECT_EQ(PreparaFileOutput(0, nome), tmp + "Bilancio.pdf");
    EXPECT_FALSE(QFile::exists(tmp + "Bilancio.pdf"));
    EXPECT_TRUE(a.registro.messaggi.isEmpty());
}

// The file counts as open because of the ".~lock.<name>#" file that LibreOffice keeps beside a
// document. The test has closed its own handles before the call, so the lock file alone must cause
// the refusal.
TEST(FileUscita, UnFileApertoAltroveNonSiTocca) {
    Ambiente a;
    const QString tmp = CartellaTemp();
    QFile aperto(tmp + "Bilancio.csv"), blocco(tmp + ".~lock.Bilancio.csv#");
    ASSERT_TRUE(aperto.open(QIODevice::WriteOnly));
    aperto.write("dati");
    aperto.close();
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    QString nome = "Bilancio";
    // An empty path is the refusal; a caller has to check for it before writing.
    EXPECT_EQ(PreparaFileOutput(2, nome), "");
    EXPECT_EQ(a.registro.messaggi, QStringList{"File aperto: File " + tmp +
                                               "Bilancio.csv in uso!\r\nChiudere il file e riprovare."});
    // The old file must survive here, while the previous test expects the same call to delete one
    // that is not locked.
    EXPECT_TRUE(QFile::exists(tmp + "Bilancio.csv"));
}

// The cases share one Ambiente and differ only in the desktop entry and in the default written to
// the user's folders.
TEST(FileUscita, IlFoglioElettronicoODSEUnProgrammaDellaScrivaniaCheNonEExcel) {
    Ambiente a;
    // Declared after the Ambiente whose folder it uses, so it is destroyed first and the variables
    // are restored before that folder's object ends.
    Scrivania scrivania(a.cartella);
    struct Caso {
        const char* nome;
        const char* file;  // the desktop entry, in the user's applications folder
        QString contenuto;
        const char* predefinito;  // the default of mimeapps.list, or nothing
        bool atteso;
    };
    // "sh" stands for a program that exists. The Excel row has the same contents as the row above
    // it, so only the entry's file name can make it false. "scelto.desktop" declares just
    // text/plain, so its true result can come only from mimeapps.list. In the last row neither the
    // default nor the remaining entry leads to a program.
    const Caso casi[] = {
        {"nessuna associazione", nullptr, {}, nullptr, false},
        {"un programma che c'è", "fogli.desktop", voce("sh"), nullptr, true},
        {"Excel", "excel-fogli.desktop", voce("sh"), nullptr, false},
        {"un programma che manca", "fogli.desktop", voce("/nessun/programma"), nullptr, false},
        {"la scelta predefinita", "scelto.desktop", voce("sh", "text/plain;"), "scelto.desktop", true},
        {"una scelta che non c'è", "fogli.desktop", voce("/nessun/programma"), "mancante.desktop", false},
    };
    const QString applicazioni = a.cartella.file("xdg_data_home/applications");
    for (const Caso& c : casi) {
        // What the previous case left must go first: the working fogli.desktop of the second case
        // would otherwise still be there for the Excel case and turn it true.
        QDir(applicazioni).removeRecursively();
        QFile::remove(a.cartella.file("xdg_config_home/mimeapps.list"));
        if (c.file)
            a.cartella.scrivi(QStringLiteral("xdg_data_home/applications/") + c.file, c.contenuto.toUtf8());
        if (c.predefinito)
            a.cartella.scrivi(
                "xdg_config_home/mimeapps.list",
                QByteArray("[Default Applications]\napplication/vnd.oasis.opendocument.spreadsheet=") +
                    c.predefinito + ";\n");
        EXPECT_EQ(FoglioElettronicoODS(), c.atteso) << c.nome;
    }
}

TEST(FileUscita, VerificaStampanteProvaLaCodaEApreIlDocumento) {
    Ambiente a;
    ImpostaServizi(nullptr);  // the library's own test
    // The virtual A4 (no printer installed) takes the test output: its document is begun.
    EXPECT_TRUE(VerificaStampante());
    EXPECT_TRUE(a.stampante->DocumentoAperto());
    // Drops the document that the successful check began, before another printer becomes the
    // current one.
    a.stampante->KillDoc();
    // A queue that the system does not have.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName("Stampante-che-non-esiste");
    ImpostaStampanteCorrente(std::make_shared<StampanteQt>(std::move(printer)), false);
    EXPECT_FALSE(VerificaStampante());
    // The comparison covers the whole list, so it also shows that the successful check above gave
    // no message.
    EXPECT_EQ(a.registro.messaggi,
              QStringList{"Errore stampante: Impossibile utilizzare la stampante selezionata!\r\n\r\n"
                          "Verificare che la stampante sia accesa, funzionante e collegata correttamente.\r\n"
                          "Provare, eventualmente, la stampa da altri programmi o, se in ambiente di rete, "
                          "provare a stampare da altre postazioni."});
}
