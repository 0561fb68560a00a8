// The spool as other programs read it (the sqlite3 program): the rows' layouts to the letter,
// the header's stored millimetres, the body and footer starts, the margins, table CSV.
#include "AmbienteStampa.h"

#include "platform/vb/Formato.h"
#include "printengine/CodificaSpool.h"
#include "printengine/Unita.h"
#include "printengine/mPrinterEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>
#include <vector>

using namespace prova;

namespace {

const QString kVentiZeri = QString(20, u'0');

double mmDaTwips(double twips) {
    return twips * 25.4 / 1440.0;
}

}  // namespace

TEST(Spool, LeRigheSeguonoIlTracciatoAllaLettera) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    ASSERT_TRUE(prn->IniziaStampa(QStringLiteral("Prova")));
    EXPECT_EQ(prn->MargineSup(), 0);
    EXPECT_EQ(prn->MargineSin(), 0);

    prn->Font().Name = QStringLiteral("Arial");
    prn->Font().Size = 10.5f;
    prn->Font().Bold = true;
    prn->ColoreTesto(255);
    prn->StampaTesto(QStringLiteral("Prova"), peSINISTRA, mmDaTwips(1500), mmDaTwips(-30));
    prn->MargineSin(15);
    prn->MargineSup(10);
    prn->StampaLinea(10, 20, 100, 20);
    prn->StampaLinea(10, 20, 100, 20, true);
    prn->MargineSin(10);
    prn->StampaLinea(-12, 0, 0, 0);
    EXPECT_FALSE(prn->LastError()) << s(prn->LastError().Description);
    prn->ChiudiStampa();

    const QStringList righe = RighePagina(1);
    ASSERT_EQ(righe.size(), 4);
    EXPECT_EQ(righe[0], "-00030001500Prova|1000010,500000000255Arial");
    EXPECT_EQ(righe[1], "001417001701006520001701|LINE:1000001" + kVentiZeri);
    EXPECT_EQ(righe[2], "001417001701006520001701|BOX: 1000001" + kVentiZeri);
    EXPECT_TRUE(righe[3].startsWith("-00113000567")) << s(righe[3]);
}

TEST(Spool, LaTestataTieneIMillimetriInteriEIlCorpoPartePiuSotto) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->InizioTestata();
    prn->StampaLinea(0, 12.4, 180, 12.4);
    prn->FineTestata();
    // The header's height is twips(12.4) = 703, though the line is stored at 12 mm.
    EXPECT_EQ(prn->RigaInizioCorpo(), 12);
    ASSERT_TRUE(prn->IniziaStampa());
    prn->StampaTesto(QStringLiteral("Corpo"));
    prn->ChiudiStampa();
    const QStringList righe = RighePagina(1);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_TRUE(righe[0].startsWith("000000000680010205000680|LINE:")) << s(righe[0]);
    EXPECT_TRUE(righe[1].startsWith("000000000703Corpo|")) << s(righe[1]);
}

TEST(Spool, InizioCorpoEInizioPiedeSiRileggono) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->RigaInizioCorpo(40);
    EXPECT_EQ(prn->RigaInizioCorpo(), 40);
    ASSERT_TRUE(prn->IniziaStampa());
    prn->StampaTesto(QStringLiteral("Corpo"));  // the body 40 mm below the top margin: 2268 twips
    prn->ChiudiStampa();
    EXPECT_TRUE(RighePagina(1).value(0).startsWith("000000002268Corpo")) << s(RighePagina(1).value(0));

    // A fixed footer set to start at 250 mm: below the top margin when there is one, below the
    // paper's top edge (4 mm above the printable area) when there is none.
    const struct {
        long margineSup;
        QString y;
    } casi[] = {{0, "013947"}, {10, "014740"}};
    for (const auto& c : casi) {
        Ambiente b;
        auto p = Ambiente::Motore();
        p->InizioPiedePagina();
        p->StampaTesto(QStringLiteral("Piede"));
        p->FinePiedePagina();
        p->PiedePaginaFisso(true);
        ASSERT_TRUE(p->IniziaStampa());
        p->MargineSup(c.margineSup);
        p->RigaInizioPieDiPagina(250);
        EXPECT_EQ(p->RigaInizioPieDiPagina(), 250) << c.margineSup;
        p->StampaTesto(QStringLiteral("Corpo"));
        p->ChiudiStampa();
        const QStringList righe = RighePagina(1);
        ASSERT_EQ(righe.size(), 2) << c.margineSup;
        EXPECT_EQ(righe[1].mid(6, 6), c.y) << c.margineSup << " " << s(righe[1]);
    }
}

TEST(Spool, IMarginiSiMisuranoDalleAreeStampabili) {
    const struct {
        long sup, inf, sin, des;
        long attesi[4];
    } casi[] = {
        {-999, -999, -999, -999, {0, 0, 0, 0}},
        {-999, -999, 20, -999, {0, 0, 16, 0}},
        {10, 15, 25, 12, {6, 11, 21, 8}},
    };
    for (const auto& c : casi) {
        Ambiente a;
        auto prn = Ambiente::Motore();
        ASSERT_TRUE(prn->IniziaStampa(QString(), c.sup, c.inf, c.sin, c.des));
        EXPECT_EQ(prn->MargineSup(), c.attesi[0]) << c.sin;
        EXPECT_EQ(prn->MargineInf(), c.attesi[1]) << c.sin;
        EXPECT_EQ(prn->MargineSin(), c.attesi[2]) << c.sin;
        EXPECT_EQ(prn->MargineDes(), c.attesi[3]) << c.sin;
        prn->ChiudiStampa();
    }
}

