/*
 * Turns a range of UTF-16 text in one font into positioned glyphs with HarfBuzz. TShapedRun::Shape
 * takes the script from ScriptRun and the locale from current_layout_locale, then calls
 * shape_text, which maps both to HarfBuzz values, shapes the range and scales the result from font
 * units to points. GetGlyphs hands the stored result on, so it gives nothing before a successful
 * Shape. The language map and the last language answer are function-local statics shared by all
 * callers.
 */
#include "fonts/shaping.h"

#include <hb.h>

#include <algorithm>
#include <memory>
#include <string>

#include <unicode/uscript.h>

#include "core/icuservices.h"
#include "fonts/fontinstance.h"

namespace {

// Opening characters at even, closing ones at odd positions; sorted.
constexpr uint32_t kPairedChars[] = {
    0x0028, 0x0029, 0x003C, 0x003E, 0x005B, 0x005D, 0x007B, 0x007D, 0x00AB, 0x00BB, 0x2018, 0x2019,
    0x201C, 0x201D, 0x2039, 0x203A, 0x3008, 0x3009, 0x300A, 0x300B, 0x300C, 0x300D, 0x300E, 0x300F,
    0x3010, 0x3011, 0x3014, 0x3015, 0x3016, 0x3017, 0x3018, 0x3019, 0x301A, 0x301B,
};

// Common and inherited codes lie at or below USCRIPT_INHERITED and match anything, so a comma or
// an inherited mark does not end a run.
bool same_script(int32_t a, int32_t b) { return a <= USCRIPT_INHERITED || b <= USCRIPT_INHERITED || a == b; }

hb_script_t hb_script_of(int32_t script)
{
    // ICU and HarfBuzz number scripts differently; the four-letter ISO 15924 name is what they
    // share. USCRIPT_ARABIC goes through "Arab" to HB_SCRIPT_ARABIC.
    const char* name = uscript_getShortName(static_cast<UScriptCode>(script));
    if (name == nullptr || *name == '\0')
        return HB_SCRIPT_COMMON;
    const hb_script_t result = hb_script_from_string(name, -1);
    return result == HB_SCRIPT_INVALID ? HB_SCRIPT_UNKNOWN : result;
}

hb_language_t hb_language_of(const icu::Locale& locale)
{
    // Every shaped run asks; the locale rarely changes, so the last answer
    // is kept (the library runs on one thread).
    static std::string lastName;
    static hb_language_t last = HB_LANGUAGE_INVALID;
    // HB_LANGUAGE_INVALID is also a real answer, for a language outside the map, so it cannot mark
    // the cache as empty.
    static bool known = false;
    if (known && lastName == locale.getName())
        return last;
    hb_language_t language = HB_LANGUAGE_INVALID;
    // The map only decides whether a language is passed at all; its number does not reach
    // HarfBuzz. The tag is built from the locale itself, such as "zh-TW".
    if (language_map().LayoutLanguageCode(locale) != 0) {
        std::string tag = locale.getLanguage();
        // Chinese is told apart by its country (traditional or simplified forms).
        if (tag == "zh" && *locale.getCountry() != '\0')
            tag += std::string("-") + locale.getCountry();
        language = hb_language_from_string(tag.c_str(), -1);
    }
    lastName = locale.getName();
    last = language;
    known = true;
    return language;
}

// Owns the HarfBuzz buffer, so each early return of shape_text releases it. hb_buffer_create does
// not return null when memory runs out but an inert buffer, which hb_buffer_allocation_successful
// detects.
struct THbBuffer {
    hb_buffer_t* buffer = hb_buffer_create();
    ~THbBuffer() { hb_buffer_destroy(buffer); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Scripts

bool is_complex_script(int32_t script)
{
    switch (script) {
    case USCRIPT_ARABIC:
    case USCRIPT_BENGALI:
    case USCRIPT_DEVANAGARI:
    case USCRIPT_GUJARATI:
    case USCRIPT_GURMUKHI:
    case USCRIPT_HEBREW:
    case USCRIPT_KANNADA:
    case USCRIPT_MALAYALAM:
    case USCRIPT_ORIYA:
    case USCRIPT_TAMIL:
    case USCRIPT_TELUGU:
    case USCRIPT_THAI: return true;
    default: return false;
    }
}

ScriptRun::ScriptRun(const char16_t* chars, int32_t start, int32_t limit)
    : m_chars(chars), m_limit(limit), m_scriptStart(start), m_scriptEnd(start)
{
    // A null text or a reversed range becomes an empty one, so next() returns false at once and
    // reads no character.
    if (chars == nullptr || limit < start)
        m_limit = start;
}

int ScriptRun::PairIndex(uint32_t ch)
{
    // Partners are neighbours in the table, so the lowest bit of the index tells closing from
    // opening: 0x005D is at 5, and 5 & ~1 gives 4, its opening 0x005B.
    const uint32_t* first = std::begin(kPairedChars);
    const uint32_t* last = std::end(kPairedChars);
    const uint32_t* found = std::lower_bound(first, last, ch);
    return found != last && *found == ch ? static_cast<int>(found - first) : -1;
}

bool ScriptRun::next()
{
    // The stack of openers outlives the call, so a closer in a later run still finds its partner.
    // For a Latin letter, "(", two Hebrew letters, ")" and a Latin letter the runs are 0-2 Latin,
    // 2-4 Hebrew and 4-6 Latin.
    if (m_scriptEnd >= m_limit)
        return false;
    // Openers pushed during this run (above startTop) learn the run's
    // script once it is known.
    int startTop = m_top;
    m_scriptCode = USCRIPT_COMMON;
    for (m_scriptStart = m_scriptEnd; m_scriptEnd < m_limit; ++m_scriptEnd) {
        const char16_t high = m_chars[m_scriptEnd];
        uint32_t ch = high;
        bool pair = false;
        if (high >= 0xD800 && high <= 0xDBFF && m_scriptEnd < m_limit - 1) {
            const char16_t low = m_chars[m_scriptEnd + 1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600. A surrogate without its
                // partner inside the range is looked up as it stands.
                ch = (static_cast<uint32_t>(high - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
                pair = true;
                ++m_scriptEnd;
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        int32_t script = uscript_getScript(static_cast<UChar32>(ch), &status);
        if (U_FAILURE(status))
            script = USCRIPT_COMMON;
        const int pairIndex = PairIndex(ch);
        if (pairIndex >= 0) {
            if ((pairIndex & 1) == 0) {
                if (m_top + 1 < kStackSize) {
                    ++m_top;
                    // The script stored here is still common when no letter has come yet; the loop
                    // at the end of this step replaces it once the run's script is known.
                    m_stack[m_top] = TParen{pairIndex, m_scriptCode};
                }
            } else if (m_top >= 0) {
                const int opening = pairIndex & ~1;
                // Openers left unclosed inside the pair are dropped: in "([)" the bracket goes and
                // the parenthesis matches. Without a partner the stack runs empty and the closer
                // keeps its own script.
                while (m_top >= 0 && m_stack[m_top].pairIndex != opening)
                    --m_top;
                // startTop must sink with the stack, or openers pushed later into the freed places
                // would miss the run's script.
                startTop = std::min(startTop, m_top);
                if (m_top >= 0)
                    script = m_stack[m_top].scriptCode;
            }
        }
        // The first character of a run cannot fail here, because m_scriptCode is still common;
        // each call therefore moves forward by at least one character.
        if (!same_script(m_scriptCode, script)) {
            // m_scriptEnd stands on the low surrogate; it goes back to the high one, so that the
            // whole pair opens the next run.
            if (pair)
                --m_scriptEnd;
            break;
        }
        // The first real script fixes the run, and common characters before it belong to it as
        // well.
        if (m_scriptCode <= USCRIPT_INHERITED && script > USCRIPT_INHERITED) {
            m_scriptCode = script;
            while (startTop < m_top)
                m_stack[++startTop].scriptCode = m_scriptCode;
        }
        // A closing character ends its pair.
        if (pairIndex >= 0 && (pairIndex & 1) != 0 && m_top >= 0) {
            --m_top;
            startTop = std::min(startTop, m_top);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Languages

TLanguageMap::TLanguageMap() : m_codes(500, 75)
{
    static const struct {
        const char* key;
        int32_t code;
    } entries[] = {
        {"afr", 30},     {"ara", 1},      {"asm", 2},  {"bel", 31}, {"ben", 3},      {"bod", 69},     {"bul", 32},
        {"cat", 33},     {"ces", 36},     {"che", 34}, {"cop", 35}, {"cym", 71},     {"dan", 37},     {"deu", 38},
        {"dzo", 39},     {"ell", 40},     {"eng", 41}, {"est", 43}, {"eus", 44},     {"fas", 4},      {"fin", 45},
        {"fra", 46},     {"gle", 47},     {"guj", 5},  {"hau", 48}, {"heb", 7},      {"hin", 6},      {"hrv", 49},
        {"hun", 50},     {"hye", 51},     {"ind", 52}, {"ita", 53}, {"jpn", 9},      {"kan", 10},     {"kas", 13},
        {"khm", 54},     {"kok", 11},     {"kor", 12}, {"mal", 16}, {"mar", 15},     {"mlt", 56},     {"mni", 17},
        {"mon", 55},     {"nep", 57},     {"ori", 18}, {"pol", 60}, {"por", 61},     {"pus", 59},     {"ron", 62},
        {"rus", 63},     {"san", 19},     {"sin", 21}, {"slk", 64}, {"snd", 20},     {"slv", 65},     {"spa", 42},
        {"sqi", 66},     {"srp", 67},     {"swe", 68}, {"syr", 22}, {"tam", 23},     {"tel", 24},     {"tha", 25},
        {"tur", 70},     {"urd", 26},     {"yid", 8},  {"zho", 28}, {"zho_CHN", 28}, {"zho_HKG", 28}, {"zho_MAC", 29},
        {"zho_SGP", 28}, {"zho_TWN", 29},
    };
    for (const auto& entry : entries)
        m_codes.Put(entry.key, entry.code);
}

int32_t TLanguageMap::LayoutLanguageCode(const icu::Locale& locale) const
{
    std::string key = locale.getISO3Language();
    const std::string country = locale.getISO3Country();
    // Only Chinese is keyed by country: zh_TW gives "zho_TWN" and 29, de_AT gives "deu" and 38. A
    // Chinese locale with an unlisted country gives 0, without falling back to "zho".
    if (key == "zho" && !country.empty())
        key += "_" + country;
    return m_codes.Find(key, 0);
}

const TLanguageMap& language_map()
{
    static const TLanguageMap map;
    return map;
}

const icu::Locale& current_layout_locale()
{
    const icu::Locale* locale = library_locale();
    return locale != nullptr ? *locale : icu::Locale::getDefault();
}

// ---------------------------------------------------------------------------
// Shaping

void TShapedGlyphs::Clear()
{
    // All five lists empty together, pens too, so pens[0] may be read only after a check that
    // there are glyphs.
    glyphs.clear();
    charIndices.clear();
    positions.clear();
    pens.clear();
    advances.clear();
}

int shape_text(const uwstring& text, int32_t start, int32_t count, TPRTFontInstance* font, int32_t script,
               const icu::Locale& locale, bool rightToLeft, TShapedGlyphs& out)
{
    out.Clear();
    const int32_t length = text.length();
    // The length is compared by subtraction, as start + count could overflow; start is known to be
    // within the text by then.
    if (font == nullptr || font->GetFont() == nullptr || start < 0 || count < 0 || start > length ||
        count > length - start)
        return kShapeBadArgument;
    if (count > kMaxShapedLength)
        return kShapeTooLong;
    // Keeps the rule of count + 1 entries for an empty range. The entries are cleared again once
    // real glyphs are at hand.
    out.positions.push_back(TGlyphPosition());
    out.pens.push_back(0.0f);
    if (count == 0)
        return kShapeOk;
    hb_font_t* hbFont = font->GetShapingFont();
    THbBuffer holder;
    hb_buffer_t* buffer = holder.buffer;
    if (hbFont == nullptr || !hb_buffer_allocation_successful(buffer))
        return kShapeNoMemory;
    // The whole text goes in as context, so that joining and reordering see
    // the characters on both sides of the run.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.getBuffer()), length,
                        static_cast<unsigned>(start), count);
    // Direction, script and language must be set before hb_shape, which picks the font's features
    // by them.
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, hb_script_of(script));
    hb_buffer_set_language(buffer, hb_language_of(locale));
    hb_shape(hbFont, buffer, nullptr, 0);
    // Shaping can grow the buffer, so an allocation may fail after the first check.
    if (!hb_buffer_allocation_successful(buffer))
        return kShapeNoMemory;

    unsigned n = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* glyphPositions = hb_buffer_get_glyph_positions(buffer, nullptr);
    // Points per font unit: at size 12 and 2048 units per em an advance of 1024 becomes 6 points.
    const double scale = static_cast<double>(font->GetSize()) / font->ShapingUnitsPerEm();
    out.glyphs.reserve(n);
    out.charIndices.reserve(n);
    out.advances.reserve(n);
    out.positions.clear();
    out.pens.clear();
    // The pen adds up in whole font units and is scaled only on output, so rounding errors do not
    // build up along the run.
    int64_t penX = 0, penY = 0;
    for (unsigned i = 0; i < n; ++i) {
        const hb_glyph_info_t& info = infos[i];
        const hb_glyph_position_t& p = glyphPositions[i];
        // Glyph ids travel as 16-bit units, in GetGlyphs too; a larger id becomes glyph 0.
        out.glyphs.push_back(static_cast<uint16_t>(info.codepoint > 0xFFFF ? 0 : info.codepoint));
        // Clusters count from the start of the whole text, since all of it was added to the
        // buffer, so no start is added here.
        out.charIndices.push_back(static_cast<int32_t>(info.cluster));
        out.pens.push_back(static_cast<float>(penX * scale));
        // HarfBuzz measures y upwards; the drivers take it downwards.
        out.positions.push_back(TGlyphPosition{static_cast<float>((penX + p.x_offset) * scale),
                                               static_cast<float>((penY - p.y_offset) * scale)});
        out.advances.push_back(static_cast<float>(p.x_advance * scale));
        penX += p.x_advance;
        penY -= p.y_advance;
    }
    // The closing entry of both lists is the pen after the last glyph, so pens[n] is the width of
    // the run.
    out.pens.push_back(static_cast<float>(penX * scale));
    out.positions.push_back(TGlyphPosition{static_cast<float>(penX * scale), static_cast<float>(penY * scale)});
    return kShapeOk;
}

void TShapedRun::Shape(const uwstring& text, int32_t start, int32_t count, TPRTFontInstance* font, int32_t flags,
                       int& status)
{
    m_text = text;
    m_font = font;
    m_flags = flags;
    m_glyphs.Clear();
    int32_t script = USCRIPT_COMMON;
    // shape_text makes the same range test, but ScriptRun reads the characters before that call.
    if (start >= 0 && count > 0 && start <= m_text.length() && count <= m_text.length() - start) {
        ScriptRun runs(m_text.getBuffer(), start, start + count);
        if (runs.next())
            script = runs.getScriptCode();
    }
    const int result = shape_text(m_text, start, count, font, script, current_layout_locale(), (flags & 1) != 0,
                                  m_glyphs);
    // Clearing also removes the single pen that shape_text leaves after a memory failure. An
    // earlier failure in status is kept, though the run is still shaped.
    if (result != kShapeOk) {
        m_glyphs.Clear();
        if (status == kShapeOk)
            status = result;
    }
}

void TShapedRun::GetGlyphs(uwstring& glyphs, TList<int>& charIndices, TGlyphPositionList& positions) const
{
    glyphs.remove();
    charIndices.Clear();
    positions.Clear();
    const int32_t n = m_glyphs.Count();
    if (n == 0)
        return;
    // From the pen where the run starts: a first glyph with an offset of its
    // own (a mark at the visual start of a right-to-left run) keeps it.
    const float firstX = m_glyphs.pens[0];
    // The final pen entry of positions is not passed on, so the three results have equal lengths.
    for (int32_t i = 0; i < n; ++i) {
        glyphs.append(static_cast<char16_t>(m_glyphs.glyphs[static_cast<size_t>(i)]));
        charIndices.Add(m_glyphs.charIndices[static_cast<size_t>(i)]);
        const TGlyphPosition& p = m_glyphs.positions[static_cast<size_t>(i)];
        positions.Add(TGlyphPosition{p.x - firstX, p.y});
    }
}
