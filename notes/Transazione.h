#pragma once
// Work on a named connection as one transaction: committed when it ends, rolled back when it
// raises or when the commit itself fails, the error passed on as it came (a rollback never
// replaces it). Begun inside another transaction of the connection, it is a savepoint of it:
// its rollback undoes its own work only, and the outer transaction decides for both.
#include "archive/qdGestioneTabelle.h"
#include "platform/vb/IgnoraErrori.h"

#include <QString>

namespace Transazione {

template <typename Lavoro>
void Esegui(const QString& connessione, Lavoro&& lavoro) {
    qdGestioneTabelle::IniziaTransazione(connessione);
    try {
        lavoro();
        qdGestioneTabelle::ConfermaTransazione(connessione);
    } catch (...) {
        vb::IgnoraErrori("the error that stopped the work is the one reported",
                         [&] { qdGestioneTabelle::AnnullaTransazione(connessione); });
        throw;
    }
}

}  // namespace Transazione
