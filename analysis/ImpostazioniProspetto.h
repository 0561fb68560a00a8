#pragma once
// The settings of the three reclassified statements, which share one window design and one
// statement model (ProspettoRiclassificato): the balance sheet by financial criterion
// ("FIN"), by functional areas ("FUNZ") and the reclassified income statement ("ECO").
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// A total line: the sum of its operands, each added (+1) or subtracted (-1).
struct TotaleProspetto {
    QString codice;
    QList<QPair<int, QString>> operandi;
};

struct ImpostazioniProspetto {
    // Which loaded lines are blue with a bold description.
    enum class Evidenza { LivelloSotto2, TipoTotale };
    // The printed size of a line: 10 at level 1 or less (or exactly 1), 8 otherwise.
    enum class Corpo { LivelloFinoA1, LivelloUguale1 };

    QString finestra;                // the window's name ("frmStatoPatrimonialeFinanziario")
    QString analisi;                 // the Analisi of the reference lines
    QString colonnaSigla;            // the chart column of the line codes
    QString query;                   // the load query, as the statement gives it
    QStringList basi100;             // lines showing 100,00 when loaded
    QStringList intestazioni;        // the heading codes: lines showing their description alone
    QString codiceSecondoPassaggio;  // its row is remembered; the second pass starts after it
    QString basePrimo;               // base of the first percentage pass
    QString finePrimo;               // the pass stops before the first row carrying this code
    QString baseSecondo;             // base of the second pass; empty: none
    Evidenza evidenza = Evidenza::LivelloSotto2;
    bool sequenzaSenzaPercentuale = false;  // lines from Sequenza 3050 on show no percentage
    QList<TotaleProspetto> totali;          // in the order they are computed
    int limiteDettaglio = 0;                // pixels from the grid's left edge
    QString didascalia;                     // the window's caption (and the CSV file's name)
    QString titoloStampa;
    Corpo corpo = Corpo::LivelloFinoA1;
    QSize grigliaTwips;  // the grid as designed
    QSize areaTwips;     // the window's client area as designed
    // The account-detail window.
    QString finestraDettagli;
    QString prefissoDettagli;          // caption prefix
    QString didascaliaDettagli;        // caption held before loading
    QSize areaDettagliTwips;           // its client area
    bool fuocoElencoDettagli = false;  // the list (else "&Chiudi") has the focus at opening
    bool restringiCodice = false;      // "Codice" narrowed for 19 items or more

    // The font size of a printed line of that level.
    int DimensioneStampa(long livello) const;

    static const ImpostazioniProspetto& Finanziario();
    static const ImpostazioniProspetto& AreeFunzionali();
    static const ImpostazioniProspetto& ContoEconomico();
};
