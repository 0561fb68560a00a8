// Texts and pages: page numbers in the header, page breaks on demand and on overflow, the last
// row, the footer's place, named fields, the font slot across a break, alignment, and texts
// that could break pages without end.
#include "AmbienteStampa.h"

#include "printengine/Unita.h"

using namespace prova;

namespace {

// The y (twips) and the text of a text row "xxxxxxyyyyyytext|font".
long yDi(const QString& riga) {
    return riga.mid(6, 6).toLong();
}
long xDi(const QString& riga) {
    return riga.left(6).toLong();
}
QString testoDi(const QString& riga) {
    return riga.mid(12).section(u'|', 0, 0);
}
QStringList testi(int pagina) {
    QStringList t;
    for (const QString& r : RighePagina(pagina)) t << testoDi(r);
    return t;
}

// A job with a header ("Testata", the page number) and a footer ("Piede").
std::unique_ptr<QDPrinterEngine> conTestataEPiede() {
    auto prn = Ambiente::Motore();
    prn->InizioTestata();
    prn->StampaTesto(QStringLiteral("Testata"));
    prn->StampaTesto(QStringLiteral("Pagina [.PAGINA.]"), peSINISTRA, 0, 150);
    prn->FineTestata();
    prn->InizioPiedePagina();
    prn->StampaTesto(QStringLiteral("Piede"));
    prn->FinePiedePagina();
    return prn;
}

}  // namespace

TEST(Paginazione, IlNumeroDiPaginaDellaTestataVaInMaiuscolo) {
    Ambiente a;
    auto prn = conTestataEPiede();
    ASSERT_TRUE(prn->IniziaStampa());
    prn->StampaTesto(QStringLiteral("Uno"), peDEFAULT, 0, 0, true);
    prn->NuovaPagina();
    prn->StampaTesto(QStringLiteral("Due"), peDEFAULT, 0, 0, true);
    EXPECT_EQ(prn->NumeroPagina(), 2);
    prn->ChiudiStampa();
    EXPECT_EQ(testi(1), (QStringList{"Testata", "PAGINA 1", "Uno", "Piede"}));
    EXPECT_EQ(testi(2), (QStringList{"Testata", "PAGINA 2", "Due", "Piede"}));
}

TEST(Paginazione, NuovaPaginaNonLasciaPagineVuote) {
    const struct {
        const char* caso;
        QList<int> passi;  // 0 NuovaPagina, 1 a text
        long pagine;
    } casi[] = {
        {"subito dopo IniziaStampa", {0, 1}, 1},
        {"due volte di seguito", {1, 0, 0, 1}, 2},
        {"come ultima chiamata", {1, 0}, 1},
        {"nessuna uscita", {}, 0},
    };
    for (const auto& c : casi) {
        Ambiente a;
        auto prn = Ambiente::Motore();
        ASSERT_TRUE(prn->IniziaStampa());
        for (int passo : c.passi) {
            if (passo == 0)
                prn->NuovaPagina();
            else
                prn->StampaTesto(QStringLiteral("Testo"));
        }
        prn->ChiudiStampa();
        EXPECT_EQ(Pagine(), c.pagine) << c.caso;
        EXPECT_EQ(a.registro.annunci.size(), c.pagine) << c.caso;
        EXPECT_EQ(a.registro.renderer.value(0),
                  QStringLiteral("StampaPDF tutto=1 pagine=%1 pagina=1 copie=1").arg(c.pagine))
            << c.caso;
    }
}

