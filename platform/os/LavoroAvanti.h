#pragma once
// Work done ahead on other threads while the caller goes on (the copies ahead of a backup, the
// entries of a package deflated ahead, the keys of archives derived ahead, the companies read
// ahead by the catalogue): one rule for how many threads, a stop flag that the caller sets (its
// Cancel) and the jobs look at, and whatever a job raises carried back to the caller, who
// decides what it means. A memory error on another thread never ends the program.
//
// Written in this header alone, so that the archives' library, which stands on Qt Core only,
// uses it as every other floor does.
#include "platform/os/Fili.h"
#include "platform/vb/Errore.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace os {

// Raised in place of the outcome of a job that was stopped before it began.
class LavoroFermato : public std::exception {
  public:
    const char* what() const noexcept override { return "lavoro fermato prima di iniziare"; }
};

class LavoroAvanti {
  public:
    // What the jobs mostly do: compute (one thread per core) or wait, for the disk or for a
    // lock (at least two, so that one wait overlaps another even on a single core).
    enum class Genere { Calcolo, Attesa };
    static constexpr int kMassimoFili = 16;

    // The one rule: the machine's cores for Calcolo, as many and at least two for Attesa;
    // never more than massimo (the jobs that can usefully run together, as the caller knows
    // them) nor kMassimoFili; at least one.
    static int Fili(Genere genere, int massimo = kMassimoFili);

    explicit LavoroAvanti(Genere genere, int massimo = kMassimoFili);
    ~LavoroAvanti();  // stops (Ferma) and waits for the jobs running
    LavoroAvanti(const LavoroAvanti&) = delete;
    LavoroAvanti& operator=(const LavoroAvanti&) = delete;

    // The threads the jobs run on at most (Fili of the kind and bound given).
    int NumeroFili() const { return fili_; }

    // A job to run ahead; its outcome (or what it raised, or LavoroFermato when it was stopped
    // before it began) comes through the future. A job once stopped is never started: after
    // Ferma, Avvia gives LavoroFermato at once. Where no thread can be had at all, the job runs
    // on the caller's thread before Avvia returns: call it holding no lock the job takes.
    template <typename F>
    auto Avvia(F lavoro) -> std::shared_future<std::invoke_result_t<F&>> {
        using T = std::invoke_result_t<F&>;
        auto promessa = std::make_shared<std::promise<T>>();
        std::shared_future<T> futuro = promessa->get_future().share();
        accoda(
            [this, promessa, lavoro = std::move(lavoro)]() mutable {
                try {
                    if constexpr (std::is_void_v<T>) {
                        lavoro();
                        promessa->set_value();
                    } else {
                        promessa->set_value(lavoro());
                    }
                } catch (...) {
                    annotaErrore(std::current_exception());
                    promessa->set_exception(std::current_exception());
                }
            },
            [promessa] { promessa->set_exception(std::make_exception_ptr(LavoroFermato())); });
        return futuro;
    }

    // The stop flag: the jobs not begun are dropped (their futures give LavoroFermato), those
    // running see Fermato() true and are waited for. Harmless when repeated.
    void Ferma();
    // For the jobs, between their steps: true once Ferma has been called.
    bool Fermato() const { return fermato_.load(std::memory_order_relaxed); }

    // Waits until every job given has ended or been dropped.
    void Attendi();

    // The first thing a job raised (null when none did), and its text in Italian.
    std::exception_ptr PrimoErrore() const;
    QString Errore() const { return Descrizione(PrimoErrore()); }

    // A raised thing said in Italian: a memory error, the message of a program error or of a
    // standard exception; empty for null.
    static QString Descrizione(const std::exception_ptr& errore);

    // For the tests: while true, no new thread can be had, as when the system refuses one
    // (RifiutoFiliPerProve chooses the way it is refused).
    static void SenzaFiliPerProve(bool senza) {
        RifiutoFiliPerProve().store(senza ? RifiutoFili::Sistema : RifiutoFili::Nessuno);
    }

  private:
    void accoda(std::function<void()> esegui, std::function<void()> scarta);
    void annotaErrore(std::exception_ptr errore);

    struct Dati;
    const int fili_;
    std::atomic<bool> fermato_{false};
    std::unique_ptr<Dati> d_;
};

