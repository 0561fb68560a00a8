#pragma once
// The data of a connection, shared by its source files (Connessione.cpp: opening, statements,
// transactions and attached archives; CopiaECompattazione.cpp: checks, copies, keys and
// compaction; Catalogo.cpp: tables, fields and indexes). Not for use outside platform/db.
#include "platform/db/Apertura.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>

namespace db {

struct Connessione::Dati {
    sqlite3* db = nullptr;
    QString percorso;
    QByteArray chiave;  // held only to attach external archives with the same key
    QByteArray sale;    // of the file's key: its copies are made with it
    bool transazione = false;
    // The quick check passed, with the version of the data others had written then.
    bool controllata = false;
    long long versioneControllata = -1;

    // A connection over a handle just opened (or kept by a UsoUnico), which it owns from now on.
    static ConnessionePtr Avvolgi(sqlite3* db, const QString& percorso, const QByteArray& chiave = {},
                                  const QByteArray& sale = {}) {
        ConnessionePtr c(new Connessione());
        c->d_->db = db;
        c->d_->percorso = percorso;
        c->d_->chiave = chiave;
        c->d_->sale = sale;
        return c;
    }

    // Opens the archive for the use (apertura::ApriArchivio): the connection, or nullptr and
    // errore filled.
    static ConnessionePtr Apri(const QString& percorso, const QString& chiave, apertura::Uso uso,
                               vb::Errore* errore) {
        const QByteArray kb = chiave.toUtf8();
        QByteArray sale;
        sqlite3* db = apertura::ApriArchivio(percorso, kb, uso, errore, &sale);
        return db ? Avvolgi(db, percorso, kb, sale) : nullptr;
    }
};

}  // namespace db
