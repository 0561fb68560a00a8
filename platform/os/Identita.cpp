// This machine as the owner lines name it: its machine id, read once, written only as a digest
// made for this program; an id of its own for a machine that has none or whose id is no id; its
// boot; the PID namespace this process lives in, and what it can see of the processes of it; and
// the one notice of a machine cloned from this one.
#include "platform/os/Cartelle.h"
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <optional>

namespace os {

namespace proprietario {

QByteArray Leggi(const QString& percorso, qint64 massimo) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.read(massimo) : QByteArray();
}

QByteArray Valore(const QByteArray& testo, const QByteArray& nome) {
    for (const QByteArray& riga : testo.split('\n'))
        if (riga.startsWith(nome + '=')) return riga.mid(nome.size() + 1).trimmed();
    return {};
}

}  // namespace proprietario

namespace {

using proprietario::Leggi;
using proprietario::Macchina;

struct Identita {
    QMutex mutex;
    QString fileMacchina, fileAvvio;  // tests only
    std::optional<QByteArray> spazioPerProve;
    std::function<Processo(qint64, const QByteArray&)> processiPerProve;
    bool letta = false;
    bool cloneDetto = false;  // told once in a run (again after the tests change the identity)
    Macchina m;
};

Identita& identita() {
    static Identita i;
    return i;
}

// A machine id as machine-id(5) has it: 32 hexadecimal digits, not all zero. An empty file, one
// cut short, "uninitialized" (a first boot under way) or text of another kind is no id.
bool idValido(const QByteArray& id) {
    if (id.size() != 32 || id == QByteArray(32, '0')) return false;
    return std::all_of(id.cbegin(), id.cend(), [](char c) { return std::isxdigit(uchar(c)) != 0; });
}

// The id of the file, when it holds one; else empty, and the log says why, naming the file (an
// absent file says nothing: most machines have only one of the two).
QByteArray idDelFile(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (f.exists())
            qWarning().noquote() << "Identificativo della macchina non leggibile:" << file << f.errorString();
        return {};
    }
    const QByteArray id = f.read(256).trimmed().toLower();
    if (idValido(id)) return id;
    qWarning().noquote() << "Il file" << file << "non contiene un identificativo della macchina valido ("
                         << (id.isEmpty() ? QByteArray("vuoto") : id.left(40)) << "): non viene usato";
    return {};
}

// The program's own machine id, in its state folder, made once where the system gives none: a new
// one is written under a name of its own and put in place only where no valid one is there (so
// that two processes starting together agree); one of any other shape is replaced.
QByteArray idProprio(QString* file) {
    const QString cartella = CartellaWindows();
    if (cartella.isEmpty()) return {};
    *file = cartella + QStringLiteral("Corvane.macchina");
    if (QFile::exists(*file))
        if (const QByteArray id = idDelFile(*file); !id.isEmpty()) return id;
    QByteArray nuovo(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nuovo.data()), 4);
    nuovo = nuovo.toHex() + '\n';
    const QByteArray finale = QFile::encodeName(*file);
    const QByteArray provvisorio = finale + '.' + QByteArray::number(::getpid()) + ".nuovo~";
    const int fd = ::open(provvisorio.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool scritto =
            ::write(fd, nuovo.constData(), size_t(nuovo.size())) == nuovo.size() && ::fsync(fd) == 0;
        ::close(fd);
        // Where none is there, a link puts it in place without replacing one made meanwhile; a
        // file of another shape is replaced.
        if (scritto && ::link(provvisorio.constData(), finale.constData()) != 0 && errno == EEXIST &&
            idDelFile(*file).isEmpty())
            ::rename(provvisorio.constData(), finale.constData());
        ::unlink(provvisorio.constData());
    }
    return idDelFile(*file);
}

// The machine id, from the file the tests name or the system's, else the program's own.
QByteArray idMacchina(const QString& perProve, QString* file) {
    const QStringList sistema = perProve.isEmpty() ? QStringList{QStringLiteral("/etc/machine-id"),
                                                                 QStringLiteral("/var/lib/dbus/machine-id")}
                                                   : QStringList{perProve};
    for (const QString& f : sistema) {
        *file = f;
        if (const QByteArray id = idDelFile(f); !id.isEmpty()) return id;
    }
    return idProprio(file);
}

// The start of a process in clock ticks since the boot: field 22 of its stat line.
QByteArray avvioDa(const QByteArray& stat) {
    const int chiusa = stat.lastIndexOf(')');  // the name may hold blanks and brackets
    if (chiusa < 0) return {};
    const QList<QByteArray> campi = stat.mid(chiusa + 2).split(' ');
    return campi.size() > 19 ? campi[19] : QByteArray();
}

