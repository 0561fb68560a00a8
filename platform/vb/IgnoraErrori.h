#pragma once
// Steps that a procedure is written to go past when they fail (the original's "errors
// ignored"): closing what may already be closed, dropping what may not exist, cleaning up
// after a failure that has already been reported. Every use says why in its first argument,
// and the dropped error is logged under the category "corvane.errori.ignorati" (debug), so
// that `QT_LOGGING_RULES="corvane.errori.ignorati.debug=true"` shows what was gone past.
//
//     vb::IgnoraErrori("the table may not exist yet", [&] { c.EseguiNativo(sql); });
//
// An empty `catch` block says nothing to the next reader: use this instead.
#include <exception>
#include <utility>

namespace vb {

// Logs an error that `IgnoraErrori` dropped.
void AnnotaErroreIgnorato(const char* motivo, const char* descrizione) noexcept;

// Runs `passo` and drops any error it raises. Answers true when the step ran to its end.
template <typename Passo>
bool IgnoraErrori(const char* motivo, Passo&& passo) noexcept {
    try {
        std::forward<Passo>(passo)();
        return true;
    } catch (const std::exception& e) {
        AnnotaErroreIgnorato(motivo, e.what());
    } catch (...) {
        AnnotaErroreIgnorato(motivo, "(errore non standard)");
    }
    return false;
}

}  // namespace vb
