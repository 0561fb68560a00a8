#pragma once
// cMemory: the owner of one global memory block (the common dialogs' help record is built in
// one). Linux has no global memory handles: the blocks live in the process, each known by a
// handle (a whole number above 0) in one table of the library, so that a handle passes from one
// owner to another as on Windows (Handle let, ReleaseDontFreeMemory). A block is always
// zero-filled, whatever the allocation flags say; its lock count is kept as the system keeps it.
class cMemory {
  public:
    static constexpr long kZeroInit = 0x40;  // the allocation flag of a zero-filled block

    cMemory() = default;
    ~cMemory();  // FreeMemory
    cMemory(const cMemory&) = delete;
    cMemory& operator=(const cMemory&) = delete;

    // The handle (0 when none); let frees the block held so far and adopts the handle given.
    long Handle() const { return handle_; }
    void Handle(long handle);
    // Locks the block when it is not locked yet and answers the lock's pointer; nullptr without
    // a block.
    void* Pointer();
    // The block's size in bytes, 0 without a block.
    long Size() const;
    // Frees any block held and allocates lSize bytes; true when a handle was obtained.
    bool AllocateMemory(long lSize, long dwFlags = 0);
    // Locks the block unless there is none or it is locked already; true when this call got the
    // pointer (a second call keeps the first pointer and answers false).
    bool LockMemory();
    // Unlocks a held, locked block; the pointer becomes nullptr.
    void UnlockMemory();
    // Unlocks and frees the block; the handle becomes 0.
    void FreeMemory();
    // Unlocks and forgets the handle without freeing it: whoever took the handle owns the block.
    void ReleaseDontFreeMemory();

  private:
    long handle_ = 0;
    void* pointer_ = nullptr;
};
