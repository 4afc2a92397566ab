// Small value parsers shared by the upper-case attributes and the style
// properties of formatting objects. Keywords compare without regard to ASCII
// case; each parser answers with the code of the first match.
#ifndef OVL_FORMATTING_FOATTR_H
#define OVL_FORMATTING_FOATTR_H

#include <cstdint>
#include <string_view>

// "LEFT" 0, "RIGHT" 1, "CENTER" 2, "JUSTIFY" 3, "END" 6, "START" 5, "CENTERED" 2; else 0.
int32_t ParseAlign(std::string_view value);
// "ltr" 0, "rtl" 1; else 0.
int32_t ParseDirection(std::string_view value);
// "WRAP" 0, "ASIS-TRUNCATE" 1, "ASIS-OVERFLOW" 2, "TRUNCATE" 1, "OVERFLOW" 2; else 0.
int32_t ParseWrapOption(std::string_view value);
// "NORMAL" 0, "SUPPRESS" 1, "HIDDEN" 2; else 0.
int32_t ParseRenderType(std::string_view value);
// "SUPPRESS", "VIEW-ONLY", "FALSE", "0" -> 1 (the background is for viewing only); else 0.
int32_t ParseSuppressFlag(std::string_view value);
// "horizontal" 0, "vertical" 90, "bottom-up" 90, "top-down" 270; else the
// whole number of degrees (0 when it does not read).
int32_t ParseOrientation(std::string_view value);
// Exactly "A" 2, "R" 0, "RA" 1; else fallback.
int32_t ParsePositionMode(std::string_view value, int32_t fallback);
// A whole number: decimal, hexadecimal after "$", "X" or "x"; 0 when it does not read.
int32_t ParseWholeNumber(std::string_view value);

#endif
