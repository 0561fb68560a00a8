/*
 * Holds the fixed settings of the three reclassified statements: load query, totals, percentage
 * bases, captions and window sizes. Each accessor fills one static object on its first call and
 * returns the same reference from then on, and the detail window tells the statements apart by
 * that address. queryCarica and somma build the parts that share a pattern, so a statement is
 * described by its codes alone.
 */
#include "analysis/ImpostazioniProspetto.h"

namespace {

// The load query of a statement: the lines of the analysis in their order, each with the sums
// of the official amounts of the chart items carrying its code in the chart column.
QString queryCarica(const QString& colonna, const QString& analisi, bool sequenza) {
    // The right join keeps the lines of the analysis that no chart item feeds. Their amounts come
    // out null, because the IIF that turns null into 0 works inside the subquery, before the join.
    // SPACE(Livello*5) indents the description, 10 spaces at level 2, which is why readers of that
    // column trim it.
    return QStringLiteral(
               "SELECT Sigla, Livello, Tipo, %1(SPACE(Livello*5) & '' & Descrizione) AS Descri, a1.*  "
               "FROM (SELECT IIF(IsNull(SUM(ImportoAnnoAttuale)),0,SUM(ImportoAnnoAttuale)) AS "
               "AnnoAttuale,  IIF(IsNull(SUM(ImportoAnnoPrecedente)),0,SUM(ImportoAnnoPrecedente)) AS "
               "AnnoPrecedente, %2 FROM BilancioUfficiale LEFT JOIN PianoContiCee ON "
               "PianoContiCee.CodiceCee=BilancioUfficiale.codPianoContiCee GROUP BY %2 ) a1 RIGHT JOIN "
               "DescrizioniAnalisi ON DescrizioniAnalisi.Sigla=a1.%2 WHERE Analisi='%3' ORDER BY "
               "Sequenza")
        .arg(sequenza ? QStringLiteral("Sequenza, ") : QString(), colonna, analisi);
}

// Turns a list of codes into a total with signed operands. A leading minus means subtract and is
// removed, while hyphens further on belong to the code: "-I-MAT-FA" becomes -1 with "I-MAT-FA",
// and "I-MAT-FA" becomes +1 with the same code.
TotaleProspetto somma(const QString& codice, std::initializer_list<const char*> operandi) {
    TotaleProspetto t{codice, {}};
    for (const char* o : operandi) {
        const bool meno = *o == '-';
        t.operandi.append({meno ? -1 : 1, QString::fromUtf8(meno ? o + 1 : o)});
    }
    return t;
}

}  // namespace

// The two modes differ only below level 1: level 0 prints at 8 with LivelloUguale1 and at 10
// otherwise. Level 1 gives 10 and level 2 gives 8 in both.
int ImpostazioniProspetto::DimensioneStampa(long livello) const {
    if (corpo == Corpo::LivelloUguale1) return livello == 1 ? 10 : 8;
    return livello <= 1 ? 10 : 8;
}

const ImpostazioniProspetto& ImpostazioniProspetto::Finanziario() {
    static const ImpostazioniProspetto i = [] {
        ImpostazioniProspetto p;
        p.finestra = QStringLiteral("frmStatoPatrimonialeFinanziario");
        p.analisi = QStringLiteral("FIN");
        p.colonnaSigla = QStringLiteral("SiglaFin");
        // Built from colonnaSigla and analisi, so those two must be assigned first.
        p.query = queryCarica(p.colonnaSigla, p.analisi, false);
        p.basi100 = {QStringLiteral("CI"), QStringLiteral("CF")};
        p.intestazioni = {QStringLiteral("FIN1"), QStringLiteral("FIN2")};
        p.codiceSecondoPassaggio = QStringLiteral("FIN2");
        p.basePrimo = p.finePrimo = QStringLiteral("CI");
        p.baseSecondo = QStringLiteral("CF");
        p.evidenza = Evidenza::LivelloSotto2;
        // A total used by another is listed before it, so a pass in list order finds its operands
        // ready. With I-MAT-FA 30 and I-MAT-NE 70, I-MAT-CS is 100 and I-MAT is 100 - 30 = 70,
        // which then enters AF and, through it, CI. Keep this order when adding a total.
        p.totali = {somma("I-MAT-CS", {"I-MAT-FA", "I-MAT-NE"}),
                    somma("I-MAT", {"I-MAT-CS", "-I-MAT-FA"}),
                    somma("AF", {"I-IMM", "I-MAT", "I-FIN"}),
                    somma("AC", {"M", "LD", "LI"}),
                    somma("CI", {"AF", "AC"}),
                    somma("MP", {"MP-R", "MP-CS"}),
                    somma("PCONS", {"PCONSNF", "PCONSF"}),
                    somma("PCORR", {"PCORRNF", "PCORRF"}),
                    somma("CF", {"MP", "PCONS", "PCORR"})};
        // In pixels from the grid's left edge, as PuntatoreSopra compares it, whereas the sizes
        // below are in twips and are converted by the windows.
        p.limiteDettaglio = 610;
        p.didascalia = p.titoloStampa = QStringLiteral("Stato Patrimoniale Finanziario");
        p.grigliaTwips = QSize(9495, 5865);
        p.areaTwips = QSize(13230, 7815);
        p.finestraDettagli = QStringLiteral("frmStatoPatrimonialeFinanziarioDettagli");
        p.prefissoDettagli = QStringLiteral("Stato Patrimoniale Finanziario - ");
        p.didascaliaDettagli = QStringLiteral("Stato Patrimoniale Finanziario - Dettagli");
        p.areaDettagliTwips = QSize(11475, 5775);
        p.fuocoElencoDettagli = true;
        return p;
    }();
    return i;
}

