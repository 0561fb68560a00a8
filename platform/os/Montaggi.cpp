#include "platform/os/Montaggi.h"

#include <QDir>
#include <QFile>

namespace os {

namespace {

// The table writes a space, a tab, a line break and a backslash of a name as \040, \011, \012
// and \134.
QByteArray senzaOttali(const QByteArray& campo) {
    QByteArray r;
    r.reserve(campo.size());
    for (qsizetype i = 0; i < campo.size(); ++i) {
        const char c = campo[i];
        if (c == '\\' && i + 3 < campo.size() && campo[i + 1] >= '0' && campo[i + 1] <= '3' &&
            campo[i + 2] >= '0' && campo[i + 2] <= '7' && campo[i + 3] >= '0' && campo[i + 3] <= '7') {
            r.append(char((campo[i + 1] - '0') * 64 + (campo[i + 2] - '0') * 8 + (campo[i + 3] - '0')));
            i += 3;
        } else {
            r.append(c);
        }
    }
    return r;
}

bool dentro(const QString& cartella, const QString& percorso) {
    if (cartella == QLatin1String("/")) return percorso.startsWith(u'/');
    return percorso == cartella || (percorso.startsWith(cartella) && percorso[cartella.size()] == u'/');
}

// The kernel's own file systems, and the folders where only such are mounted.
bool delSistema(const Montaggio& m) {
    static const QList<QByteArray> tipi = {
        "autofs", "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs",
        "devpts", "efivarfs",    "fusectl",    "hugetlbfs",  "mqueue",    "nsfs",     "proc",
        "pstore", "rootfs",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs"};
    if (tipi.contains(m.tipo)) return true;
    for (const QString& c : {QStringLiteral("/dev"), QStringLiteral("/proc"), QStringLiteral("/sys"),
                             QStringLiteral("/var/run"), QStringLiteral("/var/lock")})
        if (dentro(c, m.punto)) return true;
    return false;
}

}  // namespace

QList<Montaggio> MontaggiDaTabella(const QByteArray& tabella, bool ancheDelSistema) {
    QList<Montaggio> r;
    for (const QByteArray& riga : tabella.split('\n')) {
        const QList<QByteArray> campi = riga.split(' ');
        // id, parent, device number, root, mount point, options, optional fields..., "-", type,
        // source, the super block's options.
        const qsizetype trattino = campi.indexOf("-", 6);
        if (campi.size() < 7 || trattino < 0 || trattino + 2 >= campi.size()) continue;
        Montaggio m;
        m.radice = QString::fromLocal8Bit(senzaOttali(campi[3]));
        m.punto = QDir::cleanPath(QString::fromLocal8Bit(senzaOttali(campi[4])));
        m.tipo = senzaOttali(campi[trattino + 1]);
        m.sorgente = senzaOttali(campi[trattino + 2]);
        if (!m.punto.startsWith(u'/') || (!ancheDelSistema && delSistema(m))) continue;
        // A later mount on the same folder hides the earlier one.
        r.removeIf([&](const Montaggio& prima) { return prima.punto == m.punto; });
        r.append(m);
    }
    return r;
}

QList<Montaggio> Montaggi(bool ancheDelSistema) {
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // A file of the kernel's, of no size until read: read to its end.
    return MontaggiDaTabella(f.readAll(), ancheDelSistema);
}

Montaggio MontaggioDi(const QString& percorso, const QList<Montaggio>& montaggi) {
    const QString p = QDir::cleanPath(percorso);
    Montaggio scelto;
    scelto.punto = QStringLiteral("/");
    bool trovato = false;
    for (const Montaggio& m : montaggi) {
        if (!dentro(m.punto, p)) continue;
        if (!trovato || m.punto.size() >= scelto.punto.size()) {
            scelto = m;
            trovato = true;
        }
    }
    return scelto;
}

}  // namespace os
