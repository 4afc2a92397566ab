// A registry font at one size, as the text shaping sees it: the font's own
// sfnt tables, its Unicode character map, advances from its horizontal
// metrics and its line metrics at the size. The font registry caches one per
// font and size; the PDF driver makes short-lived ones for the runs it shapes.
//
// Shaping runs over HarfBuzz: the face is built from the tables the font
// hands out (so a font file is read once, by the font), and HarfBuzz asks
// this instance for the glyph of a character and the advance of a glyph.
// Fonts without sfnt tables (the built-in fonts) map every character to
// glyph 0 and have no advances.
//
// Font tables are untrusted input: every read below is bounds-checked and a
// read past a table's end gives 0.
#ifndef OVL_FONTS_FONTINSTANCE_H
#define OVL_FONTS_FONTINSTANCE_H

#include <cstdint>
#include <memory>
#include <string_view>

class TPRT_BaseFont;
struct hb_font_t;
struct hb_face_t;

// Character to glyph through one Unicode subtable of a font's "cmap" table.
// The mapper keeps a view into the table; the font owns the bytes.
class CMAPMapper {
public:
    virtual ~CMAPMapper() = default;
    // The glyph of a code point; 0 when the subtable has none.
    virtual int MapChar(uint32_t codePoint) const = 0;
    // A mapper over the (3, 10) subtable, else the (3, 1) one, when it is of
    // format 4 or 12; null otherwise.
    static std::unique_ptr<CMAPMapper> CreateUnicodeMapper(std::string_view cmap);
};

// Segment map (format 4): the Basic Multilingual Plane only.
class CMAPFormat4Mapper : public CMAPMapper {
public:
    explicit CMAPFormat4Mapper(std::string_view subtable);
    int MapChar(uint32_t codePoint) const override;

private:
    std::string_view m_table;
    uint32_t m_segCount = 0;
};

// Segmented coverage (format 12): groups of consecutive codes and glyphs.
class CMAPGroupMapper : public CMAPMapper {
public:
    explicit CMAPGroupMapper(std::string_view subtable);
    int MapChar(uint32_t codePoint) const override;

private:
    std::string_view m_table;
    uint32_t m_groupCount = 0;
};

class TPRTFontInstance {
public:
    // status is 0 on success, 1 without a font.
    TPRTFontInstance(TPRT_BaseFont* font, float size, int& status);
    TPRTFontInstance(const TPRTFontInstance&) = delete;
    TPRTFontInstance& operator=(const TPRTFontInstance&) = delete;
    virtual ~TPRTFontInstance();

    TPRT_BaseFont* GetFont() const { return m_font; }
    float GetSize() const { return m_size; }

    // --- What the shaping asks of a font (names as the layout engine's) ---

    // The raw table; empty when the font has none.
    std::string_view getFontTable(uint32_t tag) const;
    int getUnitsPerEM() const;
    // 0 without a character map.
    int mapCharToGlyph(uint32_t codePoint) const;
    // Advance in points: (0, 0) for glyph ids above 0xFFFD, glyphs beyond
    // the font's glyph count and fonts without horizontal metrics.
    void getGlyphAdvance(int glyph, float& x, float& y) const;
    bool getGlyphPoint(int, int, float&, float&) const { return false; }
    float getXPixelsPerEm() const { return m_size; }
    float getYPixelsPerEm() const { return m_size; }
    float getScaleFactorX() const { return 1.0f; }
    float getScaleFactorY() const { return 1.0f; }
    // Font metrics at the size, millipoints (kinds 1, 3, 11 and 0); the
    // descent is given as a positive distance.
    int getAscent() const;
    int getDescent() const;
    int getLeading() const;
    int getLineHeight() const;
    // Font units to points at the size; 0 when the font has no units per em.
    float xUnitsToPoints(float units) const;

    // --- Shaping ---

    // The advance of a glyph in font units (the horizontal metrics entry),
    // 0 where getGlyphAdvance answers (0, 0).
    int GlyphAdvanceUnits(int glyph) const;
    // The HarfBuzz font over this instance (made on first use, owned; its
    // scale is the font's units per em, so shaping results are font units).
    // Null only when HarfBuzz cannot allocate.
    hb_font_t* GetShapingFont();
    // The units per em the shaping results are in (never 0).
    int ShapingUnitsPerEm();

private:
    void LoadMetrics() const;

    TPRT_BaseFont* m_font;
    float m_size;
    std::unique_ptr<CMAPMapper> m_mapper;

    // Read on the first advance request.
    mutable bool m_metricsLoaded = false;
    mutable std::string_view m_hmtx;
    mutable uint32_t m_glyphCount = 0;
    mutable uint32_t m_horizontalMetrics = 0;

    hb_face_t* m_face = nullptr;
    hb_font_t* m_parentFont = nullptr;
    hb_font_t* m_shapingFont = nullptr;
};

#endif
