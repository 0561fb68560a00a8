// Work ahead on other threads: how many threads each kind of work gets (and runs at once), a stop
// that drops the jobs not begun and is seen by those running (and wakes whoever waits only for
// those), and what a job raises (a memory error among it) carried back to the caller instead of
// ending the program.
#include "platform/os/LavoroAvanti.h"
#include "platform/vb/Errore.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>
#include <QFile>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using os::LavoroAvanti;
using Genere = LavoroAvanti::Genere;

namespace {

const int kNuclei = qMax(1, QThread::idealThreadCount());

void attendiFinche(const std::function<bool()>& condizione) {
    for (int i = 0; i < 5000 && !condizione(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The threads made while held wait before they begin, until let go: a pool whose thread is made
// but has not yet taken its job, at will. Every thread of this test program starts through here.
struct Trattenuti {
    std::mutex mutex;
    std::condition_variable via;
    bool trattieni = false;
};

Trattenuti& trattenuti() {
    static Trattenuti t;
    return t;
}

void trattieni(bool si) {
    {
        std::lock_guard l(trattenuti().mutex);
        trattenuti().trattieni = si;
    }
    trattenuti().via.notify_all();
}

// The state of a thread of this process as the system tells it ('S': asleep, as in a wait).
char statoFilo(pid_t filo) {
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(filo));
    if (!f.open(QIODevice::ReadOnly)) return '?';
    const QByteArray stat = f.readAll();
    const qsizetype i = stat.lastIndexOf(')') + 2;
    return i >= 2 && i < stat.size() ? stat.at(i) : '?';
}

}  // namespace

// Under ThreadSanitizer the thread is made through its own pthread_create, which this one
// replaces in the program: a thread it did not see would crash it at the thread's first step.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_TSAN 1
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
#endif
#endif

extern "C" int pthread_create(pthread_t* filo, const pthread_attr_t* attributi, void* (*inizio)(void*),
                              void* argomento) noexcept {
    using Crea = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
#ifdef CORVANE_TSAN
    static const Crea vera = &__interceptor_pthread_create;
#else
    static const auto vera = reinterpret_cast<Crea>(dlsym(RTLD_NEXT, "pthread_create"));
#endif
    struct Avvio {
        void* (*inizio)(void*);
        void* argomento;
    };
    auto* avvio = new Avvio{inizio, argomento};
    const int esito = vera(
        filo, attributi,
        [](void* p) -> void* {
            const std::unique_ptr<Avvio> a(static_cast<Avvio*>(p));
            {
                std::unique_lock l(trattenuti().mutex);
                trattenuti().via.wait(l, [] { return !trattenuti().trattieni; });
            }
            return a->inizio(a->argomento);
        },
        avvio);
    if (esito != 0) delete avvio;
    return esito;
}

TEST(LavoroAvanti, FiliPerGenereELimite) {
    const struct {
        Genere genere;
        int massimo, attesi;
    } casi[] = {
        {Genere::Calcolo, LavoroAvanti::kMassimoFili, qMin(kNuclei, 16)},
        {Genere::Attesa, LavoroAvanti::kMassimoFili, qMin(qMax(2, kNuclei), 16)},
        {Genere::Calcolo, 1000, qMin(kNuclei, 16)},  // never above 16
        {Genere::Attesa, 1, 1},                      // the caller's bound wins
        {Genere::Calcolo, 0, 1},                     // at least one
        {Genere::Attesa, 2, 2},                      // two even on one core
    };
    for (const auto& c : casi) {
        EXPECT_EQ(LavoroAvanti::Fili(c.genere, c.massimo), c.attesi)
            << (c.genere == Genere::Calcolo ? "Calcolo " : "Attesa ") << c.massimo;
        EXPECT_EQ(LavoroAvanti(c.genere, c.massimo).NumeroFili(), c.attesi);
    }

    // The jobs run on as many threads as the rule gives, no more.
    for (const int massimo : {1, 3}) {
        LavoroAvanti lavoro(Genere::Attesa, massimo);
        std::atomic<int> insieme{0}, picco{0};
        std::vector<std::shared_future<void>> futuri;
        for (int i = 0; i < 4 * massimo; ++i)
            futuri.push_back(lavoro.Avvia([&] {
                const int ora = ++insieme;
                for (int p = picco.load(); p < ora && !picco.compare_exchange_weak(p, ora);) {
                }
                attendiFinche([&] { return picco.load() >= massimo; });
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                --insieme;
            }));
        lavoro.Attendi();
        for (auto& f : futuri) EXPECT_NO_THROW(f.get());
        EXPECT_EQ(picco.load(), massimo);
    }
}

// Ferma drops what has not begun, lets what runs see the flag and end, and waits for it; a
// job given afterwards is never run.
TEST(LavoroAvanti, FermaLasciaIlNonIniziatoEAttendeIlResto) {
    LavoroAvanti lavoro(Genere::Attesa, 1);
    std::atomic<bool> iniziato{false};
    std::atomic<int> passi{0}, eseguiti{0};
    auto primo = lavoro.Avvia([&] {
        iniziato = true;
        while (!lavoro.Fermato() && passi < 10000) {
            ++passi;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return passi.load();
    });
    std::vector<std::shared_future<int>> altri;
    for (int i = 0; i < 5; ++i) altri.push_back(lavoro.Avvia([&] { return ++eseguiti; }));
    attendiFinche([&] { return iniziato.load(); });
    ASSERT_TRUE(iniziato);
    const auto inizio = std::chrono::steady_clock::now();
    lavoro.Ferma();
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(2));
    EXPECT_TRUE(lavoro.Fermato());
    EXPECT_LT(primo.get(), 10000) << "the running job saw the flag";
    for (auto& f : altri) EXPECT_THROW(f.get(), os::LavoroFermato);
    EXPECT_EQ(eseguiti.load(), 0);
    auto dopo = lavoro.Avvia([&] { return ++eseguiti; });
    EXPECT_THROW(dopo.get(), os::LavoroFermato);
    EXPECT_EQ(eseguiti.load(), 0);
    EXPECT_EQ(lavoro.PrimoErrore(), nullptr) << "a stop is no fault of a job";
}

// Ferma wakes an Attendi that waits only for the jobs it drops: a job queued whose thread is made
// but has not begun, none running, and another thread waiting for the queue to empty.
TEST(LavoroAvanti, FermaSvegliaChiAttendeSoloILavoriLasciati) {
    auto* lavoro = new LavoroAvanti(Genere::Attesa, 1);
    std::atomic<int> fase{0};  // 1: to Attendi; 2: Attendi returned
    std::atomic<pid_t> filo{0};
    std::thread attesa([&] {  // made before the threads are held
        filo = ::gettid();
        while (fase.load() == 0) {
        }
        lavoro->Attendi();
        fase = 2;
    });
    attendiFinche([&] { return filo.load() != 0; });
    trattieni(true);
    auto futuro = lavoro->Avvia([] { return 1; });
    fase = 1;
    attendiFinche([&] { return statoFilo(filo) == 'S'; });
    EXPECT_EQ(statoFilo(filo), 'S') << "Attendi waits";
    lavoro->Ferma();
    EXPECT_THROW(futuro.get(), os::LavoroFermato);
    attendiFinche([&] { return fase.load() == 2; });
    const bool svegliato = fase.load() == 2;
    EXPECT_TRUE(svegliato) << "Attendi still waits for the job Ferma dropped";
    trattieni(false);
    if (svegliato) {
        attesa.join();
        delete lavoro;
    } else {
        attesa.detach();  // waiting for good on a pool that stays
    }
}

// Where the system gives no thread at all, a job runs on the caller's thread before Avvia
// returns, its outcome in its future as on a thread of its own.
TEST(LavoroAvanti, SenzaFiliIlLavoroCorreNelChiamante) {
    // The system refuses the thread, or the memory for the thread's own state cannot be had (a
    // job then stayed queued with no thread, and Attendi never returned).
    for (const os::RifiutoFili rifiuto : {os::RifiutoFili::Sistema, os::RifiutoFili::Memoria}) {
        SCOPED_TRACE(int(rifiuto));
        os::RifiutoFiliPerProve().store(rifiuto);
        struct Ripristino {
            ~Ripristino() { os::RifiutoFiliPerProve().store(os::RifiutoFili::Nessuno); }
        } ripristino;
        LavoroAvanti lavoro(Genere::Calcolo);
        std::thread::id dove;
        auto futuro = lavoro.Avvia([&] {
            dove = std::this_thread::get_id();
            return 7;
        });
        ASSERT_EQ(futuro.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(futuro.get(), 7);
        EXPECT_EQ(dove, std::this_thread::get_id());
        lavoro.Attendi();
    }
}

// Whatever a job raises comes back through its future and as the first error, said in Italian;
// the other jobs go on and the program with them.
TEST(LavoroAvanti, QuelloCheUnLavoroSollevaTornaAlChiamante) {
    const struct {
        const char* caso;
        std::function<void()> solleva;
        const char* testo;
    } casi[] = {
        {"memoria", [] { throw std::bad_alloc(); }, "memoria insufficiente"},
        {"errore del programma", [] { throw vb::Errore(3343, "archivio danneggiato"); },
         "archivio danneggiato"},
        {"eccezione standard", [] { throw std::runtime_error("lettura non riuscita"); },
         "lettura non riuscita"},
        {"altro", [] { throw 42; }, "errore sconosciuto"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        LavoroAvanti lavoro(Genere::Calcolo, 2);
        auto prima = lavoro.Avvia([] { return 1; });
        EXPECT_EQ(prima.get(), 1);
        auto guasto = lavoro.Avvia([&c] {
            c.solleva();
            return 2;
        });
        auto dopo = lavoro.Avvia([] { return 3; });
        lavoro.Attendi();
        EXPECT_EQ(dopo.get(), 3);
        std::exception_ptr e;
        try {
            guasto.get();
        } catch (...) {
            e = std::current_exception();
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(LavoroAvanti::Descrizione(e), QString::fromUtf8(c.testo));
        EXPECT_EQ(lavoro.Errore(), QString::fromUtf8(c.testo));
    }
}
