/*
 * Builds up a two-dimensional affine transformation and applies it to points. Translate, Scale,
 * the Rotate methods and the skews each make a small matrix and append it through Multiply, so the
 * order of calls matters. The Set methods overwrite coefficients in place instead.
 */
#include "core/affinematrix.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr double kPi = 3.141592653589793;
}

void TAffineMatrix::Set(double a_, double b_, double c_, double d_, double e_, double f_)
{
    *this = TAffineMatrix(a_, b_, c_, d_, e_, f_);
}

void TAffineMatrix::Multiply(const TAffineMatrix& m)
{
    // The copy keeps the old coefficients: b still needs the old a after a has been overwritten.
    const TAffineMatrix t = *this;
    a = t.a * m.a + t.b * m.c;
    b = t.a * m.b + t.b * m.d;
    c = t.c * m.a + t.d * m.c;
    d = t.c * m.b + t.d * m.d;
    // The old offset passes through m first: an offset of 10 followed by a scale of 2 gives 20.
    e = t.e * m.a + t.f * m.c + m.e;
    f = t.e * m.b + t.f * m.d + m.f;
    scale = t.scale * m.scale;
    rotation = t.rotation + m.rotation;
}

void TAffineMatrix::PreMultiply(const TAffineMatrix& m)
{
    const TAffineMatrix t = *this;
    a = t.a * m.a + t.c * m.b;
    b = t.b * m.a + t.d * m.b;
    c = t.a * m.c + t.c * m.d;
    d = t.b * m.c + t.d * m.d;
    // Here m's offset passes through this matrix: with a = 2, c = 0 and e = 0, an m.e of 10 gives
    // 20.
    e = t.a * m.e + t.c * m.f + t.e;
    f = t.b * m.e + t.d * m.f + t.f;
    scale = t.scale * m.scale;
    rotation = t.rotation + m.rotation;
}

void TAffineMatrix::Translate(double tx, double ty) { Multiply(TAffineMatrix(1, 0, 0, 1, tx, ty)); }

void TAffineMatrix::Scale(double sx, double sy)
{
    TAffineMatrix m(sx, 0, 0, sy, 0, 0);
    // The constructor leaves scale at 1, so it is set here for Multiply to fold in.
    m.scale = sx;
    Multiply(m);
}

void TAffineMatrix::Rotate(int degrees)
{
    const double angle = degrees * kPi / 180;
    Multiply(TAffineMatrix(std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle), 0, 0));
    // The temporary matrix carries rotation 0, so the degrees are added here, without wrapping:
    // 270 then 180 gives 450.
    rotation += degrees;
}

void TAffineMatrix::RotateRadians(double angle)
{
    Multiply(TAffineMatrix(std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle), 0, 0));
}

void TAffineMatrix::SkewX(double angle) { Multiply(TAffineMatrix(1, 0, std::tan(angle), 1, 0, 0)); }

void TAffineMatrix::SkewY(double angle) { Multiply(TAffineMatrix(1, std::tan(angle), 0, 1, 0, 0)); }

void TAffineMatrix::SetScale(double sx, double sy)
{
    a = sx;
    d = sy;
    scale = sx;
}

void TAffineMatrix::SetRotation(double angle)
{
    a = std::cos(angle);
    b = std::sin(angle);
    c = -std::sin(angle);
    d = std::cos(angle);
}

void TAffineMatrix::SetRotationAbout(double angle, double cx, double cy)
{
    const double cs = std::cos(angle), sn = std::sin(angle);
    a = cs;
    b = sn;
    c = -sn;
    d = cs;
    // The offset keeps the centre fixed: a quarter turn about (10, 0) gives e = 10 and f = -10,
    // which map (10, 0) to itself.
    e = cx - cs * cx + sn * cy;
    f = cy - sn * cx - cs * cy;
}

void TAffineMatrix::SetFromList(TList<double>& values)
{
    // A shorter list leaves the coefficients alone, but the scale is still reset and the list
    // emptied.
    if (values.Count() >= 6) {
        a = values[0];
        b = values[1];
        c = values[2];
        d = values[3];
        e = values[4];
        f = values[5];
    }
    scale = 1;
    values.FreeItems();
}

void TAffineMatrix::TransformPoint(double& x, double& y) const
{
    const double nx = a * x + c * y + e;
    const double ny = b * x + d * y + f;
    x = nx;
    y = ny;
}

void TAffineMatrix::TransformPointInt(int& x, int& y) const
{
    double dx = x, dy = y;
    TransformPoint(dx, dy);
    // Truncation of a value outside the int range is undefined; clamp first.
    auto toInt = [](double v) {
        // Negated so that NaN, which fails every comparison, also lands here and becomes 0.
        if (!(v > -2147483648.0))
            return v != v ? 0 : INT32_MIN;
        if (v >= 2147483647.0)
            return INT32_MAX;
        return static_cast<int>(v);
    };
    x = toInt(dx);
    y = toInt(dy);
}
