#pragma once
// The balance grid without its window: one row per item of the EEC chart in the view on
// screen (full: the rows flagged Completo; abridged: those flagged Abbreviato), with the
// item's code, its caption indented by level, the current-year and previous-year amounts,
// its kind ("M" for a total row), level and sign factor. The window's grid shows these rows;
// every other routine of the balance (totals, squaring check, save, decode panel) reads and
// writes them here. Amounts are vb::Valuta throughout: sums and products are exact and
// nothing is rounded.
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Valuta.h"

#include <QString>
#include <optional>
#include <vector>

struct RigaBilancio {
    QString CodiceCee;
    QString Descrizione;  // four blanks per level, "a) " when the item has a sub-code, the name
    vb::Valuta AnnoAttuale;
    vb::Valuta AnnoPrecedente;
    QString Tipo;  // "M" for a total row; anything else is a leaf
    int Livello = 0;
    int Segno = 0;  // the sign factor with which the row enters every total above it
    // A total row given without its leaves, by year: the amount stored for it while no leaf
    // below it in the view holds an amount (a way in that carries the group's figure alone,
    // the abridged instance's totals among them). The figure stands for the group in every
    // total above it until a leaf below it holds an amount; then the total is its leaves' sum.
    bool DatoAttuale = false;
    bool DatoPrecedente = false;

    bool Totale() const { return Tipo == QLatin1String("M"); }
    bool& Dato(int anno) { return anno == 0 ? DatoAttuale : DatoPrecedente; }
    bool Dato(int anno) const { return anno == 0 ? DatoAttuale : DatoPrecedente; }
};

class BalanceGrid {
  public:
    // The grid's columns, numbered from 1 as the window adds them.
    enum Colonna : int {
        kCodiceCee = 1,
        kDescrizione = 2,
        kAnnoAttuale = 3,
        kAnnoPrecedente = 4,
        kTipo = 5,
        kLivello = 6,
        kSegno = 7,
    };

    std::vector<RigaBilancio> righe;

    // The error of a total that cannot hold the sum of its items (Overflow, 6): the total and
    // the item whose amount took the sum beyond the range of amounts.
    class Superamento : public vb::Errore {
      public:
        Superamento(const QString& totale, const QString& voce);
        QString totale, voce;
    };

    // The chart column that selects the rows of a view: "Abbreviato" or "Completo".
    static QString ColonnaFormato(bool abbreviato);

    // Reads the rows of the view from the year archive in line ("dbEsercizio"): the chart
    // left-joined with the official amounts (a chart row without amounts shows 0 in both
    // years), ordered by Classe and code, then computes the totals. Nothing when the chart
    // cannot be read (the archive is not open, a table is missing) or its totals cannot hold
    // the amounts stored (motivo, when given, then says why): the caller keeps its rows.
    static std::optional<BalanceGrid> CaricaBilancio(bool abbreviato, QString* motivo = nullptr);
    // The same on the year archive of the connection (one not in line too), raising the
    // archive's error.
    enum class Vista { Completa, Abbreviata };
    static Vista VistaDi(bool abbreviato) { return abbreviato ? Vista::Abbreviata : Vista::Completa; }
    static BalanceGrid LeggiBilancio(Vista vista, const db::ConnessionePtr& c);

    // True when the leaf of the code enters the total of the code: its code begins with the
    // total's and a point ("PA.A.X": with the total's code alone).
    static bool NelTotale(const QString& totale, const QString& voce);

    // Rewrites both amounts of every total row from the amounts the rows hold now: the sum
    // of the leaves below its code (a leaf's code begins with the total's code and a point;
    // for "PA.A.X" with the code alone), each leaf times its sign, times the total's own
    // sign; "EC2" adds (EC.A - EC.B) + EC.C + EC.D + EC.E, "E.23" is EC2 - E.22, as the
    // rows above it in the grid computed them in this run (a total below or missing counts 0).
    // A total given without its leaves (RigaBilancio::Dato) keeps its amount and enters the
    // totals above it as a leaf would, times its sign; a leaf below it holding an amount ends
    // that for good. Raises Superamento when a sum goes beyond the range of amounts.
    void CalcolaTotaliBilancio();

    // The decode text of a row (from 1): its code in bold, then, in grid order, the caption of
    // every total containing it. Codes and captions are escaped for HTML. Empty for a row
    // that does not exist.
    QString TestoDecodifica(long riga) const;
    // The markup of the side menu's decode panel around a decode text.
    static QString HtmlDecodifica(const QString& testoDecodifica);

    // The first row of the code (exact, case included), or nullptr.
    const RigaBilancio* Riga(const QString& codice) const;

    // What a person is told when the row of the code lies in a group of fixed assets
    // ("AT.B.I", "AT.B.II", "AT.B.III") whose net amount of the year (0 current, 1 previous) is
    // below zero, as the totals now stand: depreciation and write-downs beyond the gross value,
    // or items below zero. Empty when the row lies in none, or the group's net is 0 or more.
    QString AvvisoImmobilizzazioni(const QString& codice, int anno) const;
};
