#pragma once
// The opening of archive files, shared by the source files of the connection: what a file is
// before SQLite sees it, its key, and its opening for a use, each failure with its Jet number
// and an Italian description naming the file. Not for use outside platform/db.
#include "platform/db/Motore.h"
#include "platform/vb/Errore.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace db::apertura {

constexpr int kAttesaOccupato = 5000;  // ms a connection waits for another's lock

// An error of the engine ("Motore archivi").
vb::Errore Errore(long numero, const QString& testo);
// A missing file (3024), or its folder (3044).
vb::Errore ErroreFile(const QString& percorso);
// No archive password (3031).
vb::Errore ErroreSenzaChiave(const QString& percorso);

// What the file is, before SQLite sees it (nothing is written, nothing created): empty when
// it may be an archive, else why it cannot be one; sale receives the salt of its key.
std::optional<vb::Errore> EsaminaFile(const QString& percorso, QByteArray* sale = nullptr);

// Keys a connection with a raw key, or with the key derived once in the process for the salt of
// the file.
void Chiave(sqlite3* db, const QByteArray& chiave);
void ChiavePerFile(sqlite3* db, const QByteArray& password, const QByteArray& sale);

// The first reading of the schema tells a good archive from a damaged or foreign one.
vb::Errore ErroreLettura(sqlite3* db, int rc, const QString& percorso);

// What a connection is opened for: reading and writing; taking locks and writing nothing (the
// first page read, the schema left to the first statement that needs it, the journal mode left
// as the file has it); reading only.
enum class Uso { Scrittura, Blocchi, SolaLettura };

// Connessione::ProvaBlocchi.
long ProvaBlocchi(const QString& percorso, int attesaMs, vb::Errore* err);
// Opens the file (never creating it) with the key for the use, and checks that it reads as an
// archive: the handle, or nullptr and err filled; sale receives the salt of its key.
sqlite3* ApriArchivio(const QString& percorso, const QByteArray& chiave, Uso uso, vb::Errore* err,
                      QByteArray* sale = nullptr);

}  // namespace db::apertura
