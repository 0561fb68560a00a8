// This machine as the owner lines name it: its machine id, read once, written only as a digest
// made for this program; an id of its own for a machine that has none; its boot; and the one
// notice of a machine cloned from this one.
#include "platform/os/Cartelle.h"
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <mutex>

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
    std::mutex mutex;
    QString fileMacchina, fileAvvio;  // tests only
    bool letta = false;
    bool cloneDetto = false;  // told once in a run (again after the tests change the identity)
    Macchina m;
};

Identita& identita() {
    static Identita i;
    return i;
}

// The program's own machine id, in its state folder, made once (exclusively, so that two
// processes starting together agree) where the system gives none.
QByteArray idProprio(QString* file) {
    const QString cartella = CartellaWindows();
    if (cartella.isEmpty()) return {};
    *file = cartella + QStringLiteral("Corvane.macchina");
    QByteArray id = Leggi(*file, 256).trimmed();
    if (!id.isEmpty()) return id;
    QByteArray nuovo(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nuovo.data()), 4);
    nuovo = nuovo.toHex() + '\n';
    const int fd =
        ::open(QFile::encodeName(*file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool scritto = ::write(fd, nuovo.constData(), size_t(nuovo.size())) == nuovo.size();
        ::fsync(fd);
        ::close(fd);
        if (!scritto) ::unlink(QFile::encodeName(*file).constData());
    }
    return Leggi(*file, 256).trimmed();
}

// The machine id, from the file the tests name or the system's, else the program's own.
QByteArray idMacchina(const QString& perProve, QString* file) {
    if (!perProve.isEmpty()) {
        *file = perProve;
        const QByteArray id = Leggi(perProve, 256).trimmed();
        return id.isEmpty() ? idProprio(file) : id;
    }
    for (const char* sistema : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        *file = QString::fromLatin1(sistema);
        if (const QByteArray id = Leggi(*file, 256).trimmed(); !id.isEmpty()) return id;
    }
    return idProprio(file);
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
    std::lock_guard l(i.mutex);
    if (!i.letta) {
        i.m = {};
        i.m.id = idMacchina(i.fileMacchina, &i.m.file);
        if (!i.m.id.isEmpty()) i.m.digest = digest(i.m.id);
        i.m.avvio =
            Leggi(i.fileAvvio.isEmpty() ? QStringLiteral("/proc/sys/kernel/random/boot_id") : i.fileAvvio,
                  256)
                .trimmed();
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

QByteArray AvvioProcesso(qint64 pid) {
    const QByteArray stat = Leggi(QStringLiteral("/proc/%1/stat").arg(pid), 4096);
    const int chiusa = stat.lastIndexOf(')');  // the name may hold blanks and brackets
    if (chiusa < 0) return {};
    const QList<QByteArray> campi = stat.mid(chiusa + 2).split(' ');
    return campi.size() > 19 ? campi[19] : QByteArray();
}

void AvvisaClone() {
    const QString file = QuestaMacchina().file;
    {
        Identita& i = identita();
        std::lock_guard l(i.mutex);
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
    std::lock_guard l(i.mutex);
    return i.cloneDetto;
}

qint64 InizioAvvio() {
    struct timespec t {};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return Adesso() - qint64(t.tv_sec);
}

}  // namespace proprietario

void ImpostaIdentitaPerProve(const QString& fileMacchina, const QString& fileAvvio) {
    Identita& i = identita();
    std::lock_guard l(i.mutex);
    i.fileMacchina = fileMacchina;
    i.fileAvvio = fileAvvio;
    i.letta = false;
    i.cloneDetto = false;
}

}  // namespace os
