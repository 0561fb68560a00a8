#include "platform/os/Proprietario.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <QFile>
#include <QList>
#include <QSysInfo>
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

// Far beyond the bytes SQLite locks (from 1 GiB on) and beyond any archive's size.
constexpr off_t kInizioSegno = off_t(0x7FFF0000) * 16;
constexpr off_t kLunghezzaSegno = 1;

struct flock zonaSegno(short tipo) {
    struct flock z {};
    z.l_type = tipo;
    z.l_whence = SEEK_SET;
    z.l_start = kInizioSegno;
    z.l_len = kLunghezzaSegno;
    return z;
}

}  // namespace

SegnoUso::~SegnoUso() {
    Togli();
}

bool SegnoUso::Metti(const QString& percorso) {
    Togli();
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock z = zonaSegno(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &z) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void SegnoUso::Togli() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool InUsoAltrove(const QString& percorso) {
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock z = zonaSegno(F_WRLCK);
    const bool segnato = ::fcntl(fd, F_OFD_GETLK, &z) == 0 && z.l_type != F_UNLCK;
    ::close(fd);
    return segnato;
}

}  // namespace os
