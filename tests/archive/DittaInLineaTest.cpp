// The company and fiscal year in line: recording them, opening their archives, the status
// texts and the recently used entry, and the failures that must leave no company in line.
#include "archive/RegistroProgramma.h"
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "fixtures/CartelleArchivi.h"
#include "platform/com/Fabbrica.h"
#include "tests/maintenance/DiscoPieno.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

using namespace mDittaInLinea;

namespace {

// The main window as the company module sees it.
class ShellFinta : public servizi::Shell {
  public:
    // Joined as key, underscore and option number, so key "X" with option 3 is kept as "X_3".
    void EseguiComando(const QString& chiave, int opzione) override {
        comandi << chiave + "_" + QString::number(opzione);
    }
    QWidget* FinestraPrincipale() override { return nullptr; }
    // Option 0 alone is tracked, and the last call for it wins; calls for other options leave
    // comandiDitta as it was.
    void AttivaOpzione(long opzione, bool abilita) override {
        if (opzione == 0) comandiDitta = abilita;
    }
    void AggiungiRecente(const QString& voce) override { recenti << voce; }
    void ImpostaPannello(const QString& chiave, const QString& testo) override { pannelli[chiave] = testo; }
    void ImpostaSpazioInfo(const QString& didascalia, const QString& suggerimento) override {
        info = didascalia;
        suggerimentoInfo = suggerimento;
    }
    QStringList comandi, recenti;
    // Reading a key that was never set through operator[] gives an empty string, so comparing it
    // with a non-empty text also fails when the panel was never written.
    QMap<QString, QString> pannelli;
    QString info, suggerimentoInfo;
    bool comandiDitta = false;
};

class DittaInLinea : public ::testing::Test {
  protected:
    // The company in line lives in globals that outlast a test, so each test starts by closing it
    // and recording an empty one. The shell is registered first because closing reports to it. The
    // two strings must be variables: ImpostaDittaInLinea takes them by reference and may rewrite
    // them.
    void SetUp() override {
        com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
        servizi::RegistraShell(&shell);
        QString vuoto, anno;
        ChiudiDitta(true);
        ImpostaDittaInLinea(vuoto, anno);
    }
    // Closing comes before the shell is unregistered, since it still updates the panels. Both
    // happen before the fixture's members are destroyed, so no pointer to the shell is left
    // behind.
    void TearDown() override {
        ChiudiDitta(true);
        servizi::RegistraShell(nullptr);
    }
    // The demonstration company of the first start, built by the archive builders.
    QString CreaDemo() {
        // Written before the builders run, so that the reference data is in place for them: one
        // account, 1000 in the previous year and 1200 in the current one.
        aree.cartella.scrivi(
            "Programma/reference/DemoBilancio.csv",
            "codPianoContiCee;ImportoAnnoPrecedente;ImportoAnnoAttuale\r\nAT.A.01;1000;1200\r\n");
        const QString anno = servizi::AnnoDittaDemo();
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function
        // returning void and this one returns the year.
        EXPECT_TRUE(mStruttureMDB::CreaArchivioDatiGenerali("DEMO", "DatiGenerali", false, true));
        EXPECT_TRUE(mStruttureMDB::CreaArchivioEsercizio(anno, "Esercizio", true, true, false));
        return anno;
    }
    // The text comes back untrimmed, so the tests can see the trailing space with which a code is
    // stored.
    QString Registro(const QString& nome) { return RegistroProgramma::LeggiRegistro(nome).testo(); }

    fixtures::CartelleArchivi aree;
    ShellFinta shell;
};

}  // namespace

// A code is stored followed by a space, "ROSSI" as "ROSSI ", so an empty one leaves a single
// space. In memory the code is empty, while the year is itself a space.
TEST_F(DittaInLinea, SenzaCodiceNessunaDittaEUnoSpazioNelRegistro) {
    QString codice, anno;
    ImpostaDittaInLinea(codice, anno);
    EXPECT_EQ(CodiceDittaInLinea, "");
    EXPECT_EQ(EsercizioInLinea, " ");
    EXPECT_EQ(RagioneSocialeInLinea, "NESSUNA DITTA IN LINEA");
    EXPECT_EQ(Registro("DittaInLineaCodice"), " ");
    EXPECT_EQ(Registro("DittaInLineaEsercizio"), " ");

    const TestiStato t = TestiDittaInLinea();
    EXPECT_EQ(t.pannelloDitta, "** NESSUNA DITTA IN LINEA **");
    EXPECT_EQ(t.pannelloEsercizio, "");
    EXPECT_EQ(t.suggerimentoInfo, "CLICCA per Aprire un'Azienda");
    EXPECT_EQ(t.didascaliaInfo, "** CLICCA per Aprire un'Azienda **");
}

