#include "company/SalvataggioDueArchivi.h"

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

}  // namespace SalvataggioDueArchivi
