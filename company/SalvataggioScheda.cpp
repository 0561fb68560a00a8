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
    QByteArray scritta;
    const auto prova = [&](const std::optional<QByteArray>& letta) {
        try {
            esito = salva(letta, &scritta);
        } catch (const vb::Errore& e) {
            esito = {Stato::NonSalvato, e};
        }
    };
    prova(impronta);
    if (esito.stato == Stato::NonSalvato && esito.errore.Number() == ModificheAltrove::kModificatoAltrove) {
        // The default keeps the card as it is, saving nothing.
        switch (ModificheAltrove::Domanda(esito.errore.Description(), cosa, titolo, genitore)) {
            case ModificheAltrove::Scelta::Mantieni:
                return std::nullopt;
            case ModificheAltrove::Scelta::Ricarica: {
                long id = 0;
                QString intestazione;
                int n = 0;
                scheda.SchedaCarica(aDati, id, intestazione, n);
                return std::nullopt;
            }
            case ModificheAltrove::Scelta::Sovrascrivi:
                prova(std::nullopt);
                break;
        }
    }
    if (esito.stato != Stato::NonSalvato) impronta = scritta;
    return esito;
}

}  // namespace SalvataggioScheda
