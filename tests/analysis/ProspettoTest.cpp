// The statement model of the three reclassified statements: the loading of the lines with
// their sums, the totals, the percentage passes, the input year and the overtyped amounts, on
// the demonstration company and on small fixtures whose figures follow from the formulas.
#include "AnnoAnalisi.h"
#include "analysis/ProspettoRiclassificato.h"
#include "formframe/GrigliaDati.h"

#include <gtest/gtest.h>

namespace {

using P = ProspettoRiclassificato;

vb::Valuta v(const char* testo) {
    return *vb::Valuta::daTesto(QString::fromLatin1(testo));
}

class Prospetto : public ::testing::Test {
  protected:
    explicit Prospetto(bool demo = false) : anno(demo) {}
    // The row of the first line carrying the code.
    long riga(const P& p, const QString& codice) {
        for (long r = 1; r <= p.Righe(); ++r)
            if (p.Testo(r, P::kCodice) == codice) return r;
        ADD_FAILURE() << "nessuna riga " << codice.toStdString();
        return 1;
    }
    QString importo(const P& p, const QString& codice, bool attuale = true) {
        return p.Testo(riga(p, codice), attuale ? P::kAnnoAttuale : P::kAnnoPrecedente);
    }
    QString percentuale(const P& p, const QString& codice, bool attuale = true) {
        return p.Testo(riga(p, codice), attuale ? P::kPercentualeAttuale : P::kPercentualePrecedente);
    }
    prova::AnnoAnalisi anno;
    qdGriglia::ModelloGriglia celle;
};

class ProspettoDemo : public Prospetto {
  protected:
    ProspettoDemo() : Prospetto(true) {}
};

}  // namespace

TEST_F(ProspettoDemo, ITotaliDellaDittaDimostrativa) {
    P fin(ImpostazioniProspetto::Finanziario(), celle);
    ASSERT_TRUE(fin.CaricaAnalisi());
    EXPECT_EQ(importo(fin, "CI"), "1.443.180");
    EXPECT_EQ(importo(fin, "CF"), "1.443.180");
    EXPECT_EQ(importo(fin, "CI", false), "1.348.380");
    EXPECT_EQ(importo(fin, "CF", false), "1.348.380");
    EXPECT_EQ(fin.ValoreSigla("CI", true), fin.ValoreSigla("CF", true));
    EXPECT_EQ(percentuale(fin, "CI"), "100,00");
    EXPECT_EQ(percentuale(fin, "CF", false), "100,00");

    qdGriglia::ModelloGriglia celleFunz;
    P funz(ImpostazioniProspetto::AreeFunzionali(), celleFunz);
    ASSERT_TRUE(funz.CaricaAnalisi());
    EXPECT_EQ(importo(funz, "CIN"), "813.060");
    EXPECT_EQ(importo(funz, "CF"), "813.060");
    EXPECT_EQ(funz.ValoreSigla("CIN", false), funz.ValoreSigla("CF", false));

    qdGriglia::ModelloGriglia celleEco;
    P eco(ImpostazioniProspetto::ContoEconomico(), celleEco);
    ASSERT_TRUE(eco.CaricaAnalisi());
    EXPECT_EQ(importo(eco, "RN"), "207.770");
    EXPECT_EQ(importo(eco, "RN", false), "184.480");
    // The net result equals the official balance's "E.23".
    EXPECT_EQ(anno.Campo("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee = 'E.23'"),
              "207770");
    EXPECT_EQ(
        anno.Campo("SELECT ImportoAnnoPrecedente FROM BilancioUfficiale WHERE codPianoContiCee = 'E.23'"),
        "184480");
    // The title line "ECO0" opens the statement with its description alone, no amounts of 0;
    // the lines from ECO1 on (Sequenza 3050 and beyond) show no percentage.
    EXPECT_EQ(eco.Testo(1, P::kCodice), "ECO0");
    EXPECT_EQ(eco.Testo(1, P::kDescrizione), "CONTO ECONOMICO A VALORE AGGIUNTO");
    for (const int c :
         {P::kAnnoAttuale, P::kPercentualeAttuale, P::kPercentualePrecedente, P::kAnnoPrecedente})
        EXPECT_EQ(eco.Testo(1, c), "") << c;
    EXPECT_EQ(percentuale(eco, "ECO1"), "");
    EXPECT_EQ(percentuale(eco, "RN", false), "");
    EXPECT_EQ(percentuale(eco, "VP"), "100,00");
    EXPECT_EQ(fin.NomeFile("DEMO"), "STATOPATRIMONIALEFINANZIARIODEMO");
    EXPECT_EQ(funz.NomeFile("DEMO"), "STATOPATRIMONIALEPERAREEFUNZIONALIDEMO");
    EXPECT_EQ(eco.NomeFile("DEMO"), "CONTOECONOMICORICLASSIFICATODEMO");
}

