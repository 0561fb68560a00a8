#include "platform/db/Chiavi.h"
#include "platform/db/Motore.h"
#include "platform/os/LavoroAvanti.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <nettle/pbkdf2.h>
#include <openssl/rand.h>

#include <QHash>
#include <QtDebug>

#include <atomic>
#include <memory>
#include <mutex>

namespace db::chiavi {

namespace {

constexpr int kChiave = 32;  // AES-256

std::atomic<bool> gGrezze{true};

// The iterations of the library's key derivation, read from the library once.
int iterazioni() {
    static const int n = [] {
        sqlite3* db = nullptr;
        int letto = 0;
        if (motore::ApriFile(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_default_kdf_iter", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                letto = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return letto;
    }();
    return n;
}

// PBKDF2-HMAC-SHA1, the derivation of the file format.
QByteArray deriva(const QByteArray& password, const QByteArray& sale) {
    QByteArray chiave(kChiave, '\0');
    pbkdf2_hmac_sha1(size_t(password.size()), reinterpret_cast<const uint8_t*>(password.constData()),
                     unsigned(iterazioni()), size_t(sale.size()),
                     reinterpret_cast<const uint8_t*>(sale.constData()), size_t(kChiave),
                     reinterpret_cast<uint8_t*>(chiave.data()));
    return chiave;
}

// One key, derived once by whoever comes first: a thread of the pool, or the opening that
// needs it before the pool got to it (it does not wait in the queue behind the others).
struct Derivazione {
    Derivazione(QByteArray p, QByteArray s) : password(std::move(p)), sale(std::move(s)) {}
    const QByteArray password;
    const QByteArray sale;
    std::once_flag fatta;
    std::atomic<bool> annullata{false};
    QByteArray chiave;

    const QByteArray& Chiave() {
        std::call_once(fatta, [this] {
            if (!annullata) chiave = deriva(password, sale);
        });
        return chiave;
    }
};
using DerivazionePtr = std::shared_ptr<Derivazione>;

// The threads that derive ahead, one per core; what they have not started when the process
// ends is dropped. A derivation that fails there (out of memory) is made again by the opening
// that needs the key.
class Derivatori {
  public:
    void Avvia(DerivazionePtr d) {
        lavoro_.Avvia([d = std::move(d)] { d->Chiave(); });
    }

  private:
    os::LavoroAvanti lavoro_{os::LavoroAvanti::Genere::Calcolo};
};

Derivatori& derivatori() {
    static Derivatori d;
    return d;
}

struct Deposito {
    std::mutex mutex;
    // password and salt -> the key being or been derived
    QHash<QByteArray, DerivazionePtr> chiavi;
};

Deposito& deposito() {
    static Deposito d;
    return d;
}

QByteArray voce(const QByteArray& password, const QByteArray& sale) {
    return sale + password;
}

// The derivation of the key, made the first time it is asked for; *nuova when it was.
DerivazionePtr cerca(const QByteArray& password, const QByteArray& sale, bool* nuova = nullptr) {
    Deposito& d = deposito();
    std::lock_guard l(d.mutex);
    const QByteArray k = voce(password, sale);
    DerivazionePtr& v = d.chiavi[k];
    if (nuova) *nuova = !v;
    if (!v) v = std::make_shared<Derivazione>(password, sale);
    return v;
}

QByteArray derivata(const QByteArray& password, const QByteArray& sale) {
    if (sale.size() != kSale || iterazioni() <= 0) return {};
    return cerca(password, sale)->Chiave();
}

}  // namespace

QByteArray PerFile(const QByteArray& password, const QByteArray& sale) {
    if (!gGrezze) return password;
    const QByteArray k = derivata(password, sale);
    if (k.isEmpty()) return password;
    return "x'" + k.toHex() + "'";
}

QByteArray PerNuovoFile(const QByteArray& password, const QByteArray& sale) {
    if (!gGrezze) return password;
    const QByteArray k = derivata(password, sale);
    if (k.isEmpty()) return password;
    return "x'" + k.toHex() + sale.toHex() + "'";
}

QByteArray NuovoSale() {
    QByteArray s(kSale, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(s.data()), kSale) != 1) return {};
    return s;
}

void DisattivaChiaviGrezze() {
    if (gGrezze.exchange(false))
        qWarning(
            "Archivi: le chiavi derivate non corrispondono a quelle della libreria; ogni apertura "
            "deriva di nuovo la chiave");
}

bool ChiaviGrezzeAttive() {
    return gGrezze;
}

void Prepara(const QByteArray& password, const QList<QByteArray>& sali) {
    if (!gGrezze || password.isEmpty() || iterazioni() <= 0) return;
    for (const QByteArray& s : sali) {
        if (s.size() != kSale) continue;
        bool nuova = false;
        DerivazionePtr d = cerca(password, s, &nuova);
        if (nuova) derivatori().Avvia(std::move(d));
    }
}

void Dimentica() {
    Deposito& d = deposito();
    QHash<QByteArray, DerivazionePtr> vecchie;
    {
        std::lock_guard l(d.mutex);
        vecchie.swap(d.chiavi);
    }
    // A derivation not started yet is dropped; one under way is waited for. Then the keys
    // are overwritten: a thread still holding one finds it empty and derives nothing.
    for (auto it = vecchie.begin(); it != vecchie.end(); ++it) {
        it.value()->annullata = true;
        std::call_once(it.value()->fatta, [] {});
        it.value()->chiave.fill('\0');
    }
}

}  // namespace db::chiavi
