// The XML form of room objects, help lines and print areas, value parsers,
// and the reader of room-object XML.

#include "roomtestenv.h"

#include "event/eventparser.h"
#include "event/roomreader.h"
#include "foundation/dataset.h"
#include "foundation/txtutils.h"
#include "rooms/helplines.h"
#include "rooms/printarea.h"
#include "rooms/roomxml.h"
#include "rooms/roomxmlreader.h"
#include "support/program/eventservices_fake.h"

#include <gtest/gtest.h>

#include <QLocale>

// Checks the XML text of rooms in both directions: what objects, help lines and print areas write,
// and what the readers make of given text. Written bytes are compared exactly, so attribute order,
// spaces and line ends count. Reading starts from the attributes of one element or from a whole
// document, which ParseRoomXml turns into a tree held by a unique_ptr. The default locale and the
// registered room elements outlive a single test, so tests that change them clean up before they
// end.
TEST(RoomXml, PlainObjectWritesOnlyItsGeometry)
{
    TOV_Object o(ovShape, nullptr, {-5, 10, 20, 30});
    EXPECT_EQ(XmlOf(o),
              QByteArray("<shape-object left=\"-5\" top=\"10\" width=\"20\" height=\"30\" >\r\n"
                         "</shape-object>\r\n"));
}

TEST(RoomXml, TextsAreEscapedAndTheHintKeepsItsLineBreaks)
{
    // The hint goes through two escapes: the line break becomes a backslash and n and the
    // backslash is doubled, so the attribute stays on one line.
    TOV_Object o(ovUnknown, nullptr, {0, 0, 1, 1});
    o.SetEName(QStringLiteral("Fish & <Chips> \"'"));
    o.SetEHint(QStringLiteral("line one\nline\\two"));
    o.SetUserObject(true);
    o.SetECategory(QStringLiteral("Ä"));
    EXPECT_EQ(XmlOf(o),
              QByteArray("<unknown left=\"0\" top=\"0\" width=\"1\" height=\"1\" "
                         "name=\"Fish &amp; &lt;Chips&gt; &quot;&apos;\" "
                         "hint=\"line one\\nline\\\\two\" user=\"1\" category=\"\xC3\x84\" >\r\n</unknown>\r\n"));
}

TEST(RoomXml, ChildrenThenMetadataThenLabels)
{
    TFakeLabelFactory labels;
    TOV_Object o(ovTable, nullptr, {0, 0, 10, 10});
    new TOV_Object(ovChair, &o, {1, 2, 3, 4});
    // Metadata without a field still writes an empty METADATA element, as the first comparison
    // expects; the field set further down appears inside it.
    o.EnsureMetaData();
    TInfoLabelBase* l = o.AddObjectLabel();
    static_cast<TFakeInfoLabel*>(l)->text = QStringLiteral("Hi");
    const QByteArray xml = XmlOf(o);
    EXPECT_EQ(xml,
              QByteArray("<table left=\"0\" top=\"0\" width=\"10\" height=\"10\" >\r\n"
                         "<seat left=\"1\" top=\"2\" width=\"3\" height=\"4\" >\r\n</seat>\r\n"
                         "<METADATA>\r\n</METADATA>\r\n"
                         "<label left=\"5\" top=\"-5\" width=\"0\" height=\"0\" >Hi</label>\r\n"
                         "</table>\r\n"));
    o.EMetaData()->SetField(QStringLiteral("TABLESORTNAME"), QStringLiteral("A&B"));
    EXPECT_TRUE(XmlOf(o).contains("<METADATA>\r\n<TABLESORTNAME>A&amp;B</TABLESORTNAME>\r\n</METADATA>\r\n"));
}

TEST(RoomXml, ElementNamesByType)
{
    // The position in this list is the numeric value of the type. A type added to the enumeration
    // needs its name at the same position, or the loop compares shifted names or reads past the
    // end.
    const char* names[] = {"unknown",      "group",      "seat",        "table",      "guest",        "graphic-object",
                           "object-group", "dancefloor", "guest-group", "tb-segment", "shape-object", "label"};
    for (int t = 0; t <= ovLabel; ++t)
        EXPECT_EQ(ObjectElementName(static_cast<TObjectType>(t)), QLatin1String(names[t]));
}

TEST(RoomXml, WriteErrorsRaise)
{
    TOV_Object o(ovShape, nullptr, {});
    // The buffer is never opened, so writing fails, and WriteXML has to raise that instead of
    // returning normally.
    QBuffer closed;
    EXPECT_THROW(o.WriteXML(closed), EInOutError);
}

