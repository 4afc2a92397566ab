// Two-dimensional affine transformation: (x, y) maps to
// (a*x + c*y + e, b*x + d*y + f). Besides the coefficients it carries the
// rotation in whole degrees and a horizontal scale factor that the output
// drivers read. Multiply appends a transformation, PreMultiply prepends it.
#ifndef OVL_CORE_AFFINEMATRIX_H
#define OVL_CORE_AFFINEMATRIX_H

#include "core/containers.h"

class TAffineMatrix {
public:
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    int rotation = 0;
    double scale = 1;

    TAffineMatrix() = default;
    TAffineMatrix(double a_, double b_, double c_, double d_, double e_, double f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_)
    {
    }

    void Set(double a_, double b_, double c_, double d_, double e_, double f_);
    void Reset() { *this = TAffineMatrix(); }
    TAffineMatrix& Assign(const TAffineMatrix& other)
    {
        *this = other;
        return *this;
    }
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }

    // this followed by m: the new matrix maps p to m(this(p)).
    void Multiply(const TAffineMatrix& m);
    // m followed by this: the new matrix maps p to this(m(p)).
    void PreMultiply(const TAffineMatrix& m);

    void Translate(double tx, double ty);
    void Translate(int tx, int ty) { Translate(static_cast<double>(tx), static_cast<double>(ty)); }
    void Scale(double sx, double sy);
    void Rotate(int degrees);
    void RotateRadians(double angle);
    void SkewX(double angle);
    void SkewY(double angle);

    void SetTranslation(double x, double y)
    {
        e = x;
        f = y;
    }
    void SetScale(double sx, double sy);
    void SetRotation(double angle);
    void SetRotationAbout(double angle, double cx, double cy);
    // Takes over the list: at least six values set a..f; the scale becomes 1.
    void SetFromList(TList<double>& values);

    void TransformPoint(double& x, double& y) const;
    // Results truncated toward zero.
    void TransformPointInt(int& x, int& y) const;
    double GetScale() const { return scale; }
};

#endif