TEST_F(Prospetto, FinanziarioDalleFormule) {
    anno.Svuota();
    const char* importi[][2] = {
        {"I-IMM", "100"},  {"I-MAT-FA", "200"}, {"I-MAT-NE", "300"}, {"I-FIN", "100"}, {"M", "150"},
        {"LD", "100"},     {"LI", "50"},        {"MP-R", "100"},     {"MP-CS", "300"}, {"PCONSNF", "100"},
        {"PCONSF", "100"}, {"PCORRNF", "150"},  {"PCORRF", "50"}};
    for (const auto& [sigla, importo] : importi) anno.Linea("SiglaFin", sigla, importo, "0");
    // Items carrying total codes do not change the statement.
    anno.Linea("SiglaFin", "CI", "999", "999");
    anno.Linea("SiglaFin", "I-MAT", "77", "0");
    P p(ImpostazioniProspetto::Finanziario(), celle);
    p.ImpostaEtichette(QDate(2010, 1, 1), QDate(2010, 12, 31));
    ASSERT_TRUE(p.CaricaAnalisi());
    const char* totali[][2] = {{"I-MAT-CS", "500"}, {"I-MAT", "300"}, {"AF", "500"},
                               {"AC", "300"},       {"CI", "800"},    {"MP", "400"},
                               {"PCONS", "200"},    {"PCORR", "200"}, {"CF", "800"}};
    for (const auto& [sigla, atteso] : totali) EXPECT_EQ(importo(p, sigla), atteso) << sigla;
    const char* percentuali[][2] = {{"I-IMM", "12,50"}, {"I-MAT-CS", "62,50"}, {"AF", "62,50"},
                                    {"M", "18,75"},     {"LI", "6,25"},        {"MP", "50,00"},
                                    {"PCORRF", "6,25"}, {"CI", "100,00"},      {"CF", "100,00"},
                                    {"FIN2", ""},       {"FIN1", ""}};
    for (const auto& [sigla, atteso] : percentuali) EXPECT_EQ(percentuale(p, sigla), atteso) << sigla;
    // The previous year has no amounts: its base is 0, so its percentages stay as loaded.
    EXPECT_EQ(importo(p, "CI", false), "0");
    EXPECT_EQ(percentuale(p, "I-IMM", false), "0,00");
    EXPECT_EQ(percentuale(p, "CI", false), "100,00");
    EXPECT_EQ(p.RigaRicordata(), riga(p, "FIN2"));
    EXPECT_EQ(celle.headerData(P::kAnnoAttuale - 1, Qt::Horizontal).toString(), "31/12/2010 (€)");
    EXPECT_EQ(celle.headerData(P::kAnnoPrecedente - 1, Qt::Horizontal).toString(), "31/12/2009");

    // Overtyping I-MAT-FA changes only I-MAT-CS among the totals; the cell turns red, and black
    // again when the amount loaded comes back.
    const long fa = riga(p, "I-MAT-FA");
    EXPECT_EQ(p.ConfermaImporto(fa, P::kAnnoAttuale, v("250")), "250");
    p.CalcolaTotali();
    EXPECT_EQ(p.ColoreTesto(fa, P::kAnnoAttuale), P::kRosso);
    EXPECT_EQ(importo(p, "I-MAT-CS"), "550");
    EXPECT_EQ(importo(p, "I-MAT"), "300");
    EXPECT_EQ(importo(p, "AF"), "500");
    EXPECT_EQ(importo(p, "CI"), "800");
    EXPECT_EQ(percentuale(p, "I-MAT-CS"), "68,75");
    p.ConfermaImporto(fa, P::kAnnoAttuale, v("200"));
    EXPECT_EQ(p.ColoreTesto(fa, P::kAnnoAttuale), P::kNero);
    // A typed amount of an ordinary line moves the totals and the percentages of its year.
    p.ConfermaImporto(riga(p, "LI"), P::kAnnoAttuale, v("250"));
    p.CalcolaTotali();
    EXPECT_EQ(importo(p, "CI"), "1.000");
    EXPECT_EQ(percentuale(p, "I-IMM"), "10,00");
    // Reloading shows the archive's amounts again.
    ASSERT_TRUE(p.CaricaAnalisi());
    EXPECT_EQ(importo(p, "CI"), "800");
    EXPECT_EQ(p.ColoreTesto(riga(p, "LI"), P::kAnnoAttuale), P::kNero);
}

