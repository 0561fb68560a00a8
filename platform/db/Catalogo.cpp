// The catalogue of an archive: its tables and views, the fields and the indexes of a table.
#include "platform/db/ConnessioneDati.h"
#include "platform/db/Database.h"
#include "platform/db/Motore.h"
#include "platform/db/TipiJet.h"

namespace db {

// Finds views as well as tables, and ignores the case of ASCII letters only, as NOCASE does. A
// closed connection gives false, not an error.
bool Connessione::EsisteTabella(const QString& nome) const {
    if (!d_->db) return false;
    sqlite3_stmt* st = motore::Prepara(
        d_->db,
        QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"));
    motore::Lega(st, 1, nome);
    const bool c = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return c;
}

namespace {
// Leaves out SQLite's own tables, such as sqlite_sequence. The rows come in the order of the
// schema table, not by name.
QStringList elenco(sqlite3* db, const char* tipo) {
    QStringList r;
    if (!db) return r;
    sqlite3_stmt* st = motore::Prepara(
        db, QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    motore::Lega(st, 1, QString::fromLatin1(tipo));
    while (sqlite3_step(st) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return r;
}
}  // namespace

QStringList Connessione::Tabelle() const {
    return elenco(d_->db, "table");
}
QStringList Connessione::Viste() const {
    return elenco(d_->db, "view");
}

std::vector<Connessione::Colonna> Connessione::Colonne(const QString& tabella) const {
    std::vector<Colonna> r;
    if (!d_->db) return r;
    sqlite3_stmt* st = motore::Prepara(d_->db, QStringLiteral("PRAGMA table_info(%1)").arg(NomeSql(tabella)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        Colonna c;
        c.Nome = motore::LeggiColonna(st, 1, dbText).testo();
        c.TipoDichiarato = motore::LeggiColonna(st, 2, dbText).testo();
        c.Richiesto = sqlite3_column_int(st, 3) != 0;
        c.Predefinito = motore::LeggiColonna(st, 4, dbText).testo();
        c.ChiavePrimaria = sqlite3_column_int(st, 5) != 0;
        r.push_back(std::move(c));
    }
    sqlite3_finalize(st);
    return r;
}

// Works in two passes: the list of indexes is read and its statement finalized, then each index is
// asked for its fields, in the order they have in the index.
std::vector<Connessione::Indice> Connessione::Indici(const QString& tabella) const {
    std::vector<Indice> r;
    if (!d_->db) return r;
    sqlite3_stmt* st = motore::Prepara(d_->db, QStringLiteral("PRAGMA index_list(%1)").arg(NomeSql(tabella)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        Indice i;
        i.Nome = motore::LeggiColonna(st, 1, dbText).testo();
        i.Univoco = sqlite3_column_int(st, 2) != 0;
        r.push_back(std::move(i));
    }
    sqlite3_finalize(st);
    for (Indice& i : r) {
        sqlite3_stmt* c =
            motore::Prepara(d_->db, QStringLiteral("PRAGMA index_info(%1)").arg(NomeSql(i.Nome)));
        while (sqlite3_step(c) == SQLITE_ROW) i.Campi << motore::LeggiColonna(c, 2, dbText).testo();
        sqlite3_finalize(c);
    }
    return r;
}

}  // namespace db
