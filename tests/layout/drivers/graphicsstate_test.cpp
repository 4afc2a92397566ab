// The graphics state as the drivers' change filter and the layout's measure.
#include <gtest/gtest.h>

#include "drivers/graphicsstate.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/svgtypes.h"
#include "fonts/fontregistry.h"

namespace {

TEST(GraphicsState, NewStateReportsChangesAgainstItsDefaults)
{
    // Each setter returns whether the value differs from the one held, which is what lets a driver
    // leave out repeated settings. A new state holds black text, cap 0, join 0 and miter limit 4,
    // but no fill or line colour, so even a black fill is a change.
    TPRT_GraphicsState s;
    EXPECT_FALSE(s.SetTextColor(0, 0));  // black already
    EXPECT_TRUE(s.SetFillColor(0, 0));   // no fill colour yet
    EXPECT_TRUE(s.SetLineColor(1, 1, 2, 3));
    EXPECT_FALSE(s.SetLineCap(0));
    EXPECT_FALSE(s.SetLineJoin(0));
    EXPECT_FALSE(s.SetMiterLimit(4.0));
    EXPECT_TRUE(s.SetMiterLimit(10.0));
    EXPECT_EQ(s.GetSelectedFont(), nullptr);
    EXPECT_EQ(s.GetFontSize(), 0.0);
}

TEST(GraphicsState, ColourEqualityFollowsTheKind)
{
    TPRT_GraphicsState s;
    EXPECT_TRUE(s.SetFillColor(1, 10, 20, 30, 1));
    EXPECT_FALSE(s.SetFillColor(1, 10, 20, 30, 99));  // RGB ignores the fourth
    // The same numbers under another kind are a change, because the kind is compared as well.
    EXPECT_TRUE(s.SetFillColor(2, 10, 20, 30, 1));
    EXPECT_TRUE(s.SetFillColor(2, 10, 20, 30, 2));  // CMYK does not
    EXPECT_TRUE(s.SetFillColor(0, 10, 7));
    EXPECT_FALSE(s.SetFillColor(0, 10, 8));  // gray compares one
    EXPECT_TRUE(s.SetFillColor(5, 10));
    EXPECT_TRUE(s.SetFillColor(5, 10));  // unknown kinds never equal
    EXPECT_EQ(s.GetLineColor(), nullptr);
    // The 0 to 255 components are written as fractions, so 255 becomes 1.000. The text colour
    // below is still the default black, in its gray form.
    s.SetLineColor(1, 255, 0, 0);
    EXPECT_EQ(s.GetLineColor()->Serialize(), "1.000 0.000 0.000 RG");
    EXPECT_EQ(s.GetTextColor()->Serialize(), "0.000 g");
}

TEST(GraphicsState, FillPatternGoesOnlyWhenTheFillColourChanges)
{
    TPRT_GraphicsState s;
    TPDFPattern pattern(nullptr, "P1", 2, TSVGLinearGradient());
    s.SetFillColor(0, 128);
    // The pattern lies over the fill colour 128. Setting 128 again changes nothing and keeps the
    // pattern; 129 is a real change and drops it.
    EXPECT_TRUE(s.SetFillPattern(&pattern));
    EXPECT_FALSE(s.SetFillColor(0, 128));
    EXPECT_EQ(s.GetFillPattern(), &pattern);
    EXPECT_TRUE(s.SetFillColor(0, 129));
    EXPECT_EQ(s.GetFillPattern(), nullptr);
}

TEST(GraphicsState, ClipRectangleAndPolygonExcludeEachOther)
{
    TPRT_GraphicsState s;
    TPRTPointList polygon;
    polygon.Add({1, 2});
    polygon.Add({3, 4});
    EXPECT_TRUE(s.SetClipPolygon(polygon));
    // The arguments are left, top, width and height, but the rectangle keeps its edges: right is
    // 10 + 30 = 40 and bottom is 20 + 40 = 60. Setting it discards the polygon, which is why the
    // polygon is set again further down.
    EXPECT_TRUE(s.SetClipRect(10, 20, 30, 40));
    EXPECT_EQ(s.GetClipPolygon(), nullptr);
    const TPRTRect* r = s.GetClipRect();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->left, 10);
    EXPECT_EQ(r->top, 20);
    EXPECT_EQ(r->right, 40);
    EXPECT_EQ(r->bottom, 60);
    EXPECT_TRUE(s.ClearClipRect());
    EXPECT_FALSE(s.ClearClipRect());
    s.SetClipPolygon(polygon);
    ASSERT_NE(s.GetClipPolygon(), nullptr);
    EXPECT_EQ((*s.GetClipPolygon())[1], (TPRTPoint{3, 4}));
    EXPECT_TRUE(s.ClearClipPolygon());
    EXPECT_FALSE(s.ClearClipPolygon());
    // Document geometry near the int range saturates instead of wrapping.
    s.SetClipRect(INT32_MAX - 5, 0, 100, 10);
    // The plain sum would pass INT32_MAX by 95.
    EXPECT_EQ(s.GetClipRect()->right, INT32_MAX);
}