TEST(Paginazione, UnaRigaCheNonStaChiudeLaPaginaEApreLaSuccessiva) {
    Ambiente a;
    auto prn = conTestataEPiede();
    ASSERT_TRUE(prn->IniziaStampa(QString(), -999, -999, -999, -999, 100));
    QList<bool> ultime;
    int righe = 0;
    while (prn->NumeroPagina() < 2 && righe < 500) {
        prn->Contatore(++righe);
        ultime << prn->StampaTesto(QStringLiteral("Riga %1").arg(righe), peDEFAULT, 0, 0, true);
        ASSERT_EQ(prn->UltimaRiga(), ultime.last());
    }
    prn->ChiudiStampa();
    const QStringList uno = testi(1), due = testi(2);
    // Page 1: the header, the rows that fit, the footer; the row that did not fit opens page 2
    // at the body start, below the replayed header.
    ASSERT_GE(uno.size(), 4);
    EXPECT_EQ(uno.first(), "Testata");
    EXPECT_EQ(uno.last(), "Piede");
    EXPECT_EQ(due, (QStringList{"Testata", "PAGINA 2", QStringLiteral("Riga %1").arg(righe), "Piede"}));
    EXPECT_EQ(yDi(RighePagina(2)[2]), yDi(RighePagina(1)[2]));
    // Only the last row that fits page 1 says so; the page was announced with the counter of
    // the row that broke it.
    const int suPagina1 = int(uno.size()) - 3;
    EXPECT_EQ(ultime.indexOf(true), suPagina1 - 1);
    EXPECT_EQ(a.registro.annunci, (QStringList{QString::number(righe), QString::number(righe)}));
}

// Keeping an item whole: the page ends before an item that does not fit below the lowest
// text, not before one that fits, nor on a page without body text, nor for an item that no page
// holds.
TEST(Paginazione, TieniInsiemeChiudeLaPaginaSoloSeLaVoceNonCiSta) {
    // The lines a page holds: up to the one the engine tells is the last.
    int pagina = 0;
    {
        Ambiente prova;
        auto prn = conTestataEPiede();
        ASSERT_TRUE(prn->IniziaStampa());
        while (!prn->UltimaRiga() && pagina < 500)
            prn->StampaTesto(QStringLiteral("riga"), peDEFAULT, 0, 0, true), ++pagina;
        prn->ChiudiStampa();
    }
    Ambiente a;
    auto prn = conTestataEPiede();
    ASSERT_TRUE(prn->IniziaStampa());
    const double riga = prn->AltezzaRiga();
    EXPECT_NEAR(riga, unita::TwipsAMm(double(unita::ArrotondaPari(a.stampante->TextHeight("X")))), 1e-9);
    EXPECT_FALSE(prn->TieniInsieme(3 * riga)) << "no body text yet";
    const int righe = pagina - 1;
    for (int i = 1; i <= righe; ++i)
        prn->StampaTesto(QStringLiteral("riga %1").arg(i), peDEFAULT, 0, 0, true);
    // One line is left: two lines do not fit, one does; a page's height never moves.
    EXPECT_FALSE(prn->TieniInsieme(riga));
    EXPECT_FALSE(prn->TieniInsieme(300));
    EXPECT_EQ(prn->NumeroPagina(), 1);
    EXPECT_TRUE(prn->TieniInsieme(2 * riga));
    prn->StampaTesto(QStringLiteral("voce"), peDEFAULT, 0, 0, true);
    prn->StampaTesto(QStringLiteral("e il suo seguito"), peDEFAULT, 0, 0, true);
    EXPECT_FALSE(prn->TieniInsieme(2 * riga)) << "the new page holds only the item";
    prn->ChiudiStampa();
    EXPECT_EQ(testi(2), (QStringList{"Testata", "PAGINA 2", "voce", "e il suo seguito", "Piede"}));
    EXPECT_EQ(testi(1).size(), righe + 3);
}

