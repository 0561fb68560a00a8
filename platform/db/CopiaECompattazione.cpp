// Checks, copies, new keys and compaction of the archives.
#include "platform/db/Apertura.h"
#include "platform/db/Chiavi.h"
#include "platform/db/ConnessioneDati.h"
#include "platform/db/Database.h"
#include "platform/db/LetturaCifrata.h"
#include "platform/db/Motore.h"
#include "platform/os/ErroreSistema.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/PassiPerProve.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace db {

namespace {

const QString kOrigine = QStringLiteral("Motore archivi");
// Below this an archive's data are too few for the size rule of the compaction.
constexpr qint64 kMinimoConfronto = 32 * 1024;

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
    if (fd < 0) {
        const int numero = errno;
        throw apertura::Errore(3044, QStringLiteral("Impossibile creare la copia '%1': %2.")
                                         .arg(destinazione, os::DescrizioneErroreSistema(numero)));
    }
    ::close(fd);
    sqlite3* dst = nullptr;
    int rc = motore::ApriFile(QFile::encodeName(provvisorio), &dst, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        const QString causa = motore::Errore(dst, rc).Description();
        sqlite3_close(dst);
        QFile::remove(provvisorio);
        throw apertura::Errore(
            3044, QStringLiteral("Impossibile creare la copia '%1': %2.").arg(destinazione, causa));
    }
    apertura::Chiave(dst, k);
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
        const int numero = errno;
        QFile::remove(provvisorio);
        throw apertura::Errore(3044, QStringLiteral("Impossibile scrivere la copia '%1': %2.")
                                         .arg(destinazione, os::DescrizioneErroreSistema(numero)));
    }
}

}  // namespace

struct LetturaCifrata::Dati {
    QString percorso;
    sqlite3* db = nullptr;
    sqlite3_file* f = nullptr;
    bool bloccata = false;
    sqlite3_int64 dimensione = 0;
};

LetturaCifrata::LetturaCifrata(const QString& percorso) : d_(std::make_unique<Dati>()) {
    d_->percorso = percorso;
}

LetturaCifrata::~LetturaCifrata() {
    Chiudi();
}

