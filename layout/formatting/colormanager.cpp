/*
 * Turns a colour text into three bytes, choosing the way by how the text begins: "#" goes to the
 * hexadecimal reader, "rgb(" to the component reader, and other text is looked up as a keyword in
 * the table that the constructor fills from kColors. The outputs are cleared before that choice,
 * so a reader that stops early leaves the rest at 0. The hexadecimal reader accepts whatever
 * follows the "#", while the component reader succeeds only with three components. Callers share
 * one const instance, built on first use.
 */
#include "formatting/colormanager.h"

#include <algorithm>

#include "core/exceptions.h"
#include "core/strutil.h"
#include "fonts/rounding.h"

namespace {

// Names must be written in upper case, because ParseColor raises the text to upper case before it
// looks it up.
struct NamedColor {
    const char* name;
    uint8_t red, green, blue;
};

// The SVG 1.1 colour keywords with two spellings of older documents
// (BLANCHDALMOND, PAPAYAWHITE) in place of the standard ones, then the five
// system colours; the standard spellings follow at the end so that documents
// written against the SVG names work too.
constexpr NamedColor kColors[] = {
    {"ALICEBLUE", 240, 248, 255},
    {"ANTIQUEWHITE", 250, 235, 215},
    {"AQUA", 0, 255, 255},
    {"AQUAMARINE", 127, 255, 212},
    {"AZURE", 240, 255, 255},
    {"BEIGE", 245, 245, 220},
    {"BISQUE", 255, 228, 196},
    {"BLACK", 0, 0, 0},
    {"BLANCHDALMOND", 255, 235, 205},
    {"BLUE", 0, 0, 255},
    {"BLUEVIOLET", 138, 43, 226},
    {"BROWN", 165, 42, 42},
    {"BURLYWOOD", 222, 184, 135},
    {"CADETBLUE", 95, 158, 160},
    {"CHARTREUSE", 127, 255, 0},
    {"CHOCOLATE", 210, 105, 30},
    {"CORAL", 255, 127, 80},
    {"CORNFLOWERBLUE", 100, 149, 237},
    {"CORNSILK", 255, 248, 220},
    {"CRIMSON", 220, 20, 60},
    {"CYAN", 0, 255, 255},
    {"DARKBLUE", 0, 0, 139},
    {"DARKCYAN", 0, 139, 139},
    {"DARKGOLDENROD", 184, 134, 11},
    {"DARKGRAY", 169, 169, 169},
    {"DARKGREEN", 0, 100, 0},
    {"DARKGREY", 169, 169, 169},
    {"DARKKHAKI", 189, 183, 107},
    {"DARKMAGENTA", 139, 0, 139},
    {"DARKOLIVEGREEN", 85, 107, 47},
    {"DARKORANGE", 255, 140, 0},
    {"DARKORCHID", 153, 50, 204},
    {"DARKRED", 139, 0, 0},
    {"DARKSALMON", 233, 150, 122},
    {"DARKSEAGREEN", 143, 188, 143},
    {"DARKSLATEBLUE", 72, 61, 139},
    {"DARKSLATEGRAY", 47, 79, 79},
    {"DARKSLATEGREY", 47, 79, 79},
    {"DARKTURQUOISE", 0, 206, 209},
    {"DARKVIOLET", 148, 0, 211},
    {"DEEPPINK", 255, 20, 147},
    {"DEEPSKYBLUE", 0, 191, 255},
    {"DIMGRAY", 105, 105, 105},
    {"DIMGREY", 105, 105, 105},
    {"DODGERBLUE", 30, 144, 255},
    {"FIREBRICK", 178, 34, 34},
    {"FLORALWHITE", 255, 250, 240},
    {"FORESTGREEN", 34, 139, 34},
    {"FUCHSIA", 255, 0, 255},
    {"GAINSBORO", 220, 220, 220},
    {"GHOSTWHITE", 248, 248, 255},
    {"GOLD", 255, 215, 0},
    {"GOLDENROD", 218, 165, 32},
    {"GRAY", 128, 128, 128},
    {"GREY", 128, 128, 128},
    {"GREEN", 0, 128, 0},
    {"GREENYELLOW", 173, 255, 47},
    {"HONEYDEW", 240, 255, 240},
    {"HOTPINK", 255, 105, 180},
    {"INDIANRED", 205, 92, 92},
    {"INDIGO", 75, 0, 130},
    {"IVORY", 255, 255, 240},
    {"KHAKI", 240, 230, 140},
    {"LAVENDER", 230, 230, 250},
    {"LAVENDERBLUSH", 255, 240, 245},
    {"LAWNGREEN", 124, 252, 0},
    {"LEMONCHIFFON", 255, 250, 205},
    {"LIGHTBLUE", 173, 216, 230},
    {"LIGHTCORAL", 240, 128, 128},
    {"LIGHTCYAN", 224, 255, 255},
    {"LIGHTGOLDENRODYELLOW", 250, 250, 210},
    {"LIGHTGRAY", 211, 211, 211},
    {"LIGHTGREEN", 144, 238, 144},
    {"LIGHTGREY", 211, 211, 211},
    {"LIGHTPINK", 255, 182, 193},
    {"LIGHTSALMON", 255, 160, 122},
    {"LIGHTSEAGREEN", 32, 178, 170},
    {"LIGHTSKYBLUE", 135, 206, 250},
    {"LIGHTSLATEGRAY", 119, 136, 153},
    {"LIGHTSLATEGREY", 119, 136, 153},
    {"LIGHTSTEELBLUE", 176, 196, 222},
    {"LIGHTYELLOW", 255, 255, 224},
    {"LIME", 0, 255, 0},
    {"LIMEGREEN", 50, 205, 50},
    {"LINEN", 250, 240, 230},
    {"MAGENTA", 255, 0, 255},
    {"MAROON", 128, 0, 0},
    {"MEDIUMAQUAMARINE", 102, 205, 170},
    {"MEDIUMBLUE", 0, 0, 205},
    {"MEDIUMORCHID", 186, 85, 211},
    {"MEDIUMPURPLE", 147, 112, 219},
    {"MEDIUMSEAGREEN", 60, 179, 113},
    {"MEDIUMSLATEBLUE", 123, 104, 238},
    {"MEDIUMSPRINGGREEN", 0, 250, 154},
    {"MEDIUMTURQUOISE", 72, 209, 204},
    {"MEDIUMVIOLETRED", 199, 21, 133},
    {"MIDNIGHTBLUE", 25, 25, 112},
    {"MINTCREAM", 245, 255, 250},
    {"MISTYROSE", 255, 228, 225},
    {"MOCCASIN", 255, 228, 181},
    {"NAVAJOWHITE", 255, 222, 173},
    {"NAVY", 0, 0, 128},
    {"OLDLACE", 253, 245, 230},
    {"OLIVE", 128, 128, 0},
    {"OLIVEDRAB", 107, 142, 35},
    {"ORANGE", 255, 165, 0},
    {"ORANGERED", 255, 69, 0},
    {"ORCHID", 218, 112, 214},
    {"PALEGOLDENROD", 238, 232, 170},
    {"PALEGREEN", 152, 251, 152},
    {"PALETURQUOISE", 175, 238, 238},
    {"PALEVIOLETRED", 219, 112, 147},
    {"PAPAYAWHITE", 255, 239, 213},
    {"PEACHPUFF", 255, 218, 185},
    {"PERU", 205, 133, 63},
    {"PINK", 255, 192, 203},
    {"PLUM", 221, 160, 221},
    {"POWDERBLUE", 176, 224, 230},
    {"PURPLE", 128, 0, 128},
    {"RED", 255, 0, 0},
    {"ROSYBROWN", 188, 143, 143},
    {"ROYALBLUE", 65, 105, 225},
    {"SADDLEBROWN", 139, 69, 19},
    {"SALMON", 250, 128, 114},
    {"SANDYBROWN", 244, 164, 96},
    {"SEAGREEN", 46, 139, 87},
    {"SEASHELL", 255, 245, 238},
    {"SIENNA", 160, 82, 45},
    {"SILVER", 192, 192, 192},
    {"SKYBLUE", 135, 206, 235},
    {"SLATEBLUE", 106, 90, 205},
    {"SLATEGRAY", 112, 128, 144},
    {"SLATEGREY", 112, 128, 144},
    {"SNOW", 255, 250, 250},
    {"SPRINGGREEN", 0, 255, 127},
    {"STEELBLUE", 70, 130, 180},
    {"TAN", 210, 180, 140},
    {"TEAL", 0, 128, 128},
    {"THISTLE", 216, 191, 216},
    {"TOMATO", 255, 99, 71},
    {"TURQUOISE", 64, 224, 208},
    {"VIOLET", 238, 130, 238},
    {"WHEAT", 245, 222, 179},
    {"WHITE", 255, 255, 255},
    {"WHITESMOKE", 245, 245, 245},
    {"YELLOW", 255, 255, 0},
    {"YELLOWGREEN", 154, 205, 50},
    // System colours.
    {"BACKGROUND", 0, 0, 0},
    {"APPWORKSPACE", 211, 211, 211},
    {"MENU", 240, 240, 240},
    {"MENUTEXT", 0, 0, 0},
    {"HIGHLIGHTTEXT", 255, 255, 255},
    // Standard spellings of the two names above that older documents spell
    // differently.
    {"BLANCHEDALMOND", 255, 235, 205},
    {"PAPAYAWHIP", 255, 239, 213},
};

// One or two hexadecimal digits; anything else reads as 0.
uint8_t hex_component(std::string_view digits)
{
    // Empty digits come from a text too short to reach this component, which then counts as 0.
    if (digits.empty())
        return 0;
    int value = 0;
    for (char c : digits) {
        const int d = hex_digit_value(c);
        // One bad character discards the whole component, including a good digit before it: "4G"
        // gives 0, not 4.
        if (d < 0)
            return 0;
        // "7F" gives 7 * 16 + 15 = 127. A single digit stands for itself, so "5" gives 5 and not
        // 85.
        value = value * 16 + d;
    }
    // The cast loses nothing as long as callers pass at most two digits, whose largest value is
    // 255.
    return static_cast<uint8_t>(value);
}

// A substr that gives an empty view for a position past the end, where the standard one throws
// std::out_of_range. Short hexadecimal texts rely on this.
std::string_view sub(std::string_view text, size_t position, size_t length)
{
    if (position >= text.size())
        return {};
    return text.substr(position, length);
}

// A component of "rgb(": a percentage of 255, rounded half away from zero
// and kept within 0..255, or a whole number taken modulo 256.
uint8_t rgb_component(const std::string& part)
{
    if (!part.empty() && part.back() == '%') {
        const double percent = str_to_double(trim(std::string_view(part).substr(0, part.size() - 1)));
        // "50%" gives 127.5 and so 128. Rounding comes before the clamp, so "120%" becomes 306 and
        // then 255, and a negative percentage ends at 0.
        const int value = round_half_away(percent / 100.0 * 255.0);
        return static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
    // Going through unsigned makes the mask work as modulo 256 for negative numbers too: 300 gives
    // 44 and -1 gives 255. Unlike percentages, whole numbers wrap instead of being clamped.
    return static_cast<uint8_t>(static_cast<unsigned>(str_to_int_zero(part)) & 0xFFu);
}

}  // namespace

TColorManager::TColorManager()
{
    for (const NamedColor& c : kColors)
        m_names.Add(c.name, TRGB{c.red, c.green, c.blue});
}

bool TColorManager::ParseColor(std::string_view text, uint8_t& red, uint8_t& green, uint8_t& blue) const
{
    red = green = blue = 0;
    // This test must come before front(), which is undefined on an empty view.
    if (text.empty())
        return false;
    if (text.front() == '#')
        return ParseHex(text.substr(1), red, green, blue);
    // The prefix is matched in lower case only; "RGB(1,2,3)" falls through to the keyword lookup
    // and is not found there.
    if (text.substr(0, 4) == "rgb(") {
        // What stands between "rgb(" and the last character (the closing
        // parenthesis, which is not checked).
        const std::string_view inner = text.size() >= 5 ? text.substr(4, text.size() - 5) : std::string_view();
        return ParseRgbFunction(inner, red, green, blue);
    }
    int index = -1;
    // Keywords match in any mix of cases, since the table holds upper case names. The index is
    // used only after a successful lookup.
    if (!m_names.Find(to_upper(text), index))
        return false;
    const TRGB& rgb = m_names.Value(index);
    red = rgb.red;
    green = rgb.green;
    blue = rgb.blue;
    return true;
}

// Answers true for any input, since unreadable or absent digits count as 0: "#" alone is black.
// Digits after the sixth are ignored.
bool TColorManager::ParseHex(std::string_view rest, uint8_t& red, uint8_t& green, uint8_t& blue) const
{
    std::string digits(rest);
    // The short form doubles each digit: "F80" becomes "FF8800", giving 255, 136, 0. Other lengths
    // are cut into pairs from the left, so "12345" reads as 18, 52 and 5.
    if (digits.size() == 3)
        digits = std::string{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    red = hex_component(sub(digits, 0, 2));
    green = hex_component(sub(digits, 2, 2));
    blue = hex_component(sub(digits, 4, 2));
    return true;
}

bool TColorManager::ParseRgbFunction(std::string_view inner, uint8_t& red, uint8_t& green, uint8_t& blue) const
{
    // The order here ties the position of a component in the text to its output.
    uint8_t* components[3] = {&red, &green, &blue};
    int read = 0;
    try {
        TStringTokenizer tokens{std::string(inner), ",", false};
        // The right side is evaluated before read++, so a component that throws is neither stored
        // nor counted. Reading ends after three components, and further ones are ignored.
        while (read < 3 && tokens.HasMoreTokens())
            *components[read++] = rgb_component(trim(tokens.NextToken()));
    } catch (const stdexception&) {
        // The components read so far stay.
    }
    // With "10,20" red is 10, green is 20, blue keeps the 0 set by ParseColor, and the answer is
    // false.
    return read == 3;
}

const TColorManager& color_manager()
{
    // A local static is built on the first call, even from another static's initialiser, and the
    // language guarantees a single construction when threads race to it.
    static const TColorManager instance;
    return instance;
}
