// The age rule and the lease, on the reader's own clock: when what a process left counts as gone.
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"

#include <sys/stat.h>
#include <QCryptographicHash>
#include <QFile>
#include <atomic>

namespace os {

namespace {

std::atomic<int> g_eta{0}, g_rinnovo{0};

std::function<qint64()>& orologio() {
    static std::function<qint64()> o;
    return o;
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

}  // namespace

namespace proprietario {

qint64 Adesso() {
    return orologio() ? orologio()() : QDateTime::currentSecsSinceEpoch();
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

void ImpostaOrologioPerProve(std::function<qint64()> secondi) {
    orologio() = std::move(secondi);
}

Giudizio Giudica(const QString& percorso, const QByteArray& contenuto) {
    switch (PresenzaProprietario(contenuto)) {
        case Presenza::Viva:
            return {
                Vita::Viva, QDateTime::fromSecsSinceEpoch(proprietario::Adesso()).toLocalTime(), {}, false};
        case Presenza::Scomparsa:
            return {Vita::Finita, {}, {}, false};
        case Presenza::Altrove:
            break;
    }
    const Osservazione o = Osserva(percorso, firma(percorso, contenuto), LocazioneSecondi());
    Giudizio g{o.ferma ? Vita::Ferma : Vita::Viva, o.dal, o.dal.addSecs(LocazioneSecondi()), false};
    if (AltroAvvioDiQuestaMacchina(contenuto)) {
        // Renewed while this boot runs: a machine cloned from this one, with the same id.
        const bool clone = o.cambiata && o.primaDal.isValid() &&
                           o.primaDal.toSecsSinceEpoch() >= proprietario::InizioAvvio();
        if (clone) proprietario::AvvisaClone();
        g.primaDelRiavvio = !proprietario::Clonata();
    }
    return g;
}

}  // namespace os
