// The memory of one document's many small objects (its areas and formatting
// objects, made and freed by the thousand as rows and blocks are laid out
// and drawn): taken from large blocks, handed back into free lists of its
// size and used again, and returned to the system all at once when the
// document goes.
//
// A class takes its objects' memory from the arena of the document being
// worked on by calling arena_allocate and arena_free from its operator new
// and delete. The document names its arena for the time of each of its
// operations with a TArenaScope; an object made outside every scope (a test
// building areas by hand) comes from the system as before. Every object
// starts behind a small header that names the arena it came from, so that
// whoever frees it hands it back to the right place.
//
// AddressSanitizer still sees every fault: freed blocks and the unused rest
// of a block are poisoned until they are handed out again, and the arena's
// blocks go back to the system (and so to the sanitizer) with the document.
#ifndef OVL_CORE_ARENA_H
#define OVL_CORE_ARENA_H

#include <cstddef>
#include <vector>

class TArena {
public:
    TArena() = default;
    ~TArena();
    TArena(const TArena&) = delete;
    TArena& operator=(const TArena&) = delete;

    // Blocks of up to kLargest bytes, in steps of kGranule; null for larger
    // sizes (those come from the system).
    void* Allocate(size_t size);
    void Free(void* block, size_t size);

    static constexpr size_t kGranule = 16;
    static constexpr size_t kLargest = 2048;

private:
    struct TFreeBlock {
        TFreeBlock* next;
    };
    static constexpr size_t kBlockSize = 64 * 1024;

    TFreeBlock* m_free[kLargest / kGranule + 1] = {};
    std::vector<char*> m_blocks;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

// The arena new objects come from while it lives; scopes nest, and the
// innermost names the arena.
class TArenaScope {
public:
    explicit TArenaScope(TArena* arena);
    ~TArenaScope();
    TArenaScope(const TArenaScope&) = delete;
    TArenaScope& operator=(const TArenaScope&) = delete;

private:
    TArena* m_previous;
};

// Memory for an object of the given size: from the arena of the current
// scope, or from the system outside every scope. Never null (throws
// std::bad_alloc as operator new does).
void* arena_allocate(size_t size);
// Gives the memory of arena_allocate back to where it came from; null is ignored.
void arena_free(void* object) noexcept;

// The memory of a container of a document's objects (the child lists of
// areas and formatting objects) from the same arena as the objects.
template <class T>
struct TArenaAllocator {
    using value_type = T;
    TArenaAllocator() noexcept = default;
    template <class U>
    TArenaAllocator(const TArenaAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(arena_allocate(count * sizeof(T))); }
    void deallocate(T* items, size_t) noexcept { arena_free(items); }
    friend bool operator==(const TArenaAllocator&, const TArenaAllocator&) { return true; }
};

template <class T>
using TArenaVector = std::vector<T, TArenaAllocator<T>>;

#endif
