/*
 * Turns the amounts of the balance components into ratios and writes them to the grid, one row per
 * line of IndiciBilancio. CalcolaIndici takes the components of the group, has them evaluated for
 * both years into a ValoriComponenti, then looks up the Sigla of each line in the constant table
 * and lets Calcola form value, text and formula. The rows are collected aside and handed to the
 * grid at the end, so a failed reading changes none of them. PreparaDettaglioIndice comes later,
 * on a row already loaded, and fills the development column that CalcolaIndici leaves empty.
 */
#include "analysis/CalcoloIndici.h"

#include "analysis/IconaDettagli.h"
#include "analysis/Quoziente.h"
#include "archive/qdGestioneTabelle.h"
#include "formframe/GrigliaDati.h"
#include "platform/db/Database.h"
#include "platform/vb/Formato.h"

#include <QColor>
#include <QFont>

namespace CalcoloIndici {

namespace {

using qdGriglia::Cella;

// Starts with sign +1; a term to be subtracted is written -T("AF") in the table, through the
// operator below.
Termine T(const char* simbolo) {
    return {1, QString::fromUtf8(simbolo)};
}
Termine operator-(Termine t) {
    t.segno = -t.segno;
    return t;
}

// One row per ratio: code, group, numerator, divisor, kind, detail components. The code must equal
// the Sigla of IndiciBilancio, case included, or the line stays without a ratio. A row of kind i
// leaves the divisor empty, because Calcola returns before reading it. Each symbol of a formula
// must also be in the component list of its group in Gruppi(): a missing one raises no error, it
// counts as 0.
std::vector<Indice> tabella() {
    const Tipo q = Tipo::Quoziente, p = Tipo::Percentuale, i = Tipo::Importo;
    const char* liq = ComponentiIndici::kLiquidita;
    return {
        {"RIGI", 1, {T("AF")}, {T("CI")}, q, {"AF", "CI"}},
        {"ELA", 1, {T("AC")}, {T("CI")}, q, {"AC", "CI"}},
        {"DISPMAG", 1, {T("M")}, {T("CI")}, q, {"M", "CI"}},
        {"LIQTOT", 1, {T(liq)}, {T("CI")}, q, {liq, "CI"}},
        {"AUTO", 1, {T("MP")}, {T("CF")}, q, {"MP", "CF"}},
        {"INDEB", 1, {T("PCONS"), T("PCORR")}, {T("CF")}, q, {"PCONS", "PCORR", "CF"}},
        {"INDEBMLT", 1, {T("PCONS")}, {T("CF")}, q, {"PCONS", "CF"}},
        {"INDEBBT", 1, {T("PCORR")}, {T("CF")}, q, {"PCORR", "CF"}},
        {"PROCAP", 2, {T("MP-R")}, {T("MP")}, q, {"MP-R", "MP"}},
        {"QuoPriStru", 2, {T("MP")}, {T("AF")}, q, {"MP", "AF"}},
        {"MarPriStru", 2, {T("MP"), -T("AF")}, {}, i, {"MP", "AF"}},
        {"QuoSecStru", 2, {T("MP"), T("PCONS")}, {T("AF")}, q, {"MP", "PCONS", "AF"}},
        {"MarSecStru", 2, {T("MP"), T("PCONS"), -T("AF")}, {}, i, {"MP", "PCONS", "AF"}},
        {"GradAmmo", 2, {T("I-MAT-FA")}, {T("I-MAT-CS")}, q, {"I-MAT-FA", "I-MAT-CS"}},
        {"QuoIndeb", 2, {T("PCONS"), T("PCORR")}, {T("MP")}, q, {"PCONS", "PCORR", "MP"}},
        {"QuoIndebFin", 2, {T("PCONSF"), T("PCORRF")}, {T("MP")}, q, {"PCONSF", "PCORRF", "MP"}},
        {"CopCap", 2, {T("MP-R")}, {T("MP")}, q, {"MP-R", "MP"}},
        {"PatNetto", 2, {T("MP"), -T("OP")}, {}, i, {"MP", "OP"}},
        {"QuoDisp", 3, {T("AC")}, {T("PCORR")}, q, {"AC", "PCORR"}},
        {"MarDisp", 3, {T("AC"), -T("PCORR")}, {}, i, {"AC", "PCORR"}},
        {"QuoTes", 3, {T(liq)}, {T("PCORR")}, q, {liq, "PCORR"}},
        {"MarTes", 3, {T(liq), -T("PCORR")}, {}, i, {liq, "PCORR"}},
        {"PosFinBT", 3, {T("LI"), -T("PCORRF")}, {}, i, {"LI", "PCORRF"}},
        {"IncOner1", 3, {T("OF")}, {T("RV")}, q, {"OF", "RV"}},
        {"IncOner2", 3, {T("OF")}, {T("VP"), T("PEC")}, q, {"OF", "VP", "PEC"}},
        {"Roe", 4, {T("RN")}, {T("MP")}, p, {"RN", "MP"}},
        {"RoeLordo", 4, {T("RL")}, {T("MP")}, p, {"RL", "MP"}},
        {"RoeNorm", 4, {T("RN"), T("RS")}, {T("MP")}, p, {"RN", "RS", "MP"}},
        {"Roi", 4, {T("RO")}, {T("CION")}, p, {"RO", "CION"}},
        {"Rona", 4, {T("RGP")}, {T("CIN")}, p, {"RGP", "CIN"}},
        {"RonaNorm", 4, {T("ROGP")}, {T("CIN")}, p, {"ROGP", "CIN"}},
        {"Ross", 4, {T("RO")}, {T("RV")}, p, {"RO", "RV"}},
        {"ProdCap", 4, {T("RV")}, {T("CION")}, q, {"RV", "CION"}},
        {"Rop", 4, {T("RO")}, {T("CION")}, p, {"RO", "CION"}},
        {"ProdCap2", 4, {T("VP")}, {T("CI")}, q, {"VP", "CI"}},
        {"CostoFin", 4, {T("OF")}, {T("DF")}, q, {"OF", "DF"}},
    };
}

// Signed sum starting from 0, so an empty list gives 0. For MarSecStru with MP 400, PCONS 300 and
// AF 600 it gives 400 + 300 - 600 = 100.
vb::Valuta somma(const std::vector<Termine>& termini, const ValoriComponenti& valori, bool anno) {
    vb::Valuta v;
    for (const Termine& t : termini) {
        const vb::Valuta x = valori.Valore(t.simbolo, anno);
        v = t.segno < 0 ? v - x : v + x;
    }
    return v;
}

// Writes the terms in the order in which somma adds them. The sign of the first term is not
// written, so a formula has to begin with an added term, as those of the table do, for the figures
// to match the value.
QString cifre(const std::vector<Termine>& termini, const ValoriComponenti& valori, bool anno) {
    QString r;
    for (size_t k = 0; k < termini.size(); ++k) {
        if (k > 0) r += termini[k].segno < 0 ? QStringLiteral(" - ") : QStringLiteral(" + ");
        r += vb::Format(valori.Valore(termini[k].simbolo, anno), QStringLiteral("#,##0"));
    }
    return r;
}

Cella cella(const QString& testo, int stile = qdGriglia::kSinistra) {
    Cella c;
    c.testo = testo;
    c.stile = stile;
    return c;
}

// The hash of roles is created at the first role, so a cell without font, colour or icon carries
// none. A second value for the same role replaces the first.
void ruolo(Cella& c, int r, const QVariant& v) {
    if (!c.ruoli) c.ruoli = std::make_unique<QHash<int, QVariant>>();
    c.ruoli->insert(r, v);
}

// Stores the number beside the text and flags it as set, since an amount of 0 alone could not be
// told from a cell without a value.
void valore(Cella& c, const vb::Valuta& v) {
    c.valore = v;
    c.conValore = true;
}

}  // namespace

// The titles are also the keys of TipoIndici, so changing one changes what callers must pass. The
// component list decides what CalcolaIndici evaluates, and through ColonneDi which code columns
// are queried; a ratio added to a group needs its symbols here too.
const std::vector<Gruppo>& Gruppi() {
    static const std::vector<Gruppo> g{
        {QStringLiteral("ComposizioneImpieghiFonti"),
         QStringLiteral("Composizione Impieghi e Fonti"),
         1,
         {"AF", "CI", "AC", "M", ComponentiIndici::kLiquidita, "MP", "PCONS", "PCORR", "CF", "MP-R"}},
        {QStringLiteral("Solidita"),
         QStringLiteral("Indici di Solidità"),
         2,
         {"MP", "AF", "PCONS", "PCORR", "PCORRF", "PCONSF", "MP-R", "I-MAT-FA", "I-MAT-CS", "OP"}},
        {QStringLiteral("EquilibrioFinanziario"),
         QStringLiteral("Equilibrio Finanziario"),
         3,
         {"AC", "PCORR", ComponentiIndici::kLiquidita, "LI", "PCORRF", "OF", "RV", "VP", "PEC"}},
        {QStringLiteral("Redditivita"),
         QStringLiteral("Indici di Redditività"),
         4,
         {"MP", "RV", "VP", "RN", "RL", "RS", "RO", "CIN", "CI", "RGP", "ROGP", "CION", "DF", "OF"}},
    };
    return g;
}

// The groups are numbered from 1, which leaves 0 free to mean that no title matched.
int TipoIndici(const QString& titolo) {
    for (const Gruppo& g : Gruppi())
        if (g.titolo == titolo) return g.numero;
    return 0;
}

const std::vector<Indice>& Tabella() {
    static const std::vector<Indice> t = tabella();
    return t;
}

// The pointer refers to the static table, which is never changed after it is built, so it stays
// valid and the caller must not delete it.
const Indice* Trova(const QString& codice) {
    for (const Indice& i : Tabella())
        if (i.codice == codice) return &i;
    return nullptr;
}

// Evaluates each component twice, for the current year (first) and the previous one (second). The
// source is used only during construction and no reference to it is kept, so the object may
// outlive it.
ValoriComponenti::ValoriComponenti(const QStringList& componenti, ComponentiIndici::Somme& somme) {
    for (const QString& c : componenti)
        valori_.insert(c,
                       {ComponentiIndici::Valore(c, true, somme), ComponentiIndici::Valore(c, false, somme)});
}

// A symbol outside the set given to the constructor yields 0 without a warning; used as a divisor,
// it makes the ratio vanish instead of showing a wrong figure.
vb::Valuta ValoriComponenti::Valore(const QString& simbolo, bool annoAttuale) const {
    const auto it = valori_.constFind(simbolo);
    if (it == valori_.constEnd()) return vb::Valuta();
    return annoAttuale ? it->first : it->second;
}

// An amount is just its signed terms. In a quotient a side is put in brackets when it has more
// than one term, so that the division reads correctly: QuoIndeb with PCONS 300, PCORR 200 and MP
// 400 gives "(300 + 200) / 400".
QString FormulaInCifre(const Indice& indice, const ValoriComponenti& valori, bool annoAttuale) {
    const QString numeratore = cifre(indice.numeratore, valori, annoAttuale);
    if (indice.tipo == Tipo::Importo) return numeratore;
    QString r = indice.numeratore.size() > 1 ? QStringLiteral("(") + numeratore + QStringLiteral(") / ")
                                             : numeratore + QStringLiteral(" / ");
    const QString divisore = cifre(indice.divisore, valori, annoAttuale);
    r += indice.divisore.size() > 1 ? QStringLiteral("(") + divisore + QStringLiteral(")") : divisore;
    if (indice.tipo == Tipo::Percentuale) r += QStringLiteral(" * 100");
    return r;
}

// The three kinds part here. An amount returns early and cannot fail; the other two need a
// quotient and give nothing when Quoziente gives none. With PCONS 300, PCORR 200 and MP 400,
// QuoIndeb is 500 / 400 = 1.25, while a percentage such as Roe with RN 50 and MP 400 is 12.5.
std::optional<Risultato> Calcola(const Indice& indice, const ValoriComponenti& valori, bool annoAttuale) {
    const vb::Valuta numeratore = somma(indice.numeratore, valori, annoAttuale);
    Risultato r;
    r.formula = FormulaInCifre(indice, valori, annoAttuale);
    if (indice.tipo == Tipo::Importo) {
        r.valore = numeratore;
        r.testo = vb::Format(numeratore, QStringLiteral("€ #,##0"));
        return r;
    }
    const vb::Valuta divisore = somma(indice.divisore, valori, annoAttuale);
    if (indice.tipo == Tipo::Quoziente) {
        const auto q = Quoziente::Esatto(numeratore, divisore);
        if (!q) return std::nullopt;
        // The rounded quotient is stored, so the value in the cell agrees with the three decimals
        // of its text.
        r.valore = ArrotondaIndice(*q);
        r.testo = FormattaIndice(*q);
    } else {
        const auto q = Quoziente::Percentuale(numeratore, divisore);
        if (!q) return std::nullopt;
        r.valore = *q;
        r.testo = vb::Format(*q, QStringLiteral("#,##0.00"));
    }
    return r;
}

// Rounds before formatting, so the text comes from the same number that ArrotondaIndice returns.
QString FormattaIndice(const vb::Valuta& valore) {
    return vb::Format(ArrotondaIndice(valore), QStringLiteral("#,##0.000"));
}

// For example 1.2345 becomes 1.235 and -1.2345 becomes -1.235.
vb::Valuta ArrotondaIndice(const vb::Valuta& valore) {
    return valore.arrotonda(3);
}

// The column count is set before the connection is tested, so it can change even when the result
// is false. Without a connection causa is left untouched; it is written only when a read raises an
// error.
bool CalcolaIndici(qdGriglia::ModelloGriglia& griglia, int gruppo, vb::Errore* causa) {
    if (griglia.columnCount() != kColonne) griglia.ImpostaColonne(kColonne);
    if (!qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbEsercizio"))) return false;
    // Stays empty for an unknown group number. No code column is then queried, and every component
    // counts as 0.
    QStringList insieme;
    for (const Gruppo& g : Gruppi())
        if (g.numero == gruppo) insieme = g.componenti;
    // Filled outside the grid, so that an error halfway through the lines leaves the rows on
    // screen complete.
    std::vector<std::vector<Cella>> righe;
    try {
        // The components of the group, for both years, before the lines are read.
        ComponentiIndici::SommeRaggruppate somme(ComponentiIndici::ColonneDi(insieme));
        // One set of sums serves all the lines and both years, so the number of sum queries does
        // not grow with the number of ratios.
        const ValoriComponenti valori(insieme, somme);
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM IndiciBilancio WHERE Tipo=? AND Livello>0 ORDER BY Sequenza"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                db::adLockBatchOptimistic, {vb::Variante(gruppo)});
        // The text of a year without a result, which covers both a line whose Sigla has no ratio
        // and a divisor of 0.
        const QString zero = vb::Format(vb::Valuta(), QStringLiteral("#,##0.00"));
        const int aCapo = qdGriglia::kSinistra | qdGriglia::kACapo | qdGriglia::kPuntiniFinali;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString sigla = rs.Value(QStringLiteral("Sigla")).testo();
            const vb::Variante campoLivello = rs.Value(QStringLiteral("Livello"));
            const long livello = campoLivello.IsNull() ? 0 : long(campoLivello.CLng());
            const vb::Variante campoTipo = rs.Value(QStringLiteral("Tipo"));
            const long tipo = campoTipo.IsNull() ? 0 : long(campoTipo.CLng());
            // Level 1 is a heading: bold, blue and with no figures shown. The query has already
            // left out level 0 and below.
            const bool intestazione = livello == 1;

            // The column constants count from 1 and the vector from 0, hence the - 1 at each
            // access.
            std::vector<Cella> r(kColonne);
            r[kSigla - 1] = cella(sigla);
            r[kDescrizione - 1] = cella(rs.Value(QStringLiteral("Descrizione")).testo(), aCapo);
            QFont font;
            font.setPointSize(8);
            font.setBold(intestazione);
            ruolo(r[kDescrizione - 1], Qt::FontRole, font);
            ruolo(r[kDescrizione - 1], Qt::ForegroundRole,
                  intestazione ? QColor(0, 0, 255) : QColor(0, 0, 0));
            r[kDescrizioneFormula - 1] = cella(rs.Value(QStringLiteral("DescrizioneFormula")).testo(), aCapo);
            for (int c : {kIndiceAttuale, kIndicePrecedente}) {
                // A heading shows an empty text but still carries the value 0, like an ordinary
                // line before its ratio is computed.
                r[c - 1] = cella(intestazione ? QString() : zero, qdGriglia::kDestra);
                valore(r[c - 1], vb::Valuta());
            }
            r[kToolTipAttuale - 1] = cella({});
            r[kToolTipPrecedente - 1] = cella({});
            if (const Indice* indice = Trova(sigla)) {
                // The years are independent: with a divisor of 0 only in the previous year, the
                // current one still gets its value and formula.
                for (bool anno : {true, false}) {
                    const auto risultato = Calcola(*indice, valori, anno);
                    if (!risultato) continue;  // a divisor of 0: the year keeps 0,00 and no formula
                    Cella& v = r[(anno ? kIndiceAttuale : kIndicePrecedente) - 1];
                    // The text of a heading stays empty even if its Sigla has a ratio; the value
                    // and the formula are stored all the same.
                    v.testo = intestazione ? QString() : risultato->testo;
                    valore(v, risultato->valore);
                    r[(anno ? kToolTipAttuale : kToolTipPrecedente) - 1].testo = risultato->formula;
                }
            }
            r[kTipo - 1] = cella(QString::number(tipo));
            valore(r[kTipo - 1], vb::Valuta::daIntero(tipo));
            r[kLivello - 1] = cella(QString::number(livello));
            valore(r[kLivello - 1], vb::Valuta::daIntero(livello));
            r[kIcona - 1] = cella({}, qdGriglia::kCentro);
            // Lines below the headings get the icon, together with the role that marks the cell as
            // showing it.
            if (livello > 1) {
                ruolo(r[kIcona - 1], Qt::DecorationRole, IconaDettagli::Immagine());
                ruolo(r[kIcona - 1], kRuoloIcona, true);
            }
            r[kCommento - 1] = cella(rs.Value(QStringLiteral("Commento")).testo());
            r[kNumeratore - 1] = cella(rs.Value(QStringLiteral("Numeratore")).testo());
            r[kDenominatore - 1] = cella(rs.Value(QStringLiteral("Denominatore")).testo());
            // Left empty because a development needs further queries; PreparaDettaglioIndice
            // writes it for one row at a time. Loading the group again clears it.
            r[kSviluppoCalcoli - 1] = cella({});
            righe.push_back(std::move(r));
        }
    } catch (const vb::Errore& e) {
        if (causa) *causa = e;
        return false;  // the lines or the amounts cannot be read: the grid keeps its rows
    }
    griglia.Carica(std::move(righe));
    return true;
}

// The row must be one that CalcolaIndici has loaded; an index outside 1 to rowCount is ignored.
// That the row really shows the given code is not checked, so the caller has to pass a matching
// pair. The source must cover the code columns of the ratio's components, since SommeRaggruppate
// gives 0 for a column it has not read.
void PreparaDettaglioIndice(qdGriglia::ModelloGriglia& griglia, long riga, const QString& codice,
                            ComponentiIndici::Somme& somme) {
    const Indice* indice = Trova(codice);
    if (!indice || riga < 1 || riga > griglia.rowCount()) return;
    QStringList sviluppi;
    for (const QString& c : indice->sviluppi) sviluppi << ComponentiIndici::Sviluppo(c, somme);
    griglia.ImpostaTesto(int(riga - 1), kSviluppoCalcoli - 1, sviluppi.join(QStringLiteral("<BR>")));
}

}  // namespace CalcoloIndici
