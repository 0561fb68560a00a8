// The owner lines that marks, flags and journals carry, and what they say of their process as
// seen from here.
#include "platform/os/Proprietario.h"

#include "platform/os/ProprietarioInterno.h"

#include <unistd.h>
#include <QSysInfo>

namespace os {

using proprietario::Valore;

QByteArray TestoProprietario() {
    const proprietario::Macchina m = proprietario::QuestaMacchina();
    return "processo=" + QByteArray::number(qint64(::getpid())) +
           "\navvio=" + proprietario::AvvioQuestoProcesso() +
           "\nhost=" + QSysInfo::machineHostName().toUtf8() + "\nboot=" + m.avvio + "\nmacchina=" + m.digest +
           "\nprocessi=" + m.spazio + '\n';
}

bool RigaProprietario(const QString& riga) {
    for (const char* nome : {"processo=", "avvio=", "host=", "boot=", "macchina=", "processi="})
        if (riga.startsWith(QLatin1String(nome))) return true;
    return false;
}

bool AltroAvvioDiQuestaMacchina(const QByteArray& testo) {
    const QByteArray suoAvvio = Valore(testo, "boot");
    return proprietario::EQuestaMacchina(Valore(testo, "macchina")) && !suoAvvio.isEmpty() &&
           suoAvvio != proprietario::QuestaMacchina().avvio;
}

namespace {

// True when the lines name a process this process can look at: of this machine (or lines that
// name no machine), of this boot, and of this very PID namespace. A boot id is one kernel's, and
// on it a namespace is one: elsewhere a process number says nothing, and a process not seen is no
// proof of death.
bool processoDiQuestoSpazio(const QByteArray& testo, qint64* pid) {
    const proprietario::Macchina m = proprietario::QuestaMacchina();
    const QByteArray suaMacchina = Valore(testo, "macchina");
    const QByteArray suoSpazio = Valore(testo, "processi");
    bool ok = false;
    *pid = Valore(testo, "processo").toLongLong(&ok);
    return ok && *pid > 0 && (suaMacchina.isEmpty() || proprietario::EQuestaMacchina(suaMacchina)) &&
           !m.avvio.isEmpty() && Valore(testo, "boot") == m.avvio && !m.spazio.isEmpty() &&
           suoSpazio == m.spazio;
}

}  // namespace

Presenza PresenzaProprietario(const QByteArray& testo) {
    qint64 pid = 0;
    if (!processoDiQuestoSpazio(testo, &pid)) return Presenza::Altrove;
    switch (proprietario::VediProcesso(pid, Valore(testo, "avvio"))) {
        case Processo::Vivo:
            return Presenza::Viva;
        case Processo::Finito:
            return Presenza::Scomparsa;
        case Processo::NonVisto:
            break;
    }
    return Presenza::Altrove;
}

bool ProprietarioScomparso(const QByteArray& testo) {
    return PresenzaProprietario(testo) == Presenza::Scomparsa;
}

bool DiQuestoProcesso(const QByteArray& testo) {
    qint64 pid = 0;
    return processoDiQuestoSpazio(testo, &pid) && pid == qint64(::getpid()) &&
           Valore(testo, "avvio") == proprietario::AvvioQuestoProcesso();
}

}  // namespace os
