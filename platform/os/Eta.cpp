// The age rule and the lease, on this boot's monotonic clock: when what a process left counts as
// gone. The wall clock only says when, to the user.
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"

#include <sys/stat.h>
#include <time.h>
#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <atomic>

namespace os {

namespace {

std::atomic<int> g_eta{0}, g_rinnovo{0};

struct Orologi {
    QMutex mutex;
    std::function<qint64()> parete, avvio;
};

Orologi& orologi() {
    static Orologi o;
    return o;
}

qint64 avvioDiSistemaMs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The bytes and the file's time together: a time that moves is a renewal seen too (earlier
// versions renewed their marks so), and is only compared with the time this reader saw before.
QByteArray firma(const QString& percorso, const QByteArray& contenuto) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(contenuto);
    struct stat st {};
    if (::stat(QFile::encodeName(percorso).constData(), &st) == 0)
        h.addData(QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                  QByteArray::number(qint64(st.st_mtim.tv_nsec)));
    return h.result();
}

QDateTime aParete(qint64 secondi) {
    return QDateTime::fromSecsSinceEpoch(secondi).toLocalTime();
}

}  // namespace

namespace proprietario {

qint64 Adesso() {
    Orologi& o = orologi();
    QMutexLocker l(&o.mutex);
    return o.parete ? o.parete() : QDateTime::currentSecsSinceEpoch();
}

qint64 AdessoAvvioMs() {
    Orologi& o = orologi();
    QMutexLocker l(&o.mutex);
    if (o.avvio) return o.avvio();
    return o.parete ? o.parete() * 1000 : avvioDiSistemaMs();
}

qint64 AdessoRinnoviMs() {
    Orologi& o = orologi();
    QMutexLocker l(&o.mutex);
    return o.avvio ? o.avvio() : avvioDiSistemaMs();
}

}  // namespace proprietario

int EtaSecondi() {
    return g_eta > 0 ? g_eta.load() : kEtaSecondi;
}

int RinnovoMillisecondi() {
    return g_rinnovo > 0 ? g_rinnovo.load() : kRinnovoSegnoSecondi * 1000;
}

int LocazioneSecondi() {
    return qMax(1, kRinnoviLocazione * RinnovoMillisecondi() / 1000);
}

void ImpostaTempiPerProve(int etaSecondi, int rinnovoMillisecondi) {
    g_eta = etaSecondi;
    g_rinnovo = rinnovoMillisecondi;
    proprietario::RisvegliaRinnovi();
}

void ImpostaOrologioPerProve(std::function<qint64()> pareteSecondi,
                             std::function<qint64()> avvioMillisecondi) {
    Orologi& o = orologi();
    QMutexLocker l(&o.mutex);
    o.parete = std::move(pareteSecondi);
    o.avvio = std::move(avvioMillisecondi);
}

Giudizio Giudica(const QString& percorso, const QByteArray& contenuto) {
    Giudizio g;
    switch (PresenzaProprietario(contenuto)) {
        case Presenza::Viva:
            g.immutatoDal = aParete(proprietario::Adesso());
            g.rinnovata = true;
            return g;
        case Presenza::Scomparsa:
            g.vita = Vita::Finita;
            return g;
        case Presenza::Altrove:
            break;
    }
    const Osservazione o = Osserva(percorso, firma(percorso, contenuto), LocazioneSecondi());
    g.vita = o.ferma ? Vita::Ferma : Vita::Viva;
    g.fermoMs = o.fermaMs;
    g.rinnovata = o.rinnovata;
    // What the monotonic clock measured, told on the wall clock as it is now.
    g.immutatoDal = aParete(proprietario::Adesso() - o.fermaMs / 1000);
    g.libera = g.immutatoDal.addSecs(LocazioneSecondi());
    g.altroAvvio = AltroAvvioDiQuestaMacchina(contenuto);
    if (g.altroAvvio) {
        // Renewed while this boot runs: a machine cloned from this one, with the same id.
        if (o.rinnovata) proprietario::AvvisaClone();
        g.primaDelRiavvio = !o.rinnovata && MancatoRinnovo(o.fermaMs) && !proprietario::Clonata();
    }
    return g;
}

bool MancatoRinnovo(qint64 fermoMs) {
    return fermoMs * 2 >= qint64(RinnovoMillisecondi()) * 3;
}

}  // namespace os
