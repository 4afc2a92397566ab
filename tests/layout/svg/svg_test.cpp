// SVG pictures: reading values, path data and transforms, the node tree and
// its inheritance, drawing through a recording driver, text runs, markers and
// use instances, and hostile input.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/recordingdriver.h"
#include "formatting/renderer.h"
#include "formatting/svgpicture.h"
#include "support/svgsupport.h"
#include "support/testdocuments.h"

namespace {

// A document over a renderer that records what the picture draws.
struct Picture {
    Picture()
    {
        auto recorder = std::make_unique<TRecordingDriver>();
        // The raw pointer is taken before the recorder moves into the renderer, which owns it from
        // then on. It is valid as long as the renderer lives.
        driver = recorder.get();
        renderer = std::make_unique<TPRTRenderer>(&host, std::move(recorder));
        bridge = std::make_unique<TSVGRendererBridge>(renderer.get());
        document = std::make_unique<TSVGDocument>(bridge.get());
        document->width = 100;
        document->height = 100;
    }
    explicit Picture(const std::string& svg) : Picture() { Read(svg); }

    // A failed read is reported but does not stop the test. Faults inside path data or a transform
    // list do not count as a failed read: they are collected in document->Errors(), while the rest
    // of the picture is kept.
    void Read(const std::string& svg) { EXPECT_TRUE(svg_test::parse_svg(*document, svg)) << svg; }
    // Draws and answers the recorded lines from the first path, clip or text
    // call on (leaving out the document start).
    std::vector<std::string> Draw()
    {
        // Clearing first makes the answer hold this drawing alone, so a test can draw a picture
        // twice and compare. The base matrix is the identity, which makes the recorded matrices
        // show the picture's own transforms.
        driver->Clear();
        document->SetBaseMatrix(TAffineMatrix());
        document->Render(*bridge);
        return driver->Lines();
    }
    std::vector<std::string> DrawOnly(const std::string& prefix)
    {
        std::vector<std::string> out;
        // Calling rfind with position 0 tries the start of the line alone, which makes it a prefix
        // test. "drawtext" therefore leaves out the "drawrtext" lines of turned text.
        for (const std::string& line : Draw())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    // Gives null for an id that is not registered, so tests that dereference the result rely on
    // the id being in their picture.
    TSVGNode* Node(const std::string& id) { return document->FindNode(id); }
    // Counts from 0 among the direct children of the root svg; the index must exist.
    TSVGNode* Child(int index) { return document->Root()->children[index]; }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // document goes before the bridge it points to, the bridge before the renderer, and the
    // renderer before the host.
    TStubDocument host;
    TRecordingDriver* driver = nullptr;
    std::unique_ptr<TPRTRenderer> renderer;
    std::unique_ptr<TSVGRendererBridge> bridge;
    std::unique_ptr<TSVGDocument> document;
};

std::string svg(const std::string& content) { return "<svg>" + content + "</svg>"; }

std::string commands_text(const TSVGPath& path) { return TRecordingDriver::Path(path.commands); }

// The path of the first element of a picture after drawing it once.
std::string path_of(const std::string& content)
{
    Picture p(svg(content));
    auto* path = dynamic_cast<TSVGPath*>(p.Child(0));
    if (path == nullptr)
        return "no path";
    // Shapes such as rect and circle get their commands from BuildOutline, so it must run before
    // the commands are read. Path elements have theirs as soon as the picture is read.
    path->BuildOutline();
    return commands_text(*path);
}

}  // namespace

// ---------------------------------------------------------------------------
// Numbers, lengths and colours

TEST(SvgValues, NumbersFractionsAndLengths)
{
    // Two minus signs cancel out and a comma counts as the decimal point. Text that is not one
    // whole number, such as "50%", "1 2" or "e5", reads as 0 instead of giving its leading part.
    EXPECT_DOUBLE_EQ(svg_parse_number(" --2,5 "), 2.5);
    EXPECT_DOUBLE_EQ(svg_parse_number("1e1"), 10.0);
    EXPECT_DOUBLE_EQ(svg_parse_number("2.5E-1"), 0.25);
    EXPECT_DOUBLE_EQ(svg_parse_number("50%"), 0.0);
    EXPECT_DOUBLE_EQ(svg_parse_number("1 2"), 0.0);
    EXPECT_DOUBLE_EQ(svg_parse_number("e5"), 0.0);
    EXPECT_DOUBLE_EQ(svg_parse_fraction("50%"), 0.5);

    Picture p(svg("<rect/>"));
    const TSVGNode& node = *p.Child(0);
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"2mm", 7.086614}, {"1in", 90.0}, {"10%", 12.5}, {"1e1", 10.0}, {"3px", 3.0},
                 {"2em", 20.0},     {"1,5", 1.5},  {"x", 0.0},    {"", 0.0}};
    // The tolerance of 1e-9 pins the factor for millimetres: 2mm must be twice 3.543307, and the
    // longer quotient 90 / 25.4 = 3.54330709 would fail. "10%" gives 12.5 although the document is
    // 100 wide, so percentages are not taken straight from its width.
    for (const auto& c : cases)
        EXPECT_NEAR(node.ParseLength(0, c.text, 0), c.expected, 1e-9) << c.text;
    // With 1 as the first argument a percentage stays a fraction, where 0 turned it into a length.
    EXPECT_DOUBLE_EQ(node.ParseLength(1, "50%", 0), 0.5);
}

