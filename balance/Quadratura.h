#pragma once
// The squaring check of the summary card ("Riepilogo"): the key totals of both statements for
// the current and the previous year as the balance grid holds them now (unsaved edits
// included), the differences that are zero in a balance that squares, and a red warning for
// each year that does not square. Every comparison is exact on the amounts: a difference of a
// fraction of a unit counts, although the amounts are shown without decimals.
#include "balance/BalanceGrid.h"

#include <QString>
#include <array>

namespace Quadratura {

// One line of the card: a caption and the two amounts, each shown or hidden.
struct Riga {
    QString descrizione;
    QString attuale;
    QString precedente;
    bool descrizioneVisibile = true;
    bool attualeVisibile = true;
    bool precedenteVisibile = true;
};

// The thirteen lines, top to bottom (the rule of the card stands between lines 5 and 6).
// Lines 12 and 13, the warnings, use only their caption.
struct Riepilogo {
    static constexpr int kRighe = 13;
    std::array<Riga, kRighe> righe;
    Riga& operator[](int linea) { return righe[size_t(linea - 1)]; }  // lines from 1
    const Riga& operator[](int linea) const { return righe[size_t(linea - 1)]; }
};

// Fills the card from the grid. The lines of a key code the grid does not hold keep what the
// earlier run wrote (a key code the grid holds twice shows its last row); their amounts
// count 0 in the checks.
void VerificaQuadratura(const BalanceGrid& griglia, const QString& dataAttuale, const QString& dataPrecedente,
                        Riepilogo& riepilogo);

}  // namespace Quadratura
