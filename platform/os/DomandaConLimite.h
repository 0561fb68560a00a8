#pragma once
// Questions to the file system that may not be answered: a share whose server is stopped holds
// every call made on it (a stat, a listing, an open) until it comes back, and with it the thread
// that made the call. Here the question is asked on a thread of its own; the caller waits for it
// at most a bound, its events turning all the while (on the window thread the windows are drawn
// and answer), with the wait window and its "Annulla" once it lasts, and is told whether the
// folder answered, did not answer in time, or the user stopped.
//
// A thread left waiting on a share ends by itself once the share answers. While it waits, no
// other is started on the same mount: a new question there is answered "non risponde" at once,
// so that a hung share costs one thread and one wait, not one of each per question.
//
// The question runs after the caller may have gone on: it captures what it needs by value,
// never a reference to the caller's variables.
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace os {

enum class EsitoDomanda { Risposta, NonRisponde, Annullata };

// The bound of a question a window waits for before it opens or goes on.
constexpr int kLimiteDomandaMs = 2000;

// The wait window, as the form framework registers it at start: for a message, the function the
// wait reports its progress to (0 to 100), which answers false once the user has pressed
// "Annulla", and the one that takes the window away when the wait ends. Without one (the tests,
// the libraries alone) the wait is bounded and not shown.
struct AttesaMostrata {
    std::function<bool(int percento)> avanza;
    std::function<void()> fine;
};
using AttesaDomande = std::function<AttesaMostrata(const QString& messaggio)>;
void RegistraAttesaDomande(AttesaDomande attesa);

// The core of ChiediConLimite: runs domanda, a question about the folder (or file) given, on a
// thread of its own and waits for it as said above. Where no thread can be had the question is
// asked on the caller's thread. What the question raises is raised here when it answered.
EsitoDomanda AttendiDomanda(const QString& percorso, std::function<void()> domanda,
                            int limiteMs = kLimiteDomandaMs);

// The text that tells the user that the folder did not answer.
QString TestoNonRisponde(const QString& cartella);

// The mounts held now as not answering: each has a question left waiting on it (for the tests).
int DomandeInSospeso();

template <typename T>
struct Risposta {
    EsitoDomanda esito = EsitoDomanda::NonRisponde;
    T valore{};
    bool Data() const { return esito == EsitoDomanda::Risposta; }
};

// The answer of domanda() about the path, or why there is none.
template <typename F>
auto ChiediConLimite(const QString& percorso, F domanda, int limiteMs = kLimiteDomandaMs)
    -> Risposta<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    // Shared with the question's thread, which may still write it after the wait has ended.
    auto valore = std::make_shared<std::optional<T>>();
    Risposta<T> r;
    r.esito = AttendiDomanda(
        percorso, [valore, domanda = std::move(domanda)]() mutable { valore->emplace(domanda()); }, limiteMs);
    if (r.Data()) r.valore = std::move(**valore);
    return r;
}

}  // namespace os
