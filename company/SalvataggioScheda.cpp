#include "company/SalvataggioScheda.h"

#include "archive/ModificheAltrove.h"

#include <QWidget>

namespace SalvataggioScheda {

using SalvataggioDueArchivi::Esito;
using SalvataggioDueArchivi::Stato;

std::optional<Esito> Salva(const Salvataggio& salva, std::optional<QByteArray>& impronta, const QString& cosa,
                           const QString& titolo, QWidget* genitore, qdExplorerBarEventi& scheda,
                           qdScheda::ArrayCampi& aDati) {
    Esito esito;
    const auto prova = [&](const std::optional<QByteArray>& letta,
                           QByteArray* scritta) -> std::optional<vb::Errore> {
        try {
            esito = salva(letta, scritta);
        } catch (const vb::Errore& e) {
            esito = {Stato::NonSalvato, e};
        }
        // The year archive written, the fingerprint follows it, the second archive or not.
        if (esito.stato == Stato::NonSalvato) return esito.errore;
        return std::nullopt;
    };
    const auto ricarica = [&] {
        long id = 0;
        QString intestazione;
        int n = 0;
        scheda.SchedaCarica(aDati, id, intestazione, n);
    };
    const ModificheAltrove::Esito scelta = ModificheAltrove::Salva(
        prova, impronta,
        {cosa, titolo, genitore, ricarica, {}, ModificheAltrove::Sovrascrittura::SoloModifiche});
    if (scelta.stato == ModificheAltrove::Stato::Mantenuto ||
        scelta.stato == ModificheAltrove::Stato::Ricaricato)
        return std::nullopt;
    // Saved over the other's data, this window's changes with the rest as saved there: the card
    // shows what is stored now, which a later save starts from.
    if (scelta.stato == ModificheAltrove::Stato::Sovrascritto) ricarica();
    return esito;
}

}  // namespace SalvataggioScheda
