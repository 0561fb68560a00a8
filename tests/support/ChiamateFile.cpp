// The file-changing calls of the process, defined here in front of the C library's (see the
// header). Nothing here uses Qt or allocates on the way of a call: the calls come from every
// thread, from Qt's and the database engine's own code too.
#undef _FORTIFY_SOURCE
#include "support/ChiamateFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace chiamatefile {

namespace {

char radice_[4096];  // ends with "/"; empty: no folder
size_t lunghezza_ = 0;
std::atomic<int> disco_{int(Disco::Locale)};
std::atomic<bool> contando_{false};
std::atomic<long> contate_{0};
std::atomic<long> uccidiAl_{-1};
std::atomic<bool> ogniScrittura_{false};
// The descriptor of the last call counted when it was a write, and how many writes into it have
// followed one another: of a run of writes into one file with no other call between, the first
// two are points of the walk (the file not yet written, and partly written).
std::atomic<int> ultimaScrittura_{-1};
std::atomic<long> diSeguito_{0};
// The kind of each call counted, in order (Tipi).
constexpr long kTipiMassimi = 1 << 20;
char tipi_[kTipiMassimi];

// The absolute path of a name given to a call, in buf; false when it cannot be told.
bool assoluto(int cartella, const char* nome, char* buf, size_t dim) {
    if (!nome) return false;
    if (nome[0] == '/') {
        std::snprintf(buf, dim, "%s", nome);
        return true;
    }
    char base[4096];
    if (cartella == AT_FDCWD) {
        if (!::getcwd(base, sizeof base)) return false;
    } else {
        char fd[64];
        std::snprintf(fd, sizeof fd, "/proc/self/fd/%d", cartella);
        const ssize_t n = ::readlink(fd, base, sizeof base - 1);
        if (n < 0) return false;
        base[n] = 0;
    }
    std::snprintf(buf, dim, "%s/%s", base, nome);
    return true;
}

bool sotto(int cartella, const char* nome) {
    if (lunghezza_ == 0) return false;
    char p[8192];
    if (!assoluto(cartella, nome, p, sizeof p)) return false;
    // The folder itself, or a name below it.
    return std::strncmp(p, radice_, lunghezza_) == 0 ||
           (std::strncmp(p, radice_, lunghezza_ - 1) == 0 && p[lunghezza_ - 1] == 0);
}

bool descrittoreSotto(int fd) {
    if (lunghezza_ == 0) return false;
    char nome[64], p[4096];
    std::snprintf(nome, sizeof nome, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(nome, p, sizeof p - 1);
    if (n < 0) return false;
    p[n] = 0;
    return std::strncmp(p, radice_, lunghezza_) == 0;
}

// A call that changes what is under the folder is about to be made: counted, and the process
// killed before it when its number is the one asked.
void chiamata(char tipo, int scrittura = -1) {
    if (!contando_.load()) return;
    if (scrittura >= 0) {
        const long seguito =
            ultimaScrittura_.exchange(scrittura) == scrittura ? diSeguito_.fetch_add(1) + 1 : 0;
        if (seguito == 0) diSeguito_ = 0;
        if (seguito >= 2 && !ogniScrittura_.load()) return;
    } else {
        ultimaScrittura_ = -1;
    }
    const long n = contate_.fetch_add(1);
    if (n < kTipiMassimi) tipi_[n] = tipo;
    if (n == uccidiAl_.load()) ::kill(::getpid(), SIGKILL);
}

void chiamataSotto(char tipo, int cartella, const char* nome, int altraCartella = AT_FDCWD,
                   const char* altro = nullptr) {
    if (contando_.load() && (sotto(cartella, nome) || (altro && sotto(altraCartella, altro)))) chiamata(tipo);
}

void chiamataSuDescrittore(int fd, bool scrittura) {
    if (contando_.load() && descrittoreSotto(fd)) chiamata(scrittura ? 'w' : 's', scrittura ? fd : -1);
}

// The C library's function of that name.
template <typename F>
F vera(const char* nome) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}
#define VERA(tipo, nome)                         \
    static const auto vera_ = vera<tipo>(#nome); \
    static_assert(true)

mode_t modo(int flags, va_list& va) {
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? mode_t(va_arg(va, int)) : 0;
}

}  // namespace

const char* NomeDisco(Disco disco) {
    switch (disco) {
        case Disco::Locale:
            return "RENAME_NOREPLACE del sistema";
        case Disco::SenzaNoReplace:
            return "renameat2 risponde EINVAL";
        case Disco::SenzaLegami:
            return "senza RENAME_NOREPLACE e senza collegamenti";
    }
    return "?";
}

void ImpostaDisco(const QByteArray& radice, Disco disco) {
    std::snprintf(radice_, sizeof radice_, "%s%s", radice.constData(), radice.endsWith('/') ? "" : "/");
    lunghezza_ = std::strlen(radice_);
    disco_ = int(disco);
}

void Conta(long uccidiAl, bool ogniScrittura) {
    contate_ = 0;
    uccidiAl_ = uccidiAl;
    ogniScrittura_ = ogniScrittura;
    ultimaScrittura_ = -1;
    contando_ = true;
}

long Contate() {
    return contate_.load();
}

QByteArray Tipi() {
    return QByteArray(tipi_, int(std::min(contate_.load(), kTipiMassimi)));
}

}  // namespace chiamatefile

using namespace chiamatefile;

