#include "company/SalvataggioDueArchivi.h"

#include "archive/ModificheAltrove.h"

#include "platform/vb/IgnoraErrori.h"

namespace SalvataggioDueArchivi {

namespace {

Guasto& guasto() {
    static Guasto g;
    return g;
}

void passo(const char* nome) {
    if (guasto()) guasto()(QString::fromLatin1(nome));
}

void annulla(db::Connessione* c) {
    if (c && c->InTransazione())
        vb::IgnoraErrori("the rollback after a failure: the first error is the one reported",
                         [&] { c->RollbackTrans(); });
}

vb::Errore errore(const std::exception& e) {
    if (const auto* v = dynamic_cast<const vb::Errore*>(&e)) return *v;
    return vb::Errore(5, QString::fromUtf8(e.what()));
}

}  // namespace

void ImpostaGuastoPerProve(Guasto g) {
    guasto() = std::move(g);
}

Esito Salva(db::Connessione& primo, const Lavoro& lavoroPrimo, db::Connessione* secondo,
            const Lavoro& lavoroSecondo) {
    Esito esito;
    try {
        primo.BeginTrans();
        passo("primo");
        if (lavoroPrimo) lavoroPrimo(primo);
        if (secondo) {
            secondo->BeginTrans();
            passo("secondo");
            if (lavoroSecondo) lavoroSecondo(*secondo);
        }
        passo("conferma primo");
        primo.CommitTrans();
    } catch (const std::exception& e) {
        annulla(secondo);
        annulla(&primo);
        esito.stato = Stato::NonSalvato;
        esito.errore = errore(e);
        return esito;
    }
    if (!secondo) return esito;
    try {
        passo("conferma secondo");
        secondo->CommitTrans();
    } catch (const std::exception& e) {
        annulla(secondo);
        esito.stato = Stato::SecondoNonSalvato;
        esito.errore = errore(e);
    }
    return esito;
}

std::optional<Esito> SalvaScheda(const SalvataggioScheda& salva, std::optional<QByteArray>& impronta,
                                 const QString& cosa, const QString& titolo, QWidget* genitore,
                                 const std::function<void()>& ricarica) {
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
            case ModificheAltrove::Scelta::Ricarica:
                ricarica();
                return std::nullopt;
            case ModificheAltrove::Scelta::Sovrascrivi:
                prova(std::nullopt);
                break;
        }
    }
    if (esito.stato != Stato::NonSalvato) impronta = scritta;
    return esito;
}

}  // namespace SalvataggioDueArchivi
