// The deductible interest: the figures of the computation from their amounts (exact, the quota
// rounded once), the allowance by year code, the seventeen rows of the list, and the amounts
// and descriptions read from a small year.
#include "AnnoBilancio.h"
#include "balance/InteressiDeducibili.h"

#include <gtest/gtest.h>

namespace {

using namespace InteressiDeducibili;

// Amounts are written the Italian way, with a decimal comma. The result is dereferenced at once,
// so the text must be a valid number.
vb::Valuta V(const char* testo) {
    return *vb::Valuta::daTesto(QString::fromLatin1(testo));
}

// Mind the order of the last two amounts: C.17, the interest paid, comes before C.16. The
// descriptions stay empty, which is why the rows expected below have nothing after the account
// code.
Risultato importi(const char* a, const char* b, const char* b08, const char* b10, const char* c17,
                  const char* c16) {
    Risultato r;
    r.a = V(a), r.b = V(b), r.b08 = V(b08), r.b10 = V(b10), r.c17 = V(c17), r.c16 = V(c16);
    return r;
}

TEST(Interessi, EsempioDelCalcolo) {
    // Step by step: 1.000.000 - 900.000 = 100.000; adding 20.000 and 30.000 gives a ROL of
    // 150.000; 30% is 45.000; with the allowance of 5.000 and the 1.000 of C.16 the maximum is
    // 51.000. The interest is 60.000, so 51.000 is deductible.
    const Risultato r = Calcola(importi("1000000", "900000", "20000", "30000", "60000", "1000"), "2010");
    EXPECT_EQ(r.differenza, V("100000"));
    EXPECT_EQ(r.rol, V("150000"));
    EXPECT_EQ(r.quota, V("45000"));
    EXPECT_EQ(r.aumento, V("5000"));
    EXPECT_EQ(r.massimo, V("51000"));
    EXPECT_EQ(r.deducibile, V("51000"));
    // Each row becomes one string: account, description, amount, total, then D and T for a bold
    // description and a bold total. A column with nothing to show holds a space, not an empty
    // text.
    QStringList righe;
    for (const Riga& x : r.righe)
        righe << x.conto + u'|' + x.descrizione + u'|' + x.importo + u'|' + x.totale + u'|' +
                     (x.descrizioneGrassetto ? u'D' : u'-') + (x.totaleGrassetto ? u'T' : u'-');
    EXPECT_EQ(righe, (QStringList{"EC.A||1.000.000| |--", "EC.B||900.000| |--", " |Differenza| |100.000|DT",
                                  "EC.B.10||30.000| |--", "EC.B.08||20.000| |--", " |ROL| |150.000|DT",
                                  " | | | |--", "EC.C.17|| |60.000|DT", " | | | |--",
                                  " |Calcolo Interessi Deducibili| | |D-", " | | | |--",
                                  "EC.C.16||1.000| |--", " |Quota deducibile (=30% del Rol)|45.000| |--",
                                  " |Aumento quota deducibilità anno 2010|5.000| |--",
                                  " |Importo massimo deducibile nell'esercizio| |51.000|DT", " | | | |--",
                                  " |Importo Interessi Deducibili| |51.000|DT"}));
}

TEST(Interessi, QuotaAumentoEMassimo) {
    // The quota is 30% in whole units, rounded once from the exact product. For 1,6666 that is
    // 0,49998, hence 0; rounding first to four decimals would give 0,5 and then 1. Halves move
    // away from zero here: 1,5 becomes 2 and -1,5 becomes -2.
    const struct {
        const char* rol;
        const char* quota;
    } quote[] = {{"5", "2"},
                 {"-5", "-2"},
                 {"1001", "300"},
                 {"-1000", "-300"},
                 {"1,6666", "0"},
                 {"1,6667", "1"},
                 {"0", "0"},
                 {"3333333,3333", "1000000"},
                 {"4,9999", "1"},
                 {"-4,9999", "-1"},
                 {"123456789,15", "37037037"}};
    for (const auto& q : quote) EXPECT_EQ(Quota(V(q.rol)), V(q.quota)) << q.rol;

    // The year is read from the start of the code, so a final letter changes nothing. Years before
    // 2008 and codes without a year give 0.
    const struct {
        const char* esercizio;
        int aumento;
    } anni[] = {{"2007", 0},      {"2008", 10000}, {"2009", 5000}, {"2015", 5000}, {"2009A", 5000},
                {"2008B", 10000}, {"1999", 0},     {"", 0},        {"ABCD", 0}};
    for (const auto& a : anni)
        EXPECT_EQ(Aumento(QString::fromLatin1(a.esercizio)), vb::Valuta::daIntero(a.aumento)) << a.esercizio;

    // The deductible amount is the lower of the interest and the maximum, even when the maximum is
    // negative. In the second case 300 + 5.000 = 5.300 equals the interest; in the last, 370,368
    // is rounded to 370 and the 0,44 of C.16 is added as it is.
    const struct {
        const char* caso;
        Risultato dati;
        const char* esercizio;
        const char* deducibile;
    } casi[] = {
        {"nessun importo: il massimo è l'aumento", importi("0", "0", "0", "0", "0", "0"), "2010", "0"},
        {"interessi uguali al massimo", importi("1000", "0", "0", "0", "5300", "0"), "2010", "5300"},
        {"interessi un centesimo oltre il massimo", importi("1000", "0", "0", "0", "5300,01", "0"), "2010",
         "5300"},
        {"massimo negativo e interessi zero", importi("0", "100000", "0", "0", "0", "0"), "2007", "-30000"},
        {"i decimali restano nel calcolo", importi("1234,56", "0", "0", "0", "9999", "0,44"), "2007",
         "370,44"},
    };
    for (const auto& c : casi) {
        const Risultato r = Calcola(c.dati, QString::fromLatin1(c.esercizio));
        EXPECT_EQ(r.deducibile, V(c.deducibile)) << c.caso;
    }
    // Amounts are shown in whole units with Italian grouping, the computation keeps the decimals.
    const Risultato r = Calcola(importi("1234,56", "0", "0", "0", "0", "0"), "2007");
    EXPECT_EQ(r.righe[0].importo, "1.235");
    EXPECT_EQ(r.rol, V("1234,56"));
}

TEST(Interessi, ImportiEDescrizioniDallAnno) {
    prova::AnnoBilancio anno;
    // The previous year holds 1 everywhere, so reading the wrong column would show in the results.
    anno.Importi("EC.A", "1000000", "1");
    anno.Importi("EC.B", "900000", "1");
    anno.Importi("EC.B.08", "20000", "1");
    anno.Importi("EC.B.10", "30000", "1");
    anno.Importi("EC.C.17", "60000", "1");
    anno.c().Execute(
        "INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoAttuale) VALUES ('EC.C.16', NULL)");
    // The item leaves the chart but its amount stays in the balance: the description is lost, the
    // figure is not.
    anno.c().Execute("DELETE * FROM PianoContiCee WHERE CodiceCee = 'EC.B.08'");
    // A second row of the code, in another case: the first row counts.
    anno.c().Execute(
        "INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoAttuale) VALUES ('ec.c.17', 5)");
    const Risultato r = CalcolaInteressiDeducibili();
    EXPECT_EQ(r.a, V("1000000"));
    EXPECT_EQ(r.c17, V("60000")) << "the first row of the code in the table";
    EXPECT_EQ(r.c16, V("0")) << "an empty amount counts 0";
    EXPECT_EQ(r.descrizioneA, "VALORE DELLA PRODUZIONE");
    EXPECT_EQ(r.descrizioneC17, "Interessi e altri oneri finanziari");
    EXPECT_EQ(r.descrizioneB08, "") << "an item the chart lacks";
    EXPECT_EQ(r.b08, V("20000")) << "its amount still counts";
    EXPECT_EQ(r.righe[13].descrizione, "Aumento quota deducibilità anno 2010");
    // The ROL is again 150.000, so 45.000 + 5.000, with the empty C.16 adding nothing.
    EXPECT_EQ(r.massimo, V("50000"));
    EXPECT_EQ(r.deducibile, V("50000"));
    // A year without any amount: every figure 0 but the allowance.
    anno.c().Execute("DELETE * FROM BilancioUfficiale");
    const Risultato vuoto = CalcolaInteressiDeducibili();
    EXPECT_EQ(vuoto.massimo, V("5000"));
    // The maximum is the 5.000 allowance alone, but with no interest there is nothing to deduct.
    EXPECT_EQ(vuoto.deducibile, V("0"));
    // A table that cannot be read is an error for the window to tell.
    anno.c().EseguiNativo("DROP TABLE BilancioUfficiale");
    EXPECT_THROW(CalcolaInteressiDeducibili(), vb::Errore);
}

}  // namespace
