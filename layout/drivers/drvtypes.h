// Small value types of the output driver interface.
#ifndef OVL_DRIVERS_DRVTYPES_H
#define OVL_DRIVERS_DRVTYPES_H

#include <cstdint>

#include "core/containers.h"
#include "fonts/glyphposition.h"

// A point on the page in thousandths of a point, y downwards.
struct TPRTPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TPRTPoint& o) const { return x == o.x && y == o.y; }
};
using TPRTPointList = TList<TPRTPoint>;

// The natural size of an image (getimagesize); 0, 0 when it is unknown.
struct TPRTImageSize {
    int width = 0;
    int height = 0;
};

// A rectangle as left, top, right, bottom.
struct TPRTRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

#endif
