// The key under which the font registry knows a font.
#ifndef OVL_FONTS_FONTKEY_H
#define OVL_FONTS_FONTKEY_H

#include <string>
#include <string_view>

// The family name with ASCII letters upper-cased, "_ITALIC_" or "_NORMAL_",
// the weight in decimal; every blank of the key becomes "-".
// Times New Roman, 700, italic gives TIMES-NEW-ROMAN_ITALIC_700.
std::string MakeFontKey(std::string_view family, int weight, bool italic);

#endif
