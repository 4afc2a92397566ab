// Where a line may break: the break mask of a text by the line-breaking rules
// of the library's locale (ICU's line break iterator). One iterator is kept
// per locale, since making one means loading the locale's rules.
#ifndef OVL_FORMATTING_LINEBREAK_H
#define OVL_FORMATTING_LINEBREAK_H

#include <string>

#include "core/uwstring.h"

class TLineBreak {
public:
    // mask gets one byte per UTF-16 unit of text: ' ' where a line may break
    // after the unit, 'X' elsewhere. Returns the text's length, or -1 when
    // no line break iterator can be made (mask is all 'X', error says why).
    static int BuildMask(const uwstring& text, std::string& mask, std::string* error = nullptr);
};

#endif
