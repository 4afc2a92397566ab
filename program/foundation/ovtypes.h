#pragma once
// Small value types shared by the whole program, and checked integer
// arithmetic for coordinates.
//
// Integer rectangles come in two kinds: TXYWH is a position and a size (what
// room objects, labels and print areas hold), TRect its four edges. ToEdges
// and FromEdges convert between them.
//
// Coordinates never wrap: CheckedAdd/Sub/Mul and the float conversions raise
// EIntOverflow instead.

#include "foundation/ovexceptions.h"

#include <cmath>
#include <limits>

struct TPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TPoint&) const = default;
};

// Left, top, right and bottom edges.
struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TRect&) const = default;
};

// Top-left corner and size. Width and height may be negative where a
// rectangle was drawn from right to left or bottom to top (lines keep their
// direction that way).
struct TXYWH {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TXYWH&) const = default;
};

// Float point and rectangle (single precision, as the drawing layer uses).
struct TPointF {
    float X = 0;
    float Y = 0;
    bool operator==(const TPointF&) const = default;
};

struct TRectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    bool operator==(const TRectF&) const = default;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

inline int CheckedAdd(int a, int b)
{
    int r;
    if (__builtin_add_overflow(a, b, &r))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return r;
}

inline int CheckedSub(int a, int b)
{
    int r;
    if (__builtin_sub_overflow(a, b, &r))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return r;
}

inline int CheckedMul(int a, int b)
{
    int r;
    if (__builtin_mul_overflow(a, b, &r))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return r;
}

// Edges of a position and size; EIntOverflow where an edge leaves int.
inline TRect ToEdges(const TXYWH& r) { return {r.x, r.y, CheckedAdd(r.x, r.width), CheckedAdd(r.y, r.height)}; }

// Position and size of four edges; EIntOverflow where a size leaves int.
inline TXYWH FromEdges(const TRect& r)
{
    return {r.left, r.top, CheckedSub(r.right, r.left), CheckedSub(r.bottom, r.top)};
}

// Float to integer, truncating toward zero; EIntOverflow outside int.
inline int TruncToInt(double v)
{
    const double t = std::trunc(v);
    if (!(t >= static_cast<double>(std::numeric_limits<int>::min()) &&
          t <= static_cast<double>(std::numeric_limits<int>::max())))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return static_cast<int>(t);
}

// Float to integer, rounded half to even; EIntOverflow outside int.
inline int RoundToInt(double v)
{
    const double r = std::nearbyint(v); // the default rounding mode is to nearest, ties to even
    if (!(r >= static_cast<double>(std::numeric_limits<int>::min()) &&
          r <= static_cast<double>(std::numeric_limits<int>::max())))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return static_cast<int>(r);
}
