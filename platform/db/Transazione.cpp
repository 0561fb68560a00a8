/*
 * Ties a transaction, or a savepoint when puntoSalvataggio_ is not empty, to the life of an object
 * whose destructor undoes it unless Conferma has succeeded.
 */
#include "platform/db/Transazione.h"

#include "platform/vb/IgnoraErrori.h"

namespace db {

Transazione::Transazione(Connessione& connessione, Connessione::Inizio inizio) : connessione_(connessione) {
    connessione_.BeginTrans(inizio);
}

Transazione::Transazione(Connessione& connessione, const QString& puntoSalvataggio)
    : connessione_(connessione), puntoSalvataggio_(puntoSalvataggio) {
    connessione_.EseguiNativo(QStringLiteral("SAVEPOINT ") + puntoSalvataggio_);
}

Transazione::~Transazione() {
    if (confermata_ || !connessione_.IsOpen()) return;
    vb::IgnoraErrori("the rollback after a failure: the first error is the one reported", [&] {
        if (puntoSalvataggio_.isEmpty()) {
            if (connessione_.InTransazione()) connessione_.RollbackTrans();
            return;
        }
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to follow.
        connessione_.EseguiNativo(QStringLiteral("ROLLBACK TO ") + puntoSalvataggio_);
        connessione_.EseguiNativo(QStringLiteral("RELEASE ") + puntoSalvataggio_);
    });
}

void Transazione::Conferma() {
    if (puntoSalvataggio_.isEmpty())
        connessione_.CommitTrans();
    else
        connessione_.EseguiNativo(QStringLiteral("RELEASE ") + puntoSalvataggio_);
    // Set last: if the commit or release raises, the flag stays false and the destructor still
    // acts.
    confermata_ = true;
}

}  // namespace db
