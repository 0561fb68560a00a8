// The company module's global variables stand in here so that the configuration page's
// harness does not link the whole archive layer: the harness always passes a collection of
// its own, so these are never called.
#include "archive/mDittaInLinea.h"

#include <cstdlib>

namespace mDittaInLinea {

std::optional<vb::Variante> CollezioneVariabili::Valore(const QString&) const {
    std::abort();
}

CollezioneVariabili& VariabiliGlobali() {
    std::abort();
}

}  // namespace mDittaInLinea