TEST_F(Prospetto, AnnoInputEColoriDelleRighe) {
    anno.Svuota();
    anno.Linea("SiglaFin", "I-IMM", "100", "90");
    P p(ImpostazioniProspetto::Finanziario(), celle);
    p.ImpostaEtichette(QDate(2010, 1, 1), QDate(2010, 12, 31));
    ASSERT_TRUE(p.CaricaAnalisi());
    const long imm = riga(p, "I-IMM"), af = riga(p, "AF"), matCs = riga(p, "I-MAT-CS");
    EXPECT_TRUE(p.InputAnnoAttuale());
    EXPECT_EQ(p.Sfondo(imm, P::kAnnoAttuale), P::kBianco);
    EXPECT_EQ(p.Sfondo(imm, P::kAnnoPrecedente), P::kGrigio);
    EXPECT_EQ(p.Sfondo(af, P::kAnnoAttuale), P::kGrigio);
    // Level 1 and below: blue and bold whatever the kind; a total of level 2 is black when
    // loaded and blue once the totals are written.
    EXPECT_EQ(p.ColoreTesto(af, P::kDescrizione), P::kBlu);
    EXPECT_TRUE(p.Grassetto(af, P::kDescrizione));
    EXPECT_EQ(p.ColoreTesto(matCs, P::kDescrizione), P::kNero);
    EXPECT_FALSE(p.Grassetto(matCs, P::kDescrizione));
    EXPECT_EQ(p.ColoreTesto(matCs, P::kAnnoAttuale), P::kBlu);
    EXPECT_TRUE(p.HaIcona(imm));
    EXPECT_FALSE(p.HaIcona(af));
    EXPECT_FALSE(p.HaIcona(riga(p, "FIN1")));
    EXPECT_TRUE(p.RigaTotale(af));

    // A click on the header of column 5 moves the mark and swaps grey and white; column 3 puts
    // them back; any other column changes nothing.
    EXPECT_FALSE(p.CambiaAnnoInput(P::kPercentualeAttuale));
    ASSERT_TRUE(p.CambiaAnnoInput(P::kAnnoPrecedente));
    EXPECT_EQ(celle.headerData(P::kAnnoPrecedente - 1, Qt::Horizontal).toString(), "31/12/2009 (€)");
    EXPECT_EQ(celle.headerData(P::kAnnoAttuale - 1, Qt::Horizontal).toString(), "31/12/2010");
    EXPECT_EQ(p.Sfondo(imm, P::kAnnoAttuale), P::kGrigio);
    EXPECT_EQ(p.Sfondo(imm, P::kAnnoPrecedente), P::kBianco);
    EXPECT_EQ(p.Sfondo(af, P::kAnnoPrecedente), P::kGrigio);
    // A load keeps the input year.
    ASSERT_TRUE(p.CaricaAnalisi());
    EXPECT_EQ(p.Sfondo(imm, P::kAnnoPrecedente), P::kBianco);
    EXPECT_EQ(p.Sfondo(imm, P::kAnnoAttuale), P::kGrigio);
    ASSERT_TRUE(p.CambiaAnnoInput(P::kAnnoAttuale));
    EXPECT_EQ(p.Sfondo(imm, P::kAnnoAttuale), P::kBianco);

    // The query cannot run (no year archive): the rows stay, no error escapes.
    prova::g::ChiudiDatabase("dbEsercizio");
    EXPECT_FALSE(p.CaricaAnalisi());
    EXPECT_EQ(importo(p, "I-IMM"), "100");
    EXPECT_EQ(p.ValoreSigla("NESSUNA", true), vb::Valuta());
    p.ImpostaValoreSigla("NESSUNA", v("5"), true);  // writes nothing
}

