// cInifile: values survive a new object reading the same file, a write changes only its own
// line, hand-written files with comments and garbage are read and kept, window positions.
#include "classlib/cInifile.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QWidget>

using namespace classlib;

namespace {

QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

cInifile ini(const QString& percorso, const QString& sezione, const QString& chiave = {}) {
    cInifile i;
    i.setPath(percorso);
    i.setSection(sezione);
    i.setKey(chiave);
    return i;
}

TEST(cInifile, ValuesRoundTripThroughANewObject) {
    CartellaProva dir;
    const QString file = dir.file("prova.ini");
    const QString valori[] = {
        "a=b=c",
        "Società \"Rossi & Figli\" - perché sì",
        "\"tra virgolette\"",
        "'apici'",
        "  spazi intorno  ",
        QString(300, u'x'),  // longer than the profile functions' 254 characters
        "",
    };
    {
        cInifile w = ini(file, "Dati");
        EXPECT_FALSE(w.Success());
        for (int i = 0; i < int(std::size(valori)); ++i) {
            w.setKey(QString("K%1").arg(i));
            QString v = valori[i];
            w.setValue(v);
            ASSERT_TRUE(w.Success());
        }
        w.setKey("manca");
        EXPECT_EQ(w.Value(), "");
        w.setDefault("predefinito");
        EXPECT_EQ(w.Value(), "predefinito");
        EXPECT_TRUE(w.Success());  // a read leaves the last write's result
    }
    cInifile r = ini(file, "dati");  // sections and keys compare without regard to case
    for (int i = 0; i < int(std::size(valori)); ++i) {
        r.setKey(QString("k%1").arg(i));
        EXPECT_EQ(r.Value(), valori[i]) << i;
    }
    EXPECT_TRUE(QString::fromUtf8(leggi(file)).contains("K1=Società \"Rossi & Figli\" - perché sì"));

    // Python's configparser reads the file we write.
    QProcess p;
    p.start("python3", {"-c",
                        "import configparser,sys\n"
                        "c=configparser.ConfigParser(interpolation=None)\n"
                        "c.read(sys.argv[1],encoding='utf-8')\n"
                        "print(c['Dati']['k0'])",
                        file});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "a=b=c");
}

TEST(cInifile, NulCharactersAreRemovedFromTheCallersText) {
    CartellaProva dir;
    cInifile i = ini(dir.file("a.ini"), "S", "K");
    QString v = QString("ab") + QChar(0) + "c" + QChar(0);
    i.setValue(v);
    EXPECT_EQ(v, "abc");
    EXPECT_EQ(i.Value(), "abc");
    QString aCapo = "riga1\nriga2";  // cannot be held by one line: no extra key appears
    i.setValue(aCapo);
    EXPECT_EQ(i.Value(), "riga1 riga2");
    i.setKey("riga2");
    EXPECT_EQ(i.Value(), "");
}

TEST(cInifile, HandWrittenFileIsReadAndKeptAroundAWrite) {
    CartellaProva dir;
    // Both ways of writing: through a temporary file renamed into place, and in place (a file
    // of one run).
    for (const bool temporaneo : {false, true}) {
        SCOPED_TRACE(temporaneo ? "temporaneo" : "salvato");
        const QByteArray originale =
            "; impostazioni scritte a mano\r\n"
            "orfana=prima di ogni sezione\r\n"
            "[Generale]\r\n"
            "Nome = Mario \r\n"
            "riga senza uguale\r\n"
            "=valore senza chiave\r\n"
            "Nome=seconda\r\n"
            "\r\n"
            "; commento finale della sezione\r\n"
            "[ Altro ]\r\n"
            "X=1\r\n"
            "[generale]\r\n"
            "Nome=duplicata\r\n";
        const QString file = dir.scrivi(temporaneo ? "mano-temp.ini" : "mano.ini", originale);
        cInifile i = ini(file, "GENERALE", "nome");
        i.setFileTemporaneo(temporaneo);
        EXPECT_EQ(i.Value(), "Mario");  // the first section and the first key win
        i.setSection("Altro");
        i.setKey("x");
        EXPECT_EQ(i.Value(), "1");
        i.setKey("orfana");
        EXPECT_EQ(i.Value(), "");

        i.setSection("Generale");
        i.setKey("NOME");
        QString v = "Luigi";
        i.setValue(v);
        i.setKey("Nuova");
        v = "n";
        i.setValue(v);
        QByteArray atteso = originale;
        atteso.replace("Nome = Mario \r\n", "Nome=Luigi\r\n");
        atteso.replace("Nome=seconda\r\n", "Nome=seconda\r\nNuova=n\r\n");
        EXPECT_EQ(leggi(file), atteso);

        QStringList nomi;
        long n = -1;
        i.EnumerateCurrentSection(nomi, n);
        EXPECT_EQ(nomi, (QStringList{"Nome", "Nome", "Nuova"}));
        EXPECT_EQ(n, 3);
        i.EnumerateAllSections(nomi, n);
        EXPECT_EQ(nomi, (QStringList{"Generale", "Altro", "generale"}));

        i.DeleteKey();  // "Nuova"
        EXPECT_TRUE(i.Success());
        i.setSection("altro");
        QString ignorato = "non salvato";
        i.setINISection(ignorato);
        EXPECT_TRUE(i.Success());
        atteso = originale;
        atteso.replace("Nome = Mario \r\n", "Nome=Luigi\r\n");
        atteso.replace("[ Altro ]\r\nX=1\r\n", "");
        EXPECT_EQ(leggi(file), atteso);
    }
}

