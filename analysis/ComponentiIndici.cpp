/*
 * Evaluates the balance components by walking one table, where each row is a signed list of
 * operands: leaves, summed from the archive by line code, and other components, evaluated
 * recursively. Valore and Sviluppo both go through valoreOperando, so with the same source a
 * development shows the amounts the value is made of. The source decides when the archive is read:
 * SommeDirette queries at each request, SommeRaggruppate once in its constructor, for columns that
 * ColonneDi can work out beforehand. An unknown component counts as 0, while an unknown code
 * column raises error 5.
 */
#include "analysis/ComponentiIndici.h"

#include "analysis/DettagliConti.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/ImportiAnalisi.h"
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"

namespace ComponentiIndici {

namespace {

// The rows of the table: F("X") a leaf summed in the component's column, C("X") another
// component; a leading minus subtracts.
Operando F(const char* codice) {
    // The false marks a leaf. The same text may name both a leaf and a component: F("MP") in the
    // row MP is the line code summed in SiglaFunz, while C("MP") in the row CF is that whole
    // component.
    return {1, false, QString::fromUtf8(codice)};
}
Operando C(const char* codice) {
    return {1, true, QString::fromUtf8(codice)};
}
Operando operator-(Operando o) {
    o.segno = -o.segno;
    return o;
}

// These must match ColonneSigla letter for letter, since verificaColonna compares exactly.
const QString kFin = QStringLiteral("SiglaFin");
const QString kFunz = QStringLiteral("SiglaFunz");
const QString kEco = QStringLiteral("SiglaEco");
const QString kVarie = QStringLiteral("SiglaVarie");

// Each row holds code, column, operands of the value, rows of the development, heading and, for
// OP, the account list flag. A row with leaves needs their column: with an empty one the first sum
// raises error 5. Leaves of two columns cannot share a row; CF joins them through components
// instead. The component operands must never lead back to their own row, because Valore follows
// them without a check. Development rows carry no minus, as they show plain amounts.
std::vector<Componente> tabella() {
    const QString nessuna;
    return {
        {"AF",
         kFin,
         {F("I-IMM"), C("I-MAT-CS"), -F("I-MAT-FA"), F("I-FIN")},
         {F("I-IMM"), C("I-MAT-CS"), F("I-MAT-FA"), F("I-FIN")},
         "AF"},
        {"AC", kFin, {F("LI"), F("LD"), F("M")}, {F("M"), F("LD"), F("LI")}, "AC"},
        {"CI", nessuna, {C("AF"), C("AC")}, {C("AF"), C("AC")}, "CI"},
        {"M", kFin, {F("M")}, {F("M")}, "M"},
        {kLiquidita, kFin, {F("LI"), F("LD")}, {F("LD"), F("LI")}, ""},
        {"PCONS", kFin, {F("PCONSNF"), F("PCONSF")}, {F("PCONSF"), F("PCONSNF")}, "PCONS"},
        {"PCORR", kFin, {F("PCORRNF"), F("PCORRF")}, {F("PCORRF"), F("PCORRNF")}, "PCORR"},
        {"CF", nessuna, {C("MP"), C("PCONS"), C("PCORR")}, {C("MP"), C("PCONS"), C("PCORR")}, "CF"},
        {"MP-R", kFin, {F("MP-R")}, {F("MP-R")}, "MP-R"},
        {"I-MAT-FA", kFin, {F("I-MAT-FA")}, {F("I-MAT-FA")}, "I-MAT-FA"},
        {"I-MAT-CS", kFin, {F("I-MAT-FA"), F("I-MAT-NE")}, {F("I-MAT-NE"), F("I-MAT-FA")}, "I-MAT-CS"},
        {"PCONSF", kFin, {F("PCONSF")}, {F("PCONSF")}, "PCONS"},
        {"PCORRF", kFin, {F("PCORRF")}, {F("PCORRF")}, "PCORR"},
        {"LI", kFin, {F("LI")}, {F("LI")}, "LI"},
        {"OF", kEco, {F("OF")}, {F("OF")}, "OF"},
        {"RV", kEco, {F("RV")}, {F("RV")}, "RV"},
        {"VP", kEco, {F("PI"), F("RA"), F("RV")}, {F("RV"), F("RA"), F("PI")}, "VP"},
        {"PEC", kEco, {F("PEC")}, {F("PEC")}, "PEC"},
        {"MP", kFunz, {F("MP")}, {F("MP")}, "MP"},
        {"ECO1", kEco, {F("COE"), F("CM")}, {F("CM"), F("COE")}, "ECO1"},
        {"VA", nessuna, {C("VP"), -C("ECO1")}, {C("VP"), C("ECO1")}, "VA"},
        {"MOL", kEco, {C("VA"), -F("CP")}, {C("VA"), F("CP")}, "MOL"},
        {"ECO2", kEco, {F("ACC"), F("AMM")}, {F("AMM"), F("ACC")}, "ECO2"},
        {"RO", nessuna, {C("MOL"), -C("ECO2")}, {C("MOL"), C("ECO2")}, "RO"},
        {"ECO3", kEco, {F("OEC"), F("PEC")}, {F("PEC"), F("OEC")}, "ECO3"},
        {"ROGP", nessuna, {C("RO"), C("ECO3")}, {C("RO"), C("ECO3")}, "ROGP"},
        {"RS", kEco, {F("PS"), -F("OS")}, {F("PS"), F("OS")}, "RS"},
        {"RGP", nessuna, {C("ROGP"), C("RS")}, {C("ROGP"), C("RS")}, "RGP"},
        {"RL", nessuna, {C("RGP"), -C("OF")}, {C("RGP"), C("OF")}, "RL"},
        {"RN", kEco, {C("RL"), -F("I")}, {C("RL"), F("I")}, "RN"},
        {"CION", kFunz, {F("CIO"), -F("PO")}, {F("CIO"), F("PO")}, "CION"},
        {"CIN", kFunz, {C("CION"), F("IE-O")}, {C("CION"), F("IE-O")}, "CIN"},
        {"DF", kFunz, {F("DF")}, {F("DF")}, "DF"},
        {"OP", kVarie, {F("OP")}, {F("OP")}, "OP", true},
    };
}

// The column name is inserted into the SQL text, because a placeholder can bind a value but not a
// name. This check therefore has to come before each query that is built from it.
void verificaColonna(const QString& colonna) {
    if (!ColonneSigla().contains(colonna))
        throw vb::Errore(5, QStringLiteral("Colonna dei codici di analisi sconosciuta: %1").arg(colonna));
}

db::ConnessionePtr esercizio() {
    return qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"));
}

// SUM gives Null when a group holds no amount at all; that counts as 0 here.
vb::Valuta importo(const vb::Variante& v) {
    return v.IsNull() || v.IsEmpty() ? vb::Valuta() : v.CCur();
}

// Folding the case makes "AF" and "af" one key, "siglafin|af", as in the archive. The column is
// part of the key because the same code may occur in more than one column.
QString chiave(const QString& colonna, const QString& codice) {
    return (colonna + QLatin1Char('|') + codice).toCaseFolded();
}

// The amount of a development row or operand for one year.
vb::Valuta valoreOperando(const Componente& c, const Operando& o, bool anno, Somme& somme) {
    // A leaf is read in the column of the row that holds it, a component through its own row. The
    // sign is left to the caller: Valore applies it, Sviluppo does not.
    return o.componente ? Valore(o.codice, anno, somme) : somme.Somma(c.colonna, o.codice, anno);
}

}  // namespace

const std::vector<Componente>& Tabella() {
    static const std::vector<Componente> t = tabella();
    return t;
}

// The index is built at the first call and points into the static table, which stays unchanged, so
// the pointers remain valid. Unlike the codes in the sums, component codes are compared with their
// case.
const Componente* Trova(const QString& codice) {
    static const QHash<QString, const Componente*> indice = [] {
        QHash<QString, const Componente*> i;
        for (const Componente& c : Tabella()) i.insert(c.codice, &c);
        return i;
    }();
    return indice.value(codice, nullptr);
}

// Both years are read and one is returned, so asking for the two years of a leaf costs the queries
// twice. SommeRaggruppate avoids this.
vb::Valuta SommaPerSigla(const QString& colonna, const QString& codice, bool annoAttuale) {
    verificaColonna(colonna);
    db::Recordset rs;
    rs.Open(QStringLiteral(
                "SELECT IIF(IsNull(SUM(ImportoAnnoAttuale)),0,SUM(ImportoAnnoAttuale)) AS AnnoAttuale, "
                "IIF(IsNull(SUM(ImportoAnnoPrecedente)),0,SUM(ImportoAnnoPrecedente)) AS AnnoPrecedente, "
                "%1 FROM BilancioUfficiale LEFT JOIN PianoContiCee ON "
                "PianoContiCee.CodiceCee=BilancioUfficiale.codPianoContiCee WHERE %1=? GROUP BY %1")
                .arg(colonna),
            esercizio(), db::adOpenStatic, db::adLockBatchOptimistic, {vb::Variante(codice)});
    // A group the year holds without its details counts on its first detail row.
    const ImportiAnalisi::Importi a = ImportiAnalisi::PerSigla(esercizio(), colonna).value(codice);
    const vb::Valuta aggiunto = annoAttuale ? a.attuale : a.precedente;
    // No row means that no balance line carries the code; the amount of a group held without
    // details may still exist and has to be returned.
    if (rs.Eof()) return aggiunto;
    return importo(rs.Value(annoAttuale ? QStringLiteral("AnnoAttuale") : QStringLiteral("AnnoPrecedente"))) +
           aggiunto;
}

QString DescrizioneSigla(const QString& codice) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM DescrizioniAnalisi WHERE Sigla=?"), esercizio(), db::adOpenStatic,
            db::adLockBatchOptimistic, {vb::Variante(codice)});
    return rs.Eof() ? QString() : rs.Value(QStringLiteral("Descrizione")).testo();
}