TEST(SvgValues, PresentationAttributesAndTheirPrecedence)
{
    // One rect stands for one rule: a inherits from its group, b sets style against attribute, c
    // sets class against attribute, d separates the two fill rules, e spells none in capitals, and
    // f takes references, cursor and events.
    Picture p(svg("<style><![CDATA[ .warn { fill: red; stroke: green } ]]></style>"
                  "<g fill='none' stroke-width='3' clip-path='url(#c)' marker-start='url(#m)'><rect id='a'/></g>"
                  "<rect id='b' fill='blue' style='fill : lime ; fill-opacity:50%'/>"
                  "<rect id='c' class='warn' fill='blue'/>"
                  "<rect id='d' fill-rule='evenodd' clip-rule='nonzero'/>"
                  "<g marker-start='url(#m)'><rect id='e' fill='NONE' style='marker-start:NONE; fill'/></g>"
                  "<rect id='f' fill='url( #g1 )' stroke='url(#g2)' cursor='POINTER' onclick='go(\"x\")' "
                  "onmouseup='u()'/>"));
    const TDrawState& a = p.Node("a")->state;
    EXPECT_FALSE(a.fillOn);
    EXPECT_DOUBLE_EQ(a.lineWidth, 3.0);
    EXPECT_TRUE(a.clipPath.empty()) << "clip-path is not inherited";
    // Unlike the clip path, markers pass from the group to its children, stored without the url( )
    // around the name.
    EXPECT_EQ(a.markerStart, "#m");
    // A colour is the letter R followed by one byte each for red, green and blue. The length 4
    // must be given, because black contains zero bytes and a plain C string would end after the R.
    EXPECT_EQ(Picture(svg("<rect/>")).Child(0)->state.fillPaint, std::string("R\x00\x00\x00", 4))
        << "the root's children fill black";
    EXPECT_EQ(p.Node("b")->state.fillPaint, std::string("R\x00\xff\x00", 4)) << "style wins over the attribute";
    EXPECT_DOUBLE_EQ(p.Node("b")->state.fillOpacity, 0.0);
    EXPECT_EQ(p.Node("c")->state.fillPaint, std::string("R\x00\x00\xff", 4)) << "the attribute wins over the class";
    // The rect sets no stroke itself, so the green of the class rule stays, 0 128 0 in bytes,
    // while the fill of the same rule loses to the attribute.
    EXPECT_EQ(p.Node("c")->state.strokePaint, std::string("R\x00\x80\x00", 4));
    EXPECT_TRUE(p.Node("d")->state.evenOdd) << "clip-rule leaves the fill rule alone";
    EXPECT_FALSE(p.Node("d")->clipEvenOdd);
    // NONE in capitals turns the fill off. The lone word fill at the end of the style has no value
    // and changes nothing.
    EXPECT_FALSE(p.Node("e")->state.fillOn);
    EXPECT_EQ(p.Node("e")->state.markerStart, "#m") << "marker none is compared with case";
    const TSVGNode& f = *p.Node("f");
    EXPECT_EQ(f.state.fillReference, "#g1");
    // A fill by reference leaves the colour empty and keeps the name apart from it, without the
    // blanks inside the brackets.
    EXPECT_TRUE(f.state.fillPaint.empty());
    EXPECT_FALSE(f.state.strokeOn);
    EXPECT_EQ(f.state.strokeReference, "#g2");
    EXPECT_EQ(f.cursor, 4);
    // The handlers are joined into one text, a line for each, with the quotes inside a value
    // escaped by a backslash.
    EXPECT_EQ(f.eventText, "onclick=\"go(\\\"x\\\")\"\nonmouseup=\"u()\"");
}

TEST(SvgValues, SetAttributeHandlesItsNamesOnly)
{
    Picture p(svg("<path d='M0 0'/><circle/>"));
    TSVGNode* path = p.Child(0);
    // The answer 0 means the name belongs to the element. The unknown code tells the caller that
    // it does not, as for x on a path or on a circle, which is placed by cx.
    EXPECT_EQ(path->SetAttribute("stroke-width", "2"), 0);
    EXPECT_EQ(path->SetAttribute("fill", "url(#x)"), 0);
    EXPECT_TRUE(path->state.fillPaint.empty()) << "no colour named";
    EXPECT_EQ(path->SetAttribute("x", "5"), kSvgUnknownAttribute);
    // Names are matched without regard to case, and a second d adds to the commands already there:
    // M 0 0 stays in front of the new line.
    EXPECT_EQ(path->SetAttribute("D", "L 5 5"), 0);
    EXPECT_EQ(commands_text(*static_cast<TSVGPath*>(path)), "[M 0 0 L 5 5]");
    auto* circle = static_cast<TSVGCircle*>(p.Child(1));
    EXPECT_EQ(circle->SetAttribute("r", "50%"), 0);
    // The radius of a circle is kept in rx, and a percentage set this way remains a fraction
    // instead of being worked out against the picture.
    EXPECT_DOUBLE_EQ(circle->rx, 0.5);
    EXPECT_EQ(circle->SetAttribute("x", "1"), kSvgUnknownAttribute);
}

// ---------------------------------------------------------------------------
// Path data and shapes

TEST(SvgPath, PathData)
{
    // Curves come out as cubics. For Q 3 3 6 0 from 0 0 the controls lie two thirds of the way to
    // 3 3, at 2 2 and 4 2. T mirrors that control about 6 0 to 9 -3, which gives 8 -2 and 10 -2.
    // In "10-5" the sign starts a new number, while in "1e-5" it belongs to the exponent. F is
    // skipped with its numbers, a zero radius makes a line, and an arc that ends where it starts
    // adds nothing.
    const struct {
        const char* data;
        const char* commands;
    } cases[] = {
        {"M10 10 20 20", "[M 10 10 L 20 20]"},
        {"m10 10 20 20", "[M 10 10 L 30 30]"},
        {"M0 0 H5 v5 h-5 z", "[M 0 0 L 5 0 L 5 5 L 0 5 Z]"},
        {"M1e-5 10-5 7", "[M 0.00001 10 L -5 7]"},
        {"M0 0 F 1 2 3 L 5 5", "[M 0 0 L 5 5]"},
        {"M0 0 Q 3 3 6 0 T 12 0", "[M 0 0 C 2 2 4 2 6 0 C 8 -2 10 -2 12 0]"},
        // T after a cubic curve takes the current point as its control.
        {"M0 0 C 0 5 5 5 6 0 T 12 0", "[M 0 0 C 0 5 5 5 6 0 C 6 0 8 0 12 0]"},
        // S after a straight line takes the current point as its first control.
        {"M0 0 C 0 5 5 5 5 0 L 10 0 S 15 5 20 0", "[M 0 0 C 0 5 5 5 5 0 L 10 0 C 10 0 15 5 20 0]"},
        {"M0 0 C 0 5 5 5 5 0 S 10 -5 10 0", "[M 0 0 C 0 5 5 5 5 0 C 5 -5 10 -5 10 0]"},
        {"M0 0 A 0 5 0 0 1 10 0", "[M 0 0 L 10 0]"},
        {"M0 0 A 5 5 0 0 1 0 0", "[M 0 0]"},
    };
    for (const auto& c : cases) {
        Picture p(svg(std::string("<path d='") + c.data + "'/>"));
        EXPECT_EQ(commands_text(*static_cast<TSVGPath*>(p.Child(0))), c.commands) << c.data;
        // Skipped commands and degenerate arcs are not errors.
        EXPECT_TRUE(p.document->Errors().empty()) << c.data;
    }
}

