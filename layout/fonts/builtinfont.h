// The 14 standard fonts that every PDF viewer and PostScript printer has:
// Helvetica, Times and Courier in four styles each, Symbol and ZapfDingbats.
// Their metrics are compiled in; they are never embedded.
#ifndef OVL_FONTS_BUILTINFONT_H
#define OVL_FONTS_BUILTINFONT_H

#include <cstdint>
#include <string>

#include "fonts/basefont.h"

// One row of the built-in font table, in the order the fonts are built.
struct TBuiltInFontInfo {
    const char* postScriptName;
    const char* familyName;
    int weight;
    bool italic;
    const char* encoding;  // "WinAnsiEncoding", or "" for Symbol and ZapfDingbats
    int16_t ascender;
    int16_t capHeight;
    int16_t descender;
};

constexpr int kBuiltInFontCount = 14;
const TBuiltInFontInfo& builtin_font_info(int row);

class TPRT_BuiltInFont : public TPRT_BaseFont {
public:
    TPRT_BuiltInFont(int row, std::string postScriptName, std::string familyName, std::string encoding, bool italic,
                     int weight);
    // The font of a row of the built-in table.
    explicit TPRT_BuiltInFont(int row);
    ~TPRT_BuiltInFont() override = default;

    // widths[code modulo 256]; character and glyph name are not used.
    int GetCharMetrics(int code, int character, const std::string& glyphName) override;
    int GetMetric(int kind, double size) override;
    // As the base measures it, without making the list of widths.
    int MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count) override
    {
        return IsWinAnsiMode() ? MeasureWinAnsi(text, firstMissing, count, nullptr)
                               : TPRT_BaseFont::MeasureSupportedPrefix(text, firstMissing, count);
    }
    int GetWeight() override { return m_weight; }
    bool IsItalic() override { return m_italic; }
    std::string GetEncodingName() override { return m_encodingName; }

    int GetRow() const { return m_row; }
    const std::string& GetEncoding() const { return m_encoding; }

private:
    int m_row;
    int16_t m_ascender;
    int16_t m_capHeight;
    int16_t m_descender;
    int16_t m_lineGap;
    std::string m_encoding;
    // NormalizeEncodingName of it, asked for every text.
    std::string m_encodingName;
    int m_weight;
    bool m_italic;
    int32_t m_builtinWidths[256];
};

#endif
