// Connections, creation, copy and compaction of the archives.
#include "platform/db/Database.h"
#include "platform/db/JetSql.h"
#include "platform/db/Motore.h"
#include "platform/vb/IgnoraErrori.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace db {

namespace {

const QString kOrigine = QStringLiteral("Motore archivi");
constexpr int kAttesaOccupato = 5000;  // ms a connection waits for another's lock

vb::Errore erroreFile(const QString& percorso) {
    const QFileInfo fi(percorso);
    if (!fi.absoluteDir().exists())
        return vb::Errore(3044, QStringLiteral("'%1' non è un percorso valido.").arg(fi.absolutePath()),
                          kOrigine);
    return vb::Errore(3024, QStringLiteral("Impossibile trovare il file '%1'.").arg(percorso), kOrigine);
}

void chiave(sqlite3* db, const QByteArray& k) {
    if (!k.isEmpty()) sqlite3_key(db, k.constData(), int(k.size()));
}

// Opens the file (never creating it) with the key, and checks that it reads as an archive.
sqlite3* apriGrezzo(const QString& percorso, const QByteArray& k, vb::Errore* errore) {
    if (!QFileInfo(percorso).isFile()) {
        if (errore) *errore = erroreFile(percorso);
        return nullptr;
    }
    sqlite3* db = nullptr;
    const QByteArray nome = QFile::encodeName(percorso);
    int rc = sqlite3_open_v2(nome.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        rc = sqlite3_open_v2(nome.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (errore) *errore = motore::Errore(db, rc);
        sqlite3_close(db);
        return nullptr;
    }
    chiave(db, k);
    sqlite3_busy_timeout(db, kAttesaOccupato);  // another workstation may be compacting it
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) {
        if (errore) {
            if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
                *errore = vb::Errore(
                    3343, QStringLiteral("Formato di database non riconosciuto: '%1'.").arg(percorso),
                    kOrigine);
            else
                *errore = motore::Errore(db, rc);
        }
        sqlite3_close(db);
        return nullptr;
    }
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

// Copies the main database of src into a new keyed file at destinazione (backup API).
void copiaConBackup(sqlite3* src, const QString& destinazione, const QByteArray& k) {
    const QString provvisorio = destinazione + QStringLiteral(".tmp~");
    QFile::remove(provvisorio);
    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(provvisorio).constData(), &dst,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(dst);
        QFile::remove(provvisorio);
        throw vb::Errore(3044, QStringLiteral("Impossibile creare la copia '%1'.").arg(destinazione),
                         kOrigine);
    }
    chiave(dst, k);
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
        throw vb::Errore(3044, QStringLiteral("Impossibile scrivere la copia '%1'.").arg(destinazione),
                         kOrigine);
    }
}

}  // namespace

struct Connessione::Dati {
    sqlite3* db = nullptr;
    QString percorso;
    QByteArray chiave;  // held only to attach external archives with the same key
    bool transazione = false;
};

Connessione::Connessione() : d_(std::make_unique<Dati>()) {}

Connessione::~Connessione() {
    Close();
}

ConnessionePtr Connessione::Apri(const QString& percorso, const QString& k, vb::Errore* errore) {
    const QByteArray kb = k.toUtf8();
    sqlite3* db = apriGrezzo(percorso, kb, errore);
    if (!db) return nullptr;
    ConnessionePtr c(new Connessione());
    c->d_->db = db;
    c->d_->percorso = percorso;
    c->d_->chiave = kb;
    return c;
}

