// Text shaping of complex scripts: runs of one Unicode script, the language
// the shaper is given for the current locale, and the shaping of one run of
// text in one font into positioned glyphs (HarfBuzz, over the font's own
// tables through TPRTFontInstance).
//
// Coordinates of shaped glyphs are points, x to the right and y downwards,
// as the output drivers take them. Glyphs of a right-to-left run come in
// visual order (left to right), each with the index of its first source
// character, as the shaper gives them.
#ifndef OVL_FONTS_SHAPING_H
#define OVL_FONTS_SHAPING_H

#include <cstdint>
#include <vector>

#include <unicode/locid.h>

#include "core/containers.h"
#include "core/uwstring.h"
#include "fonts/glyphposition.h"

class TPRTFontInstance;

// ICU status values the shaping reports (0 success).
constexpr int kShapeOk = 0;
constexpr int kShapeBadArgument = 1;  // U_ILLEGAL_ARGUMENT_ERROR
constexpr int kShapeNoMemory = 7;     // U_MEMORY_ALLOCATION_ERROR
constexpr int kShapeTooLong = 8;      // U_INDEX_OUTOFBOUNDS_ERROR

// The longest run the shaper takes (UTF-16 units); longer texts are refused
// with kShapeTooLong and drawn or laid out unshaped by the callers.
constexpr int32_t kMaxShapedLength = 1 << 20;

// Whether text of the ICU script code needs the complex-script layout:
// Arabic, Bengali, Devanagari, Gujarati, Gurmukhi, Hebrew, Kannada,
// Malayalam, Oriya, Tamil, Telugu, Thai.
bool is_complex_script(int32_t script);

// The runs of one script in a range of UTF-16 text. Common and inherited
// characters join the run around them; a closing bracket or quotation mark
// takes the script of its opening partner. Surrogate pairs are never split.
class ScriptRun {
public:
    // How many opening characters wait for their partner at most; further
    // ones are not remembered.
    static constexpr int kStackSize = 128;

    ScriptRun(const char16_t* chars, int32_t start, int32_t limit);
    // Moves to the next run; false at the end of the range.
    bool next();
    int32_t getScriptStart() const { return m_scriptStart; }
    int32_t getScriptEnd() const { return m_scriptEnd; }
    int32_t getScriptCode() const { return m_scriptCode; }

    // The index of a paired character in the table (even: opening), or -1.
    static int PairIndex(uint32_t ch);

private:
    struct TParen {
        int pairIndex;
        int32_t scriptCode;
    };
    const char16_t* m_chars;
    int32_t m_limit;
    int32_t m_scriptStart;
    int32_t m_scriptEnd;
    int32_t m_scriptCode = 0;
    TParen m_stack[kStackSize];
    int m_top = -1;
};

// The language code of the shaping engine for a locale: ISO 639-2 keys
// ("zho_" and the ISO 3166 country for Chinese) to the engine's numbers.
class TLanguageMap {
public:
    TLanguageMap();
    // 0 when the locale's language is not in the table.
    int32_t LayoutLanguageCode(const icu::Locale& locale) const;

private:
    THashMap<int32_t> m_codes;
};

// The library's one language map.
const TLanguageMap& language_map();
// The library's locale, else ICU's default.
const icu::Locale& current_layout_locale();

// Glyphs of one shaped run, visual order.
struct TShapedGlyphs {
    std::vector<uint16_t> glyphs;
    // Absolute index of each glyph's first source character.
    std::vector<int32_t> charIndices;
    // count + 1 entries: each glyph's origin (pen plus the glyph's offset),
    // then the pen after the last glyph.
    std::vector<TGlyphPosition> positions;
    // count + 1 pen positions (x) without the glyphs' own offsets.
    std::vector<float> pens;
    // Advance of each glyph (points).
    std::vector<float> advances;

    int32_t Count() const { return static_cast<int32_t>(glyphs.size()); }
    void Clear();
};

// Shapes text[start, start + count) with the text around it as context.
// script is an ICU script code; the language comes from the locale when the
// language map knows it. Returns an ICU-style status (kShapeOk on success).
int shape_text(const uwstring& text, int32_t start, int32_t count, TPRTFontInstance* font, int32_t script,
               const icu::Locale& locale, bool rightToLeft, TShapedGlyphs& out);

// One run shaped for an output driver's complex-text drawing.
class TShapedRun {
public:
    TShapedRun() = default;
    TShapedRun(const TShapedRun&) = delete;
    TShapedRun& operator=(const TShapedRun&) = delete;
    ~TShapedRun() = default;

    // Shapes text[start, start + count); flags bit 0: right to left. The
    // script is that of the first script run of the range, the language
    // that of the current locale. status gets the first failure.
    void Shape(const uwstring& text, int32_t start, int32_t count, TPRTFontInstance* font, int32_t flags, int& status);
    // Glyph ids as UTF-16 units, absolute character indices, and one
    // position per glyph with x relative to the pen at the run's start (the
    // first glyph's own offset stays; y unchanged).
    void GetGlyphs(uwstring& glyphs, TList<int>& charIndices, TGlyphPositionList& positions) const;

    int32_t GetGlyphCount() const { return m_glyphs.Count(); }
    const TShapedGlyphs& Glyphs() const { return m_glyphs; }
    int32_t GetFlags() const { return m_flags; }

private:
    uwstring m_text;
    TPRTFontInstance* m_font = nullptr;
    int32_t m_flags = 0;
    TShapedGlyphs m_glyphs;
};

#endif
