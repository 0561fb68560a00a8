#pragma once
// A save that writes into two archives (the year archive and then the catalogue, or the list
// of years), each in a transaction of its own. Both works run while both transactions are
// open; then the first archive commits, then the second. So a failure of either work, or of
// the first commit, changes neither archive; only a failure of the second commit leaves the
// first archive saved and the second as it was, and the caller is told which.
#include "archive/ModificheAltrove.h"
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace SalvataggioDueArchivi {

enum class Stato {
    Salvato,           // both archives written
    NonSalvato,        // nothing written
    SecondoNonSalvato  // the first archive written, the second as it was
};

struct Esito {
    Stato stato = Stato::Salvato;
    vb::Errore errore{0, QString()};  // the first error, when not saved
    bool Riuscito() const { return stato == Stato::Salvato; }
};

// What a card says of a save that did not succeed: nothing written, or the year archive written
// and the second archive not.
struct Messaggi {
    QString nonSalvato;
    QString secondoNonSalvato;
};
// That message for the esito, with its first cause.
QString MessaggioNonSalvato(const Esito& esito, const Messaggi& messaggi);

using Lavoro = std::function<void(db::Connessione&)>;

// Runs lavoroPrimo on primo and lavoroSecondo on secondo (no second archive when secondo is
// null), as said above. Errors of the works (vb::Errore) are caught and answered.
Esito Salva(db::Connessione& primo, const Lavoro& lavoroPrimo, db::Connessione* secondo = nullptr,
            const Lavoro& lavoroSecondo = {});

// The save of a card that rewrites rows of the year archive another workstation may have saved
// since letta (ModificheAltrove::Riscrivi with controllo: scriviScheda writes them), with the
// second archive's work, as Salva does. Once the year archive is committed (the second archive
// with it or not), the test step after the commit runs and *scritta (when given) becomes the
// fingerprint of what the card wrote; when nothing was saved it stays as it was.
Esito SalvaScheda(db::Connessione& esercizio, const ModificheAltrove::Controllo& controllo,
                  const std::optional<QByteArray>& letta, QByteArray* scritta, const Lavoro& scriviScheda,
                  db::Connessione* secondo = nullptr, const Lavoro& lavoroSecondo = {});

// Tests: called with "primo", "secondo", "conferma primo" and "conferma secondo" before each
// step; raising there makes the save fail at that step. An empty function: no fault.
using Guasto = std::function<void(const QString& passo)>;
void ImpostaGuastoPerProve(Guasto guasto);

}  // namespace SalvataggioDueArchivi
