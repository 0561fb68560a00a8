/*
 * Holds one set of callbacks for the whole process and forwards each call to its callback, doing
 * nothing where that one is empty.
 */
#include "company/ServiziStudio.h"

namespace ServiziStudio {

namespace {

Servizi& servizi() {
    static Servizi s;
    return s;
}

}  // namespace

void Registra(Servizi s) {
    // Replaces the whole set: a member left empty in s switches off that service.
    servizi() = std::move(s);
}

void ApriArchiviStudio() {
    if (servizi().apriArchiviStudio) servizi().apriArchiviStudio();
}

void ChiudiArchiviStudio() {
    if (servizi().chiudiArchiviStudio) servizi().chiudiArchiviStudio();
}

void RicostruisciCatalogo(bool mostraAttesa) {
    if (servizi().ricostruisciCatalogo) servizi().ricostruisciCatalogo(mostraAttesa);
}

}  // namespace ServiziStudio
