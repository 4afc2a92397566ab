/*
 * Maps each member to a block, a byte and a bit, and sets, clears or tests that bit, while
 * whole-set operations work on all blocks.
 */
#include "foundation/hugebitset.h"

#include <cstddef>

using std::size_t;

// Member 300 lies in block 1 at position 44, which is byte 5, bit 4. The range check has to come
// first because the array indexing does no checking of its own.
bool HugeBitsetInclude(THugeBitset& set, int n)
{
    if (!HugeBitsetInRange(n))
        return false;
    const int pos = n % 256;
    set.blocks[static_cast<size_t>(n / 256)][static_cast<size_t>(pos / 8)] |= static_cast<std::uint8_t>(1u
                                                                                                        << (pos % 8));
    return true;
}

bool HugeBitsetExclude(THugeBitset& set, int n)
{
    if (!HugeBitsetInRange(n))
        return false;
    const int pos = n % 256;
    // The inverted mask clears one bit and keeps its seven neighbours.
    set.blocks[static_cast<size_t>(n / 256)][static_cast<size_t>(pos / 8)] &= static_cast<std::uint8_t>(
        ~(1u << (pos % 8)));
    return true;
}

bool HugeBitsetContains(const THugeBitset& set, int n)
{
    if (!HugeBitsetInRange(n))
        return false;
    const int pos = n % 256;
    return (set.blocks[static_cast<size_t>(n / 256)][static_cast<size_t>(pos / 8)] >> (pos % 8)) & 1u;
}

void HugeBitsetUnion(THugeBitset& set, const THugeBitset& other)
{
    for (size_t b = 0; b < set.blocks.size(); ++b)
        for (size_t i = 0; i < set.blocks[b].size(); ++i)
            set.blocks[b][i] |= other.blocks[b][i];
}

void HugeBitsetClear(THugeBitset& set) { set = THugeBitset{}; }

void HugeBitsetReset(THugeBitset& set) { set = THugeBitset{}; }

bool HugeBitsetIsEmpty(const THugeBitset& set) { return set == THugeBitset{}; }
