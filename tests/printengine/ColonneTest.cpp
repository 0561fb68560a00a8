// Print columns (cells wrapped at their width, side by side, aligned) and separated-values
// columns (each value formatted by its type and device, written to table CSV).
#include "AmbienteStampa.h"

#include "printengine/Unita.h"

#include <QDate>

using namespace prova;

namespace {

long xDi(const QString& riga) {
    return riga.left(6).toLong();
}
long yDi(const QString& riga) {
    return riga.mid(6, 6).toLong();
}
QString testoDi(const QString& riga) {
    return riga.mid(12).section(u'|', 0, 0);
}

}  // namespace

TEST(Colonne, LeRigheDiUnaCellaStannoAccantoAquelleDellAltra) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->ImpostaColonna(1, 10, 40);
    prn->ImpostaColonna(2, 60, 40);
    ASSERT_TRUE(prn->IniziaStampa());
    prn->StampaColonna(1, QStringLiteral("uno\r\ndue\r\ntre"));
    prn->StampaColonna(2, QStringLiteral("solo"), true);
    prn->StampaColonna(1, QStringLiteral("dopo"));
    prn->RigaSuccessiva();  // column 2 was not given a new text: it prints again
    prn->ChiudiStampa();
    const QStringList righe = RighePagina(1);
    QStringList t;
    for (const QString& r : righe) t << testoDi(r);
    EXPECT_EQ(t, (QStringList{"uno", "solo", "due", "tre", "dopo", "solo"}));
    const long h = unita::ArrotondaPari(a.stampante->TextHeight(QStringLiteral("x")));
    const long y[] = {0, 0, h, 2 * h, 3 * h, 3 * h};
    for (int i = 0; i < righe.size(); ++i) EXPECT_EQ(yDi(righe[i]), y[i]) << i;
    EXPECT_EQ(xDi(righe[1]), unita::Twips(60));
}

TEST(Colonne, AllineamentoADestraEAlCentro) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->ImpostaColonna(3, 100, 30, peCENTRATO);  // columns 1 and 2 exist, at 0 with width 0
    prn->ImpostaColonna(2, 100, 30, peDESTRA);
    ASSERT_TRUE(prn->IniziaStampa(QString(), -999, -999, 14));  // left margin 10 mm
    const QString t = QStringLiteral("1.234,00");
    const long w = unita::ArrotondaPari(a.stampante->TextWidth(t));
    prn->StampaTesto(QStringLiteral("prima"));
    prn->RigaSuccessiva();
    prn->StampaColonna(1, QStringLiteral("zero"));  // position 0, default alignment: the current x
    prn->StampaColonna(2, t);
    prn->StampaColonna(3, t, true);
    prn->ChiudiStampa();
    const QStringList righe = RighePagina(1);
    ASSERT_EQ(righe.size(), 4);
    EXPECT_EQ(xDi(righe[0]), unita::Twips(10));       // a page's body starts at the left margin
    EXPECT_EQ(xDi(righe[1]), 0);                      // after a change of row: the printable area's edge
    EXPECT_EQ(xDi(righe[2]) + w, unita::Twips(140));  // ends at 130 mm from the margin
    EXPECT_EQ(xDi(righe[3]), unita::ArrotondaPari(unita::Twips(125) - w / 2.0));  // centred on 115 mm
}

TEST(Colonne, UnTestoLungoVaACapoNeiSpaziEntroLaLarghezza) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->ImpostaColonna(1, 0, 35);
    ASSERT_TRUE(prn->IniziaStampa());
    const QString testo =
        QStringLiteral("Crediti verso imprese controllate esigibili entro l'esercizio successivo");
    prn->StampaColonna(1, testo, true);
    prn->ChiudiStampa();
    QStringList righe;
    for (const QString& r : RighePagina(1)) {
        righe << testoDi(r);
        EXPECT_LE(a.stampante->TextWidth(testoDi(r)), unita::MmATwips(35)) << s(testoDi(r));
    }
    EXPECT_GT(righe.size(), 1);
    EXPECT_EQ(righe.join(u' '), testo);
}

// A heading's text wrapped at its blanks for a width: "MMMM" is 4 x 0.833 em of Arial, 11.8 mm
// at 10 points, "MMMM MMMM" 24.5 mm and with two blanks 25.5 mm; eight M fit 25 mm, nine do not.
TEST(Colonne, RigheAParoleEntroLaLarghezza) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->Font().Name = QStringLiteral("Arial");
    prn->Font().Size = 10;
    prn->Font().Bold = false;
    const struct {
        const char* testo;
        double larghezza;
        QStringList righe;
    } casi[] = {
        {"MMMM  MMMM", 26, {"MMMM  MMMM"}},  // it fits: as it is, both blanks kept
        {"MMMM MMMM MMMM", 25, {"MMMM MMMM", "MMMM"}},
        {"MMMM MMMM MMMM", 24, {"MMMM", "MMMM", "MMMM"}},
        {"MMMM  MMMM", 25, {"MMMM", "MMMM"}},    // the blanks at a break are left out
        {"MMMMMMMMMM", 25, {"MMMMMMMM", "MM"}},  // a word wider than the line is cut
        {"", 25, {""}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(prn->RigheAParole(QString::fromLatin1(c.testo), c.larghezza), c.righe);
    }
}

