/*
 * Saves to two archives with one transaction each, doing the work of both before either is
 * committed. No commit spans the two, so the order decides the outcome: a failure up to the first
 * commit undoes both, a later one leaves the first archive saved and the second not. Standard
 * exceptions end up in the returned Esito, whose state tells the two cases apart.
 */
#include "company/SalvataggioDueArchivi.h"

#include "platform/db/Transazione.h"
#include "platform/vb/MessaggioConCausa.h"

#include <optional>

namespace SalvataggioDueArchivi {

namespace {

Guasto& guasto() {
    static Guasto g;
    return g;
}

// An exception thrown by the hook is caught like a real failure at that step.
void passo(const char* nome) {
    if (guasto()) guasto()(QString::fromLatin1(nome));
}

vb::Errore errore(const std::exception& e) {
    if (const auto* v = dynamic_cast<const vb::Errore*>(&e)) return *v;
    return vb::Errore(5, QString::fromUtf8(e.what()));
}

}  // namespace

QString MessaggioNonSalvato(const Esito& esito, const Messaggi& messaggi) {
    return MessaggioConCausa(
        esito.stato == Stato::SecondoNonSalvato ? messaggi.secondoNonSalvato : messaggi.nonSalvato,
        esito.errore);
}

void ImpostaGuastoPerProve(Guasto g) {
    guasto() = std::move(g);
}

Esito Salva(db::Connessione& primo, const Lavoro& lavoroPrimo, db::Connessione* secondo,
            const Lavoro& lavoroSecondo) {
    Esito esito;
    // Declared in this order, the second is rolled back before the first.
    std::optional<db::Transazione> transazionePrimo;
    std::optional<db::Transazione> transazioneSecondo;
    try {
        transazionePrimo.emplace(primo);
        passo("primo");
        if (lavoroPrimo) lavoroPrimo(primo);
        if (secondo) {
            transazioneSecondo.emplace(*secondo);
            passo("secondo");
            if (lavoroSecondo) lavoroSecondo(*secondo);
        }
        // Both works have succeeded by now; committing the first any earlier would make it
        // impossible to undo when the second work fails.
        passo("conferma primo");
        transazionePrimo->Conferma();
    } catch (const std::exception& e) {
        esito.stato = Stato::NonSalvato;
        esito.errore = errore(e);
        return esito;
    }
    if (!secondo) return esito;
    try {
        passo("conferma secondo");
        transazioneSecondo->Conferma();
    } catch (const std::exception& e) {
        esito.stato = Stato::SecondoNonSalvato;
        esito.errore = errore(e);
    }
    return esito;
}

Esito SalvaScheda(db::Connessione& esercizio, const ModificheAltrove::Controllo& controllo,
                  const std::optional<QByteArray>& letta, QByteArray* scritta, const Lavoro& scriviScheda,
                  db::Connessione* secondo, const Lavoro& lavoroSecondo) {
    QByteArray nuova;
    const auto annoArchivio = [&](db::Connessione& c) {
        ModificheAltrove::Riscrivi(
            c, controllo, letta, [&] { scriviScheda(c); }, scritta ? &nuova : nullptr);
    };
    const Esito esito = Salva(esercizio, annoArchivio, secondo, lavoroSecondo);
    // SecondoNonSalvato goes on: the year archive was committed, so the caller's scritta must
    // receive the new content even though the second archive failed. After NonSalvato it keeps its
    // old value.
    if (esito.stato == Stato::NonSalvato) return esito;
    ModificheAltrove::DopoLaConferma();
    if (scritta) *scritta = nuova;
    return esito;
}

}  // namespace SalvataggioDueArchivi
