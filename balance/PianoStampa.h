#pragma once
// The print chart of the balance sheet: the rows that the printout of the official balance
// sheet and the RTF table of the notes both render, and the walk over them. The rows are the
// view PianoContiCEEStampa (the chart plus, for each total, a copy of kind "M2" standing for
// its total line) left-joined with the official amounts, ordered by Classe and CodiceOrder,
// filtered by the format (rows mandatory in it, and its optional rows that have amounts or,
// when asked, that have a row of amounts at all). The amounts are those the XBRL instance files,
// in whole euros (ImportiUnitaEuro). The items of the year's result in the
// equity come before its total line, and an only item with its total's name and amounts is
// left out, so that nothing prints twice. The walk yields for each row what a
// rendering needs: caption, bold, merged total, rule above, amounts, section start, and the
// line of the difference between value and costs of production.
#include "platform/db/Database.h"
#include "platform/vb/Valuta.h"
#include "platform/vb/Variante.h"

#include <QString>
#include <vector>

// One row of the print chart with its walk values.
struct RigaStampa {
    // The row as read.
    QString CodiceCee;
    QString Classe;
    int Livello = 0;
    QString SubCodice;  // as read, Null as empty
    QString Denominazione;
    QString Tipo;                     // "M" total heading, "M2" total line, else a detail row
    vb::Variante ImportoAnnoAttuale;  // Null when the item has no row of amounts
    vb::Variante ImportoAnnoPrecedente;

    // The walk.
    bool Intestazione() const { return Tipo == QLatin1String("M"); }
    bool LineaTotale() const { return Tipo == QLatin1String("M2"); }
    // Value and costs of production as remembered so far: [0] current, [1] previous year.
    vb::Valuta ValoreProduzione[2];
    vb::Valuta CostiProduzione[2];
    bool RigaVuotaPrima = false;  // a total heading right after a total line
    QString Didascalia;
    bool Grassetto = false;
    QString Chiave;      // SubCodice + Denominazione
    bool Unita = false;  // a total line merged into its heading (no detail of it was kept)
    bool RigaSopra = false;
    bool ConImporti = false;
    bool Sezione = false;     // a total heading of level 0: a statement or section starts
    bool Differenza = false;  // the line of the difference follows this row

    // The amounts in the chart's format "#,##0;(#,##0)"; an empty text when missing.
    QString TestoAttuale() const;
    QString TestoPrecedente() const;
    // Value less costs of production, in the same format: [0] current, [1] previous.
    QString TestoDifferenza(int anno) const;
};

class PianoStampa {
  public:
    // Opens the rows on the year archive in line ("dbEsercizio"), read-only. Raises the
    // archive's error when they cannot be read.
    PianoStampa(bool abbreviato, bool conImportiZero);
    ~PianoStampa();
    PianoStampa(const PianoStampa&) = delete;
    PianoStampa& operator=(const PianoStampa&) = delete;

    // The next row with its walk values; false at the end.
    bool Successiva(RigaStampa& riga);

    // The amount format of the print chart.
    static QString FormatoImporti();

  private:
    // The amounts in whole units of euro, as the instance files them (ImportiUnitaEuro).
    static void InUnitaEuro(std::vector<RigaStampa>& righe, bool abbreviato);
    // The rows as read, less what the walk would print twice.
    static void OrdinaRisultato(std::vector<RigaStampa>& righe);
    static void TogliDettagliDoppi(std::vector<RigaStampa>& righe);

    std::vector<RigaStampa> righe_;
    size_t prossima_ = 0;
    QString chiavePrecedente_;
    bool lineaTotalePrecedente_ = false;
    vb::Valuta valore_[2];
    vb::Valuta costi_[2];
};
