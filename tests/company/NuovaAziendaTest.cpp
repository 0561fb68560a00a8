// The creation of a company: folder, archives and rows as the sqlcipher shell reads them, the
// codes refused, and a failure at every step leaving the data folder byte for byte as it was.
#include "AmbienteAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mNuovaAzienda.h"

#include <QFileInfo>

namespace {

using namespace provaaziende;

// The values fill the aggregate by position, so their order must follow the fields of DatiAzienda.
// By default the new company also becomes the one in line.
mNuovaAzienda::DatiAzienda dati(const QString& codice, const QString& nome, QDate inizio, QDate fine,
                                bool inLinea = true) {
    return {codice, nome, inizio, fine, inLinea};
}

TEST(CodiciAzienda, NomiDiCartellaECodiciDigitati) {
    struct Caso {
        QString codice;
        bool nome;
        bool digitato;
    };
    // The first flag says whether the code can name a single folder, the second whether it may be
    // typed for a new company. The second is stricter: "alfa", "A B" and "Müller" can name a
    // folder but can't be typed. Ten characters pass and eleven fail both, and a blank at the
    // start or a control character at the end is refused.
    const Caso casi[] = {{"ALFA", true, true},       {"123", true, true},
                         {"ABCDEFGHIJ", true, true}, {"ABCDEFGHIJK", false, false},
                         {"alfa", true, false},      {"A B", true, false},
                         {"", false, false},         {".", false, false},
                         {"..", false, false},       {"A/B", false, false},
                         {"A\\B", false, false},     {" ALFA", false, false},
                         {"ALFA\t", false, false},   {QString("AL") + QChar(0x7f), false, false},
                         {"A*", false, false},       {"A:B", false, false},
                         {"A}B", false, false},      {"Müller", true, false}};
    for (const Caso& c : casi) {
        EXPECT_EQ(mCodiciAzienda::NomeSingolo(c.codice), c.nome) << c.codice.toStdString();
        EXPECT_EQ(mCodiciAzienda::CodiceDigitato(c.codice), c.digitato) << c.codice.toStdString();
    }
    // Letters are raised to capitals and other characters dropped, so "ab-1 x" gives AB1X; the
    // next case shows the cut after ten characters.
    EXPECT_EQ(mCodiciAzienda::FiltraCodice("ab-1 x"), "AB1X");
    EXPECT_EQ(mCodiciAzienda::FiltraCodice("abcdefghijk"), "ABCDEFGHIJ");
    EXPECT_EQ(mCodiciAzienda::CodiceAnno(QDate(2010, 6, 30)), "2010");
    // Spaces, the ampersand and the full stops disappear from the key, leaving only capital
    // letters here.
    EXPECT_EQ(mCodiciAzienda::ChiaveCatalogo("Alfa & Beta S.r.l."), "ALFABETASRL");
}

// The entries a start, a catalogue rebuild or a restore finds in the companies folder, as the
// program and a user leave them there.
TEST(CodiciAzienda, VociDellaCartellaDitte) {
    using mCodiciAzienda::VoceDitte;
    struct Caso {
        QString nome;
        VoceDitte voce;
    };
    // A leading dot or a final .BAK in whatever case makes an entry Altra, and .BAK wins even over
    // two leading underscores. Two underscores without it mean Ricostruita, while a single one is
    // still a company. "ALFA.BAKUP" and "BAK" check that only the full suffix counts.
    const Caso casi[] = {
        {"ALFA", VoceDitte::Azienda},
        {"alfa", VoceDitte::Azienda},
        {"DEMO", VoceDitte::Azienda},
        {"A_B", VoceDitte::Azienda},
        {"_ALFA", VoceDitte::Azienda},
        {"ALFA.BAKUP", VoceDitte::Azienda},
        {"BAK", VoceDitte::Azienda},
        {"ALFA.BAK", VoceDitte::Altra},
        {"alfa.bak", VoceDitte::Altra},
        {"Alfa.Bak", VoceDitte::Altra},
        {".BAK", VoceDitte::Altra},
        {".ALFA.nuova-123456", VoceDitte::Altra},
        {".eliminazione", VoceDitte::Altra},
        {".Ripristino-1a2b3c", VoceDitte::Altra},
        {"", VoceDitte::Altra},
        {"__ALFA", VoceDitte::Ricostruita},
        {"__alfa", VoceDitte::Ricostruita},
        {"__ALFA.BAK", VoceDitte::Altra},
        {"._ALFA", VoceDitte::Altra},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(mCodiciAzienda::VoceCartellaDitte(c.nome), c.voce) << '"' << c.nome.toStdString() << '"';
}

// GoogleTest builds a new fixture for each test, so each one starts from its own environment with
// DEMO as the company in line.
class NuovaAzienda : public ::testing::Test {
  protected:
    AmbienteAziende a;
};

TEST_F(NuovaAzienda, CodiceNumericoAllineatoNelCatalogoEInLinea) {
    ASSERT_TRUE(
        mNuovaAzienda::Crea(dati("123", "Prova", QDate(2012, 1, 1), QDate(2012, 12, 31)), "Nuova azienda"))
        << a.messaggi().join("\n").toStdString();
    EXPECT_TRUE(QFileInfo(a.ditta("123") + "DatiGenerali.mdb").isFile());
    const QString anno = a.ditta("123") + "Esercizio2012.mdb";
    // The brackets make the padding visible: seven spaces and three digits fill the ten characters
    // of the code. The folder name, in contrast, is the bare "123".
    EXPECT_EQ(Sqlcipher(a.studio(),
                        "SELECT '[' || Codice || ']', length(Codice), Descrizione, Chiave FROM "
                        "ElencoAziende WHERE trim(Codice) = '123'"),
              QStringList{"[       123]|10|Prova|PROVA"});
    EXPECT_EQ(Sqlcipher(a.ditta("123") + "DatiGenerali.mdb",
                        "SELECT Codice, date(InizioEsercizio), date(FineEsercizio) FROM ElencoEsercizi"),
              QStringList{"2012|2012-01-01|2012-12-31"});
    EXPECT_EQ(
        Sqlcipher(anno, "SELECT RagioneSociale, date(InizioEsercizio), date(FineEsercizio) FROM DatiDitta"),
        QStringList{"Prova|2012-01-01|2012-12-31"});
    // The reference tables are there, the ratio rows included.
    EXPECT_GT(Uno(anno, "SELECT count(*) FROM PianoContiCEE").toInt(), 100);
    EXPECT_GT(Uno(anno, "SELECT count(*) FROM IndiciBilancio").toInt(), 0);
    EXPECT_EQ(a.InLinea(), "123/2012 aperta");
    EXPECT_EQ(mDittaInLinea::RagioneSocialeInLinea, "Prova");
    // For their owner only, as every data folder and archive.
    const auto altri =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The mask keeps only the group and other bits, so the owner's permissions don't matter and a
    // single bit for anyone else fails.
    for (const QString& f : {a.ditta("123"), a.ditta("123") + "DatiGenerali.mdb", anno})
        EXPECT_EQ(QFileInfo(f).permissions() & altri, 0) << f.toStdString();
    // No temporary name is left in the companies folder.
    EXPECT_EQ(QDir(a.ditte()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"123", "DEMO"}));
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join("\n").toStdString();
}

TEST_F(NuovaAzienda, CodiceAnnoDallaFineESenzaMettereInLinea) {
    // The financial year runs from July 2009 to June 2010 and takes its code, 2010, from the end
    // date. The last argument is false, so DEMO must stay open.
    ASSERT_TRUE(mNuovaAzienda::Crea(dati("ALFA", "Alfa", QDate(2009, 7, 1), QDate(2010, 6, 30), false),
                                    "Nuova azienda"));
    EXPECT_TRUE(QFileInfo(a.ditta("ALFA") + "Esercizio2010.mdb").isFile());
    EXPECT_EQ(Uno(a.ditta("ALFA") + "DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi"), "2010");
    EXPECT_EQ(a.InLinea(), "DEMO/" + AnnoDemo() + " aperta");
    // The path table is checked as well as the open company, since the two must go on pointing to
    // the same folder.
    EXPECT_EQ(TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea), a.ditta("DEMO"));
}