TEST(SvgPath, PathErrorsKeepWhatWasRead)
{
    // A command with too few numbers is dropped whole, but the commands before it stay. L10 runs
    // out of text, whereas in L 10 Z a letter stands where the second number is due, so the two
    // messages differ. Reading stops at the first fault, hence one error for one path.
    const struct {
        const char* data;
        const char* commands;
        const char* error;
    } cases[] = {
        {"M0 0 L10", "[M 0 0]", "SVG error: parse_path: Unexpected end of path"},
        {"M0 0 L 10 Z", "[M 0 0]", "SVG error: parse_path: Command L: bad or missing parameters"},
        {"M0 0 B", "[M 0 0]", "SVG error: TSVGPathTokenizer::next : Invalid Character B"},
    };
    for (const auto& c : cases) {
        Picture p(svg(std::string("<path d='") + c.data + "'/>"));
        EXPECT_EQ(commands_text(*static_cast<TSVGPath*>(p.Child(0))), c.commands) << c.data;
        ASSERT_EQ(p.document->Errors().size(), 1u) << c.data;
        EXPECT_EQ(p.document->Errors()[0], c.error);
    }
}

TEST(SvgPath, ArcsAndShapeOutlines)
{
    Picture p(svg("<path d='M0 0 A10 10 0 0 1 20 0'/><path d='M0 0 A1 1 0 0 1 10 0'/>"));
    auto* half = static_cast<TSVGPath*>(p.Child(0));
    ASSERT_GE(half->commands.Count(), 3);
    // The arguments 4 and 5 of a curve are its end point, after two control points. The half
    // circle of radius 10 from 0 0 must end at 20 0.
    const TPathCommand& last = *half->commands[half->commands.Count() - 1];
    EXPECT_NEAR(last.ArgValue(4), 20.0, 1e-6);
    EXPECT_NEAR(last.ArgValue(5), 0.0, 1e-6);
    // Sweep 1 turns toward positive angles: through the top in a y-down system.
    EXPECT_LT(half->commands[1]->ArgValue(1), 0.0);
    // An arc that ends a ten-thousandth from its start is a whole circle.
    Picture full(svg("<path d='M401 125 A50 50 0 1 0 400.9999 125'/>"));
    // The five commands are the move and four curves, a quarter circle each. Taking the tiny gap
    // for a short arc would give fewer.
    EXPECT_EQ(static_cast<TSVGPath*>(full.Child(0))->commands.Count(), 5);
    // Radii too small are scaled up so that the arc reaches its end point.
    auto* small = static_cast<TSVGPath*>(p.Child(1));
    // A chord of 10 needs a radius of at least 5, so the radius of 1 grows fivefold.
    const TPathCommand& end = *small->commands[small->commands.Count() - 1];
    EXPECT_NEAR(end.ArgValue(4), 10.0, 1e-4);

    EXPECT_EQ(path_of("<rect x='1' y='2' width='3' height='4'/>"), "[M 1 2 L 4 2 L 4 6 L 1 6 Z]");
    // A rect without width has no outline at all, not even a move.
    EXPECT_EQ(path_of("<rect width='0' height='4'/>"), "[]");
    EXPECT_EQ(path_of("<line x1='1' y1='2' x2='3' y2='4'/>"), "[M 1 2 L 3 4]");
    EXPECT_EQ(path_of("<polygon points='10,20 30,40 50,60'/>"), "[M 10 20 L 30 40 L 50 60 Z]");
    // The last number has no partner, so it is dropped, and the polyline stays open where the
    // polygon closes.
    EXPECT_EQ(path_of("<polyline points='10,20 30,40 50'/>"), "[M 10 20 L 30 40]");
    // rx alone rounds both ways: the outline starts after the corner.
    EXPECT_EQ(path_of("<rect width='20' height='20' rx='5'/>").substr(0, 8), "[M 5 0 L");
    const std::string circle = path_of("<circle cx='10' cy='10' r='5'/>");
    // The outline starts at the leftmost point, cx - r = 10 - 5 = 5 at the height of the centre.
    EXPECT_EQ(circle.substr(0, 9), "[M 5 10 C");
    EXPECT_EQ(circle.back(), ']');
    EXPECT_NE(circle.find(" Z]"), std::string::npos);
}

// Circles and ellipses are outlined as four arcs of path data with six
// decimals; the outline built without the text must be the same, number for
// number.
TEST(SvgPath, EllipseOutlinesEqualTheirArcs)
{
    // Seventeen significant digits tell two different doubles apart, so equal texts mean equal
    // numbers and not just close ones. The kind of the command is included, since equal arguments
    // could belong to different commands.
    auto exact = [](const TSVGPath& path) {
        std::string out;
        char buffer[40];
        for (int i = 0; i < path.commands.Count(); ++i) {
            out += std::to_string(path.commands[i]->GetKind());
            for (int k = 0; k < path.commands[i]->ArgCount(); ++k) {
                std::snprintf(buffer, sizeof(buffer), " %.17g", path.commands[i]->ArgValue(k));
                out += buffer;
            }
            out += ';';
        }
        return out;
    };
    auto num = [](double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.6f", v);
        return std::string(buffer);
    };
    // Several values have a seventh decimal, where rounding to six decides the result: a radius of
    // 0.0000015 cannot be kept as it is. An outline computed from the unrounded numbers would
    // differ from the arcs for these shapes.
    const double shapes[][4] = {{10, 10, 5, 5},
                                {0.1, -7.3333333, 0.3333333, 12.7},
                                {523.456789, 1.0000005, 30.0000015, 30.0000015},
                                {-1e6 / 3, 2.5e-7, 7.0000005, 0.0000015}};
    for (const auto& e : shapes) {
        const double cx = e[0], cy = e[1], rx = e[2], ry = e[3];
        const std::string arc = " a " + num(rx) + " " + num(ry) + " 0 0 1 ";
        // The relative arcs go from the leftmost point over the top, the right and the bottom back
        // to the start. For 10 10 5 5 the text begins with M 5 10 and its first arc moves by 5 -5,
        // each with six decimals.
        const std::string d = "M " + num(cx - rx) + " " + num(cy) + arc + num(rx) + " " + num(-ry) + arc + num(rx) +
            " " + num(ry) + arc + num(-rx) + " " + num(ry) + arc + num(-rx) + " " + num(-ry) + " z";
        char shape[160];
        // The attributes carry seventeen digits so that the reader gets the same doubles from
        // which the path data was made.
        std::snprintf(shape, sizeof(shape), "<ellipse cx='%.17g' cy='%.17g' rx='%.17g' ry='%.17g'/>", cx, cy, rx, ry);
        Picture p(svg(std::string(shape) + "<path d='" + d + "'/>"));
        auto* outline = static_cast<TSVGPath*>(p.Child(0));
        // The ellipse needs its outline built first; the path beside it already holds its
        // commands.
        outline->BuildOutline();
        EXPECT_EQ(exact(*outline), exact(*static_cast<TSVGPath*>(p.Child(1)))) << shape;
    }
}

