// Compiled-in font and encoding data. The tables are generated once by
// tools/fontdata/mkfontdata.py from published metrics and glyph lists.
#ifndef OVL_FONTS_FONTDATA_H
#define OVL_FONTS_FONTDATA_H

#include <cstdint>

// Widths of the 14 built-in fonts in their build order, thousandths of an em,
// indexed by the code of each font's encoding (Cp1252 for the text fonts).
extern const uint16_t g_builtin_widths[14][256];

// The glyph list: parallel arrays sorted by glyph name.
extern const int g_glyph_list_count;
extern const uint16_t g_glyph_list_unicode[];
extern const char* const g_glyph_list_names[];

// 8-bit encodings, byte -> UTF-16 unit. WinAnsi and PDFDoc mark undefined
// codes with U+FFFD; Symbol and ZapfDingbats with 0.
extern const uint16_t g_winansi_table[256];
extern const uint16_t g_pdfdoc_table[256];
extern const uint16_t g_cp437_upper_table[128];  // codes 0x80-0xFF
extern const uint16_t g_symbol_table[256];
extern const uint16_t g_zapfdingbats_table[256];

#endif