TEST(RoomXml, AttributeValuesFollowTheReadingConventions)
{
    const TXmlAttribs a{{"Left", "12"},  {"top", "x"},   {"w", " 7 "},  {"t1", "TRUE"},
                        {"t2", "false"}, {"t3", "2"},    {"t4", "0"},   {"t5", "yes"},
                        {"f1", "12,5"},  {"f2", "3.25"}, {"f3", "abc"}, {"big", "99999999999"}};
    EXPECT_EQ(a.IntValue("left"), 12);
    EXPECT_EQ(a.IntValue("top"), 0);
    EXPECT_EQ(a.IntValue("missing"), 0);
    EXPECT_EQ(a.IntValue("missing", -1), -1);
    EXPECT_EQ(a.IntValue("w"), 7);
    // 99999999999 does not fit an int and gives 0, neither a wrapped nor a clipped value.
    EXPECT_EQ(a.IntValue("big"), 0);
    EXPECT_TRUE(a.BoolValue("t1"));
    EXPECT_FALSE(a.BoolValue("t2"));
    // The number 2 counts as true and 0 as false. The word true is taken in capitals too, while
    // yes gives false.
    EXPECT_TRUE(a.BoolValue("t3"));
    EXPECT_FALSE(a.BoolValue("t4"));
    EXPECT_FALSE(a.BoolValue("t5"));
    EXPECT_FALSE(a.BoolValue("missing"));
    EXPECT_DOUBLE_EQ(XmlFloatValue(a.Value("f1"), -1), 12.5);
    EXPECT_DOUBLE_EQ(XmlFloatValue(a.Value("f2"), -1), 3.25);
    EXPECT_DOUBLE_EQ(XmlFloatValue(a.Value("f3"), -1), -1);
    EXPECT_EQ(a.Value("missing"), QString());
    EXPECT_TRUE(a.Has("LEFT"));
}

TEST(RoomXml, ControlTextEscapesRoundTrip)
{
    // Control characters become a backslash and a letter, so a real backslash is doubled to keep
    // the two apart. The last character is a surrogate pair and has to pass through whole.
    const QString text = QStringLiteral("a\nb\tc\\d") + QChar(6) + QChar(13) + QStringLiteral("\U0001F600");
    const QString esc = EscapeText(text);
    EXPECT_EQ(esc, QStringLiteral("a\\nb\\tc\\\\d\\i\\r\U0001F600"));
    EXPECT_EQ(UnescapeText(esc), text);
    EXPECT_EQ(EscapeText(QString(QChar(0))), QStringLiteral("\\z"));
    // An unknown escape such as \q gives the bare letter, and a lone backslash at the end is
    // dropped. NUL is written as \z but does not come back, so the round trip does not hold for
    // it.
    EXPECT_EQ(UnescapeText(QStringLiteral("\\z\\s\\q\\")), QStringLiteral("\"q"));
}

