#pragma once
// The swap of the restore: a rebuilt folder put in the place of the folder in use, which
// survives with ".BAK", through the one journalled replace step (DiarioOperazione::Sostituisci);
// a company is then recorded in the catalogue. Not for use outside the restore.
#include "maintenance/copie/RipristinoCatalogo.h"
#include "maintenance/copie/RipristinoComune.h"
#include "maintenance/copie/RipristinoControlli.h"
#include "maintenance/copie/RipristinoDiario.h"

#include <QSet>
#include <QString>

namespace RipristinoCopia {

// The names of a folder without regard to case, read once for many swaps in it: a name not
// among them is looked for no further (a name missing from a folder costs a reading of it).
// Without the names (nullptr) every name is looked for.
using NomiPiegati = QSet<QString>;
NomiPiegati NomiPiegatiDi(const QString& cartella);

// RegistraAziendaRipristinata with the Ignore told apart from a success: the folder in use
// looked at again (MotivoInUso, this restore's own journal left out), the swap, the prompt of
// the kind after a failure, and the company recorded in the catalogue. nomi: the names of the
// companies folder read before the swaps began, or nullptr. catalogo: where the company waits to
// be recorded with the others (nullptr: recorded at once). sincronizza false: the companies
// folder is forced to disk by the caller once after its last swap
// (DiarioOperazione::Sostituisci). prove: the trials of the folder's locks already started
// (the first look takes them), or nullptr.
Esito RegistraRipristinata(DiarioRipristino& diario, const QString& origine, const QString& destinazione,
                           const QString& tipo, const QString& codice, const QString& nome,
                           const NomiPiegati* nomi = nullptr, CatalogoInAttesa* catalogo = nullptr,
                           bool sincronizza = true, ProveBlocchi* prove = nullptr);

}  // namespace RipristinoCopia
