// The ratio computation: every ratio of the demonstration company for both years against the
// figures written from the formulas and the shipped amounts, the kinds, the zero divisors, the
// lines of a group and the developments of a ratio's detail page.
#include "AnnoAnalisi.h"
#include "analysis/CalcoloIndici.h"
#include "formframe/GrigliaDati.h"

#include <gtest/gtest.h>

namespace {

namespace ix = CalcoloIndici;

struct Atteso {
    const char* codice;
    const char* valore;
    const char* formula;
};

// Written from the formulas and the demonstration company's amounts (DemoBilancio.csv over the
// chart's code columns): AF 630.500, AC 812.680, CI 1.443.180, MP 532.760, RN 207.770, ...
const Atteso kAttuale[] = {
    {"RIGI", "0,437", "630.500 / 1.443.180"},
    {"ELA", "0,563", "812.680 / 1.443.180"},
    {"DISPMAG", "0,138", "198.500 / 1.443.180"},
    {"LIQTOT", "0,426", "614.180 / 1.443.180"},
    {"AUTO", "0,369", "532.760 / 1.443.180"},
    {"INDEB", "0,631", "(349.350 + 561.070) / 1.443.180"},
    {"INDEBMLT", "0,242", "349.350 / 1.443.180"},
    {"INDEBBT", "0,389", "561.070 / 1.443.180"},
    {"PROCAP", "0,812", "432.760 / 532.760"},
    {"QuoPriStru", "0,845", "532.760 / 630.500"},
    {"MarPriStru", "-€ 97.740", "532.760 - 630.500"},
    {"QuoSecStru", "1,399", "(532.760 + 349.350) / 630.500"},
    {"MarSecStru", "€ 251.610", "532.760 + 349.350 - 630.500"},
    {"GradAmmo", "0,432", "458.300 / 1.060.500"},
    {"QuoIndeb", "1,709", "(349.350 + 561.070) / 532.760"},
    {"QuoIndebFin", "0,526", "(198.000 + 82.300) / 532.760"},
    {"CopCap", "0,812", "432.760 / 532.760"},
    {"PatNetto", "€ 514.560", "532.760 - 18.200"},
    {"QuoDisp", "1,448", "812.680 / 561.070"},
    {"MarDisp", "€ 251.610", "812.680 - 561.070"},
    {"QuoTes", "1,095", "614.180 / 561.070"},
    {"MarTes", "€ 53.110", "614.180 - 561.070"},
    {"PosFinBT", "€ 41.480", "123.780 - 82.300"},
    {"IncOner1", "0,006", "15.450 / 2.562.300"},
    {"IncOner2", "0,006", "15.450 / (2.582.150 + 520)"},
    {"Roe", "39,00", "207.770 / 532.760 * 100"},
    {"RoeLordo", "53,36", "284.270 / 532.760 * 100"},
    {"RoeNorm", "38,68", "(207.770 + -1.700) / 532.760 * 100"},
    {"Roi", "37,39", "300.900 / 804.760 * 100"},
    {"Rona", "36,86", "299.720 / 813.060 * 100"},
    {"RonaNorm", "37,07", "301.420 / 813.060 * 100"},
    {"Ross", "11,74", "300.900 / 2.562.300 * 100"},
    {"ProdCap", "3,184", "2.562.300 / 804.760"},
    {"Rop", "37,39", "300.900 / 804.760 * 100"},
    {"ProdCap2", "1,789", "2.582.150 / 1.443.180"},
    {"CostoFin", "0,055", "15.450 / 280.300"},
};
const Atteso kPrecedente[] = {
    {"RIGI", "0,465", "627.250 / 1.348.380"},
    {"ELA", "0,535", "721.130 / 1.348.380"},
    {"DISPMAG", "0,133", "179.900 / 1.348.380"},
    {"LIQTOT", "0,401", "541.230 / 1.348.380"},
    {"AUTO", "0,321", "432.580 / 1.348.380"},
    {"INDEB", "0,679", "(382.500 + 533.300) / 1.348.380"},
    {"INDEBMLT", "0,284", "382.500 / 1.348.380"},
    {"INDEBBT", "0,396", "533.300 / 1.348.380"},
    {"PROCAP", "0,769", "332.580 / 432.580"},
    {"QuoPriStru", "0,690", "432.580 / 627.250"},
    {"MarPriStru", "-€ 194.670", "432.580 - 627.250"},
    {"QuoSecStru", "1,299", "(432.580 + 382.500) / 627.250"},
    {"MarSecStru", "€ 187.830", "432.580 + 382.500 - 627.250"},
    {"GradAmmo", "0,411", "412.600 / 1.005.150"},
    {"QuoIndeb", "2,117", "(382.500 + 533.300) / 432.580"},
    {"QuoIndebFin", "0,789", "(245.000 + 96.500) / 432.580"},
    {"CopCap", "0,769", "332.580 / 432.580"},
    {"PatNetto", "€ 408.280", "432.580 - 24.300"},
    {"QuoDisp", "1,352", "721.130 / 533.300"},
    {"MarDisp", "€ 187.830", "721.130 - 533.300"},
    {"QuoTes", "1,015", "541.230 / 533.300"},
    {"MarTes", "€ 7.930", "541.230 - 533.300"},
    {"PosFinBT", "-€ 6.870", "89.630 - 96.500"},
    {"IncOner1", "0,008", "18.100 / 2.385.400"},
    {"IncOner2", "0,008", "18.100 / (2.407.700 + 380)"},
    {"Roe", "42,65", "184.480 / 432.580 * 100"},
    {"RoeLordo", "57,44", "248.480 / 432.580 * 100"},
    {"RoeNorm", "42,72", "(184.480 + 300) / 432.580 * 100"},
    {"Roi", "34,72", "265.900 / 765.780 * 100"},
    {"Rona", "34,44", "266.580 / 774.080 * 100"},
    {"RonaNorm", "34,40", "266.280 / 774.080 * 100"},
    {"Ross", "11,15", "265.900 / 2.385.400 * 100"},
    {"ProdCap", "3,115", "2.385.400 / 765.780"},
    {"Rop", "34,72", "265.900 / 765.780 * 100"},
    {"ProdCap2", "1,786", "2.407.700 / 1.348.380"},
    {"CostoFin", "0,053", "18.100 / 341.500"},
};

class Indici : public ::testing::Test {
  protected:
    explicit Indici(bool demo = false) : anno(demo) {}
    long riga(const QString& codice) {
        for (long r = 1; r <= griglia.rowCount(); ++r)
            if (testo(r, ix::kSigla) == codice) return r;
        return 0;
    }
    QString testo(long r, int c) const { return griglia.Testo(int(r - 1), c - 1); }
    vb::Valuta valore(long r, int c) const { return griglia.Valore(int(r - 1), c - 1); }
    bool icona(long r) const {
        return griglia.data(griglia.index(int(r - 1), ix::kIcona - 1), ix::kRuoloIcona).toBool();
    }
    prova::AnnoAnalisi anno;
    qdGriglia::ModelloGriglia griglia;
};

class IndiciDemo : public Indici {
  protected:
    IndiciDemo() : Indici(true) {}
};

}  // namespace

