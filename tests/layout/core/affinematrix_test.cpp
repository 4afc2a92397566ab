#include <gtest/gtest.h>

#include <cmath>

#include "core/affinematrix.h"

namespace {

constexpr double kEps = 1e-12;

TEST(AffineMatrix, RotateByWholeDegrees)
{
    TAffineMatrix m;
    m.Rotate(90);
    EXPECT_NEAR(m.a, 0, kEps);
    EXPECT_DOUBLE_EQ(m.b, -1);
    EXPECT_DOUBLE_EQ(m.c, 1);
    EXPECT_NEAR(m.d, 0, kEps);
    EXPECT_EQ(m.rotation, 90);
    double x = 1, y = 0;
    m.TransformPoint(x, y);
    EXPECT_NEAR(x, 0, kEps);
    EXPECT_DOUBLE_EQ(y, -1);
    TAffineMatrix id;
    id.Rotate(0);
    EXPECT_TRUE(id.IsIdentity());
    id.rotation = 33;
    id.scale = 4;
    EXPECT_TRUE(id.IsIdentity());
}

TEST(AffineMatrix, MultiplyAppendsPreMultiplyPrepends)
{
    TAffineMatrix m;
    m.Scale(2, 2);
    TAffineMatrix post = m;
    post.Translate(10, 0);
    double x = 1, y = 1;
    post.TransformPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 12);
    EXPECT_DOUBLE_EQ(y, 2);
    EXPECT_DOUBLE_EQ(post.GetScale(), 2);

    TAffineMatrix pre = m;
    pre.PreMultiply(TAffineMatrix(1, 0, 0, 1, 10, 0));
    x = 1;
    y = 1;
    pre.TransformPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 22);
    EXPECT_DOUBLE_EQ(y, 2);

    // Composition agrees with applying the two one after the other.
    TAffineMatrix r;
    r.Rotate(30);
    TAffineMatrix s(1, 0.5, -0.25, 2, 3, -4);
    TAffineMatrix rs = r;
    rs.Multiply(s);
    double px = 3, py = -7, qx = 3, qy = -7;
    rs.TransformPoint(px, py);
    r.TransformPoint(qx, qy);
    s.TransformPoint(qx, qy);
    EXPECT_NEAR(px, qx, 1e-9);
    EXPECT_NEAR(py, qy, 1e-9);
}

TEST(AffineMatrix, RotationAboutAPoint)
{
    TAffineMatrix m;
    m.SetRotationAbout(M_PI / 2, 5, 5);
    double x = 5, y = 5;
    m.TransformPoint(x, y);
    EXPECT_NEAR(x, 5, kEps);
    EXPECT_NEAR(y, 5, kEps);
    x = 6;
    y = 5;
    m.TransformPoint(x, y);
    EXPECT_NEAR(x, 5, kEps);
    EXPECT_NEAR(y, 6, kEps);
}

TEST(AffineMatrix, IntegerPointsTruncateTowardZero)
{
    TAffineMatrix half(0.5, 0, 0, 0.5, 0, 0);
    int x = 1, y = 1;
    half.TransformPointInt(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = -3;
    y = 0;
    half.TransformPointInt(x, y);
    EXPECT_EQ(x, -1);
    TAffineMatrix huge(1e12, 0, 0, 1, 0, 0);
    x = 5;
    huge.TransformPointInt(x, y);
    EXPECT_EQ(x, INT32_MAX);
}

TEST(AffineMatrix, SetFromListAndSetters)
{
    TAffineMatrix m(1, 2, 3, 4, 5, 6);
    m.scale = 3;
    TList<double> five;
    for (double v : {9.0, 9.0, 9.0, 9.0, 9.0})
        five.Add(v);
    m.SetFromList(five);
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(m.f, 6);
    EXPECT_EQ(m.scale, 1);
    EXPECT_EQ(five.Count(), 0);
    TList<double> six;
    for (double v : {1.0, 0.0, 0.0, 1.0, 7.0, 8.0})
        six.Add(v);
    m.SetFromList(six);
    EXPECT_EQ(m.e, 7);
    m.SetScale(2, 3);
    EXPECT_EQ(m.scale, 2);
    EXPECT_EQ(m.d, 3);
    m.SetRotation(M_PI / 2);
    EXPECT_NEAR(m.b, 1, kEps);  // the opposite sense to Rotate
    m.SetTranslation(1, 2);
    EXPECT_EQ(m.e, 1);
    TAffineMatrix skew;
    skew.SkewX(M_PI / 4);
    EXPECT_NEAR(skew.c, 1, kEps);
}

}  // namespace