TEST_F(Prospetto, AreeFunzionaliSenzaRigheDiRuolo) {
    anno.Svuota(true);
    // No line "CION" and no heading "FUNZ2".
    anno.LineaAnalisi("FUNZ", "FUNZ1", 0, "M", "IMPIEGHI", 1);
    anno.LineaAnalisi("FUNZ", "CIO", 2, "", "Capitale operativo", 2);
    anno.LineaAnalisi("FUNZ", "IE-O", 2, "", "Extra-operativi", 3);
    anno.LineaAnalisi("FUNZ", "CIN", 0, "M", "CAPITALE INVESTITO NETTO", 4);
    anno.LineaAnalisi("FUNZ", "DF", 2, "", "Debiti finanziari", 5);
    anno.LineaAnalisi("FUNZ", "MP", 1, "", "Mezzi propri", 6);
    anno.LineaAnalisi("FUNZ", "CF", 0, "M", "CAPITALE DI FINANZIAMENTO", 7);
    anno.Linea("SiglaFunz", "CIO", "1000", "0");
    anno.Linea("SiglaFunz", "IE-O", "250", "0");
    anno.Linea("SiglaFunz", "DF", "300", "0");
    anno.Linea("SiglaFunz", "MP", "500", "0");
    P p(ImpostazioniProspetto::AreeFunzionali(), celle);
    ASSERT_TRUE(p.CaricaAnalisi());
    EXPECT_EQ(importo(p, "CIN"), "250");  // an absent code reads 0: CIN = IE-O
    EXPECT_EQ(importo(p, "CF"), "800");
    EXPECT_EQ(p.RigaRicordata(), 0);
    // Without "FUNZ2" the second pass runs from the first row: every line on CF.
    EXPECT_EQ(percentuale(p, "CIO"), "125,00");
    EXPECT_EQ(percentuale(p, "FUNZ1"), "0,00");
    EXPECT_EQ(percentuale(p, "MP"), "62,50");
    // Kind "M" decides blue and bold, whatever the level.
    EXPECT_EQ(p.ColoreTesto(riga(p, "MP"), P::kDescrizione), P::kNero);
    EXPECT_EQ(p.ColoreTesto(riga(p, "FUNZ1"), P::kDescrizione), P::kBlu);
    EXPECT_EQ(ImpostazioniProspetto::AreeFunzionali().DimensioneStampa(0), 10);
    EXPECT_EQ(ImpostazioniProspetto::AreeFunzionali().DimensioneStampa(2), 8);
}

