#pragma once
// The file systems mounted on the machine, as the kernel's table of this process lists them
// (/proc/self/mountinfo): read from memory, without asking any mount a thing, so that a share
// that does not answer never holds up the listing. What a mount holds (its size, whether it
// answers) is asked of it apart, with a bound (DomandaConLimite.h).
#include <QByteArray>
#include <QList>
#include <QString>

namespace os {

struct Montaggio {
    QString punto;        // the folder it is mounted on, without a final "/" ("/" for the root)
    QByteArray tipo;      // the file system's type, as the table writes it ("ext4", "nfs4", "fuse.sshfs")
    QByteArray sorgente;  // what is mounted: a device ("/dev/sda1"), a share ("//server/dati")
    QString radice;       // the folder of the source seen at the mount point ("/" for the whole)
};

// The mounts a person works with, in the table's order: the kernel's own (proc, sysfs, cgroups,
// those in the device and run-time folders) left out unless anche is true, and a folder mounted
// on more than once counted by its last mount, the one that hides the others.
QList<Montaggio> Montaggi(bool ancheDelSistema = false);

// The same taken out of a table's text, as /proc/self/mountinfo writes it (for the tests).
QList<Montaggio> MontaggiDaTabella(const QByteArray& tabella, bool ancheDelSistema = false);

// The mount that holds the path (absolute, cleaned; nothing on the disk is looked at): the one
// whose folder is the longest that contains it. The root's when no other does.
Montaggio MontaggioDi(const QString& percorso, const QList<Montaggio>& montaggi = Montaggi(true));

}  // namespace os
