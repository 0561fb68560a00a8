// Connections: opening and creation, statements, transactions and attached archives.
#include "platform/db/Apertura.h"
#include "platform/db/Chiavi.h"
#include "platform/db/ConnessioneDati.h"
#include "platform/db/Database.h"
#include "platform/db/JetSql.h"
#include "platform/db/Motore.h"
#include "platform/db/Transazione.h"
#include "platform/os/ErroreSistema.h"
#include "platform/os/PermessiDati.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace db {

namespace {

const QString kOrigine = QStringLiteral("Motore archivi");

// The name of an attached archive is written into SQL without quotes, so it must be a plain
// identifier: "arc_2" passes, while "2arc", "a b" and an empty name do not.
bool alias(const QString& a) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(a).hasMatch();
}

}  // namespace

namespace {

// The connections kept by the UsoUnico of this thread.
struct Conservata {
    // Device and inode identify the file whatever path leads to it, so two spellings of a path
    // find the same connection. A file put in place of the old one has another inode and is opened
    // afresh.
    dev_t dispositivo = 0;
    ino_t inode = 0;
    QByteArray chiave;
    sqlite3* db = nullptr;
    QString percorso;
    QByteArray sale;
    // These two travel with the handle: Close stores them and Apri gives them back to the next
    // Connessione, so they are not lost between the two.
    bool controllata = false;
    long long versioneControllata = -1;
};
struct Conservate {
    // Counts the UsoUnico alive on this thread, one inside the other; connections are kept only
    // while it is above zero.
    int livello = 0;
    std::vector<Conservata> voci;
};
// Each thread has its own list, so it needs no mutex, and a connection closed on one thread is not
// handed to another.
thread_local Conservate tConservate;

// No archive attached: "main" and "temp" alone.
bool soloPrincipale(sqlite3* db) {
    // An archive left attached would turn up in the next user's connection and take its alias, so
    // Close does not keep such a connection.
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

// Gives false when the file cannot be examined; Apri then goes the ordinary way, which reports the
// cause, and Close really closes.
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

// Only the outermost one closes what was kept: with two nested, the inner brings the count from 2
// to 1 and returns at once. The copies of the key are overwritten before the list is emptied.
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

// Inside a UsoUnico a connection kept for the same file and the same key is reused, with no new
// opening or key derivation; otherwise the file is opened for writing.
ConnessionePtr Connessione::Apri(const QString& percorso, const QString& k, vb::Errore* errore) {
    const QByteArray kb = k.toUtf8();
    dev_t dispositivo = 0;
    ino_t inode = 0;
    if (tConservate.livello > 0 && identita(percorso, &dispositivo, &inode)) {
        auto& voci = tConservate.voci;
        for (auto it = voci.begin(); it != voci.end(); ++it) {
            // The key has to match too: a caller with another password must not receive a
            // connection opened with the right one.
            if (it->dispositivo != dispositivo || it->inode != inode || it->chiave != kb) continue;
            ConnessionePtr c = Dati::Avvolgi(it->db, percorso, kb, it->sale);
            c->d_->controllata = it->controllata;
            c->d_->versioneControllata = it->versioneControllata;
            // The entry leaves the list because the handle now belongs to the new Connessione. A
            // second opening while this one is in use finds nothing here and gets a handle of its
            // own.
            voci.erase(it);
            return c;
        }
    }
    return Dati::Apri(percorso, k, apertura::Uso::Scrittura, errore);
}

// Does not look among the kept connections, which Apri would hand out for writing.
ConnessionePtr Connessione::ApriPerBlocchi(const QString& percorso, const QString& k, vb::Errore* errore) {
    return Dati::Apri(percorso, k, apertura::Uso::Blocchi, errore);
}

long Connessione::ProvaBlocchi(const QString& percorso, int attesaMs, vb::Errore* errore) {
    return apertura::ProvaBlocchi(percorso, attesaMs, errore);
}

ConnessionePtr Connessione::ApriSolaLettura(const QString& percorso, const QString& k, vb::Errore* errore) {
    return Dati::Apri(percorso, k, apertura::Uso::SolaLettura, errore);
}

// Creates an encrypted archive and closes it again; the caller opens it separately. An existing
// file is refused and left as it is.
bool Connessione::CreaArchivio(const QString& percorso, const QString& k, vb::Errore* errore) {
    auto fallisci = [&](vb::Errore e) {
        if (errore) *errore = std::move(e);
        return false;
    };
    if (k.isEmpty()) return fallisci(apertura::ErroreSenzaChiave(percorso));
    const QFileInfo fi(percorso);
    // exists() follows a link, so a link whose target is missing looks absent; isSymLink() catches
    // that one.
    if (fi.exists() || fi.isSymLink())
        return fallisci(
            vb::Errore(3204, QStringLiteral("Il database '%1' esiste già.").arg(percorso), kOrigine));
    if (!fi.absoluteDir().exists()) return fallisci(apertura::ErroreFile(percorso));
    // The file is made here, exclusively and with the mode of the data folder (its owner only,
    // or its group in a shared folder), before SQLite writes a byte into it.
    const int fd = os::CreaFileDati(percorso);
    if (fd < 0)
        return fallisci(vb::Errore(3044,
                                   QStringLiteral("Impossibile creare l'archivio '%1': %2.")
                                       .arg(percorso, os::DescrizioneErroreSistema(errno)),
                                   kOrigine));
    ::close(fd);
    sqlite3* db = nullptr;
    int rc = motore::ApriFile(QFile::encodeName(percorso), &db, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK) {
        // A salt of its own, and the key derived from it kept for the openings that follow.
        const QByteArray sale = chiavi::NuovoSale();
        // The key is given together with the salt that the file is to take. When no random salt
        // could be made the password itself is given, and the library chooses the salt.
        apertura::Chiave(db, sale.isEmpty() ? k.toUtf8() : chiavi::PerNuovoFile(k.toUtf8(), sale));
        // Setting user_version makes SQLite write the first page. Without a write the file would
        // stay at 0 bytes, and EsaminaFile would refuse it as damaged at the next opening.
        rc =
            sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA user_version=1;", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // The description belongs to the connection, so it is read before the close. Removing the
        // file is right here because this call created it, and a leftover would make the next
        // attempt fail with 3204.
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

// Opens a work file without any key, so EsaminaFile, which refuses files in the clear, is not
// used. With crea the file must not exist yet and solaLettura has no effect; without it the file
// must be there.
ConnessionePtr Connessione::ApriFileLavoro(const QString& percorso, bool crea, bool solaLettura,
                                           vb::Errore* err) {
    auto fallisci = [&](vb::Errore e, sqlite3* db = nullptr) -> ConnessionePtr {
        if (db) sqlite3_close(db);
        if (err) *err = std::move(e);
        return nullptr;
    };
    const QFileInfo fi(percorso);
    if (crea && (fi.exists() || fi.isSymLink()))
        return fallisci(apertura::Errore(3204, QStringLiteral("Il database '%1' esiste già.").arg(percorso)));
    if (crea ? !fi.absoluteDir().exists() : !fi.isFile()) return fallisci(apertura::ErroreFile(percorso));
    const int modo = crea ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                          : (solaLettura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    sqlite3* db = nullptr;
    int rc = motore::ApriFile(QFile::encodeName(percorso), &db, modo);
    if (rc != SQLITE_OK) return fallisci(apertura::ErroreLettura(db, rc, percorso), db);
    sqlite3_busy_timeout(db, apertura::kAttesaOccupato);
    sqlite3_stmt* st = nullptr;
    // The opening alone does not read the file; this first read finds one that is damaged or no
    // database. A file just created passes, since the count of an empty schema is still a row.
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fallisci(apertura::ErroreLettura(db, rc, percorso), db);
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

// May be called again, as the destructor does: a closed connection returns at once. A transaction
// still open is rolled back, not committed.
void Connessione::Close() {
    if (!d_->db) return;
    // The prepared statements go before the handle: sqlite3_close_v2 puts off the real closing
    // until the last of them is finalized.
    d_->DimenticaPreparate();
    // The result is not looked at: if the engine has already rolled the transaction back, this
    // statement fails and changes nothing.
    if (d_->transazione) sqlite3_exec(d_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    d_->transazione = false;
    // Kept for the next opening of the same file in the span of a UsoUnico, when it holds no
    // transaction and no other archive attached.
    dev_t dispositivo = 0;
    ino_t inode = 0;
    if (tConservate.livello > 0 && sqlite3_get_autocommit(d_->db) && soloPrincipale(d_->db) &&
        identita(d_->percorso, &dispositivo, &inode)) {
        sqlite3_exec(d_->db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(d_->db, apertura::kAttesaOccupato);
        tConservate.voci.push_back({dispositivo, inode, d_->chiave, d_->db, d_->percorso, d_->sale,
                                    d_->controllata, d_->versioneControllata});
        // The handle now belongs to the list, and clearing it here prevents a second close.
        // Overwriting the key does not touch the copy in the list, because QByteArray separates
        // shared data before writing.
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

// SELECT ... INTO: the new table takes the types, sizes and counter of the source columns,
// then receives the rows; nothing is left behind on failure.
long long selezionaIn(Connessione& c, const QString& tabella, const QString& select,
                      const QList<vb::Variante>& par) {
    sqlite3* db = c.handle();
    // Prepared only to learn the columns of the result: it is never stepped, so the parameters
    // need not be bound.
    sqlite3_stmt* st = motore::Prepara(db, select);
    QStringList definizioni;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        const QString nome = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* dich = sqlite3_column_decltype(st, i);
        const char* schema = sqlite3_column_database_name(st, i);
        const char* tab = sqlite3_column_table_name(st, i);
        const char* col = sqlite3_column_origin_name(st, i);
        // A computed column, such as a sum or a constant, has no source table or declared type, so
        // it is created with its name alone.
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
        // True when the type read from the declaration, written out again, has the same name
        // before the bracket: "text(50)" is compared as "TEXT". Otherwise the source declaration
        // is copied as it stands, so that an unfamiliar type is not changed.
        const bool jet =
            !d.isEmpty() && TipoDichiarato(tc.dao, tc.dimensione).section(QLatin1Char('('), 0, 0) ==
                                d.section(QLatin1Char('('), 0, 0).trimmed();
        // The automatic counter stays one in the new table. A primary key that is not a counter is
        // copied as an ordinary field.
        if (chiave && auto_)
            definizioni << DefinizioneCampo(nome, dbLong, 0, false, true);
        else if (jet)
            definizioni << DefinizioneCampo(nome, tc.dao, tc.dimensione, false);
        else
            definizioni << NomeSql(nome) + QLatin1Char(' ') + QString::fromUtf8(dich);
    }
    // The names and types read above belong to the statement and are gone after this, so the
    // definitions had to be built first.
    sqlite3_finalize(st);
    Transazione parte(c, QStringLiteral("jet_into"));
    c.EseguiNativo(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(NomeSql(tabella), definizioni.join(QStringLiteral(", "))));
    const long long righe =
        c.EseguiNativo(QStringLiteral("INSERT INTO %1 %2").arg(NomeSql(tabella), select), par);
    // Reached only when both the table and its rows are in; an exception from either statement
    // skips it.
    parte.Conferma();
    return righe;
}

}  // namespace

// Takes SQL in the Jet dialect, translates it and runs it inside ConEsterni; EseguiNativo takes
// SQLite's own. For a SELECT ... INTO the result is the number of rows copied.
long long Connessione::Execute(const QString& sql, const QList<vb::Variante>& parametri) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    const SqlTradotto t = TraduciJet(sql);
    return ConEsterni(*this, t, [&]() {
        if (!t.TabellaInto.isEmpty()) return selezionaIn(*this, t.TabellaInto, t.Select, parametri);
        return motore::Esegui(d_->db, t.Sql, parametri);
    });
}

long long Connessione::EseguiNativo(const QString& sql, const QList<vb::Variante>& parametri) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    // Only rows written are kept prepared: what else the layer runs (its DDL, its pragmas, its
    // attachments) is run once.
    const QStringView testo = QStringView(sql).trimmed();
    // The three words have six letters, so position 6 must be a space: "UPDATE t" qualifies,
    // "REPLACE INTO" has an E there and is run once. The size test keeps the index inside the
    // text.
    const bool righe = testo.size() > 6 && testo[6].isSpace() &&
                       (testo.startsWith(u"INSERT", Qt::CaseInsensitive) ||
                        testo.startsWith(u"UPDATE", Qt::CaseInsensitive) ||
                        testo.startsWith(u"DELETE", Qt::CaseInsensitive));
    if (!righe) return motore::Esegui(d_->db, sql, parametri);
    auto& preparate = d_->preparate;
    // The search compares the exact text, so the statement is reused only when values are passed
    // as parameters and not written into the SQL.
    qsizetype i = 0;
    while (i < preparate.size() && preparate[i].first != sql) ++i;
    if (i == preparate.size()) {
        sqlite3_stmt* st = motore::Prepara(d_->db, sql);
        if (preparate.size() == Dati::kPreparateMassimo) {
            // The list is in order of insertion, so the statement prepared longest ago goes, even
            // if it was used a moment ago. It has to be finalized here, as nothing else refers to
            // it.
            sqlite3_finalize(preparate.first().second);
            preparate.removeFirst();
            // Keeps i on the new entry: with a full list of N, i was N; one removal and one append
            // put the statement at N - 1.
            --i;
        }
        preparate.append({sql, st});
    }
    return motore::EseguiPreparata(d_->db, preparate[i].second, sql, parametri);
}

void Connessione::BeginTrans(Inizio inizio) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    // A transaction that the engine has already rolled back does not count as active, so a new one
    // can begin without a RollbackTrans in between.
    if (d_->transazione && !TransazioneAnnullata())
        throw vb::Errore(-2147168237, QStringLiteral("Una transazione è già attiva su questa connessione."),
                         kOrigine);
    // Immediate takes the write lock now, so a conflict with another writer shows here; deferred
    // takes no lock until the first statement that needs one.
    motore::Esegui(d_->db, inizio == Inizio::Immediato ? QStringLiteral("BEGIN IMMEDIATE")
                                                       : QStringLiteral("BEGIN DEFERRED"));
    d_->transazione = true;
}

void Connessione::CommitTrans() {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!d_->transazione) {
        throw vb::Errore(
            3034, QStringLiteral("Si è tentato di confermare una transazione senza averla prima avviata."),
            kOrigine);
    }
    // Autocommit is on again although a transaction was begun: the engine has rolled it back. The
    // flag is cleared before the throw, so the connection can begin another, and the caller learns
    // that nothing was saved.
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
    // Cleared only after COMMIT: if that fails because the archive is busy, SQLite keeps the
    // transaction open and the caller can try again or roll back.
    d_->transazione = false;
}

void Connessione::RollbackTrans() {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!d_->transazione) {
        throw vb::Errore(
            3034, QStringLiteral("Si è tentato di annullare una transazione senza averla prima avviata."),
            kOrigine);
    }
    // Cleared first, so the connection does not count as in a transaction whatever the ROLLBACK
    // below gives.
    d_->transazione = false;
    // After a full disk, an I/O error or a want of memory the engine has rolled the
    // transaction back by itself: the rollback asked for is done, and the error that caused
    // it stays the one the caller reports.
    if (sqlite3_get_autocommit(d_->db)) return;
    motore::Esegui(d_->db, QStringLiteral("ROLLBACK"));
}

// Tells what the caller has begun and not yet ended; it stays true after the engine has rolled
// back by itself, a case that TransazioneAnnullata tells apart.
bool Connessione::InTransazione() const {
    return d_->transazione;
}

bool Connessione::TransazioneAnnullata() const {
    return d_->transazione && d_->db && sqlite3_get_autocommit(d_->db);
}

// Attaches an existing archive under an alias and proves that its key opens it. On failure it
// throws, with the alias free again.
void Connessione::Attach(const QString& percorso, const QString& nome, const QString& k) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!alias(nome))
        throw vb::Errore(3001, QStringLiteral("Nome di archivio collegato non valido."), kOrigine);
    // ATTACH would create a missing file, or take an empty one for a new archive: refuse both
    // first, with the cause.
    if (k.isEmpty()) throw apertura::ErroreSenzaChiave(percorso);
    QByteArray sale;
    if (auto e = apertura::EsaminaFile(percorso, &sale)) throw *e;
    // The key derived for the attached file's salt; the password itself when the derived key
    // does not open it (as apertura::ApriArchivio does).
    auto collega = [&](const QByteArray& chiaveFile) {
        sqlite3_stmt* a = motore::Prepara(d_->db, QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(nome));
        motore::Lega(a, 1, percorso);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the key, so the statement does not
        // depend on the caller's buffer.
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
        // Without the detach an archive that cannot be read would keep the alias, and the second
        // attempt with the password would fail on the name.
        if (rc != SQLITE_ROW)
            sqlite3_exec(d_->db, QStringLiteral("DETACH DATABASE %1").arg(nome).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
        return rc;
    };
    const QByteArray kb = k.toUtf8();
    int rc = collega(chiavi::PerFile(kb, sale));
    // The password is tried only after SQLITE_NOTADB and while raw keys are in use; a lock or a
    // damaged file would not change with another key. If it fails too, the error reported below is
    // that of the first attempt.
    if ((rc & 0xff) == SQLITE_NOTADB && chiavi::ChiaviGrezzeAttive() && collega(kb) == SQLITE_ROW) {
        chiavi::DisattivaChiaviGrezze();
        rc = SQLITE_ROW;
    }
    if (rc != SQLITE_ROW) throw apertura::ErroreLettura(d_->db, rc, percorso);
}

// Uses the password this connection was opened with. After Close that password is gone, but Attach
// looks first at the handle and reports a closed connection.
void Connessione::AttachStessaChiave(const QString& percorso, const QString& nome) {
    Attach(percorso, nome, QString::fromUtf8(d_->chiave));
}

void Connessione::Detach(const QString& nome) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!alias(nome))
        throw vb::Errore(3001, QStringLiteral("Nome di archivio collegato non valido."), kOrigine);
    // Fails while a transaction is using the attached archive, so end the transaction first.
    motore::Esegui(d_->db, QStringLiteral("DETACH DATABASE %1").arg(nome));
}

sqlite3* Connessione::handle() const {
    return d_->db;
}

// Gives a head start to the derivations that the openings to come will need. Files that are
// missing or cannot be archives are passed over in silence here, and the opening of each reports
// the cause.
void PreparaChiavi(const QStringList& percorsi, const QString& chiave) {
    QList<QByteArray> sali;
    for (const QString& p : percorsi) {
        QByteArray sale;
        if (!p.isEmpty() && !apertura::EsaminaFile(p, &sale)) sali << sale;
    }
    chiavi::Prepara(chiave.toUtf8(), sali);
}

void DimenticaChiavi() {
    chiavi::Dimentica();
}

}  // namespace db