TEST(Paginazione, IlPiedeSegueIlCorpoOppureStaInFondo) {
    for (bool fisso : {false, true}) {
        Ambiente a;
        auto prn = Ambiente::Motore();
        prn->InizioPiedePagina();
        prn->StampaTesto(QStringLiteral("Piede"));
        prn->FinePiedePagina();
        prn->PiedePaginaFisso(fisso);
        ASSERT_TRUE(prn->IniziaStampa());
        prn->StampaTesto(QStringLiteral("Corpo"));
        prn->RigaSuccessiva();
        prn->ChiudiStampa();
        const QStringList righe = RighePagina(1);
        ASSERT_EQ(righe.size(), 2);
        const long altezza = unita::ArrotondaPari(a.stampante->TextHeight(QStringLiteral("Piede")));
        const long atteso =
            fisso ? unita::ArrotondaPari(a.stampante->ScaleHeight() - altezza) : yDi(righe[0]) + altezza;
        EXPECT_EQ(yDi(righe[1]), atteso) << fisso;
    }
}

TEST(Paginazione, IlPiedeVaACapoLaTestataNo) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->InizioTestata();
    prn->StampaTesto(QStringLiteral("Testata uno\r\nTestata due"));
    prn->FineTestata();
    prn->InizioPiedePagina();
    prn->StampaTesto(QStringLiteral("Piede uno\r\nPiede due"), peDEFAULT, 0, 20);
    prn->FinePiedePagina();
    ASSERT_TRUE(prn->IniziaStampa());
    prn->StampaTesto(QStringLiteral("Corpo"));
    prn->ChiudiStampa();
    const QStringList righe = RighePagina(1);
    EXPECT_EQ(testi(1), (QStringList{"Testata uno\\r\\nTestata due", "Corpo", "Piede uno", "Piede due"}));
    ASSERT_EQ(righe.size(), 4);
    EXPECT_EQ(xDi(righe[2]), xDi(righe[3]));
    EXPECT_EQ(yDi(righe[3]) - yDi(righe[2]),
              unita::ArrotondaPari(a.stampante->TextHeight(QStringLiteral("P"))));
}

TEST(Paginazione, LaPaginaNuovaSostituisceIlFontMemorizzato) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->Font().Size = 10;
    prn->MemorizzaFont();
    ASSERT_TRUE(prn->IniziaStampa());
    prn->StampaTesto(QStringLiteral("Uno"));
    prn->Font().Size = 14;
    prn->NuovaPagina();
    prn->StampaTesto(QStringLiteral("Due"));  // starts page 2: the slot takes the font of the break
    prn->Font().Size = 8;
    prn->RipristinaFont();
    EXPECT_FLOAT_EQ(prn->Font().Size, 14);
    prn->ChiudiStampa();
}

TEST(Paginazione, UnCampoConNomeSiAggiornaSuOgniPagina) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    prn->InizioTestata();
    prn->StampaTesto(QStringLiteral("Bilancio"), peDEFAULT, 0, 0, true);
    prn->StampaTesto(QStringLiteral("al 31/12/2023"), peDEFAULT, 0, 0, true);
    prn->StampaTesto(QStringLiteral("(.DITTA.)"), peDEFAULT, 0, 0, true);
    prn->FineTestata();
    prn->InizioPiedePagina();
    prn->StampaTesto(QStringLiteral("Fine"), peDEFAULT, 0, 0, true);
    prn->StampaTesto(QStringLiteral("(.NOTA.)"));
    prn->FinePiedePagina();
    prn->AggiornaCampo(QStringLiteral("(.ditta.)"), QStringLiteral("Rossi S.r.l."));
    EXPECT_FALSE(prn->LastError());
    prn->AggiornaCampo(QStringLiteral("(.NOTA.)"), QStringLiteral("Nota del piede"));
    EXPECT_FALSE(prn->LastError());
    prn->AggiornaCampo(QStringLiteral("DITTA"), QStringLiteral("Altro"));
    EXPECT_EQ(prn->LastError().Number, 5);
    EXPECT_EQ(prn->LastError().Description,
              "Il campo \"DITTA\" non è definito nella testata o nel piè di pagina.");
    ASSERT_TRUE(prn->IniziaStampa());
    prn->StampaTesto(QStringLiteral("Corpo"));
    prn->NuovaPagina();
    prn->StampaTesto(QStringLiteral("Corpo"));
    prn->ChiudiStampa();
    for (int pagina : {1, 2})
        EXPECT_EQ(testi(pagina), (QStringList{"Bilancio", "al 31/12/2023", "Rossi S.r.l.", "Corpo", "Fine",
                                              "Nota del piede"}));

    // The same field twice: the second row is stored, its registration refused.
    auto altro = Ambiente::Motore();
    altro->InizioTestata();
    altro->StampaTesto(QStringLiteral("(.Ditta.)"));
    altro->StampaTesto(QStringLiteral("(.DITTA.)"));
    EXPECT_EQ(altro->LastError().Number, 457);
    altro->FineTestata();
    EXPECT_EQ(altro->RigaInizioCorpo(), unita::Mm(a.stampante->TextHeight(QStringLiteral("D"))));
}

