// Path data, the path primitives with the arc conversion, the outlines and
// geometry of the shapes, and transform lists.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/exceptions.h"
#include "core/strutil.h"
#include "svg/svgdocument.h"
#include "svg/svgnode.h"

namespace {

// Turns path data, point lists, shape geometry and transform lists into path commands and matrices
// for the nodes. Path text goes through the document's shared tokenizer, which gives out one
// number at a time with the command letter in force, and the parser passes whole sets of arguments
// to the drawing primitives. These append to the node's command list and keep the current point,
// from which relative commands, arcs and reflected curves are worked out. Shapes first store their
// geometry from attributes and build their outline later and only once, some by the same
// primitives and some by writing path data and parsing it. Curves of each sort, arcs and quadratic
// ones included, end up as cubic curves.
constexpr double kPi = 3.141592653589793;

// The format must hold exactly one %c and no other conversion, since the letter is the only
// argument passed. Text beyond 127 characters is cut.
std::string format_message(const char* format, char letter)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format, letter);
    return buffer;
}

bool equal_nocase(std::string_view a, std::string_view b) { return ascii_equal_nocase(a, b); }

// Six decimals with a point, as outlines are written.
std::string num(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.6f", value);
    return buffer;
}

// The value that num() writes, read back.
double six_decimals(double value) { return std::strtod(num(value).c_str(), nullptr); }

}  // namespace

// ---------------------------------------------------------------------------
// Tokenizer

TSVGPathTokenizer::TSVGPathTokenizer()
{
    // The tables are indexed by unsigned char, so bytes above 127 find their own entry instead of
    // a negative index.
    for (unsigned char c : std::string_view(" ,\t\n\r"))
        m_separators[c] = true;
    // The signs count as commands here only so that the skipping loop in Next stops at them; Next
    // then excludes them from the letters that change the command.
    for (unsigned char c : std::string_view("+-MmZzLlHhVvCcSsQqTtAaFfPp"))
        m_commands[c] = true;
    for (unsigned char c : std::string_view(".Ee0123456789"))
        m_numbers[c] = true;
}

void TSVGPathTokenizer::Reset(std::string_view text)
{
    m_text = text;
    m_position = 0;
    m_active = true;
    number = 0.0;
    // With command 0, numbers that stand before the first letter match no case in ParsePathData
    // and draw nothing.
    command = 0;
}

// One call gives one number. The command stays as it was unless a new letter comes first, and this
// is what makes repeated arguments work: "L 1 2 3 4" yields four tokens, all with command L. False
// means that only separators, or nothing, were left.
bool TSVGPathTokenizer::Next()
{
    if (!m_active)
        return false;
    while (m_position < m_text.size()) {
        const unsigned char c = static_cast<unsigned char>(m_text[m_position]);
        if (IsCommand(c) || IsNumber(c))
            break;
        if (!IsSeparator(c))
            throw parse_error(format_message("TSVGPathTokenizer::next : Invalid Character %c", static_cast<char>(c)));
        ++m_position;
    }
    if (m_position >= m_text.size())
        return false;
    const char c = m_text[m_position];
    if (IsCommand(static_cast<unsigned char>(c)) && c != '+' && c != '-') {
        command = c;
        ++m_position;
        while (m_position < m_text.size() && IsSeparator(static_cast<unsigned char>(m_text[m_position])))
            ++m_position;
        // A letter at the very end is still a token, or a closing "z" would be lost. The number
        // keeps its former value in that case.
        if (m_position >= m_text.size())
            return true;
    }
    // A sign is taken at the start of a number or after an exponent letter, and elsewhere it ends
    // the number. So "10-5" gives 10 and then -5 without a separator between them.
    std::string collected;
    while (m_position < m_text.size() && (m_text[m_position] == '-' || m_text[m_position] == '+') &&
           collected.size() < 255)
        collected += m_text[m_position++];
    while (m_position < m_text.size() && collected.size() < 255) {
        const char d = m_text[m_position];
        const bool afterExponent = !collected.empty() && (collected.back() == 'e' || collected.back() == 'E');
        // A sign right after an exponent letter belongs to the number: "1e-5".
        if (IsNumber(static_cast<unsigned char>(d)) || (afterExponent && (d == '-' || d == '+'))) {
            collected += d;
            ++m_position;
        } else {
            break;
        }
    }
    number = svg_strtod(collected);
    return true;
}

