// Connections, creation, copy and compaction of the archives.
#include "platform/db/Chiavi.h"
#include "platform/db/Database.h"
#include "platform/db/JetSql.h"
#include "platform/db/Motore.h"
#include "platform/db/Transazione.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/PassiPerProve.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace db {

namespace {

const QString kOrigine = QStringLiteral("Motore archivi");
constexpr int kAttesaOccupato = 5000;  // ms a connection waits for another's lock
// The first 16 bytes of an SQLite file written in the clear.
constexpr char kIntestazioneInChiaro[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
// Below this an archive's data are too few for the size rule of the compaction.
constexpr qint64 kMinimoConfronto = 32 * 1024;

vb::Errore errore(long numero, const QString& testo) {
    return vb::Errore(numero, testo, kOrigine);
}

QString descrizioneErrno(int numero) {
    return QString::fromLocal8Bit(std::strerror(numero));
}

vb::Errore erroreFile(const QString& percorso) {
    const QFileInfo fi(percorso);
    if (!fi.absoluteDir().exists())
        return errore(3044, QStringLiteral("'%1' non è un percorso valido.").arg(fi.absolutePath()));
    return errore(3024, QStringLiteral("Impossibile trovare il file '%1'.").arg(percorso));
}

vb::Errore erroreSenzaChiave(const QString& percorso) {
    return errore(3031, QStringLiteral("La password degli archivi non è impostata: l'archivio '%1' non viene "
                                       "aperto né creato senza password.")
                            .arg(percorso));
}

// What the file is, before SQLite sees it (nothing is written, nothing created): empty when
// it may be an archive, else why it cannot be one.
std::optional<vb::Errore> esaminaFile(const QString& percorso, QByteArray* sale = nullptr) {
    const QByteArray nome = QFile::encodeName(percorso);
    struct stat st {};
    if (::stat(nome.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return erroreFile(percorso);
        return errore(
            3051,
            QStringLiteral("Impossibile leggere il file '%1': %2.").arg(percorso, descrizioneErrno(errno)));
    }
    if (S_ISDIR(st.st_mode))
        return errore(3051, QStringLiteral("Al posto dell'archivio '%1' c'è una cartella.").arg(percorso));
    if (!S_ISREG(st.st_mode))
        return errore(3051, QStringLiteral("'%1' non è un file di archivio.").arg(percorso));
    if (st.st_size == 0)
        return errore(
            3343, QStringLiteral("L'archivio '%1' è vuoto (0 byte): il file è danneggiato.").arg(percorso));
    // Pages are at least 512 bytes, and a whole number of them makes the file.
    if (st.st_size < 512 || st.st_size % 512 != 0)
        return errore(3343, QStringLiteral("L'archivio '%1' è troncato (%2 byte): il file è danneggiato.")
                                .arg(percorso)
                                .arg(st.st_size));
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errore(3051, QStringLiteral("Impossibile leggere l'archivio '%1': %2.")
                                .arg(percorso, descrizioneErrno(errno)));
    char inizio[16] = {};
    const ssize_t letti = ::read(fd, inizio, sizeof inizio);
    ::close(fd);
    if (letti != ssize_t(sizeof inizio))
        return errore(3343,
                      QStringLiteral("L'archivio '%1' non si legge: il file è danneggiato.").arg(percorso));
    if (std::memcmp(inizio, kIntestazioneInChiaro, sizeof inizio) == 0)
        return errore(3343,
                      QStringLiteral("L'archivio '%1' non è protetto dalla password degli archivi (è un "
                                     "archivio in chiaro): non viene usato.")
                          .arg(percorso));
    if (sale) *sale = QByteArray(inizio, sizeof inizio);  // the salt of its key
    return std::nullopt;
}

// The folder of the file lets this user create the journal beside it.
bool cartellaScrivibile(const QString& percorso) {
    const QByteArray cartella = QFile::encodeName(QFileInfo(percorso).absolutePath());
    return ::faccessat(AT_FDCWD, cartella.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

void chiave(sqlite3* db, const QByteArray& k) {
    sqlite3_key(db, k.constData(), int(k.size()));
}

// The archive's key, derived once in the process for the salt of its file.
void chiavePerFile(sqlite3* db, const QByteArray& password, const QByteArray& sale) {
    chiave(db, chiavi::PerFile(password, sale));
}

int leggiSchema(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc;
}

// The first page alone, without the schema, which the first statement reads (a schema of many
// tables takes longer to read than a lock).
int leggiIntestazione(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc;
}

// What a connection is opened for: reading and writing; taking locks and writing nothing (the
// first page read, the schema left to the first statement that needs it, the journal mode left
// as the file has it); reading only.
enum class Uso { Scrittura, Blocchi, SolaLettura };

// The first reading of the schema tells a good archive from a damaged or foreign one.
vb::Errore erroreLettura(sqlite3* db, int rc, const QString& percorso) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return errore(3343,
                          QStringLiteral("L'archivio '%1' non si apre con la password degli archivi: il file "
                                         "è danneggiato, oppure è protetto da un'altra password.")
                              .arg(percorso));
        case SQLITE_CORRUPT:
            return errore(3343, QStringLiteral("L'archivio '%1' è danneggiato.").arg(percorso));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return errore(3260,
                          QStringLiteral("L'archivio '%1' è bloccato da un altro utente.").arg(percorso));
        default: {
            const vb::Errore e = motore::Errore(db, rc);
            return errore(
                e.Number(),
                QStringLiteral("Impossibile aprire l'archivio '%1': %2").arg(percorso, e.Description()));
        }
    }
}

// Opens the file (never creating it) with the key for the use, and checks that it reads as an
// archive; sale receives the salt of its key.
sqlite3* apriGrezzo(const QString& percorso, const QByteArray& k, Uso uso, vb::Errore* err,
                    QByteArray* sale = nullptr) {
    const bool solaLettura = uso == Uso::SolaLettura;
    const bool soloIntestazione = uso == Uso::Blocchi;
    auto fallisci = [&](const vb::Errore& e, sqlite3* db = nullptr) -> sqlite3* {
        if (db) sqlite3_close(db);
        if (err) *err = e;
        return nullptr;
    };
    if (k.isEmpty()) return fallisci(erroreSenzaChiave(percorso));
    QByteArray s;
    if (auto e = esaminaFile(percorso, &s)) return fallisci(*e);
    if (sale) *sale = s;
    const QByteArray nome = QFile::encodeName(percorso);
    sqlite3* db = nullptr;
    const int modo = solaLettura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = motore::ApriFile(nome, &db, modo);
    if (rc != SQLITE_OK) return fallisci(erroreLettura(db, rc, percorso), db);
    // SQLite falls back to reading only when the file is write-protected: every saving
    // would then fail, so the archive is not used.
    if (!solaLettura && sqlite3_db_readonly(db, "main") == 1) {
        const QString causa = motore::CausaSolaLettura(percorso);
        return fallisci(errore(3051, QStringLiteral("L'archivio '%1' è di sola lettura%2: non si possono "
                                                    "salvare modifiche.")
                                         .arg(percorso, causa.isEmpty() ? QString() : " (" + causa + u')')),
                        db);
    }
    if (!solaLettura && !cartellaScrivibile(percorso))
        return fallisci(
            errore(3051, QStringLiteral("La cartella dell'archivio '%1' è di sola lettura: non si "
                                        "possono salvare modifiche.")
                             .arg(percorso)),
            db);
    sqlite3_busy_timeout(db, kAttesaOccupato);  // another workstation may be compacting it
    chiavePerFile(db, k, s);
    rc = soloIntestazione ? leggiIntestazione(db) : leggiSchema(db);
    if ((rc & 0xff) == SQLITE_NOTADB && chiavi::ChiaviGrezzeAttive()) {
        // A file the derived key does not open may still open with the password itself, if
        // the library derives its keys otherwise: then every opening goes back to the password.
        sqlite3* prova = nullptr;
        if (motore::ApriFile(nome, &prova, modo) == SQLITE_OK) {
            sqlite3_busy_timeout(prova, kAttesaOccupato);
            chiave(prova, k);
            if (leggiSchema(prova) == SQLITE_ROW) {
                chiavi::DisattivaChiaviGrezze();
                std::swap(db, prova);
                rc = SQLITE_ROW;
            }
        }
        sqlite3_close(prova);
    }
    if (rc != SQLITE_ROW) return fallisci(erroreLettura(db, rc, percorso), db);
    // A connection for locks changes nothing (setting the journal mode reads the schema).
    if (!solaLettura && !soloIntestazione)
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    motore::RegistraFunzioni(db);
    return db;
}

bool alias(const QString& a) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(a).hasMatch();
}

// Replaces destinazione by sorgente in one step (same folder).
bool sostituisci(const QString& sorgente, const QString& destinazione) {
    return std::rename(QFile::encodeName(sorgente).constData(),
                       QFile::encodeName(destinazione).constData()) == 0;
}

// Copies the main database of src into a new file at destinazione keyed with k (the key for a
// new file: the copy takes the salt of its source), with the backup API. A provisional copy
// (one that only waits to be packed) is written without journal and without syncing to disk:
// a failure removes it all the same.
void copiaConBackup(sqlite3* src, const QString& destinazione, const QByteArray& k,
                    bool provvisoria = false) {
    const QString provvisorio = destinazione + QStringLiteral(".tmp~");
    QFile::remove(provvisorio);
    // Made first with the mode of the data folder, then filled by SQLite.
    const int fd = os::CreaFileDati(provvisorio);
    if (fd >= 0) ::close(fd);
    sqlite3* dst = nullptr;
    int rc = fd < 0 ? SQLITE_CANTOPEN
                    : motore::ApriFile(QFile::encodeName(provvisorio), &dst, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        sqlite3_close(dst);
        QFile::remove(provvisorio);
        throw errore(3044, QStringLiteral("Impossibile creare la copia '%1'.").arg(destinazione));
    }
    chiave(dst, k);
    if (provvisoria)
        sqlite3_exec(dst, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
        vb::Errore e = motore::Errore(dst, sqlite3_errcode(dst));
        sqlite3_close(dst);
        QFile::remove(provvisorio);
        throw e;
    }
    rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        vb::Errore e = motore::Errore(nullptr, rc);
        sqlite3_close(dst);
        QFile::remove(provvisorio);
        throw e;
    }
    sqlite3_close(dst);
    if (!sostituisci(provvisorio, destinazione)) {
        QFile::remove(provvisorio);
        throw errore(3044, QStringLiteral("Impossibile scrivere la copia '%1'.").arg(destinazione));
    }
}

long long numeroPragma(sqlite3* db, const char* pragma) {
    sqlite3_stmt* st = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

qint64 byteUsati(sqlite3* db) {
    const long long pagine = numeroPragma(db, "PRAGMA page_count");
    const long long libere = numeroPragma(db, "PRAGMA freelist_count");
    const long long dimensione = numeroPragma(db, "PRAGMA page_size");
    if (pagine < 0 || libere < 0 || dimensione < 0) return -1;
    return (pagine - libere) * dimensione;
}

// The data held by a former backup copy, read without changing it; -1 when it cannot be
// read (such a copy is no reason to keep the archive from being copied).
qint64 byteUsatiCopia(const QString& copia, const QByteArray& k) {
    QByteArray sale;
    if (esaminaFile(copia, &sale)) return -1;
    sqlite3* db = nullptr;
    if (motore::ApriFile(QFile::encodeName(copia), &db, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    chiavePerFile(db, k, sale);
    const qint64 n = numeroPragma(db, "SELECT count(*) FROM sqlite_master") < 0 ? -1 : byteUsati(db);
    sqlite3_close(db);
    return n;
}

}  // namespace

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

    // Opens the archive for the use (apriGrezzo): the connection, or nullptr and errore filled.
    static ConnessionePtr Apri(const QString& percorso, const QString& chiave, Uso uso, vb::Errore* errore) {
        const QByteArray kb = chiave.toUtf8();
        QByteArray sale;
        sqlite3* db = apriGrezzo(percorso, kb, uso, errore, &sale);
        return db ? Avvolgi(db, percorso, kb, sale) : nullptr;
    }
};

namespace {

// The connections kept by the UsoUnico of this thread.
struct Conservata {
    dev_t dispositivo = 0;
    ino_t inode = 0;
    QByteArray chiave;
    sqlite3* db = nullptr;
    QString percorso;
    QByteArray sale;
    bool controllata = false;
    long long versioneControllata = -1;
};
struct Conservate {
    int livello = 0;
    std::vector<Conservata> voci;
};
thread_local Conservate tConservate;

// No archive attached: "main" and "temp" alone.
bool soloPrincipale(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int n = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* nome = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (nome && std::strcmp(nome, "main") != 0 && std::strcmp(nome, "temp") != 0) ++n;
        }
    sqlite3_finalize(st);
    return n == 0;
}

bool identita(const QString& percorso, dev_t* dispositivo, ino_t* inode) {
    struct stat st {};
    if (::stat(QFile::encodeName(percorso).constData(), &st) != 0) return false;
    *dispositivo = st.st_dev;
    *inode = st.st_ino;
    return true;
}

}  // namespace

UsoUnico::UsoUnico() {
    ++tConservate.livello;
}

UsoUnico::~UsoUnico() {
    if (--tConservate.livello > 0) return;
    for (Conservata& c : tConservate.voci) {
        sqlite3_close_v2(c.db);
        c.chiave.fill('\0');
    }
    tConservate.voci.clear();
}

Connessione::Connessione() : d_(std::make_unique<Dati>()) {}

Connessione::~Connessione() {
    Close();
}

ConnessionePtr Connessione::Apri(const QString& percorso, const QString& k, vb::Errore* errore) {
    const QByteArray kb = k.toUtf8();
    dev_t dispositivo = 0;
    ino_t inode = 0;
    if (tConservate.livello > 0 && identita(percorso, &dispositivo, &inode)) {
        auto& voci = tConservate.voci;
        for (auto it = voci.begin(); it != voci.end(); ++it) {
            if (it->dispositivo != dispositivo || it->inode != inode || it->chiave != kb) continue;
            ConnessionePtr c = Dati::Avvolgi(it->db, percorso, kb, it->sale);
            c->d_->controllata = it->controllata;
            c->d_->versioneControllata = it->versioneControllata;
            voci.erase(it);
            return c;
        }
    }
    return Dati::Apri(percorso, k, Uso::Scrittura, errore);
}

ConnessionePtr Connessione::ApriPerBlocchi(const QString& percorso, const QString& k, vb::Errore* errore) {
    return Dati::Apri(percorso, k, Uso::Blocchi, errore);
}

ConnessionePtr Connessione::ApriSolaLettura(const QString& percorso, const QString& k, vb::Errore* errore) {
    return Dati::Apri(percorso, k, Uso::SolaLettura, errore);
}

bool Connessione::CreaArchivio(const QString& percorso, const QString& k, vb::Errore* errore) {
    auto fallisci = [&](vb::Errore e) {
        if (errore) *errore = std::move(e);
        return false;
    };
    if (k.isEmpty()) return fallisci(erroreSenzaChiave(percorso));
    const QFileInfo fi(percorso);
    if (fi.exists() || fi.isSymLink())
        return fallisci(
            vb::Errore(3204, QStringLiteral("Il database '%1' esiste già.").arg(percorso), kOrigine));
    if (!fi.absoluteDir().exists()) return fallisci(erroreFile(percorso));
    // The file is made here, exclusively and with the mode of the data folder (its owner only,
    // or its group in a shared folder), before SQLite writes a byte into it.
    const int fd = os::CreaFileDati(percorso);
    if (fd < 0)
        return fallisci(vb::Errore(
            3044,
            QStringLiteral("Impossibile creare l'archivio '%1': %2.").arg(percorso, descrizioneErrno(errno)),
            kOrigine));
    ::close(fd);
    sqlite3* db = nullptr;
    int rc = motore::ApriFile(QFile::encodeName(percorso), &db, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK) {
        // A salt of its own, and the key derived from it kept for the openings that follow.
        const QByteArray sale = chiavi::NuovoSale();
        chiave(db, sale.isEmpty() ? k.toUtf8() : chiavi::PerNuovoFile(k.toUtf8(), sale));
        rc =
            sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA user_version=1;", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        vb::Errore e = motore::Errore(db, rc);
        sqlite3_close(db);
        QFile::remove(percorso);
        return fallisci(vb::Errore(
            e.Number(),
            QStringLiteral("Impossibile creare l'archivio '%1': %2").arg(percorso, e.Description()),
            kOrigine));
    }
    sqlite3_close(db);
    return true;
}

ConnessionePtr Connessione::ApriFileLavoro(const QString& percorso, bool crea, bool solaLettura,
                                           vb::Errore* err) {
    auto fallisci = [&](vb::Errore e, sqlite3* db = nullptr) -> ConnessionePtr {
        if (db) sqlite3_close(db);
        if (err) *err = std::move(e);
        return nullptr;
    };
    const QFileInfo fi(percorso);
    if (crea && (fi.exists() || fi.isSymLink()))
        return fallisci(errore(3204, QStringLiteral("Il database '%1' esiste già.").arg(percorso)));
    if (crea ? !fi.absoluteDir().exists() : !fi.isFile()) return fallisci(erroreFile(percorso));
    const int modo = crea ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                          : (solaLettura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    sqlite3* db = nullptr;
    int rc = motore::ApriFile(QFile::encodeName(percorso), &db, modo);
    if (rc != SQLITE_OK) return fallisci(erroreLettura(db, rc, percorso), db);
    sqlite3_busy_timeout(db, kAttesaOccupato);
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fallisci(erroreLettura(db, rc, percorso), db);
    motore::RegistraFunzioni(db);
    return Dati::Avvolgi(db, percorso);
}

const QString& Connessione::Percorso() const {
    return d_->percorso;
}

QString Connessione::ConnectionString() const {
    return QStringLiteral("Data Source=") + d_->percorso + QLatin1Char(';');
}

bool Connessione::IsOpen() const {
    return d_->db != nullptr;
}

void Connessione::Close() {
    if (!d_->db) return;
    if (d_->transazione) sqlite3_exec(d_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    d_->transazione = false;
    // Kept for the next opening of the same file in the span of a UsoUnico, when it holds no
    // transaction and no other archive attached.
    dev_t dispositivo = 0;
    ino_t inode = 0;
    if (tConservate.livello > 0 && sqlite3_get_autocommit(d_->db) && soloPrincipale(d_->db) &&
        identita(d_->percorso, &dispositivo, &inode)) {
        sqlite3_exec(d_->db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(d_->db, kAttesaOccupato);
        tConservate.voci.push_back({dispositivo, inode, d_->chiave, d_->db, d_->percorso, d_->sale,
                                    d_->controllata, d_->versioneControllata});
        d_->db = nullptr;
        d_->chiave.fill('\0');
        d_->chiave.clear();
        return;
    }
    sqlite3_close_v2(d_->db);
    d_->db = nullptr;
    d_->chiave.fill('\0');
    d_->chiave.clear();
}

namespace {

// Runs f with the external archives of the translated statement attached.
template <typename F>
auto conEsterni(Connessione& c, const SqlTradotto& t, F&& f) {
    QStringList attaccati;
    auto stacca = [&]() {
        for (const QString& a : attaccati) {
            vb::IgnoraErrori("the statement's own result or error stands over a failed detach",
                             [&] { c.Detach(a); });
        }
    };
    try {
        for (int i = 0; i < t.ArchiviEsterni.size(); ++i) {
            const QString a = AliasEsterno(i + 1);
            c.AttachStessaChiave(t.ArchiviEsterni[i], a);
            attaccati << a;
        }
        auto r = f();
        stacca();
        return r;
    } catch (...) {
        stacca();
        throw;
    }
}

// SELECT ... INTO: the new table takes the types, sizes and counter of the source columns,
// then receives the rows; nothing is left behind on failure.
long long selezionaIn(Connessione& c, const QString& tabella, const QString& select,
                      const QList<vb::Variante>& par) {
    sqlite3* db = c.handle();
    sqlite3_stmt* st = motore::Prepara(db, select);
    QStringList definizioni;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        const QString nome = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* dich = sqlite3_column_decltype(st, i);
        const char* schema = sqlite3_column_database_name(st, i);
        const char* tab = sqlite3_column_table_name(st, i);
        const char* col = sqlite3_column_origin_name(st, i);
        if (!dich || !tab || !col) {
            definizioni << NomeSql(nome);
            continue;
        }
        const char* tipo = nullptr;
        const char* coll = nullptr;
        int nonNull = 0, chiave = 0, auto_ = 0;
        sqlite3_table_column_metadata(db, schema, tab, col, &tipo, &coll, &nonNull, &chiave, &auto_);
        const TipoColonna tc = LeggiTipoDichiarato(QString::fromUtf8(dich));
        const QString d = QString::fromUtf8(dich).trimmed().toUpper();
        const bool jet =
            !d.isEmpty() && TipoDichiarato(tc.dao, tc.dimensione).section(QLatin1Char('('), 0, 0) ==
                                d.section(QLatin1Char('('), 0, 0).trimmed();
        if (chiave && auto_)
            definizioni << DefinizioneCampo(nome, dbLong, 0, false, true);
        else if (jet)
            definizioni << DefinizioneCampo(nome, tc.dao, tc.dimensione, false);
        else
            definizioni << NomeSql(nome) + QLatin1Char(' ') + QString::fromUtf8(dich);
    }
    sqlite3_finalize(st);
    Transazione parte(c, QStringLiteral("jet_into"));
    c.EseguiNativo(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(NomeSql(tabella), definizioni.join(QStringLiteral(", "))));
    const long long righe =
        c.EseguiNativo(QStringLiteral("INSERT INTO %1 %2").arg(NomeSql(tabella), select), par);
    parte.Conferma();
    return righe;
}

}  // namespace

long long Connessione::Execute(const QString& sql, const QList<vb::Variante>& parametri) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    const SqlTradotto t = TraduciJet(sql);
    return conEsterni(*this, t, [&]() {
        if (!t.TabellaInto.isEmpty()) return selezionaIn(*this, t.TabellaInto, t.Select, parametri);
        return motore::Esegui(d_->db, t.Sql, parametri);
    });
}

long long Connessione::EseguiNativo(const QString& sql, const QList<vb::Variante>& parametri) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    return motore::Esegui(d_->db, sql, parametri);
}

void Connessione::BeginTrans() {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (d_->transazione && !TransazioneAnnullata())
        throw vb::Errore(-2147168237, QStringLiteral("Una transazione è già attiva su questa connessione."),
                         kOrigine);
    motore::Esegui(d_->db, QStringLiteral("BEGIN IMMEDIATE"));
    d_->transazione = true;
}

void Connessione::CommitTrans() {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!d_->transazione) {
        throw vb::Errore(
            3034, QStringLiteral("Si è tentato di confermare una transazione senza averla prima avviata."),
            kOrigine);
    }
    if (sqlite3_get_autocommit(d_->db)) {
        d_->transazione = false;
        throw vb::Errore(
            3034,
            QStringLiteral("La transazione sull'archivio '%1' è stata annullata dopo un errore: le "
                           "modifiche non sono state salvate.")
                .arg(d_->percorso),
            kOrigine);
    }
    motore::Esegui(d_->db, QStringLiteral("COMMIT"));
    d_->transazione = false;
}

