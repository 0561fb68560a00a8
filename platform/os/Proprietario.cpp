// The owner lines that marks, flags and journals carry, and what they say of their process as
// seen from here.
#include "platform/os/Proprietario.h"

#include "platform/os/ProprietarioInterno.h"

#include <signal.h>
#include <unistd.h>
#include <QSysInfo>
#include <cerrno>

namespace os {

using proprietario::Valore;

QByteArray TestoProprietario() {
    const qint64 pid = ::getpid();
    const proprietario::Macchina m = proprietario::QuestaMacchina();
    return "processo=" + QByteArray::number(pid) + "\navvio=" + proprietario::AvvioProcesso(pid) +
           "\nhost=" + QSysInfo::machineHostName().toUtf8() + "\nboot=" + m.avvio + "\nmacchina=" + m.digest +
           '\n';
}

bool RigaProprietario(const QString& riga) {
    for (const char* nome : {"processo=", "avvio=", "host=", "boot=", "macchina="})
        if (riga.startsWith(QLatin1String(nome))) return true;
    return false;
}

bool AltroAvvioDiQuestaMacchina(const QByteArray& testo) {
    const QByteArray suoAvvio = Valore(testo, "boot");
    return proprietario::EQuestaMacchina(Valore(testo, "macchina")) && !suoAvvio.isEmpty() &&
           suoAvvio != proprietario::QuestaMacchina().avvio;
}

Presenza PresenzaProprietario(const QByteArray& testo) {
    const proprietario::Macchina m = proprietario::QuestaMacchina();
    const QByteArray suaMacchina = Valore(testo, "macchina");
    const QByteArray suoAvvio = Valore(testo, "boot");
    bool ok = false;
    const qint64 pid = Valore(testo, "processo").toLongLong(&ok);
    // This machine and this boot, whose id no other machine has: judged by its process. Lines
    // without a machine (earlier versions) are of this machine only when they name this boot.
    // Another boot, even of this machine's id, is judged by its renewals: a machine cloned from
    // this one may be running it.
    const bool questa = suaMacchina.isEmpty() || proprietario::EQuestaMacchina(suaMacchina);
    if (!questa || suoAvvio.isEmpty() || suoAvvio != m.avvio || !ok || pid <= 0) return Presenza::Altrove;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return Presenza::Scomparsa;
    const QByteArray inizio = Valore(testo, "avvio");
    const QByteArray ora = proprietario::AvvioProcesso(pid);
    if (!inizio.isEmpty() && !ora.isEmpty() && inizio != ora) return Presenza::Scomparsa;
    return Presenza::Viva;
}

bool ProprietarioScomparso(const QByteArray& testo) {
    return PresenzaProprietario(testo) == Presenza::Scomparsa;
}

bool DiQuestoProcesso(const QByteArray& testo) {
    return PresenzaProprietario(testo) == Presenza::Viva &&
           Valore(testo, "processo").toLongLong() == qint64(::getpid());
}

}  // namespace os