// "---" asks for the remembered code, which comes back without its trailing space through the
// reference. An empty year becomes the one before today's: during 2025 it gives "2024". No archive
// is built here, as recording a company does not need one.
TEST_F(DittaInLinea, TreTrattiniPrendonoIlCodiceRicordatoEAnnoPrecedente) {
    RegistroProgramma::ScriviRegistro("DittaInLineaCodice", QString("ROSSI "));
    QString codice = "---", anno;
    ImpostaDittaInLinea(codice, anno);
    EXPECT_EQ(codice, "ROSSI");
    EXPECT_EQ(anno, QString::number(QDate::currentDate().year() - 1));
    EXPECT_EQ(CodiceDittaInLinea, "ROSSI");
    EXPECT_EQ(Registro("DittaInLineaCodice"), "ROSSI ");
    EXPECT_EQ(TabellaPercorsi::PercorsoLavoro(7), aree.dati() + "DIT/ROSSI/");
}

TEST_F(DittaInLinea, EcommercialeRaddoppiataNellaDidascaliaENellaVoceRecente) {
    // The globals are filled by hand, without opening an archive: TestiDittaInLinea builds its
    // texts from them.
    CodiceDittaInLinea = "12";
    RagioneSocialeInLinea = "Rossi & Figli";
    InizioEsercizioInLinea = QDate(2024, 1, 1);
    FineEsercizioInLinea = QDate(2024, 12, 31);
    const TestiStato t = TestiDittaInLinea();
    EXPECT_EQ(t.pannelloDitta, "Azienda: 12 - Rossi & Figli");
    EXPECT_EQ(t.pannelloEsercizio, "Esercizio dal 01/01/2024 al 31/12/2024");
    // Qt reads a single "&" in a menu or label text as the mark of a shortcut letter, so a literal
    // one must be doubled; the panel text above keeps it single.
    EXPECT_EQ(t.didascaliaInfo, "12 - Rossi && Figli (Esercizio dal 01/01/2024 al 31/12/2024)");
    EXPECT_EQ(t.suggerimentoInfo, "CLICCA per Chiudere l'Azienda in Linea");
    EXPECT_EQ(VoceRecente("12", "2024", "Rossi & Figli"), "12/2024 - Rossi && Figli");
    // "12/2024 - " takes 10 characters, which leaves 20 for the name; without "&" the stored
    // length equals the visible one.
    EXPECT_EQ(VoceRecente("12", "2024", "Una ragione sociale molto lunga S.r.l.").size(), 30);
}

// The entry is cut to the 30 characters the menu shows, and only then is "&" doubled: a name
// with "&" keeps as many visible characters as any other, and no pair is ever split.
TEST_F(DittaInLinea, VoceRecenteTagliataPrimaDiRaddoppiareLaE) {
    // "001/2025 - " takes 11 of the 30 characters, so 19 are left for the name: "ROSSI & FIGLI
    // COSTR" is exactly 19. In the last row the code alone has 26, so the cut falls inside the
    // year and nothing of the name remains.
    const struct {
        const char* codice;
        const char* nome;
        const char* attesa;
    } casi[] = {
        {"001", "ROSSI & FIGLI SRL", "001/2025 - ROSSI && FIGLI SRL"},
        {"001", "ROSSI & FIGLI COSTRUZIONI S.R.L.", "001/2025 - ROSSI && FIGLI COSTR"},
        // the cut falls right after "&": the one "&" shown is still doubled, never left alone
        {"001", "ABCDEFGHIJKLMNOPQR& TUTTI", "001/2025 - ABCDEFGHIJKLMNOPQR&&"},
        {"01234567890123456789012345", "NOME", "01234567890123456789012345/202"},
    };
    for (const auto& c : casi) {
        const QString voce = VoceRecente(c.codice, "2025", c.nome);
        EXPECT_EQ(voce, c.attesa) << c.nome;
        // Each pair is folded back to one "&" to count what the user sees: the second row has 31
        // stored characters and 30 visible ones.
        EXPECT_LE(QString(voce).replace("&&", "&").size(), 30) << c.nome;
    }
}

