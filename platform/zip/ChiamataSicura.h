#pragma once
// A C callback of the zip library that runs C++ which may throw (a bad_alloc in a large backup, a
// progress report that fails): the exception stops at the callback, never unwinding through the
// library's C frames, its cause is kept for the run's error, and the library is answered as for
// a failure.
#include <QString>

#include <exception>
#include <new>
#include <optional>

namespace zipx {

// What the call answered; nullopt when it threw, its cause in *causa (when given).
template <typename Chiamata>
auto ChiamataSicura(QString* causa, Chiamata&& chiamata) noexcept -> std::optional<decltype(chiamata())> {
    try {
        return chiamata();
    } catch (const std::bad_alloc&) {
        if (causa) *causa = QStringLiteral("memoria insufficiente");
    } catch (const std::exception& e) {
        if (causa) *causa = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (causa) *causa = QStringLiteral("errore imprevisto");
    }
    return std::nullopt;
}

}  // namespace zipx