LetturaCifrata::Esito LetturaCifrata::Apri(vb::Errore* errore) {
    Chiudi();
    if (motore::ApriFile(QFile::encodeName(d_->percorso), &d_->db, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        Chiudi();
        return Esito::DaMotore;
    }
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(d_->db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        !f->pMethods) {
        Chiudi();
        return Esito::DaMotore;
    }
    d_->f = f;
    QElapsedTimer attesa;
    attesa.start();
    int rc = SQLITE_BUSY;
    while ((rc = f->pMethods->xLock(f, SQLITE_LOCK_SHARED)) == SQLITE_BUSY &&
           attesa.elapsed() < apertura::kAttesaOccupato)
        QThread::msleep(10);
    if (rc != SQLITE_OK) {
        Chiudi();
        if ((rc & 0xff) != SQLITE_BUSY) return Esito::DaMotore;
        if (errore) *errore = apertura::ErroreLettura(nullptr, SQLITE_BUSY, d_->percorso);
        return Esito::Occupata;
    }
    d_->bloccata = true;
    int riservato = 0;
    const QFileInfo giornale(d_->percorso + QStringLiteral("-journal"));
    if (QFileInfo::exists(d_->percorso + QStringLiteral("-wal")) ||
        (giornale.exists() && giornale.size() > 0 &&
         (f->pMethods->xCheckReservedLock(f, &riservato) != SQLITE_OK || !riservato)) ||
        f->pMethods->xFileSize(f, &d_->dimensione) != SQLITE_OK) {
        Chiudi();
        return Esito::DaMotore;
    }
    return Esito::Aperta;
}

qint64 LetturaCifrata::Dimensione() const {
    return d_->dimensione;
}

bool LetturaCifrata::Leggi(char* dati, int n, qint64 posizione) {
    return d_->bloccata && posizione >= 0 && n >= 0 && posizione + n <= d_->dimensione &&
           d_->f->pMethods->xRead(d_->f, dati, n, posizione) == SQLITE_OK;
}

void LetturaCifrata::Chiudi() {
    if (d_->bloccata) d_->f->pMethods->xUnlock(d_->f, SQLITE_LOCK_NONE);
    d_->bloccata = false;
    d_->f = nullptr;
    d_->dimensione = 0;
    if (d_->db) sqlite3_close(d_->db);
    d_->db = nullptr;
}

namespace {

// The archive's file copied as it is (LetturaCifrata): the copy is the archive's committed state
// page for page, its salt and key those of its source. False, with nothing written, when the
// file cannot be read so (held past the engine's wait, or in a state a plain copy must not
// take): the caller then copies through the engine. Raises when the copy cannot be written.
bool copiaCifrata(const QString& origine, const QString& destinazione) {
    LetturaCifrata lettura(origine);
    if (lettura.Apri() != LetturaCifrata::Esito::Aperta) return false;
    const sqlite3_int64 dimensione = lettura.Dimensione();
    const QString provvisorio = destinazione + QStringLiteral(".tmp~");
    QFile::remove(provvisorio);
    // Made with the mode of the data folder.
    const int fd = os::CreaFileDati(provvisorio);
    int numero = fd < 0 ? errno : 0;
    std::vector<char> blocco(size_t(1) << 20);
    for (sqlite3_int64 fatto = 0; numero == 0 && fatto < dimensione;) {
        const int n = int(qMin<sqlite3_int64>(sqlite3_int64(blocco.size()), dimensione - fatto));
        if (!lettura.Leggi(blocco.data(), n, fatto)) {
            numero = EIO;
            break;
        }
        for (int scritti = 0; scritti < n;) {
            const ssize_t w = ::write(fd, blocco.data() + scritti, size_t(n - scritti));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                numero = w < 0 ? errno : EIO;
                break;
            }
            scritti += int(w);
        }
        fatto += n;
    }
    lettura.Chiudi();
    if (fd >= 0 && ::close(fd) != 0 && numero == 0) numero = errno;
    if (numero == 0 && !sostituisci(provvisorio, destinazione)) numero = errno;
    if (numero != 0) {
        QFile::remove(provvisorio);
        throw apertura::Errore(3044, QStringLiteral("Impossibile scrivere la copia '%1': %2.")
                                         .arg(destinazione, os::DescrizioneErroreSistema(numero)));
    }
    return true;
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
    if (apertura::EsaminaFile(copia, &sale)) return -1;
    sqlite3* db = nullptr;
    if (motore::ApriFile(QFile::encodeName(copia), &db, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    apertura::ChiavePerFile(db, k, sale);
    const qint64 n = numeroPragma(db, "SELECT count(*) FROM sqlite_master") < 0 ? -1 : byteUsati(db);
    sqlite3_close(db);
    return n;
}

}  // namespace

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
            sqlite3_busy_timeout(d_->db, apertura::kAttesaOccupato);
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
    sqlite3_busy_timeout(d_->db, apertura::kAttesaOccupato);
    return true;
}

void CopiaArchivio(const QString& origine, const QString& destinazione, const QString& k, bool provvisoria) {
    // A copy that only waits to be packed needs no key: the file is taken as it is.
    if (provvisoria && copiaCifrata(origine, destinazione)) return;
    vb::Errore errore(0, {});
    const QByteArray kb = k.toUtf8();
    QByteArray sale;
    sqlite3* src = apertura::ApriArchivio(origine, kb, apertura::Uso::Scrittura, &errore, &sale);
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
    if (chiaveNuova.isEmpty()) throw apertura::ErroreSenzaChiave(percorso);
    vb::Errore e(0, {});
    sqlite3* db = apertura::ApriArchivio(percorso, chiavePrecedente.toUtf8(), apertura::Uso::Scrittura, &e);
    if (!db) throw e;
    const QByteArray nuova = chiaveNuova.toUtf8();
    const int rc = sqlite3_rekey(db, nuova.constData(), int(nuova.size()));
    if (rc != SQLITE_OK) {
        e = apertura::Errore(
            motore::Errore(db, rc).Number(),
            QStringLiteral("Impossibile cambiare la password dell'archivio '%1'.").arg(percorso));
        sqlite3_close(db);
        throw e;
    }
    sqlite3_close(db);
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
