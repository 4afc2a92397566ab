// Helpers shared by the drawing of areas (areadraw.cpp, arearender.cpp).
#ifndef OVL_FORMATTING_AREADRAW_H
#define OVL_FORMATTING_AREADRAW_H

#include <string>

class TPRTOutputDriver;
class TPRTRenderer;
struct TPRTFontRecord;

namespace areadraw {

// The renderer's driver, or null (also for a null renderer).
TPRTOutputDriver* driver_of(TPRTRenderer* renderer);

// The driver's font-by-name operation with the record's family, weight,
// italic and size and the encoding of that font in the renderer's graphics
// state (the font is selected there first, so the encoding is its own).
void set_driver_font(TPRTRenderer* renderer, const TPRTFontRecord& font);

// Text colour from a colour code: "R" the text-colour operation (black when
// the code is short), "G" the text-gray operation (0 without the byte), any
// other code text gray 0.
void set_text_color(TPRTOutputDriver* driver, const std::string& code);

// The underline of a text or space of the given size (points): offset below
// the baseline and line width in millipoints, rounded half away from zero.
int underline_offset(double size);
int underline_width(double size);

}  // namespace areadraw

#endif