// Fetches the second and later arguments of a command; the first one comes with the token that
// started it. A different letter showing up in between means the set is incomplete: in "L 10 M 5
// 5" the call for y meets M and throws.
double TSVGPathTokenizer::NextArgument(char letter)
{
    if (!Next())
        throw parse_error("parse_path: Unexpected end of path");
    if (command != letter)
        throw parse_error(format_message("parse_path: Command %c: bad or missing parameters", letter));
    return number;
}

// ---------------------------------------------------------------------------
// Path

TSVGPath::TSVGPath(const TSVGPath& other)
    : TSVGNode(other), currentX(other.currentX), currentY(other.currentY), lastCubicX(other.lastCubicX),
      lastCubicY(other.lastCubicY), lastQuadX(other.lastQuadX), lastQuadY(other.lastQuadY), startX(other.startX),
      startY(other.startY), m_outlineBuilt(other.m_outlineBuilt)
{
    for (const TPathCommand* command : other.commands)
        commands.Add(new TPathCommand(*command));
    CopyChildrenFrom(other);
}

TSVGPath::~TSVGPath() { free_path_commands(commands); }

int TSVGPath::SetAttribute(const std::string& name, const std::string& value)
{
    // The shapes derive from this class but have no path data of their own, so "d" is accepted
    // only for a real path. The data is appended to the commands already present.
    if (kind == svgPath && equal_nocase(name, "d")) {
        ParsePathData(value);
        return 0;
    }
    return TSVGNode::SetAttribute(name, value) == 0 ? 0 : kSvgUnknownAttribute;
}

void TSVGPath::ReadElementAttributes()
{
    bool found = false;
    const std::string data = GetAttribute("d", &found);
    if (found)
        ParsePathData(data);
}

namespace {

// Counts one more command against the document's limit.
bool reserve(TSVGPath& path, int count = 1)
{
    // A node without a document has no limit. When the document refuses, the calling primitive
    // returns before touching the list or the current point, so the two stay in step.
    return path.document == nullptr || path.document->ReservePathCommands(count);
}

}  // namespace

void TSVGPath::MoveTo(double x, double y)
{
    if (!reserve(*this))
        return;
    path_move_to(commands, x, y);
    // The start of the subpath is kept for ClosePath, which returns the current point to it.
    currentX = startX = x;
    currentY = startY = y;
}

void TSVGPath::LineTo(double x, double y)
{
    if (!reserve(*this))
        return;
    path_line_to(commands, x, y);
    currentX = x;
    currentY = y;
}

void TSVGPath::HorizontalLineTo(double x) { LineTo(x, currentY); }

void TSVGPath::VerticalLineTo(double y) { LineTo(currentX, y); }

void TSVGPath::CurveTo(double x1, double y1, double x2, double y2, double x, double y)
{
    if (!reserve(*this))
        return;
    path_curve_to(commands, x1, y1, x2, y2, x, y);
    currentX = x;
    currentY = y;
    // The second control point is what a following S command mirrors. ArcTo and the quadratic
    // commands also pass through here, so ParsePathData must track the kind of the last curve
    // itself.
    lastCubicX = x2;
    lastCubicY = y2;
}

void TSVGPath::ClosePath()
{
    if (!reserve(*this))
        return;
    path_close(commands);
    // Drawing goes on from the start of the subpath: after "M 10 10 L 20 10 z", the command "l 5
    // 0" leads to 15 10.
    currentX = startX;
    currentY = startY;
}