bool Connessione::CreaArchivio(const QString& percorso, const QString& k, vb::Errore* errore) {
    auto fallisci = [&](vb::Errore e) {
        if (errore) *errore = std::move(e);
        return false;
    };
    const QFileInfo fi(percorso);
    if (fi.exists())
        return fallisci(
            vb::Errore(3204, QStringLiteral("Il database '%1' esiste già.").arg(percorso), kOrigine));
    if (!fi.absoluteDir().exists()) return fallisci(erroreFile(percorso));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        chiave(db, k.toUtf8());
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
long long selezionaIn(sqlite3* db, const QString& tabella, const QString& select,
                      const QList<vb::Variante>& par) {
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
    motore::Esegui(db, QStringLiteral("SAVEPOINT jet_into"));
    try {
        motore::Esegui(db, QStringLiteral("CREATE TABLE %1 (%2)")
                               .arg(NomeSql(tabella), definizioni.join(QStringLiteral(", "))));
        const long long righe =
            motore::Esegui(db, QStringLiteral("INSERT INTO %1 %2").arg(NomeSql(tabella), select), par);
        motore::Esegui(db, QStringLiteral("RELEASE jet_into"));
        return righe;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO jet_into; RELEASE jet_into;", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace

long long Connessione::Execute(const QString& sql, const QList<vb::Variante>& parametri) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    const SqlTradotto t = TraduciJet(sql);
    return conEsterni(*this, t, [&]() {
        if (!t.TabellaInto.isEmpty()) return selezionaIn(d_->db, t.TabellaInto, t.Select, parametri);
        return motore::Esegui(d_->db, t.Sql, parametri);
    });
}

long long Connessione::EseguiNativo(const QString& sql, const QList<vb::Variante>& parametri) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    return motore::Esegui(d_->db, sql, parametri);
}

void Connessione::BeginTrans() {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (d_->transazione)
        throw vb::Errore(-2147168237, QStringLiteral("Una transazione è già attiva su questa connessione."),
                         kOrigine);
    motore::Esegui(d_->db, QStringLiteral("BEGIN IMMEDIATE"));
    d_->transazione = true;
}

void Connessione::CommitTrans() {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!d_->transazione || sqlite3_get_autocommit(d_->db)) {
        d_->transazione = false;
        throw vb::Errore(
            3034, QStringLiteral("Si è tentato di confermare una transazione senza averla prima avviata."),
            kOrigine);
    }
    motore::Esegui(d_->db, QStringLiteral("COMMIT"));
    d_->transazione = false;
}

void Connessione::RollbackTrans() {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!d_->transazione || sqlite3_get_autocommit(d_->db)) {
        d_->transazione = false;
        throw vb::Errore(
            3034, QStringLiteral("Si è tentato di annullare una transazione senza averla prima avviata."),
            kOrigine);
    }
    motore::Esegui(d_->db, QStringLiteral("ROLLBACK"));
    d_->transazione = false;
}

bool Connessione::InTransazione() const {
    return d_->transazione;
}

void Connessione::Attach(const QString& percorso, const QString& nome, const QString& k) {
    if (!d_->db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    if (!alias(nome))
        throw vb::Errore(3001, QStringLiteral("Nome di archivio collegato non valido."), kOrigine);
    // ATTACH would create a missing file: refuse it first.
    if (!QFileInfo(percorso).isFile()) throw erroreFile(percorso);
    motore::Esegui(d_->db, QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(nome), {percorso, k});
    // A wrong key shows only at the first read.
    try {
        motore::Esegui(d_->db, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(nome));
    } catch (const vb::Errore&) {
        sqlite3_exec(d_->db, QStringLiteral("DETACH DATABASE %1").arg(nome).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
        throw vb::Errore(3343, QStringLiteral("Formato di database non riconosciuto: '%1'.").arg(percorso),
                         kOrigine);
    }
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

void CopiaArchivio(const QString& origine, const QString& destinazione, const QString& k) {
    vb::Errore errore(0, {});
    const QByteArray kb = k.toUtf8();
    sqlite3* src = apriGrezzo(origine, kb, &errore);
    if (!src) throw errore;
    try {
        copiaConBackup(src, destinazione, kb);
    } catch (...) {
        sqlite3_close(src);
        throw;
    }
    sqlite3_close(src);
}

bool CompattaArchivio(const QString& percorso, const QString& k, const QString& copiaSicurezza,
                      vb::Errore* errore) {
    const QByteArray kb = k.toUtf8();
    vb::Errore e(0, {});
    sqlite3* db = apriGrezzo(percorso, kb, &e);
    if (!db) {
        if (errore) *errore = e;
        return false;
    }
    auto fallisci = [&](vb::Errore err) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (errore) *errore = std::move(err);
        return false;
    };
    // The archive must be free, as Jet's compaction fails while another user holds it: the
    // exclusive lock is a probe (the backup API cannot read from a connection that holds a
    // write transaction), then the copy and the VACUUM take their own locks.
    sqlite3_busy_timeout(db, 0);
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fallisci(
            vb::Errore(3356,
                       QStringLiteral("Impossibile compattare l'archivio '%1': è aperto da un altro utente.")
                           .arg(percorso),
                       kOrigine));
    try {
        copiaConBackup(db, copiaSicurezza, kb);
    } catch (const vb::Errore& x) {
        return fallisci(x);
    }
    const int rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fallisci(motore::Errore(db, rc));
    sqlite3_close(db);
    return true;
}
}  // namespace db