TEST(cInifile, NamesWithSurroundingBlanksReadWhatWasWrittenUnderThem) {
    CartellaProva dir;
    const QString file = dir.file("spazi.ini");
    cInifile i = ini(file, " Spazi ", "  k ");
    QString v = "valore";
    i.setValue(v);
    ASSERT_TRUE(i.Success());
    EXPECT_EQ(leggi(file), QByteArray("[Spazi]\nk=valore\n"));
    EXPECT_EQ(i.Value(), "valore");
    EXPECT_EQ(ini(file, "spazi", "K").Value(), "valore");
    EXPECT_EQ(i.INISection(), QString("k") + QChar(0));
    i.DeleteKey();
    EXPECT_EQ(leggi(file), QByteArray("[Spazi]\n"));
}

TEST(cInifile, Windows1252FileIsReadAndRewrittenAsUtf8) {
    CartellaProva dir;
    const QString file = dir.scrivi("vecchio.ini", "[Ditta]\r\nNome=Societ\xE0 \x80 1\r\n");
    cInifile i = ini(file, "Ditta", "Nome");
    EXPECT_EQ(i.Value(), QString("Società € 1"));
    i.setKey("Anno");
    QString v = "2024";
    i.setValue(v);
    EXPECT_EQ(QString::fromUtf8(leggi(file)), QString("[Ditta]\r\nNome=Società € 1\r\nAnno=2024\r\n"));
}

