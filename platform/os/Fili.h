#pragma once
// The program's one way to make a thread: a thread the system refuses (no more processes or
// memory for its stack) or whose own state cannot be allocated is told to the caller by the
// result, never raised past it, so that no caller ends the program or marks as started what did
// not start. Written in this header alone, as LavoroAvanti.h, which uses it.
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace os {

// For the tests: how a new thread is refused (as the system refuses it, or as its allocation
// fails), or not at all.
enum class RifiutoFili { Nessuno, Sistema, Memoria };

inline std::atomic<RifiutoFili>& RifiutoFiliPerProve() {
    static std::atomic<RifiutoFili> r{RifiutoFili::Nessuno};
    return r;
}

// Starts corpo on a new thread, kept in *filo; false when no thread can be had (*filo is then
// left as it was).
template <typename F>
bool AvviaFilo(std::thread* filo, F&& corpo) noexcept {
    try {
        switch (RifiutoFiliPerProve().load()) {
            case RifiutoFili::Sistema:
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            case RifiutoFili::Memoria:
                throw std::bad_alloc();
            case RifiutoFili::Nessuno:
                break;
        }
        *filo = std::thread(std::forward<F>(corpo));
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace os
