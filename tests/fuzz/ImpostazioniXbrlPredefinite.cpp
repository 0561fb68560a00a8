// The XBRL settings as shipped (resources/default-settings.conf) stand in here so that the
// XBRL reader's harnesses do not link the writer and the archive layer it reads from.
#include "exchange/IstanzaXbrl.h"

namespace IstanzaXbrl {

Impostazioni ImpostazioniCorrenti() {
    return {QStringLiteral("http://www.infocamere.it/itnn/fr/itcc/ci/"),
            QStringLiteral("http://www.infocamere.it"), QStringLiteral("00000000000")};
}

}  // namespace IstanzaXbrl