TEST_F(DittaInLinea, LaDittaDimostrativaVaInLinea) {
    const QString anno = CreaDemo();
    // Premessa exists only among the standard texts, Criteri in both folders with different
    // contents, so that copying and overwriting can be told apart.
    aree.cartella.scrivi("Dati/Corvane/DOC/NI/Premessa.rtf", "{\\rtf1 standard}");
    aree.cartella.scrivi("Dati/Corvane/DIT/DEMO/NI/Criteri.rtf", "{\\rtf1 della ditta}");
    aree.cartella.scrivi("Dati/Corvane/DOC/NI/Criteri.rtf", "{\\rtf1 standard}");
    // With a second argument the call sets the path: entry 12 is the folder the standard texts are
    // copied from, and it must be set before the company is opened.
    TabellaPercorsi::PercorsoLavoro(12, aree.dati() + "DOC/NI/");

    QString codice = "DEMO", esercizio = anno;
    ImpostaDittaInLinea(codice, esercizio);
    // The argument turns messages on; if the opening fails, those collected are printed with the
    // failure.
    ASSERT_TRUE(ApriDitta(true)) << aree.messaggi.join("\n").toStdString();

    EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbDatiGenerali"));
    EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbEsercizio"));
    EXPECT_FALSE(RagioneSocialeInLinea.isEmpty());
    EXPECT_EQ(InizioEsercizioInLinea, QDate(anno.toInt(), 1, 1));
    EXPECT_EQ(FineEsercizioInLinea, QDate(anno.toInt(), 12, 31));
    EXPECT_EQ(TabellaPercorsi::PercorsoLavoro(11), aree.ditta("DEMO") + "Documenti" + anno + "/");
    EXPECT_EQ(TabellaPercorsi::PercorsoLavoro(13), aree.ditta("DEMO") + "NI/");
    EXPECT_TRUE(QFileInfo(aree.ditta("DEMO") + "Documenti" + anno).isDir());
    // A standard text the company lacks is copied; its own is never overwritten.
    EXPECT_TRUE(QFileInfo::exists(aree.ditta("DEMO") + "NI/Premessa.rtf"));
    // The file exists either way, so its contents must be read to show that the company's own text
    // survived.
    QFile proprio(aree.ditta("DEMO") + "NI/Criteri.rtf");
    ASSERT_TRUE(proprio.open(QIODevice::ReadOnly));
    EXPECT_EQ(proprio.readAll(), "{\\rtf1 della ditta}");

    EXPECT_TRUE(shell.comandiDitta);
    EXPECT_EQ(shell.pannelli["DITTA"], "Azienda: DEMO - " + RagioneSocialeInLinea);
    EXPECT_EQ(shell.pannelli["ESERCIZIO"], "Esercizio dal 01/01/" + anno + " al 31/12/" + anno);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(shell.recenti.size(), 1);
    EXPECT_TRUE(shell.recenti[0].startsWith("DEMO/" + anno + " - "));
    EXPECT_EQ(Registro("DittaInLineaCodice"), "DEMO ");
    EXPECT_TRUE(aree.messaggi.isEmpty()) << aree.messaggi.join("\n").toStdString();

    ChiudiDitta(true);
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbEsercizio"));
    EXPECT_FALSE(shell.comandiDitta);
    EXPECT_EQ(shell.pannelli["DITTA"], "** NESSUNA DITTA IN LINEA **");
}