// Escapes the caption itself, so callers must pass it as plain text; escaping it beforehand would
// show the entities on the page. The first amount is the current year, the second the previous
// one.
QString RigaSviluppo(const QString& didascalia, const vb::Valuta& attuale, const vb::Valuta& precedente) {
    const QString chiudi = QStringLiteral("</p>      </td>");
    const QString cella =
        QStringLiteral("      <td width=\"15%\" class=\"TestoNormale\">        <p align=\"right\">");
    const QString formato = QStringLiteral("#,##0");
    return QStringLiteral(
               "<div align=\"center\">  <center>  <table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
               "width=\"90%\">    <tr>      <td width=\"70%\" class=\"TestoTitolo\">        <p "
               "align=\"left\">") +
           didascalia.toHtmlEscaped() + chiudi + cella + vb::Format(attuale, formato) + chiudi + cella +
           vb::Format(precedente, formato) + chiudi + QStringLiteral("    </tr>  </table></div>");
}

// Codes and names go in unescaped, since RigaSviluppo takes care of that.
QString ElencoContiSigla(const QString& colonna, const QString& codice) {
    QString r;
    for (const DettagliConti::Voce& v : DettagliConti::Leggi(colonna, codice))
        r += RigaSviluppo(v.codice + QStringLiteral(" - ") + v.denominazione, v.attuale, v.precedente);
    return r;
}