// Converts an arc given by its end points into centre, start angle and sweep angle, then cuts it
// into pieces of at most a quarter turn, each drawn as one cubic curve. The start is the current
// point, so that must be right before the call.
void TSVGPath::ArcTo(double rx, double ry, double angle, bool largeArc, bool sweep, double x2, double y2)
{
    const double x1 = currentX, y1 = currentY;
    // Only an arc that ends where it starts is left out: one that ends a
    // ten-thousandth away is a full ellipse.
    if (x1 == x2 && y1 == y2)
        return;
    // An ellipse with a zero radius has no curve, and the divisions below would fail, so the arc
    // becomes a straight line.
    if (rx == 0 || ry == 0) {
        LineTo(x2, y2);
        return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double phi = angle * kPi / 180.0;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    // Half the vector from end to start, turned into the ellipse's own axes. There the rotation is
    // gone and the centre can be found from the plain ellipse equation.
    const double x1p = cosPhi * (x1 - x2) / 2 + sinPhi * (y1 - y2) / 2;
    const double y1p = -sinPhi * (x1 - x2) / 2 + cosPhi * (y1 - y2) / 2;
    const double n = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    double coefficient = 0.0;
    // A negative value means the radii are too small to reach both points. Both are enlarged by
    // the same factor until they just do: from 0 0 to 20 0 with radii 5, n is 625 - 2500 = -1875,
    // k is 2 and the radii become 10. The centre is then the midpoint, hence the coefficient 0.
    if (n < 0) {
        const double k = static_cast<float>(std::sqrt(1 - n / (rx * rx * ry * ry)));
        rx *= k;
        ry *= k;
    } else {
        const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
        coefficient = denominator > 0 ? std::sqrt(n / denominator) : 0.0;
        // Two ellipses pass through both points; the two flags together choose the one whose
        // centre is used.
        if (largeArc == sweep)
            coefficient = -coefficient;
    }
    const double cxp = coefficient * rx * y1p / ry;
    const double cyp = -coefficient * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2;
    const double theta1Raw = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
    double theta1 = theta1Raw < 0 ? theta1Raw + 6.28318530718 : theta1Raw;
    const double thetaE = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx);
    // The angle from start to end in the positive direction, between 0 and a full turn. Without
    // sweep a full turn is taken off below, which gives the same end point reached the other way
    // round, with a negative delta.
    double delta = thetaE >= theta1Raw ? thetaE - theta1Raw : 6.28318530718 - (theta1Raw - thetaE);
    if (!sweep && delta > 0)
        delta -= 6.283185307179586;
    else if (sweep && delta < 0)
        delta += 6.283185307179586;
    // A quarter circle is one curve, whatever the last bits of the angle say.
    const double segments = std::ceil(std::fabs(delta / 1.5707963267948966) - 1e-9);
    // The comparison is written with a negation so that an angle that is not a number also leaves
    // here. Nothing is drawn then and the current point stays.
    if (!(segments >= 1) || segments > 8)
        return;
    const double d = delta / segments;
    // The length of the control handles relative to the radius; for a quarter turn it is about
    // 0.5523. It takes the sign of d, so the handles of an arc running backwards point backwards
    // too.
    const double t = 2.6666666666666665 * std::sin(d / 4) * std::sin(d / 4) / std::sin(d / 2);
    double theta = theta1;
    double px = x1, py = y1;
    for (int i = 0; i < static_cast<int>(segments); ++i) {
        const double next = theta + d;
        const double ex = cx + rx * cosPhi * std::cos(next) - ry * sinPhi * std::sin(next);
        const double ey = cy + rx * sinPhi * std::cos(next) + ry * cosPhi * std::sin(next);
        // The first handle follows the tangent at the start of the piece and the second one the
        // tangent at its end, so neighbouring pieces join without a corner.
        const double c1x = px + t * (-rx * cosPhi * std::sin(theta) - ry * sinPhi * std::cos(theta));
        const double c1y = py + t * (-rx * sinPhi * std::sin(theta) + ry * cosPhi * std::cos(theta));
        const double c2x = ex + t * (rx * cosPhi * std::sin(next) + ry * sinPhi * std::cos(next));
        const double c2y = ey + t * (rx * sinPhi * std::sin(next) - ry * cosPhi * std::cos(next));
        CurveTo(c1x, c1y, c2x, c2y, ex, ey);
        theta = next;
        px = static_cast<float>(ex);
        py = static_cast<float>(ey);
    }
}

