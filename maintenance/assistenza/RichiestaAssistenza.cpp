/*
 * Writes the text of a request to disk in one call to the data-file helper and turns its error
 * number, 0 for success, into true or false with a readable cause.
 */
#include "maintenance/assistenza/RichiestaAssistenza.h"

#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"

namespace RichiestaAssistenza {

bool Scrivi(const QString& percorso, const QString& oggetto, const QString& descrizione, QString* errore) {
    const int numero = os::ScriviFileDati(percorso, TestoRichiesta::Componi(oggetto, descrizione));
    if (numero == 0) return true;
    if (errore) *errore = os::DescrizioneErroreSistema(numero);
    return false;
}

}  // namespace RichiestaAssistenza
