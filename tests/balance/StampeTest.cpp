// The two printouts of the balance on the virtual A4, read back from the job's spool: the
// official balance sheet (heading, fixed footer, company data, the print chart's lines with
// their positions and sizes, the two-line captions, negative amounts) and the deductible
// interest (company and address lines, bold rows, the closing note); a job that fails in the
// middle is closed and its window enabled again.
#include "AnnoBilancio.h"
#include "balance/InteressiDeducibili.h"
#include "balance/StampaBilancio.h"
#include "tests/printengine/AmbienteStampa.h"

#include <QWidget>
#include <algorithm>

namespace {

using prova::AnnoBilancio;

// A text of the spool: its position in twips, the text and its font field.
struct Testo {
    int x = 0, y = 0;
    QString testo, font;
    bool grassetto() const { return font.startsWith(u'1'); }
    QString dimensione() const { return font.mid(4, 6); }
};

// The texts of every page in order, a page's y counted from 100000 times its number.
QList<Testo> testi() {
    QList<Testo> r;
    for (long pagina = 1; pagina <= prova::Pagine(); ++pagina)
        for (const QString& riga : prova::RighePagina(int(pagina))) {
            const qsizetype barra = riga.lastIndexOf(u'|');
            const QString dato = riga.left(barra);
            const QString font = riga.mid(barra + 1);
            if (font.contains(u':')) continue;  // lines, boxes, pictures
            r << Testo{dato.left(6).toInt(), int(pagina) * 100000 + dato.mid(6, 6).toInt(), dato.mid(12),
                       font};
        }
    return r;
}

const Testo* trova(const QList<Testo>& t, const QString& testo, int dopo = -1) {
    for (const Testo& x : t)
        if (x.testo == testo && x.y > dopo) return &x;
    return nullptr;
}

// The x of a text placed at a column (mm) from the left margin: 5 mm from the paper edge, the
// virtual A4 printing from 4 mm.
int twipsColonna(double colonna) {
    return int(std::nearbyint((1 + colonna) * 1440.0 / 25.4));
}

class Stampe : public ::testing::Test {
  protected:
    void SetUp() override {
        anno.c().Execute(
            "INSERT INTO DatiDittaCee (CapitaleSociale, CapitaleVersato, Rea, ReaNumero, RegistroImprese, "
            "BilancioAbbreviato) VALUES (10000, 2500.5, 'MILANO', 98765, 'MILANO', 0)");
        anno.c().Execute(
            "INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, CAP, Comune, Provincia) VALUES (0, 'Via Altra "
            "9', '', "
            "'Roma', '')");
        anno.c().Execute(
            "INSERT INTO DatiDittaSedi (TipoSede, Indirizzo, CAP, Comune, Provincia) VALUES (1, 'Via Roma "
            "1', '20100', "
            "'Milano', 'MI')");
        anno.Voce(QString("1;PA.B.01;;2;a;Fondi per imposte;1;S;S;N;S;N;S;").split(u';'));
        anno.Importi("PA.B.01", "12", "0");
        anno.Importi("PA.C", "-1234", "5");
        anno.Importi("PA.C.01", "-1234", "5");
        anno.Importi("AT.C.II.01", "300", "200");
        anno.Importi("AT.C.II.01.a", "0", "0");
        anno.Importi("EC.A", "5000", "4000");
        anno.Importi("EC.A.01", "5000", "4000");
        anno.Importi("EC.B", "6234", "3000");
        anno.Importi("EC.B.07", "6234", "3000");
    }
    AnnoBilancio anno;
    prova::Ambiente stampa;
    QWidget finestra;
};

TEST_F(Stampe, BilancioUfficiale) {
    StampaBilancio::Stampa({false, false, "31/12/2010", "31/12/2009"}, &finestra);
    EXPECT_TRUE(finestra.isEnabled());
    EXPECT_TRUE(stampa.registro.messaggi.isEmpty()) << stampa.registro.messaggi.join('\n').toStdString();
    ASSERT_EQ(stampa.registro.renderer.size(), 1);
    const QList<Testo> t = testi();
    QStringList tutti;
    for (const Testo& x : t) tutti << x.testo;
    const auto presente = [&](const char* testo) { return trova(t, QString::fromUtf8(testo)) != nullptr; };
    EXPECT_TRUE(presente("01234567890 - ALFA S.R.L. - R.E.A. 98765")) << tutti.join('\n').toStdString();
    EXPECT_TRUE(presente("PAG. 1"));
    EXPECT_TRUE(presente("Sede in Via Roma 1 - 20100 Milano (MI)")) << "the registered office: site kind 1";
    EXPECT_TRUE(presente("P.Iva 01234567890 - C.F. 01234567890"));
    EXPECT_TRUE(presente("Capitale sociale E. 10.000,00 - versato E. 2.500,50"));
    EXPECT_TRUE(presente("Registro imprese di MILANO: 01234567890"));
    EXPECT_TRUE(presente("R.E.A. MILANO n. 98765"));
    EXPECT_TRUE(presente("Bilancio esteso al 31/12/2010"));
    EXPECT_TRUE(presente("(1.234)")) << "a negative amount";

    // A detail of level 2 with the sub-code "a": "a)" and two blanks, at 14 + 4 x 2 mm, 11 pt.
    const Testo* dettaglio = trova(t, "a)  Fondi per imposte");
    ASSERT_TRUE(dettaglio);
    EXPECT_EQ(dettaglio->x, twipsColonna(22));
    EXPECT_EQ(dettaglio->dimensione(), "011,00");
    EXPECT_FALSE(dettaglio->grassetto());

    // The total line of the TFR on two lines at its column, in bold.
    const Testo* prima = trova(t, "TOTALE TRATTAMENTO DI FINE RAPPORTO DI LAVORO");
    ASSERT_TRUE(prima) << tutti.join('\n').toStdString();
    const Testo* seconda = trova(t, "SUBORDINATO", prima->y);
    ASSERT_TRUE(seconda);
    EXPECT_EQ(seconda->x, prima->x);
    EXPECT_GT(seconda->y, prima->y);
    EXPECT_TRUE(prima->grassetto());
    EXPECT_TRUE(trova(t, "C) TRATTAMENTO DI FINE RAPPORTO DI LAVORO")) << "the heading too";

    // The receivables to customers have no detail printed: one merged line with the amounts.
    const Testo* unito = trova(t, "1)  Verso clienti");
    ASSERT_TRUE(unito);
    EXPECT_FALSE(trova(t, "TOTALE Verso clienti"));
    const Testo* importo = trova(t, "300", unito->y - 1);
    ASSERT_TRUE(importo);
    EXPECT_EQ(importo->y, unito->y) << "the total's amounts on its heading's line";

    // The difference after the costs of production, negative in parentheses.
    const Testo* costi = trova(t, "TOTALE COSTI DELLA PRODUZIONE");
    const Testo* differenza = trova(t, "DIFFER. TRA VALORE E COSTI DI PRODUZIONE");
    ASSERT_TRUE(costi && differenza);
    EXPECT_GT(differenza->y, costi->y);
    EXPECT_EQ(differenza->x, twipsColonna(18));
    EXPECT_TRUE(trova(t, "(1.234)", differenza->y - 1));
    EXPECT_TRUE(trova(t, "1.000", differenza->y - 1));
    // The statements' headings carry the two dates and a rule of "_" (at most 89) that ends
    // before the edge of the page in their font.
    EXPECT_TRUE(presente("31/12/2009"));
    const auto regola = std::find_if(t.begin(), t.end(), [](const Testo& x) {
        return x.testo.size() > 40 && x.testo.count(u'_') == x.testo.size();
    });
    ASSERT_NE(regola, t.end());
    EXPECT_EQ(regola->x, twipsColonna(14));
    EXPECT_LE(regola->testo.size(), 89);
}

TEST_F(Stampe, DidascaliaLungaACapoEUtileStampatoUnaVolta) {
    // A caption longer than its room goes on over further lines at its column, the amounts on
    // its last line.
    const QString lunga =
        "Avviamento e altre immobilizzazioni immateriali di durata pluriennale iscritte con il consenso "
        "del collegio sindacale";
    anno.Voce(("0;AT.B.I.02;;3;2;" + lunga + ";1;S;N;N;S;N;N;").split(u';'));
    anno.Importi("AT.B.I.02", "123456789", "-987654321");
    StampaBilancio::Stampa({false, false, "31/12/2010", "31/12/2009"}, &finestra);
    QList<Testo> t = testi();
    const Testo* importo = trova(t, "123.456.789");
    ASSERT_TRUE(importo);
    QStringList linee;
    int ultima = 0;
    for (const Testo& x : t)
        if (x.x == twipsColonna(26) && x.y > importo->y - 2000 && x.y <= importo->y) {
            linee << x.testo;
            ultima = x.y;
        }
    EXPECT_GE(linee.size(), 2) << linee.join('|').toStdString();
    EXPECT_EQ(linee.join(' '), "2)  " + lunga);
    EXPECT_EQ(ultima, importo->y) << "the amounts on the caption's last line";
    EXPECT_TRUE(trova(t, "(987.654.321)", importo->y - 1));

    // The year's result: an only item of the total's name prints once, as the total's line;
    // with a further item the items come before the total line.
    struct Caso {
        const char* nome;
        const char* acconti;
        const char* totale;
        bool dettagli;
    };
    for (const Caso& c :
         {Caso{"solo l'utile", "0", "500", false}, Caso{"con gli acconti", "-100", "400", true}}) {
        SCOPED_TRACE(c.nome);
        anno.Importi("PA.A.XX", "500", "300");
        anno.Importi("PA.A.XX1", c.acconti, "0");
        anno.Importi("PA.A.X", c.totale, "300");
        stampa.registro.renderer.clear();
        StampaBilancio::Stampa({false, false, "31/12/2010", "31/12/2009"}, &finestra);
        t = testi();
        const Testo* titolo = trova(t, "IX)  Utile (perdita) dell'esercizio");
        ASSERT_TRUE(titolo);
        EXPECT_FALSE(trova(t, "IX)  Utile (perdita) dell'esercizio", titolo->y)) << "one heading";
        const Testo* voce = trova(t, "Utile (perdita) dell'esercizio", titolo->y);
        const Testo* totale = trova(t, "TOTALE Utile (perdita) dell'esercizio", titolo->y);
        EXPECT_EQ(voce != nullptr, c.dettagli);
        EXPECT_EQ(totale != nullptr, c.dettagli);
        if (c.dettagli) {
            ASSERT_TRUE(voce && totale);
            const Testo* acconti = trova(t, "Acconti su dividendi", titolo->y);
            ASSERT_TRUE(acconti);
            EXPECT_LT(voce->y, totale->y);
            EXPECT_LT(acconti->y, totale->y) << "the items before their total";
            EXPECT_TRUE(trova(t, "400", totale->y - 1));
        } else {
            const Testo* importoTitolo = trova(t, "500", titolo->y - 1);
            ASSERT_TRUE(importoTitolo);
            EXPECT_EQ(importoTitolo->y, titolo->y) << "the total's amounts on its heading's line";
        }
    }
}

TEST_F(Stampe, BilancioAbbreviatoEStampaAnnullata) {
    StampaBilancio::Stampa({true, true, "31/12/2010", "31/12/2009"}, &finestra);
    const QList<Testo> t = testi();
    EXPECT_TRUE(trova(t, "Bilancio abbreviato al 31/12/2010"));
    EXPECT_FALSE(trova(t, "1)  Verso clienti")) << "a row of the full format only";
    // Cancelled in the options dialog: nothing printed, the window enabled.
    stampa.servizi->annulla = true;
    stampa.registro.renderer.clear();
    StampaBilancio::Stampa({false, false, "31/12/2010", "31/12/2009"}, &finestra);
    EXPECT_TRUE(stampa.registro.renderer.isEmpty());
    EXPECT_TRUE(finestra.isEnabled());
}

TEST_F(Stampe, UnArchivioCheNonSiLeggeNonLasciaLaStampaAperta) {
    // The sites cannot be read once the job is open: the job is closed, the window enabled,
    // the user told.
    anno.c().EseguiNativo("DROP TABLE DatiDittaSedi");
    StampaBilancio::Stampa({false, false, "31/12/2010", "31/12/2009"}, &finestra);
    EXPECT_TRUE(finestra.isEnabled());
    EXPECT_EQ(stampa.registro.renderer.size(), 1) << "the job was closed";
    ASSERT_EQ(stampa.registro.messaggi.size(), 1);
    EXPECT_TRUE(stampa.registro.messaggi[0].contains("Stampa interrotta"))
        << stampa.registro.messaggi[0].toStdString();
    // Without the print chart nothing starts.
    anno.c().EseguiNativo("DROP VIEW PianoContiCEEStampa");
    stampa.registro.renderer.clear();
    StampaBilancio::Stampa({false, false, "31/12/2010", "31/12/2009"}, &finestra);
    EXPECT_TRUE(stampa.registro.renderer.isEmpty());
    EXPECT_EQ(stampa.registro.messaggi.size(), 2);
}

TEST_F(Stampe, InteressiDeducibili) {
    QList<InteressiDeducibili::CelleRiga> righe;
    for (const auto& r : InteressiDeducibili::CalcolaInteressiDeducibili().righe)
        righe << InteressiDeducibili::CelleRiga{r.conto, r.descrizione, r.importo, r.totale};
    InteressiDeducibili::StampaInteressiDeducibili(righe, &finestra);
    EXPECT_TRUE(finestra.isEnabled());
    const QList<Testo> t = testi();
    QStringList tutti;
    for (const Testo& x : t) tutti << x.testo;
    EXPECT_TRUE(trova(t, "ALFA S.R.L. -  P.I. 01234567890")) << tutti.join('\n').toStdString();
    EXPECT_TRUE(trova(t, "Via Roma 1 - 20100 Milano (MI)"));
    // Row 10's caption is bold on screen but printed in normal weight; the figures' rows bold.
    const Testo* intestazione = trova(t, "Calcolo Interessi Deducibili");
    ASSERT_TRUE(intestazione);
    EXPECT_TRUE(intestazione->grassetto()) << "the heading";
    const Testo* riga10 = trova(t, "Calcolo Interessi Deducibili", intestazione->y);
    ASSERT_TRUE(riga10);
    EXPECT_FALSE(riga10->grassetto());
    EXPECT_EQ(riga10->x, trova(t, "Descrizione")->x) << "in the description's column";
    EXPECT_TRUE(trova(t, "ROL")->grassetto());
    EXPECT_TRUE(trova(t, "Importo Interessi Deducibili")->grassetto());
    EXPECT_FALSE(trova(t, "EC.A")->grassetto());
    EXPECT_EQ(t.last().testo, "N.B.: la regola non si applica per interessi su mutui per beni strumentali");
    // Without a VAT number the tax code; without any site no address line.
    EXPECT_EQ(InteressiDeducibili::RigaDitta("Beta", "", "BTABTA80A01H501U"), "Beta - C.F. BTABTA80A01H501U");
    EXPECT_EQ(InteressiDeducibili::RigaDitta("Beta", "", ""), "Beta");
    anno.c().Execute("DELETE * FROM DatiDittaSedi WHERE TipoSede = 1");
    stampa.registro.renderer.clear();
    InteressiDeducibili::StampaInteressiDeducibili({}, &finestra);
    EXPECT_TRUE(trova(testi(), "Via Altra 9 - Roma")) << "the first site in order of kind";
    anno.c().Execute("DELETE * FROM DatiDittaSedi");
    InteressiDeducibili::StampaInteressiDeducibili({}, &finestra);
    const QList<Testo> vuota = testi();
    EXPECT_FALSE(trova(vuota, "Via Altra 9 - Roma"));
    EXPECT_EQ(vuota.last().testo,
              "N.B.: la regola non si applica per interessi su mutui per beni strumentali")
        << "an empty list: heading, two empty lines and the note";
}

}  // namespace
