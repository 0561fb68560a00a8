#include "shell/Bilancio.h"

#include "balance/frmGestioneBilancio.h"
#include "balance/frmRol.h"
#include "shell/FinestraUnica.h"

namespace Bilancio {

void Registra() {
    FinestraUnica::Registra<frmGestioneBilancio>(QStringLiteral("frmGestioneBilancio"));
    FinestraUnica::Registra<frmRol>(QStringLiteral("frmRol"));
}

}  // namespace Bilancio
