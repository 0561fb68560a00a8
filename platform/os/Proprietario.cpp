#include "platform/os/Proprietario.h"

#include "platform/os/PermessiDati.h"
#include "platform/vb/Formato.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimer>
#include <cerrno>
#include <csignal>

namespace os {

namespace {

QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

QByteArray avvioSistema() {
    return leggi(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed();
}

// The start of the process in clock ticks since the boot (field 22 of its stat line); empty
// when the process does not exist.
QByteArray avvioProcesso(qint64 pid) {
    const QByteArray stat = leggi(QStringLiteral("/proc/%1/stat").arg(pid));
    const int chiusa = stat.lastIndexOf(')');  // the name may hold blanks and brackets
    if (chiusa < 0) return {};
    const QList<QByteArray> campi = stat.mid(chiusa + 2).split(' ');
    return campi.size() > 19 ? campi[19] : QByteArray();
}

QByteArray valore(const QByteArray& testo, const QByteArray& nome) {
    for (const QByteArray& riga : testo.split('\n'))
        if (riga.startsWith(nome + '=')) return riga.mid(nome.size() + 1).trimmed();
    return {};
}

}  // namespace

QByteArray TestoProprietario() {
    const qint64 pid = ::getpid();
    return "processo=" + QByteArray::number(pid) + "\navvio=" + avvioProcesso(pid) +
           "\nhost=" + QSysInfo::machineHostName().toUtf8() + "\nboot=" + avvioSistema() + '\n';
}

bool ProprietarioScomparso(const QByteArray& testo) {
    const QByteArray host = valore(testo, "host");
    const QByteArray boot = valore(testo, "boot");
    bool ok = false;
    const qint64 pid = valore(testo, "processo").toLongLong(&ok);
    if (host.isEmpty() || host != QSysInfo::machineHostName().toUtf8() || !ok || pid <= 0) return false;
    if (!boot.isEmpty() && boot != avvioSistema()) return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
    const QByteArray avvio = valore(testo, "avvio");
    const QByteArray ora = avvioProcesso(pid);
    return !avvio.isEmpty() && !ora.isEmpty() && avvio != ora;
}

namespace {

// Far beyond the bytes SQLite locks (from 1 GiB on) and beyond any archive's size: each mark
// holds one byte of the range, chosen when it is put, so that a look can leave out the byte of
// its own mark (also when a process made by fork shares it). Earlier marks held its first byte.
constexpr off_t kInizioSegno = off_t(0x7FFF0000) * 16;
constexpr off_t kCampoSegno = off_t(1) << 20;

struct flock zonaSegno(short tipo, off_t inizio, off_t lunghezza) {
    struct flock z {};
    z.l_type = tipo;
    z.l_whence = SEEK_SET;
    z.l_start = kInizioSegno + inizio;
    z.l_len = lunghezza;
    return z;
}

// The lock of another open file on the marks' range, the byte escluso (when not negative) left out.
bool bloccoAltrui(const QString& percorso, off_t escluso) {
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const auto bloccata = [fd](off_t inizio, off_t fine) {
        if (fine <= inizio) return false;
        struct flock z = zonaSegno(F_WRLCK, inizio, fine - inizio);
        return ::fcntl(fd, F_OFD_GETLK, &z) == 0 && z.l_type != F_UNLCK;
    };
    const bool segnato =
        escluso < 0 ? bloccata(0, kCampoSegno) : bloccata(0, escluso) || bloccata(escluso + 1, kCampoSegno);
    ::close(fd);
    return segnato;
}

const QString kSegno = QStringLiteral(".InUso.");

QString utente() {
    const struct passwd* pw = ::getpwuid(::getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
}

// The host name as a piece of a file name.
QString perNomeFile(const QString& testo) {
    QString r;
    for (const QChar c : testo) r += (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'-' ? c : u'_';
    return r.isEmpty() ? QStringLiteral("postazione") : r;
}

// The mark files beside the file, of every process (names in any case).
QStringList segniDi(const QString& percorso) {
    const QFileInfo f(percorso);
    const QString prefisso = f.fileName() + kSegno;
    QStringList r;
    for (const QFileInfo& e : QDir(f.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (e.fileName().startsWith(prefisso, Qt::CaseInsensitive)) r << e.absoluteFilePath();
    return r;
}

bool stessoFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString UsoAltrui::Descrizione() const {
    if (postazione.isEmpty()) return {};
    QString r = QStringLiteral("postazione ") + postazione;
    if (!utente.isEmpty()) r += QStringLiteral(", utente ") + utente;
    if (dal.isValid()) r += QStringLiteral(", dal ") + vb::Format(dal, QStringLiteral("dd/mm/yyyy hh:nn"));
    return r;
}

SegnoUso::SegnoUso() = default;

SegnoUso::~SegnoUso() {
    Togli();
}

bool SegnoUso::blocca() {
    const int fd = ::open(QFile::encodeName(percorso_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    byte_ = 1 + off_t(QRandomGenerator::global()->bounded(quint32(kCampoSegno - 1)));
    struct flock z = zonaSegno(F_RDLCK, byte_, 1);
    if (::fcntl(fd, F_OFD_SETLK, &z) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool SegnoUso::Metti(const QString& percorso) {
    Togli();
    percorso_ = percorso;
    if (!blocca()) {
        percorso_.clear();
        return false;
    }
    const QString host = QSysInfo::machineHostName();
    segno_ = percorso + kSegno + perNomeFile(host) + u'.' + QString::number(::getpid());
    testo_ = "InUso\npostazione=" + host.toUtf8() + "\nutente=" + utente().toUtf8() +
             "\ndal=" + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + '\n' +
             TestoProprietario();
    rinnova();
    if (QCoreApplication::instance()) {
        if (!rinnovo_) {
            rinnovo_ = std::make_unique<QTimer>();
            QObject::connect(rinnovo_.get(), &QTimer::timeout, [this] { rinnova(); });
        }
        rinnovo_->start(kRinnovoSegnoSecondi * 1000);
    }
    return true;
}

// The mark file's time moves on; a mark file that is missing (not written yet, or removed by
// someone who took this workstation for gone) is written again.
void SegnoUso::rinnova() {
    if (segno_.isEmpty()) return;
    if (::utimensat(AT_FDCWD, QFile::encodeName(segno_).constData(), nullptr, 0) == 0) return;
    if (const int e = ScriviFileDati(segno_, testo_))
        qWarning().noquote() << "Segno di uso non scritto:" << segno_ << e;
}

void SegnoUso::Togli() {
    if (rinnovo_) rinnovo_->stop();
    if (!segno_.isEmpty()) QFile::remove(segno_);
    segno_.clear();
    testo_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    percorso_.clear();
}

std::optional<UsoAltrui> UsoAltrove(const QString& percorso, const SegnoUso* proprio) {
    // This process's own mark on the file does not count.
    const bool mio = proprio && proprio->fd_ >= 0 && stessoFile(proprio->percorso_, percorso);
    const bool bloccato = bloccoAltrui(percorso, mio ? proprio->byte_ : -1);
    std::optional<UsoAltrui> trovato;
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    for (const QString& f : segniDi(percorso)) {
        if (mio && stessoFile(f, proprio->segno_)) continue;
        const QByteArray t = leggi(f);
        if (ProprietarioScomparso(t)) {
            if (QFile::remove(f))
                qWarning().noquote() << "Rimosso il segno di uso" << f
                                     << "di un programma che non è più in corso";
            continue;
        }
        UsoAltrui u;
        u.postazione = QString::fromUtf8(valore(t, "postazione"));
        if (u.postazione.isEmpty()) u.postazione = QStringLiteral("sconosciuta");
        u.utente = QString::fromUtf8(valore(t, "utente"));
        u.dal = QDateTime::fromString(QString::fromUtf8(valore(t, "dal")), Qt::ISODate).toLocalTime();
        u.ultimoSegno = QFileInfo(f).lastModified();
        u.segno = f;
        u.certo = bloccato || (!host.isEmpty() && valore(t, "host") == host) ||
                  u.ultimoSegno.secsTo(QDateTime::currentDateTime()) < kDurataSegnoSecondi;
        if (!trovato || (u.certo && !trovato->certo)) trovato = u;
    }
    if (!trovato && bloccato) trovato.emplace();
    if (trovato && bloccato) trovato->certo = true;
    return trovato;
}

bool InUsoAltrove(const QString& percorso) {
    return UsoAltrove(percorso).has_value();
}

}  // namespace os