TEST(SvgPath, TransformLists)
{
    // Rounding to six decimals removes the residue of sine and cosine, so that 90 degrees gives 0
    // and 1 and the pairs can be compared exactly.
    auto map = [](const std::string& list, double x, double y) {
        TSVGNode node(nullptr);
        node.ParseTransformList(list);
        node.ownTransform.TransformPoint(x, y);
        return std::make_pair(std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6);
    };
    EXPECT_EQ(map("rotate(90)", 1, 0), std::make_pair(0.0, 1.0));
    // The last entry of a list acts first: 1 1 is scaled to 2 2 and then moved to 12 2. A missing
    // second number of translate counts as 0, that of scale repeats the first.
    EXPECT_EQ(map("translate(10) scale(2)", 1, 1), std::make_pair(12.0, 2.0));
    // The turn is about 10 10: the point lies 10 above the centre and ends 10 to its right.
    EXPECT_EQ(map("rotate(90 10 10)", 10, 0), std::make_pair(20.0, 10.0));
    // The skew takes 0 1 to 1 1, then the matrix moves it by 5 and 6.
    EXPECT_EQ(map("matrix(1 0 0 1 5 6) skewX(45)", 0, 1), std::make_pair(6.0, 7.0));

    const struct {
        const char* list;
        const char* error;
    } errors[] = {{"scale(1 2 3)", "parse_scale: Invalid number of arguments"},
                  {"scale(1 2 3 4)", "parse_transform_args: Too many arguments"},
                  {"Rotate(45)", "invalid transform operation"},
                  {"skewY()", "parse_skewY: Invalid number of arguments"}};
    // Called directly, the parser throws. A list read with a picture is caught instead and lands
    // in the document's errors with "SVG error: " in front. Operation names are compared with
    // case, so Rotate is unknown.
    for (const auto& e : errors) {
        TSVGNode node(nullptr);
        try {
            node.ParseTransformList(e.list);
            ADD_FAILURE() << e.list;
        } catch (const parse_error& error) {
            EXPECT_STREQ(error.what(), e.error);
        }
    }

    // A broken list is dropped; the element keeps its geometry and events.
    Picture p(svg("<rect transform='translate(5) scale(1 2 3)' width='7' height='1' onclick='x'/>"));
    auto* rect = static_cast<TSVGRect*>(p.Child(0));
    // The valid translate in front of the fault is dropped too, so that no half of a list takes
    // effect.
    EXPECT_TRUE(rect->ownTransform.IsIdentity());
    EXPECT_DOUBLE_EQ(rect->width, 7.0);
    EXPECT_FALSE(rect->eventText.empty());
    ASSERT_EQ(p.document->Errors().size(), 1u);
    EXPECT_EQ(p.document->Errors()[0], "SVG error: parse_scale: Invalid number of arguments");
}

TEST(SvgPath, ViewportTransform)
{
    double h = 200;
    // The smaller of 200 / 100 and 200 / 50 gives the scale 2. The content is then 100 high in a
    // space of 200, and the centred alignment puts half of the spare 100 above it, hence y = 50.
    TAffineMatrix m = svg_viewport_transform(200, h, 0, 0, 100, 50, 1, 6, 0);
    double x = 0, y = 0;
    m.TransformPoint(x, y);
    EXPECT_DOUBLE_EQ(m.a, 2.0);
    EXPECT_DOUBLE_EQ(y, 50.0);
    h = 0;
    // The height is passed by reference and written back when it is 0: 200 * 50 / 100 = 100.
    svg_viewport_transform(200, h, 0, 0, 100, 50, 1, 6, 0);
    EXPECT_DOUBLE_EQ(h, 100.0) << "a missing height follows the viewBox";

    int alignment = 6, slice = 0;
    // The word defer is passed over. Alignment names are compared with case, so the lower-case
    // spelling below falls back to 0.
    svg_parse_preserve_aspect_ratio("defer xMinYMax slice", alignment, slice);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(slice, 1);
    svg_parse_preserve_aspect_ratio("xminymax", alignment, slice);
    EXPECT_EQ(alignment, 0);

    // A zero viewBox draws nothing, at the picture and at a nested svg.
    Picture empty("<svg viewBox='0 0 0 10'><rect width='5' height='5'/></svg>");
    EXPECT_TRUE(empty.DrawOnly("drawpath").empty());
    Picture nested(svg("<svg viewBox='0 0 10 0'><rect width='5' height='5'/></svg><rect width='1' height='1'/>"));
    // The one path is the rect after the nested svg, so the empty viewBox stops its own content
    // and nothing behind it.
    EXPECT_EQ(nested.DrawOnly("drawpath").size(), 1u);
}

// ---------------------------------------------------------------------------
// Document and tree

