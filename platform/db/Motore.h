#pragma once
// Internals of the archive engine shared by its source files: the conversion of values to
// and from SQLite, the mapping of SQLite errors to Jet's numbers, and the registration of
// the collation and the Jet functions on a connection. Not for use outside platform/db.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "platform/db/FormaData.h"
#include "platform/db/TipiJet.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Variante.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <span>

namespace db::motore {

// Opens a file as sqlite3_open_v2 does; every connection of the program is opened here. The
// library is set up once first: without the count of the memory in use, which it would keep
// under a lock of its own that every allocation of every connection takes (many threads reading
// archives at once queued at that lock, reading the schemas).
int ApriFile(const QByteArray& nome, sqlite3** db, int modo);

// A function of Jet registered on every connection: under the name the translator writes
// (jet_...) and under its own, each where not null, for each count of arguments from the least
// to the most; a scalar function, or an aggregate by its step and end.
struct FunzioneJet {
    const char* tradotta;
    const char* nativa;
    int minimoArgomenti;
    int massimoArgomenti;
    void (*scalare)(sqlite3_context*, int, sqlite3_value**);
    void (*passo)(sqlite3_context*, int, sqlite3_value**) = nullptr;
    void (*fine)(sqlite3_context*) = nullptr;
    bool deterministica = true;
};
std::span<const FunzioneJet> FunzioniJet();

// Registers the collation JETNOCASE and the functions of FunzioniJet.
void RegistraFunzioni(sqlite3* db);

// Binds a value: Yes/No as -1/0, currency as a number of at most four decimals, dates as
// "yyyy-mm-dd hh:mm:ss", Null and Empty as NULL.
void Lega(sqlite3_stmt* st, int indice, const vb::Variante& valore);
void LegaTutti(sqlite3_stmt* st, const QList<vb::Variante>& valori);

// A value read from a column, converted by the column's declared type (TipoColonna.dao);
// tipoDao 0 keeps SQLite's own storage class.
vb::Variante Leggi(sqlite3_value* v, int tipoDao);
vb::Variante LeggiColonna(sqlite3_stmt* st, int colonna, int tipoDao);

// Why the file (or, when it does not exist, its folder) takes no writes: its disk is
// read-only, the file or its folder is read-only for this user; "" when none.
QString CausaSolaLettura(const QString& file);

// The error of the last call on the connection, as Jet numbers it.
vb::Errore Errore(sqlite3* db, int codice, const QString& sql = {});

// Prepares one statement; raises on failure.
sqlite3_stmt* Prepara(sqlite3* db, const QString& sql);

// Runs one statement with its parameters, ignoring rows; returns the rows changed.
long long Esegui(sqlite3* db, const QString& sql, const QList<vb::Variante>& parametri = {});
// The same with a statement already prepared (of the text sql), left reset and unbound for the
// next run however this one ends.
long long EseguiPreparata(sqlite3* db, sqlite3_stmt* st, const QString& sql,
                          const QList<vb::Variante>& parametri);

// The stored shape of a date: "yyyy-mm-dd hh:mm:ss", written by TestoData, and "yyyy-mm-dd", a
// day alone. A text of that shape (n bytes of UTF-8) is a date to the Jet functions; DataDaTesto
// reads it (a day alone at midnight), invalid when it holds no real date ("2024-13-45"). A day
// and a time given apart: TestoData of FormaData.h.
QString TestoData(const QDateTime& d);
bool FormaDiData(const unsigned char* testo, qsizetype n);
QDateTime DataDaTesto(const QString& testo);

}  // namespace db::motore