TEST_F(IndiciDemo, OgniIndiceDeiDueAnniComeDalleFormule) {
    int trovati = 0;
    for (int gruppo = 1; gruppo <= 4; ++gruppo) {
        ASSERT_TRUE(ix::CalcolaIndici(griglia, gruppo));
        for (const auto& [tabella, attuale] : {std::pair{kAttuale, true}, std::pair{kPrecedente, false}})
            for (size_t k = 0; k < std::size(kAttuale); ++k) {
                const Atteso& a = tabella[k];
                const long r = riga(a.codice);
                if (r == 0) continue;  // listed in another group
                ++trovati;
                EXPECT_EQ(testo(r, attuale ? ix::kIndiceAttuale : ix::kIndicePrecedente), a.valore)
                    << a.codice;
                EXPECT_EQ(testo(r, attuale ? ix::kToolTipAttuale : ix::kToolTipPrecedente), a.formula)
                    << a.codice;
                EXPECT_EQ(valore(r, ix::kTipo), vb::Valuta::daIntero(gruppo)) << a.codice;
                EXPECT_TRUE(icona(r)) << a.codice;
            }
        // The heading of the group: level 1, no value, no icon.
        ASSERT_GE(griglia.rowCount(), 1);
        EXPECT_EQ(testo(1, ix::kLivello), "1");
        EXPECT_EQ(testo(1, ix::kIndiceAttuale), "");
        EXPECT_FALSE(icona(1));
    }
    // Every ratio the shipped lines list, both years: all but Rop, which computes the percentage of
    // Roi and is not among them.
    EXPECT_EQ(trovati, 2 * 35);
    // The hidden values are the rounded figures.
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 1));
    EXPECT_EQ(valore(riga("RIGI"), ix::kIndiceAttuale), *vb::Valuta::daTesto(u"0,437"));
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 4));
    EXPECT_EQ(valore(riga("Roe"), ix::kIndiceAttuale), *vb::Valuta::daTesto(u"39"));
}

