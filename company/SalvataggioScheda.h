#pragma once
// The save of a record card that rewrites rows another workstation may have saved since the
// card read them (the registry card, the EEC card), with the user's choice when it has.
#include "company/SalvataggioDueArchivi.h"
#include "formframe/qdExplorerBarEventi.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace SalvataggioScheda {

// The card's two-archive save in the flow of ModificheAltrove::Salva: salva runs with the
// fingerprint read with the card (impronta) and gives the fingerprint of what it wrote; a
// vb::Errore it raises is an esito of nothing saved. Where it is refused because the rows changed
// elsewhere, the user is asked (with cosa and titolo): "Sì" runs salva without a fingerprint, which
// writes only what the card changed since it read its data, and the card then loads what is
// stored; reloading loads the card's fields again
// (SchedaCarica of scheda on aDati). Returns nothing where the card was kept or reloaded; else the
// esito, impronta becoming the fingerprint written unless nothing was written.
using Salvataggio =
    std::function<SalvataggioDueArchivi::Esito(const std::optional<QByteArray>& letta, QByteArray* scritta)>;
std::optional<SalvataggioDueArchivi::Esito> Salva(const Salvataggio& salva,
                                                  std::optional<QByteArray>& impronta, const QString& cosa,
                                                  const QString& titolo, QWidget* genitore,
                                                  qdExplorerBarEventi& scheda, qdScheda::ArrayCampi& aDati);

}  // namespace SalvataggioScheda
