#pragma once
// The consistency of an XBRL instance with the calculations of the itcc-ci 2011-01-04 taxonomy,
// checked as the filing tools check it: in each context, every total the instance carries equals
// the weighted sum of the contributing elements it carries, for the roles of its format (extended:
// "SpCodCivile", "CEValProduzioneCodCivile"; abridged: "SPAbbreviata", "CEAbbreviata";
// "ContiOrdine" in both). A total is checked when at least one of its contributing elements has a
// fact in the same context; one without any is not bound to the relation. A total left out
// while parts of it are filed counts 0 against them, as the writer leaves out facts of 0.
#include "platform/vb/Valuta.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace CoerenzaXbrl {

// One arc of the calculation file "ruolo;totale;voce;segno" (names with their prefix).
struct Relazione {
    QString ruolo, totale, voce;
    int peso = 1;
};

// The shipped file of the arcs: reference/itcc-ci-2011-01-04-calcolo.csv of the program folder,
// else of the shared data folder; empty when neither has it.
QString PercorsoRelazioni();
// The arcs of the file; empty with the reason in errore when it cannot be read or a line is not
// four fields with a weight of 1 or -1.
QList<Relazione> LeggiRelazioni(const QString& percorso, QString* errore);
// The shipped arcs, read at the first call that finds them; empty with errore when the file is
// missing or bad.
const QList<Relazione>& Relazioni(QString* errore);

QStringList Ruoli(bool abbreviato);

// The amount facts of an instance: element name (with prefix) + "|" + context id -> amount.
// Facts that are not amounts (no unitRef) are left out. Raises nothing: a text that is not
// well formed gives the facts read before the fault.
QHash<QString, vb::Valuta> FattiImporto(const QString& istanza);

// A total that differs from the sum of its parts in a context.
struct Scarto {
    QString totale, contesto;
    vb::Valuta importo, somma;
};
struct Esito {
    int verificate = 0;               // relations (total, context) bound and checked
    QHash<QString, int> perContesto;  // the same per context
    QList<Scarto> scarti;
};
Esito Verifica(const QHash<QString, vb::Valuta>& fatti, bool abbreviato, const QList<Relazione>& relazioni);

// A year whose filed balance sheet does not square (itcc-ci:TotaleAttivo against
// itcc-ci:TotalePassivo at the year's end), or whose result in the equity
// (itcc-ci:PatrimonioNettoUtilePerditaEsercizioUtilePerditaEsercizio) differs from the income
// statement's (itcc-ci:UtilePerditaEsercizio). Amounts are not filed when they are 0, so a fact
// missing counts 0 when the other one is there.
struct Squadratura {
    enum Tipo { StatoPatrimoniale, Risultato } tipo = StatoPatrimoniale;
    bool attuale = true;  // the year: current, or previous
    vb::Valuta primo;     // total assets; the income statement's result
    vb::Valuta secondo;   // total liabilities; the equity's result
    int voci = 0;         // the items filed that the two figures sum (VociSommate of both)
    // True when the difference is within what rounding each item to whole euros can make of an
    // exact balance that squares: half a euro per item summed.
    bool Arrotondamento() const;
};
QList<Squadratura> Quadratura(const QHash<QString, vb::Valuta>& fatti, bool abbreviato,
                              const QList<Relazione>& relazioni);

// The items filed in the context that the total's figure sums: the elements below it in the
// calculations of the format's roles that are no total themselves and have a fact there (the
// element itself when it is no total). Without any arc, every amount filed in the context.
int VociSommate(const QHash<QString, vb::Valuta>& fatti, const QString& elemento, const QString& contesto,
                bool abbreviato, const QList<Relazione>& relazioni);

}  // namespace CoerenzaXbrl
