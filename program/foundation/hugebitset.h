#pragma once
// THugeBitset: a set of the members 0 to 2047 (sets of role ids), eight blocks
// of 256 bits; a plain value type, copied by assignment.
//
// Members outside 0..2047 are never stored: include and exclude leave the set
// unchanged and answer false, contains answers false. Code that fills a set
// from outside data (files, user input) checks the answer of
// HugeBitsetInclude, or HugeBitsetInRange beforehand, and refuses the value.

#include <array>
#include <cstdint>

inline constexpr int kHugeBitsetSize = 2048;

struct THugeBitset {
    std::array<std::array<std::uint8_t, 32>, 8> blocks{};
    bool operator==(const THugeBitset&) const = default;
};

constexpr bool HugeBitsetInRange(int n) { return n >= 0 && n < kHugeBitsetSize; }

// True when n is a member the set can hold (and now holds).
bool HugeBitsetInclude(THugeBitset& set, int n);
// True when n is a member the set can hold (and now lacks).
bool HugeBitsetExclude(THugeBitset& set, int n);
bool HugeBitsetContains(const THugeBitset& set, int n);
void HugeBitsetUnion(THugeBitset& set, const THugeBitset& other);
void HugeBitsetClear(THugeBitset& set);
void HugeBitsetReset(THugeBitset& set);
bool HugeBitsetIsEmpty(const THugeBitset& set);