// A company whose folder's disk is full: it is opened, and the user is told that the mark which
// shows the other workstations it is in line here could not be written.
TEST_F(DittaInLinea, UnSegnoCheNonSiScriveSiDiceAllApertura) {
    const QString anno = CreaDemo();
    const QString demo = aree.ditta("DEMO");
    // The real folder is moved aside because a small file system is mounted in its place; the
    // moved one is then the source of the files copied onto it.
    ASSERT_TRUE(QDir().rename(demo, aree.dati() + "DIT/DEMO.orig"));
    qint64 usati = 0;
    for (const QFileInfo& f : QDir(aree.dati() + "DIT/DEMO.orig").entryInfoList(QDir::Files))
        usati += f.size();
    // The disk holds the company's files plus a margin of 256 KiB: for 1,048,576 bytes of files it
    // is 1,310,720.
    provacopia::DiscoPieno disco(demo, usati + 256 * 1024);
    // Mounting needs rights that many environments do not give, so the test is skipped there
    // instead of failing.
    if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
    for (const QFileInfo& f : QDir(aree.dati() + "DIT/DEMO.orig").entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(f.filePath(), demo + f.fileName())) << f.fileName().toStdString();
    // These folders are made while there is still room, so that the opening does not have to
    // create them on a full disk.
    QDir().mkpath(demo + "Documenti" + anno);
    QDir().mkpath(demo + "NI");
    {
        // The inner block closes the file once the disk is full. The flush matters: write() can
        // succeed by filling QFile's buffer alone, and the lack of space shows when the data goes
        // to the disk.
        QFile pieno(demo + "pieno");
        ASSERT_TRUE(pieno.open(QIODevice::WriteOnly));
        const QByteArray blocco(4096, 'x');
        while (pieno.write(blocco) == blocco.size() && pieno.flush()) {
        }
    }
    QString codice = "DEMO", esercizio = anno;
    ImpostaDittaInLinea(codice, esercizio);
    EXPECT_TRUE(ApriDitta(true)) << aree.messaggi.join("\n").toStdString();
    ASSERT_EQ(aree.messaggi.size(), 1) << aree.messaggi.join("\n").toStdString();
    // The text is checked in pieces, and what follows "InUso." in the name of the mark is left
    // open.
    EXPECT_TRUE(aree.messaggi[0].contains("L'azienda DEMO viene aperta, ma impossibile scrivere il segno '" +
                                          demo + "DatiGenerali.mdb.InUso.") &&
                aree.messaggi[0].contains("spazio su disco esaurito") &&
                aree.messaggi[0].contains("liberare spazio nella cartella dei dati"))
        << aree.messaggi[0].toStdString();
    // Closed before the remount below, because Linux refuses to make a file system read-only while
    // a file on it is open for writing.
    ChiudiDitta(true);
    // Another cause (a folder that became read-only): no word of space, but of what to look at.
    QFile::remove(demo + "pieno");
    // A remount changes the flags of the existing mount, so the source and the type can be null.
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(demo).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
              0);
    aree.messaggi.clear();
    codice = "DEMO";
    esercizio = anno;
    ImpostaDittaInLinea(codice, esercizio);
    // The result is not checked: what matters here is the cause given in the first message.
    ApriDitta(true);
    ASSERT_FALSE(aree.messaggi.isEmpty());
    EXPECT_TRUE(aree.messaggi[0].contains("impossibile scrivere il segno") &&
                aree.messaggi[0].contains("controllare il collegamento alla cartella dei dati") &&
                !aree.messaggi[0].contains("liberare spazio"))
        << aree.messaggi[0].toStdString();
    // The company is closed first, then the folder is made writable again for the cleanup.
    ChiudiDitta(true);
    ::mount(nullptr, QFile::encodeName(demo).constData(), nullptr, MS_REMOUNT, nullptr);
}

TEST_F(DittaInLinea, UnEsercizioMancanteNonLasciaNessunaDittaInLinea) {
    const QString anno = CreaDemo();
    // Recording accepts a year that has no archive; it is ApriDitta that finds it missing.
    QString codice = "DEMO", esercizio = "1999";
    ImpostaDittaInLinea(codice, esercizio);
    EXPECT_FALSE(ApriDitta(true));
    ASSERT_EQ(aree.messaggi.size(), 1);
    EXPECT_EQ(
        aree.messaggi[0],
        "Errore apertura ditta: Errore negli archivi, la ditta con codice 'DEMO' non contiene dati relativi "
        "all'esercizio 1999!!!");
    EXPECT_EQ(CodiceDittaInLinea, "");
    EXPECT_EQ(RagioneSocialeInLinea, "NESSUNA DITTA IN LINEA");
    // The general archive does exist, so a failure on the year must not leave its connection open.
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbDatiGenerali"));

    // Without messages the check is silent.
    aree.messaggi.clear();
    // The failed opening cleared the company in line, so code and year are recorded again before
    // the second attempt.
    codice = "DEMO";
    esercizio = "1999";
    ImpostaDittaInLinea(codice, esercizio);
    EXPECT_FALSE(ApriDitta(false));
    EXPECT_TRUE(aree.messaggi.isEmpty());
    EXPECT_EQ(CodiceDittaInLinea, "");
}