// A row of cells whose lines would pass the page's foot goes whole to the next page, with the
// text the report places on its first line (an amount), whatever fits of it on the first page.
TEST(Colonne, UnaRigaDiPiuLineeNonSiDivideTraDuePagine) {
    // The lines a page holds: up to the one the engine tells is the last.
    int pagina = 0;
    {
        Ambiente prova;
        auto prn = Ambiente::Motore();
        ASSERT_TRUE(prn->IniziaStampa());
        while (!prn->UltimaRiga() && pagina < 500)
            prn->StampaTesto(QStringLiteral("riga"), peDEFAULT, 0, 0, true), ++pagina;
        prn->ChiudiStampa();
    }
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->ImpostaColonna(1, 10, 40);
    ASSERT_TRUE(prn->IniziaStampa());
    // Two lines are left above the foot.
    for (int i = 1; i < pagina - 2; ++i)
        prn->StampaTesto(QStringLiteral("riga %1").arg(i), peDEFAULT, 0, 0, true);
    prn->StampaTesto(QStringLiteral("penultima"), peDEFAULT, 0, 0, true);
    ASSERT_EQ(prn->NumeroPagina(), 1);
    prn->StampaColonna(1, QStringLiteral("uno\r\ndue\r\ntre"));
    prn->StampaTesto(QStringLiteral("1.234"), peDESTRA, 0, 150, false);
    prn->RigaSuccessiva();
    prn->StampaColonna(1, QStringLiteral("dopo"), true);
    prn->ChiudiStampa();
    QStringList due;
    for (const QString& r : RighePagina(2)) due << testoDi(r);
    EXPECT_EQ(due, (QStringList{"1.234", "uno", "due", "tre", "dopo"}));
    ASSERT_FALSE(RighePagina(1).isEmpty());
    EXPECT_EQ(testoDi(RighePagina(1).last()), "penultima");
    // On the new page the row starts at the body's top, its amount on its first line.
    EXPECT_EQ(yDi(RighePagina(2)[0]), yDi(RighePagina(2)[1]));
    EXPECT_EQ(yDi(RighePagina(2)[1]), yDi(RighePagina(1)[0]));
}

TEST(Colonne, ColonneFuoriIntervalloSonoUnErroreDellaChiamata) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->ImpostaColonna(2, 10, 20);
    ASSERT_TRUE(prn->IniziaStampa());
    for (int n : {0, 3}) {
        prn->StampaColonna(n, QStringLiteral("x"));
        EXPECT_EQ(prn->LastError().Number, 9) << n;
        EXPECT_TRUE(prn->LastError().Description.startsWith("Indice non compreso nell'intervallo")) << n;
        prn->StampaColonnaCSV(n, QStringLiteral("x"));
        EXPECT_EQ(prn->LastError().Number, 9) << n;
    }
    prn->ImpostaColonna(0, 10, 20);
    EXPECT_EQ(prn->LastError().Number, 9);
    prn->StampaColonna(2, QStringLiteral("ancora"), true);
    EXPECT_FALSE(prn->LastError());
    prn->ChiudiStampa();
    EXPECT_EQ(RighePagina(1).size(), 1);
}

