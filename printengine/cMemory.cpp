/*
 * Keeps zero-filled blocks in one process-wide table under numeric handles, while a cMemory object
 * holds a handle and the pointer its own lock obtained. g_mutex guards the table and the counter,
 * not an object's own fields. It is not recursive, so FreeMemory and AllocateMemory make their
 * nested calls before taking it.
 */
#include "printengine/cMemory.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

struct Blocco {
    std::unique_ptr<char[]> dati;
    long dimensione = 0;
    int blocchi = 0;  // the lock count
};

std::mutex g_mutex;
std::map<long, Blocco>& blocchi() {
    static std::map<long, Blocco> b;
    return b;
}
long g_prossimo = 0;

}  // namespace

cMemory::~cMemory() {
    FreeMemory();
}

void cMemory::Handle(long handle) {
    FreeMemory();
    handle_ = handle;
}

void* cMemory::Pointer() {
    if (!pointer_) LockMemory();
    return pointer_;
}

long cMemory::Size() const {
    std::lock_guard<std::mutex> l(g_mutex);
    const auto it = blocchi().find(handle_);
    return it == blocchi().end() ? 0 : it->second.dimensione;
}

bool cMemory::AllocateMemory(long lSize, long dwFlags) {
    (void)dwFlags;  // every block is zero-filled
    FreeMemory();
    if (lSize < 0) return false;
    std::lock_guard<std::mutex> l(g_mutex);
    Blocco b;
    // A request for 0 bytes still gets one byte of storage, while Size answers 0.
    b.dati = std::make_unique<char[]>(size_t(lSize > 0 ? lSize : 1));
    b.dimensione = lSize;
    // Counting up before use makes the first handle 1 and keeps 0 free to mean no block.
    handle_ = ++g_prossimo;
    blocchi().emplace(handle_, std::move(b));
    return true;
}

bool cMemory::LockMemory() {
    if (handle_ == 0 || pointer_) return false;
    std::lock_guard<std::mutex> l(g_mutex);
    const auto it = blocchi().find(handle_);
    if (it == blocchi().end()) return false;
    ++it->second.blocchi;
    pointer_ = it->second.dati.get();
    return true;
}

void cMemory::UnlockMemory() {
    if (handle_ == 0 || !pointer_) return;
    std::lock_guard<std::mutex> l(g_mutex);
    if (const auto it = blocchi().find(handle_); it != blocchi().end() && it->second.blocchi > 0)
        --it->second.blocchi;
    pointer_ = nullptr;
}

void cMemory::FreeMemory() {
    UnlockMemory();
    if (handle_ == 0) return;
    std::lock_guard<std::mutex> l(g_mutex);
    blocchi().erase(handle_);
    handle_ = 0;
}

void cMemory::ReleaseDontFreeMemory() {
    // Must come before handle_ is cleared: UnlockMemory returns at once on handle 0, leaving the
    // lock count raised.
    UnlockMemory();
    handle_ = 0;
}