TEST(RoomXml, ValueParsers)
{
    const struct {
        // The parsers return a single byte, so numbers are cut to 8 bits: 300 gives 300 - 256 = 44
        // and -1 gives 255. Words match regardless of case and an unknown one gives 0. Empty text
        // gives 23 for a segment type but 0 for a shape.
        std::uint8_t (*parser)(const QString&);
        const char* text;
        int expected;
    } cases[] = {
        {ParseSegmentType, "rs", 15},
        {ParseSegmentType, "17", 17},
        {ParseSegmentType, "300", 44},
        {ParseSegmentType, "xyz", 0},
        {ParseSegmentType, "", 23},
        {ParseSegmentType, "tsc", 17},
        {ParseSegmentType, "FILL", 22},
        {ParseSegmentType, "-1", 255},
        {ParseShapeDrawType, "ROUND-RECT", 3},
        {ParseShapeDrawType, "", 0},
        {ParseShapeDrawType, "ellipse", 2},
        {ParseSegmentDrawType, "image", 7},
        {ParseSegmentDrawType, "Round-Table", 5},
        {ParseSegmentDrawType, "nothing", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.parser(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// ---- Help lines and print areas ---------------------------------------------------

TEST(HelpLines, NegativePositionsAreRefused)
{
    THelpLines h;
    EXPECT_TRUE(h.AddHelpLine(hlHorz, 0));
    EXPECT_FALSE(h.AddHelpLine(hlHorz, -0.5f));
    EXPECT_EQ(h.Count(), 1);
    EXPECT_EQ(h.Items(5), nullptr);
}

TEST(HelpLines, RoomElementsAreRead)
{
    THelpLines h;
    const struct {
        // An unrecognised type such as vertikal falls back to horizontal, but an empty type
        // refuses the line, as does a position that is empty, not a number or negative.
        const char* type;
        const char* pos;
        bool added;
        THelpLineType t;
        float p;
    } cases[] = {
        {"Vertical", "10", true, hlVert, 10},        {"vertikal", "10", true, hlHorz, 10},
        {"horizontal", "12,5", true, hlHorz, 12.5f}, {"", "3", false, hlHorz, 0},
        {"vertical", "", false, hlHorz, 0},          {"vertical", "abc", false, hlHorz, 0},
        {"vertical", "-2", false, hlHorz, 0},
    };
    for (const auto& c : cases) {
        // The list is kept through the loop, so the count before the call is also the new line's
        // index.
        const int before = h.Count();
        EXPECT_EQ(h.AddHelpLineFromRoomXML(TXmlAttribs{{"type", c.type}, {"position", c.pos}}), c.added)
            << c.type << c.pos;
        if (c.added) {
            ASSERT_EQ(h.Count(), before + 1);
            EXPECT_EQ(h.Items(before)->HelpLineType, c.t);
            EXPECT_EQ(h.Items(before)->Position, c.p);
        }
    }
}

TEST(HelpLines, WrittenForRoomsAndCards)
{
    // Room files format positions with the default locale, so it is fixed first to get a decimal
    // point on any machine.
    QLocale::setDefault(QLocale::c());
    THelpLines h;
    h.AddHelpLine(hlHorz, 12.5f);
    h.AddHelpLine(hlVert, 300);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    h.WriteRoomXML(b);
    EXPECT_EQ(b.data(),
              QByteArray("<help-line type=\"horizontal\" position=\"12.5\" />\r\n"
                         "<help-line type=\"vertical\" position=\"300\" />\r\n"));
    QBuffer c;
    c.open(QIODevice::WriteOnly);
    h.WriteXML(c);
    EXPECT_EQ(c.data(),
              QByteArray("<help-line type=\"horizontal\" position=\"12.50mm\" />\r\n"
                         "<help-line type=\"vertical\" position=\"300.00mm\" />\r\n"));

    // A card layout reads lengths with units.
    THelpLines card;
    card.AddHelpLineFromXML(TXmlAttribs{{"type", "vertical"}, {"position", "2,5cm"}});
    EXPECT_EQ(card.Items(0)->Position, 25.0f);

    // The user's decimal separator shows in room files; the reader takes both.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FormatHelpLinePosition(1234.5f), QStringLiteral("1234,5"));
    // The float 0.1 is widened to double and shown with 15 significant digits, so its rounding
    // error becomes visible.
    EXPECT_EQ(FormatHelpLinePosition(0.1f), QStringLiteral("0,100000001490116"));
    // The default locale belongs to the whole process, so German must not remain for later tests.
    QLocale::setDefault(QLocale::c());
}

TEST(PrintAreas, DraggingTheEdgesAndTheHandle)
{
    TPrintAreas pa;
    TPrintAreaItem* a = pa.AddPrintArea(QStringLiteral("Stage"), TXYWH{100, 100, 200, 100});
    // Dragging one edge leaves the opposite one in place: the right edge stays at 300, so the
    // width becomes 300 - 150 = 150.
    a->SetPrintAreaPos(pahLeft, TPointF{150, 0});
    EXPECT_EQ(a->AreaRect(), (TXYWH{150, 100, 150, 100}));
    a->SetPrintAreaPos(pahRight, TPointF{400, 0});
    EXPECT_EQ(a->width(), 250);
    a->SetPrintAreaPos(pahIcon, TPointF{10.6f, 20.4f});
    EXPECT_EQ(a->AreaRect(), (TXYWH{11, 20, 250, 100}));
    a->SetPrintAreaPos(pahTop, TPointF{0, 10});
    EXPECT_EQ(a->AreaRect(), (TXYWH{11, 10, 250, 110}));
    a->SetPrintAreaPos(pahBottom, TPointF{0, 60});
    EXPECT_EQ(a->height(), 50);
    // The right edge is at 11 + 250 = 261, so the width becomes 261 - 300 = -39. It is not
    // clamped, and users of the width must expect a negative one.
    a->SetPrintAreaPos(pahLeft, TPointF{300, 0}); // past the right edge
    EXPECT_EQ(a->AreaRect(), (TXYWH{300, 10, -39, 50}));
    a->SetPrintAreaPos(pahIcon, TPointF{2.5f, 3.5f}); // halves to even
    EXPECT_EQ(a->x(), 2);
    EXPECT_EQ(a->y(), 4);
}

TEST(PrintAreas, FoundByNameAndWrittenEscaped)
{
    TPrintAreas pa;
    pa.AddPrintArea(QStringLiteral("Stage"), TXYWH{1, 2, 3, 4});
    // Names may differ only in case. The lookup ignores case and returns the first match, so STAGE
    // finds area 0.
    pa.AddPrintArea(QStringLiteral("stage"), TXYWH{});
    pa.AddPrintAreaFromXML(
        TXmlAttribs{{"name", "Fish & Chips"}, {"left", "-5"}, {"top", "x"}, {"width", "30"}, {"height", "40"}});
    EXPECT_EQ(pa.GetByName(QStringLiteral("STAGE")), pa.AreaAt(0));
    EXPECT_EQ(pa.GetByName(QStringLiteral("none")), nullptr);
    EXPECT_EQ(pa.AreaAt(2)->AreaRect(), (TXYWH{-5, 0, 30, 40}));
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    pa.WriteXML(b);
    EXPECT_TRUE(b.data().endsWith(
        "<printarea name=\"Fish &amp; Chips\" left=\"-5\" top=\"0\" width=\"30\" height=\"40\" />\r\n"))
        << b.data().constData();
    TPrintAreaItem copy;
    copy.Assign(*pa.AreaAt(0));
    EXPECT_EQ(copy.AreaName(), QStringLiteral("Stage"));
    EXPECT_EQ(copy.AreaRect(), (TXYWH{1, 2, 3, 4}));
}

// ---- Reading room-object XML -------------------------------------------------

TEST(RoomXmlReader, BuildsGroupsMetadataHelpLinesAndRegisteredElements)
{
    RoomTestEnv env;
    // The first function creates the object for an element, with the object open at that point as
    // its parent; the other two are left empty.
    RegisterRoomElement(
        QStringLiteral("table"),
        {[](TOV_Object* open, const TXmlAttribs& a) -> TOV_Object* {
             auto* t = new TestTable(
                 open, TXYWH{a.IntValue("left"), a.IntValue("top"), a.IntValue("width"), a.IntValue("height")}, 2);
             t->SetELabel(a.Value("label"));
             return t;
         },
         {},
         {}});
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<room description=\"Bar &amp; Grill\">\r\n"
        "<help-line type=\"vertical\" position=\"12,5\" />\r\n"
        "<group left=\"0\" top=\"0\" width=\"900\" height=\"700\" >\r\n"
        "<object-group left=\"10\" top=\"20\" width=\"300\" height=\"100\" name=\"G\" table=\"1\" >\r\n"
        "<table left=\"0\" top=\"0\" width=\"50\" height=\"50\" label=\"A\" >\r\n</table>\r\n"
        "<table left=\"100\" top=\"0\" width=\"50\" height=\"50\" >\r\n"
        "<METADATA>\r\n<TABLESORTNAME>x&amp;y</TABLESORTNAME>\r\n</METADATA>\r\n</table>\r\n"
        "</object-group>\r\n"
        "<unknown-thing><table left=\"1\" top=\"1\" width=\"1\" height=\"1\" /></unknown-thing>\r\n"
        "</group>\r\n"
        "</room>\r\n";
    const std::unique_ptr<TOV_Group> read = ParseRoomXml(xml);
    // This comes before the checks because a failing ASSERT leaves the test at once and would keep
    // the element registered for later tests.
    UnregisterRoomElement(QStringLiteral("table"));
    TOV_Group& room = *read;
    EXPECT_EQ(room.EName(), QStringLiteral("Bar & Grill"));
    // The group element's attributes are not read: the room takes the size
    // of its content when the room element ends.
    EXPECT_EQ(room.ERect().x, 0);
    EXPECT_NE(room.ERect().width, 900);
    ASSERT_NE(room.HelpLines(), nullptr);
    EXPECT_EQ(room.HelpLines()->Items(0)->Position, 12.5f);
    // An unknown element is ignored, its content is read.
    ASSERT_EQ(room.ChildCount(), 2);
    // The two children are this group and the table inside unknown-thing, which is attached as if
    // the unknown tag were not there.
    auto* g = dynamic_cast<TOV_ObjectGroup*>(room.ChildAt(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->EName(), QStringLiteral("G"));
    EXPECT_TRUE(g->ETableGroup());
    ASSERT_EQ(g->ChildCount(), 2);
    EXPECT_EQ(g->ChildAt(0)->ELabel(), QStringLiteral("A"));
    ASSERT_NE(g->ChildAt(1)->EMetaData(), nullptr);
    EXPECT_EQ(g->ChildAt(1)->MetaDataField(QStringLiteral("TABLESORTNAME")), QStringLiteral("x&y"));
    EXPECT_TRUE(g->IsTable());
    EXPECT_EQ(g->TableIdx(), 0);
    // The group starts at 10 and is 300 wide, so its centre is 10 + 150 = 160.
    EXPECT_NEAR(g->EWorldPoint().X, 160, 1e-3); // centre points computed
}

TEST(RoomXmlReader, RefusesTextThatDoesNotParse)
{
    // EXPECT_THROW would not give access to the message, which is checked here too. ADD_FAILURE is
    // reached only when no exception comes.
    try {
        ParseRoomXml("<room description=\"x\"><group></room>");
        ADD_FAILURE() << "read";
    } catch (const EEventFileError& e) {
        EXPECT_TRUE(e.message().contains("line")) << e.message().toStdString();
    }
    try {
        ParseRoomFile(QStringLiteral("/nonexistent/room.ovr"));
        ADD_FAILURE() << "read";
    } catch (const EEventFileError& e) {
        EXPECT_TRUE(e.message().startsWith("/nonexistent/room.ovr")) << e.message().toStdString();
    }
}

TEST(RoomXmlReader, ObjectTextGivesItsObjects)
{
    RoomTestEnv env;
    // No room element is needed: the result has a root of its own, and the outer group becomes its
    // child.
    TRoomReadResult r = ReadRoomObjects("<object-group left=\"5\" top=\"6\" width=\"7\" height=\"8\" >"
                                        "<object-group left=\"0\" top=\"0\" width=\"1\" height=\"1\" ></object-group>"
                                        "</object-group>");
    ASSERT_TRUE(r.root);
    ASSERT_EQ(r.root->ChildCount(), 1);
    EXPECT_EQ(r.root->ChildAt(0)->ERect(), (TXYWH{5, 6, 7, 8}));
    EXPECT_EQ(r.root->ChildAt(0)->ChildCount(), 1);
}

TEST(RoomXmlReader, DamagedTextNeverCrashes)
{
    RoomTestEnv env;
    env.mainForm.loading = true;
    const QByteArray good =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<room description=\"R\">\r\n<help-line type=\"vertical\" position=\"1\" />\r\n"
        "<group left=\"0\" top=\"0\" width=\"9\" height=\"9\" >\r\n"
        "<object-group left=\"1\" top=\"2\" width=\"3\" height=\"4\" angle=\"90\" table=\"1\" >\r\n"
        "<METADATA>\r\n<A>b</A>\r\n</METADATA>\r\n"
        "<object-group left=\"-7\" top=\"99999999999\" width=\"x\" height=\"4\" >\r\n</object-group>\r\n"
        "</object-group>\r\n</group>\r\n<printarea name=\"p\" left=\"1\" />\r\n</room>\r\n";
    quint32 seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // With wrap-around at 2^32 the lowest bits of such a generator repeat after a few steps,
        // so eight are dropped before small remainders are taken.
        return seed >> 8;
    };
    int parsed = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray bad = good;
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            // The text cannot run empty: at most four edits remove at most eight bytes each, so
            // the remainder is never taken by zero.
            const int pos = static_cast<int>(next() % static_cast<quint32>(bad.size()));
            switch (next() % 3) {
            case 0: bad[pos] = static_cast<char>(next() & 0xFF); break;
            case 1: bad.remove(pos, 1 + static_cast<int>(next() % 8)); break;
            default: bad.insert(pos, bad.mid(static_cast<int>(next() % static_cast<quint32>(bad.size())), 12)); break;
            }
        }
        // Damaged text may be accepted or refused with an EOvError; an exception of another type
        // leaves the test and fails it.
        try {
            const std::unique_ptr<TOV_Group> root = ParseRoomXml(bad);
            ++parsed;
            XmlOf(*root); // what was read can be written
        } catch (const EOvError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    // Without this the loop could pass with each text refused and nothing ever written back.
    EXPECT_GT(parsed, 0);

    // Nesting deeper than the reader allows is refused, not recursed into.
    QByteArray deep = "<room description=\"d\"><group>";
    for (int i = 0; i < 400; ++i)
        deep += "<object-group left=\"0\" top=\"0\" width=\"1\" height=\"1\">";
    for (int i = 0; i < 400; ++i)
        deep += "</object-group>";
    // The closing tags match the opening ones, so the text is well formed and the refusal comes
    // from its depth.
    deep += "</group></room>";
    EXPECT_THROW(ParseRoomXml(deep), EEventFileError);
}
