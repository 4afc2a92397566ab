// Where a shaped glyph sits: what the shaper produces and the output drivers
// draw glyph runs with.
#ifndef OVL_FONTS_GLYPHPOSITION_H
#define OVL_FONTS_GLYPHPOSITION_H

#include "core/containers.h"

// Where a shaped glyph sits, in points; x relative to the first glyph.
struct TGlyphPosition {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const TGlyphPosition& o) const { return x == o.x && y == o.y; }
};
using TGlyphPositionList = TList<TGlyphPosition>;

#endif
