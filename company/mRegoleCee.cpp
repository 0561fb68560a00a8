/*
 * Turns one click or load on the card's check boxes into the final state of all of them, with the
 * fields to empty and the one to focus. Imposta works on a copy of the boxes and hands the
 * administration boxes to Scegli, which sets the whole group at once; Abilitato and
 * TipoAmministrazione read the result. Nothing is stored between calls, so the caller must keep
 * the returned boxes for the next one.
 */
#include "company/mRegoleCee.h"

namespace mRegoleCee {

bool Caselle::Spuntata(int casella) const {
    switch (casella) {
        case kEsteso:
            return esteso;
        case kAbbreviato:
            return abbreviato;
        case kGruppo:
            return gruppo;
        case kAmmUnico:
            return ammUnico;
        case kLiquidatore:
            return liquidatore;
        case kConsiglioAmm:
            return consiglioAmm;
        case kConsiglio:
            return consiglio;
        case kCollegio:
            return collegio;
        default:
            return false;
    }
}

namespace {

// The administration choice becomes scelta (18, 19 or 20); the board box follows the board,
// with what its own rule does when it turns.
void Scegli(Esito& e, int scelta) {
    Caselle& c = e.caselle;
    // Both old values must be read before the assignments below, because the fields to empty and
    // the focus depend on the change, not on the new state. From sole administrator to board, 21
    // is emptied and 25 takes the focus; from board to liquidator, 25 is emptied.
    const bool eraConsiglioAmm = c.consiglioAmm;
    const bool eraConsiglio = c.consiglio;
    c.ammUnico = scelta == kAmmUnico;
    c.liquidatore = scelta == kLiquidatore;
    c.consiglioAmm = scelta == kConsiglioAmm;
    c.consiglio = c.consiglioAmm;
    // The board takes over from a named administrator: the name goes.
    if (c.consiglioAmm && !eraConsiglioAmm) e.daSvuotare << kAmministratore;
    if (c.consiglio && !eraConsiglio) e.fuoco = kScadenzaConsiglio;
    if (!c.consiglio && eraConsiglio) e.daSvuotare << kScadenzaConsiglio;
}

}  // namespace

Esito Imposta(const Caselle& caselle, int casella, bool spuntata) {
    Esito e{caselle, {}, -1};
    // Without this return, setting a ticked auditors' box again would move the focus to 38.
    if (caselle.Spuntata(casella) == spuntata) return e;
    Caselle& c = e.caselle;
    switch (casella) {
        case kEsteso:
            c.esteso = spuntata;
            c.abbreviato = !spuntata;
            break;
        case kAbbreviato:
            c.abbreviato = spuntata;
            c.esteso = !spuntata;
            break;
        case kGruppo:
            c.gruppo = spuntata;
            break;
        case kAmmUnico:
            // Clearing a choice must tick another, or none would remain: 18 passes to 19, 19 to
            // 20, and 20 or 24 back to 18.
            Scegli(e, spuntata ? kAmmUnico : kLiquidatore);
            break;
        case kLiquidatore:
            Scegli(e, spuntata ? kLiquidatore : kConsiglioAmm);
            break;
        case kConsiglioAmm:
        case kConsiglio:
            Scegli(e, spuntata ? kConsiglioAmm : kAmmUnico);
            break;
        case kCollegio:
            c.collegio = spuntata;
            if (spuntata)
                e.fuoco = kScadenzaCollegio;
            else
                e.daSvuotare << kScadenzaCollegio;
            break;
        default:
            break;
    }
    return e;
}

bool Abilitato(const Caselle& c, int campo) {
    if (campo == kSocietaCapogruppo || campo == kPaeseCapogruppo) return c.gruppo;
    if (campo == kAmministratore) return c.ammUnico || c.liquidatore;
    // The ranges include both ends and rely on the fields being numbered consecutively on the
    // card.
    if (campo >= kScadenzaConsiglio && campo <= kUltimoConsiglio) return c.consiglio;
    if (campo >= kScadenzaCollegio && campo <= kUltimoCollegio) return c.collegio;
    return true;
}

int TipoAmministrazione(const Caselle& c) {
    if (c.ammUnico) return 0;
    if (c.liquidatore) return 1;
    return 2;
}

}  // namespace mRegoleCee
