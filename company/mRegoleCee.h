#pragma once
// The rules of the check boxes of the EEC legal data card, as one function without a window:
// from the boxes as they stand and the box the user clicks (or a load sets), the boxes as they
// end up, the fields to empty and the field that takes the focus. Which fields are enabled
// follows from the boxes alone.
//
// The reactions of the boxes chain through each other (the administration boxes, the board
// box); the function gives what the user sees once they have run: exactly one of "Esteso" and
// "Abbreviato"; exactly one administration choice, "Consiglio di amministrazione" ticked
// exactly while the board box is; a cleared choice passing on (sole administrator ->
// liquidator -> board -> sole administrator). A move from the liquidator to the sole
// administrator keeps the administrator's name.
#include <QList>

namespace mRegoleCee {

// The boxes and the fields the rules concern, by their numbers on the card.
enum Campo : int {
    kEsteso = 7,
    kAbbreviato = 8,
    kGruppo = 11,
    kSocietaCapogruppo = 12,
    kPaeseCapogruppo = 13,
    kAmmUnico = 18,
    kLiquidatore = 19,
    kConsiglioAmm = 20,
    kAmministratore = 21,
    kConsiglio = 24,
    kScadenzaConsiglio = 25,
    kUltimoConsiglio = 36,
    kCollegio = 37,
    kScadenzaCollegio = 38,
    kUltimoCollegio = 43,
};

// The boxes; a new card has "Esteso" and "Amministratore unico" ticked.
struct Caselle {
    bool esteso = true;
    bool abbreviato = false;
    bool gruppo = false;
    bool ammUnico = true;
    bool liquidatore = false;
    bool consiglioAmm = false;
    bool consiglio = false;
    bool collegio = false;

    // The box of that number; false for a number that is no box of the rules.
    bool Spuntata(int casella) const;
    bool operator==(const Caselle&) const = default;
};

struct Esito {
    Caselle caselle;
    QList<int> daSvuotare;  // fields emptied, in the order the rules empty them
    int fuoco = -1;         // the field that takes the focus when it is visible; -1 none
};

// The box set to spuntata (a click, a load, another rule). Setting a box to the state it has
// changes nothing; a number that is no box of the rules changes nothing.
Esito Imposta(const Caselle& caselle, int casella, bool spuntata);
// A click turns the box over.
inline Esito Clic(const Caselle& caselle, int casella) {
    return Imposta(caselle, casella, !caselle.Spuntata(casella));
}

// Whether a field the rules govern is enabled with these boxes: 12 and 13 with the group box,
// 21 with the sole administrator or the liquidator, 25 to 36 with the board box, 38 to 43
// with the auditors' box. Every other field is always enabled.
bool Abilitato(const Caselle& caselle, int campo);

// TipoAmministrazione of the boxes: 0 sole administrator, 1 liquidator, 2 board.
int TipoAmministrazione(const Caselle& caselle);

}  // namespace mRegoleCee