TEST(Paginazione, UnTestoCheNonStaInUnaPaginaNuovaVieneMessoLi) {
    // A text below the limit of every page, and a header taller than the page: each stays on
    // a fresh page instead of breaking pages without end.
    {
        Ambiente a;
        auto prn = Ambiente::Motore();
        ASSERT_TRUE(prn->IniziaStampa());
        prn->StampaTesto(QStringLiteral("In fondo"), peDEFAULT, 400, 10);
        prn->StampaTesto(QStringLiteral("Ancora"), peDEFAULT, 400, 10);
        prn->ChiudiStampa();
        EXPECT_EQ(Pagine(), 2);
        EXPECT_EQ(yDi(RighePagina(2).value(0)), unita::Twips(400));
    }
    {
        Ambiente a;
        auto prn = Ambiente::Motore();
        prn->InizioTestata();
        prn->StampaTesto(QStringLiteral("Testata"), peDEFAULT, 350, 0);
        prn->FineTestata();
        ASSERT_TRUE(prn->IniziaStampa());
        for (int i = 0; i < 3; ++i) prn->StampaTesto(QStringLiteral("Riga"), peDEFAULT, 0, 0, true);
        prn->ChiudiStampa();
        EXPECT_EQ(Pagine(), 3);
        EXPECT_EQ(testi(3), (QStringList{"Testata", "Riga"}));
    }
}

TEST(Paginazione, AllineamentiERigheDiPiuTesti) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    ASSERT_TRUE(prn->IniziaStampa(QString(), 20, -999, 15, 12));  // stored margins 16, 11, 8
    const QString t = QStringLiteral("Importo");
    const long w = unita::ArrotondaPari(a.stampante->TextWidth(t));
    const long sin = unita::Twips(11), larghezza = unita::ArrotondaPari(a.stampante->ScaleWidth());
    prn->StampaTesto(t, peSINISTRA, 0, 30);
    prn->StampaTesto(t);  // continues right after the first text
    prn->RigaSuccessiva();
    prn->StampaTesto(t, peDESTRA, 0, 100);
    prn->StampaTesto(t, peCENTRATO, 0, 100);
    prn->StampaTesto(t, peSINISTRAPAGINA, 0, 100);
    prn->StampaTesto(t, peDESTRAPAGINA, 0, 100);
    prn->StampaTesto(t, peCENTRATOPAGINA, 0, 100);
    prn->ChiudiStampa();
    const QStringList righe = RighePagina(1);
    ASSERT_EQ(righe.size(), 7);
    const long corpo = unita::Twips(16);
    EXPECT_EQ(yDi(righe[0]), corpo);
    const long attesi[] = {unita::Twips(41),
                           unita::Twips(41) + w,
                           unita::Twips(111) - w,
                           unita::ArrotondaPari(unita::Twips(111) - w / 2.0),
                           sin,
                           unita::ArrotondaPari(larghezza - unita::Twips(8) - w),
                           unita::ArrotondaPari(sin + (larghezza - sin - unita::Twips(8)) / 2.0 - w / 2.0)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(xDi(righe[i]), attesi[i]) << i;
    EXPECT_GT(yDi(righe[2]), corpo);
}
