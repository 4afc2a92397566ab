/*
 * Answers what layout and HarfBuzz ask about one font at one size: the glyph for a character, its
 * advance, the line metrics and a shaping font. The constructor picks a character map from the
 * font's cmap table, while the advance tables and the HarfBuzz objects are set up on first use.
 * HarfBuzz calls back into the instance for glyph look-ups and advances, and into the base font
 * for raw tables. Mappers, metrics and blobs are views of the font's own bytes, so the font must
 * outlive the instance. Reads beyond a table give 0, which the callers treat as a missing glyph or
 * value.
 */
#include "fonts/fontinstance.h"

#include <hb.h>

#include "fonts/basefont.h"

namespace {

// The array of 5 accepts just four-letter literals with their closing zero. The first letter goes
// into the highest byte, so "cmap" gives 0x636D6170, the form HarfBuzz uses for its tags.
constexpr uint32_t tag_of(const char (&tag)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(tag[0])) << 24) |
        (static_cast<uint32_t>(static_cast<unsigned char>(tag[1])) << 16) |
        (static_cast<uint32_t>(static_cast<unsigned char>(tag[2])) << 8) |
        static_cast<uint32_t>(static_cast<unsigned char>(tag[3]));
}

// Big-endian reads that give 0 beyond the end of the bytes.
uint32_t be16(std::string_view data, uint64_t offset)
{
    // The offset is 64-bit so that a 32-bit offset taken from the file cannot wrap when 2 is
    // added.
    if (offset + 2 > data.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}

uint32_t be32(std::string_view data, uint64_t offset)
{
    if (offset + 4 > data.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
        (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The subtable at an offset of the cmap table, cut to the table's end.
std::string_view subtable_at(std::string_view cmap, uint32_t offset)
{
    // An offset at or past the end gives an empty view. Its format then reads as 0, and
    // CreateUnicodeMapper returns no mapper.
    if (offset >= cmap.size())
        return std::string_view();
    return cmap.substr(offset);
}

// --- HarfBuzz callbacks: the instance answers glyph look-ups and advances ---

hb_bool_t nominal_glyph(hb_font_t*, void* fontData, hb_codepoint_t unicode, hb_codepoint_t* glyph, void*)
{
    const int id = static_cast<const TPRTFontInstance*>(fontData)->mapCharToGlyph(unicode);
    *glyph = static_cast<hb_codepoint_t>(id);
    // Glyph 0 is the missing glyph, so it is reported to HarfBuzz as not found.
    return id != 0;
}

hb_position_t glyph_h_advance(hb_font_t* font, void* fontData, hb_codepoint_t glyph, void*)
{
    auto* instance = static_cast<TPRTFontInstance*>(fontData);
    // Ids above 0xFFFF are folded to 0xFFFF before the cast to int; GlyphAdvanceUnits rejects that
    // value and gives 0.
    const int64_t units = instance->GlyphAdvanceUnits(glyph > 0xFFFFu ? 0xFFFF : static_cast<int>(glyph));
    int xScale = 0, yScale = 0;
    hb_font_get_scale(font, &xScale, &yScale);
    const int upem = instance->ShapingUnitsPerEm();
    if (xScale == upem)
        return static_cast<hb_position_t>(units);
    // Used when the font's scale differs from its units per em: 1024 units at scale 1000 and 2048
    // units per em give 500. The product is formed in 64 bits, and ShapingUnitsPerEm avoids a zero
    // divisor.
    return static_cast<hb_position_t>(units * xScale / upem);
}

hb_font_funcs_t* instance_funcs()
{
    // Immutable and shared by every instance for the life of the library.
    static hb_font_funcs_t* funcs = [] {
        // The table holds functions alone. The instance reaches them as fontData, set by
        // GetShapingFont, which is why one table can serve every instance.
        hb_font_funcs_t* f = hb_font_funcs_create();
        hb_font_funcs_set_nominal_glyph_func(f, nominal_glyph, nullptr, nullptr);
        hb_font_funcs_set_glyph_h_advance_func(f, glyph_h_advance, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

hb_blob_t* reference_table(hb_face_t*, hb_tag_t tag, void* userData)
{
    // HarfBuzz passes tag 0 to ask for the whole font file. A null answer tells it to work table
    // by table.
    if (tag == 0)
        return nullptr;
    const std::string_view table = static_cast<TPRT_BaseFont*>(userData)->GetFontTable(tag);
    if (table.empty())
        return nullptr;
    // The bytes live in the font's file buffer as long as the font.
    return hb_blob_create(table.data(), static_cast<unsigned>(table.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Character maps

std::unique_ptr<CMAPMapper> CMAPMapper::CreateUnicodeMapper(std::string_view cmap)
{
    // The table count is at byte 2, and 8-byte records follow from byte 4: platform, encoding,
    // then a 32-bit offset from the start of the cmap table. A count larger than the table can
    // hold ends at the first record that does not fit.
    const uint32_t count = be16(cmap, 2);
    uint32_t offset310 = 0, offset31 = 0;
    bool found310 = false, found31 = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = 4 + static_cast<uint64_t>(i) * 8;
        if (record + 8 > cmap.size())
            break;
        const uint32_t platform = be16(cmap, record);
        const uint32_t encoding = be16(cmap, record + 2);
        if (platform != 3)
            continue;
        if (encoding == 10 && !found310) {
            found310 = true;
            offset310 = be32(cmap, record + 4);
        } else if (encoding == 1 && !found31) {
            found31 = true;
            offset31 = be32(cmap, record + 4);
        }
    }
    if (!found310 && !found31)
        return nullptr;
    // Encoding 10 of platform 3 covers all of Unicode and is preferred; encoding 1 stops at
    // 0xFFFF. Among duplicate records the first one counts.
    const std::string_view subtable = subtable_at(cmap, found310 ? offset310 : offset31);
    switch (be16(subtable, 0)) {
    case 4: return std::make_unique<CMAPFormat4Mapper>(subtable);
    case 12: return std::make_unique<CMAPGroupMapper>(subtable);
    default: return nullptr;
    }
}

CMAPFormat4Mapper::CMAPFormat4Mapper(std::string_view subtable) : m_table(subtable)
{
    // Only the segments whose four arrays lie inside the bytes take part.
    const uint32_t declared = be16(m_table, 6) / 2;
    // The field at byte 6 is twice the segment count. Each segment takes 8 bytes in four arrays,
    // beside 16 fixed bytes, so a view of 40 bytes allows at most 3 segments.
    const uint64_t fitting = m_table.size() > 16 ? (m_table.size() - 16) / 8 : 0;
    m_segCount = static_cast<uint32_t>(declared < fitting ? declared : fitting);
}

int CMAPFormat4Mapper::MapChar(uint32_t codePoint) const
{
    if (codePoint > 0xFFFF || m_segCount == 0)
        return 0;
    const uint64_t endCodes = 14;
    // Two padding bytes separate the end codes from the start codes. With 3 segments the arrays
    // begin at 14, 22, 28 and 34.
    const uint64_t startCodes = endCodes + 2ull * m_segCount + 2;
    const uint64_t idDeltas = startCodes + 2ull * m_segCount;
    const uint64_t idRangeOffsets = idDeltas + 2ull * m_segCount;
    // The last segment whose start code is not above the code point. The
    // table's own search fields are not trusted: a plain binary search over
    // the start codes finds the same segment in a well-formed table.
    uint32_t low = 0, high = m_segCount;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (be16(m_table, startCodes + 2ull * mid) <= codePoint)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == 0)
        return 0;
    const uint32_t segment = low - 1;
    // Segments may leave gaps, so a code point past the end of the segment found has no glyph.
    if (codePoint > be16(m_table, endCodes + 2ull * segment))
        return 0;
    const uint32_t start = be16(m_table, startCodes + 2ull * segment);
    const uint32_t delta = be16(m_table, idDeltas + 2ull * segment);
    const uint64_t rangeOffsetAt = idRangeOffsets + 2ull * segment;
    const uint32_t rangeOffset = be16(m_table, rangeOffsetAt);
    // The delta is added modulo 65536, which lets it act as a negative number: 0x41 + 0xFFE3 =
    // 0x10024, which is cut to glyph 0x24.
    if (rangeOffset == 0)
        return static_cast<int>((codePoint + delta) & 0xFFFF);
    // The range offset counts from its own entry in the array, not from the start of the subtable.
    // For a segment starting at 0x41, an offset of 8 and code point 0x43, the glyph is read 8 + 4
    // bytes after that entry.
    const uint64_t glyphAt = rangeOffsetAt + rangeOffset + 2ull * (codePoint - start);
    const uint32_t glyph = be16(m_table, glyphAt);
    // A stored 0 means no glyph and must be tested before the delta is added, which would turn it
    // into some other glyph.
    if (glyph == 0)
        return 0;
    return static_cast<int>((glyph + delta) & 0xFFFF);
}

CMAPGroupMapper::CMAPGroupMapper(std::string_view subtable) : m_table(subtable)
{
    const uint32_t declared = be32(m_table, 12);
    // Groups start at byte 16 and take 12 bytes each: first code point, last code point, first
    // glyph.
    const uint64_t fitting = m_table.size() > 16 ? (m_table.size() - 16) / 12 : 0;
    m_groupCount = static_cast<uint32_t>(declared < fitting ? declared : fitting);
}

int CMAPGroupMapper::MapChar(uint32_t codePoint) const
{
    uint32_t low = 0, high = m_groupCount;
    while (low < high) {
        // The search ends with low one past the last group whose start is not above the code
        // point; low 0 means that the code point lies before every group.
        const uint32_t mid = low + (high - low) / 2;
        if (be32(m_table, 16 + 12ull * mid) <= codePoint)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == 0)
        return 0;
    const uint64_t group = 16 + 12ull * (low - 1);
    const uint32_t start = be32(m_table, group);
    const uint32_t end = be32(m_table, group + 4);
    if (codePoint > end)
        return 0;
    // Glyphs run in step with code points: a group from 0x1F600 with first glyph 500 maps 0x1F602
    // to 502. The sum is 64-bit so that it cannot wrap back into the valid range.
    const uint64_t glyph = static_cast<uint64_t>(be32(m_table, group + 8)) + (codePoint - start);
    // Glyph ids are 16-bit: a group running beyond them maps to nothing.
    return glyph > 0xFFFF ? 0 : static_cast<int>(glyph);
}

// ---------------------------------------------------------------------------
// The instance

TPRTFontInstance::TPRTFontInstance(TPRT_BaseFont* font, float size, int& status) : m_font(font), m_size(size)
{
    // With no font the object still exists, and its methods answer with 0, an empty view or null,
    // so status is what tells the caller.
    if (!font) {
        status = 1;
        return;
    }
    status = 0;
    // The mapper stays null when the font has no usable map; mapCharToGlyph then gives 0 for every
    // character.
    m_mapper = CMAPMapper::CreateUnicodeMapper(font->GetFontTable(tag_of("cmap")));
}

TPRTFontInstance::~TPRTFontInstance()
{
    // Each call drops the reference held here; HarfBuzz accepts null, so an instance that was
    // never shaped needs no special case.
    hb_font_destroy(m_shapingFont);
    hb_font_destroy(m_parentFont);
    hb_face_destroy(m_face);
}

std::string_view TPRTFontInstance::getFontTable(uint32_t tag) const
{
    return m_font ? m_font->GetFontTable(tag) : std::string_view();
}

int TPRTFontInstance::getUnitsPerEM() const { return m_font ? m_font->GetUnitsPerEm() : 0; }

int TPRTFontInstance::mapCharToGlyph(uint32_t codePoint) const { return m_mapper ? m_mapper->MapChar(codePoint) : 0; }

void TPRTFontInstance::LoadMetrics() const
{
    if (m_metricsLoaded)
        return;
    // Set before the reads, so that a font lacking these tables is not asked again. The counts are
    // then 0, and every advance is 0.
    m_metricsLoaded = true;
    m_glyphCount = be16(getFontTable(tag_of("maxp")), 4);
    m_horizontalMetrics = be16(getFontTable(tag_of("hhea")), 34);
    m_hmtx = getFontTable(tag_of("hmtx"));
}

int TPRTFontInstance::GlyphAdvanceUnits(int glyph) const
{
    LoadMetrics();
    if (glyph < 0 || glyph > 0xFFFD || static_cast<uint32_t>(glyph) >= m_glyphCount || m_hmtx.empty() ||
        m_horizontalMetrics == 0)
        return 0;
    // Each hmtx entry is 4 bytes with the advance first. Glyphs past the last entry share its
    // advance: with 3 entries, glyph 10 uses entry 2, at byte 8.
    const uint32_t entry = static_cast<uint32_t>(glyph) < m_horizontalMetrics ? static_cast<uint32_t>(glyph)
                                                                              : m_horizontalMetrics - 1;
    return static_cast<int>(be16(m_hmtx, 4ull * entry));
}

void TPRTFontInstance::getGlyphAdvance(int glyph, float& x, float& y) const
{
    x = xUnitsToPoints(static_cast<float>(GlyphAdvanceUnits(glyph)));
    y = 0.0f;
}

float TPRTFontInstance::xUnitsToPoints(float units) const
{
    // At 12 pixels per em and 2048 units per em, 1024 units give 6. An unknown em size gives 0
    // instead of a division by zero.
    const int upem = getUnitsPerEM();
    return upem > 0 ? units * getXPixelsPerEm() / static_cast<float>(upem) : 0.0f;
}

int TPRTFontInstance::getAscent() const { return m_font ? m_font->GetMetric(1, m_size) : 0; }
// Descent is a distance below the baseline (positive), as line metrics take
// it; fonts give their descender negative.
int TPRTFontInstance::getDescent() const
{
    const int descender = m_font ? m_font->GetMetric(3, m_size) : 0;
    return descender < 0 ? -descender : descender;
}
int TPRTFontInstance::getLeading() const { return m_font ? m_font->GetMetric(11, m_size) : 0; }
int TPRTFontInstance::getLineHeight() const { return m_font ? m_font->GetMetric(0, m_size) : 0; }

int TPRTFontInstance::ShapingUnitsPerEm()
{
    const int upem = getUnitsPerEM();
    if (upem > 0)
        return upem;
    // A font without an em size of its own takes the one HarfBuzz finds for the face, or 1000
    // before a face exists.
    return m_face ? static_cast<int>(hb_face_get_upem(m_face)) : 1000;
}

hb_font_t* TPRTFontInstance::GetShapingFont()
{
    // Made once: a failed attempt is not repeated.
    if (m_shapingFont || !m_font || m_face)
        return m_shapingFont;
    // The face also marks that an attempt was made: once it is set, later calls return
    // m_shapingFont as it stands, even when that is null.
    m_face = hb_face_create_for_tables(reference_table, m_font, nullptr);
    const int upem = getUnitsPerEM();
    if (upem > 0)
        hb_face_set_upem(m_face, static_cast<unsigned>(upem));
    // The em size has to be set before this call, since HarfBuzz ignores changes to an immutable
    // face.
    hb_face_make_immutable(m_face);
    // The parent keeps HarfBuzz's own answers for everything this instance
    // does not answer itself (glyph extents, variation selectors, kerning).
    m_parentFont = hb_font_create(m_face);
    const int scale = ShapingUnitsPerEm();
    // The scale equals the em size, so shaping results come out in font units. It is set before
    // the sub-font is made, because the sub-font takes over its parent's scale at creation.
    hb_font_set_scale(m_parentFont, scale, scale);
    hb_font_t* font = hb_font_create_sub_font(m_parentFont);
    if (font == hb_font_get_empty())
        return nullptr;
    // HarfBuzz keeps this bare pointer to the instance, so the shaping font must not be used after
    // the instance is gone.
    hb_font_set_funcs(font, instance_funcs(), this, nullptr);
    m_shapingFont = font;
    return m_shapingFont;
}