// Appends to the existing commands and does nothing without a document, which supplies the
// tokenizer. That tokenizer is shared, so no other path may be parsed while this loop runs.
void TSVGPath::ParsePathData(std::string_view text)
{
    if (document == nullptr)
        return;
    TSVGPathTokenizer& tok = document->Tokenizer();
    tok.Reset(text);
    // Which kind of curve the previous command drew: S reflects only a cubic
    // one, T only a quadratic one.
    enum { none, cubic, quadratic } previous = none;
    try {
        while (tok.Next()) {
            const char c = tok.command;
            const bool relative = c >= 'a' && c <= 'z';
            // The offset is taken once per command, before anything is drawn, so all points of a
            // relative curve count from the same starting point.
            const double ox = relative ? currentX : 0.0;
            const double oy = relative ? currentY : 0.0;
            const double first = tok.number;
            auto curveKind = none;
            switch (c) {
            case 'M':
            case 'm': {
                const double y = tok.NextArgument(c);
                MoveTo(first + ox, y + oy);
                // Further pairs after a moveto are lines: "M 0 0 10 0" moves and then draws a line
                // to 10 0. The tokenizer keeps this changed letter until the text brings a new
                // one.
                tok.command = c == 'M' ? 'L' : 'l';
                break;
            }
            case 'L':
            case 'l': {
                const double y = tok.NextArgument(c);
                LineTo(first + ox, y + oy);
                break;
            }
            case 'H':
            case 'h': HorizontalLineTo(first + ox); break;
            case 'V':
            case 'v': VerticalLineTo(first + oy); break;
            case 'C':
            case 'c': {
                double a[6] = {first};
                // All arguments are read before the curve is drawn, so a command that breaks off
                // adds nothing.
                for (int i = 1; i < 6; ++i)
                    a[i] = tok.NextArgument(c);
                CurveTo(a[0] + ox, a[1] + oy, a[2] + ox, a[3] + oy, a[4] + ox, a[5] + oy);
                curveKind = cubic;
                break;
            }
            case 'S':
            case 's': {
                double a[4] = {first};
                for (int i = 1; i < 4; ++i)
                    a[i] = tok.NextArgument(c);
                double x1 = currentX, y1 = currentY;
                if (previous == cubic) {
                    // The control point is mirrored at the current point: with the last one at 40
                    // and the current point at 50 the new one lies at 60. After any other kind of
                    // command it is the current point itself.
                    x1 = 2 * currentX - lastCubicX;
                    y1 = 2 * currentY - lastCubicY;
                }
                CurveTo(x1, y1, a[0] + ox, a[1] + oy, a[2] + ox, a[3] + oy);
                curveKind = cubic;
                break;
            }
            case 'Q':
            case 'q':
            case 'T':
            case 't': {
                const bool smooth = c == 'T' || c == 't';
                double a[4] = {first};
                const int count = smooth ? 2 : 4;
                for (int i = 1; i < count; ++i)
                    a[i] = tok.NextArgument(c);
                double qx, qy, x, y;
                if (smooth) {
                    qx = currentX;
                    qy = currentY;
                    if (previous == quadratic) {
                        qx = 2 * currentX - lastQuadX;
                        qy = 2 * currentY - lastQuadY;
                    }
                    x = a[0] + ox;
                    y = a[1] + oy;
                } else {
                    qx = a[0] + ox;
                    qy = a[1] + oy;
                    x = a[2] + ox;
                    y = a[3] + oy;
                }
                // Kept even when the point was itself a reflection, so a chain of T commands goes
                // on mirroring. CurveTo records only the control points of the cubic form, which
                // would be wrong for this.
                lastQuadX = qx;
                lastQuadY = qy;
                const double cx = currentX, cy = currentY;
                // The same curve in cubic form: each control point lies two thirds of the way from
                // its end point to the quadratic one. From 0 over 30 to 60 they are 20 and 40.
                CurveTo((2 * qx + cx) / 3, (2 * qy + cy) / 3, (2 * qx + x) / 3, (2 * qy + y) / 3, x, y);
                curveKind = quadratic;
                break;
            }
            case 'A':
            case 'a': {
                double a[7] = {first};
                for (int i = 1; i < 7; ++i)
                    a[i] = tok.NextArgument(c);
                ArcTo(a[0], a[1], a[2], a[3] != 0, a[4] != 0, a[5] + ox, a[6] + oy);
                break;
            }
            case 'Z':
            case 'z': ClosePath(); break;
            // The tokenizer accepts letters that have no case here, such as F and P. Their numbers
            // are read and dropped.
            default: break;
            }
            // Set after every command, so a line, a move or an arc between two curves ends the
            // reflection.
            previous = curveKind;
        }
    } catch (const parse_error& error) {
        // The commands drawn before the error stay in the list, so a damaged path shows up to the
        // faulty command.
        document->svg_report_error(error);
    }
}