TEST(SvgDocument, ElementsIdsClassesAndErrors)
{
    Picture p(svg("<RECT ID='Big' FILL='red'/>"
                  "<unknown><rect id='inside'/></unknown>"
                  "<style>.r { fill: red }</style><rect id='plain' class='r'/>"
                  "<style><![CDATA[.r { fill: red; stroke: blue } .r { fill: lime } .a .b { fill: red }]]></style>"
                  "<rect id='second' class='r'/><rect id='two' class='a b'/>"
                  "<path id='outer'><path id='inner'/></path><rect id='after'/>"
                  "<rect id='dup'/><circle id='dup'/>"));
    // Element names, attribute names and ids ignore case, so the id Big is found as big.
    ASSERT_NE(p.Node("big"), nullptr);
    EXPECT_EQ(p.Node("big")->kind, svgRect);
    EXPECT_EQ(p.Node("big")->state.fillPaint, std::string("R\xff\x00\x00", 4));
    // An unknown element leaves no node behind; its children hang on the element around it.
    EXPECT_EQ(p.Node("inside")->parent, p.document->Root());
    EXPECT_EQ(p.Node("plain")->state.fillPaint, std::string("R\x00\x00\x00", 4)) << "rules need CDATA";
    EXPECT_EQ(p.Node("second")->state.fillPaint, std::string("R\x00\xff\x00", 4));
    EXPECT_FALSE(p.Node("second")->state.strokeOn) << "a later rule replaces the whole rule";
    // A selector made of two classes does not apply to an element that carries both, so the rect
    // keeps the black default.
    EXPECT_EQ(p.Node("two")->state.fillPaint, std::string("R\x00\x00\x00", 4));
    // The inner path is refused and not registered. The rect after it must still land under the
    // root, which shows that the skipped element's end tag did not upset the open elements.
    EXPECT_EQ(p.Node("inner"), nullptr);
    EXPECT_EQ(p.Node("after")->parent, p.document->Root());
    // The later element takes over an id used twice, without an error: the one error counted below
    // is the nested path.
    EXPECT_EQ(p.Node("dup")->kind, svgCircle);
    ASSERT_EQ(p.document->Errors().size(), 1u);
    EXPECT_EQ(p.document->Errors()[0], "SVG error: start_element: Nested path");
}

TEST(SvgDocument, CloneCopiesTheSubtree)
{
    Picture p(svg("<g id='g' fill='red'><rect id='a' width='2'/><circle r='3'/><title>T</title></g>"));
    TSVGNode* group = p.Node("g");
    // The caller owns the copy, hence the unique_ptr. The title is a property of the group and not
    // a child, so the three elements inside make two children.
    std::unique_ptr<TSVGNode> copy(group->Clone());
    ASSERT_EQ(copy->children.Count(), 2);
    EXPECT_EQ(copy->children[0]->kind, svgRect);
    EXPECT_EQ(copy->children[1]->kind, svgCircle);
    // The parent pointers must lead into the copy; pointing at the original group, they would tie
    // the copy to another tree.
    for (TSVGNode* child : copy->children)
        EXPECT_EQ(child->parent, copy.get());
    EXPECT_DOUBLE_EQ(static_cast<TSVGRect*>(copy->children[0])->width, 2.0);
    EXPECT_EQ(p.Node("a"), group->children[0]) << "copies are not registered";
    EXPECT_EQ(copy->title, group->title);
}