struct LavoroAvanti::Dati {
    struct Compito {
        std::function<void()> esegui, scarta;
    };
    std::mutex mutex;
    std::condition_variable lavoro;  // a job queued, or the end
    std::condition_variable quiete;  // nothing queued and nothing running
    std::deque<Compito> coda;
    std::vector<std::thread> fili;
    int liberi = 0;   // threads waiting for a job
    int inCorso = 0;  // jobs running
    bool fine = false;
    std::exception_ptr primo;

    void ciclo() {
        std::unique_lock l(mutex);
        for (;;) {
            ++liberi;
            lavoro.wait(l, [this] { return fine || !coda.empty(); });
            --liberi;
            if (coda.empty()) return;  // the end, nothing left
            Compito c = std::move(coda.front());
            coda.pop_front();
            ++inCorso;
            l.unlock();
            c.esegui();  // catches whatever the job raises
            c = {};
            l.lock();
            if (--inCorso == 0 && coda.empty()) quiete.notify_all();
        }
    }
};

inline int LavoroAvanti::Fili(Genere genere, int massimo) {
    const int nuclei = qMax(1, QThread::idealThreadCount());
    const int base = genere == Genere::Calcolo ? nuclei : qMax(2, nuclei);
    return qMax(1, qMin(qMin(base, massimo), kMassimoFili));
}

inline LavoroAvanti::LavoroAvanti(Genere genere, int massimo)
    : fili_(Fili(genere, massimo)), d_(std::make_unique<Dati>()) {
    // Room for every thread now, so that only the system's refusal can fail to add one.
    d_->fili.reserve(size_t(fili_));
}

inline LavoroAvanti::~LavoroAvanti() {
    Ferma();
    {
        std::lock_guard l(d_->mutex);
        d_->fine = true;
    }
    d_->lavoro.notify_all();
    for (std::thread& t : d_->fili) t.join();
}

inline void LavoroAvanti::accoda(std::function<void()> esegui, std::function<void()> scarta) {
    std::function<void()> qui;  // a job that finds no thread to run on
    {
        std::lock_guard l(d_->mutex);
        if (Fermato()) {
            qui = std::move(scarta);
        } else {
            d_->coda.push_back({std::move(esegui), std::move(scarta)});
            // A thread more while the jobs queued outnumber the threads free to take them.
            if (qsizetype(d_->coda.size()) <= d_->liberi || int(d_->fili.size()) >= fili_) {
                d_->lavoro.notify_one();
                return;
            }
            // A thread more; where none can be had (the system refuses it, or the memory for its
            // state), with none at all the job runs here, now.
            std::thread filo;
            if (AvviaFilo(&filo, [d = d_.get()] { d->ciclo(); })) {
                d_->fili.push_back(std::move(filo));
                return;
            }
            if (!d_->fili.empty()) return;
            qui = std::move(d_->coda.back().esegui);
            d_->coda.pop_back();
        }
    }
    qui();
}

inline void LavoroAvanti::Ferma() {
    std::deque<Dati::Compito> lasciati;
    {
        std::unique_lock l(d_->mutex);
        fermato_.store(true);
        lasciati.swap(d_->coda);
    }
    d_->quiete.notify_all();  // an Attendi elsewhere may be waiting only for the jobs dropped
    for (Dati::Compito& c : lasciati) c.scarta();
    std::unique_lock l(d_->mutex);
    d_->quiete.wait(l, [this] { return d_->inCorso == 0; });
}

inline void LavoroAvanti::Attendi() {
    std::unique_lock l(d_->mutex);
    d_->quiete.wait(l, [this] { return d_->inCorso == 0 && d_->coda.empty(); });
}

inline void LavoroAvanti::annotaErrore(std::exception_ptr errore) {
    std::lock_guard l(d_->mutex);
    if (!d_->primo) d_->primo = std::move(errore);
}

inline std::exception_ptr LavoroAvanti::PrimoErrore() const {
    std::lock_guard l(d_->mutex);
    return d_->primo;
}

inline QString LavoroAvanti::Descrizione(const std::exception_ptr& errore) {
    if (!errore) return {};
    try {
        std::rethrow_exception(errore);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("memoria insufficiente");
    } catch (const vb::Errore& e) {
        return e.Description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("errore sconosciuto");
    }
}

}  // namespace os
