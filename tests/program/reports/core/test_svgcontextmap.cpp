// What lies under a point of a drawn page: SVG regions, groups, their
// cursors, titles and meta information, built from the page's records.

#include "program/reports/reporttestenv.h"

#include "reports/pgxview.h"
#include "reports/svgcontextmap.h"

#include <QPainter>

namespace {

QPainterPath Square(double x, double y, double size)
{
    QPainterPath p;
    p.addRect(x, y, size, size);
    return p;
}

TSVGMetaInfo Meta(const char* id, const char* title = "", std::uint8_t cursor = svgcrInherited)
{
    TSVGMetaInfo m;
    m.FId = QString::fromUtf8(id);
    m.FTitle = QString::fromUtf8(title);
    m.FCursor = cursor;
    return m;
}

} // namespace

TEST(SvgContextMap, HitsCursorsTitlesAndMetaInfo)
{
    TSVGContextMap map;
    map.PushGroup(Meta("outer", "", svgcrPointer));
    map.PushGroup(Meta("inner"));
    map.PushPath(Square(0, 0, 10), Meta("first", "First"));
    map.PushPath(Square(5, 5, 10), Meta("second"));
    map.PopGroup();
    map.PopGroup();
    map.PopGroup(); // an extra end stays at the root

    // Overlap: the path pushed last wins; its cursor comes from the nearest
    // group that has one; the title from the nearest that has one.
    ASSERT_NE(map.HitTest({7, 7}), nullptr);
    EXPECT_EQ(map.HitTest({7, 7})->FMetaInfo.FId, "second");
    EXPECT_EQ(map.HitTest({2, 2})->FMetaInfo.FId, "first");
    EXPECT_EQ(map.GetCursorAtPoint({7, 7}), -21);
    EXPECT_EQ(map.GetTitleAtPoint({2, 2}), "First");
    EXPECT_EQ(map.GetTitleAtPoint({7, 7}), "");
    const TSVGMetaInfo meta = map.GetMetaInfoAtPoint({2, 2});
    EXPECT_EQ(meta.FId, "first");
    EXPECT_EQ(meta.FTitle, "First");
    EXPECT_EQ(meta.FCursor, svgcrPointer);

    // Outside everything: the empty answers.
    EXPECT_EQ(map.HitTest({50, 50}), nullptr);
    EXPECT_EQ(map.GetCursorAtPoint({50, 50}), 0);
    EXPECT_EQ(map.GetMetaInfoAtPoint({50, 50}).FId, "");

    // Meta information right after a group start names the group; right
    // after a path it replaces the path's.
    map.PushGroup(Meta(""));
    map.ApplyMetaInfo(Meta("group", "Group"));
    map.PushPath(Square(20, 20, 5), Meta("p", "", svgcrHelp));
    map.ApplyMetaInfo(Meta("renamed"));
    map.PopGroup();
    EXPECT_EQ(map.HitTest({22, 22})->FMetaInfo.FId, "renamed");
    EXPECT_EQ(map.GetCursorAtPoint({22, 22}), 0); // the whole record was replaced
    EXPECT_EQ(map.GetTitleAtPoint({22, 22}), "Group");

    map.Clear();
    EXPECT_EQ(map.HitTest({2, 2}), nullptr);
    map.PushPath(Square(0, 0, 1), Meta("root"));
    EXPECT_EQ(map.HitTest({0.5, 0.5})->FParent, map.CurrentGroup());
}

TEST(SvgContextMap, EventScriptsLoseTheirQuotes)
{
    TSVGMetaInfo m;
    m.ParseEvents("onclick=\"show(\\sA\\s)\"\nother=\"x\"\nonmouseover=\"hover()\"");
    EXPECT_EQ(m.FOnClick, "show(\"A\")");
    EXPECT_EQ(m.FOnMouseOver, "hover()");
    EXPECT_EQ(m.FOnMouseDown, "");
}

TEST(SvgContextMap, FilledWhileAPageIsDrawn)
{
    TPgxView view(nullptr);
    ASSERT_TRUE(view.SetPgxData(
        QStringLiteral("PF 200000 200000\nNP\nSVGbg 4 \"\"\nSVGbp 0 0 \"\"\nDPb\nDPm 0 0\nDPl 100000 0\n"
                       "DPl 100000 100000\nDPl 0 100000\nDPz\nDPf 1 0 0 0 0 0 400\nSVGep\n"
                       "MI \"sq\" \"Square\" \"\"\nSVGeg\nEP")
            .split(u'\n')))
        << view.ErrorText().toStdString();
    QImage image(200, 200, QImage::Format_RGB32);
    QPainter g(&image);
    TSVGContextMap map;
    view.OutputPage(g, 0, 200, false, &map);
    EXPECT_EQ(map.GetTitleAtPoint({50, 50}), "Square");
    EXPECT_EQ(map.GetCursorAtPoint({50, 50}), -21);
    EXPECT_EQ(map.GetMetaInfoAtPoint({50, 50}).FId, "sq");
    EXPECT_EQ(map.HitTest({150, 150}), nullptr);
    // A view without a map collects nothing and draws the same.
    view.OutputPage(g, 0, 200);
}
