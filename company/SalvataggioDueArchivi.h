#pragma once
// A save that writes into two archives (the year archive and then the catalogue, or the list
// of years), each in a transaction of its own. Both works run while both transactions are
// open; then the first archive commits, then the second. So a failure of either work, or of
// the first commit, changes neither archive; only a failure of the second commit leaves the
// first archive saved and the second as it was, and the caller is told which.
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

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

using Lavoro = std::function<void(db::Connessione&)>;

// Runs lavoroPrimo on primo and lavoroSecondo on secondo (no second archive when secondo is
// null), as said above. Errors of the works (vb::Errore) are caught and answered.
Esito Salva(db::Connessione& primo, const Lavoro& lavoroPrimo, db::Connessione* secondo = nullptr,
            const Lavoro& lavoroSecondo = {});

// A card's save against what another workstation may have saved since the card read its rows.
// salva runs with the fingerprint read with the card (impronta) and gives the fingerprint of what
// it wrote; a vb::Errore it raises is an esito of nothing saved. Where it is refused because the
// rows changed elsewhere, the user is asked (ModificheAltrove::Domanda with cosa and titolo):
// keeping the card saves nothing; reloading calls ricarica and saves nothing; overwriting saves
// again without a fingerprint. Returns nothing where the card was kept or reloaded; else the
// esito, impronta becoming the fingerprint written unless nothing was written.
using SalvataggioScheda = std::function<Esito(const std::optional<QByteArray>& letta, QByteArray* scritta)>;
std::optional<Esito> SalvaScheda(const SalvataggioScheda& salva, std::optional<QByteArray>& impronta,
                                 const QString& cosa, const QString& titolo, QWidget* genitore,
                                 const std::function<void()>& ricarica);

// Tests: called with "primo", "secondo", "conferma primo" and "conferma secondo" before each
// step; raising there makes the save fail at that step. An empty function: no fault.
using Guasto = std::function<void(const QString& passo)>;
void ImpostaGuastoPerProve(Guasto guasto);

}  // namespace SalvataggioDueArchivi