// Nothing is remembered between calls: a leaf used by several components is queried again each
// time.
vb::Valuta SommeDirette::Somma(const QString& colonna, const QString& codice, bool annoAttuale) {
    return SommaPerSigla(colonna, codice, annoAttuale);
}

// After construction the archive is no longer needed, and later changes to it are not seen. An
// empty list reads nothing; it does not stand for the four default columns.
SommeRaggruppate::SommeRaggruppate(const QStringList& colonne) {
    for (const QString& colonna : colonne) {
        verificaColonna(colonna);
        db::Recordset rs;
        rs.Open(
            QStringLiteral("SELECT %1 AS Sigla, SUM(ImportoAnnoAttuale) AS AnnoAttuale, "
                           "SUM(ImportoAnnoPrecedente) AS AnnoPrecedente FROM BilancioUfficiale LEFT JOIN "
                           "PianoContiCee ON PianoContiCee.CodiceCee=BilancioUfficiale.codPianoContiCee "
                           "WHERE %1 IS NOT NULL GROUP BY %1")
                .arg(colonna),
            esercizio(), db::adOpenStatic, db::adLockReadOnly);
        // The grouped sums go in first, because insert replaces an existing entry and would wipe
        // out the additional amounts added below.
        for (; !rs.Eof(); rs.MoveNext())
            somme_.insert(chiave(colonna, rs.Value(0).testo()), {importo(rs.Value(1)), importo(rs.Value(2))});
        // A group the year holds without its details counts on its first detail row.
        const QHash<QString, ImportiAnalisi::Importi> aggiunti =
            ImportiAnalisi::PerSigla(esercizio(), colonna);
        for (auto a = aggiunti.cbegin(); a != aggiunti.cend(); ++a) {
            // The [] creates an entry of 0 when the code has no grouped sum, so an amount held
            // without details is not lost.
            auto& s = somme_[chiave(colonna, a.key())];
            s.first += a->attuale;
            s.second += a->precedente;
        }
    }
}

