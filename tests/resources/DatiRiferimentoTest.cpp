// The reference data as a whole: the EEC chart, its totals over the demonstration
// company's amounts, the analysis lines and ratio rows the windows rely on, the macros the
// notes name, the rejection of malformed sources and the generated archive.
#include "platform/db/Database.h"
#include "platform/vb/Valuta.h"
#include "resources/reference/TabelleRiferimento.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace TabelleRiferimento;
using vb::Valuta;

namespace {

// Cross-checks the reference CSV files against each other, against the rules the balance,
// analysis, notes and XBRL code depend on, and against the archive generated from them. Most tests
// load rows through LeggiTabella, either as name-to-text maps or as the cached chart of Voce
// records; the demonstration amounts are parsed here separately and cached too. Totals are
// recomputed from the leaves and compared with the stored amounts, so a change to a code, sign,
// class or amount can fail several tests at once. The last groups damage copies of the sources in
// temporary folders and open the built archive with its configured key.
const QString kSorgenti = QStringLiteral(CORVANE_SOURCE_DIR "/resources/reference");

// The rows of one source as maps from column name to text.
using Riga = QHash<QString, QString>;

// Reads one source through the production parser, so the column names are those of the file's own
// header. An unknown table or a parse error records a failure and returns an empty list, since the
// fatal ASSERT macros cannot be used in a function that returns a value.
QList<Riga> Righe(const QString& nomeTabella) {
    const Tabella* t = TrovaTabella(nomeTabella);
    if (!t) {
        ADD_FAILURE() << "tabella " << nomeTabella.toStdString();
        return {};
    }
    DatiTabella dati;
    QString errore;
    if (!LeggiTabella(*t, kSorgenti, &dati, &errore)) {
        ADD_FAILURE() << errore.toStdString();
        return {};
    }
    QList<Riga> righe;
    for (const RigaCsv& r : dati.file.righe) {
        Riga riga;
        // Pairs header and fields by position, which needs each row to have at least as many
        // fields as the header.
        for (int i = 0; i < dati.file.intestazione.size(); ++i) riga[dati.file.intestazione[i]] = r.campi[i];
        righe << riga;
    }
    return righe;
}

// One chart row with its text flags turned into booleans. The numbers and flags have defaults, so
// a record is usable before the loader fills it.
struct Voce {
    QString codice, classe, abb, tipo, sub, denominazione, mesi, fin, funz, eco, varie, xbrl, ex;
    int livello = 0, segno = 1;
    bool completo = false, abbreviato = false, cOb = false, cOp = false, aOb = false, aOp = false;
    // A row is a total when its type is M; any other type makes it a leaf whose amount is added
    // into totals.
    bool totale() const { return tipo == u"M"; }
    bool inVista(bool abbr) const { return abbr ? abbreviato : completo; }
};

// Loads the chart once, on first use, and keeps it for the whole run. Other helpers hold pointers
// into this list, which stay valid because it is constant and is not changed after loading.
const QList<Voce>& Piano() {
    static const QList<Voce> piano = [] {
        QList<Voce> v;
        for (const Riga& r : Righe(QStringLiteral("_PianoContiCEE"))) {
            Voce x;
            x.codice = r["CodiceCEE"];
            x.classe = r["Classe"];
            x.abb = r["CodiceCEEAbb"];
            x.tipo = r["Tipo"];
            x.sub = r["SubCodice"];
            x.denominazione = r["Denominazione"];
            x.mesi = r["Mesi"];
            x.fin = r["SiglaFin"];
            x.funz = r["SiglaFunz"];
            x.eco = r["SiglaEco"];
            x.varie = r["SiglaVarie"];
            x.xbrl = r["Xbrl"];
            x.ex = r["ExCodice"];
            // A text that is not a number becomes 0 here without an error, so a wrong level or
            // sign shows up only through the checks that use it.
            x.livello = r["Livello"].toInt();
            x.segno = r["Segno"].toInt();
            x.completo = r["Completo"] == u"S";
            x.abbreviato = r["Abbreviato"] == u"S";
            x.cOb = r["CompletoObbligatorio"] == u"S";
            x.cOp = r["CompletoOpzionale"] == u"S";
            x.aOb = r["AbbreviatoObbligatorio"] == u"S";
            x.aOp = r["AbbreviatoOpzionale"] == u"S";
            v << x;
        }
        return v;
    }();
    return piano;
}

// Linear search with an exact, case-sensitive match. It returns null for an unknown code, so tests
// that name a fixed code and use the result directly rely on that code being in the chart.
const Voce* TrovaVoce(const QString& codice) {
    for (const Voce& v : Piano())
        if (v.codice == codice) return &v;
    return nullptr;
}

// The amounts of the demonstration company, by code: [0] previous year, [1] current year.
using Importi = QHash<QString, std::array<Valuta, 2>>;

// Parses the amounts directly instead of through DatiDemo, which keeps these checks independent of
// the code that writes them to an archive. The result is cached, so a malformed file is reported
// by the first test that asks for it.
const Importi& Demo() {
    static const Importi importi = [] {
        Importi m;
        QFile f(kSorgenti + QStringLiteral("/DemoBilancio.csv"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList linee = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(linee.value(0),
                  QStringLiteral("codPianoContiCee;ImportoAnnoPrecedente;ImportoAnnoAttuale"));
        for (int i = 1; i < linee.size(); ++i) {
            const QStringList c = linee[i].split(u';');
            EXPECT_EQ(c.size(), 3) << "riga " << i + 1;
            const auto p = Valuta::daTestoSql(c.value(1)), a = Valuta::daTestoSql(c.value(2));
            EXPECT_TRUE(p && a) << "riga " << i + 1;
            EXPECT_FALSE(m.contains(c[0])) << "codice ripetuto " << c[0].toStdString();
            // An unreadable amount is stored as zero after its failure has been recorded, which
            // lets the loop report the remaining bad lines too.
            m[c[0]] = {p.value_or(Valuta()), a.value_or(Valuta())};
        }
        return m;
    }();
    return importi;
}

// The members of a total as the balance window adds them: "PA.A.X" takes every code that
// begins with it, any other total the codes that begin with it followed by a point.
bool Membro(const QString& totale, const QString& codice) {
    // The row itself must be excluded first, because "PA.A.X" begins with "PA.A.X" and would
    // otherwise count as its own member. The added point in the general rule keeps a code such as
    // "EC2" out of "EC".
    if (codice == totale) return false;
    return totale == u"PA.A.X" ? codice.startsWith(totale) : codice.startsWith(totale + u'.');
}

// The grid of a view in the window's order (class, then code, without regard to case).
QList<const Voce*> Griglia(bool abbr) {
    QList<const Voce*> g;
    for (const Voce& v : Piano())
        if (v.inVista(abbr)) g << &v;
    // Class and code are joined before comparing, so class decides first. Within one class "EC.A"
    // comes before "EC2", because the point sorts before the digit; Totali depends on this order
    // for its formula rows.
    std::stable_sort(g.begin(), g.end(), [](const Voce* a, const Voce* b) {
        return (a->classe + a->codice).compare(b->classe + b->codice, Qt::CaseInsensitive) < 0;
    });
    return g;
}

// The totals of one view computed from the leaves, as the balance window does.
QHash<QString, std::array<Valuta, 2>> Totali(bool abbr, const Importi& importi) {
    const QList<const Voce*> g = Griglia(abbr);
    QHash<QString, std::array<Valuta, 2>> tot, kept;
    for (const Voce* r : g) {
        if (!r->totale()) continue;
        std::array<Valuta, 2> s{};
        for (const Voce* l : g)
            if (!l->totale() && Membro(r->codice, l->codice))
                for (int y = 0; y < 2; ++y) s[y] += importi.value(l->codice)[y] * l->segno;
        // Signs apply twice, first on each leaf and then on the total. Leaves of 100 with sign 1
        // and 40 with sign -1 give 60, and a total with sign -1 turns that into -60.
        for (int y = 0; y < 2; ++y) s[y] = s[y] * r->segno;
        const QString& c = r->codice;
        if (c == u"EC.A" || c == u"EC.B" || c == u"EC.C" || c == u"EC.D" || c == u"EC.E" || c == u"E.22")
            kept[c] = s;
        // The result before taxes combines the five sections, and only the costs in EC.B are
        // subtracted. The sections must already be in the kept map: one reached later would be
        // read as zero without any error.
        if (c == u"EC2") {
            for (int y = 0; y < 2; ++y)
                s[y] +=
                    kept["EC.A"][y] - kept["EC.B"][y] + kept["EC.C"][y] + kept["EC.D"][y] + kept["EC.E"][y];
            kept[c] = s;
        }
        // The final result replaces the sum of members by EC2 less E.22. With 500 before taxes and
        // 150 of taxes it is 350, provided both rows come earlier in the grid.
        if (c == u"E.23")
            for (int y = 0; y < 2; ++y) s[y] = kept["EC2"][y] - kept["E.22"][y];
        tot[c] = s;
    }
    return tot;
}

// Amounts are compared as text so that a failure prints readable figures.
std::string Testo(const Valuta& v) {
    return v.testoSql().toStdString();
}

}  // namespace

TEST(PianoContiCee, OgniVoceHaUnTotaleCheLaContieneInOgniFormato) {
    // Keeps the loops below from passing on an empty or truncated chart, where they would have
    // little or nothing to check.
    ASSERT_GT(Piano().size(), 200);
    for (bool abbr : {false, true}) {
        const QList<const Voce*> g = Griglia(abbr);
        for (const Voce* v : g) {
            // The result rows stand on their own below the income statement.
            if (v->codice == u"EC2" || v->codice == u"E.22" || v->codice == u"E.23") continue;
            // Level 0 rows are the roots of the statements: they have no parent to look for, but
            // they must be totals.
            if (v->livello == 0) {
                EXPECT_TRUE(v->totale()) << v->codice.toStdString();
                continue;
            }
            // The parent must be a total exactly one level up and present in the same view. A
            // total that appears only in the full format does not serve a row of the abridged one,
            // so each view is checked by itself.
            const bool padre = std::any_of(g.begin(), g.end(), [&](const Voce* p) {
                return p->totale() && p->livello == v->livello - 1 && Membro(p->codice, v->codice);
            });
            EXPECT_TRUE(padre) << v->codice.toStdString() << (abbr ? " (abbreviato)" : " (esteso)");
        }
        // A total without members of its own view would be recomputed as 0 there and saved
        // over the amount; only the two formula rows have none.
        for (const Voce* t : g) {
            if (!t->totale() || t->codice == u"EC2" || t->codice == u"E.23") continue;
            const bool membri = std::any_of(g.begin(), g.end(), [&](const Voce* l) {
                return !l->totale() && Membro(t->codice, l->codice);
            });
            EXPECT_TRUE(membri) << t->codice.toStdString() << (abbr ? " (abbreviato)" : " (esteso)");
        }
    }
}

TEST(PianoContiCee, CodiciEDidascalieSuCuiContanoIlBilancioLaStampaEL_Xbrl) {
    for (const char* c :
         {"AT",        "PA",         "OR",         "EC",         "PA.A.X",      "PA.A.XX",    "PA.A.XX1",
          "PA.A.XX2",  "EC.A",       "EC.B",       "EC.C",       "EC.D",        "EC.E",       "EC2",
          "E.22",      "E.23",       "EC.B.08",    "EC.B.10",    "EC.B.10.a",   "EC.B.10.b",  "EC.B.10.c",
          "EC.C.16",   "EC.C.17",    "EC.C.17.d",  "EC.C.17.e",  "EC.C.17.f",   "EC.C.17.g",  "EC.A.05.a",
          "EC.A.05.c", "AT.C.II.a",  "AT.C.II.b",  "PA.D.a",     "PA.D.b",      "AT.B.I.97",  "AT.B.I.98",
          "AT.B.I.99", "AT.B.II.97", "AT.B.II.98", "AT.B.II.99", "AT.B.III.97", "AT.B.III.99"})
        EXPECT_NE(TrovaVoce(QString::fromLatin1(c)), nullptr) << c;
    // The absence is checked as well as the presence, because the sum tested later for AT.B.III.97
    // adds only AT.B.III and AT.B.III.99.
    EXPECT_EQ(TrovaVoce("AT.B.III.98"), nullptr);  // the derivation of AT.B.III.97 has no such row

    // The import from the older program matches each item by its former code, or else by its
    // code, without regard to case: one key per item, in the older program's numbering.
    QHash<QString, QString> chiavi;
    for (const Voce& v : Piano()) {
        // A row with a former code is keyed by that code alone. Its present code may therefore
        // equal another row's former code without a clash: AT.C.II.07.a is keyed as AT.C.II.5.A.
        const QString chiave = (v.ex.isEmpty() ? v.codice : v.ex).toUpper();
        EXPECT_FALSE(chiavi.contains(chiave))
            << v.codice.toStdString() << " e " << chiavi.value(chiave).toStdString();
        chiavi[chiave] = v.codice;
    }
    EXPECT_EQ(TrovaVoce("AT.B.II.01")->ex, "AT.B.II.1");
    EXPECT_EQ(TrovaVoce("AT.C.II.07.a")->ex, "AT.C.II.5.a");  // "5) verso altri" after 4-bis and 4-ter

    // Classes: the assets open the statements (no paragraph before them), the results are class 4.
    EXPECT_EQ(TrovaVoce("AT")->classe, "0");
    for (const char* c : {"E.22", "E.23"}) EXPECT_EQ(TrovaVoce(c)->classe, "4") << c;
    for (const char* c : {"PA", "OR", "EC", "EC2"}) EXPECT_NE(TrovaVoce(c)->classe, "4") << c;

    // The captions the printout splits over two lines, found as the printout compares them.
    struct Didascalia {
        const char* sub;
        const char* denominazione;
    };
    for (const Didascalia& d :
         {Didascalia{"C", "TRATTAMENTO DI FINE RAPPORTO DI LAVORO SUBORDINATO"},
          Didascalia{"III", "ATTIVITA' FINANZIARIE CHE NON COSTITUISCONO IMMOBILIZZAZIONI"},
          Didascalia{"13", "Debiti verso Istituti di previdenza e di sicurezza sociale"},
          Didascalia{"1", "Conti d'ordine del sistema improprio beni altrui presso di noi"},
          Didascalia{"2", "Variazioni rimanenze prodotti in lavorazione, semilavorazione e finiti"},
          Didascalia{"11", "Variazioni rimanenze materie prime, sussidiarie,di consumo e merci"},
          Didascalia{"B", "COSTI DELLA PRODUZIONE"}}) {
        const bool trovata = std::any_of(Piano().begin(), Piano().end(), [&](const Voce& v) {
            // Both the short code and the caption must match on the same row, character by
            // character. Capitals, apostrophes and the missing space in "sussidiarie,di" are all
            // part of the match, so tidying a caption in the CSV breaks it.
            return v.sub == QLatin1String(d.sub) && v.denominazione == QString::fromUtf8(d.denominazione);
        });
        EXPECT_TRUE(trovata) << d.denominazione;
    }
}

TEST(PianoContiCee, FlagDiStampaCoerentiConIFormati) {
    for (const Voce& v : Piano()) {
        // Mandatory and optional exclude each other within a format.
        EXPECT_FALSE(v.cOb && v.cOp) << v.codice.toStdString();
        EXPECT_FALSE(v.aOb && v.aOp) << v.codice.toStdString();
        // In the full format the flags and the view agree both ways: a row is shown exactly when
        // it is mandatory or optional.
        EXPECT_EQ(v.cOb || v.cOp, v.completo) << v.codice.toStdString();
        // In the abridged format the rule runs one way only. A print flag requires the row to be
        // in the view, but a row may be in the view with neither flag.
        EXPECT_TRUE(!(v.aOb || v.aOp) || v.abbreviato) << v.codice.toStdString();
        // The statements and their sections always print.
        if (v.totale() && v.livello <= 1) {
            // Checked only for totals of levels 0 and 1 that belong to the full format; a total
            // found only in the abridged one passes.
            EXPECT_TRUE(v.cOb || !v.completo) << v.codice.toStdString();
        }
    }
}

TEST(PianoContiCee, FormatoAbbreviatoRiconducibileAlleVociDelFormatoEsteso) {
    QSet<QString> bersagli;
    for (const Voce& v : Piano()) {
        if (v.abb.isEmpty()) continue;
        const Voce* a = TrovaVoce(v.abb);
        ASSERT_NE(a, nullptr) << v.codice.toStdString() << " -> " << v.abb.toStdString();
        EXPECT_TRUE(a->abbreviato) << v.abb.toStdString();
        // Collects only the targets of rows missing from the abridged view, since these are the
        // ones whose amounts must move to another row there.
        if (v.completo && !v.abbreviato) bersagli << v.abb;
        {
            if (v.abbreviato) {
                // A row present in the abridged format that names a target must name itself;
                // pointing elsewhere would send its amount to a second row.
                EXPECT_EQ(v.abb, v.codice) << v.codice.toStdString();
            }
        }
    }
    for (const Voce& v : Piano()) {
        // Rows found only in the abridged format need a full-format row that leads to them. Those
        // ending in .98 and .99 are exempt from having such a source.
        if (!v.abbreviato || v.completo || v.codice.endsWith(".98") || v.codice.endsWith(".99")) continue;
        {
            EXPECT_TRUE(bersagli.contains(v.codice))
                << v.codice.toStdString() << " non riceve voci del formato esteso";
        }
    }
    // The month split: only the detail rows of receivables and payables, never the derived rows.
    for (const Voce& v : Piano()) {
        if (v.mesi.isEmpty()) continue;
        { EXPECT_TRUE(v.completo && !v.abbreviato && !v.totale()) << v.codice.toStdString(); }
        EXPECT_TRUE(v.codice.startsWith("AT.C.II.") || v.codice.startsWith("PA.D.") ||
                    v.codice.startsWith("AT.B.III.02."))
            << v.codice.toStdString();
        // The split letter must repeat the end of the code: a row marked "a" ends in ".a". The
        // pair test relies on this when it cuts two characters to find the parent.
        EXPECT_TRUE(v.codice.endsWith(u'.' + v.mesi)) << v.codice.toStdString();
    }
}

TEST(PianoContiCee, ElementiXbrlUniciEBenFormati) {
    // The pattern wants the prefix, a capital and at least one more letter or digit, so spaces,
    // hyphens and accented letters are refused.
    static const QRegularExpression forma(QStringLiteral("^itcc-ci:[A-Z][A-Za-z0-9]+$"));
    QHash<QString, QString> visti;
    int conElemento = 0;
    for (const Voce& v : Piano()) {
        if (v.xbrl.isEmpty()) continue;
        ++conElemento;
        EXPECT_TRUE(forma.match(v.xbrl).hasMatch()) << v.codice.toStdString();
        EXPECT_FALSE(visti.contains(v.xbrl)) << v.xbrl.toStdString() << " in " << v.codice.toStdString()
                                             << " e " << visti.value(v.xbrl).toStdString();
        visti[v.xbrl] = v.codice;
    }
    // Rows without an element are skipped above, so this floor keeps the test from passing on a
    // chart whose element column has been emptied.
    EXPECT_GT(conElemento, 100);
    // Facts the writer computes itself never stand on a row, or they would be written twice.
    for (const char* calcolato : {"itcc-ci:DifferenzaValoreCostiProduzione",
                                  "itcc-ci:ProventiOneriFinanziariInteressiAltriOneriFinanziariAltri",
                                  "itcc-ci:ValoreProduzioneAltriRicaviProventiAltri"})
        EXPECT_FALSE(visti.contains(QString::fromLatin1(calcolato))) << calcolato;
    // These rows must be blank because the facts they belong to are computed from several rows. An
    // element on one of them would file a part as if it were the whole.
    for (const char* c : {"EC.C.17.d", "EC.C.17.e", "EC.C.17.f", "EC.C.17.g", "EC.A.05.a", "EC.A.05.c"})
        EXPECT_TRUE(TrovaVoce(c)->xbrl.isEmpty()) << c;
    EXPECT_EQ(TrovaVoce("PA.A.XX2")->xbrl,
              "itcc-ci:PatrimonioNettoUtilePerditaEsercizioCoperturaParzialePerditaEsercizio");
    EXPECT_EQ(TrovaVoce("AT.B.III")->xbrl, "itcc-ci:TotaleImmobilizzazioniFinanziarie");
}

// The receivables and payables split by due date are reported in the full format in pairs: both
// halves carry an element, the two names differ only in "Entro"/"Oltre", and the item they split
// carries the total of the same stem ("...VersoClienti" -> "...VersoClientiTotaleCreditiVersoClienti").
TEST(PianoContiCee, ElementiXbrlDelleScadenzeInCoppiaConIlTotaleDellaVoce) {
    const QString entro = QStringLiteral("EsigibiliEntroEsercizioSuccessivo");
    const QString oltre = QStringLiteral("EsigibiliOltreEsercizioSuccessivo");
    int coppie = 0;
    for (const Voce& v : Piano()) {
        if (v.mesi != u"a") continue;
        // Cutting the last two characters turns AT.C.II.07.a into AT.C.II.07, the item being
        // split; adding ".b" to that gives the other half.
        const QString voce = v.codice.chopped(2);
        const Voce* b = TrovaVoce(voce + QStringLiteral(".b"));
        const Voce* padre = TrovaVoce(voce);
        // Both pointers are used below, so a missing half or parent must end the test here.
        ASSERT_TRUE(b && padre) << v.codice.toStdString();
        ++coppie;
        ASSERT_TRUE(v.xbrl.endsWith(entro)) << v.codice.toStdString() << ": " << v.xbrl.toStdString();
        const QString tronco = v.xbrl.chopped(entro.size());
        EXPECT_EQ(b->xbrl, tronco + oltre) << b->codice.toStdString();
        const QString prefisso = tronco + QStringLiteral("Totale");
        // What follows "Totale" in the parent's name must be non-empty and must close the stem.
        // For a stem ending in CreditiVersoClienti, the parent continues with
        // TotaleCreditiVersoClienti, the remainder is CreditiVersoClienti, and the stem does end
        // with it.
        const QString totale = padre->xbrl.mid(prefisso.size());
        EXPECT_TRUE(padre->xbrl.startsWith(prefisso) && !totale.isEmpty() && tronco.endsWith(totale))
            << padre->codice.toStdString() << ": " << padre->xbrl.toStdString();
    }
    // The count is 4 + 7 + 14 = 25. It catches a pair that lost its split letter, which the loop
    // would simply skip.
    EXPECT_EQ(coppie, 25);  // B.III.2 a) to d), C.II 1) to 5) with 4-bis and 4-ter, D 1) to 14)
}

TEST(ImportiDemo, TotaliQuadraturaERigheDerivateInEntrambiGliAnni) {
    const Importi& d = Demo();
    // Equal sizes together with the presence of each chart code mean that the file has no extra
    // code, as long as the chart's own codes are unique.
    ASSERT_EQ(d.size(), Piano().size());
    for (const Voce& v : Piano()) ASSERT_TRUE(d.contains(v.codice)) << v.codice.toStdString();

    for (bool abbr : {false, true}) {
        // Each total stored in the file must equal the one recomputed from the leaves of the view.
        // A total shown in both views has to satisfy both, so the full and abridged leaves under
        // it must add up to the same amount.
        const auto tot = Totali(abbr, d);
        for (auto it = tot.begin(); it != tot.end(); ++it)
            for (int y = 0; y < 2; ++y)
                EXPECT_EQ(Testo(it.value()[y]), Testo(d.value(it.key())[y]))
                    << it.key().toStdString() << (abbr ? " abbreviato" : " esteso") << " anno " << y;
    }
    for (int y = 0; y < 2; ++y) {
        // Without this, a file full of zeros would satisfy each of the equalities that follow.
        EXPECT_FALSE(d["AT"][y].zero());
        EXPECT_EQ(Testo(d["AT"][y]), Testo(d["PA"][y]));
        EXPECT_EQ(Testo(d["PA.A.XX"][y]), Testo(d["E.23"][y]));
        EXPECT_FALSE(d["E.23"][y].zero());
    }
    // The derived rows of the abridged format, as the save of the full view writes them.
    for (int y = 0; y < 2; ++y) {
        // Four running sums per year: receivables by due date in positions 0 and 1, payables in 2
        // and 3. Letter "a" feeds the first of each pair and "b" the second; the derived rows must
        // hold the same sums.
        std::array<Valuta, 4> mesi{};
        for (const Voce& v : Piano()) {
            const Valuta a = d[v.codice][y];
            if (v.codice.startsWith("AT.C.II.") && v.mesi == u"a") mesi[0] += a;
            if (v.codice.startsWith("AT.C.II.") && v.mesi == u"b") mesi[1] += a;
            if (v.codice.startsWith("PA.D.") && v.mesi == u"a") mesi[2] += a;
            if (v.codice.startsWith("PA.D.") && v.mesi == u"b") mesi[3] += a;
        }
        EXPECT_EQ(Testo(d["AT.C.II.a"][y]), Testo(mesi[0]));
        EXPECT_EQ(Testo(d["AT.C.II.b"][y]), Testo(mesi[1]));
        EXPECT_EQ(Testo(d["PA.D.a"][y]), Testo(mesi[2]));
        EXPECT_EQ(Testo(d["PA.D.b"][y]), Testo(mesi[3]));
        // The .97 row adds the .98 and .99 amounts back to the section total: 70 in AT.B.I with 20
        // and 10 in the other two gives 100.
        EXPECT_EQ(Testo(d["AT.B.I.97"][y]), Testo(d["AT.B.I"][y] + d["AT.B.I.98"][y] + d["AT.B.I.99"][y]));
        EXPECT_EQ(Testo(d["AT.B.II.97"][y]),
                  Testo(d["AT.B.II"][y] + d["AT.B.II.98"][y] + d["AT.B.II.99"][y]));
        EXPECT_EQ(Testo(d["AT.B.III.97"][y]), Testo(d["AT.B.III"][y] + d["AT.B.III.99"][y]));
    }
}

TEST(Analisi, OgniSiglaDelPianoEsisteEdEAssegnataSoloAlleVociDiDettaglio) {
    QHash<QString, QSet<QString>> sigle;
    // Line codes are grouped by analysis because the same code can occur in more than one: CF is a
    // line of both FIN and FUNZ.
    for (const Riga& r : Righe(QStringLiteral("_DescrizioniAnalisi"))) sigle[r["Analisi"]] << r["Sigla"];
    for (const Voce& v : Piano()) {
        const std::array<std::pair<QString, QString>, 3> colonne{
            {{"FIN", v.fin}, {"FUNZ", v.funz}, {"ECO", v.eco}}};
        for (const auto& [analisi, sigla] : colonne) {
            if (sigla.isEmpty()) continue;
            {
                EXPECT_TRUE(sigle[analisi].contains(sigla))
                    << v.codice.toStdString() << ": " << sigla.toStdString();
            }
        }
        EXPECT_TRUE(v.varie.isEmpty() || v.varie == u"OP") << v.codice.toStdString();
        // Every stored amount counts once: totals and the derived rows carry no line code.
        const bool derivata =
            !v.completo && (v.codice.endsWith(".97") || v.codice.endsWith(".a") || v.codice.endsWith(".b"));
        if (v.totale() || derivata) {
            EXPECT_TRUE(v.fin.isEmpty() && v.funz.isEmpty() && v.eco.isEmpty() && v.varie.isEmpty())
                << v.codice.toStdString();
        }
        // Every leaf of the full balance sheet and income statement is classified.
        if (!v.totale() && v.completo && (v.codice.startsWith("AT") || v.codice.startsWith("PA"))) {
            // A leaf without a code would drop out of the reclassified sums without any error and
            // leave them out of balance.
            EXPECT_TRUE(!v.fin.isEmpty() && !v.funz.isEmpty()) << v.codice.toStdString();
        }
        if (!v.totale() && v.completo && (v.codice.startsWith("EC") || v.codice.startsWith("E."))) {
            EXPECT_FALSE(v.eco.isEmpty()) << v.codice.toStdString();
        }
    }
}

TEST(Analisi, ProspettiRiclassificatiDelDemoQuadranoComeIlBilancio) {
    // Sums by line code over the stored amounts, as the statements and the ratios read them.
    auto somma = [](QString Voce::*colonna, const QString& sigla, int y) {
        Valuta s;
        for (const Voce& v : Piano())
            if (v.*colonna == sigla) s += Demo().value(v.codice)[y];
        return s;
    };
    for (int y = 0; y < 2; ++y) {
        auto fin = [&](const char* s) { return somma(&Voce::fin, QString::fromLatin1(s), y); };
        auto funz = [&](const char* s) { return somma(&Voce::funz, QString::fromLatin1(s), y); };
        auto eco = [&](const char* s) { return somma(&Voce::eco, QString::fromLatin1(s), y); };
        const Valuta imatCs = fin("I-MAT-FA") + fin("I-MAT-NE");
        // Subtracting I-MAT-FA from a sum that contains it leaves I-MAT-NE, so fixed assets count
        // tangible items net. With 30 and 100 the sum is 130 and the net part is 100 again.
        const Valuta af = fin("I-IMM") + (imatCs - fin("I-MAT-FA")) + fin("I-FIN");
        const Valuta ci = af + fin("M") + fin("LD") + fin("LI");
        const Valuta cf =
            fin("MP-R") + fin("MP-CS") + fin("PCONSNF") + fin("PCONSF") + fin("PCORRNF") + fin("PCORRF");
        const Valuta totale = Demo().value("AT")[y];
        // Uses of capital and, on the next line, its sources must each reach the total assets.
        // Comparing both with the balance sheet, not just with each other, also catches an amount
        // missing from both sides.
        EXPECT_EQ(Testo(ci), Testo(totale)) << "anno " << y;
        EXPECT_EQ(Testo(cf), Testo(totale)) << "anno " << y;
        EXPECT_EQ(Testo(fin("MP-R") + fin("MP-CS")), Testo(Demo().value("PA.A")[y]));
        EXPECT_EQ(Testo(fin("I-MAT-FA")),
                  Testo(Demo().value("AT.B.II.98")[y] + Demo().value("AT.B.II.99")[y]));

        const Valuta cin = funz("CIO") - funz("PO") + funz("IE-O");
        // Net invested capital, operating assets less operating liabilities plus the IE-O line,
        // must equal debt plus equity. A leaf with a wrong FUNZ code shifts one side only and
        // fails here.
        EXPECT_EQ(Testo(cin), Testo(funz("DF") + funz("MP"))) << "anno " << y;
        EXPECT_EQ(Testo(funz("MP")), Testo(Demo().value("PA.A")[y]));

        const Valuta ro = eco("PI") + eco("RA") + eco("RV") - (eco("COE") + eco("CM")) - eco("CP") -
                          (eco("ACC") + eco("AMM"));
        // Continues from the operating result to the net one. PS is added and OS subtracted, while
        // OEC and PEC are both added as stored, so their amounts must already carry the right
        // sign.
        const Valuta rn = ro + eco("OEC") + eco("PEC") + (eco("PS") - eco("OS")) - eco("OF") - eco("I");
        EXPECT_EQ(Testo(rn), Testo(Demo().value("E.23")[y])) << "anno " << y;
        EXPECT_EQ(Testo(eco("PI") + eco("RA") + eco("RV")), Testo(Demo().value("EC.A")[y]));
        EXPECT_EQ(Testo(eco("OF")), Testo(Demo().value("EC.C.17")[y]));
        // The OP code enters none of the equalities above, so a missing assignment would show only
        // here.
        EXPECT_FALSE(somma(&Voce::varie, "OP", y).zero());
    }
}

TEST(Analisi, RigheDeiTreProspettiNellOrdineCheIPercentualiRichiedono) {
    QMap<QString, QList<Riga>> perAnalisi;
    for (const Riga& r : Righe(QStringLiteral("_DescrizioniAnalisi"))) perAnalisi[r["Analisi"]] << r;
    // The tests below speak of positions, so rows are first ordered by Sequenza as a number; as
    // text, 1000 would come before 200.
    for (auto& righe : perAnalisi)
        std::sort(righe.begin(), righe.end(), [](const Riga& a, const Riga& b) {
            return a["Sequenza"].toLong() < b["Sequenza"].toLong();
        });
    // Returns the place of a line in its sorted statement, or -1 when the code is absent. Callers
    // that index with the result must check it first.
    auto posizione = [&](const QString& analisi, const char* sigla) {
        const QList<Riga>& r = perAnalisi[analisi];
        for (int i = 0; i < r.size(); ++i)
            if (r[i]["Sigla"] == QLatin1String(sigla)) return i;
        return -1;
    };
    // A null first or second heading means the statement has no such row to check, as with ECO.
    // The totals and the summed lines are listed apart because their row type must differ.
    struct Prospetto {
        QString analisi;
        QStringList totali, sommate;
        const char *primo, *base1, *secondo;
    };
    const QList<Prospetto> prospetti = {
        {"FIN",
         {"I-MAT-CS", "I-MAT", "AF", "AC", "CI", "MP", "PCONS", "PCORR", "CF"},
         {"I-MAT-FA", "I-MAT-NE", "I-IMM", "I-FIN", "M", "LD", "LI", "MP-R", "MP-CS", "PCONSNF", "PCONSF",
          "PCORRNF", "PCORRF"},
         "FIN1",
         "CI",
         "FIN2"},
        {"FUNZ", {"CION", "CIN", "CF"}, {"CIO", "PO", "IE-O", "DF", "MP"}, "FUNZ1", "CIN", "FUNZ2"},
        {"ECO",
         {"VP", "ECO1", "VA", "MOL", "ECO2", "RO", "ECO3", "ROGP", "RS", "RGP", "ECO4", "RL", "RN"},
         {"PI", "RA", "RV", "COE", "CM", "CP", "ACC", "AMM", "OEC", "PEC", "OS", "PS", "OF", "I"},
         nullptr,
         "ECO1",
         nullptr},
    };
    for (const Prospetto& p : prospetti) {
        for (const QString& s : p.totali + p.sommate) {
            const int i = posizione(p.analisi, s.toLatin1().constData());
            ASSERT_GE(i, 0) << p.analisi.toStdString() << " " << s.toStdString();
            // Works in both directions: a listed total must have type M and a summed line must
            // not.
            EXPECT_EQ(perAnalisi[p.analisi][i]["Tipo"] == u"M", p.totali.contains(s)) << s.toStdString();
        }
        if (p.primo) {
            EXPECT_EQ(posizione(p.analisi, p.primo), 0) << p.primo;
        }
        if (p.secondo) {
            // The second heading must follow directly after the line that serves as the base of
            // the first part, so FIN2 comes right after CI.
            EXPECT_EQ(posizione(p.analisi, p.secondo), posizione(p.analisi, p.base1) + 1) << p.secondo;
        }
    }
    // The income statement's percentages: the lines before ECO1 get them, the ones from ECO1 on are blank.
    for (const Riga& r : perAnalisi["ECO"]) {
        const bool primaDiEco1 = perAnalisi["ECO"].indexOf(r) < posizione("ECO", "ECO1");
        // Ties the numeric threshold to the position of ECO1: lines before it must have a Sequenza
        // below 3050, ECO1 and those after it 3050 or more. Renumbering the rows must keep both
        // sides of this limit.
        EXPECT_EQ(r["Sequenza"].toLong() < 3050, primaDiEco1) << r["Sigla"].toStdString();
    }
}

TEST(IndiciBilancio, OgniIndiceCalcolatoEsisteNelSuoGruppoSottoUnTitolo) {
    // Each pair is a ratio's code and the group it must belong to. Codes are matched with their
    // exact capitals, so "Roe" and "ROE" are different.
    const QList<std::pair<const char*, int>> indici = {
        {"RIGI", 1},        {"ELA", 1},        {"DISPMAG", 1},    {"LIQTOT", 1},   {"AUTO", 1},
        {"INDEB", 1},       {"INDEBMLT", 1},   {"INDEBBT", 1},    {"PROCAP", 2},   {"QuoPriStru", 2},
        {"MarPriStru", 2},  {"QuoSecStru", 2}, {"MarSecStru", 2}, {"GradAmmo", 2}, {"QuoIndeb", 2},
        {"QuoIndebFin", 2}, {"CopCap", 2},     {"PatNetto", 2},   {"QuoDisp", 3},  {"MarDisp", 3},
        {"QuoTes", 3},      {"MarTes", 3},     {"PosFinBT", 3},   {"IncOner1", 3}, {"IncOner2", 3},
        {"Roe", 4},         {"RoeLordo", 4},   {"RoeNorm", 4},    {"Roi", 4},      {"Rona", 4},
        {"RonaNorm", 4},    {"Ross", 4},       {"ProdCap", 4},    {"ProdCap2", 4}, {"CostoFin", 4}};
    const QList<Riga> righe = Righe(QStringLiteral("_IndiciBilancio"));
    for (const auto& [sigla, gruppo] : indici) {
        const auto it =
            std::find_if(righe.begin(), righe.end(), [&](const Riga& r) { return r["Sigla"] == sigla; });
        // Stops before the iterator is used, since a missing ratio leaves it at the end of the
        // list.
        ASSERT_NE(it, righe.end()) << sigla;
        EXPECT_EQ((*it)["Tipo"].toInt(), gruppo) << sigla;
        EXPECT_EQ((*it)["Livello"], "2") << sigla;
        EXPECT_FALSE((*it)["Descrizione"].isEmpty() || (*it)["DescrizioneFormula"].isEmpty()) << sigla;
    }
    for (int gruppo = 1; gruppo <= 4; ++gruppo) {
        QList<Riga> g;
        for (const Riga& r : righe)
            if (r["Tipo"].toInt() == gruppo) g << r;
        std::sort(g.begin(), g.end(), [](const Riga& a, const Riga& b) {
            return a["Sequenza"].toLong() < b["Sequenza"].toLong();
        });
        // An empty group has no first row to read, so the test must stop here before looking for
        // the heading.
        ASSERT_FALSE(g.isEmpty());
        EXPECT_EQ(g.first()["Livello"], "1") << "gruppo " << gruppo;  // the heading comes first
    }
}

TEST(Macro, LeMacroCheLaNotaEIRegistriNominanoEIProspettiDelPiano) {
    QHash<QString, Riga> macro;
    // Keyed by macro code, so of two rows with the same code only the later would remain; the
    // rejection of duplicates is tested on the loader itself.
    for (const Riga& r : Righe(QStringLiteral("_Macro"))) macro[r["CodiceMacro"]] = r;
    for (const char* c :
         {"Bilancio", "Partecipazioni", "Soci", "BeniInLeasing", "PROSPETTO", "/1", "/2", "/3"})
        EXPECT_TRUE(macro.contains(QString::fromLatin1(c))) << c;
    for (const char* c : {"Bilancio", "Partecipazioni", "Soci", "BeniInLeasing"}) {
        EXPECT_EQ(macro[c]["CodiceInterno"], "TAB_") << c;
        EXPECT_EQ(macro[c]["FlagProspetto"], "N") << c;  // written by their own windows, never generated
    }
    for (const char* c : {"/1", "/2", "/3"}) EXPECT_EQ(macro[c]["CodiceInterno"], "CEE_") << c;
    // The internal code holds the first four characters of the name and the macro code the rest,
    // so "INIZ" and "IODOCUMENTO" join into INIZIODOCUMENTO.
    EXPECT_EQ(macro["IODOCUMENTO"]["CodiceInterno"] + "IODOCUMENTO", "INIZIODOCUMENTO");
    // Company macros: the four key characters of the expansion.
    for (const char* k :
         {"0102", "0104", "0106", "0108", "0110", "0120", "0125", "0130", "0131", "0132", "0140", "0150",
          "0160", "0170", "0180", "0190", "0400", "0410", "0420", "0421", "0422", "0500", "0501", "0600"})
        EXPECT_TRUE(std::any_of(macro.begin(), macro.end(), [&](const Riga& r) {
            return r["CodiceInterno"] == k;
        })) << k;

    // The types whose schedule the program generates, a subset of the accepted types below. A
    // row's generate flag must be S for exactly these and N for the others, and a macro that is
    // not a schedule must have N too.
    const QSet<int> generati = {11, 21, 31, 41, 42, 51};
    const QSet<int> tipi = {11, 12, 21, 31, 32, 33, 41, 42, 51, 52};
    int prospetti = 0;
    for (const Riga& r : macro) {
        if (r["FlagProspetto"] != u"S") {
            EXPECT_EQ(r["FlagGeneraProspetto"], "N") << r["CodiceMacro"].toStdString();
            continue;
        }
        ++prospetti;
        const int tipo = r["TipoFunzione"].toInt();
        EXPECT_TRUE(tipi.contains(tipo)) << r["CodiceMacro"].toStdString();
        EXPECT_EQ(r["CodiceInterno"], "TAB_") << r["CodiceMacro"].toStdString();
        const int colonne = r["NumeroColonne"].toInt();
        EXPECT_TRUE(colonne >= 1 && colonne <= 4) << r["CodiceMacro"].toStdString();
        EXPECT_EQ(r["FlagGeneraProspetto"] == u"S", generati.contains(tipo))
            << r["CodiceMacro"].toStdString();
        // Generated and movement schedules list an item of the chart; type 42 needs its .a/.b rows.
        if (generati.contains(tipo) || tipo == 33) {
            const Voce* v = TrovaVoce(r["CodiceMacro"]);
            // The item found here supplies the level and code used below, so a macro naming no
            // chart item has to end the test first.
            ASSERT_NE(v, nullptr) << r["CodiceMacro"].toStdString();
            // Looks at the item's direct children in the full format, one level deeper, and wants
            // both due-date rows under each. Children that are themselves .a or .b rows are left
            // out, as they have no further split.
            if (tipo == 42)
                for (const Voce& f : Piano())
                    if (f.completo && f.livello == v->livello + 1 && f.codice.startsWith(v->codice + u'.') &&
                        !f.codice.endsWith(".a") && !f.codice.endsWith(".b")) {
                        EXPECT_NE(TrovaVoce(f.codice + ".a"), nullptr) << f.codice.toStdString();
                        EXPECT_NE(TrovaVoce(f.codice + ".b"), nullptr) << f.codice.toStdString();
                    }
        }
    }
    // Guards against a changed flag column that would make the loop skip the schedules and pass.
    EXPECT_GE(prospetti, 15);
}

TEST(Sorgenti, UnaRigaMalformataFermaLaGenerazioneConFileERiga) {
    struct Caso {
        const char* tabella;
        const char* riga;
        const char* atteso;
    };
    // Each case is one bad row and a fragment of the expected message. They cover field count,
    // number format, a reserved code, an open quote, a repeated key, text length, code pattern,
    // fixed code length, S or N flags and the allowed row types.
    const Caso casi[] = {
        {"TipoSede", "3;Magazzino;in più", "3 campi invece di 2"},
        {"TipoSede", "trecento;Magazzino", "Codice"},
        {"TipoSede", "255;Nessuno", "riservato"},
        {"TipoSede", "1;\"Indirizzo fiscale", "virgolette non chiuse"},
        {"TipoSede", "0;Doppione", "ripete la riga 2"},
        {"TipoMansione", "3;Un titolo di mansione molto più lungo dei cinquanta caratteri ammessi",
         "ne ammette 50"},
        {"Ateco2007", "0111;Cereali", "NN.NN.NN"},
        {"_Macro", "1;Prova;AB;Prova;0;0;N;N;N;N", "CodiceInterno"},
        {"_Macro", "1;Prova;TAB_;Prova;0;0;X;N;N;N", "atteso S o N"},
        {"_DescrizioniAnalisi", "FIN;XX;2;T;Prova;1", "Tipo"},
    };
    for (const Caso& c : casi) {
        // A new folder for each case, so no damaged file is left for the next one.
        CartellaProva cartella;
        const Tabella* t = TrovaTabella(QString::fromLatin1(c.tabella));
        ASSERT_NE(t, nullptr);
        QFile originale(kSorgenti + u'/' + t->fileSorgente);
        ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
        // Splitting on line breaks leaves an empty last item after the final one; the loop below
        // removes it so that the size is the true number of lines.
        QList<QByteArray> linee = originale.readAll().split('\n');
        while (!linee.isEmpty() && linee.last().isEmpty()) linee.removeLast();
        // The bad row replaces the third line, or follows the header when there is none.
        const int numero = linee.size() >= 3 ? 3 : 2;
        if (linee.size() >= 3)
            linee[2] = c.riga;
        else
            linee.append(c.riga);
        const QString percorso = cartella.scrivi(t->fileSorgente, linee.join('\n') + '\n');
        DatiTabella dati;
        QString errore;
        EXPECT_FALSE(LeggiTabella(*t, cartella.percorso(), &dati, &errore)) << c.riga;
        // The message must open with the full path and the line number, counted from 1 with the
        // header included, so that the faulty row can be found from the error alone.
        EXPECT_TRUE(errore.startsWith(QStringLiteral("%1:%2: ").arg(percorso).arg(numero)))
            << errore.toStdString();
        EXPECT_TRUE(errore.contains(QString::fromUtf8(c.atteso))) << errore.toStdString();
    }
    // A chart row with a sign other than 1 or -1, and a malformed element name.
    const Tabella* piano = TrovaTabella("_PianoContiCEE");
    QList<vb::Variante> valori;
    QString motivo;
    // The fields follow the chart's column order: position 5 is the SubCodice, 8 the sign and 20
    // the element name. A new column in the chart moves these positions.
    QStringList campi = {"0", "AT.Z", "",  "",  "1", "", "Prova", "", "2", "S", "N",
                         "N", "S",    "N", "N", "",  "", "",      "", "",  "",  ""};
    EXPECT_FALSE(ValoriRiga(*piano, campi, &valori, &motivo));
    EXPECT_TRUE(motivo.contains("Segno")) << motivo.toStdString();
    // The sign is corrected before the element name is damaged, so the second failure can come
    // only from the name, which has a small first letter and a space.
    campi[8] = "-1";
    campi[20] = "itcc-ci:totale attivo";
    EXPECT_FALSE(ValoriRiga(*piano, campi, &valori, &motivo));
    EXPECT_TRUE(motivo.contains("Xbrl")) << motivo.toStdString();
    campi[20] = "";
    EXPECT_TRUE(ValoriRiga(*piano, campi, &valori, &motivo)) << motivo.toStdString();
    // Read after the row has been accepted, when the values belong to a complete conversion.
    EXPECT_TRUE(valori[5].IsNull());  // an empty SubCodice is Null, as the captions expect
}

TEST(Sorgenti, UnaGenerazioneFallitaNonLasciaArchivio) {
    CartellaProva cartella;
    // Copies the complete set of sources, so the row added below is the only reason for the
    // generation to fail.
    for (const Tabella& t : Tabelle())
        ASSERT_TRUE(QFile::copy(kSorgenti + u'/' + t.fileSorgente, cartella.file(t.fileSorgente)));
    QFile macro(cartella.file("Macro.csv"));
    ASSERT_TRUE(macro.open(QIODevice::Append));
    // Repeats the macro code Bilancio under the other columns' valid values, which makes the key
    // the only thing wrong with the row.
    macro.write("7;Bilancio;TAB_;Doppia;0;0;N;N;N;N\n");
    // Closing flushes the added row to disk before the generator opens the file.
    macro.close();
    const QString destinazione = cartella.file("uscita/Tabelle.mdb");
    QString errore;
    EXPECT_FALSE(GeneraArchivio(cartella.percorso(), destinazione, "chiave", &errore));
    EXPECT_TRUE(errore.contains("Macro.csv:")) << errore.toStdString();
    EXPECT_TRUE(errore.contains("ripete")) << errore.toStdString();
    EXPECT_FALSE(QFile::exists(destinazione));
    // Hidden files are listed as well, so a temporary archive left beside the destination would be
    // noticed.
    EXPECT_TRUE(QDir(cartella.file("uscita")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ArchivioGenerato, SiApreConLaChiaveEContieneOgniTabellaERiga) {
    QString chiave, errore;
    // The key comes from the same default settings file as the program's, so the archive and the
    // settings cannot drift apart without failing here.
    ASSERT_TRUE(LeggiChiave(CORVANE_SOURCE_DIR "/resources/default-settings.conf", &chiave, &errore))
        << errore.toStdString();
    const QString archivio = QStringLiteral(CORVANE_BUILD_SHARE "/Tabelle.mdb");
    ASSERT_TRUE(QFile::exists(archivio));

    vb::Errore err(0, QString());
    EXPECT_EQ(db::Connessione::Apri(archivio, chiave + "x", &err),
              nullptr);  // encrypted: the wrong key fails
    db::ConnessionePtr cn = db::Connessione::Apri(archivio, chiave, &err);
    ASSERT_NE(cn, nullptr) << err.Description().toStdString();
    // Compares the archive with the sources table by table. Reading the sources again gives the
    // expected row count, so an archive built from older files fails when the number of rows has
    // changed.
    for (const Tabella& t : Tabelle()) {
        ASSERT_TRUE(cn->EsisteTabella(t.nome)) << t.nome.toStdString();
        DatiTabella dati;
        ASSERT_TRUE(LeggiTabella(t, kSorgenti, &dati, &errore)) << errore.toStdString();
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM ") + t.nome, cn);
        EXPECT_EQ(rs.RecordCount(), dati.valori.size()) << t.nome.toStdString();
        EXPECT_EQ(rs.FieldCount(), t.colonne.size()) << t.nome.toStdString();
    }
    db::Recordset rs;
    rs.Open("SELECT Sigla, Codice, Descrizione FROM Ateco2007 WHERE Sigla = ?", cn, db::adOpenStatic,
            db::adLockReadOnly, {vb::Variante("011110")});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value("Codice").testo(), "01.11.10");
    EXPECT_EQ(rs.Value("Descrizione").testo(), "Coltivazione di cereali (escluso il riso)");
    rs.Close();
    rs.Open("SELECT SubCodice, Completo, Segno, Xbrl FROM _PianoContiCEE WHERE CodiceCEE = 'EC.C.17.d'", cn);
    ASSERT_FALSE(rs.Eof());
    // One row checks each kind of conversion: empty text to Null, text kept as it is, S to true
    // and "-1" to a negative number.
    EXPECT_TRUE(rs.Value("Xbrl").IsNull());
    EXPECT_EQ(rs.Value("SubCodice").testo(), "d");
    EXPECT_TRUE(rs.Value("Completo").CBool());
    EXPECT_EQ(rs.Value("Segno").CLng(), -1);
    rs.Close();
    rs.Open("SELECT ID, CodiceMacro, PresenzaRighe, ProspettoRtf FROM _Macro ORDER BY ID", cn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value("ID").CLng(), 1);  // the counter numbers the macros in file order
    EXPECT_FALSE(rs.Value("PresenzaRighe").CBool());
    EXPECT_TRUE(rs.Value("ProspettoRtf").IsNull());
}

// Every element of the chart is one of the taxonomy's (itcc-ci 2011-01-04, list in this folder)
// and a monetary item of the period its statement files: balance sheet and memorandum accounts at
// an instant, income statement, taxes and result over the year. The rows left without an element
// are the ones the taxonomy gives no fact of their own.
TEST(PianoContiCee, ElementiXbrlDellaTassonomia) {
    QFile f(QStringLiteral(CORVANE_SOURCE_DIR "/tests/resources/itcc-ci-2011-01-04-elementi.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    struct Elemento {
        QString periodo, tipo;
    };
    QHash<QString, Elemento> tassonomia;
    const QStringList righe = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (int i = 1; i < righe.size(); ++i) {
        const QStringList c = righe[i].trimmed().split(u';');
        // The third and fifth columns are used below, so a line with another number of fields must
        // stop the test.
        ASSERT_EQ(c.size(), 5) << righe[i].toStdString();
        tassonomia[c[0]] = {c[2], c[4]};
    }
    // An exact count shows a truncated or changed list at once, instead of as many separate
    // missing elements.
    ASSERT_EQ(tassonomia.size(), 422);
    QStringList senza;
    for (const Voce& v : Piano()) {
        if (v.xbrl.isEmpty()) {
            senza << v.codice;
            continue;
        }
        ASSERT_TRUE(tassonomia.contains(v.xbrl)) << v.codice.toStdString() << ": " << v.xbrl.toStdString();
        const Elemento& e = tassonomia[v.xbrl];
        const QString prefisso = v.codice.left(2);
        // The first two characters are enough: "AT", "PA" and "OR" mark amounts at a date, while
        // "EC" and "E." fall into the other branch and need a duration.
        const bool istante = prefisso == u"AT" || prefisso == u"PA" || prefisso == u"OR";
        EXPECT_EQ(e.periodo, istante ? u"instant" : u"duration") << v.codice.toStdString();
        EXPECT_EQ(e.tipo, u"monetaryItemType") << v.codice.toStdString();
    }
    // Computed facts (EC.A.05 a+c, EC.C.17 d..g), the abridged-only financial fixed assets, the
    // single detail of a total (PA.C.01 as PA.C, OR.2.01 as OR.2), rows the taxonomy splits
    // otherwise (OR.1.01, OR.1.02) and the income statement heading.
    EXPECT_EQ(senza,
              QStringList({"AT.B.III.97", "AT.B.III.99", "PA.C.01", "OR.1.01", "OR.1.02", "OR.2.01", "EC",
                           "EC.A.05.a", "EC.A.05.c", "EC.C.17.d", "EC.C.17.e", "EC.C.17.f", "EC.C.17.g"}));
    for (const char* c : {"AT.C.II.05", "AT.D.02", "PA.A.II", "EC.E"})
        EXPECT_TRUE(tassonomia.contains(TrovaVoce(c)->xbrl)) << c;
}
