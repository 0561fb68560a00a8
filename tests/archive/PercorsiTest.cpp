/*
 * Checks the table of work paths, read by index through Voce and read or written through
 * PercorsoLavoro, and how the support folder is derived from the data folder. The table is shared
 * state that outlives a test, so the fixture's tests start and end with it empty. CartellaSupporto
 * takes its folder as an argument and is tested without the fixture.
 */
#include "archive/TabellaPercorsi.h"
#include "platform/vb/Errore.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace TabellaPercorsi;

class Percorsi : public ::testing::Test {
  protected:
    // Emptied on both sides: entries left by another test would break the exact sizes expected
    // below, and these paths must not reach later tests.
    void SetUp() override { Svuota(); }
    void TearDown() override { Svuota(); }
};

TEST_F(Percorsi, LetturaOltreLaFineAllungaLaTabella) {
    EXPECT_EQ(PercorsoLavoro(kTestiNotaDitta), "");
    // The read at index 13 makes the table just long enough to hold it, 14 entries from 0 to 13.
    EXPECT_EQ(Dimensione(), 14);
    for (long i = 0; i < 14; ++i) EXPECT_EQ(Voce(i), "") << i;
    // Reading directly never grows it.
    EXPECT_EQ(Voce(40), "");
    EXPECT_EQ(Dimensione(), 14);
}

TEST_F(Percorsi, ScritturaRestituisceIlValorePrecedente) {
    EXPECT_EQ(PercorsoLavoro(kDocumentiEsercizio, "/d/DIT/1/Documenti2023/"), "");
    EXPECT_EQ(PercorsoLavoro(kDocumentiEsercizio, "/d/DIT/1/Documenti2024/"), "/d/DIT/1/Documenti2023/");
    EXPECT_EQ(PercorsoLavoro(kDocumentiEsercizio), "/d/DIT/1/Documenti2024/");
    // An empty value never empties an entry, and a shorter index keeps the table's size.
    EXPECT_EQ(PercorsoLavoro(kDocumentiEsercizio, ""), "/d/DIT/1/Documenti2024/");
    EXPECT_EQ(Voce(kDocumentiEsercizio), "/d/DIT/1/Documenti2024/");
    PercorsoLavoro(kProgramma, "/p/");
    // The write at index 11 made 12 entries; the later one at kProgramma does not shrink them.
    EXPECT_EQ(Dimensione(), 12);
    EXPECT_THROW(PercorsoLavoro(-1), vb::Errore);
}

TEST_F(Percorsi, CartelleDelProgrammaEDeiDati) {
    ImpostaCartellaProgramma("/p");
    ImpostaCartellaDati("/home/u/ARCHIVI.QD/Corvane");
    // The position in this array is the table index. Empty strings mark entries that neither
    // folder call fills.
    const char* attese[] = {"/p/",
                            "/p/",
                            "/home/u/ARCHIVI.QD/Corvane/",
                            "/home/u/ARCHIVI.QD/Corvane/Update/",
                            "/home/u/ARCHIVI.QD/Corvane/DIT/",
                            "/p/",
                            "/home/u/ARCHIVI.QD/Corvane/DOC/",
                            "",
                            "",
                            "/home/u/ARCHIVI.QD/Supporto/",
                            "",
                            "",
                            "/home/u/ARCHIVI.QD/Corvane/DOC/NI/"};
    for (long i = 0; i < long(std::size(attese)); ++i) EXPECT_EQ(Voce(i), attese[i]) << i;
    // Changing the data folder replaces every entry drawn from it.
    ImpostaCartellaDati("/srv/dati/");
    EXPECT_EQ(Voce(kDitte), "/srv/dati/DIT/");
    EXPECT_EQ(Voce(kSupporto), "/srv/Supporto/");
    EXPECT_EQ(Voce(kTestiNotaStandard), "/srv/dati/DOC/NI/");
}

// The path is cut at the last "corvane", or else at its last folder, once ".." is resolved:
// "/srv/dati/../archivi/" becomes "/srv/archivi/", hence "/srv/Supporto/". The root stays the
// root, and an empty path stays empty.
TEST(CartellaSupporto, AccantoAllaCartellaDelProgramma) {
    struct Caso {
        const char* dati;
        const char* atteso;
    } casi[] = {
        {"/home/u/ARCHIVI.QD/Corvane/", "/home/u/ARCHIVI.QD/Supporto/"},
        {"/home/u/ARCHIVI.QD/Corvane", "/home/u/ARCHIVI.QD/Supporto/"},
        {"/srv/CORVANE/archivi/corvane/", "/srv/CORVANE/archivi/Supporto/"},  // the last occurrence, any case
        {"/srv/dati/", "/srv/Supporto/"},  // no name: beside the data folder
        {"/srv/dati/../archivi/", "/srv/Supporto/"},
        {"/dati/", "/Supporto/"},
        {"/", "/Supporto/"},
        {"", ""},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(CartellaSupporto(QString::fromUtf8(c.dati)), QString::fromUtf8(c.atteso)) << c.dati;
    }
}
