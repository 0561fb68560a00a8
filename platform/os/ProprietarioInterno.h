#pragma once
// What the pieces of Proprietario.h share among themselves (Identita.cpp, Proprietario.cpp,
// Osservazioni.cpp, Eta.cpp, Rinnovi.cpp, SegnoUso.cpp, Lasciati.cpp). Not for use outside them.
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
// when the process does not exist.
QByteArray AvvioProcesso(qint64 pid);
// A file of this machine's id and another boot seen renewed while this boot runs: told once,
// naming the file of the id; from then on, Clonata() in this run.
void AvvisaClone();
bool Clonata();
// The time this boot began, on the reader's clock (seconds since the epoch).
qint64 InizioAvvio();

// ---- Time (Eta.cpp) ----

// The reader's clock, in seconds since the epoch.
qint64 Adesso();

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
