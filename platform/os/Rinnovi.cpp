// The renewals of marks and journals: a thread for the renewals of each folder, so that a folder
// that does not answer stops only its own, and one thread that watches them all, which never
// touches a file, so that a renewal that has not succeeded for half the lease is told even while
// its own thread hangs. Nothing here waits for a renewal under way.
#include "platform/os/CopiaFile.h"
#include "platform/os/Fili.h"
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"
#include "platform/vb/MsgBox.h"

#include <pthread.h>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace os {

namespace {

// The boot's clock in milliseconds: it goes on while the machine sleeps, as the readers' do.
qint64 oraMs() {
    return proprietario::AdessoRinnoviMs();
}

// What the tests run before each renewal.
struct PrimaDelRinnovo {
    std::mutex mutex;
    std::function<void(const QString&)> prima;
};

PrimaDelRinnovo& primaDelRinnovo() {
    static PrimaDelRinnovo p;
    return p;
}

// A time given to the user: whole minutes, or seconds under a minute (at least one).
QString durata(qint64 ms) {
    const qint64 s = qMax<qint64>(1, (ms + 500) / 1000);
    if (s >= 60) {
        const qint64 m = (s + 30) / 60;
        return m == 1 ? QStringLiteral("un minuto") : QStringLiteral("%1 minuti").arg(m);
    }
    return s == 1 ? QStringLiteral("un secondo") : QStringLiteral("%1 secondi").arg(s);
}

// One renewal and how it went, shared by its folder's thread and the watch.
struct Voce {
    QString cosa;
    std::function<int()> rinnova;
    std::atomic<qint64> riuscito{0};  // when it last succeeded (oraMs)
    std::atomic<qint64> inCorso{0};   // when the renewal under way began; 0 when none
    std::atomic<int> errore{0};       // the system's cause of the last failure; 0 after a success
    std::atomic<bool> detto{false};   // told, until one succeeds

    void Rinnova() {
        inCorso = oraMs();
        std::function<void(const QString&)> prima;
        {
            PrimaDelRinnovo& p = primaDelRinnovo();
            std::lock_guard<std::mutex> l(p.mutex);
            prima = p.prima;
        }
        if (prima) prima(cosa);
        const int e = rinnova();
        inCorso = 0;
        errore = e;
        if (e != 0) return;
        riuscito = oraMs();
        detto = false;
    }
    QString Avviso(qint64 ora) const {
        const int e = errore;
        const QString causa = inCorso != 0 ? QStringLiteral("la cartella non risponde")
                              : e != 0     ? DescrizioneErroreSistema(e)
                                           : QStringLiteral("il rinnovo è in ritardo");
        return QStringLiteral(
                   "Impossibile rinnovare %1: %2.\nNon è rinnovato da %3: dopo %4 senza rinnovo le altre "
                   "postazioni potranno crederla spenta e prendere i dati su cui lavora. Controllare lo "
                   "spazio "
                   "libero e il collegamento alla cartella dei dati.")
            .arg(cosa, causa, durata(ora - riuscito), durata(qint64(LocazioneSecondi()) * 1000));
    }
};

// The renewals of one folder, on a thread of their own.
struct Cartella {
    std::mutex mutex;
    std::condition_variable cambiato;
    std::map<int, std::shared_ptr<Voce>> voci;
    bool fine = false;  // no renewal left: the thread ends
};

std::chrono::milliseconds periodo() {
    return std::chrono::milliseconds(RinnovoMillisecondi());
}

void cicloCartella(const std::shared_ptr<Cartella>& c) {
    using orologio = std::chrono::steady_clock;
    std::unique_lock<std::mutex> l(c->mutex);
    auto prossimo = orologio::now() + periodo();
    while (!c->fine) {
        c->cambiato.wait_until(l, prossimo);
        const auto ora = orologio::now();
        // Woken before its time: the end, or a period that may have changed.
        if (c->fine) break;
        if (ora < prossimo) {
            prossimo = std::min(prossimo, ora + periodo());
            continue;
        }
        std::vector<std::shared_ptr<Voce>> voci;
        for (const auto& [k, v] : c->voci) voci.push_back(v);
        l.unlock();
        for (const auto& v : voci) v->Rinnova();
        l.lock();
        prossimo = orologio::now() + periodo();
    }
}

class Rinnovi {
  public:
    int Aggiungi(const QString& cartella, const QString& cosa, std::function<int()> f, bool riuscito);
    void Togli(int k);
    void Risveglia();

    // fork: no thread goes with the child, nor the renewals of the parent's marks; nothing is
    // held when it returns. The conditions the parent's threads wait on are left as they were
    // copied (a condition variable does not survive a fork): the child waits on its own.
    void PrimaDellaCopia() { mutex_.lock(); }
    void DopoNelGenitore() { mutex_.unlock(); }
    void DopoNelFiglio() {
        cartelle_.clear();
        voci_.clear();
        sorveglianza_ = false;
        sveglia_ = new std::condition_variable;
        mutex_.unlock();
    }