TEST_F(Prospetto, ContoEconomicoDalleFormule) {
    anno.Svuota(true);
    const char* linee[][4] = {
        {"PI", "2", "", "10"},      {"RA", "2", "", "20"},      {"RV", "2", "", "30"},
        {"VP", "1", "M", "40"},     {"COE", "2", "", "3060"},   {"CM", "2", "", "60"},
        {"ECO1", "1", "M", "3070"}, {"VA", "1", "M", "3080"},   {"CP", "2", "", "3090"},
        {"MOL", "1", "M", "3100"},  {"ACC", "2", "", "3110"},   {"AMM", "2", "", "3120"},
        {"ECO2", "1", "M", "3130"}, {"RO", "1", "M", "3140"},   {"OEC", "2", "", "3150"},
        {"PEC", "2", "", "3160"},   {"ECO3", "1", "M", "3170"}, {"ROGP", "1", "M", "3180"},
        {"PS", "2", "", "3190"},    {"OS", "2", "", "3200"},    {"RS", "1", "M", "3210"},
        {"RGP", "1", "M", "3220"},  {"OF", "2", "", "3230"},    {"ECO4", "1", "M", "3240"},
        {"RL", "1", "M", "3250"},   {"I", "0", "", "3260"},     {"RN", "1", "M", "3270"}};
    for (const auto& l : linee)
        anno.LineaAnalisi("ECO", l[0], QString(l[1]).toInt(), l[2], QStringLiteral("Riga ") + l[0],
                          QString(l[3]).toLong());
    const char* importi[][2] = {{"PI", "900"}, {"RA", "50"},  {"RV", "50"},  {"COE", "300"}, {"CM", "100"},
                                {"CP", "200"}, {"ACC", "20"}, {"AMM", "80"}, {"OEC", "10"},  {"PEC", "5"},
                                {"PS", "30"},  {"OS", "10"},  {"OF", "35"},  {"I", "90"},    {"VA", "12345"}};
    for (const auto& [sigla, importo] : importi) anno.Linea("SiglaEco", sigla, importo, importo);
    P p(ImpostazioniProspetto::ContoEconomico(), celle);
    ASSERT_TRUE(p.CaricaAnalisi());
    const char* totali[][2] = {{"VP", "1.000"}, {"ECO1", "400"}, {"VA", "600"},  {"MOL", "400"},
                               {"ECO2", "100"}, {"RO", "300"},   {"ECO3", "15"}, {"ROGP", "315"},
                               {"RS", "20"},    {"RGP", "335"},  {"ECO4", "35"}, {"RL", "300"},
                               {"RN", "210"}};
    for (const auto& [sigla, atteso] : totali) EXPECT_EQ(importo(p, sigla), atteso) << sigla;
    // The pass on VP from the second row to the row before ECO1: the first row keeps 0,00; a
    // line of Sequenza 3050 or more before ECO1 is blank when loaded and computed by the pass.
    const char* percentuali[][2] = {{"PI", "0,00"},   {"RA", "5,00"},  {"RV", "5,00"}, {"VP", "100,00"},
                                    {"COE", "30,00"}, {"CM", "10,00"}, {"ECO1", ""},   {"I", ""}};
    for (const auto& [sigla, atteso] : percentuali) EXPECT_EQ(percentuale(p, sigla), atteso) << sigla;
    EXPECT_EQ(percentuale(p, "COE", false), "30,00");
    EXPECT_EQ(ImpostazioniProspetto::ContoEconomico().DimensioneStampa(0), 8);
    EXPECT_EQ(ImpostazioniProspetto::ContoEconomico().DimensioneStampa(1), 10);
    EXPECT_EQ(ImpostazioniProspetto::ContoEconomico().DimensioneStampa(2), 8);
    EXPECT_EQ(ImpostazioniProspetto::Finanziario().DimensioneStampa(0), 10);
    // A year whose VP is 0 keeps what was shown: a typed amount does not reset it.
    p.ConfermaImporto(riga(p, "PI"), P::kAnnoAttuale, v("-100"));
    p.ConfermaImporto(riga(p, "RA"), P::kAnnoAttuale, v("50"));
    p.ConfermaImporto(riga(p, "RV"), P::kAnnoAttuale, v("50"));
    p.CalcolaTotali();
    EXPECT_EQ(importo(p, "VP"), "0");
    EXPECT_EQ(percentuale(p, "COE"), "30,00");
}
