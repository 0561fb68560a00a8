// Built into every program of the copy made with the sanitizers (cmake/Corvane.cmake), beside
// cmake/SenzaScaricamento.cpp: the sized deletes. The system's Qt WebEngine, not built with the
// sanitizer, frees some of its objects with a size other than the one it allocated, which
// AddressSanitizer reports as new-delete-type-mismatch; it has no suppression by library for
// that report. These definitions come before AddressSanitizer's own in every library's lookup
// (exported by the program): a delete whose size differs from its allocation's, made from a
// libQt6WebEngine* library, frees without the size; every other one, the program's own and the
// other libraries', goes to AddressSanitizer's sized delete as it came, and a wrong size there
// ends the program with the report. The allocation's size is asked first, so that only the
// mismatches, rare, pay for the look-up of the caller's library.
#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <new>

// The unsized deletes stay AddressSanitizer's own: only the sized ones are defined here.
#pragma GCC diagnostic ignored "-Wsized-deallocation"

extern "C" {
int __sanitizer_get_ownership(const volatile void* p);
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {

template <typename Funzione>
Funzione successiva(const char* nome) {
    return reinterpret_cast<Funzione>(dlsym(RTLD_NEXT, nome));
}

// True when the memory at p is a live allocation of another size than n, freed from Qt
// WebEngine's code (ritorno: the return address into the caller).
bool daLasciarPassare(void* p, std::size_t n, void* ritorno) {
    if (p == nullptr || !__sanitizer_get_ownership(p) || __sanitizer_get_allocated_size(p) == n) return false;
    Dl_info info{};
    return dladdr(ritorno, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "/libQt6WebEngine") != nullptr;
}

using Cancella = void (*)(void*, std::size_t) noexcept;
using CancellaAllineato = void (*)(void*, std::size_t, std::align_val_t) noexcept;

}  // namespace

void operator delete(void* p, std::size_t n) noexcept {
    static const auto successivo = successiva<Cancella>("_ZdlPvm");
    if (daLasciarPassare(p, n, __builtin_return_address(0)))
        ::operator delete(p);
    else
        successivo(p, n);
}

void operator delete[](void* p, std::size_t n) noexcept {
    static const auto successivo = successiva<Cancella>("_ZdaPvm");
    if (daLasciarPassare(p, n, __builtin_return_address(0)))
        ::operator delete[](p);
    else
        successivo(p, n);
}

void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {
    static const auto successivo = successiva<CancellaAllineato>("_ZdlPvmSt11align_val_t");
    if (daLasciarPassare(p, n, __builtin_return_address(0)))
        ::operator delete(p, a);
    else
        successivo(p, n, a);
}

void operator delete[](void* p, std::size_t n, std::align_val_t a) noexcept {
    static const auto successivo = successiva<CancellaAllineato>("_ZdaPvmSt11align_val_t");
    if (daLasciarPassare(p, n, __builtin_return_address(0)))
        ::operator delete[](p, a);
    else
        successivo(p, n, a);
}