extern "C" {

int renameat2(int dc, const char* da, int ac, const char* a, unsigned int flags) {
    VERA(int (*)(int, const char*, int, const char*, unsigned int), renameat2);
    if ((flags & RENAME_NOREPLACE) && disco_.load() != int(Disco::Locale) && sotto(ac, a)) {
        errno = EINVAL;
        return -1;
    }
    chiamataSotto('r', dc, da, ac, a);
    return vera_(dc, da, ac, a, flags);
}

int renameat(int dc, const char* da, int ac, const char* a) {
    VERA(int (*)(int, const char*, int, const char*), renameat);
    chiamataSotto('r', dc, da, ac, a);
    return vera_(dc, da, ac, a);
}

int rename(const char* da, const char* a) {
    VERA(int (*)(const char*, const char*), rename);
    chiamataSotto('r', AT_FDCWD, da, AT_FDCWD, a);
    return vera_(da, a);
}

int linkat(int dc, const char* da, int ac, const char* a, int flags) {
    VERA(int (*)(int, const char*, int, const char*, int), linkat);
    if (disco_.load() == int(Disco::SenzaLegami) && sotto(ac, a)) {
        errno = EPERM;
        return -1;
    }
    chiamataSotto('l', ac, a);
    return vera_(dc, da, ac, a, flags);
}

int link(const char* da, const char* a) {
    VERA(int (*)(const char*, const char*), link);
    if (disco_.load() == int(Disco::SenzaLegami) && sotto(AT_FDCWD, a)) {
        errno = EPERM;
        return -1;
    }
    chiamataSotto('l', AT_FDCWD, a);
    return vera_(da, a);
}

int unlink(const char* p) {
    VERA(int (*)(const char*), unlink);
    chiamataSotto('u', AT_FDCWD, p);
    return vera_(p);
}

int unlinkat(int c, const char* p, int flags) {
    VERA(int (*)(int, const char*, int), unlinkat);
    chiamataSotto('u', c, p);
    return vera_(c, p, flags);
}

int mkdir(const char* p, mode_t m) {
    VERA(int (*)(const char*, mode_t), mkdir);
    chiamataSotto('m', AT_FDCWD, p);
    return vera_(p, m);
}

int mkdirat(int c, const char* p, mode_t m) {
    VERA(int (*)(int, const char*, mode_t), mkdirat);
    chiamataSotto('m', c, p);
    return vera_(c, p, m);
}

int rmdir(const char* p) {
    VERA(int (*)(const char*), rmdir);
    chiamataSotto('d', AT_FDCWD, p);
    return vera_(p);
}

// The open calls: the mode follows the flags when they may create.
#define APRI(...)                                         \
    va_list va;                                           \
    va_start(va, flags);                                  \
    const mode_t m = modo(flags, va);                     \
    va_end(va);                                           \
    if (flags & O_CREAT) chiamataSotto('c', __VA_ARGS__); \
    static_assert(true)

int open(const char* p, int flags, ...) {
    VERA(int (*)(const char*, int, ...), open);
    APRI(AT_FDCWD, p);
    return vera_(p, flags, m);
}

int open64(const char* p, int flags, ...) {
    VERA(int (*)(const char*, int, ...), open64);
    APRI(AT_FDCWD, p);
    return vera_(p, flags, m);
}

int openat(int c, const char* p, int flags, ...) {
    VERA(int (*)(int, const char*, int, ...), openat);
    APRI(c, p);
    return vera_(c, p, flags, m);
}

int openat64(int c, const char* p, int flags, ...) {
    VERA(int (*)(int, const char*, int, ...), openat64);
    APRI(c, p);
    return vera_(c, p, flags, m);
}

ssize_t write(int fd, const void* b, size_t n) {
    VERA(ssize_t(*)(int, const void*, size_t), write);
    chiamataSuDescrittore(fd, true);
    return vera_(fd, b, n);
}

ssize_t pwrite(int fd, const void* b, size_t n, off_t o) {
    VERA(ssize_t(*)(int, const void*, size_t, off_t), pwrite);
    chiamataSuDescrittore(fd, true);
    return vera_(fd, b, n, o);
}

ssize_t pwrite64(int fd, const void* b, size_t n, off64_t o) {
    VERA(ssize_t(*)(int, const void*, size_t, off64_t), pwrite64);
    chiamataSuDescrittore(fd, true);
    return vera_(fd, b, n, o);
}

ssize_t writev(int fd, const struct iovec* v, int n) {
    VERA(ssize_t(*)(int, const struct iovec*, int), writev);
    chiamataSuDescrittore(fd, true);
    return vera_(fd, v, n);
}

// The C library's streams write through its own calls, not these: a stream opened for writing
// counts as an open that creates, and each of its writes as a write (the zip library writes a
// package so).
FILE* fopen(const char* p, const char* modo) {
    VERA(FILE * (*)(const char*, const char*), fopen);
    if (modo && std::strpbrk(modo, "wax+")) chiamataSotto('c', AT_FDCWD, p);
    return vera_(p, modo);
}

FILE* fopen64(const char* p, const char* modo) {
    VERA(FILE * (*)(const char*, const char*), fopen64);
    if (modo && std::strpbrk(modo, "wax+")) chiamataSotto('c', AT_FDCWD, p);
    return vera_(p, modo);
}

size_t fwrite(const void* b, size_t dim, size_t n, FILE* f) {
    VERA(size_t(*)(const void*, size_t, size_t, FILE*), fwrite);
    chiamataSuDescrittore(::fileno(f), true);
    return vera_(b, dim, n, f);
}

int fsync(int fd) {
    VERA(int (*)(int), fsync);
    chiamataSuDescrittore(fd, false);
    return vera_(fd);
}

int fdatasync(int fd) {
    VERA(int (*)(int), fdatasync);
    chiamataSuDescrittore(fd, false);
    return vera_(fd);
}

}  // extern "C"
