#pragma once
// The amounts of the balance in whole units of euro, as the printout, the notes' table and the
// XBRL instance all give them: every detail rounded half away from zero, every total the sum of
// its rounded parts as the balance computes it, so that what is printed and what is filed are
// the same figures and add up. A total that the archive holds against its own exact parts (typed
// or loaded so) keeps its stored amount, rounded; the check before the instance is written
// reports it.
#include "platform/vb/Valuta.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class ImportiUnitaEuro {
  public:
    struct Importi {
        vb::Valuta attuale, precedente;
    };
    struct Voce {
        QString codice;
        Importi importi;
    };

    // Reads the view (full or abridged) and the stored amounts of the year in line
    // ("dbEsercizio"). Nothing when the chart cannot be read.
    static std::optional<ImportiUnitaEuro> Leggi(bool abbreviato);

    // The items of the view in the balance grid's order, with their amounts in units.
    const std::vector<Voce>& Voci() const { return voci_; }
    // The amounts of an item (any case): those of the view; for an item outside it, its stored
    // amounts (several rows of a code add up) rounded; 0 without a row.
    Importi Importo(const QString& codice) const;

  private:
    std::vector<Voce> voci_;
    QHash<QString, Importi> vista_;        // by code, case folded
    QHash<QString, Importi> memorizzati_;  // exact, by code, case folded
};
