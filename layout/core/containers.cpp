/*
 * Holds the non-template parts of the containers: name hashing, key comparison, line reading and
 * the name/value list. The comparison decides both how a sorted string list is ordered and where
 * its binary search goes, so the two change together.
 */
#include "core/containers.h"

#include <fstream>
#include <iterator>

#include "core/strutil.h"

uint32_t name_hash(std::string_view text)
{
    uint32_t h = 0;
    // Bytes are taken as unsigned, so those above 127 add a positive amount; "ab" gives 97 * 31 +
    // 98 = 3105.
    for (unsigned char b : text)
        h = h * 31 + b;
    return h;
}

int string_list_compare(std::string_view a, bool aNoCase, std::string_view b, bool bNoCase)
{
    const size_t n = std::min(a.size(), b.size());
    if (aNoCase || bNoCase) {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char ca = ascii_upper(static_cast<unsigned char>(a[i]));
            const unsigned char cb = ascii_upper(static_cast<unsigned char>(b[i]));
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            // Signed bytes put those above 127 before ASCII, unlike the branch above: 0xE9 counts
            // as -23 here and as 233 there.
            const signed char ca = static_cast<signed char>(a[i]);
            const signed char cb = static_cast<signed char>(b[i]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool string_list_read_lines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    size_t pos = 0;
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    std::string line;
    bool pending = false;
    for (; pos < data.size(); ++pos) {
        const char c = data[pos];
        // A zero byte ends a line just as a line feed does.
        if (c == '\n' || c == '\0') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
            pending = false;
        } else {
            line += c;
            pending = true;
        }
    }
    // Text after the last line end still forms a line, but a final line feed adds no empty one.
    if (pending) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

TArgStringList& TArgStringList::operator=(const TArgStringList& other)
{
    if (this == &other)
        return *this;
    Clear();
    // These settings come before the entries because Add reads them: a sorted list applies its
    // duplicate rule again, and each copied entry takes the list's CaseInsensitive instead of its
    // own.
    Sorted = other.Sorted;
    Duplicates = other.Duplicates;
    CaseInsensitive = other.CaseInsensitive;
    for (const Entry& e : other.m_entries)
        Add(e.key, e.value);
    return *this;
}

std::string TArgStringList::GetValue(const std::string& name, bool* found) const
{
    int index = -1;
    const bool ok = Find(name, index);
    // Lets the caller tell a missing name from an empty value, as both return an empty string.
    if (found)
        *found = ok;
    return ok ? trim(Value(index)) : std::string();
}

std::string TArgStringList::GetValueAt(int index) const
{
    if (index < 0 || index >= Count())
        return std::string();
    return trim(Value(index));
}

int TArgStringList::GetIntValue(int index) const
{
    if (index < 0 || index >= Count())
        return 0;
    return str_to_int_zero(trim(Value(index)));
}
