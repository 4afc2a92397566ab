// Names of a fixed vocabulary (element calls, attributes, style properties,
// PGX mnemonics) looked up as small integer ids, without an upper-case copy
// and without comparing against every name of the vocabulary.
//
// The table is made at compile time from the vocabulary's list of names: an
// open-addressing hash table of twice as many slots (rounded up to a power of
// two) as names, keyed by a hash of the name that ignores ASCII letter case.
// A look-up hashes the text once, walks the few slots of its probe run and
// confirms the one candidate with a single case-blind comparison. The id of a
// name is its index in the list, so a vocabulary keeps its ids in an enum or
// a parallel table in the list's order.
//
//   constexpr std::string_view kNames[] = {"BLOCK", "CELL", ...};
//   constexpr auto kTable = make_name_table(kNames);
//   const int id = kTable.Find(text);  // -1 when text is no name of the list
#ifndef OVL_CORE_NAMETABLE_H
#define OVL_CORE_NAMETABLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace name_table_detail {

constexpr unsigned char fold(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 32) : b;
}

// FNV-1a over the upper-case bytes.
constexpr uint32_t hash(std::string_view text)
{
    uint32_t h = 2166136261u;
    for (const char c : text)
        h = (h ^ fold(c)) * 16777619u;
    return h;
}

constexpr bool equal_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

constexpr size_t slot_count(size_t names)
{
    size_t slots = 8;
    while (slots < 2 * names)
        slots *= 2;
    return slots;
}

}  // namespace name_table_detail

template <size_t N>
class TNameTable {
public:
    static constexpr size_t kSlots = name_table_detail::slot_count(N);

    constexpr explicit TNameTable(const std::string_view (&names)[N]) : TNameTable(to_array(names)) {}

    constexpr explicit TNameTable(const std::array<std::string_view, N>& names)
    {
        for (size_t i = 0; i < N; ++i)
            m_names[i] = names[i];
        for (int16_t& slot : m_slots)
            slot = -1;
        for (size_t i = 0; i < N; ++i) {
            size_t at = name_table_detail::hash(names[i]) & (kSlots - 1);
            while (m_slots[at] >= 0)
                at = (at + 1) & (kSlots - 1);
            m_slots[at] = static_cast<int16_t>(i);
        }
    }

    // The index of the name in the list (ASCII case ignored); -1 when the
    // text is none of them. A name listed twice answers its first index.
    constexpr int Find(std::string_view text) const
    {
        // A name listed twice sits later in the same probe run than its
        // first entry, so the first match is the first index.
        for (size_t at = name_table_detail::hash(text) & (kSlots - 1); m_slots[at] >= 0; at = (at + 1) & (kSlots - 1)) {
            const int index = m_slots[at];
            if (name_table_detail::equal_nocase(m_names[static_cast<size_t>(index)], text))
                return index;
        }
        return -1;
    }

    constexpr std::string_view Name(int index) const { return m_names[static_cast<size_t>(index)]; }
    static constexpr size_t Count() { return N; }

private:
    static constexpr std::array<std::string_view, N> to_array(const std::string_view (&names)[N])
    {
        std::array<std::string_view, N> out{};
        for (size_t i = 0; i < N; ++i)
            out[i] = names[i];
        return out;
    }

    std::array<std::string_view, N> m_names{};
    std::array<int16_t, kSlots> m_slots{};
};

template <size_t N>
constexpr TNameTable<N> make_name_table(const std::string_view (&names)[N])
{
    return TNameTable<N>(names);
}

template <size_t N>
constexpr TNameTable<N> make_name_table(const std::array<std::string_view, N>& names)
{
    return TNameTable<N>(names);
}

#endif