TEST(GraphicsState, WithoutAFontMeasuringGivesZeroes)
{
    TPRT_GraphicsState s;
    TList<int> positions;
    // The list starts with an entry so that the count of 0 below proves it was emptied.
    positions.Add(7);
    TTextFragmentList fragments;
    EXPECT_EQ(s.GetTextWidth(uwstring(u"abc")), 0);
    EXPECT_EQ(s.GetFontMetric(0), 0);
    EXPECT_EQ(s.GetLineHeightFactor(), 12.0);
    EXPECT_EQ(s.GetCharPositions(uwstring(u"ab"), positions, 0), 0);
    EXPECT_EQ(positions.Count(), 0);
    EXPECT_EQ(s.GetFontEncoding(), "");
    EXPECT_EQ(s.EncodeText(nullptr, uwstring(u"a")), "");
    EXPECT_EQ(s.SplitTextByFont(uwstring(u"a"), fragments), 0);
}

TEST(GraphicsState, MeasuresWithTheSelectedFontAndEncodesWithTheCurrentOne)
{
    TPRTFontInfo registry;
    TPRT_BaseFont* helvetica = registry.FindFont("Helvetica", 400, false);
    TPRT_BaseFont* courier = registry.FindFont("Courier", 400, false);
    TPRT_GraphicsState s;
    // SelectFont sets both the selected and the current font. The family name stays the one asked
    // for, "Arial", although the font behind it is Helvetica.
    s.SelectFont(helvetica, "Arial", 400, false, 10.0);
    EXPECT_EQ(s.GetFamilyName(), "Arial");
    EXPECT_EQ(s.GetCurrentFont(), helvetica);
    // Hello in Helvetica: 2278 thousandths of an em.
    EXPECT_EQ(s.GetTextWidth(uwstring(u"Hello")), 22780);
    EXPECT_EQ(s.GetFontMetric(0), 9250);
    EXPECT_EQ(s.GetLineHeightFactor(), 1.2);
    EXPECT_EQ(s.GetFontEncoding(), "Cp1252");

    // Only the current font changes here; measuring keeps to the selected one.
    s.SetCurrentFont(courier, 10.0);
    EXPECT_EQ(s.GetSelectedFont(), helvetica);
    EXPECT_EQ(s.GetTextWidth(uwstring(u"Hello")), 22780);  // still Helvetica
    EXPECT_EQ(s.GetCurrentFont(), courier);

    // Positions: cumulative, scaled from start on; earlier ones stay in em units.
    TList<int> positions;
    // H is 722 wide and e 556, so the cumulative list is 722, 1278 in em units. Scaling by 10 from
    // index 1 leaves 722 and gives 12780. Each call refills the list; a start of 2, past the last
    // character, scales nothing and returns 0.
    EXPECT_EQ(s.GetCharPositions(uwstring(u"He"), positions, 1), 12780);
    ASSERT_EQ(positions.Count(), 2);
    EXPECT_EQ(positions[0], 722);
    EXPECT_EQ(positions[1], 12780);
    EXPECT_EQ(s.GetCharPositions(uwstring(u"He"), positions, 0), 12780);
    EXPECT_EQ(positions[0], 7220);
    EXPECT_EQ(s.GetCharPositions(uwstring(u"He"), positions, 2), 0);
    EXPECT_EQ(positions[1], 1278);  // unscaled cumulative list left in place

    TTextFragmentList fragments;
    // One font covers the whole text, so there is one fragment and the sum equals the plain text
    // width.
    EXPECT_EQ(s.SplitTextByFont(uwstring(u"Hello"), fragments), 22780);
    ASSERT_EQ(fragments.size(), 1u);
    EXPECT_EQ(fragments[0]->font, helvetica);
}

}  // namespace