// A column that exists but was not read gives 0 just like an unknown code, so the list passed to
// the constructor must cover every component asked for later.
vb::Valuta SommeRaggruppate::Somma(const QString& colonna, const QString& codice, bool annoAttuale) {
    verificaColonna(colonna);
    const auto it = somme_.constFind(chiave(colonna, codice));
    if (it == somme_.constEnd()) return vb::Valuta();
    return annoAttuale ? it->first : it->second;
}

// Works through a queue that grows with the component operands. For CF it visits MP, PCONS and
// PCORR, finds SiglaFunz first and then SiglaFin, and returns them in chart order: SiglaFin,
// SiglaFunz. Only the operands of the value are followed, so a development row must not need a
// column that the value does not.
QStringList ColonneDi(const QStringList& componenti) {
    QStringList colonne, daVedere = componenti, visti;
    while (!daVedere.isEmpty()) {
        const QString codice = daVedere.takeFirst();
        const Componente* c = Trova(codice);
        // A component reached by several paths is expanded once, which also keeps the loop finite.
        if (!c || visti.contains(codice)) continue;
        visti << codice;
        for (const Operando& o : c->valore) {
            if (o.componente)
                daVedere << o.codice;
            else if (!colonne.contains(c->colonna))
                colonne << c->colonna;
        }
    }
    // In the order of the chart's columns.
    QStringList ordinate;
    for (const QString& colonna : ColonneSigla())
        if (colonne.contains(colonna)) ordinate << colonna;
    return ordinate;
}

// Recursive through valoreOperando. With I-IMM 10, I-MAT-FA 30, I-MAT-NE 70 and I-FIN 5, I-MAT-CS
// is 30 + 70 = 100 and AF is 10 + 100 - 30 + 5 = 85. Results are not stored, so a component used
// twice is computed twice.
vb::Valuta Valore(const QString& codice, bool annoAttuale, Somme& somme) {
    const Componente* c = Trova(codice);
    if (!c) return vb::Valuta();
    vb::Valuta v;
    for (const Operando& o : c->valore) {
        const vb::Valuta x = valoreOperando(*c, o, annoAttuale, somme);
        v = o.segno < 0 ? v - x : v + x;
    }
    return v;
}

// Reads the captions from the archive at each call, even when the sums are already in memory, so
// it needs the connection and can raise its errors.
QString Sviluppo(const QString& codice, Somme& somme) {
    const Componente* c = Trova(codice);
    if (!c) return QString();
    // The liquidity component has no line code to look up, so its empty heading selects the fixed
    // caption.
    const QString intestazione = c->intestazione.isEmpty() ? QString::fromUtf8(kDidascaliaLiquidita)
                                                           : DescrizioneSigla(c->intestazione);
    QString r = intestazione.toHtmlEscaped() + QStringLiteral("<BR>");
    // A component operand takes its caption from DescrizioniAnalisi by its own code, just like a
    // leaf; without a description the row keeps its amounts under an empty caption.
    for (const Operando& o : c->sviluppo)
        r += RigaSviluppo(DescrizioneSigla(o.codice), valoreOperando(*c, o, true, somme),
                          valoreOperando(*c, o, false, somme));
    // The component's own code is used as the line code here, so the flag suits a component named
    // like its leaf, as OP is.
    if (c->elencoConti) r += ElencoContiSigla(c->colonna, c->codice);
    return r;
}

}  // namespace ComponentiIndici
