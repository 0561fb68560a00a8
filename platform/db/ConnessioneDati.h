#pragma once
// The data of a connection, shared by its source files (Connessione.cpp: opening, statements,
// transactions and attached archives; CopiaECompattazione.cpp: checks, copies, keys and
// compaction; Catalogo.cpp: tables, fields and indexes), and the attaching of the external
// archives of a statement, which recordsets share. Not for use outside platform/db.
#include "platform/db/Apertura.h"
#include "platform/db/Database.h"
#include "platform/db/JetSql.h"
#include "platform/vb/IgnoraErrori.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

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
    // The layer's own inserts, updates and deletes, prepared once and run again with new values
    // (a spool writes thousands of rows with one text): the last few texts, finalized before the
    // handle is closed or kept.
    static constexpr int kPreparateMassimo = 8;
    QList<std::pair<QString, sqlite3_stmt*>> preparate;
    void DimenticaPreparate() {
        for (const auto& [sql, st] : preparate) sqlite3_finalize(st);
        preparate.clear();
    }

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

// Runs f with the external archives of the translated statement attached ("t IN 'file'"),
// detached again however f ends.
template <typename F>
auto ConEsterni(Connessione& c, const SqlTradotto& t, F&& f) {
    // The key of the external archives is the connection's own: it never leaves the engine.
    QStringList attaccati;
    struct Stacca {
        Connessione& c;
        QStringList& a;
        ~Stacca() {
            for (const QString& x : a) {
                vb::IgnoraErrori("the statement's own result or error stands over a failed detach",
                                 [&] { c.Detach(x); });
            }
        }
    } stacca{c, attaccati};
    for (int i = 0; i < t.ArchiviEsterni.size(); ++i) {
        const QString a = AliasEsterno(i + 1);
        c.AttachStessaChiave(t.ArchiviEsterni[i], a);
        attaccati << a;
    }
    return f();
}

}  // namespace db
