#pragma once
// A transaction held for a scope: begun when it is made, confirmed only by Conferma, and
// rolled back when it ends unconfirmed (a return, an error going past). The rollback never
// raises: the error that ended the scope is the one reported.
//
//     db::Transazione transazione(connessione);
//     connessione.Execute(...);
//     transazione.Conferma();
//
// Made with the name of a savepoint, it holds a part of the work instead: the savepoint inside
// the connection's transaction (a transaction of its own when there is none), released by
// Conferma and undone alone when it ends unconfirmed, the outer transaction going on.
#include "platform/db/Database.h"

#include <QString>

namespace db {

class Transazione {
  public:
    // BeginTrans on the connection; raises as it does (a transaction already open on it).
    explicit Transazione(Connessione& connessione,
                         Connessione::Inizio inizio = Connessione::Inizio::Immediato);
    // SAVEPOINT nome (letters, digits and '_', a name of the program's own); raises on failure.
    Transazione(Connessione& connessione, const QString& puntoSalvataggio);
    ~Transazione();
    Transazione(const Transazione&) = delete;
    Transazione& operator=(const Transazione&) = delete;

    // CommitTrans (RELEASE for a savepoint); raises as it does. After a failed confirmation the
    // end of the scope still rolls back what is left.
    void Conferma();

  private:
    Connessione& connessione_;
    QString puntoSalvataggio_;  // empty: the connection's transaction
    bool confermata_ = false;
};

}  // namespace db
