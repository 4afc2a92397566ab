/*
 * Serves the standard fonts from compiled-in tables, so no font file is read. The constructor
 * copies one row's vertical metrics and 256 widths into the object, then has the base class build
 * its code tables from them. After that, metric queries are answered from these copies, scaled by
 * the size asked for.
 */
#include "fonts/builtinfont.h"

#include "fonts/fontdata.h"

namespace {

// Vertical metrics in thousandths of an em.
const TBuiltInFontInfo kBuiltInFonts[kBuiltInFontCount] = {
    {"Helvetica", "Helvetica", 400, false, "WinAnsiEncoding", 718, 718, -207},
    {"Helvetica-Bold", "Helvetica", 700, false, "WinAnsiEncoding", 718, 718, -207},
    {"Helvetica-Oblique", "Helvetica", 400, true, "WinAnsiEncoding", 718, 718, -207},
    {"Helvetica-BoldOblique", "Helvetica", 700, true, "WinAnsiEncoding", 718, 718, -207},
    {"Times-Roman", "Times", 400, false, "WinAnsiEncoding", 683, 662, -217},
    {"Times-Bold", "Times", 700, false, "WinAnsiEncoding", 676, 676, -205},
    {"Times-Italic", "Times", 400, true, "WinAnsiEncoding", 683, 653, -205},
    {"Times-BoldItalic", "Times", 700, true, "WinAnsiEncoding", 699, 669, -205},
    {"Courier", "Courier", 400, false, "WinAnsiEncoding", 629, 562, -157},
    {"Courier-Bold", "Courier", 700, false, "WinAnsiEncoding", 626, 562, -142},
    {"Courier-Oblique", "Courier", 400, true, "WinAnsiEncoding", 629, 562, -157},
    {"Courier-BoldOblique", "Courier", 700, true, "WinAnsiEncoding", 626, 562, -142},
    {"Symbol", "Symbol", 400, false, "", 718, 718, -207},
    {"ZapfDingbats", "ZapfDingbats", 400, false, "", 718, 718, -207},
};

}  // namespace

const TBuiltInFontInfo& builtin_font_info(int row)
{
    // An index outside the table falls back to row 0, Helvetica. The constructor applies the same
    // rule to its own row, so names, metrics and widths come from the same row.
    if (row < 0 || row >= kBuiltInFontCount)
        row = 0;
    return kBuiltInFonts[row];
}

TPRT_BuiltInFont::TPRT_BuiltInFont(int row)
    : TPRT_BuiltInFont(row, builtin_font_info(row).postScriptName, builtin_font_info(row).familyName,
                       builtin_font_info(row).encoding, builtin_font_info(row).italic, builtin_font_info(row).weight)
{
}

TPRT_BuiltInFont::TPRT_BuiltInFont(int row, std::string postScriptName, std::string familyName, std::string encoding,
                                   bool italic, int weight)
    : m_row(row < 0 || row >= kBuiltInFontCount ? 0 : row), m_encoding(std::move(encoding)),
      m_encodingName(NormalizeEncodingName(m_encoding)), m_weight(weight), m_italic(italic)
{
    m_fontKind = kind8Bit;
    m_symbol = false;
    // Sends MeasureSupportedPrefix down the Windows-1252 path, for Symbol and ZapfDingbats too.
    m_winAnsi = true;
    m_embedded = false;
    m_subset = false;
    m_postScriptName = std::move(postScriptName);
    m_familyName = std::move(familyName);
    const TBuiltInFontInfo& info = kBuiltInFonts[m_row];
    m_ascender = info.ascender;
    m_capHeight = info.capHeight;
    m_descender = info.descender;
    // 1.2 times ascender plus the negative descender, rounded by the added 5: Helvetica gives (511
    // * 12 + 5) / 10 = 613.
    m_lineGap = static_cast<int16_t>(((m_ascender + m_descender) * 12 + 5) / 10);
    for (int i = 0; i < 256; ++i)
        m_builtinWidths[i] = g_builtin_widths[m_row][i];
    // Comes last, so that the widths, encoding name and flags are set for any override of this
    // class it calls.
    BuildWidthTable();
}

int TPRT_BuiltInFont::GetCharMetrics(int code, int character, const std::string& glyphName)
{
    return m_builtinWidths[code & 0xFF];
}

int TPRT_BuiltInFont::GetMetric(int kind, double size)
{
    double value;
    switch (kind) {
    // The descender counts by its absolute value, so Helvetica gives 718 + 207 = 925, and 11100
    // thousandths of a point at size 12.
    case 0: value = m_ascender + (m_descender < 0 ? -m_descender : m_descender); break;
    case 1:
    case 9: value = m_ascender; break;
    case 2: value = m_capHeight; break;
    case 3:
    case 10: value = m_descender; break;
    case 11: value = m_lineGap; break;
    case 13: value = -100; break;
    case 14: value = 50; break;
    default: return 0;  // 4 (italic angle) and the bounding box kinds
    }
    return round_half_away(value * size);
}