TEST(cInifile, MissingFileAndSection) {
    CartellaProva dir;
    cInifile i = ini(dir.file("manca.ini"), "S", "K");
    QStringList nomi{"vecchio"};
    long n = -1;
    i.EnumerateAllSections(nomi, n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(nomi.isEmpty());
    i.EnumerateCurrentSection(nomi, n);
    EXPECT_EQ(n, 0);
    i.setDefault("d");
    EXPECT_EQ(i.Value(), "d");
    EXPECT_EQ(i.INISection(), "d");
    i.DeleteSection();
    EXPECT_FALSE(QFile::exists(dir.file("manca.ini")));

    // A write that fails tells the system's cause, also for a file of one run only; the next
    // write that succeeds leaves none.
    for (const bool temporaneo : {false, true}) {
        cInifile senzaCartella = ini(dir.file("non/esiste/x.ini"), "S", "K");
        senzaCartella.setFileTemporaneo(temporaneo);
        QString v = "1";
        senzaCartella.setValue(v);
        EXPECT_FALSE(senzaCartella.Success()) << temporaneo;
        EXPECT_EQ(senzaCartella.Causa(), "file o cartella inesistente") << temporaneo;
        senzaCartella.setPath(dir.file("x.ini"));
        senzaCartella.setValue(v);
        EXPECT_TRUE(senzaCartella.Success()) << temporaneo;
        EXPECT_EQ(senzaCartella.Causa(), "") << temporaneo;
    }
}

// Each section of a file once, with its lines: written alone to a file, a section reads as it
// does in the whole; the first of a repeated section counts, a header with blanks or in another
// case is the same section, a comment that looks like a header is not one.
TEST(cInifile, SectionTextsReadAloneAsInTheWholeFile) {
    CartellaProva dir;
    const QString intero = dir.scrivi("intero.ini",
                                      "; [Falsa] commento\r\n"
                                      "[Archivio]\r\nApplicazione=Corvane\r\nElementi=2\r\n"
                                      "  [ Elemento1 ]  \r\nModello={DITTA}*.*\r\nVoci=3\r\n"
                                      "[elemento2]\r\nModello=Tabelle.*\r\n"
                                      "[ELEMENTO1]\r\nModello=doppione\r\nAltra=solo qui\r\n");
    QStringList nomi, testi;
    ini(intero, "").SectionTexts(nomi, testi);
    EXPECT_EQ(nomi, (QStringList{"Archivio", "Elemento1", "elemento2"}));
    ASSERT_EQ(testi.size(), nomi.size());
    EXPECT_EQ(testi[2], "[elemento2]\nModello=Tabelle.*\n");
    struct Caso {
        int sezione;  // in nomi
        const char* chiesta;
        const char* chiave;
        const char* valore;
    };
    const Caso casi[] = {
        {0, "Archivio", "Applicazione", "Corvane"},
        {0, "archivio", "Elementi", "2"},
        {1, "Elemento1", "Modello", "{DITTA}*.*"},
        {1, "Elemento1", "Voci", "3"},
        {1, "ELEMENTO1", "Altra", ""},
        {2, "Elemento2", "Modello", "Tabelle.*"},
    };
    for (const Caso& c : casi) {
        const QString sola = dir.scrivi("sola.ini", testi[c.sezione].toUtf8());
        EXPECT_EQ(ini(sola, c.chiesta, c.chiave).Value(), c.valore) << c.chiesta << "/" << c.chiave;
        EXPECT_EQ(ini(intero, c.chiesta, c.chiave).Value(), c.valore) << c.chiesta << "/" << c.chiave;
    }
}

// A text held in memory is read as the same text in the file would be, and the file of Path is
// never opened for it (it does not exist); a write still goes to the file.
TEST(cInifile, TestoInMemoriaLettoComeIlFile) {
    CartellaProva dir;
    const QString file = dir.file("nessuno.ini");
    const QByteArray testo =
        "; commento\r\n[Elemento1]\r\nDescrizione=\"  Azienda A  \"\r\nVoci=3\r\n"
        "[elemento1]\r\nVoci=9\r\n[Altro]\r\nx=1\r\n";
    cInifile i = ini(file, " ELEMENTO1 ", "voci");
    i.setTestoLetto(testo);
    EXPECT_EQ(i.Value(), "3");
    i.setKey("Descrizione");
    EXPECT_EQ(i.Value(), "  Azienda A  ");
    i.setKey("manca");
    i.setDefault("predefinito");
    EXPECT_EQ(i.Value(), "predefinito");
    QStringList nomi, testi;
    i.SectionTexts(nomi, testi);
    EXPECT_EQ(nomi, (QStringList{"Elemento1", "Altro"}));  // the first of repeated sections
    EXPECT_FALSE(QFile::exists(file));
    QString v = "nuovo";
    i.setSection("Scritta");
    i.setKey("k");
    i.setValue(v);
    EXPECT_TRUE(i.Success());
    EXPECT_EQ(leggi(file), "[Scritta]\nk=nuovo\n");
    i.setTestoLetto(std::nullopt);
    EXPECT_EQ(i.Value(), "nuovo");
}

TEST(cInifile, CLngDefault) {
    cInifile i;
    const struct {
        const char* testo;
        long atteso;
    } casi[] = {{"42", 42},  {" -15 ", -15},     {"12abc", 7}, {"", 7},
                {"FAIL", 7}, {"99999999999", 7}, {"1.5", 7}};
    for (const auto& c : casi) EXPECT_EQ(i.CLngDefault(c.testo, 7), c.atteso) << c.testo;
    EXPECT_EQ(i.CLngDefault("x"), 0);
}

TEST(cInifile, FormPosition) {
    CartellaProva dir;
    const QString file = dir.file("finestre.ini");
    cInifile i = ini(file, "frmProva", "chiave");
    i.setDefault("def");

    QWidget w;
    w.setGeometry(100, 50, 400, 300);
    i.SaveFormPosition(&w);
    EXPECT_TRUE(i.Success());
    EXPECT_EQ(i.Key(), "chiave");
    cInifile r = ini(file, "frmProva");
    const struct {
        const char* chiave;
        const char* valore;
    } salvati[] = {
        {"Maximised", "0"}, {"Left", "1500"}, {"Top", "750"}, {"Width", "6000"}, {"Height", "4500"}};
    for (const auto& s : salvati) {
        r.setKey(s.chiave);
        EXPECT_EQ(r.Value(), s.valore) << s.chiave;
    }

    // A maximised window writes only "Maximised", so the normal position survives.
    w.setWindowState(Qt::WindowMaximized);
    i.SaveFormPosition(&w);
    r.setKey("Maximised");
    EXPECT_EQ(r.Value(), "1");
    r.setKey("Left");
    EXPECT_EQ(r.Value(), "1500");

    QWidget v;
    v.setGeometry(0, 0, 250, 250);
    i.LoadFormPosition(&v);
    EXPECT_EQ(v.geometry(), QRect(100, 50, 400, 300));
    EXPECT_TRUE(v.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(i.Key(), "chiave");
    EXPECT_EQ(i.Default(), "def");

    // Too narrow, off the left edge: raised to the minimum, moved to the 4-pixel margin.
    cInifile c = ini(file, "frmPiccola");
    for (auto [k, val] : {std::pair{"Left", "-200"}, {"Top", "300"}, {"Width", "500"}, {"Height", "3000"}}) {
        c.setKey(k);
        QString t = val;
        c.setValue(t);
    }
    QWidget p;
    p.setGeometry(10, 10, 100, 100);
    c.LoadFormPosition(&p, 3000, 3000);
    EXPECT_EQ(p.geometry(), QRect(4, 20, 200, 200));
    EXPECT_FALSE(p.windowState() & Qt::WindowMaximized);

    // Nothing stored: the window keeps its place; beyond the screen it is pulled back in.
    cInifile vuoto = ini(file, "frmMai");
    QWidget q;
    q.setGeometry(700, 20, 300, 250);  // the offscreen screen is 800 pixels wide
    vuoto.LoadFormPosition(&q);
    EXPECT_EQ(q.geometry(), QRect(496, 20, 300, 250));
    EXPECT_FALSE(q.windowState() & Qt::WindowMaximized);
}

}  // namespace