void TSVGPath::ParsePoints(std::string_view text, bool close)
{
    const std::vector<std::string> pieces = svg_split_tokens(text, " ,\t\n\r");
    // Only whole pairs count; a last single number is left out.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        const double x = svg_strtod(pieces[i]), y = svg_strtod(pieces[i + 1]);
        if (i == 0)
            MoveTo(x, y);
        else
            LineTo(x, y);
    }
    // Without a whole pair there was no MoveTo, so there is nothing to close.
    if (close && pieces.size() >= 2)
        ClosePath();
}

// Goes straight to the node class for other names, past the path's own handling.
int TSVGPolyline::SetAttribute(const std::string& name, const std::string& value)
{
    if (equal_nocase(name, "points")) {
        ParsePoints(value, false);
        return 0;
    }
    return TSVGNode::SetAttribute(name, value) == 0 ? 0 : kSvgUnknownAttribute;
}

void TSVGPolyline::ReadElementAttributes()
{
    bool found = false;
    const std::string points = GetAttribute("points", &found);
    if (found)
        ParsePoints(points, false);
}

int TSVGPolygon::SetAttribute(const std::string& name, const std::string& value)
{
    if (equal_nocase(name, "points")) {
        ParsePoints(value, true);
        return 0;
    }
    return TSVGNode::SetAttribute(name, value) == 0 ? 0 : kSvgUnknownAttribute;
}

void TSVGPolygon::ReadElementAttributes()
{
    bool found = false;
    const std::string points = GetAttribute("points", &found);
    if (found)
        ParsePoints(points, true);
}

// ---------------------------------------------------------------------------
// Shapes

namespace {

// Ties an attribute name to a member of one particular node. The tables hold pointers into that
// node, so they are built anew in each call. The axis goes to ParseLength: 0 for horizontal
// values, 1 for vertical ones and 2 for a circle's radius.
struct GeometryField {
    const char* name;
    double* field;
    int axis;
};

template <size_t N>
int set_geometry(TSVGNode& node, const GeometryField (&fields)[N], const std::string& name, const std::string& value)
{
    for (const GeometryField& f : fields) {
        if (equal_nocase(name, f.name)) {
            *f.field = node.ParseLength(0, value, f.axis);
            return 0;
        }
    }
    // The base class is not asked, so shapes using this table report every name outside it as
    // unknown.
    return kSvgUnknownAttribute;
}

template <size_t N>
void read_geometry(TSVGNode& node, const GeometryField (&fields)[N])
{
    for (const GeometryField& f : fields) {
        bool found = false;
        const std::string value = node.GetAttribute(f.name, &found);
        // A missing attribute leaves the field as it was, which for a fresh node is its default.
        if (found)
            *f.field = node.ParseLength(0, value, f.axis);
    }
}

}  // namespace

