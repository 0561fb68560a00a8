/*
 * Stateless rules that turn a card number, button kind or save mode into the card frame's next
 * step.
 */
#include "formframe/RegoleScheda.h"

namespace qdScheda {

int SchedaDaNumero(int numero) {
    if (numero == kNessunaScheda) return 0;
    // 23 gives 23 / 10 - 1 = 1. 255 is caught above, as it would give 24.
    if (numero > 9) return numero / 10 - 1;
    return numero;
}

PulsantiGriglia PulsantiPerTipo(int tipo) {
    switch (tipo) {
        case 0:
            return {};
        case 1:
            return {true, false, true, false};
        case 2:
            return {true, true, false, true};
        default:
            return {true, true, true, true};
    }
}

PassoSalvataggio DecidiSalvataggio(int nModo, bool soloSeModificato, bool modificata) {
    if (nModo == 1) return PassoSalvataggio::Prosegui;
    // An unchanged card is still saved in mode 0 unless soloSeModificato is set.
    if ((nModo != 0 || soloSeModificato) && !modificata) return PassoSalvataggio::Prosegui;
    return nModo == 2 ? PassoSalvataggio::Chiedi : PassoSalvataggio::Salva;
}

}  // namespace qdScheda
