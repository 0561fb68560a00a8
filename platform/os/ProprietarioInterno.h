#pragma once
// What the pieces of Proprietario.h share among themselves (Identita.cpp, Proprietario.cpp,
// Osservazioni.cpp, Eta.cpp, Rinnovi.cpp, SegnoUso.cpp, Lasciati.cpp). Not for use outside them.
#include "platform/os/Proprietario.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace os::proprietario {

// The first bytes of a file; empty when it cannot be read.
QByteArray Leggi(const QString& percorso, qint64 massimo = 64 * 1024);
// The value of the first line "nome=value" of the text; empty when none.
QByteArray Valore(const QByteArray& testo, const QByteArray& nome);

// ---- This machine (Identita.cpp) ----

struct Macchina {
    QByteArray digest;  // the machine id's digest made for this program; empty without any id
    QByteArray id;      // the machine id itself, only to know the lines of earlier versions
    QByteArray avvio;   // the boot id
    QByteArray spazio;  // the PID namespace of this process; empty when unknown
    QString file;       // where the id came from (/etc/machine-id, or the program's own)
};
Macchina QuestaMacchina();
// True when the value of a "macchina=" line names this machine (its digest, or the id itself
// as earlier versions wrote it).
bool EQuestaMacchina(const QByteArray& macchina);
// A short piece of this machine's identity for the mark files' names (from the digest): two
// machines cloned with one host name never write the same name.
QString EtichettaMacchina();
// The start of the process in clock ticks since the boot (field 22 of its stat line); empty
// when the process does not exist. AvvioQuestoProcesso: this process's own, whatever /proc shows.
QByteArray AvvioProcesso(qint64 pid);
QByteArray AvvioQuestoProcesso();
// What this process sees of a process of its own PID namespace, by its number and its start.
Processo VediProcesso(qint64 pid, const QByteArray& avvio);
// A file of this machine's id and another boot seen renewed while this boot runs: told once,
// naming the file of the id; from then on, Clonata() in this run.
void AvvisaClone();
bool Clonata();

// ---- Time (Eta.cpp) ----

// The wall clock, in seconds since the epoch: only for what is shown to the user.
qint64 Adesso();
// This boot's monotonic clock, in milliseconds since the boot, going on while the machine sleeps:
// what "unchanged for" is measured on. AdessoRinnovi: the renewals' (the system's unless a test
// gave this clock itself).
qint64 AdessoAvvioMs();
qint64 AdessoRinnoviMs();

// ---- Renewals (Rinnovi.cpp) ----

// A warning to the user, on the window thread (at once when called there, else queued to it).
void Avvisa(const QString& testo);
// The renewal threads look again at their period (the tests changed it).
void RisvegliaRinnovi();

// ---- Marks (SegnoUso.cpp) ----

// The mark files beside the file, of every process (names in any case).
QStringList SegniDi(const QString& percorso);
// The lock of the one byte a mark names.
bool ByteBloccato(const QString& percorso, off_t byte);

}  // namespace os::proprietario