int TSVGLine::SetAttribute(const std::string& name, const std::string& value)
{
    const GeometryField fields[] = {{"x1", &x1, 0}, {"y1", &y1, 1}, {"x2", &x2, 0}, {"y2", &y2, 1}};
    return set_geometry(*this, fields, name, value);
}

void TSVGLine::ReadElementAttributes()
{
    const GeometryField fields[] = {{"x1", &x1, 0}, {"y1", &y1, 1}, {"x2", &x2, 0}, {"y2", &y2, 1}};
    read_geometry(*this, fields);
}

void TSVGLine::BuildOutline()
{
    // The flag guards against a second outline in the same list. Geometry changed after the first
    // build therefore no longer affects the commands.
    if (m_outlineBuilt)
        return;
    m_outlineBuilt = true;
    path_move_to(commands, x1, y1);
    path_line_to(commands, x2, y2);
}

int TSVGRect::SetAttribute(const std::string& name, const std::string& value)
{
    const GeometryField fields[] = {{"x", &x, 0},           {"y", &y, 1},   {"width", &width, 0},
                                    {"height", &height, 1}, {"rx", &rx, 0}, {"ry", &ry, 1}};
    // Whether a radius was given is recorded apart from its value, because a given 0 and a missing
    // radius lead to different outlines.
    if (equal_nocase(name, "rx"))
        hasRx = true;
    if (equal_nocase(name, "ry"))
        hasRy = true;
    return set_geometry(*this, fields, name, value);
}

void TSVGRect::ReadElementAttributes()
{
    const GeometryField fields[] = {{"x", &x, 0},           {"y", &y, 1},   {"width", &width, 0},
                                    {"height", &height, 1}, {"rx", &rx, 0}, {"ry", &ry, 1}};
    read_geometry(*this, fields);
    hasRx = HasAttribute("rx");
    hasRy = HasAttribute("ry");
}

void TSVGRect::BuildOutline()
{
    if (m_outlineBuilt)
        return;
    // Set before the size is tested, so an empty rectangle also counts as built and is not looked
    // at again.
    m_outlineBuilt = true;
    if (width <= 0 || height <= 0)
        return;
    double rxv = std::fabs(rx), ryv = std::fabs(ry);
    // One radius given stands for both.
    if (hasRx && !hasRy)
        ryv = rxv;
    else if (hasRy && !hasRx)
        rxv = ryv;
    // A corner takes at most half a side, after the missing radius has been filled in. With width
    // 100, height 20 and only rx 15 given, the corners become 15 by 10.
    rxv = std::min(rxv, width / 2);
    ryv = std::min(ryv, height / 2);
    // One zero radius is enough for square corners, so rx="0" alone gives a plain rectangle.
    if (rxv != 0 && ryv != 0) {
        const double right = x + width, bottom = y + height;
        const std::string arc = " A " + num(rxv) + " " + num(ryv) + " 0 0 1 ";
        // Runs from the end of the top left corner along the top, right, bottom and left sides,
        // with an arc after each. A radius that rounds to 0.000000 in the text makes ArcTo draw a
        // line instead.
        const std::string data = "M " + num(x + rxv) + " " + num(y) + " L " + num(right - rxv) + " " + num(y) + arc +
            num(right) + " " + num(y + ryv) + " L " + num(right) + " " + num(bottom - ryv) + arc + num(right - rxv) +
            " " + num(bottom) + " L " + num(x + rxv) + " " + num(bottom) + arc + num(x) + " " + num(bottom - ryv) +
            " L " + num(x) + " " + num(y + ryv) + arc + num(x + rxv) + " " + num(y) + " z";
        ParsePathData(data);
        return;
    }
    MoveTo(x, y);
    LineTo(x + width, y);
    LineTo(x + width, y + height);
    LineTo(x, y + height);
    ClosePath();
}

