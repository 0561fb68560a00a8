// Built into every program of the copy made with ThreadSanitizer (scripts/tsan.sh): Qt starts a
// process through the system's clone (its forkfd), and ThreadSanitizer's own clone stops the child
// on a failed check of its own state ("CHECK failed: tsan_rtl.cpp ... !thr->slot", clang 14 and 16
// alike). The child here goes past it: it runs nothing of the program's before the new program
// replaces it.
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

extern "C" int clone(int (*corpo)(void*), void* pila, int flag, void* argomento, ...) {
    va_list altri;
    va_start(altri, argomento);
    pid_t* genitore = va_arg(altri, pid_t*);
    void* tls = va_arg(altri, void*);
    pid_t* figlio = va_arg(altri, pid_t*);
    va_end(altri);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto vera = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return vera(corpo, pila, flag, argomento, genitore, tls, figlio);
}