TEST(ColonneCSV, IValoriSiFormattanoPerTipoEDispositivo) {
    const QDate data(2023, 12, 31);
    const struct {
        int device;
        QStringList primo, secondo;
    } casi[] = {
        {peCSV,
         {"\"1234,50\"", "\"3,123457\"", "13", "2023/12/31", "007", "ABCD", "CDEF", "10\u00b0 \u20ac"},
         {"\"1234,50\"", "\"3,123457\"", "13", "non è una data", "=\"007\"", "ABCD", "CDEF", " "}},
        {peTXT,
         {"1.234,50", "3,123457", "13", "31/12/2023", "007", "ABCD", "CDEF", "10\u00b0 \u20ac"},
         {"1.234,50", "3,123457", "13", "non è una data", "=\"007\"", "ABCD", "CDEF", " "}},
        {pePDF,
         {"1.234,50", "3,123457", "13", "31/12/2023", "007", "ABCD", "CDEF", "10\u00b0 \u20ac"},
         {"1.234,50", "3,123457", "13", "non è una data", "=\"007\"", "ABCD", "CDEF", " "}},
    };
    for (const auto& c : casi) {
        Ambiente a;
        a.servizi->device = c.device;
        auto prn = Ambiente::Motore();
        prn->ImpostaColonnaCSV(1, true, 0, peVALUTA);
        prn->ImpostaColonnaCSV(2, true, 0, peDECIMALE);
        prn->ImpostaColonnaCSV(3, true, 0, peINTERO);
        prn->ImpostaColonnaCSV(4, false, 0, peDATA);
        prn->ImpostaColonnaCSV(5, false, 0, peNUMEROTESTO);
        prn->ImpostaColonnaCSV(6, false, 4);
        prn->ImpostaColonnaCSV(7, true, 4);
        prn->ImpostaColonnaCSV(8, false, 0, peTESTO);
        ASSERT_TRUE(prn->IniziaStampa());
        const vb::Variante primo[] = {vb::Valuta::daDouble(1234.5), 3.1234567,
                                      QStringLiteral("12,5"),       data,
                                      QStringLiteral("007"),        QStringLiteral("ABCDEF"),
                                      QStringLiteral("ABCDEF"),     QStringLiteral("10\u00b0 \u20ac")};
        for (int i = 0; i < 8; ++i) prn->StampaColonnaCSV(i + 1, primo[i]);
        prn->RigaSuccessivaCSV();
        prn->RigaSuccessivaCSV();  // nothing given since: nothing written
        // Columns 1-3, 6, 7 keep their values; the others are given new ones.
        prn->StampaColonnaCSV(4, QStringLiteral("non è una data"));
        prn->StampaColonnaCSV(5, QStringLiteral("007"));
        prn->StampaColonnaCSV(8, QStringLiteral(" "));
        prn->RigaSuccessivaCSV();
        prn->StampaColonnaCSV(5, QStringLiteral("mai scritto"));  // after the last record
        EXPECT_FALSE(prn->LastError()) << s(prn->LastError().Description);
        prn->ChiudiStampa();
        LettoreSpool lettore;
        ASSERT_TRUE(lettore.Apri(Spool::Percorso()));
        const QList<QStringList> righe = lettore.RigheCSV(0);
        ASSERT_EQ(righe.size(), 2) << c.device;
        EXPECT_EQ(righe[0], c.primo) << c.device;
        EXPECT_EQ(righe[1], c.secondo) << c.device;
        EXPECT_EQ(lettore.CampiCSV(), (QStringList{"R1", "R2", "R3", "L4", "L5", "L6", "R7", "L8"}));
    }
}

// The desktop's spreadsheet program decides how every text cell is written, and looking it up
// reads every program file of the desktop: it is looked up once a job, however many text cells
// the job has (it was looked up for each), and again for the next job.
TEST(ColonneCSV, IlFoglioElettronicoSiCercaUnaVoltaPerLavoro) {
    for (const int celle : {1, 40, 2000}) {
        Ambiente a;
        a.servizi->device = peCSV;
        auto prn = Ambiente::Motore();
        prn->ImpostaColonnaCSV(1, false, 0, peTESTO);
        prn->ImpostaColonnaCSV(2, false, 0, peTESTO);
        for (int lavoro = 1; lavoro <= 2; ++lavoro) {
            ASSERT_TRUE(prn->IniziaStampa());
            for (int i = 0; i < celle; ++i) {
                prn->StampaColonnaCSV(1 + i % 2, QStringLiteral("10\u00b0 \u20ac"));
                if (i % 2) prn->RigaSuccessivaCSV();
            }
            prn->RigaSuccessivaCSV();
            prn->ChiudiStampa();
            EXPECT_EQ(a.servizi->ricercheFoglio, lavoro) << celle << " celle, lavoro " << lavoro;
        }
    }
}

TEST(ColonneCSV, UnaRigaPrimaDiIniziaStampaOConPiuColonneDellaTabellaEUnErrore) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->ImpostaColonnaCSV(1);
    prn->StampaColonnaCSV(1, QStringLiteral("presto"));
    prn->RigaSuccessivaCSV();
    EXPECT_EQ(prn->LastError().Number, 91);
    ASSERT_TRUE(prn->IniziaStampa());
    prn->ImpostaColonnaCSV(2);  // after IniziaStampa: table CSV has no field for it
    prn->StampaColonnaCSV(2, QStringLiteral("tardi"));
    prn->RigaSuccessivaCSV();
    EXPECT_EQ(prn->LastError().Number, 3265);
    prn->ChiudiStampa();
    EXPECT_EQ(Sqlite("SELECT count(*) FROM CSV"), QStringList{"0"});
}