int TSVGEllipse::SetAttribute(const std::string& name, const std::string& value)
{
    const GeometryField fields[] = {{"cx", &cx, 0}, {"cy", &cy, 1}, {"rx", &rx, 0}, {"ry", &ry, 1}};
    return set_geometry(*this, fields, name, value);
}

void TSVGEllipse::ReadElementAttributes()
{
    const GeometryField fields[] = {{"cx", &cx, 0}, {"cy", &cy, 1}, {"rx", &rx, 0}, {"ry", &ry, 1}};
    read_geometry(*this, fields);
}

void TSVGEllipse::BuildOutline()
{
    if (m_outlineBuilt)
        return;
    m_outlineBuilt = true;
    // A value that is not a number passes this test and is caught by the finite check below.
    if (rx <= 0 || ry <= 0)
        return;
    if (document == nullptr)
        return;
    // Four quarter arcs from the leftmost point, each number taken to six
    // decimals as outlines are written. Values that are not finite go
    // through the written path data and its errors.
    const double r[] = {rx, ry, cx - rx, cy};
    for (double v : r) {
        if (!std::isfinite(v)) {
            const std::string arc = " a " + num(rx) + " " + num(ry) + " 0 0 1 ";
            const std::string data = "M " + num(cx - rx) + " " + num(cy) + arc + num(rx) + " " + num(-ry) + arc +
                num(rx) + " " + num(ry) + arc + num(-rx) + " " + num(ry) + arc + num(-rx) + " " + num(-ry) + " z";
            ParsePathData(data);
            return;
        }
    }
    const double x = six_decimals(rx), y = six_decimals(ry);
    MoveTo(six_decimals(cx - rx), six_decimals(cy));
    // The ends are relative to where the previous arc stopped. For a centre of 50 50 and radii 40
    // and 20 the path starts at 10 50 and goes through 50 30, 90 50 and 50 70 back to 10 50.
    ArcTo(x, y, 0, false, true, currentX + x, currentY - y);
    ArcTo(x, y, 0, false, true, currentX + x, currentY + y);
    ArcTo(x, y, 0, false, true, currentX - x, currentY + y);
    ArcTo(x, y, 0, false, true, currentX - x, currentY - y);
    ClosePath();
}

int TSVGCircle::SetAttribute(const std::string& name, const std::string& value)
{
    if (equal_nocase(name, "r")) {
        // Both radii are written together, since the outline is the inherited ellipse's. The names
        // rx and ry are refused here, so they cannot make the circle uneven.
        rx = ry = ParseLength(1, value, 2);
        return 0;
    }
    if (equal_nocase(name, "cx") || equal_nocase(name, "cy"))
        return TSVGEllipse::SetAttribute(name, value);
    return kSvgUnknownAttribute;
}

void TSVGCircle::ReadElementAttributes()
{
    const GeometryField fields[] = {{"cx", &cx, 0}, {"cy", &cy, 1}, {"r", &rx, 2}};
    read_geometry(*this, fields);
    // The table fills only rx, so ry has to follow after reading.
    ry = rx;
}

// ---------------------------------------------------------------------------
// Transform lists

