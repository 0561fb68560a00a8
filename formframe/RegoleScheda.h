#pragma once
// Small rules of the record card frame: card numbering, the inner-grid button kinds,
// the decision of the save step and the card membership of sub-frames.
namespace qdScheda {

constexpr int kNessunaScheda = 255;
constexpr long kNuovoRecord = 2147483647;

// The input card that a card number given to the card display stands for: 255 is card 0,
// a sub-frame number above 9 the card it belongs to (whole part of n / 10, less 1).
int SchedaDaNumero(int numero);

// The buttons of the inner-grid strip for a card's button kind.
struct PulsantiGriglia {
    bool striscia = false;
    bool aggiungi = false;
    bool modifica = false;
    bool elimina = false;
    bool operator==(const PulsantiGriglia&) const = default;
};
PulsantiGriglia PulsantiPerTipo(int tipo);

// What the save step does once it knows whether the card was changed.
enum class PassoSalvataggio {
    Prosegui,  // true at once, nothing saved
    Chiedi,    // ask the question with Yes, No and Cancel
    Salva,     // validate and save without asking
};
// nModo: 0 save, 1 leave without saving, 2 ask when changed.
PassoSalvataggio DecidiSalvataggio(int nModo, bool soloSeModificato, bool modificata);

}  // namespace qdScheda
