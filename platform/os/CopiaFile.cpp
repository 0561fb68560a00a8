#include "platform/os/CopiaFile.h"

#include "platform/os/LavoroAvanti.h"
#include "platform/os/PermessiDati.h"

#include "platform/vb/Formato.h"
#include "platform/vb/Variante.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace os {

namespace {

// Closes a descriptor at the end of its scope.
struct Descrittore {
    int fd = -1;
    ~Descrittore() {
        if (fd >= 0) ::close(fd);
    }
};

QString fallimento(QString* errore, const QString& testo) {
    if (errore) *errore = testo;
    return testo;
}

// Writes the whole block, through interrupted and partial writes.
bool scriviTutto(int fd, const char* dati, ssize_t quanti) {
    while (quanti > 0) {
        const ssize_t scritti = ::write(fd, dati, size_t(quanti));
        if (scritti < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        dati += scritti;
        quanti -= scritti;
    }
    return true;
}

}  // namespace

QString TestoByte(qint64 byte) {
    return vb::Format(vb::Variante(double(byte)), QStringLiteral("#,##0")) + QStringLiteral(" byte");
}

qint64 SpazioPerFile(const QString& cartella, const QList<qint64>& dimensioni) {
    const QStorageInfo disco(cartella);
    const qint64 blocco = disco.isValid() && disco.blockSize() > 0 ? disco.blockSize() : 4096;
    qint64 necessari = 0;
    for (const qint64 d : dimensioni) {
        const qint64 blocchi = d / blocco + (d % blocco != 0);
        necessari = blocchi > (std::numeric_limits<qint64>::max() - necessari) / blocco
                        ? std::numeric_limits<qint64>::max()
                        : necessari + blocchi * blocco;
    }
    return necessari;
}

QString SpazioMancante(const QString& cartella, qint64 servono, const QString& fare) {
    const QStorageInfo disco(cartella);
    const qint64 conMargine = servono > std::numeric_limits<qint64>::max() - kMargineSpazio
                                  ? std::numeric_limits<qint64>::max()
                                  : servono + kMargineSpazio;
    if (!disco.isValid() || disco.bytesAvailable() >= conMargine) return {};
    return QStringLiteral("servono %1 (%2 %3 e %4 da lasciare liberi), disponibili %5 nel disco %6")
        .arg(TestoByte(conMargine), TestoByte(servono), fare, TestoByte(kMargineSpazio),
             TestoByte(disco.bytesAvailable()), disco.rootPath());
}

QString CausaSpazio(const QString& cartella, qint64 servono) {
    const QStorageInfo disco(cartella);
    if (!disco.isValid() || disco.bytesAvailable() >= servono) return QString();
    return QStringLiteral("spazio su disco esaurito nel disco %1 (cartella %2): servono %3, disponibili %4")
        .arg(disco.rootPath(), cartella, TestoByte(servono), TestoByte(disco.bytesAvailable()));
}

bool CopiaFile(const QString& origine, const QString& destinazione, QString* errore, Destinazione modo) {
    auto sbaglia = [&](const QString& file, int numero) {
        fallimento(errore, QStringLiteral("Impossibile copiare il file '%1' in '%2' (%3): %4")
                               .arg(origine, destinazione, file, DescrizioneErroreSistema(numero)));
        errno = numero;
        return false;
    };
    Descrittore in;
    in.fd = ::open(QFile::encodeName(origine).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return sbaglia(origine, errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return sbaglia(origine, errno);
    if (!S_ISREG(st.st_mode)) return sbaglia(origine, EISDIR);

    const QString provvisorio = NomeProvvisorio(destinazione);
    const QByteArray nomeProvvisorio = QFile::encodeName(provvisorio);
    Descrittore out;
    out.fd = CreaFileDati(provvisorio);
    if (out.fd < 0) return sbaglia(destinazione, errno);
    auto annulla = [&](int numero) {
        ::close(out.fd);
        out.fd = -1;
        ::unlink(nomeProvvisorio.constData());
        return sbaglia(destinazione, numero);
    };
    static constexpr ssize_t kBlocco = 1 << 20;
    QByteArray blocco(kBlocco, Qt::Uninitialized);
    for (;;) {
        const ssize_t letti = ::read(in.fd, blocco.data(), size_t(kBlocco));
        if (letti < 0) {
            if (errno == EINTR) continue;
            const int numero = errno;
            ::close(out.fd);
            out.fd = -1;
            ::unlink(nomeProvvisorio.constData());
            return sbaglia(origine, numero);
        }
        if (letti == 0) break;
        if (!scriviTutto(out.fd, blocco.constData(), letti)) return annulla(errno);
    }
    // The modification time of the source: a copy tells when its content was last changed.
    const struct timespec tempi[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, tempi);
    if (::close(out.fd) != 0) {
        out.fd = -1;
        const int numero = errno;
        ::unlink(nomeProvvisorio.constData());
        return sbaglia(destinazione, numero);
    }
    out.fd = -1;
    const bool rinominato =
        modo == Destinazione::Nuova
            ? RinominaSenzaSostituire(provvisorio, destinazione)
            : std::rename(nomeProvvisorio.constData(), QFile::encodeName(destinazione).constData()) == 0;
    if (!rinominato) {
        const int numero = errno;
        ::unlink(nomeProvvisorio.constData());
        return sbaglia(destinazione, numero);
    }
    return true;
}

namespace {

// The share has no no-replace rename: the folder da takes the place of an empty folder made at
// a (a rename replaces only an empty folder).
bool cartellaAlPosto(const QByteArray& da, const QByteArray& a) {
    if (::mkdir(a.constData(), 0700) != 0) return false;
    if (::rename(da.constData(), a.constData()) == 0) return true;
    const int numero = errno;
    ::rmdir(a.constData());
    errno = numero;
    return false;
}

// The share has no no-replace rename: the file da arrives at a by a hard link, which fails when
// the name is taken; without links, over an empty file made exclusively at a, which only this
// rename then replaces.
bool fileAlPosto(const QByteArray& da, const QByteArray& a) {
    if (::link(da.constData(), a.constData()) == 0) {
        ::unlink(da.constData());
        return true;
    }
    if (errno == EEXIST || errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == ENOSPC ||
        errno == EROFS || errno == ENAMETOOLONG)
        return false;
    const int fd = ::open(a.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    if (::rename(da.constData(), a.constData()) == 0) return true;
    const int numero = errno;
    ::unlink(a.constData());
    errno = numero;
    return false;
}

}  // namespace

bool RinominaSenzaSostituire(const QString& daArg, const QString& aArg) {
    const QByteArray da = QFile::encodeName(daArg);
    const QByteArray a = QFile::encodeName(aArg);
    if (::renameat2(AT_FDCWD, da.constData(), AT_FDCWD, a.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (::lstat(da.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) ? cartellaAlPosto(da, a) : fileAlPosto(da, a);
}

namespace {

// An empty file or folder: the place the fallback makes for a rename, which holds no data.
bool segnaposto(const QByteArray& percorso, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return st.st_size == 0;
    if (!S_ISDIR(st.st_mode)) return false;
    return QDir(QFile::decodeName(percorso))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
}

bool togliSegnaposto(const QByteArray& percorso, const struct stat& st) {
    return (S_ISDIR(st.st_mode) ? ::rmdir(percorso.constData()) : ::unlink(percorso.constData())) == 0;
}

}  // namespace

bool Segnaposto(const QString& percorso) {
    const QByteArray p = QFile::encodeName(percorso);
    struct stat st {};
    return ::lstat(p.constData(), &st) == 0 && segnaposto(p, st);
}

bool ConcludiRinomina(const QString& daArg, const QString& aArg, bool completa, Rinomina* esito) {
    // Seen from where the data are to end (verso) and where they are to leave (via).
    const QByteArray verso = QFile::encodeName(completa ? aArg : daArg);
    const QByteArray via = QFile::encodeName(completa ? daArg : aArg);
    const Rinomina arrivata = completa ? Rinomina::Fatta : Rinomina::NonFatta;
    const Rinomina rimasta = completa ? Rinomina::NonFatta : Rinomina::Fatta;
    Rinomina r = arrivata;
    struct stat sv {
    }, sa{};
    const bool inVerso = ::lstat(verso.constData(), &sv) == 0;
    const bool inVia = ::lstat(via.constData(), &sa) == 0;
    bool ok = true;
    if (!inVerso && !inVia) {
        r = Rinomina::Mancante;
    } else if (!inVia) {
        r = arrivata;
    } else if (!inVerso) {
        ok = completa ? RinominaSenzaSostituire(daArg, aArg) : RinominaSenzaSostituire(aArg, daArg);
        r = ok ? arrivata : rimasta;
    } else if (sv.st_dev == sa.st_dev && sv.st_ino == sa.st_ino) {
        // Linked: one file under both names.
        ok = ::unlink(via.constData()) == 0;
    } else if (segnaposto(via, sa)) {
        ok = togliSegnaposto(via, sa);
    } else if (segnaposto(verso, sv)) {
        // The data take the place made for them, the only thing a rename may replace.
        ok = ::rename(via.constData(), verso.constData()) == 0;
        if (!ok) r = rimasta;
    } else {
        r = Rinomina::Occupata;
    }
    if (esito) *esito = r;
    return ok;
}

bool SpostaFile(const QString& origine, const QString& destinazione, QString* errore) {
    if (std::rename(QFile::encodeName(origine).constData(), QFile::encodeName(destinazione).constData()) == 0)
        return true;
    if (errno != EXDEV) {
        fallimento(errore, QStringLiteral("Impossibile spostare il file '%1' in '%2': %3")
                               .arg(origine, destinazione, DescrizioneErroreSistema(errno)));
        return false;
    }
    if (!CopiaFile(origine, destinazione, errore)) return false;
    if (::unlink(QFile::encodeName(origine).constData()) != 0) {
        const int numero = errno;
        fallimento(errore,
                   QStringLiteral("Impossibile eliminare il file '%1' dopo averlo copiato in '%2': %3")
                       .arg(origine, destinazione, DescrizioneErroreSistema(numero)));
        return false;
    }
    return true;
}

bool Sincronizza(const QString& percorso) {
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool scritto = ::fsync(fd) == 0;
    const int numero = errno;
    ::close(fd);
    errno = numero;
    return scritto;
}

struct SincronizzazioneInCorso::Dati {
    // The disk takes many writes together: jobs that wait.
    LavoroAvanti lavoro{LavoroAvanti::Genere::Attesa};
    std::mutex mutex;
    QStringList percorsi;    // in the order added
    std::vector<int> esiti;  // 0 written, else the system's error (kNonFatto: not yet, or the job failed)
    static constexpr int kNonFatto = -1;
};

SincronizzazioneInCorso::SincronizzazioneInCorso() : d_(std::make_unique<Dati>()) {}

SincronizzazioneInCorso::~SincronizzazioneInCorso() {
    d_->lavoro.Attendi();
}

void SincronizzazioneInCorso::Aggiungi(const QStringList& percorsi) {
    if (percorsi.isEmpty()) return;
    qsizetype primo = 0;
    {
        std::lock_guard l(d_->mutex);
        primo = d_->percorsi.size();
        d_->percorsi << percorsi;
        d_->esiti.resize(d_->esiti.size() + size_t(percorsi.size()), Dati::kNonFatto);
    }
    // One job for every few of the paths added together (a folder's files, then the folder),
    // each in their order: the jobs go to disk side by side, those of one folder too (a single
    // folder's files would otherwise wait for one another), without a thread woken per file.
    constexpr qsizetype kPerLavoro = 4;
    for (qsizetype da = 0; da < percorsi.size(); da += kPerLavoro) {
        const QStringList parte = percorsi.mid(da, kPerLavoro);
        d_->lavoro.Avvia([d = d_.get(), primo = primo + da, parte] {
            for (qsizetype i = 0; i < parte.size(); ++i) {
                errno = 0;
                const int esito = Sincronizza(parte[i]) ? 0 : (errno != 0 ? errno : EIO);
                std::lock_guard l(d->mutex);
                d->esiti[size_t(primo + i)] = esito;
            }
        });
    }
}

QString SincronizzazioneInCorso::Attendi(QString* causa) {
    d_->lavoro.Attendi();
    std::lock_guard l(d_->mutex);
    for (qsizetype i = 0; i < d_->percorsi.size(); ++i) {
        const int esito = d_->esiti[size_t(i)];
        if (esito == 0) continue;
        if (causa)
            *causa = esito != Dati::kNonFatto ? DescrizioneErroreSistema(esito)
                                              : LavoroAvanti::Descrizione(d_->lavoro.PrimoErrore());
        return d_->percorsi[i];
    }
    return {};
}

}  // namespace os
