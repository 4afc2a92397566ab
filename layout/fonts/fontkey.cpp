/*
 * Upper-cases the family byte by byte, so non-ASCII bytes pass unchanged; blanks are replaced
 * last, over the whole key.
 */
#include "fonts/fontkey.h"

#include "core/containers.h"

std::string MakeFontKey(std::string_view family, int weight, bool italic)
{
    std::string key;
    key.reserve(family.size() + 16);
    for (unsigned char c : family)
        key += static_cast<char>(ascii_upper(c));
    key += italic ? "_ITALIC_" : "_NORMAL_";
    key += std::to_string(weight);
    for (char& c : key)
        if (c == ' ')
            c = '-';
    return key;
}