TEST_F(NuovaAzienda, DatiRifiutatiNonCreanoNulla) {
    const auto prima = Albero(a.dati());
    struct Caso {
        mNuovaAzienda::DatiAzienda d;
        QString messaggio;
    };
    const QDate i(2012, 1, 1), f(2012, 12, 31);
    // Each row breaks one rule and expects that rule's message. "demo" is refused for its lower
    // case letters, not as a duplicate of DEMO; f and i are swapped to put the start after the
    // end; 61 characters is one over the limit for the name.
    const Caso casi[] = {
        {dati("DEMO", "Altra", i, f), "Sigla azienda già esistente!"},
        {dati("demo", "Altra", i, f), "La sigla azienda deve avere"},
        {dati("ALFA", "", i, f), "Indicare la denominazione"},
        {dati("ALFA", "Alfa", f, i), "La data inizio non può essere superiore alla data fine!"},
        {dati("../X", "Alfa", i, f), "La sigla azienda deve avere"},
        {dati("ABCDEFGHIJK", "Alfa", i, f), "La sigla azienda deve avere"},
        {dati("ALFA", QString(61, 'x'), i, f), "non può superare 60 caratteri"},
    };
    for (const Caso& c : casi) {
        // Cleared for each case, so the size of 1 below means exactly one message for this refusal
        // and not a total over the loop.
        a.messaggi().clear();
        EXPECT_FALSE(mNuovaAzienda::Crea(c.d, "Nuova azienda")) << c.d.codice.toStdString();
        EXPECT_EQ(a.messaggi().size(), 1);
        EXPECT_TRUE(a.messaggi().value(0).contains(c.messaggio)) << a.messaggi().value(0).toStdString();
    }
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    EXPECT_EQ(a.InLinea(), "DEMO/" + AnnoDemo() + " aperta");
    // A folder that appeared in another case is the same company.
    QDir().mkpath(a.ditte() + "beta");
    EXPECT_FALSE(mNuovaAzienda::Crea(dati("BETA", "Beta", i, f), "Nuova azienda"));
    // The folder found there must stay as it was: a creation that went on before noticing the
    // clash would have left archives in it.
    EXPECT_TRUE(QDir(a.ditte() + "beta").isEmpty());
}