namespace {

// Reads the numbers of one transform function from the "(" on; p ends after
// the ")" (or at the end).
void parse_transform_args(std::string_view text, size_t& p, std::vector<double>& list, size_t maximum)
{
    list.clear();
    while (p < text.size() && text[p] != '(')
        ++p;
    static constexpr std::string_view numberChars = "0123456789+-.eE";
    while (p < text.size() && text[p] != ')') {
        if (numberChars.find(text[p]) == std::string_view::npos) {
            ++p;
            continue;
        }
        // A coarse stop for endless lists: it lets one number more than the maximum through, and
        // the caller's exact count then rejects it. "scale(1 2 3)" is refused there, not here.
        if (list.size() > maximum)
            throw parse_error("parse_transform_args: Too many arguments");
        size_t end = p;
        while (end < text.size() && numberChars.find(text[end]) != std::string_view::npos)
            ++end;
        list.push_back(svg_strtod(text.substr(p, end - p)));
        p = end;
    }
    if (p < text.size())
        ++p;
}

}  // namespace

// Each function is turned into a matrix and multiplied in as soon as it is read, in the order of
// the text. If a later one is invalid, the earlier ones have already changed the own transform
// when the exception leaves.
void TSVGNode::ParseTransformList(std::string_view text)
{
    static const char* const names[] = {"matrix", "translate", "rotate", "scale", "skewX", "skewY"};
    static const size_t maxima[] = {6, 2, 3, 2, 1, 1};
    size_t p = 0;
    std::vector<double> args;
    while (p < text.size()) {
        // Skips blanks, commas and whatever else stands between two functions.
        if (!(text[p] >= 'a' && text[p] <= 'z')) {
            ++p;
            continue;
        }
        int function = -1;
        for (int i = 0; i < 6; ++i) {
            const size_t length = std::char_traits<char>::length(names[i]);
            if (p + length <= text.size() && equal_nocase(text.substr(p, length), names[i])) {
                function = i;
                break;
            }
        }
        if (function < 0)
            throw parse_error("invalid transform operation");
        parse_transform_args(text, p, args, maxima[function]);
        const size_t n = args.size();
        TAffineMatrix op;
        switch (function) {
        case 0:
            if (n != 6)
                throw parse_error("parse_matrix: Invalid number of arguments");
            op = TAffineMatrix(args[0], args[1], args[2], args[3], args[4], args[5]);
            break;
        case 1:
            if (n != 1 && n != 2)
                throw parse_error("parse_translate: Invalid number of arguments");
            // A single argument moves only horizontally.
            op = TAffineMatrix(1, 0, 0, 1, args[0], n == 2 ? args[1] : 0.0);
            break;
        case 2: {
            if (n != 1 && n != 3)
                throw parse_error("parse_rotate: Invalid number of arguments");
            const double a = args[0] * kPi / 180.0;
            const double cs = std::cos(a), sn = std::sin(a);
            op = TAffineMatrix(cs, sn, -sn, cs, 0, 0);
            if (n == 3) {
                const double cx = args[1], cy = args[2];
                // Turning about a point is moving it to the origin, turning and moving back,
                // folded into the offsets. For "rotate(90 10 20)" they are 30 and 10, which leaves
                // the point 10 20 in place.
                op.e = cx - cs * cx + sn * cy;
                op.f = cy - sn * cx - cs * cy;
            }
            break;
        }
        case 3:
            if (n != 1 && n != 2)
                throw parse_error("parse_scale: Invalid number of arguments");
            // One factor serves both directions.
            op = TAffineMatrix(args[0], 0, 0, n == 2 ? args[1] : args[0], 0, 0);
            break;
        case 4:
            if (n != 1)
                throw parse_error("parse_skewX: Invalid number of arguments");
            op = TAffineMatrix(1, 0, std::tan(args[0] * kPi / 180.0), 1, 0, 0);
            break;
        default:
            if (n != 1)
                throw parse_error("parse_skewY: Invalid number of arguments");
            op = TAffineMatrix(1, std::tan(args[0] * kPi / 180.0), 0, 1, 0, 0);
            break;
        }
        ownTransform.PreMultiply(op);
        // The stored scale follows from the matrix, so it is brought up to date after every
        // multiplication.
        svg_update_scale(ownTransform);
    }
}
