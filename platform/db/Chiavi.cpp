#include "platform/db/Chiavi.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QHash>
#include <QMutex>
#include <QtDebug>

#include <atomic>
#include <future>

namespace db::chiavi {

namespace {

constexpr int kChiave = 32;  // AES-256

std::atomic<bool> gGrezze{true};

// The iterations of the library's key derivation, read from the library once.
int iterazioni() {
    static const int n = [] {
        sqlite3* db = nullptr;
        int letto = 0;
        if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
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

QByteArray deriva(const QByteArray& password, const QByteArray& sale) {
    QByteArray chiave(kChiave, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const unsigned char*>(sale.constData()), int(sale.size()),
                               iterazioni(), kChiave, reinterpret_cast<unsigned char*>(chiave.data())) != 1)
        return {};
    return chiave;
}

struct Deposito {
    QMutex mutex;
    // password and salt -> the key being or been derived
    QHash<QByteArray, std::shared_future<QByteArray>> chiavi;
};

Deposito& deposito() {
    static Deposito d;
    return d;
}

QByteArray voce(const QByteArray& password, const QByteArray& sale) {
    return sale + password;
}

std::shared_future<QByteArray> avvia(const QByteArray& password, const QByteArray& sale, bool altroThread) {
    Deposito& d = deposito();
    QMutexLocker l(&d.mutex);
    const QByteArray k = voce(password, sale);
    auto it = d.chiavi.constFind(k);
    if (it != d.chiavi.constEnd()) return it.value();
    std::shared_future<QByteArray> f =
        std::async(altroThread ? std::launch::async : std::launch::deferred, deriva, password, sale).share();
    d.chiavi.insert(k, f);
    return f;
}

QByteArray derivata(const QByteArray& password, const QByteArray& sale) {
    if (sale.size() != kSale || iterazioni() <= 0) return {};
    return avvia(password, sale, false).get();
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
    for (const QByteArray& s : sali)
        if (s.size() == kSale) avvia(password, s, true);
}

void Dimentica() {
    Deposito& d = deposito();
    QHash<QByteArray, std::shared_future<QByteArray>> vecchie;
    {
        QMutexLocker l(&d.mutex);
        vecchie.swap(d.chiavi);
    }
    // The keys live in the shared states of their futures, owned here alone now.
    for (auto it = vecchie.begin(); it != vecchie.end(); ++it)
        const_cast<QByteArray&>(it.value().get()).fill('\0');
}

}  // namespace db::chiavi
