#pragma once
// The renewals of the marks held on a latch: each one waits before it renews until Lascia(), and
// every one is let go however the test ends. The latch's state is shared with the function the
// renewal thread runs, so a renewal that wakes after the test has returned still finds it.
#include "platform/os/Proprietario.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class RinnovoTrattenuto {
  public:
    RinnovoTrattenuto() : stato_(std::make_shared<Stato>()) {
        os::ImpostaRinnovoPerProve([s = stato_](const QString&) {
            std::unique_lock<std::mutex> l(s->m);
            if (s->lascia) return;
            s->tenuto = true;
            s->cv.notify_all();
            s->cv.wait(l, [&s] { return s->lascia; });
        });
    }
    ~RinnovoTrattenuto() {
        Lascia();
        os::ImpostaRinnovoPerProve({});
    }
    RinnovoTrattenuto(const RinnovoTrattenuto&) = delete;
    RinnovoTrattenuto& operator=(const RinnovoTrattenuto&) = delete;

    // Whether a renewal came to the latch within the time given.
    bool Tenuto(std::chrono::milliseconds entro) {
        std::unique_lock<std::mutex> l(stato_->m);
        return stato_->cv.wait_for(l, entro, [this] { return stato_->tenuto; });
    }
    void Lascia() {
        std::lock_guard<std::mutex> l(stato_->m);
        stato_->lascia = true;
        stato_->cv.notify_all();
    }

  private:
    struct Stato {
        std::mutex m;
        std::condition_variable cv;
        bool tenuto = false, lascia = false;
    };
    std::shared_ptr<Stato> stato_;
};
