#pragma once
// The archive engine's writes watched: a file system of the engine installed as the default of
// the process, that hands every write into a file whose name holds a given text to a function
// before the write is made. The function answers SQLITE_OK to let the write go on, or an error
// of the engine (SQLITE_FULL: a full disk) to refuse it; it may also stop the process there (a
// kill in the middle of a transaction). Every other call goes to the system's own file system.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QByteArray>
#include <cstring>
#include <functional>

namespace sorvegliate {

// Called with the file's name, the offset and the size of each watched write.
using Scrittura = std::function<int(const char* nome, sqlite3_int64 dove, int quanti)>;

namespace dettagli {

struct Stato {
    sqlite3_vfs* reale = nullptr;
    sqlite3_vfs sorvegliato{};
    sqlite3_io_methods metodi{};
    QByteArray bersaglio;
    Scrittura scrittura;
};

inline Stato& stato() {
    static Stato s;
    return s;
}

struct File {
    sqlite3_file base;
    sqlite3_file* vero;
    const char* nome;
    bool sorvegliato;
};

inline sqlite3_file* vero(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->vero;
}

inline int scrivi(sqlite3_file* f, const void* dati, int quanti, sqlite3_int64 dove) {
    const File* mio = reinterpret_cast<File*>(f);
    if (mio->sorvegliato && stato().scrittura)
        if (const int rc = stato().scrittura(mio->nome, dove, quanti); rc != SQLITE_OK) return rc;
    return vero(f)->pMethods->xWrite(vero(f), dati, quanti, dove);
}

inline int apri(sqlite3_vfs*, const char* nome, sqlite3_file* f, int flag, int* flagUscita) {
    Stato& s = stato();
    auto* mio = reinterpret_cast<File*>(f);
    mio->vero = reinterpret_cast<sqlite3_file*>(mio + 1);
    mio->nome = nome;
    mio->sorvegliato =
        nome && !s.bersaglio.isEmpty() && std::strstr(nome, s.bersaglio.constData()) != nullptr;
    const int rc = s.reale->xOpen(s.reale, nome, mio->vero, flag, flagUscita);
    if (rc != SQLITE_OK || !mio->vero->pMethods) {
        f->pMethods = nullptr;
        return rc;
    }
    const sqlite3_io_methods* v = mio->vero->pMethods;
    sqlite3_io_methods& m = s.metodi;
    m.iVersion = v->iVersion;
    m.xClose = [](sqlite3_file* x) { return vero(x)->pMethods->xClose(vero(x)); };
    m.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
        return vero(x)->pMethods->xRead(vero(x), b, n, o);
    };
    m.xWrite = scrivi;
    m.xTruncate = [](sqlite3_file* x, sqlite3_int64 t) { return vero(x)->pMethods->xTruncate(vero(x), t); };
    m.xSync = [](sqlite3_file* x, int fl) { return vero(x)->pMethods->xSync(vero(x), fl); };
    m.xFileSize = [](sqlite3_file* x, sqlite3_int64* t) { return vero(x)->pMethods->xFileSize(vero(x), t); };
    m.xLock = [](sqlite3_file* x, int l) { return vero(x)->pMethods->xLock(vero(x), l); };
    m.xUnlock = [](sqlite3_file* x, int l) { return vero(x)->pMethods->xUnlock(vero(x), l); };
    m.xCheckReservedLock = [](sqlite3_file* x, int* r) {
        return vero(x)->pMethods->xCheckReservedLock(vero(x), r);
    };
    m.xFileControl = [](sqlite3_file* x, int op, void* a) {
        return vero(x)->pMethods->xFileControl(vero(x), op, a);
    };
    m.xSectorSize = [](sqlite3_file* x) { return vero(x)->pMethods->xSectorSize(vero(x)); };
    m.xDeviceCharacteristics = [](sqlite3_file* x) {
        return vero(x)->pMethods->xDeviceCharacteristics(vero(x));
    };
    m.xShmMap = [](sqlite3_file* x, int i, int t, int e, void volatile** p) {
        return vero(x)->pMethods->xShmMap(vero(x), i, t, e, p);
    };
    m.xShmLock = [](sqlite3_file* x, int o, int n, int fl) {
        return vero(x)->pMethods->xShmLock(vero(x), o, n, fl);
    };
    m.xShmBarrier = [](sqlite3_file* x) { vero(x)->pMethods->xShmBarrier(vero(x)); };
    m.xShmUnmap = [](sqlite3_file* x, int d) { return vero(x)->pMethods->xShmUnmap(vero(x), d); };
    m.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** p) {
        return vero(x)->pMethods->xFetch(vero(x), o, n, p);
    };
    m.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) {
        return vero(x)->pMethods->xUnfetch(vero(x), o, p);
    };
    f->pMethods = &m;
    return rc;
}

}  // namespace dettagli

// Installed as the default file system of the process, once; bersaglio: the text the names of
// the watched files hold (empty: none watched); scrittura: what each watched write meets.
inline void Sorveglia(const QByteArray& bersaglio, Scrittura scrittura) {
    dettagli::Stato& s = dettagli::stato();
    if (!s.reale) {
        s.reale = sqlite3_vfs_find(nullptr);
        s.sorvegliato = *s.reale;
        s.sorvegliato.zName = "scritture-sorvegliate";
        s.sorvegliato.szOsFile = int(sizeof(dettagli::File)) + s.reale->szOsFile;
        s.sorvegliato.xOpen = dettagli::apri;
        sqlite3_vfs_register(&s.sorvegliato, 1);
    }
    s.bersaglio = bersaglio;
    s.scrittura = std::move(scrittura);
}

}  // namespace sorvegliate
