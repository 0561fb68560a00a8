#pragma once
// The ratios of the four groups of the ratio window: the table of the 36 ratios (code, group,
// formula as numerator and divisor of signed components, kind, and the components whose
// developments its detail page shows), the groups with their titles, command keys and the
// components each computes, and CalcolaIndici, which fills the window's grid model with the
// lines of IndiciBilancio of a group and the ratios for both years.
//
// Every value is formed exactly from two amounts (Quoziente): a quotient shown with three
// decimals, a percentage with two, an amount as it is. A run reads the line sums once (one
// grouped query per code column) and keeps nothing afterwards.
#include "analysis/ComponentiIndici.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Valuta.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qdGriglia {
class ModelloGriglia;
}

namespace CalcoloIndici {

// The columns of the ratio grid, from 1.
enum Colonna {
    kSigla = 1,
    kDescrizione,
    kDescrizioneFormula,
    kIndiceAttuale,
    kIndicePrecedente,
    kIcona,
    kTipo,
    kLivello,
    kCommento,
    kNumeratore,
    kDenominatore,
    kToolTipAttuale,
    kToolTipPrecedente,
    kSviluppoCalcoli,
    kColonne = kSviluppoCalcoli
};
// A cell that shows the details icon carries true in this role.
inline constexpr int kRuoloIcona = Qt::UserRole + 20;

// A group: the command key, its title (the value of "Indici" and the window's caption), its
// number (Tipo of IndiciBilancio) and the components it computes.
struct Gruppo {
    QString comando;
    QString titolo;
    int numero;
    QStringList componenti;
};
const std::vector<Gruppo>& Gruppi();
// TipoIndici: the number of the group whose title equals the text exactly; 0 for none.
int TipoIndici(const QString& titolo);

enum class Tipo { Quoziente, Percentuale, Importo };
struct Termine {
    int segno = 1;
    QString simbolo;  // a component's code (ComponentiIndici::kLiquidita for the liquidity)
};
struct Indice {
    QString codice;
    int gruppo;
    std::vector<Termine> numeratore;
    std::vector<Termine> divisore;  // empty for an amount
    Tipo tipo;
    QStringList sviluppi;  // the components of its detail page, in order
};
const std::vector<Indice>& Tabella();
const Indice* Trova(const QString& codice);  // compared exactly, case included

// The components of a run, for both years: those of the group's set, every other one 0.
class ValoriComponenti {
  public:
    ValoriComponenti(const QStringList& componenti, ComponentiIndici::Somme& somme);
    vb::Valuta Valore(const QString& simbolo, bool annoAttuale) const;

  private:
    QHash<QString, std::pair<vb::Valuta, vb::Valuta>> valori_;
};

// A ratio for one year: its text and value, and the formula in figures; nothing when its
// divisor is 0 (or the quotient cannot be held by the amount type).
struct Risultato {
    QString testo;
    vb::Valuta valore;
    QString formula;
};
std::optional<Risultato> Calcola(const Indice& indice, const ValoriComponenti& valori, bool annoAttuale);
// The formula with each component replaced by its amount "#,##0".
QString FormulaInCifre(const Indice& indice, const ValoriComponenti& valori, bool annoAttuale);

// FormattaIndice: rounded to three decimals half away from zero, "#,##0.000".
QString FormattaIndice(const vb::Valuta& valore);
// ArrotondaIndice: the same rounding, as an amount.
vb::Valuta ArrotondaIndice(const vb::Valuta& valore);

// CalcolaIndici: fills the grid model (fourteen columns) with the lines of the group read from
// "dbEsercizio" and their ratios. False, with the rows left as they were, when the lines or the
// amounts cannot be read; causa, when given, then holds the error that stopped the reading.
bool CalcolaIndici(qdGriglia::ModelloGriglia& griglia, int gruppo, vb::Errore* causa = nullptr);

// PreparaDettaglioIndice: the developments of the ratio's components joined by "<BR>", into
// column 14 of the row (from 1); nothing for a code outside the table.
void PreparaDettaglioIndice(qdGriglia::ModelloGriglia& griglia, long riga, const QString& codice,
                            ComponentiIndici::Somme& somme);

}  // namespace CalcoloIndici