TEST_F(Indici, TipiDivisoriZeroERigheDelGruppo) {
    anno.Svuota(true);
    anno.Linea("SiglaFin", "PCONSNF", "1200", "0");
    anno.Linea("SiglaFin", "PCORRNF", "800", "0");
    anno.Linea("SiglaFunz", "MP", "3000", "400");  // CF = MP + PCONS + PCORR
    anno.Linea("SiglaEco", "PI", "900", "0");
    anno.Linea("SiglaEco", "RV", "100", "0");
    anno.Linea("SiglaEco", "PEC", "-1000", "0");  // VP + PEC = 0 while VP is not
    anno.Linea("SiglaEco", "OF", "35", "0");
    anno.Linea("SiglaFin", "I-IMM", "500", "0");
    // Group 1 lists Roe, whose component RN its set lacks, and a code outside the table.
    anno.LineaIndice("TIT1", 1, 1, 10, "COMPOSIZIONE");
    anno.LineaIndice("INDEB", 1, 2, 20, "Indebitamento");
    anno.LineaIndice("Roe", 1, 2, 30, "R.O.E.");
    anno.LineaIndice("IGNOTO", 1, 2, 40, "Sconosciuto");
    anno.LineaIndice("RIGI", 1, 1, 50, "Rigidità come intestazione");
    anno.LineaIndice("NASCOSTO", 1, 0, 5, "Livello 0");
    anno.LineaIndice("IncOner2", 3, 2, 10, "Incidenza");
    anno.LineaIndice("MarPriStru", 2, 2, 10, "Margine");

    ASSERT_TRUE(ix::CalcolaIndici(griglia, 1));
    ASSERT_EQ(griglia.rowCount(), 5);  // level 0 is left out, in Sequenza order
    EXPECT_EQ(testo(1, ix::kSigla), "TIT1");
    const long indeb = riga("INDEB");
    EXPECT_EQ(testo(indeb, ix::kIndiceAttuale), "0,400");
    EXPECT_EQ(testo(indeb, ix::kToolTipAttuale), "(1.200 + 800) / 5.000");
    EXPECT_EQ(testo(indeb, ix::kIndicePrecedente), "0,000");
    EXPECT_EQ(testo(indeb, ix::kToolTipPrecedente), "(0 + 0) / 400");
    EXPECT_EQ(testo(indeb, ix::kDescrizioneFormula), "Formula di INDEB");
    EXPECT_EQ(testo(indeb, ix::kCommento), "");
    EXPECT_EQ(testo(indeb, ix::kNumeratore), "Numeratore di INDEB");
    // RN is not in group 1's set: it counts 0, and the formula shows it.
    EXPECT_EQ(testo(riga("Roe"), ix::kIndiceAttuale), "0,00");
    EXPECT_EQ(testo(riga("Roe"), ix::kToolTipAttuale), "0 / 3.000 * 100");
    EXPECT_EQ(testo(riga("IGNOTO"), ix::kIndiceAttuale), "0,00");
    EXPECT_EQ(testo(riga("IGNOTO"), ix::kToolTipAttuale), "");
    EXPECT_TRUE(icona(riga("IGNOTO")));
    // A heading carrying a ratio code: no value, no icon, its formula still written.
    const long rigi = riga("RIGI");
    EXPECT_EQ(testo(rigi, ix::kIndiceAttuale), "");
    EXPECT_EQ(testo(rigi, ix::kToolTipAttuale), "500 / 500");
    EXPECT_FALSE(icona(rigi));
    EXPECT_EQ(
        griglia.data(griglia.index(int(rigi - 1), ix::kDescrizione - 1), Qt::ForegroundRole).value<QColor>(),
        QColor(0, 0, 255));

    // IncOner2 with VP + PEC = 0: "0,00" and no formula for that year.
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 3));
    ASSERT_EQ(griglia.rowCount(), 1);
    EXPECT_EQ(testo(1, ix::kIndiceAttuale), "0,00");
    EXPECT_EQ(testo(1, ix::kToolTipAttuale), "");
    EXPECT_EQ(valore(1, ix::kIndiceAttuale), vb::Valuta());
    // An amount is always computed; a negative one keeps its sign before the euro.
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 2));
    EXPECT_EQ(testo(1, ix::kIndiceAttuale), "€ 2.500");
    EXPECT_EQ(testo(1, ix::kIndicePrecedente), "€ 400");
    anno.Importi("X.SiglaFunz.MP", "400", "400");
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 2));
    EXPECT_EQ(testo(1, ix::kIndiceAttuale), "-€ 100");
    EXPECT_EQ(valore(1, ix::kIndiceAttuale), *vb::Valuta::daTesto(u"-100"));

    // A title that names no group gives 0: no row.
    EXPECT_EQ(ix::TipoIndici("Indici di Solidità"), 2);
    EXPECT_EQ(ix::TipoIndici("indici di solidità"), 0);
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 0));
    EXPECT_EQ(griglia.rowCount(), 0);
    // The lines cannot be read: the grid keeps its rows.
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 1));
    anno.c().Execute("DROP TABLE IndiciBilancio");
    EXPECT_FALSE(ix::CalcolaIndici(griglia, 1));
    EXPECT_EQ(griglia.rowCount(), 5);
}

