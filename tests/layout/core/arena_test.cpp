#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/arena.h"

namespace {

// A class that takes its memory as the document's areas do.
struct Node {
    static void* operator new(size_t size) { return arena_allocate(size); }
    static void operator delete(void* node) { arena_free(node); }
    char bytes[40];
};

TEST(Arena, FreedMemoryIsHandedOutAgainForTheSameSize)
{
    TArena arena;
    void* small = arena.Allocate(40);
    void* other = arena.Allocate(100);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
    arena.Free(small, 40);
    // The same size class (rounded to 16 bytes) takes the freed block back.
    EXPECT_EQ(arena.Allocate(48), small);
    EXPECT_NE(arena.Allocate(40), small);
    // Beyond the largest class the caller goes to the system.
    EXPECT_EQ(arena.Allocate(TArena::kLargest + 1), nullptr);
    // Many objects spill into further blocks.
    for (int i = 0; i < 10000; ++i)
        ASSERT_NE(arena.Allocate(200), nullptr);
}

TEST(Arena, TheNextArenaTakesOverTheBlocksOfOneThatWent)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer every block goes back to the system";
#else
    void* first = nullptr;
    {
        TArena arena;
        first = arena.Allocate(40);
        ASSERT_NE(first, nullptr);
    }
    // Memory the system hands out in between does not take the block.
    std::vector<std::unique_ptr<char[]>> between;
    for (int i = 0; i < 8; ++i)
        between.push_back(std::make_unique<char[]>(64 * 1024));
    TArena next;
    // The first object of a block starts at the block's start: the same
    // address shows the block was handed on, not taken anew.
    EXPECT_EQ(next.Allocate(64), first);
#endif
}

TEST(Arena, ObjectsComeFromTheArenaOfTheInnermostScopeAndGoBackWhereTheyCameFrom)
{
    auto outside = std::make_unique<Node>();  // from the system
    auto first = std::make_unique<TArena>();
    TArena second;
    std::unique_ptr<Node> inFirst, inSecond;
    {
        const TArenaScope scope(first.get());
        inFirst = std::make_unique<Node>();
        {
            const TArenaScope inner(&second);
            inSecond = std::make_unique<Node>();
        }
        // Freed under another scope: back to its own arena all the same.
        const TArenaScope other(&second);
        std::memset(inFirst->bytes, 1, sizeof inFirst->bytes);
        Node* firstAddress = inFirst.get();
        inFirst.reset();
        const TArenaScope back(first.get());
        inFirst = std::make_unique<Node>();
        EXPECT_EQ(inFirst.get(), firstAddress);
    }
    inFirst.reset();
    first.reset();
    // Outside every scope objects still come from the system.
    auto after = std::make_unique<Node>();
    std::memset(after->bytes, 2, sizeof after->bytes);
    std::memset(outside->bytes, 3, sizeof outside->bytes);
    inSecond.reset();
}

}  // namespace
