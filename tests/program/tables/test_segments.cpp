// Table segments, tile sets of styles and the style manager.

#include "tablefakes.h"
#include "tabletestenv.h"

#include "foundation/imagelist.h"
#include "rooms/segment.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The segment read into the table (which owns it).
TTableSegment* readSegment(TOV_Table& table, const TXmlAttribs& a)
{
    // The pointer handed back is borrowed, so it is only good while the table lives. The check is
    // an EXPECT because gtest's fatal ASSERT forms need a function that returns void.
    TTableSegment* s = TTableSegment::CreateFromXML(&table, a);
    EXPECT_EQ(table.Segments().last(), s);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Styles and pictures

TEST(TableStyles, AStyleWithOneTileHasOneTileAndIsReadOnce)
{
    TablesEnv env(false);
    // Style name, underscore and tile suffix make up the file name, so this one picture is tile
    // ts_TL of style "x". No other tile is written, which is why the count below is exactly 1.
    const QString tile = env.program("images/tables/x_TL.png");
    TablesEnv::writePng(tile, 60, 40);

    TSegmentImageList* x = TableStyleManager().GetSegmentImages("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(LoadedTiles(x), 1);
    EXPECT_EQ(x->Image(ts_TL).size(), QSize(60, 40));
    // Reaches the other types by counting, which relies on the enumerators running without a gap
    // from ts_TR to ts_Custom. A type added after ts_Custom would not be covered.
    for (int t = ts_TR; t <= ts_Custom; ++t)
        EXPECT_TRUE(x->Image(t).isNull()) << t;

    // Kept: asked again (in any letter case) the same set, even though the
    // file has gone meanwhile.
    QFile::remove(tile);
    // With the file gone, reading the folder again would find 0 tiles. The same pointer and a
    // count that is still 1 show that the set was kept in memory.
    EXPECT_EQ(TableStyleManager().GetSegmentImages("X"), x);
    EXPECT_EQ(LoadedTiles(x), 1);
}

TEST(TableStyles, ShippedStylesHaveAllTheirTilesAndTheSeatStylesArePublished)
{
    TablesEnv env;
    // The count has to equal SegmentTypeCount, so a style that lacks a single tile already fails
    // here.
    for (const char* style : {"rctable2", "unoccup", "occup", "rcdfloor", "seminar"})
        EXPECT_EQ(LoadedTiles(TableStyleManager().GetSegmentImages(style)), SegmentTypeCount) << style;
    // Tile size belongs to the style: 60 for rctable2, 70 for seminar. Code that lays out tiles
    // cannot count on one constant for both.
    EXPECT_EQ(TableStyleManager().GetSegmentImages("RCTABLE2")->Image(ts_TE).size(), QSize(60, 60));
    EXPECT_EQ(TableStyleManager().GetSegmentImages("seminar")->Image(ts_LT).size(), QSize(70, 70));
    EXPECT_EQ(FreeSeatImages()->stylename(), "unoccup");
    EXPECT_EQ(OccupiedSeatImages()->stylename(), "occup");
}

TEST(TableStyles, StyleAndPictureNamesFromFilesStayInTheTablesFolder)
{
    TablesEnv env(false);
    // Pictures that exist, but outside the tables folder.
    TablesEnv::writePng(env.program("images/evil_TL.png"), 10, 10);
    TablesEnv::writePng(env.program("images/system/pic.png"), 10, 10);
    TablesEnv::writePng(env.userDir.path() + "/evil_TL.png", 10, 10);

    // "../evil" plus "_TL.png" would lead from images/tables to the images/evil_TL.png written
    // above, so a count of 0 means the name was refused, not that the file was absent. The other
    // names try the same with an absolute path, with Windows separators and with a null string.
    for (const QString& style : {QString("../evil"), env.userDir.path() + "/evil", QString("..\\evil"), QString()})
        EXPECT_EQ(LoadedTiles(TableStyleManager().GetSegmentImages(style)), 0) << style.toStdString();

    // The third name begins inside the folder and still leaves it: a/.. returns to tables, the
    // next .. goes up to images, and system/pic.png is an existing file there.
    for (const QString& name :
         {QString("../system/pic.png"), env.program("images/system/pic.png"), QString("a/../../system/pic.png")}) {
        // A refused name still yields an index. Only the picture looked up with that index is
        // null, so callers have to test the picture and not the index.
        const int idx = TableStyleManager().GetCustomImage(name);
        EXPECT_TRUE(TableStyleManager().GetCustomImageByIndex(idx).isNull()) << name.toStdString();
    }
    // Subfolders are allowed, but an empty path component, as in a double slash, makes the whole
    // name unacceptable.
    EXPECT_FALSE(IsConfinedImagePath("a//b"));
    EXPECT_TRUE(IsConfinedImagePath("custom/chair.png"));
}

TEST(TableStyles, CustomPicturesAreLoadedOnceByName)
{
    TablesEnv env(false);
    TablesEnv::writePng(env.program("images/tables/chair.png"), 30, 20);
    TTableStyleManager& m = TableStyleManager();
    const int a = m.GetCustomImage("chair.png");
    EXPECT_EQ(m.GetCustomImage("CHAIR.png"), a);
    EXPECT_EQ(m.GetCustomImageByIndex(a).size(), QSize(30, 20));

    // A name without a file gets an index of its own, and asking again returns that same index.
    // Having an index therefore does not mean that a picture was loaded.
    const int missing = m.GetCustomImage("nothere.png");
    EXPECT_NE(missing, a);
    EXPECT_TRUE(m.GetCustomImageByIndex(missing).isNull());
    EXPECT_EQ(m.GetCustomImage("nothere.png"), missing);
    // Indexes outside the list, below as well as above, answer with a null picture instead of
    // reaching past its ends.
    EXPECT_TRUE(m.GetCustomImageByIndex(-1).isNull());
    EXPECT_TRUE(m.GetCustomImageByIndex(99).isNull());

    // Drawing an index out of range or a missing picture does nothing.
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves its pixels uninitialised, so without this fill the later test for an untouched
    // pixel (0, 0) would read chance values.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The two calls that must draw nothing aim at (0, 0) and the real picture at (5, 5), so one
    // pixel at each place tells them apart. The second call also goes through the overload that
    // takes a size.
    m.DrawCustomImage(p, missing, 0, 0);
    m.DrawCustomImage(p, 99, 0, 0, 10, 10);
    m.DrawCustomImage(p, a, 5, 5);
    p.end();
    EXPECT_EQ(img.pixel(0, 0), 0u);
    EXPECT_EQ(img.pixel(5, 5), 0xFF336699u);
}

// ---------------------------------------------------------------------------
// Segment values

TEST(TableSegments, SeatTypesAndSides)
{
    struct Case {
        TTableSegmentType type;
        bool seat, circ;
        TSeatOrientation side;
    };
    // Types that are not seats answer soCenter as well, just like the centre seats ts_CS and
    // ts_CSc. The side therefore means something only together with IsSeat.
    const Case cases[] = {
        {ts_TE, false, false, soCenter},       {ts_TS, true, false, soTopOfTable},
        {ts_BS, true, false, soBottomOfTable}, {ts_LS, true, false, soLeftOfTable},
        {ts_RS, true, false, soRightOfTable},  {ts_CS, true, false, soCenter},
        {ts_TSc, true, true, soTopOfTable},    {ts_RSc, true, true, soRightOfTable},
        {ts_CSc, true, true, soCenter},        {ts_Fill, false, false, soCenter},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TTableSegment> s(TTableSegment::CreateImage(0, 0, c.type));
        EXPECT_EQ(s->IsSeat(), c.seat) << c.type;
        EXPECT_EQ(s->IsCircSeat(), c.circ) << c.type;
        EXPECT_EQ(s->GetSeatOrient(), c.side) << c.type;
        // The way back from side to type exists for seats only. For example, soCenter gives ts_CS
        // or, with the round flag, ts_CSc, and can never lead back to ts_TE or ts_Fill.
        if (c.seat) {
            EXPECT_EQ(SeatSegmentTypeOf(c.side, c.circ), c.type) << c.type;
        }
    }
    // A filled segment of a seat type is no seat.
    std::unique_ptr<TTableSegment> fill(TTableSegment::CreateRectFill(R(0, 0, 5, 5), 0, 0, 0));
    // The type is overwritten after the segment was made as a filled rectangle, so type and draw
    // type disagree. IsSeat has to look at more than the type to answer false.
    fill->FSegmenttype = ts_TS;
    EXPECT_FALSE(fill->IsSeat());
    // 9 lies outside the enumeration. The fallback is the plain centre seat, even though a round
    // one was asked for.
    EXPECT_EQ(SeatSegmentTypeOf(static_cast<TSeatOrientation>(9), true), ts_CS);
}

TEST(TableSegments, RoundedCornersAndOutlines)
{
    // Half the shorter side is 6 for the flat figure, and that is the radius. For the square it
    // would be 50, but the radius stays at 10, so large figures keep small corners.
    EXPECT_DOUBLE_EQ(SegmentCornerRadius(100, 12), 6);
    EXPECT_DOUBLE_EQ(SegmentCornerRadius(100, 100), 10);
    std::unique_ptr<TTableSegment> rr(TTableSegment::CreateRoundRectFill(R(5, 5, 100, 12), 0xFF000000u, 0, 0));
    ASSERT_TRUE(rr->FPath);
    EXPECT_EQ(rr->FPath->boundingRect(), QRectF(0, 0, 100, 12)); // at the origin, not at (5, 5)
    EXPECT_EQ(rr->FPath->fillRule(), Qt::OddEvenFill);

    std::unique_ptr<TTableSegment> top(TTableSegment::CreateRoundTable(R(0, 0, 10, 10), 0x00FFFFFFu));
    // A round top is made opaque: alpha 00 comes back as FF. The text segment further down keeps
    // its colour exactly as passed, alpha 0 included.
    EXPECT_EQ(top->FFillColor, 0xFFFFFFFFu);
    EXPECT_FALSE(top->FPath);
    std::unique_ptr<TTableSegment> text(TTableSegment::CreateText(R(0, 0, 10, 10), 0x00123456u));
    EXPECT_EQ(text->FFillColor, 0x00123456u);
}

TEST(TableSegments, CopyLeavesSeatFlagLabelPositionAndLoadedPicture)
{
    TablesEnv env;
    TSegmentImageList* style = TableStyleManager().GetSegmentImages("rctable2");
    std::unique_ptr<TTableSegment> s(TTableSegment::CreateEllipseFill(R(1, 2, 30, 40), 0xFF010203u, 0xFF040506u, 3));
    // From here on the fields get recognisable values, so that a field the copy forgets, or one it
    // takes over by mistake, shows up in the checks below.
    s->FCreateSeat = true;
    s->FLabelPos = slpOdd;
    s->FRotationAngle = 12.5f;
    s->FCustomImageName = "/x.png";
    s->FCustomImageIndex = 4;
    s->FSegmentImages = style;
    s->FCustomImage = QImage(2, 2, QImage::Format_ARGB32);

    std::unique_ptr<TTableSegment> c(TTableSegment::CreateCopy(*s));
    EXPECT_EQ(c->FDrawType, sdtFillEllipse);
    EXPECT_EQ(c->FRect, s->FRect);
    EXPECT_EQ(c->FFillColor, 0xFF010203u);
    EXPECT_EQ(c->FLineColor, 0xFF040506u);
    EXPECT_EQ(c->FLineWidth, 3u);
    EXPECT_EQ(c->FRotationAngle, 12.5f);
    EXPECT_EQ(c->FCustomImageName, "/x.png");
    EXPECT_EQ(c->FCustomImageIndex, 4);
    // The style set is shared by pointer, whereas the outline path further down must be a separate
    // object with equal content, so that each segment can own and free its path.
    EXPECT_EQ(c->FSegmentImages, style);
    // These three do not carry over, although all were set on the source. The picture is dropped
    // while its name and index are kept, so a copy starts with no loaded picture.
    EXPECT_FALSE(c->FCreateSeat);
    EXPECT_EQ(c->FLabelPos, slpOnTop);
    EXPECT_TRUE(c->FCustomImage.isNull());
    ASSERT_TRUE(c->FPath);
    EXPECT_NE(c->FPath.get(), s->FPath.get());
    EXPECT_EQ(*c->FPath, *s->FPath);
}

TEST(TableSegments, BoundingRectOfATurnedSegment)
{
    std::unique_ptr<TTableSegment> s(TTableSegment::CreateRectFill(R(0, 0, 100, 20), 0, 0, 0));
    EXPECT_EQ(s->CalcBoundingRect(), R(0, 0, 100, 20));
    s->FRotationAngle = 90;
    // The turn is about the centre (50, 10). Width and height swap to 20 x 100, which puts the
    // left edge at 50 - 10 = 40 and the top at 10 - 50 = -40.
    EXPECT_EQ(s->CalcBoundingRect(), R(40, -40, 20, 100));
}

// ---------------------------------------------------------------------------
// XML

TEST(TableSegmentXml, WrittenLineAndAngleRounding)
{
    std::unique_ptr<TTableSegment> s(TTableSegment::CreateRectFill(R(1, 2, 3, 4), 0xFFFFFFFFu, 0xFF000000u, 0));
    // The text is compared byte by byte: attribute order, the CRLF at the end and a line width of
    // 0 that is still written. An angle of 0 leaves its attribute out.
    EXPECT_EQ(XmlOf(*s),
              "<table-segment type=\"0\" drawtype=\"1\" left=\"1\" top=\"2\" width=\"3\" height=\"4\" "
              "fillcolor=\"#FFFFFFFF\" linewidth=\"0\" linecolor=\"#FF000000\"/>\r\n");
    // Angles are written as whole degrees, so 44.6 becomes 45 and the fraction is lost once a
    // segment has been saved and read back.
    s->FRotationAngle = 44.6f;
    EXPECT_TRUE(XmlOf(*s).contains(" angle=\"45\"/>"));

    std::unique_ptr<TTableSegment> tile(TTableSegment::CreateImage(60, 0, ts_TE));
    // A tile segment writes neither colours nor line attributes, and no style attribute while none
    // is set.
    EXPECT_EQ(XmlOf(*tile),
              "<table-segment type=\"4\" drawtype=\"0\" left=\"60\" top=\"0\" width=\"0\" height=\"0\"/>\r\n");
}

TEST(TableSegmentXml, StyleAndPictureNamesAreWrittenEscapedAndReadBack)
{
    TablesEnv env;
    TOV_Table table(nullptr, R(0, 0, 0, 0));
    std::unique_ptr<TTableSegment> s(TTableSegment::CreateImage(0, 0, ts_Custom));
    s->FCustomImageName = "a&b\".png";
    s->FSegmentImages = TableStyleManager().GetSegmentImages("rctable2");
    const QByteArray xml = XmlOf(*s);
    EXPECT_TRUE(xml.contains("image=\"a&amp;b&quot;.png\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("style=\"rctable2\""));

    auto back = readSegment(table, AttribsOf(xml));
    EXPECT_EQ(back->FSegmenttype, ts_Custom);
    EXPECT_EQ(back->FCustomImageName, "a&b\".png");
    // The source had no picture index set and no such file is written here. Reading still looks
    // the name up with the style manager and stores the index it gets.
    EXPECT_GE(back->FCustomImageIndex, 0);
    EXPECT_EQ(back->FSegmentImages, TableStyleManager().GetSegmentImages("rctable2"));
}

TEST(TableSegmentXml, PictureInTheObjectsFolderRoundTripsRelativeToIt)
{
    TablesEnv env;
    const QString file = env.program("images/objects/deco/plant.png");
    TablesEnv::writePng(file, 8, 8);
    std::unique_ptr<TTableSegment> s(TTableSegment::CreateCustomImage2(R(0, 0, 16, 16), file));
    const QByteArray xml = XmlOf(*s);
    // The folder part is replaced by the word "objects", so the saved text does not depend on
    // where the program's folder lies. Reading joins the two again into the full path.
    EXPECT_TRUE(xml.contains("filename=\"deco/plant.png\" path=\"objects\"")) << xml.constData();

    TOV_Table table(nullptr, R(0, 0, 0, 0));
    auto back = readSegment(table, AttribsOf(xml));
    EXPECT_EQ(back->FDrawType, sdtCustomImage);
    EXPECT_EQ(back->FCustomImageName, file);
    // -1 because this picture is named by its own path and does not go through the style manager's
    // list.
    EXPECT_EQ(back->FCustomImageIndex, -1);
}

TEST(TableSegmentXml, PictureFileNamesFromFilesAreConfined)
{
    TablesEnv env;
    TablesEnv::writePng(env.program("images/objects/plant.png"), 8, 8);
    TablesEnv::writePng(env.program("images/tables/t.png"), 8, 8);
    const QString userPic = env.userDir.path() + "/Orvanel/images/mine.png";
    TablesEnv::writePng(userPic, 8, 8);
    TOV_Table table(nullptr, R(0, 0, 0, 0));
    struct Case {
        QString filename, path, expected;
    };
    // Two rows are easy to misread. PLANT.PNG comes back with the spelling of the file on disk,
    // and the last row gives an x.png that this test never writes, so a name is confined to the
    // folder without having to exist.
    const Case cases[] = {
        // Somewhere else: looked for by its name in the folder.
        {"/home/someone/plant.png", "", env.program("images/objects/plant.png")},
        {"C:\\Pictures\\plant.png", "", env.program("images/objects/plant.png")},
        {"t.png", "tables", env.program("images/tables/t.png")},
        {"PLANT.PNG", "", env.program("images/objects/plant.png")},
        // The image folders themselves are fine.
        {userPic, "", userPic},
        {env.program("images/objects/plant.png"), "", env.program("images/objects/plant.png")},
        // Never out of them.
        {"../tables/t.png", "objects", ""},
        {"plant.png", "..", ""},
        {"plant.png", "/etc", ""},
        {env.program("images/objects/../../config/x.png"), "", env.program("images/objects/x.png")},
    };
    for (const Case& c : cases) {
        const TXmlAttribs a{{"type", "23"}, {"drawtype", "7"}, {"filename", c.filename}, {"path", c.path}};
        auto s = readSegment(table, a);
        // An empty expected name means that the name was refused. The segment itself is still
        // created and added to the table.
        EXPECT_EQ(s->FCustomImageName, c.expected) << c.filename.toStdString() << " / " << c.path.toStdString();
    }
}

TEST(TableSegmentXml, ColoursWidthsAndOutOfRangeTypes)
{
    TablesEnv env;
    TOV_Table table(nullptr, R(0, 0, 0, 0));
    struct Case {
        const char *fill, *line, *width;
        QRgb fillc, linec;
        unsigned w;
    };
    // Row by row: empty texts give the defaults, white fill, black line, width 0. Alpha digits are
    // replaced by FF, after "#" as well as "$". Plain numbers are decimal, so 255 is blue, and a
    // negative width becomes 0. Too many digits, a colour word or a letter as width fall back to
    // the defaults.
    const Case cases[] = {
        {"", "", "", 0xFFFFFFFFu, 0xFF000000u, 0},
        {"#80112233", "$00445566", "3", 0xFF112233u, 0xFF445566u, 3},
        {"255", "-1", "-5", 0xFF0000FFu, 0xFFFFFFFFu, 0},
        {"#12345678901", "green", "x", 0xFFFFFFFFu, 0xFF000000u, 0},
    };
    for (const Case& c : cases) {
        const TXmlAttribs a{{"type", "0"},         {"drawtype", "rect"},  {"left", "1"},
                            {"top", "2"},          {"width", "30"},       {"height", "40"},
                            {"fillcolor", c.fill}, {"linecolor", c.line}, {"linewidth", c.width}};
        auto s = readSegment(table, a);
        EXPECT_EQ(s->FDrawType, sdtFillRect);
        EXPECT_EQ(s->FRect, R(1, 2, 30, 40));
        EXPECT_EQ(s->FFillColor, c.fillc) << c.fill;
        EXPECT_EQ(s->FLineColor, c.linec) << c.line;
        EXPECT_EQ(s->FLineWidth, c.w) << c.width;
        ASSERT_TRUE(s->FPath);
    }
    // Numbers beyond the enumerations read as unmatched names.
    auto odd = readSegment(table, TXmlAttribs{{"type", "300"}, {"drawtype", "99"}, {"angle", "30"}});
    EXPECT_EQ(odd->FSegmenttype, ts_TL);
    EXPECT_EQ(odd->FDrawType, sdtImage);
    EXPECT_EQ(odd->FRotationAngle, 30.0f);
    auto named = readSegment(table, TXmlAttribs{{"type", "RSc"}, {"drawtype", "round-table"}});
    EXPECT_EQ(named->FSegmenttype, ts_RSc);
    EXPECT_EQ(named->FDrawType, sdtRoundTable);
    // A missing type gives ts_Custom, unlike the out-of-range number above, which gives ts_TL.
    auto empty = readSegment(table, TXmlAttribs{});
    EXPECT_EQ(empty->FSegmenttype, ts_Custom);

    // The casts choose between the table and the dancefloor overload, since a bare nullptr would
    // be ambiguous. Without an owner no segment is made.
    EXPECT_EQ(TTableSegment::CreateFromXML(static_cast<TOV_Table*>(nullptr), TXmlAttribs{}), nullptr);
    EXPECT_EQ(TTableSegment::CreateFromXML(static_cast<IDancefloor*>(nullptr), TXmlAttribs{}), nullptr);
}

TEST(TableSegmentXml, DancefloorSegmentsTakeFillColoursAndTheFirstLabelBox)
{
    TablesEnv env;
    FakeDancefloor floor(R(0, 0, 120, 120));
    TTableSegment* a = TTableSegment::CreateFromXML(&floor,
                                                    TXmlAttribs{{"type", "FILL"},
                                                                {"drawtype", "rect"},
                                                                {"left", "10"},
                                                                {"top", "20"},
                                                                {"width", "30"},
                                                                {"height", "40"},
                                                                {"fillcolor", "#00FF0000"},
                                                                {"linewidth", "4"},
                                                                {"style", "rctable2"}});
    EXPECT_EQ(floor.LabelBox(), R(10, 20, 30, 40));
    EXPECT_EQ(a->FFillColor, 0xFFFF0000u);
    EXPECT_EQ(a->FLineWidth, 0u);          // outlines are not read for floors
    EXPECT_EQ(a->FSegmentImages, nullptr); // nor styles
    // A second rectangle at another place leaves the label box alone: only the first one sets it.
    TTableSegment::CreateFromXML(&floor,
                                 TXmlAttribs{{"drawtype", "rect"}, {"left", "90"}, {"width", "5"}, {"height", "5"}});
    EXPECT_EQ(floor.LabelBox(), R(10, 20, 30, 40));
    TTableSegment* e = TTableSegment::CreateFromXML(
        &floor, TXmlAttribs{{"drawtype", "ellipse"}, {"width", "6"}, {"height", "8"}});
    ASSERT_TRUE(e->FPath);
    EXPECT_EQ(e->FPath->boundingRect(), QRectF(0, 0, 6, 8));
    // All three segments went into the floor's list, including the one whose return value is
    // dropped.
    EXPECT_EQ(floor.segments.size(), 3);
}

// ---------------------------------------------------------------------------
// Drawing

TEST(TableSegmentDrawing, FillsOutlinesInsideRoundTopsAndMissingPictures)
{
    TablesEnv env;
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    std::unique_ptr<TTableSegment> rect(TTableSegment::CreateRectFill(R(10, 10, 40, 40), 0xFFFF0000u, 0xFF0000FFu, 4));
    rect->DrawSegment(p, {});
    std::unique_ptr<TTableSegment> top(TTableSegment::CreateRoundTable(R(60, 10, 40, 40), 0xFF00FF00u));
    top->DrawSegment(p, {});
    // The rectangle is only 20 x 20 and the file does not exist, so whatever appears beyond that
    // size must come from the placeholder.
    std::unique_ptr<TTableSegment> pic(
        TTableSegment::CreateCustomImage2(R(110, 0, 20, 20), env.program("images/objects/none.png")));
    pic->DrawSegment(p, {});
    std::unique_ptr<TTableSegment> tile(TTableSegment::CreateImage(0, 60, ts_TL));
    tile->DrawSegment(p, {}); // tiles are the owner's business
    p.end();

    EXPECT_EQ(img.pixel(30, 30), 0xFFFF0000u); // fill
    // The 4 wide outline covers x from 10 to 13, all within the rectangle that starts at 10. A pen
    // centred on the edge would also have coloured pixel 9.
    EXPECT_EQ(img.pixel(11, 30), 0xFF0000FFu); // outline inside the figure
    EXPECT_EQ(img.pixel(9, 30), 0u);           // not outside it
    EXPECT_EQ(img.pixel(80, 30), 0xFF00FF00u); // round top
    // The circle has its centre at (80, 30) and radius 20. This corner point is about 27 away,
    // inside the rectangle but outside the circle.
    EXPECT_EQ(img.pixel(61, 11), 0u);          // outside the circle
    EXPECT_NE(img.pixel(110 + 40, 40), 0u);    // the 64 x 64 placeholder at natural size
    EXPECT_EQ(img.pixel(5, 65), 0u);
}
