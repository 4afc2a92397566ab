#include "core/arena.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OVL_POISON(address, size) ASAN_POISON_MEMORY_REGION((address), (size))
#define OVL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION((address), (size))
#else
#define OVL_POISON(address, size) ((void)(address), (void)(size))
#define OVL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

// The library works on one thread (its caller's), so the current arena is
// a plain variable.
TArena* g_current = nullptr;

// What stands before every object of arena_allocate: where its memory came
// from and how large the block is. Two words keep the object aligned as
// operator new aligns.
struct alignas(16) THeader {
    TArena* arena;
    size_t size;
};
static_assert(sizeof(THeader) == 16);

size_t rounded(size_t size) { return (size + TArena::kGranule - 1) / TArena::kGranule * TArena::kGranule; }

// Blocks of documents that went, kept for the next document: a report run
// after report would otherwise hand its blocks back to the system at the end
// and fault fresh pages in for the next one. Under AddressSanitizer every
// block goes back, so that a freed object is still reported as such.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSpareBlocks = 0;
#else
constexpr size_t kSpareBlocks = 16;
#endif

struct TSpareBlocks {
    char* blocks[kSpareBlocks + 1] = {};
    size_t count = 0;
    ~TSpareBlocks();
};

// Documents destroyed while the library is unloaded, after the spare blocks
// went, free their blocks straight away.
bool g_spareBlocksGone = false;

TSpareBlocks::~TSpareBlocks()
{
    g_spareBlocksGone = true;
    for (size_t i = 0; i < count; ++i)
        delete[] blocks[i];
    count = 0;
}

TSpareBlocks* spare_blocks()
{
    static TSpareBlocks spare;
    return g_spareBlocksGone ? nullptr : &spare;
}

char* take_block(size_t size)
{
    TSpareBlocks* spare = spare_blocks();
    if (spare != nullptr && spare->count > 0)
        return spare->blocks[--spare->count];
    return new char[size];
}

void give_back_block(char* block)
{
    TSpareBlocks* spare = spare_blocks();
    if (spare != nullptr && spare->count < kSpareBlocks)
        spare->blocks[spare->count++] = block;
    else
        delete[] block;
}

}  // namespace

TArena::~TArena()
{
    for (char* block : m_blocks) {
        OVL_UNPOISON(block, kBlockSize);
        give_back_block(block);
    }
}

void* TArena::Allocate(size_t size)
{
    size = rounded(size);
    if (size == 0 || size > kLargest)
        return nullptr;
    TFreeBlock*& head = m_free[size / kGranule];
    if (head != nullptr) {
        TFreeBlock* block = head;
        head = block->next;
        OVL_UNPOISON(block, size);
        return block;
    }
    if (static_cast<size_t>(m_end - m_next) < size) {
        // The rest of the old block stays unused: it is smaller than this
        // object, and the next objects are mostly of the same few sizes.
        char* block = take_block(kBlockSize);
        m_blocks.push_back(block);
        m_next = block;
        m_end = block + kBlockSize;
        OVL_POISON(block, kBlockSize);
    }
    void* result = m_next;
    m_next += size;
    OVL_UNPOISON(result, size);
    return result;
}

void TArena::Free(void* memory, size_t size)
{
    size = rounded(size);
    auto* block = static_cast<TFreeBlock*>(memory);
    TFreeBlock*& head = m_free[size / kGranule];
    block->next = head;
    head = block;
    // The link stays readable; the rest is the freed object's memory.
    OVL_POISON(reinterpret_cast<char*>(block) + sizeof(TFreeBlock), size - sizeof(TFreeBlock));
}

TArenaScope::TArenaScope(TArena* arena) : m_previous(g_current) { g_current = arena; }

TArenaScope::~TArenaScope() { g_current = m_previous; }

void* arena_allocate(size_t size)
{
    const size_t total = sizeof(THeader) + size;
    void* memory = g_current != nullptr ? g_current->Allocate(total) : nullptr;
    TArena* from = memory != nullptr ? g_current : nullptr;
    if (memory == nullptr)
        memory = ::operator new(total);
    auto* header = static_cast<THeader*>(memory);
    header->arena = from;
    header->size = total;
    return header + 1;
}

void arena_free(void* object) noexcept
{
    if (object == nullptr)
        return;
    THeader* header = static_cast<THeader*>(object) - 1;
    if (header->arena != nullptr)
        header->arena->Free(header, header->size);
    else
        ::operator delete(header);
}