const ImpostazioniProspetto& ImpostazioniProspetto::AreeFunzionali() {
    static const ImpostazioniProspetto i = [] {
        ImpostazioniProspetto p;
        p.finestra = QStringLiteral("frmStatoPatrimonialeAreeFunzionali");
        p.analisi = QStringLiteral("FUNZ");
        p.colonnaSigla = QStringLiteral("SiglaFunz");
        p.query = queryCarica(p.colonnaSigla, p.analisi, false);
        p.basi100 = {QStringLiteral("CIN"), QStringLiteral("CF")};
        p.intestazioni = {QStringLiteral("FUNZ1"), QStringLiteral("FUNZ2")};
        p.codiceSecondoPassaggio = QStringLiteral("FUNZ2");
        p.basePrimo = p.finePrimo = QStringLiteral("CIN");
        p.baseSecondo = QStringLiteral("CF");
        p.evidenza = Evidenza::TipoTotale;
        // With CIO 500 and PO 120, CION is 380; an IE-O of 40 then brings CIN to 420. CION has to
        // stay ahead of CIN, which uses it.
        p.totali = {somma("CION", {"CIO", "-PO"}), somma("CIN", {"CION", "IE-O"}), somma("CF", {"DF", "MP"})};
        p.limiteDettaglio = 620;
        p.didascalia = p.titoloStampa = QStringLiteral("Stato Patrimoniale per Aree Funzionali");
        p.grigliaTwips = QSize(9495, 5865);
        p.areaTwips = QSize(13230, 7815);
        p.finestraDettagli = QStringLiteral("frmStatoPatrimonialeAreeFunzionaliDettagli");
        p.prefissoDettagli = QStringLiteral("Stato Patrimoniale per Aree Funzionali - ");
        p.didascaliaDettagli = QStringLiteral("Stato Patrimoinale per Aree Funzionali - Dettagli");
        p.areaDettagliTwips = QSize(11445, 5760);
        p.restringiCodice = true;
        return p;
    }();
    return i;
}

const ImpostazioniProspetto& ImpostazioniProspetto::ContoEconomico() {
    static const ImpostazioniProspetto i = [] {
        ImpostazioniProspetto p;
        p.finestra = QStringLiteral("frmContoEconomicoRiclassificato");
        p.analisi = QStringLiteral("ECO");
        p.colonnaSigla = QStringLiteral("SiglaEco");
        // The true adds Sequenza to the selected columns, which the two balance sheets leave out.
        // All three queries are sorted by it in any case.
        p.query = queryCarica(p.colonnaSigla, p.analisi, true);
        p.basi100 = {QStringLiteral("VP")};
        // "ECO0" is the statement's title line ("CONTO ECONOMICO A VALORE AGGIUNTO"): it shows its
        // description alone, as the balance sheets' headings do, not amounts of 0.
        p.intestazioni = {QStringLiteral("ECO0")};
        // The balance sheets give basePrimo and finePrimo the same code; here they differ. No
        // second base or second-pass code is assigned for this statement.
        p.basePrimo = QStringLiteral("VP");
        p.finePrimo = QStringLiteral("ECO1");
        p.evidenza = Evidenza::TipoTotale;
        p.sequenzaSenzaPercentuale = true;
        // Costs are subtracted through the leading minus. With PI 900, RA 50 and RV 50, VP is
        // 1000; COE 400 and CM 200 make ECO1 600, so VA is 400, and a CP of 250 leaves MOL at 150.
        // Each result feeds the next down to RN, so the order matters here as well.
        p.totali = {
            somma("VP", {"PI", "RA", "RV"}), somma("ECO1", {"COE", "CM"}),  somma("VA", {"VP", "-ECO1"}),
            somma("MOL", {"VA", "-CP"}),     somma("ECO2", {"ACC", "AMM"}), somma("RO", {"MOL", "-ECO2"}),
            somma("ECO3", {"OEC", "PEC"}),   somma("ROGP", {"RO", "ECO3"}), somma("RS", {"PS", "-OS"}),
            somma("RGP", {"ROGP", "RS"}),    somma("ECO4", {"OF"}),         somma("RL", {"RGP", "-ECO4"}),
            somma("RN", {"RL", "-I"})};
        // Tied to the grid's width: this grid is 900 twips wider than Finanziario's, 60 pixels at
        // 15 twips each, and the limit rises by the same 60, from 610 to 670. A change to one
        // calls for a look at the other.
        p.limiteDettaglio = 670;
        p.didascalia = p.titoloStampa = QStringLiteral("Conto Economico Riclassificato");
        p.corpo = Corpo::LivelloUguale1;
        p.grigliaTwips = QSize(10395, 5865);
        p.areaTwips = QSize(14130, 7815);
        p.finestraDettagli = QStringLiteral("frmContoEconomicoRiclassificatoDettagli");
        p.prefissoDettagli = QStringLiteral("Conto Economico Riclassificato - ");
        p.didascaliaDettagli = QStringLiteral("Conto Economico Riclassificato - Dettagli");
        p.areaDettagliTwips = QSize(11445, 5775);
        return p;
    }();
    return i;
}
