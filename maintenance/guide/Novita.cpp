/*
 * Puts the page with a new version's changes into the program folder, at most once per version.
 * The version recorded in the settings decides whether there is work to do, and it is written
 * last, so that it stands for a finished attempt.
 */
#include "maintenance/guide/Novita.h"

#include "archive/RegistroProgramma.h"
#include "archive/qdVersioni.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/vb/IgnoraErrori.h"

namespace Novita {

void PreparaPagina() {
    PreparaPagina(os::CartellaCondivisa(), os::CartellaProgramma(), qdVersioni::VersioneProgramma());
}

void PreparaPagina(const QString& cartellaCondivisa, const QString& cartellaProgramma,
                   const QString& versione) {
    vb::IgnoraErrori("the what's-new page is a courtesy: a failure must not stop the start", [&] {
        const QString registrata = RegistroProgramma::LeggiRegistro(QStringLiteral("VersioneNovita")).testo();
        if (registrata == versione) return;
        const QString pagina =
            os::PercorsoReale(cartellaCondivisa + QStringLiteral("novita/CorvaneLASTUPGRADE.HTM"));
        // A page missing from the shared folder skips the copy but still reaches the recording, so
        // it is not looked for again under this version.
        if (!registrata.isEmpty() && !pagina.isEmpty()) {
            const QString destinazione =
                os::FileNellaCartella(cartellaProgramma, QStringLiteral("CorvaneLASTUPGRADE.HTM"));
            // Leaving before the version is recorded makes the next call try the copy again.
            if (!os::CopiaFile(pagina, destinazione)) return;
        }
        RegistroProgramma::ScriviRegistro(QStringLiteral("VersioneNovita"), vb::Variante(versione));
    });
}

}  // namespace Novita
