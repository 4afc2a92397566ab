// Colour names and colour texts of the document vocabulary ("rgb(" triples,
// "#" hexadecimal forms, colour keywords) turned into red, green and blue
// bytes. One table for the whole library; it never changes after it is built.
#ifndef OVL_FORMATTING_COLORMANAGER_H
#define OVL_FORMATTING_COLORMANAGER_H

#include <cstdint>
#include <string>
#include <string_view>

#include "core/containers.h"

struct TRGB {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

class TColorManager {
public:
    TColorManager();
    TColorManager(const TColorManager&) = delete;
    TColorManager& operator=(const TColorManager&) = delete;

    // False for an empty or unknown text; red, green and blue are set to 0
    // first and hold what was read even when the answer is false.
    bool ParseColor(std::string_view text, uint8_t& red, uint8_t& green, uint8_t& blue) const;

    // The named colours in table order (upper case).
    int NameCount() const { return m_names.Count(); }
    const std::string& NameAt(int index) const { return m_names.Key(index); }

private:
    bool ParseHex(std::string_view rest, uint8_t& red, uint8_t& green, uint8_t& blue) const;
    bool ParseRgbFunction(std::string_view inner, uint8_t& red, uint8_t& green, uint8_t& blue) const;

    TStringList<TRGB> m_names{false, dupAccept, true};
};

// The library's one colour table.
const TColorManager& color_manager();

#endif
