/*
 * Decides whether a file may be an archive, opens it with its key and turns each failure into a
 * numbered error whose text names the file. EsaminaFile runs before SQLite touches the path and
 * also yields the 16 bytes used as the salt of the key. ApriArchivio then opens, keys and reads,
 * in that order, because a wrong key shows only at the first read. ProvaBlocchi needs no key: it
 * takes and releases the locks of a writer. Both close their handle before they report a failure.
 */
#include "platform/db/Apertura.h"

#include "platform/db/Chiavi.h"
#include "platform/os/ErroreSistema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace db::apertura {

namespace {

const QString kOrigine = QStringLiteral("Motore archivi");
// The first 16 bytes of an SQLite file written in the clear.
constexpr char kIntestazioneInChiaro[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The folder of the file lets this user create the journal beside it.
bool cartellaScrivibile(const QString& percorso) {
    const QByteArray cartella = QFile::encodeName(QFileInfo(percorso).absolutePath());
    // Making or deleting a file in a folder needs both write and search permission on it.
    // AT_EACCESS asks for the effective user, the one the kernel checks when the journal is really
    // created.
    return ::faccessat(AT_FDCWD, cartella.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The first step of a statement: SQLITE_ROW when the file reads, else why not.
int primoPasso(sqlite3* db, const char* sql) {
    // Stays null when the prepare fails, and sqlite3_finalize accepts null, so there is one way
    // out for both cases. The code returned is that of the prepare or of the step, taken before
    // the finalize.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc;
}

// count(*) gives one row even for an archive with no tables, so SQLITE_ROW means that the schema
// could be read, not that it holds something.
int leggiSchema(sqlite3* db) {
    return primoPasso(db, "SELECT count(*) FROM sqlite_master");
}

// The first page alone, without the schema, which the first statement reads (a schema of many
// tables takes longer to read than a lock).
int leggiIntestazione(sqlite3* db) {
    return primoPasso(db, "PRAGMA schema_version");
}

}  // namespace

vb::Errore Errore(long numero, const QString& testo) {
    return vb::Errore(numero, testo, kOrigine);
}

// Looks at the folder first: when the folder is missing the error is 3044 and names the folder;
// when only the file is missing it is 3024 and names the file.
vb::Errore ErroreFile(const QString& percorso) {
    const QFileInfo fi(percorso);
    if (!fi.absoluteDir().exists())
        return Errore(3044, QStringLiteral("'%1' non è un percorso valido.").arg(fi.absolutePath()));
    return Errore(3024, QStringLiteral("Impossibile trovare il file '%1'.").arg(percorso));
}

vb::Errore ErroreSenzaChiave(const QString& percorso) {
    return Errore(3031, QStringLiteral("La password degli archivi non è impostata: l'archivio '%1' non viene "
                                       "aperto né creato senza password.")
                            .arg(percorso));
}

// The checks go from the cheapest to the one that reads the file, and the first that fails decides
// the message. By the size rule 1536 bytes (3 x 512) pass, while 1500 are refused as truncated.
std::optional<vb::Errore> EsaminaFile(const QString& percorso, QByteArray* sale) {
    const QByteArray nome = QFile::encodeName(percorso);
    struct stat st {};
    if (::stat(nome.constData(), &st) != 0) {
        // ENOTDIR means that a part of the path before the last is not a folder, so for the caller
        // the file is missing just as with ENOENT. Other causes, such as a denied permission, keep
        // the system's own description.
        if (errno == ENOENT || errno == ENOTDIR) return ErroreFile(percorso);
        return Errore(3051, QStringLiteral("Impossibile leggere il file '%1': %2.")
                                .arg(percorso, os::DescrizioneErroreSistema(errno)));
    }
    if (S_ISDIR(st.st_mode))
        return Errore(3051, QStringLiteral("Al posto dell'archivio '%1' c'è una cartella.").arg(percorso));
    // Must come before the open below: opening a named pipe for reading would block until somebody
    // writes to it.
    if (!S_ISREG(st.st_mode))
        return Errore(3051, QStringLiteral("'%1' non è un file di archivio.").arg(percorso));
    // SQLite takes an empty file for a new database, so without this check an archive cut to
    // nothing would open as one without tables.
    if (st.st_size == 0)
        return Errore(
            3343, QStringLiteral("L'archivio '%1' è vuoto (0 byte): il file è danneggiato.").arg(percorso));
    // Pages are at least 512 bytes, and a whole number of them makes the file.
    if (st.st_size < 512 || st.st_size % 512 != 0)
        return Errore(3343, QStringLiteral("L'archivio '%1' è troncato (%2 byte): il file è danneggiato.")
                                .arg(percorso)
                                .arg(st.st_size));
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Errore(3051, QStringLiteral("Impossibile leggere l'archivio '%1': %2.")
                                .arg(percorso, os::DescrizioneErroreSistema(errno)));
    char inizio[16] = {};
    const ssize_t letti = ::read(fd, inizio, sizeof inizio);
    ::close(fd);
    // Covers both a read error (-1) and a file that shrank after the stat.
    if (letti != ssize_t(sizeof inizio))
        return Errore(3343,
                      QStringLiteral("L'archivio '%1' non si legge: il file è danneggiato.").arg(percorso));
    // An encrypted archive has its random salt in these bytes, where a plain SQLite file has its
    // fixed heading.
    if (std::memcmp(inizio, kIntestazioneInChiaro, sizeof inizio) == 0)
        return Errore(3343,
                      QStringLiteral("L'archivio '%1' non è protetto dalla password degli archivi (è un "
                                     "archivio in chiaro): non viene usato.")
                          .arg(percorso));
    if (sale) *sale = QByteArray(inizio, sizeof inizio);  // the salt of its key
    return std::nullopt;
}

// Has to run before the first statement on the connection. sqlite3_key does not check the key
// against the file: a wrong one shows up as SQLITE_NOTADB at the first read.
void Chiave(sqlite3* db, const QByteArray& k) {
    sqlite3_key(db, k.constData(), int(k.size()));
}

void ChiavePerFile(sqlite3* db, const QByteArray& password, const QByteArray& sale) {
    Chiave(db, chiavi::PerFile(password, sale));
}

// Call it while the connection is still open, since the default case takes the description from
// it. The mask reduces an extended code to its primary one: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff = 5,
// which is SQLITE_BUSY.
vb::Errore ErroreLettura(sqlite3* db, int rc, const QString& percorso) {
    switch (rc & 0xff) {
        // A wrong key and a spoiled first page both decrypt to nonsense, so the two cannot be told
        // apart and the message names both.
        case SQLITE_NOTADB:
            return Errore(3343,
                          QStringLiteral("L'archivio '%1' non si apre con la password degli archivi: il file "
                                         "è danneggiato, oppure è protetto da un'altra password.")
                              .arg(percorso));
        case SQLITE_CORRUPT:
            return Errore(3343, QStringLiteral("L'archivio '%1' è danneggiato.").arg(percorso));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Errore(3260,
                          QStringLiteral("L'archivio '%1' è bloccato da un altro utente.").arg(percorso));
        default: {
            const vb::Errore e = motore::Errore(db, rc);
            return Errore(
                e.Number(),
                QStringLiteral("Impossibile aprire l'archivio '%1': %2").arg(percorso, e.Description()));
        }
    }
}

// Returns 0 when all the locks of a writer could be taken, else the number of the error also
// stored in err. The locks are released before it returns, so the answer holds for that moment
// only.
long ProvaBlocchi(const QString& percorso, int attesaMs, vb::Errore* err) {
    const auto esito = [&](const vb::Errore& e, sqlite3* db = nullptr) -> long {
        if (db) sqlite3_close(db);
        if (err) *err = e;
        return e.Number();
    };
    if (auto e = EsaminaFile(percorso)) return esito(*e);
    sqlite3* db = nullptr;
    const int rc = motore::ApriFile(QFile::encodeName(percorso), &db, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) return esito(ErroreLettura(db, rc, percorso), db);
    if (sqlite3_db_readonly(db, "main") == 1) {
        const QString causa = motore::CausaSolaLettura(percorso);
        return esito(Errore(3051, QStringLiteral("L'archivio '%1' è di sola lettura%2: non si possono "
                                                 "salvare modifiche.")
                                      .arg(percorso, causa.isEmpty() ? QString() : " (" + causa + u')')),
                     db);
    }
    if (!cartellaScrivibile(percorso))
        return esito(Errore(3051, QStringLiteral("La cartella dell'archivio '%1' è di sola lettura: non si "
                                                 "possono salvare modifiche.")
                                      .arg(percorso)),
                     db);
    // The locks are asked of the file object under the connection, not through SQL, so no page is
    // read and no key is needed.
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return esito(Errore(3051, QStringLiteral("Impossibile leggere l'archivio '%1'.").arg(percorso)), db);
    // As a writer takes it: shared, reserved, then exclusive (through pending, which keeps new
    // readers out while the readers there finish), each waited for.
    QElapsedTimer attesa;
    // One clock for the three levels together: attesaMs limits the whole wait, not each lock. With
    // 0, a busy lock is tried once and not waited for.
    attesa.start();
    int livello = SQLITE_LOCK_NONE;
    int r = SQLITE_OK;
    for (const int voluto : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE}) {
        // The first five pauses last 1 ms, to catch a short lock quickly, and the later ones 10
        // ms: eight pauses make 5 x 1 + 3 x 10 = 35 ms.
        for (int giro = 0; (r = f->pMethods->xLock(f, voluto)) == SQLITE_BUSY && attesa.elapsed() < attesaMs;
             ++giro)
            QThread::msleep(giro < 5 ? 1 : 10);
        if (r != SQLITE_OK) break;
        livello = voluto;
    }
    // A failed request for the exclusive lock can leave the pending one held, which would keep new
    // readers out, so the unlock runs after a failure too.
    if (livello != SQLITE_LOCK_NONE || r != SQLITE_OK) f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
    if (r == SQLITE_BUSY)
        return esito(
            Errore(3260, QStringLiteral("L'archivio '%1' è bloccato da un altro utente.").arg(percorso)), db);
    if (r != SQLITE_OK) return esito(ErroreLettura(db, r, percorso), db);
    sqlite3_close(db);
    return 0;
}

sqlite3* ApriArchivio(const QString& percorso, const QByteArray& k, Uso uso, vb::Errore* err,
                      QByteArray* sale) {
    const bool solaLettura = uso == Uso::SolaLettura;
    const bool soloIntestazione = uso == Uso::Blocchi;
    // The error is built from the connection before this is entered, so closing the handle here
    // does not spoil its text.
    auto fallisci = [&](const vb::Errore& e, sqlite3* db = nullptr) -> sqlite3* {
        if (db) sqlite3_close(db);
        if (err) *err = e;
        return nullptr;
    };
    if (k.isEmpty()) return fallisci(ErroreSenzaChiave(percorso));
    QByteArray s;
    if (auto e = EsaminaFile(percorso, &s)) return fallisci(*e);
    // Filled as soon as the file has been examined, so the caller may have the salt even when the
    // opening fails further on.
    if (sale) *sale = s;
    const QByteArray nome = QFile::encodeName(percorso);
    sqlite3* db = nullptr;
    const int modo = solaLettura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = motore::ApriFile(nome, &db, modo);
    if (rc != SQLITE_OK) return fallisci(ErroreLettura(db, rc, percorso), db);
    // SQLite falls back to reading only when the file is write-protected: every saving
    // would then fail, so the archive is not used.
    if (!solaLettura && sqlite3_db_readonly(db, "main") == 1) {
        const QString causa = motore::CausaSolaLettura(percorso);
        return fallisci(Errore(3051, QStringLiteral("L'archivio '%1' è di sola lettura%2: non si possono "
                                                    "salvare modifiche.")
                                         .arg(percorso, causa.isEmpty() ? QString() : " (" + causa + u')')),
                        db);
    }
    if (!solaLettura && !cartellaScrivibile(percorso))
        return fallisci(
            Errore(3051, QStringLiteral("La cartella dell'archivio '%1' è di sola lettura: non si "
                                        "possono salvare modifiche.")
                             .arg(percorso)),
            db);
    sqlite3_busy_timeout(db, kAttesaOccupato);  // another workstation may be compacting it
    // The key comes after the opening and before the first read, which is the next line and the
    // real test of the key.
    ChiavePerFile(db, k, s);
    rc = soloIntestazione ? leggiIntestazione(db) : leggiSchema(db);
    if ((rc & 0xff) == SQLITE_NOTADB && chiavi::ChiaviGrezzeAttive()) {
        // A file the derived key does not open may still open with the password itself, if
        // the library derives its keys otherwise: then every opening goes back to the password.
        sqlite3* prova = nullptr;
        if (motore::ApriFile(nome, &prova, modo) == SQLITE_OK) {
            sqlite3_busy_timeout(prova, kAttesaOccupato);
            Chiave(prova, k);
            // This test reads the whole schema even for Uso::Blocchi. Raw keys are switched off
            // for the process only once the password has really opened the file.
            if (leggiSchema(prova) == SQLITE_ROW) {
                chiavi::DisattivaChiaviGrezze();
                // After the swap db is the handle that works and prova the one that failed, so the
                // close below drops the right one. When the second try fails, rc still holds the
                // error of the first.
                std::swap(db, prova);
                rc = SQLITE_ROW;
            }
        }
        sqlite3_close(prova);
    }
    if (rc != SQLITE_ROW) return fallisci(ErroreLettura(db, rc, percorso), db);
    // A connection for locks changes nothing (setting the journal mode reads the schema).
    if (!solaLettura && !soloIntestazione)
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // SQLite keeps this setting per connection and not in the file, so it is made again at each
    // opening.
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    motore::RegistraFunzioni(db);
    return db;
}

}  // namespace db::apertura
