#pragma once
// A step run from the event loop once a condition holds, while the test is held in a command
// that shows a modal window or sends over the network: the condition is asked at once, then
// every `intervallo` ms, for at most `limite` ms (0: for as long as the loop runs).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <type_traits>

namespace prova_quando {

struct Attesa {
    std::function<bool()> condizione;
    std::function<void()> passo;
    int intervallo;
    int limite;
    QElapsedTimer tempo;
};

// The waiting is held only by the timer that asks next, so that nothing is left once the step
// has run or the time is up.
inline void Chiedi(std::shared_ptr<Attesa> attesa, int dopo) {
    QTimer::singleShot(dopo, [attesa] {
        if (attesa->condizione()) {
            attesa->passo();
            return;
        }
        if (attesa->limite <= 0 || attesa->tempo.elapsed() < attesa->limite)
            Chiedi(attesa, attesa->intervallo);
    });
}

}  // namespace prova_quando

inline void Quando(std::function<bool()> condizione, std::function<void()> passo, int intervallo = 20,
                   int limite = 0) {
    auto attesa = std::make_shared<prova_quando::Attesa>(
        prova_quando::Attesa{std::move(condizione), std::move(passo), intervallo, limite, {}});
    attesa->tempo.start();
    prova_quando::Chiedi(std::move(attesa), 0);
}

// Runs passo on the modal window of type T once it is up (for at most limite ms; 0: no limit).
template <class T = QWidget>
void QuandoAperta(std::type_identity_t<std::function<void(T*)>> passo, int limite = 0) {
    Quando([] { return qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr; },
           [passo] { passo(qobject_cast<T*>(QApplication::activeModalWidget())); }, 20, limite);
}