TEST(SvgDocument, GradientsAndStops)
{
    Picture p(svg("<linearGradient id='A' gradientUnits='userSpaceOnUse' x2='200'>"
                  "<stop offset='0' stop-color='red'/><stop offset='50%' stop-color='blue' style='stop-color:red'"
                  " stop-opacity='0.5'/></linearGradient>"
                  "<linearGradient id='B' xlink:href='#A'/>"
                  "<linearGradient id='C' xlink:href='#A'><stop offset='1' stop-color='lime'/></linearGradient>"
                  "<radialGradient id='R' cx='20%' fx='30%'/>"));
    // B has no attributes or stops of its own and takes units, x2 and both stops from A. C brings
    // one stop, which replaces the list of A instead of adding to it.
    auto* b = dynamic_cast<TSVGLinearGradientNode*>(p.Node("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->units, 1);
    EXPECT_DOUBLE_EQ(b->x2, 200.0);
    ASSERT_EQ(b->stops.size(), 2u);
    EXPECT_DOUBLE_EQ(b->stops[1].offset, 0.5);
    // The style beats the attribute for stops too, so blue gives way to red.
    EXPECT_EQ(b->stops[1].paint, std::string("R\xff\x00\x00", 4));
    // The text is the number of stops, then offset in percent and colour with alpha in front for
    // each. An opacity of 0.5 becomes 80 in hexadecimal, 128 of 255.
    EXPECT_EQ(b->StopsText(), "2 0 FFFF0000 50 80FF0000");
    EXPECT_EQ(dynamic_cast<TSVGLinearGradientNode*>(p.Node("C"))->stops.size(), 1u);
    auto* r = dynamic_cast<TSVGRadialGradientNode*>(p.Node("R"));
    EXPECT_DOUBLE_EQ(r->cx, 0.2);
    EXPECT_DOUBLE_EQ(r->cy, 0.5);
    EXPECT_DOUBLE_EQ(r->fx, 0.3);
    // A focus coordinate that is not given follows the centre: fy takes the 0.5 of cy, while fx
    // keeps its own 0.3.
    EXPECT_DOUBLE_EQ(r->fy, 0.5);
}

// ---------------------------------------------------------------------------
// Drawing

TEST(SvgRender, PaintBracketsAndClips)
{
    Picture plain(svg("<rect width='10' height='10' fill='red' stroke='blue'/>"));
    // Colours are set before the path that uses them, the stroke first.
    EXPECT_EQ(plain.Draw(),
              (std::vector<std::string>{
                  "setstrokecolor 0 0 255",
                  "setfillcolor 255 0 0",
                  "drawpath [M 0 0 L 10 0 L 10 10 L 0 10 Z] fill=1 fillpaint=R:FF0000 fillopacity=0 "
                  "stroke=1 strokepaint=R:0000FF width=1 evenodd=0 join=0 cap=0 miter=4 "
                  "matrix=[1 0 0 1 0 0]",
              }));
    // Outlines are built once, however often the picture is drawn.
    EXPECT_EQ(plain.Draw().size(), 3u);
    EXPECT_EQ(plain.DrawOnly("drawpath")[0].substr(0, 38), "drawpath [M 0 0 L 10 0 L 10 10 L 0 10 ");

    Picture meta(svg("<rect id='r' width='1' height='1'/><g><title>T</title><rect width='1' height='1'/></g>"));
    std::vector<std::string> brackets;
    for (const std::string& line : meta.Draw())
        if (line.rfind("drawpath", 0) != 0)
            brackets.push_back(line);
    // Brackets and meta information appear for the rect with an id and the group with a title. The
    // plain rect inside the group has neither, so it adds just its colour to the list.
    EXPECT_EQ(brackets,
              (std::vector<std::string>{"startsvgpath 0 0 \"\"", "setfillcolor 0 0 0", "setmetainfo \"r\" \"\" \"\"",
                                        "endsvgpath", "startsvggroup 0 \"\"", "setmetainfo \"\" \"T\" \"\"",
                                        "setfillcolor 0 0 0", "endsvggroup"}));

    Picture clip(svg("<clipPath id='c'><circle r='5'/></clipPath>"
                     "<g clip-path='url(#c)'><rect width='1' height='1'/></g>"
                     "<g clip-path='url(#none)'><rect width='1' height='1'/></g>"));
    std::vector<std::string> ops;
    // The operation names are enough here, as the order of the calls is what counts.
    for (const std::string& line : clip.Draw())
        ops.push_back(line.substr(0, line.find(' ')));
    // State is saved before the clip is made and taken back after the content. A reference that
    // finds no clip path keeps the outer pair of calls but sets no clip, and its content is still
    // drawn. The circle of the clip path is not painted itself.
    EXPECT_EQ(ops,
              (std::vector<std::string>{"savestate", "makeclippath", "applyclippath", "setfillcolor", "drawpath",
                                        "removeclippath", "savestate", "setfillcolor", "drawpath", "removeclippath"}));
}

TEST(SvgRender, PaintServersAndViewports)
{
    Picture p(svg("<rect width='1' height='1' fill='url(#late)'/>"
                  "<rect width='1' height='1' fill='lime'/><rect width='1' height='1' fill='url(#p)'/>"
                  "<rect width='1' height='1' fill='url(#missing)'/>"
                  "<pattern id='p'><rect width='1' height='1' fill='blue'/></pattern>"
                  "<linearGradient id='late'><stop offset='0' stop-color='red'/></linearGradient>"
                  "<svg width='10' height='10'><rect width='1' height='1'/></svg>"));
    std::vector<std::string> lines = p.Draw();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind("setfillgradient", 0), 0u) << lines[0];
    // A pattern fills with its own colour, not with the colour drawn before.
    EXPECT_EQ(lines[4], "setfillcolor 0 0 255");
    EXPECT_NE(lines[5].find("fill=1 fillpaint=R:0000FF"), std::string::npos) << lines[5];
    // A reference that finds nothing fills nothing.
    EXPECT_NE(lines[6].find("fill=0"), std::string::npos) << lines[6];
    // A nested svg without a viewBox clips to its own size, not to nothing.
    EXPECT_EQ(lines[7], "savestate");
    EXPECT_EQ(lines[8].substr(0, 49), "makeclippath [M 0 0 L 10 0 L 10 10 L 0 10 Z] fill");
}

TEST(SvgRender, ImagesAndDefinitionsThatDoNotDraw)
{
    Picture p(svg("<defs><rect width='1' height='1'/></defs><symbol><rect width='1' height='1'/></symbol>"
                  "<marker><rect width='1' height='1'/></marker><pattern><rect width='1' height='1'/></pattern>"
                  "<image x='10' y='20' width='30.5' height='40' xlink:href='pic.jpg'/>"));
    // The position goes into the transform and the bitmap itself is drawn at 0 0, its width of
    // 30.5 rounded to 31. The four definition elements in front leave no line.
    EXPECT_EQ(p.Draw(),
              (std::vector<std::string>{"settransform 1 0 0 1 10 20",
                                        "drawbitmap 0 0 31 40 \"system\" \"\" \"pic.jpg\" 2 60"}));
}

// ---------------------------------------------------------------------------
// Text

TEST(SvgText, RunsPositionsAndAnchors)
{
    Picture p(svg("<text x='10 20 30' y='50'>abc</text>"
                  "<text x='0' y='10'>ab<tspan>cd</tspan><tspan x='40'>ef</tspan></text>"));
    const std::vector<std::string> text = p.DrawOnly("drawtext");
    // A list of x values splits the text into one run for each character, and positions are in
    // thousandths of a unit. A tspan without x goes on where the text before it ended; its start
    // is computed with the renderer's own widths, so the test does not depend on the font's
    // numbers.
    EXPECT_EQ(text,
              (std::vector<std::string>{"drawtext 10000 50000 \"a\"", "drawtext 20000 50000 \"b\"",
                                        "drawtext 30000 50000 \"c\"", "drawtext 0 10000 \"ab\"",
                                        "drawtext " + std::to_string(p.renderer->TextWidth(u"ab")) + " 10000 \"cd\"",
                                        "drawtext 40000 10000 \"ef\""}));

    // Character data in two pieces stays whole.
    Picture split(svg("<text><tspan>x</tspan></text>"));
    auto* span = static_cast<TSVGTSpan*>(split.Child(0)->children[0]);
    // The document is fed by hand here, as a parser would do it that hands over the characters in
    // two calls. Both pieces must end up in the open tspan, with the blank between them, and not
    // in the one read before.
    split.document->svg_start_element("text", {});
    split.document->svg_start_element("tspan", {});
    split.document->svg_characters(u"one ");
    split.document->svg_characters(u"two");
    EXPECT_EQ(static_cast<TSVGTSpan*>(split.document->Current())->text, uwstring(u"one two"));
    EXPECT_EQ(span->text, uwstring(u"x"));

    // The anchor width counts dx in millipoints, as drawing moves by it.
    Picture anchored(svg("<text x='100' y='10' dx='0 5' text-anchor='end'>ab</text>"));
    const std::vector<std::string> drawn = anchored.DrawOnly("drawtext");
    ASSERT_EQ(drawn.size(), 2u);
    const int widthA = anchored.renderer->TextWidth(u"a");
    const int widthB = anchored.renderer->TextWidth(u"b");
    // The anchor end puts the end of the whole run at x. With widths of 6000 each, the start is
    // 100000 - 17000 = 83000 and b begins at 83000 + 6000 + 5000 = 94000. The dx list also splits
    // the text, hence two lines.
    const int start = 100000 - (widthA + widthB + 5000);
    EXPECT_EQ(drawn[0], "drawtext " + std::to_string(start) + " 10000 \"a\"");
    EXPECT_EQ(drawn[1], "drawtext " + std::to_string(start + widthA + 5000) + " 10000 \"b\"");
    // The run ends exactly at its anchor point.
    EXPECT_EQ(start + widthA + 5000 + widthB, 100000);

    // Text in a turned group is turned with it and runs along the turned axis.
    Picture turned(svg("<g transform='translate(50 50) rotate(-90)'><text x='10'>a<tspan dx='2'>b</tspan></text></g>"));
    // The turn takes the point 10 0 to 0 -10, and the translation to 50 40. The text runs upward
    // from there, so b has a smaller y by the width of a and the dx of 2. The recorded angle is 90
    // where the transform says -90.
    EXPECT_EQ(turned.DrawOnly("drawrtext"),
              (std::vector<std::string>{"drawrtext 50000 40000 90 \"a\"",
                                        "drawrtext 50000 " + std::to_string(40000 - widthA - 2000) + " 90 \"b\""}));
}

// ---------------------------------------------------------------------------
// Markers and use

namespace {

// The translation of each marker content's drawn path, as (e, f) pairs, and
// the angle of its x axis in degrees.
std::vector<std::string> marker_placements(Picture& p)
{
    std::vector<std::string> out;
    for (const std::string& line : p.DrawOnly("drawpath")) {
        // The marker's own path is recognised by its start, M 0 0 L 1 0. A marked path with L 10 0
        // does not match, because a blank must follow the 1.
        const size_t m = line.find("matrix=[");
        if (m == std::string::npos || line.find("[M 0 0 L 1 0") == std::string::npos)
            continue;
        double a, b, c, d, e, f;
        std::sscanf(line.c_str() + m + 8, "%lf %lf %lf %lf %lf %lf", &a, &b, &c, &d, &e, &f);
        // The first two matrix numbers are where the x axis points, so their angle holds under
        // scaling too: 0 2 -2 0 10 0 gives "10,0@90".
        const double angle = std::round(std::atan2(b, a) * 180 / 3.141592653589793);
        out.push_back(std::to_string(static_cast<int>(std::round(e))) + "," +
                      std::to_string(static_cast<int>(std::round(f))) + "@" + std::to_string(static_cast<int>(angle)));
    }
    return out;
}

// With userSpaceOnUse the stroke width does not scale the marker, and without refX and refY its
// origin lands on the vertex, so the matrix shows the vertex itself.
const char* const kMarkers = "<marker id='m' orient='auto' markerUnits='userSpaceOnUse'><path d='M0 0 L1 0'/></marker>";

}  // namespace

TEST(SvgMarkers, PlacesAndTurnsMarkers)
{
    Picture poly(svg(std::string(kMarkers) +
                     "<polyline points='0,0 10,0 10,10' fill='none' marker-start='url(#m)' marker-mid='url(#m)'"
                     " marker-end='url(#m)'/>"));
    // The marker in the middle halves the angle between the lines that meet there: 0 and 90
    // degrees give 45. The ends take the direction of their single line.
    EXPECT_EQ(marker_placements(poly), (std::vector<std::string>{"0,0@0", "10,0@45", "10,10@90"}));

    Picture triangle(
        svg(std::string(kMarkers) + "<path d='M0 0 L10 0 L10 10 Z' marker-mid='url(#m)' marker-end='url(#m)'/>"));
    // The closing line runs at -135 degrees, the same as 225. At 10 10 the mean of 90 and 225 is
    // 157.5, rounded to 158. At the end the path joins its first line again, so the mean of -135
    // and 0 is -67.5, rounded to -68.
    EXPECT_EQ(marker_placements(triangle), (std::vector<std::string>{"10,0@45", "10,10@158", "0,0@-68"}));

    // Right to left points the other way: the full circle counts.
    Picture back(svg(std::string(kMarkers) + "<path d='M10 0 L0 0' marker-end='url(#m)'/>"));
    EXPECT_EQ(marker_placements(back), (std::vector<std::string>{"0,0@180"}));

    Picture fixed(svg("<marker id='m' orient='90'><path d='M0 0 L1 0'/></marker>"
                      "<path d='M0 0 L10 0' stroke-width='2' stroke='blue' marker-end='url(#m)'/>"));
    // The first line is the marked path itself, the second the marker content.
    const std::vector<std::string> lines = fixed.DrawOnly("drawpath");
    ASSERT_EQ(lines.size(), 2u);
    // Turned by 90 degrees and scaled by the stroke width; filled with the stroke colour.
    EXPECT_NE(lines[1].find("fillpaint=R:0000FF"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("matrix=[0 2 -2 0 10 0]"), std::string::npos) << lines[1];
}

// Marker content and nested svg clip to their viewport, given in the
// content's own coordinates (back through the viewBox mapping); refX and refY
// are viewBox coordinates and land on the vertex.
TEST(SvgMarkers, ViewportsClipAndPlaceTheirContent)
{
    Picture marker(svg("<marker id='m' viewBox='20 20 10 10' markerWidth='2' markerHeight='2' refX='25' refY='25'"
                       " markerUnits='userSpaceOnUse'><rect x='20' y='20' width='10' height='10'/></marker>"
                       "<marker id='none' markerWidth='0'><rect width='1' height='1'/></marker>"
                       "<path d='M0 0 L10 0' marker-end='url(#m)' marker-start='url(#none)'/>"));
    std::vector<std::string> lines = marker.Draw();
    // The path, then the end marker in its clip; the marker of no size draws nothing.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[2], "savestate");
    EXPECT_EQ(lines[3].substr(0, 50), "makeclippath [M 20 20 L 30 20 L 30 30 L 20 30 Z] f") << lines[3];
    EXPECT_EQ(lines[8].substr(0, 48), "drawpath [M 20 20 L 30 20 L 30 30 L 20 30 Z] fil") << lines[8];
    // The viewBox of 10 on a marker of 2 scales by 0.2. The reference point 25 25 becomes 5 5, and
    // taking that from the vertex 10 0 leaves the translation 5 -5.
    EXPECT_NE(lines[8].find("matrix=[0.2 0 0 0.2 5 -5]"), std::string::npos) << lines[8];
    EXPECT_EQ(lines[10], "removeclippath");

    Picture nested(svg("<svg width='10' height='20' viewBox='0 0 10 10' preserveAspectRatio='xMinYMin slice'>"
                       "<rect width='1' height='1'/></svg>"
                       "<svg width='20' height='10' viewBox='0 0 10 10'><rect width='1' height='1'/></svg>"));
    const std::vector<std::string> clips = nested.DrawOnly("makeclippath");
    ASSERT_EQ(clips.size(), 2u);
    // Slice takes the larger scale, 20 / 10 = 2, so the viewport of 10 by 20 shows 5 by 10 of the
    // content, from the left edge because of xMin.
    EXPECT_EQ(clips[0].substr(0, 46), "makeclippath [M 0 0 L 5 0 L 5 10 L 0 10 Z] fil") << clips[0];
    // Without slice the smaller scale of 1 holds. The content of 10 is centred in a width of 20,
    // so the viewport reaches 5 beyond it on both sides, from -5 to 15.
    EXPECT_EQ(clips[1].substr(0, 50), "makeclippath [M -5 0 L 15 0 L 15 10 L -5 10 Z] fil") << clips[1];
}

TEST(SvgMarkers, UseInstances)
{
    Picture p(svg("<g id='g'><rect id='r' width='1' height='1'/></g>"
                  "<use xlink:href='#g' x='10' fill='red'/><use xlink:href='#later'/>"
                  "<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol>"
                  "<use xlink:href='#s' width='100' height='100'/><rect id='later' width='1' height='1'/>"));
    std::vector<std::string> paths = p.DrawOnly("drawpath");
    // The four are the rect in the group, its red instance, the instance of the symbol and the
    // rect at the end. The use of later draws nothing, because its target comes after it; here a
    // use differs from a paint reference.
    ASSERT_EQ(paths.size(), 4u);
    // The rect has no fill of its own and so inherits the red of the use element.
    EXPECT_NE(paths[1].find("fillpaint=R:FF0000"), std::string::npos) << paths[1];
    EXPECT_NE(paths[1].find("matrix=[1 0 0 1 10 0]"), std::string::npos) << paths[1];
    // The symbol's viewBox of 10 by 10 is stretched to the 100 by 100 given on the use, a scale of
    // 10.
    EXPECT_NE(paths[2].find("matrix=[10 0 0 10 0 0]"), std::string::npos) << paths[2];
    // The copy made for the instance must not take over the id of the original.
    EXPECT_EQ(p.Node("r"), p.Node("g")->children[0]);
}

TEST(SvgMarkers, CyclesAreStopped)
{
    // Group a refers to itself, while b and c refer to each other. As b and c hold no shapes, the
    // counted paths come from a alone.
    Picture use(svg("<g id='a'><use xlink:href='#a'/><rect width='1' height='1'/></g>"
                    "<g id='b'><use xlink:href='#c'/></g><g id='c'><use xlink:href='#b'/></g>"
                    "<use xlink:href='#a'/><use xlink:href='#c'/>"));
    // The group's own rect, and the rect of the top use; the nested uses stop.
    EXPECT_EQ(use.DrawOnly("drawpath").size(), 3u);

    Picture marker(svg("<marker id='m' markerUnits='userSpaceOnUse'><path d='M0 0 L1 0' marker-end='url(#m)'/>"
                       "</marker><path d='M0 0 L5 0' marker-end='url(#m)'/>"));
    // The path and its marker content make two; the content's own reference to the same marker is
    // not followed again.
    EXPECT_EQ(marker.DrawOnly("drawpath").size(), 2u);
    Picture clip(svg("<clipPath id='c' clip-path='url(#c)'><rect width='1' height='1'/></clipPath>"
                     "<rect width='1' height='1' clip-path='url(#c)'/>"));
    // The clip path that clips itself must not keep the rect from being drawn once.
    EXPECT_EQ(clip.DrawOnly("drawpath").size(), 1u);
}

// ---------------------------------------------------------------------------
// Hostile input

TEST(SvgHostile, DeepNesting)
{
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<g>";
    deep += "<rect width='1' height='1'/>";
    for (int i = 0; i < 5000; ++i)
        deep += "</g>";
    // The picture is read without the check in Read, since the test leaves open whether such a
    // depth counts as a failed read. What it demands is an error on record, and that reading,
    // drawing and destroying the tree come through without running out of stack.
    Picture nested;
    svg_test::parse_svg(*nested.document, svg(deep));
    nested.Draw();
    EXPECT_FALSE(nested.document->Errors().empty());
}

TEST(SvgHostile, HugePathData)
{
    // The loop adds 7 points 80000 times, 560000 lines after the move. The commands kept must stay
    // within the limit, and the path read so far remains beside the error.
    std::string data = "M0 0";
    for (int i = 0; i < 80000; ++i)
        data += " L1 1 2 2 3 3 4 4 5 5 6 6 7 7";
    Picture huge(svg("<path d='" + data + "'/>"));
    EXPECT_LE(static_cast<TSVGPath*>(huge.Child(0))->commands.Count(), TSVGDocument::kMaxPathCommands);
    EXPECT_EQ(huge.document->Errors().back(), "SVG error: too much path data");
}

TEST(SvgHostile, EntityExpansionAndInstanceFans)
{
    // An entity stands for ten of the one before it, so j would unfold to 10 to the power of 9
    // times "lol", about 3 GB. The reader has to refuse the text instead of expanding it.
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'lol'>";
    const char* names = "abcdefghij";
    for (int i = 1; i < 10; ++i) {
        laughs += std::string("<!ENTITY ") + names[i] + " '";
        for (int k = 0; k < 10; ++k)
            laughs += std::string("&") + names[i - 1] + ";";
        laughs += "'>";
    }
    laughs += "]><svg><text>&j;</text></svg>";
    Picture bomb;
    EXPECT_FALSE(svg_test::parse_svg(*bomb.document, laughs));

    // A wide tree of use elements that each draw the one before twice.
    std::string wide = "<rect id='u0' width='1' height='1'/>";
    // The drawn shapes double from step to step, so u39 alone would stand for 2 to the power of 39
    // rects, about 550 billion. The chain sits in defs, which leaves the single use at the end as
    // the source of drawing, and its output must stay within 20000 paths.
    for (int i = 1; i < 40; ++i)
        wide += "<g id='u" + std::to_string(i) + "'><use xlink:href='#u" + std::to_string(i - 1) +
            "'/><use xlink:href='#u" + std::to_string(i - 1) + "'/></g>";
    Picture fan(svg("<defs>" + wide + "</defs><use xlink:href='#u39'/>"));
    EXPECT_LE(fan.DrawOnly("drawpath").size(), 20000u);
}
