// Style records shared by formatting objects, areas and page regions. They are
// copied between these as whole units (a paragraph rebuilt from its area, an
// area made for an object, a region made for a page master), so each lives in
// one small value type here.
//
// All lengths are millipoints (int32); font sizes are points. Colours are the
// renderer's colour codes: empty (none), "G" + gray byte, "R" + red, green and
// blue bytes.
#ifndef OVL_FORMATTING_FOSTYLE_H
#define OVL_FORMATTING_FOSTYLE_H

#include <cstdint>
#include <limits>
#include <string>

// Four lengths, one per side, in the order left, top, right, bottom.
struct TPRTSides {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    void SetAll(int32_t value) { left = top = right = bottom = value; }
    bool operator==(const TPRTSides&) const = default;
};

// Four colour codes, one per side, in the order left, top, right, bottom.
struct TPRTSideColors {
    std::string left;
    std::string top;
    std::string right;
    std::string bottom;

    void SetAll(const std::string& code) { left = top = right = bottom = code; }
    // Whether top, right and bottom carry the left code (one outline colour).
    bool AllEqual() const { return top == left && right == left && bottom == left; }
    bool operator==(const TPRTSideColors&) const = default;
};

// The font of an object or of a drawn text. The defaults are those of a text
// area; formatting objects start as "Arial", 12 points, colour "G".
struct TPRTFontRecord {
    std::string family;
    int16_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    double size = 10.0;
    // Percentage font sizes are taken of this size, not of the current one.
    double referenceSize = 10.0;
    std::string color;
    // Text made inside a VAR element; the driver brackets it when drawn.
    uint8_t variableText = 0;

    bool operator==(const TPRTFontRecord&) const = default;
};

// The eleven words of paragraph settings.
struct TPRTParagraphSettings {
    // 0 left, 1 right, 2 center, 3 justify, 5 start, 6 end (4 and 7 are the
    // last line of a justified paragraph, set by the layout).
    int32_t alignment = 0;
    int32_t leftIndent = 0;
    int32_t firstIndent = 0;
    int32_t rightIndent = 0;
    // Negative -p: p per cent; positive: millipoints.
    int32_t lineSpacing = -100;
    int32_t lineHeight = -100;
    int32_t autoFontSize = 0;
    // Degrees of text rotation: 0, 90 (bottom-up), 270 (top-down) or any.
    int32_t orientation = 0;
    // 0 left to right, 1 right to left.
    int32_t direction = 0;
    // 0 wrap, 1 truncate, 2 overflow.
    int32_t wrapOption = 0;
    // 0 normal, 1 suppress, 2 hidden.
    int32_t renderType = 0;

    bool operator==(const TPRTParagraphSettings&) const = default;
};

// Background line pattern and fill marks.
struct TPRTHatchFill {
    // 0 none, 2 horizontal hatch lines.
    int32_t style = 0;
    // 0 none, 8 "Z", 9 "X".
    int32_t verticalPattern = 0;
    // 0 none, 3 "cdot", 4 "dot", 5 "hash", 6 "bar", 7 "asterisk" (leaders).
    int32_t horizontalPattern = 0;
    int32_t lineWidth = 0;
    int32_t lineSpacing = 0;
    std::string lineColor;

    bool operator==(const TPRTHatchFill&) const = default;
};

// Line counts for splitting a block across pages, and keep-with-next.
struct TPRTBreakControl {
    int32_t orphans = 0;
    int32_t widows = 0;
    int32_t tableOrphans = 0;
    int32_t tableWidows = 0;
    uint8_t keepWithNext = 0;

    bool operator==(const TPRTBreakControl&) const = default;
};

// Coordinates are int32 millipoints; sums and products of input values are
// worked out in 64 bits and saturated so that hostile sizes cannot wrap.
inline int32_t clamp_to_int32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

inline int32_t sat_add(int64_t a, int64_t b) { return clamp_to_int32(a + b); }
inline int32_t sat_sub(int64_t a, int64_t b) { return clamp_to_int32(a - b); }

// Rounds half away from zero into int32, saturating (NaN gives 0).
inline int32_t round_to_int32(double value)
{
    if (!(value == value))
        return 0;
    const double r = value < 0 ? value - 0.5 : value + 0.5;
    if (r >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

#endif
