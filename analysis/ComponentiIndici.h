#pragma once
// The 34 components of the ratios: amounts of the fiscal year in line, for the current or the
// previous year, summed from the official balance (BilancioUfficiale) by the line codes that
// the four code columns of the chart (PianoContiCee) give its items, or sums and differences
// of such sums and of other components. Each component also has its calculation
// development, an HTML fragment naming it and listing its operands with their amounts for
// both years, shown on the ratio detail page.
//
// The components are one table (Tabella) with one evaluator (Valore) and one development
// builder (Sviluppo). They read the year archive "dbEsercizio" and keep nothing: the sums
// come from a source (Somme) made for one computation, either one query per sum
// (SommaPerSigla) or one grouped query per code column read once (SommeRaggruppate).
#include "platform/vb/Valuta.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace ComponentiIndici {

// The four code columns of the chart.
inline const QStringList& ColonneSigla() {
    static const QStringList c{QStringLiteral("SiglaFin"), QStringLiteral("SiglaFunz"),
                               QStringLiteral("SiglaEco"), QStringLiteral("SiglaVarie")};
    return c;
}
// The code of the liquidity component, which has no line code of its own, and its caption.
inline constexpr const char* kLiquidita = "LIQ";
inline constexpr const char* kDidascaliaLiquidita = "Liquidità";

// An operand: a leaf (a line code, summed in the component's code column) or another
// component; added (+1) or subtracted (-1).
struct Operando {
    int segno = 1;
    bool componente = false;
    QString codice;
};

struct Componente {
    QString codice;   // the component's code (kLiquidita for the liquidity component)
    QString colonna;  // the code column of its leaves; empty when it has none
    std::vector<Operando> valore;
    std::vector<Operando> sviluppo;  // the rows of its development, in order
    QString intestazione;            // the line code heading its development; empty: "Liquidità"
    bool elencoConti = false;        // its development ends with the account list of its code
};

// The table, and one of its components (nullptr for a code outside it).
const std::vector<Componente>& Tabella();
const Componente* Trova(const QString& codice);

// SommaPerSigla: the sum for the year of the official amounts of the chart items whose column
// (one of ColonneSigla) equals the code; 0 when there is none. One query per call, the code
// bound. Raises the engine's error when the year archive cannot be read, and error 5 for a
// column that is not a code column.
vb::Valuta SommaPerSigla(const QString& colonna, const QString& codice, bool annoAttuale);
// DescrizioneSigla: the caption of the line code in DescrizioniAnalisi (the first row found),
// or an empty text.
QString DescrizioneSigla(const QString& codice);
// RigaSviluppo: one HTML row of a development: the caption (HTML-escaped) and the two amounts
// "#,##0".
QString RigaSviluppo(const QString& didascalia, const vb::Valuta& attuale, const vb::Valuta& precedente);
// ElencoContiSigla: one development row per chart item carrying the code in the column
// (trimmed), "code - name" with its two amounts (0 without amounts), in the order of Classe
// and CodiceCee; an empty text when none does.
QString ElencoContiSigla(const QString& colonna, const QString& codice);

// Where the sums of the leaves come from.
class Somme {
  public:
    virtual ~Somme() = default;
    virtual vb::Valuta Somma(const QString& colonna, const QString& codice, bool annoAttuale) = 0;
};
// One SommaPerSigla per leaf, read when asked.
class SommeDirette : public Somme {
  public:
    vb::Valuta Somma(const QString& colonna, const QString& codice, bool annoAttuale) override;
};
// Every sum of the four code columns, read at construction with one grouped query per column
// (codes compared as the archive compares texts: without regard to case).
class SommeRaggruppate : public Somme {
  public:
    // The sums of the columns given (all four by default); a column not read sums to 0.
    explicit SommeRaggruppate(const QStringList& colonne = ColonneSigla());
    vb::Valuta Somma(const QString& colonna, const QString& codice, bool annoAttuale) override;

  private:
    QHash<QString, std::pair<vb::Valuta, vb::Valuta>> somme_;  // "column|code" case-folded
};

// The code columns whose sums the components need, through their component operands.
QStringList ColonneDi(const QStringList& componenti);
// The value of a component for one year (0 for a code outside the table).
vb::Valuta Valore(const QString& codice, bool annoAttuale, Somme& somme);
// Its development: the heading caption, "<BR>", then one row per development row.
QString Sviluppo(const QString& codice, Somme& somme);

}  // namespace ComponentiIndici
