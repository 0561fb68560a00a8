#pragma once
// Identities for the tests of who is alive: a machine id named by a word (32 hexadecimal digits,
// as machine-id(5) has it), the program's digest of it computed apart from the program (Python's
// hmac, as systemd's application-specific id makes it), and this process's own PID namespace as
// the owner lines name it.
#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QProcess>
#include <QString>

// The machine id a test names with a word ("m1"): 32 hexadecimal digits.
inline QByteArray IdDiProva(const QByteArray& nome) {
    return QCryptographicHash::hash(nome, QCryptographicHash::Md5).toHex();
}

// HMAC-SHA256 keyed with the id (its 16 bytes when it is 32 hex digits), of the program's id, the
// first 16 bytes made a version 4 UUID, in hex.
inline QByteArray DigestDi(const QByteArray& id) {
    static QHash<QByteArray, QByteArray> fatti;
    if (fatti.contains(id)) return fatti[id];
    QProcess p;
    p.start("python3", {"-c",
                        "import hmac,hashlib,sys\n"
                        "i=sys.argv[1].encode()\n"
                        "k=bytes.fromhex(i.decode()) if len(i)==32 else i\n"
                        "h=bytearray(hmac.new(k,bytes.fromhex('4c2a9e1d7b3f46b08e5d21c9a6f0b317'),hashlib."
                        "sha256).digest()[:16])\n"
                        "h[6]=(h[6]&15)|64\nh[8]=(h[8]&63)|128\nprint(h.hex())",
                        QString::fromLatin1(id)});
    p.waitForFinished(10000);
    return fatti[id] = p.readAllStandardOutput().trimmed();
}

// This process's PID namespace, as "<device>:<inode>" of its namespace file, told by stat(1) of a
// child, which lives in the same namespace.
inline QByteArray SpazioDiQuestoProcesso() {
    static const QByteArray spazio = [] {
        QProcess p;
        p.start("stat", {"-L", "-c", "%d:%i", "/proc/self/ns/pid"});
        p.waitForFinished(10000);
        return p.readAllStandardOutput().trimmed();
    }();
    return spazio;
}