  private:
    bool avviaSorveglianza();
    void sorveglia();
    std::mutex mutex_;
    std::condition_variable* sveglia_ = new std::condition_variable;
    std::map<QString, std::shared_ptr<Cartella>> cartelle_;
    struct Registrata {
        QString cartella;
        std::shared_ptr<Voce> voce;
    };
    std::map<int, Registrata> voci_;
    int prossima_ = 1;
    bool sorveglianza_ = false;
};

Rinnovi& rinnovi() {
    // Never destroyed: marks held by other objects of static life are taken off at the exit.
    static Rinnovi* r = [] {
        auto* nuovo = new Rinnovi;
        ::pthread_atfork([] { rinnovi().PrimaDellaCopia(); }, [] { rinnovi().DopoNelGenitore(); },
                         [] { rinnovi().DopoNelFiglio(); });
        return nuovo;
    }();
    return *r;
}

bool Rinnovi::avviaSorveglianza() {
    if (sorveglianza_) return true;
    std::thread t;
    if (!AvviaFilo(&t, [this] { sorveglia(); })) return false;
    t.detach();
    sorveglianza_ = true;
    return true;
}

int Rinnovi::Aggiungi(const QString& cartellaArg, const QString& cosa, std::function<int()> f,
                      bool riuscito) {
    const QString chiave = QDir::cleanPath(QFileInfo(cartellaArg).absoluteFilePath());
    auto v = std::make_shared<Voce>();
    v->cosa = cosa;
    v->rinnova = std::move(f);
    v->riuscito = oraMs();
    v->detto = !riuscito;  // the caller tells a first write that failed
    std::lock_guard<std::mutex> l(mutex_);
    if (!avviaSorveglianza()) return 0;
    std::shared_ptr<Cartella>& c = cartelle_[chiave];
    if (!c) {
        auto nuova = std::make_shared<Cartella>();
        std::thread t;
        if (!AvviaFilo(&t, [nuova] { cicloCartella(nuova); })) {
            cartelle_.erase(chiave);
            return 0;
        }
        t.detach();
        c = nuova;
    }
    const int k = prossima_++;
    {
        std::lock_guard<std::mutex> lc(c->mutex);
        c->voci.emplace(k, v);
    }
    voci_.emplace(k, Registrata{chiave, v});
    return k;
}

void Rinnovi::Togli(int k) {
    std::lock_guard<std::mutex> l(mutex_);
    const auto it = voci_.find(k);
    if (it == voci_.end()) return;
    const auto c = cartelle_.find(it->second.cartella);
    if (c != cartelle_.end()) {
        // Only the folder's list is held, never a renewal under way (which runs unlocked).
        std::lock_guard<std::mutex> lc(c->second->mutex);
        c->second->voci.erase(k);
        if (c->second->voci.empty()) {
            c->second->fine = true;
            c->second->cambiato.notify_all();
        }
    }
    if (c != cartelle_.end() && c->second->fine) cartelle_.erase(c);
    voci_.erase(it);
}

void Rinnovi::Risveglia() {
    std::lock_guard<std::mutex> l(mutex_);
    for (const auto& [nome, c] : cartelle_) {
        std::lock_guard<std::mutex> lc(c->mutex);
        c->cambiato.notify_all();
    }
    sveglia_->notify_all();
}

// Looks at every renewal twice a period: one that has not succeeded for half the lease is told.
void Rinnovi::sorveglia() {
    std::unique_lock<std::mutex> l(mutex_);
    for (;;) {
        sveglia_->wait_for(l, std::max(std::chrono::milliseconds(20), periodo() / 2));
        const qint64 ora = oraMs();
        const qint64 meta = qint64(LocazioneSecondi()) * 500;
        for (auto& [k, r] : voci_) {
            Voce& v = *r.voce;
            if (v.detto || ora - v.riuscito < meta) continue;
            v.detto = true;
            proprietario::Avvisa(v.Avviso(ora));
        }
    }
}

}  // namespace

namespace proprietario {

void Avvisa(const QString& testo) {
    qWarning().noquote() << testo;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // On the window thread at once; from another thread, when the window thread next runs its events.
    if (QThread::currentThread() == app->thread())
        vb::MsgBox(testo, vb::vbExclamation, vb::TitoloProgramma());
    else
        QMetaObject::invokeMethod(
            app, [testo] { vb::MsgBox(testo, vb::vbExclamation, vb::TitoloProgramma()); },
            Qt::QueuedConnection);
}

void RisvegliaRinnovi() {
    rinnovi().Risveglia();
}

}  // namespace proprietario

Rinnovo::Rinnovo(const QString& cartella, const QString& cosa, std::function<int()> rinnova, bool scritto)
    : voce_(rinnovi().Aggiungi(cartella, cosa, std::move(rinnova), scritto)) {}

Rinnovo::~Rinnovo() {
    if (voce_ > 0) rinnovi().Togli(voce_);
}

void ImpostaRinnovoPerProve(std::function<void(const QString& cosa)> prima) {
    PrimaDelRinnovo& p = primaDelRinnovo();
    std::lock_guard<std::mutex> l(p.mutex);
    p.prima = std::move(prima);
}

QString MessaggioSenzaRinnovo() {
    return QStringLiteral(
        "il sistema non concede un nuovo thread per rinnovarlo (troppi programmi aperti o memoria esaurita): "
        "chiudere qualche programma e riprovare");
}

}  // namespace os