// A reading that fails hands its error to the window, which tells it with its message.
TEST_F(Indici, LaLetturaMancataDiceLaSuaCausa) {
    anno.Svuota();
    anno.Linea("SiglaFin", "PCONSNF", "1200", "100");
    vb::Errore causa(0, QString());
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 1, &causa));
    EXPECT_EQ(causa.Number(), 0);
    anno.c().Execute("DROP TABLE IndiciBilancio");
    EXPECT_FALSE(ix::CalcolaIndici(griglia, 1, &causa));
    EXPECT_NE(causa.Number(), 0);
    EXPECT_TRUE(causa.Description().contains("IndiciBilancio")) << causa.Description().toStdString();
}

TEST_F(Indici, SviluppoDelDettaglio) {
    anno.Svuota();
    anno.Linea("SiglaFin", "PCONSNF", "1200", "100");
    anno.Linea("SiglaFin", "MP-R", "40", "30");
    ASSERT_TRUE(ix::CalcolaIndici(griglia, 1));
    ASSERT_GT(griglia.rowCount(), 2);
    ComponentiIndici::SommeDirette somme;
    const long indeb = riga("INDEB");
    ix::PreparaDettaglioIndice(griglia, indeb, "INDEB", somme);
    EXPECT_EQ(testo(indeb, ix::kSviluppoCalcoli), ComponentiIndici::Sviluppo("PCONS", somme) + "<BR>" +
                                                      ComponentiIndici::Sviluppo("PCORR", somme) + "<BR>" +
                                                      ComponentiIndici::Sviluppo("CF", somme));
    // A code outside the table leaves the column as it is.
    griglia.ImpostaTesto(0, ix::kSviluppoCalcoli - 1, "prima");
    ix::PreparaDettaglioIndice(griglia, 1, "TIT1", somme);
    EXPECT_EQ(testo(1, ix::kSviluppoCalcoli), "prima");
    // Ratios computing the same quotient show the same developments.
    for (const auto& [a, b] : {std::pair{"PROCAP", "CopCap"}, std::pair{"Roi", "Rop"}}) {
        ix::PreparaDettaglioIndice(griglia, 1, a, somme);
        const QString primo = testo(1, ix::kSviluppoCalcoli);
        ix::PreparaDettaglioIndice(griglia, 1, b, somme);
        EXPECT_EQ(testo(1, ix::kSviluppoCalcoli), primo) << a;
    }
    // The tables: 36 ratios with their group, three developments for the seven of three.
    EXPECT_EQ(ix::Tabella().size(), 36u);
    int tre = 0;
    for (const ix::Indice& i : ix::Tabella()) tre += i.sviluppi.size() == 3 ? 1 : 0;
    EXPECT_EQ(tre, 7);
}