TEST_F(DittaInLinea, UnArchivioIllegibileNonLasciaMezzaDittaInLinea) {
    const QString anno = CreaDemo();
    // First the company opens, then its year archive is damaged behind its back.
    QString codice = "DEMO", esercizio = anno;
    // A first opening shows that the archive is sound and gives the company's real name, to be
    // compared after the failure.
    ImpostaDittaInLinea(codice, esercizio);
    ASSERT_TRUE(ApriDitta(false));
    const QString nomeDemo = RagioneSocialeInLinea;
    // The connections are closed before the file is overwritten, so that the next opening reads
    // the damaged contents.
    ChiudiDitta(false);
    QFile danneggiato(aree.ditta("DEMO") + "Esercizio" + anno + ".mdb");
    // The file stays in its place with 4096 meaningless bytes: unlike a missing year, it is found
    // but cannot be read.
    ASSERT_TRUE(danneggiato.open(QIODevice::WriteOnly | QIODevice::Truncate));
    danneggiato.write(QByteArray(4096, 'x'));
    danneggiato.close();

    codice = "DEMO";
    esercizio = anno;
    ImpostaDittaInLinea(codice, esercizio);
    EXPECT_FALSE(ApriDitta(true));
    EXPECT_EQ(CodiceDittaInLinea, "");
    EXPECT_NE(RagioneSocialeInLinea, nomeDemo);
    // The dates are cleared too, otherwise the status texts could still show the year of a company
    // that is not open.
    EXPECT_FALSE(InizioEsercizioInLinea.isValid());
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbDatiGenerali"));
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbEsercizio"));
    EXPECT_FALSE(shell.comandiDitta);
    EXPECT_FALSE(aree.messaggi.isEmpty());
}

TEST_F(DittaInLinea, LeVariabiliGlobaliIgnoranoMaiuscoleESiSvuotano) {
    ImpostaVariabile("Attivita", QString("A1"));
    ImpostaVariabile("ATTIVITA", QString("B2"));
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(VariabiliGlobali().Valore("attivita").has_value());
    EXPECT_EQ(VariabiliGlobali().Valore("attivita")->CStr(), "B2");
    // The second spelling replaced the value of the first instead of adding a name. The count
    // covers the whole store, so it needs the store to be empty when the test starts.
    EXPECT_EQ(VariabiliGlobali().Nomi().size(), 1);
    // An empty name with an empty value clears the store instead of adding a variable.
    ImpostaVariabile("", vb::Variante());
    EXPECT_FALSE(VariabiliGlobali().Valore("Attivita").has_value());
}

TEST_F(DittaInLinea, UnCodiceCheEsceDallaCartellaDitteNonNominaNessunaDitta) {
    // Two codes climb out of the folder and two hold a separator, one of them a backslash. They
    // arrive through the registry, in its usual form with a trailing space, and "---" makes the
    // module read them back.
    for (const QString memorizzato : {"../..", "A/B", "..", "X\\Y"}) {
        RegistroProgramma::ScriviRegistro("DittaInLineaCodice", memorizzato + " ");
        QString codice = "---", anno = "2024";
        ImpostaDittaInLinea(codice, anno);
        EXPECT_EQ(CodiceDittaInLinea, "") << memorizzato.toStdString();
        // Joined as it is, "../.." would give "DIT/../../", outside the companies' folder; the
        // path must stay below "DIT/" even when the code is refused.
        const QString cartellaDitta = TabellaPercorsi::PercorsoLavoro(7);
        EXPECT_TRUE(cartellaDitta.startsWith(aree.dati() + "DIT/") && !cartellaDitta.contains(".."))
            << cartellaDitta.toStdString();
        // With no code accepted there is nothing to open, so the opening must fail as well.
        EXPECT_FALSE(ApriDitta(false));
    }
}
