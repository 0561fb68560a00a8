#include "shell/Bilancio.h"

#include "balance/SalvataggioBilancio.h"
#include "balance/frmGestioneBilancio.h"
#include "balance/frmPianoContiCee.h"
#include "balance/frmRol.h"
#include "company/mLirana.h"
#include "formframe/qdMinimize.h"
#include "shell/FinestraUnica.h"

namespace Bilancio {

void Registra() {
    FinestraUnica::Registra<frmGestioneBilancio>(QStringLiteral("frmGestioneBilancio"));
    FinestraUnica::Registra<frmRol>(QStringLiteral("frmRol"));
    FinestraUnica::Registra<frmPianoContiCee>(QStringLiteral("frmPianoContiCee"));
    // A minimised window opens again from its icon.
    qdMinimize::RegistraFinestra(QStringLiteral("frmGestioneBilancio"),
                                 [] { return new frmGestioneBilancio(); });
    qdMinimize::RegistraFinestra(QStringLiteral("frmRol"), [] { return new frmRol(); });
    qdMinimize::RegistraFinestra(QStringLiteral("frmPianoContiCee"), [] { return new frmPianoContiCee(); });
    // A company or year made from the accounting product gets every row of the chart, its totals
    // and the derived rows of the abridged format, as every way in.
    mLirana::RegistraCompletamentoImporti([](db::Connessione& c) {
        return SalvataggioBilancio::DescrizioneSostituite(SalvataggioBilancio::CompletaImporti(
            c.shared_from_this(), SalvataggioBilancio::kEntrambiGliAnni));
    });
}

}  // namespace Bilancio
