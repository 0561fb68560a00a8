#pragma once
// "RICHIESTA.TMP", the text of a request and of a reply, in the format of TestoRichiesta.
#include "archive/TestoRichiesta.h"

#include <QString>

namespace RichiestaAssistenza {

inline const QString kNomeFile = QStringLiteral("RICHIESTA.TMP");
// The description a request of test mode carries.
inline const QString kTestoProva = QStringLiteral(
    "Il messaggio di test trasmissione è stato ricevuto correttamente dal Servizio Assistenza!");

// Writes the file whole (through a temporary name, so that a full disk leaves no half file);
// false with the cause in errore.
bool Scrivi(const QString& percorso, const QString& oggetto, const QString& descrizione, QString* errore);
// The description of a reply's text.
using TestoRichiesta::Descrizione;

}  // namespace RichiestaAssistenza