void Connessione::RollbackTrans() {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!d_->transazione) {
        throw vb::Errore(
            3034, QStringLiteral("Si è tentato di annullare una transazione senza averla prima avviata."),
            kOrigine);
    }
    d_->transazione = false;
    // After a full disk, an I/O error or a want of memory the engine has rolled the
    // transaction back by itself: the rollback asked for is done, and the error that caused
    // it stays the one the caller reports.
    if (sqlite3_get_autocommit(d_->db)) return;
    motore::Esegui(d_->db, QStringLiteral("ROLLBACK"));
}

bool Connessione::InTransazione() const {
    return d_->transazione;
}

bool Connessione::TransazioneAnnullata() const {
    return d_->transazione && d_->db && sqlite3_get_autocommit(d_->db);
}

void Connessione::Attach(const QString& percorso, const QString& nome, const QString& k) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!alias(nome))
        throw vb::Errore(3001, QStringLiteral("Nome di archivio collegato non valido."), kOrigine);
    // ATTACH would create a missing file, or take an empty one for a new archive: refuse both
    // first, with the cause.
    if (k.isEmpty()) throw erroreSenzaChiave(percorso);
    QByteArray sale;
    if (auto e = esaminaFile(percorso, &sale)) throw *e;
    // The key derived for the attached file's salt; the password itself when the derived key
    // does not open it (as apriGrezzo does).
    auto collega = [&](const QByteArray& chiaveFile) {
        sqlite3_stmt* a = motore::Prepara(d_->db, QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(nome));
        motore::Lega(a, 1, percorso);
        sqlite3_bind_text(a, 2, chiaveFile.constData(), int(chiaveFile.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(a);
        sqlite3_finalize(a);
        if (rc != SQLITE_DONE) return rc;
        // A wrong key may show only at the first read.
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(
            d_->db, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(nome).toUtf8().constData(),
            -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            sqlite3_exec(d_->db, QStringLiteral("DETACH DATABASE %1").arg(nome).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
        return rc;
    };
    const QByteArray kb = k.toUtf8();
    int rc = collega(chiavi::PerFile(kb, sale));
    if ((rc & 0xff) == SQLITE_NOTADB && chiavi::ChiaviGrezzeAttive() && collega(kb) == SQLITE_ROW) {
        chiavi::DisattivaChiaviGrezze();
        rc = SQLITE_ROW;
    }
    if (rc != SQLITE_ROW) throw erroreLettura(d_->db, rc, percorso);
}

void Connessione::AttachStessaChiave(const QString& percorso, const QString& nome) {
    Attach(percorso, nome, QString::fromUtf8(d_->chiave));
}

void Connessione::Detach(const QString& nome) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!alias(nome))
        throw vb::Errore(3001, QStringLiteral("Nome di archivio collegato non valido."), kOrigine);
    motore::Esegui(d_->db, QStringLiteral("DETACH DATABASE %1").arg(nome));
}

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

sqlite3* Connessione::handle() const {
    return d_->db;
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

bool Connessione::ControlloRapido(QString* problema) const {
    auto segnala = [&](const QString& testo) {
        if (problema) *problema = testo;
        return false;
    };
    if (!d_->db) return segnala(QStringLiteral("la connessione non è aperta"));
    // Checked already, and nobody else has written since: this connection's own writes are the
    // engine's, and need no new check.
    const long long versione = numeroPragma(d_->db, "PRAGMA data_version");
    if (d_->controllata && versione == d_->versioneControllata) return true;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(d_->db, "PRAGMA quick_check", -1, &st, nullptr);
    QStringList righe;
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW && righe.size() < 4)
            righe << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (righe == QStringList{QStringLiteral("ok")} && rc == SQLITE_DONE) {
        d_->controllata = true;
        d_->versioneControllata = versione;
        return true;
    }
    d_->controllata = false;
    // The engine's own words, without the heading it puts before the problems of one file.
    for (const QString& r : righe)
        if (!r.startsWith(QLatin1String("***")) && r != QLatin1String("ok")) return segnala(r);
    return segnala(QStringLiteral("una o più pagine non si leggono"));
}

qint64 Connessione::ByteUsati() const {
    return d_->db ? byteUsati(d_->db) : -1;
}

bool Connessione::Compatta(const QString& copiaSicurezza, const RegoleCompattazione& regole,
                           vb::Errore* errore) {
    auto fallisci = [&](vb::Errore e) {
        if (d_->db) {
            if (!d_->transazione && !sqlite3_get_autocommit(d_->db))
                sqlite3_exec(d_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_busy_timeout(d_->db, kAttesaOccupato);
        }
        if (errore) *errore = std::move(e);
        return false;
    };
    auto saltata = [&](const QString& perche) {
        return fallisci(vb::Errore(
            3356,
            QStringLiteral("Compattazione dell'archivio '%1' non eseguita: %2.").arg(d_->percorso, perche),
            kOrigine));
    };
    if (!d_->db) return fallisci(vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine));
    if (d_->transazione || !sqlite3_get_autocommit(d_->db))
        return saltata(QStringLiteral("una transazione è in corso"));
    const QString nonSostituita =
        QStringLiteral("la copia di sicurezza '%1' non viene sostituita").arg(copiaSicurezza);
    QString problema;
    if (!ControlloRapido(&problema))
        return fallisci(vb::Errore(3343,
                                   QStringLiteral("L'archivio '%1' è danneggiato (%2): %3.")
                                       .arg(d_->percorso, problema, nonSostituita),
                                   kOrigine));
    QStringList mancanti;
    for (const QString& t : regole.TabelleRichieste)
        if (!EsisteTabella(t)) mancanti << t;
    if (!mancanti.isEmpty())
        return fallisci(vb::Errore(3078,
                                   QStringLiteral("Nell'archivio '%1' mancano le tabelle %2: %3.")
                                       .arg(d_->percorso, mancanti.join(QStringLiteral(", ")), nonSostituita),
                                   kOrigine));
    // The archive must be free, as Jet's compaction fails while another user holds it: the
    // exclusive lock is a probe (the backup API cannot read from a connection that holds a
    // write transaction), then the copy and the VACUUM take their own locks.
    sqlite3_busy_timeout(d_->db, 0);
    if (sqlite3_exec(d_->db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(d_->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fallisci(
            vb::Errore(3356,
                       QStringLiteral("Impossibile compattare l'archivio '%1': è aperto da un altro utente.")
                           .arg(d_->percorso),
                       kOrigine));
    // A copy that holds much more than the archive is kept unless the user says otherwise: the
    // archive may have lost its data.
    const qint64 usati = byteUsati(d_->db);
    const qint64 usatiCopia = byteUsatiCopia(copiaSicurezza, d_->chiave);
    if (usatiCopia >= kMinimoConfronto && usati >= 0 && usati * 2 < usatiCopia &&
        !(regole.ConfermaRiduzione && regole.ConfermaRiduzione(usati, usatiCopia)))
        return saltata(
            QStringLiteral("contiene molti meno dati della copia di sicurezza '%1'").arg(copiaSicurezza));
    try {
        vb::PassoPerProve(QStringLiteral("compattazione: copia di sicurezza"));
        copiaConBackup(d_->db, copiaSicurezza, chiavi::PerNuovoFile(d_->chiave, d_->sale));
    } catch (const vb::Errore& x) {
        return fallisci(x);
    }
    vb::PassoPerProve(QStringLiteral("compattazione: VACUUM"));
    const int rc = sqlite3_exec(d_->db, "VACUUM", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fallisci(motore::Errore(d_->db, rc));
    sqlite3_busy_timeout(d_->db, kAttesaOccupato);
    return true;
}

void CopiaArchivio(const QString& origine, const QString& destinazione, const QString& k, bool provvisoria) {
    vb::Errore errore(0, {});
    const QByteArray kb = k.toUtf8();
    QByteArray sale;
    sqlite3* src = apriGrezzo(origine, kb, Uso::Scrittura, &errore, &sale);
    if (!src) throw errore;
    try {
        copiaConBackup(src, destinazione, chiavi::PerNuovoFile(kb, sale), provvisoria);
    } catch (...) {
        sqlite3_close(src);
        throw;
    }
    sqlite3_close(src);
}

void CambiaChiave(const QString& percorso, const QString& chiavePrecedente, const QString& chiaveNuova) {
    if (chiaveNuova.isEmpty()) throw erroreSenzaChiave(percorso);
    vb::Errore e(0, {});
    sqlite3* db = apriGrezzo(percorso, chiavePrecedente.toUtf8(), Uso::Scrittura, &e);
    if (!db) throw e;
    const QByteArray nuova = chiaveNuova.toUtf8();
    const int rc = sqlite3_rekey(db, nuova.constData(), int(nuova.size()));
    if (rc != SQLITE_OK) {
        e = errore(motore::Errore(db, rc).Number(),
                   QStringLiteral("Impossibile cambiare la password dell'archivio '%1'.").arg(percorso));
        sqlite3_close(db);
        throw e;
    }
    sqlite3_close(db);
}

void PreparaChiavi(const QStringList& percorsi, const QString& chiave) {
    QList<QByteArray> sali;
    for (const QString& p : percorsi) {
        QByteArray sale;
        if (!p.isEmpty() && !esaminaFile(p, &sale)) sali << sale;
    }
    chiavi::Prepara(chiave.toUtf8(), sali);
}

void DimenticaChiavi() {
    chiavi::Dimentica();
}

bool CompattaArchivio(const QString& percorso, const QString& k, const QString& copiaSicurezza,
                      vb::Errore* errore, const RegoleCompattazione& regole) {
    ConnessionePtr c = Connessione::Apri(percorso, k, errore);
    if (!c) return false;
    const bool fatto = c->Compatta(copiaSicurezza, regole, errore);
    c->Close();
    return fatto;
}

}  // namespace db