TEST_F(NuovaAzienda, UnGuastoAdOgniPassoLasciaTuttoComEra) {
    // The callback must return the outcome of Crea, by which FallisciOgniPasso can tell a failed
    // attempt from a completed one.
    const int passi = FallisciOgniPasso(a, [] {
        return mNuovaAzienda::Crea(dati("ALFA", "Alfa", QDate(2012, 1, 1), QDate(2012, 12, 31)),
                                   "Nuova azienda");
    });
    EXPECT_GE(passi, 7);
    // The last run is the one without a failure, and it must complete: the failures before it
    // can't have left anything that blocks the same code.
    EXPECT_EQ(a.InLinea(), "ALFA/2012 aperta");
}

TEST_F(NuovaAzienda, CartellaDelleAziendeBloccataOStudioOccupato) {
    // One snapshot serves both halves, which works because the first half must leave the folder
    // unchanged too.
    const auto prima = Albero(a.dati());
    {
        // The inner block limits the lock to this one call, so the second half fails because of
        // the busy archive and not the folder. If the folder can't be locked, the skip leaves the
        // whole test, second half included.
        CartellaBloccata blocco(a.ditte());
        if (!blocco.Attiva()) GTEST_SKIP() << "no way to make a folder read-only here";
        EXPECT_FALSE(mNuovaAzienda::Crea(dati("ALFA", "Alfa", QDate(2012, 1, 1), QDate(2012, 12, 31)),
                                         "Nuova azienda"));
    }
    EXPECT_TRUE(a.messaggi().value(0).contains("Creazione azienda NON effettuata"))
        << a.messaggi().value(0).toStdString();
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");

    // Another workstation writes the studio archive: the catalogue row cannot be written, and
    // the whole company goes.
    db::ConnessionePtr altra = fixtures::Apri(a.studio());
    altra->BeginTrans();
    // Setting the column to itself alters no data, but it is a write, so SQLite holds the write
    // lock until the rollback. Opening the transaction alone might not take it.
    altra->EseguiNativo("UPDATE ElencoAziende SET Chiave = Chiave");
    a.messaggi().clear();
    EXPECT_FALSE(
        mNuovaAzienda::Crea(dati("ALFA", "Alfa", QDate(2012, 1, 1), QDate(2012, 12, 31)), "Nuova azienda"));
    // The other connection gives up its transaction before the folders are compared, so that its
    // own lock and journal can't show up as a difference.
    altra->RollbackTrans();
    altra->Close();
    EXPECT_EQ(a.messaggi().size(), 1);
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    EXPECT_EQ(a.InLinea(), "DEMO/" + AnnoDemo() + " aperta");
}

}  // namespace