TEST(Spool, LaTabellaCSVHaUnCampoPerColonna) {
    Ambiente a;
    {
        auto prn = Ambiente::Motore();
        prn->ImpostaColonnaCSV(1, false, 40);
        prn->ImpostaColonnaCSV(2, true, 15);
        prn->ImpostaColonnaCSV(3, true, 0);
        ASSERT_TRUE(prn->IniziaStampa());
        // A record before any output belongs to page 0; the first page's rows carry 1.
        prn->StampaColonnaCSV(1, QStringLiteral("Intestazione"));
        prn->RigaSuccessivaCSV();
        prn->StampaTesto(QStringLiteral("Riga"));
        prn->StampaColonnaCSV(2, QStringLiteral("12"));
        prn->RigaSuccessivaCSV();
        prn->ChiudiStampa();
        EXPECT_EQ(Sqlite("SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('CSV')"),
                  QStringList{"ID INTEGER, Pagina LONG, L1 TEXT(40), R2 TEXT(15), R3 LONGTEXT"});
        EXPECT_EQ(Sqlite("SELECT Pagina || '|' || L1 || '|' || R2 FROM CSV ORDER BY ID"),
                  (QStringList{"0|Intestazione|", "1|Intestazione|12"}));
        EXPECT_EQ(Sqlite("SELECT DISTINCT Pagina FROM Spool"), QStringList{"1"});
    }
    {
        // The next job makes the spool afresh: without columns, table CSV has ID and Pagina.
        auto prn = Ambiente::Motore();
        ASSERT_TRUE(prn->IniziaStampa());
        prn->ChiudiStampa();
        EXPECT_EQ(Sqlite("SELECT group_concat(name, ', ') FROM pragma_table_info('CSV')"),
                  QStringList{"ID, Pagina"});
        EXPECT_EQ(Sqlite("SELECT count(*) FROM Spool"), QStringList{"0"});
        EXPECT_EQ(a.registro.renderer, (QStringList{"StampaPDF tutto=1 pagine=1 pagina=1 copie=1",
                                                    "StampaPDF tutto=1 pagine=0 pagina=1 copie=1"}));
    }
}

TEST(Spool, EUnFileSQLiteInChiaroSoloNellaCartellaPrivata) {
    Ambiente a;
    Spool spool;
    vb::Errore errore(0, {});
    EXPECT_FALSE(spool.Crea(a.cartella.file("SPOOL.MDB"), {}, &errore));
    EXPECT_EQ(errore.Number(), 75);
    EXPECT_FALSE(QFile::exists(a.cartella.file("SPOOL.MDB")));
    ASSERT_TRUE(spool.Crea(Spool::Percorso(), {}, &errore)) << s(errore.Description());
    spool.ScriviRiga(QStringLiteral("0000010,000000000000Arial"), QStringLiteral("000000000000Testo"), 1);
    spool.Chiudi();
    QFile f(Spool::Percorso());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(16), QByteArray("SQLite format 3\0", 16));
    EXPECT_EQ(QFileInfo(Spool::Percorso()).absoluteDir().path() + "/", CartellaTemp());
    EXPECT_EQ(QFile::permissions(CartellaTemp()) & (QFile::ReadGroup | QFile::ReadOther), 0);
}

namespace {

// The numbers of a spool row (places, sizes, colours) are written as the program's formatter
// writes their patterns: the formatter is the oracle for every shape of value, whole and not,
// positive and negative, short and longer than the pattern, on a seeded walk as well.
TEST(Spool, ICampiNumericiSiScrivonoComeIlFormatoVb) {
    std::vector<double> valori = {0,     -0.0,  1,       -1,      12,    99999,  100000, 999999,
                                  1e6,   -1e5,  -99999,  -123456, 0.5,   1.5,    2.5,    -0.5,
                                  -0.4,  0.4,   1234.5,  -1234.5, 1e14,  -1e14,  3e15,   -3e15,
                                  1e300, -7.25, 16838.0, 11906.0, 567.0, -2.5e-7};
    std::mt19937_64 caso(68);
    std::uniform_int_distribution<int> interi(-2000000, 2000000);
    std::uniform_int_distribution<int> quarti(0, 3);
    for (int i = 0; i < 2000; ++i) valori.push_back(interi(caso) + 0.25 * quarti(caso));
    for (const double v : valori) {
        EXPECT_EQ(codifica::Coordinata(v), vb::Format(vb::Variante(v), "000000;-00000")) << v;
        EXPECT_EQ(codifica::Misura(v), vb::Format(vb::Variante(v), "000000")) << v;
    }
    for (const long c : {0L, 1L, 255L, 16777215L, 4294967295L, -1L, 12345678901L})
        EXPECT_EQ(codifica::Colore(c), vb::Format(vb::Variante(c), "0000000000")) << c;
}

}  // namespace