// The PID namespace this process lives in, as "<device>:<inode>" of its namespace file (unique on
// one kernel, that is, with one boot id); empty where it cannot be read.
QByteArray spazioProcessi() {
    struct stat st {};
    if (::stat("/proc/self/ns/pid", &st) != 0) return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

// True when /proc shows the processes of this process's own namespace (a /proc mounted for
// another one names this process by another number), so that a process's start can be read there.
bool procDiQuestoSpazio() {
    char testo[32] = {};
    const ssize_t n = ::readlink("/proc/self", testo, sizeof testo - 1);
    return n > 0 && QByteArray(testo, int(n)).toLongLong() == qint64(::getpid());
}

// What this process sees of a process of its own namespace, by its number and its start.
Processo processoVisto(qint64 pid, const QByteArray& avvio) {
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return Processo::Finito;
    // Without a /proc of this namespace the start cannot be compared: the number may be another's.
    if (!procDiQuestoSpazio()) return Processo::NonVisto;
    const QByteArray ora = proprietario::AvvioProcesso(pid);
    if (!avvio.isEmpty() && !ora.isEmpty() && avvio != ora) return Processo::Finito;
    return Processo::Vivo;
}

// As machine-id(5) asks of a program that needs a stable id of the machine: the id hashed with a
// key of the program's own, never the id itself; the same as systemd's application-specific id
// (HMAC-SHA256 keyed with the id, of the program's id, made a version 4 UUID), so that
// "systemd-id128 machine-id --app-specific=4c2a9e1d7b3f46b08e5d21c9a6f0b317" tells it.
QByteArray digest(const QByteArray& id) {
    static const QByteArray kApplicazione = QByteArray::fromHex("4c2a9e1d7b3f46b08e5d21c9a6f0b317");
    const QByteArray chiave = QByteArray::fromHex(id).size() == 16 ? QByteArray::fromHex(id) : id;
    QByteArray d =
        QMessageAuthenticationCode::hash(kApplicazione, chiave, QCryptographicHash::Sha256).left(16);
    d[6] = char((uchar(d[6]) & 0x0F) | 0x40);
    d[8] = char((uchar(d[8]) & 0x3F) | 0x80);
    return d.toHex();
}

}  // namespace

namespace proprietario {

Macchina QuestaMacchina() {
    Identita& i = identita();
    QMutexLocker l(&i.mutex);
    if (!i.letta) {
        i.m = {};
        i.m.id = idMacchina(i.fileMacchina, &i.m.file);
        if (!i.m.id.isEmpty()) i.m.digest = digest(i.m.id);
        i.m.avvio =
            Leggi(i.fileAvvio.isEmpty() ? QStringLiteral("/proc/sys/kernel/random/boot_id") : i.fileAvvio,
                  256)
                .trimmed();
        i.m.spazio = i.spazioPerProve.value_or(spazioProcessi());
        i.letta = true;
    }
    return i.m;
}

bool EQuestaMacchina(const QByteArray& macchina) {
    const Macchina m = QuestaMacchina();
    return !macchina.isEmpty() && !m.id.isEmpty() && (macchina == m.digest || macchina == m.id);
}

QString EtichettaMacchina() {
    const Macchina m = QuestaMacchina();
    QString r;
    for (const char c : (m.digest.isEmpty() ? m.avvio : m.digest).left(8))
        if (QChar::fromLatin1(c).isLetterOrNumber()) r += QChar::fromLatin1(c);
    return r;
}

Processo VediProcesso(qint64 pid, const QByteArray& avvio) {
    std::function<Processo(qint64, const QByteArray&)> prove;
    {
        Identita& i = identita();
        QMutexLocker l(&i.mutex);
        prove = i.processiPerProve;
    }
    return prove ? prove(pid, avvio) : processoVisto(pid, avvio);
}

QByteArray AvvioQuestoProcesso() {
    return avvioDa(Leggi(QStringLiteral("/proc/self/stat"), 4096));
}

QByteArray AvvioProcesso(qint64 pid) {
    return avvioDa(Leggi(QStringLiteral("/proc/%1/stat").arg(pid), 4096));
}

void AvvisaClone() {
    const QString file = QuestaMacchina().file;
    {
        Identita& i = identita();
        QMutexLocker l(&i.mutex);
        if (i.cloneDetto) return;
        i.cloneDetto = true;
    }
    Avvisa(QStringLiteral(
               "Un'altra macchina lavora sulla cartella dei dati con lo stesso identificativo di questa "
               "(il file %1): le due macchine sono state con ogni probabilità clonate da una stessa "
               "immagine senza darne uno nuovo a ciascuna. Corvane le tiene distinte e tratta i segni "
               "dell'altra come quelli di un'altra postazione; conviene comunque dare a questa un "
               "identificativo suo (come amministratore: rm %1 && systemd-machine-id-setup, poi riavviare).")
               .arg(file));
}

bool Clonata() {
    Identita& i = identita();
    QMutexLocker l(&i.mutex);
    return i.cloneDetto;
}

}  // namespace proprietario

void ImpostaIdentitaPerProve(const QString& fileMacchina, const QString& fileAvvio) {
    Identita& i = identita();
    QMutexLocker l(&i.mutex);
    i.fileMacchina = fileMacchina;
    i.fileAvvio = fileAvvio;
    i.letta = false;
    i.cloneDetto = false;
}

void ImpostaProcessiPerProve(const QByteArray& spazio,
                             std::function<Processo(qint64, const QByteArray&)> visto) {
    Identita& i = identita();
    QMutexLocker l(&i.mutex);
    i.spazioPerProve = visto ? std::optional<QByteArray>(spazio) : std::nullopt;
    i.processiPerProve = std::move(visto);
    i.letta = false;
}

}  // namespace os
