// Nodes: construction, copying, attributes and their precedence, the
// presentation attributes (fill, stroke, markers, clip path, interaction,
// transform, style) and the attributes of each element.
#include "svg/svgnode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/exceptions.h"
#include "core/strutil.h"
#include "fonts/fontconfigxml.h"
#include "svg/svgdocument.h"
#include "svg/svgrenderer.h"

namespace {

// Takes control characters as blanks too. The cast keeps UTF-8 bytes of 128 and more from turning
// negative and counting as blank.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The result points into the caller's text and is valid only as long as that text is.
std::string_view trim_view(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equal_nocase(std::string_view a, std::string_view b) { return ascii_equal_nocase(a, b); }

// The position of the value in a keyword table, 1-based; 0 when absent.
template <size_t N>
int keyword_position(std::string_view value, const char* const (&table)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (equal_nocase(value, table[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

// The order is part of the data: the node stores the 1-based position, "auto" as 1 and "help" as
// 16, and 0 stands for no cursor given.
const char* const kCursors[] = {"auto",      "crosshair", "default",  "pointer",   "move",      "e-resize",
                                "ne-resize", "nw-resize", "n-resize", "se-resize", "sw-resize", "s-resize",
                                "w-resize",  "text",      "wait",     "help"};
// Stored by position like the cursors, from 1 for "visiblePainted" to 9 for "none".
const char* const kPointerEvents[] = {"visiblePainted", "visibleFill", "visibleStroke", "visible", "painted",
                                      "fill",           "stroke",      "all",           "none"};

// Makes a handler's text fit on one line between double quotes, as ReadInteractionAttributes
// needs: it joins its entries with raw line breaks.
std::string escape_ctrl(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            // Other control bytes become two hex digits, 0x1B as \x1b. Without the cast, a signed
            // char of a UTF-8 sequence would be below 32 and be escaped as well.
            if (static_cast<unsigned char>(c) < 32) {
                static const char hex[] = "0123456789abcdef";
                out += "\\x";
                out += hex[(c >> 4) & 15];
                out += hex[c & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

void add_attributes(TSVGAttributes& map, const TSVGAttributeList& list)
{
    for (const auto& [name, value] : list)
        map.Put(name, value);
}

// The lengths of a list of numbers and lengths separated by blanks and commas.
void parse_position_list(const TSVGNode& node, std::string_view text, std::vector<double>& out)
{
    // The comma separates here, so "10,20" is two positions, although ParseLength alone would read
    // it as 10.2. Values are added to what the list already holds.
    for (const std::string& piece : svg_split_tokens(text, " ,\t\n\r"))
        out.push_back(node.ParseLength(0, piece, 0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared readers

double svg_parse_number(std::string_view text)
{
    // The whole trimmed text has to be one number; anything left over makes the result 0, so
    // "12abc" is 0. svg_strtod is the lenient counterpart.
    text = trim_view(text);
    size_t i = 0;
    bool negative = false;
    // Takes any run of signs, each minus turning the sign over: "--5" is 5.
    while (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            negative = !negative;
        ++i;
    }
    std::string number;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number += text[i++];
        digits = true;
    }
    // A comma is taken as a decimal point too, so "1,5" is 1.5; the copy gets a point because
    // strtod expects one.
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        number += '.';
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            digits = true;
        }
    }
    // A lone sign, a lone point and an empty text all end here.
    if (!digits)
        return 0.0;
    // An exponent belongs to the number ("1e1" is 10).
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is gathered apart and joined only when it has digits; "1e" or "1e+" makes
        // the whole text 0.
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        bool expDigits = false;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            exponent += text[j++];
            expDigits = true;
        }
        if (!expDigits)
            return 0.0;
        number += exponent;
        i = j;
    }
    if (i != text.size())
        return 0.0;
    // The copy holds only digits, at most one point and an exponent. A number too large, such as
    // "1e999", comes back infinite and is turned into 0.
    double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

double svg_parse_fraction(std::string_view text)
{
    // "50%" gives 0.5. The percent sign must be the last character, so callers trim the text
    // first, and the result is not held to the range 0 to 1.
    if (!text.empty() && text.back() == '%')
        return svg_parse_number(trim_view(text.substr(0, text.size() - 1))) / 100.0;
    return svg_parse_number(text);
}

double svg_strtod(std::string_view text)
{
    // strtod needs a terminated text and reads only the C locale's number.
    char buffer[128];
    // Texts of more than 127 characters are cut, which leaves room for the closing zero.
    const size_t n = std::min(text.size(), sizeof(buffer) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    // Hexadecimal, infinity and nan forms are no SVG numbers.
    const char* p = buffer;
    // Steps over the blanks that strtod would skip itself, so that the tests below see the first
    // character of the number.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    const char* q = p;
    if (*q == '+' || *q == '-')
        ++q;
    // After an optional sign only a digit or a point may follow, which keeps out words that strtod
    // accepts, such as "inf" and "nan".
    if (!((*q >= '0' && *q <= '9') || *q == '.'))
        return 0.0;
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))
        return 0.0;
    // Trailing text is ignored: "12abc" is 12 here.
    const double value = std::strtod(buffer, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

// Runs of separators give no empty pieces, so "a,,b" yields two. The pieces are not trimmed of
// characters that are not separators.
std::vector<std::string> svg_split_tokens(std::string_view text, std::string_view separators)
{
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            if (!current.empty())
                pieces.push_back(std::move(current));
            // The string may just have been moved from; clearing it puts it back into a known
            // empty state.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        pieces.push_back(std::move(current));
    return pieces;
}

// Codes the alignment as 1 for "none" and 2 to 10 for the nine words in table order, so "xMidYMid"
// is 6. An unknown or missing word gives 0. The order matters, because svg_viewport_transform
// works out column and row from the code.
void svg_parse_preserve_aspect_ratio(std::string_view text, int& alignment, int& slice)
{
    static const char* const words[] = {"none",     "xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid",
                                        "xMidYMid", "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};
    std::vector<std::string> pieces = svg_split_tokens(text, " \t\n\r");
    size_t i = 0;
    if (i < pieces.size() && pieces[i] == "defer")
        ++i;
    alignment = 0;
    if (i < pieces.size()) {
        for (size_t k = 0; k < std::size(words); ++k)
            if (pieces[i] == words[k])
                alignment = static_cast<int>(k) + 1;
    }
    // Anything other than "slice" after the alignment means meet.
    slice = (i + 1 < pieces.size() && pieces[i + 1] == "slice") ? 1 : 0;
}

// Numbers are written to the fields as far as they go, but the box counts as present only with all
// four; a fifth and later ones are ignored.
void svg_parse_view_box(std::string_view text, double& x, double& y, double& width, double& height, int& present)
{
    const std::vector<std::string> pieces = svg_split_tokens(text, " ,\t\n\r");
    double* fields[] = {&x, &y, &width, &height};
    for (size_t i = 0; i < pieces.size() && i < 4; ++i)
        *fields[i] = svg_strtod(pieces[i]);
    present = pieces.size() >= 4 ? 1 : 0;
}

// Maps the box x, y, w, h onto a viewport of W by H. H goes in and out: a zero is replaced by the
// height that fits the box's proportions, and the caller reads it back.
TAffineMatrix svg_viewport_transform(double W, double& H, double x, double y, double w, double h, int present,
                                     int alignment, int slice)
{
    TAffineMatrix m;
    if (!present)
        return m;
    // A box without height counts as square, which avoids the division by zero.
    const double aspect = h > 0 ? w / h : 1.0;
    // With W 300 and a box of 100 by 50 the aspect is 2 and H becomes 150. This comes before the
    // alignment test, so H is filled in for alignment 0 too.
    if (H == 0 && aspect != 0)
        H = W / aspect;
    if (alignment == 0)
        return m;
    if (alignment == 1) {
        // "none" stretches each axis by itself; an empty box keeps the factor 1.
        double sx = 1.0, sy = 1.0;
        if (w > 0 && h > 0) {
            sx = W / w;
            sy = H / h;
        }
        m = TAffineMatrix(1, 0, 0, 1, -x, -y);
        m.Multiply(TAffineMatrix(sx, 0, 0, sy, 0, 0));
        svg_update_scale(m);
        return m;
    }
    // Codes 2 to 10 form three rows of three: 6 gives 4 % 3 = 1 and 4 / 3 = 1, the middle both
    // ways.
    const int column = (alignment - 2) % 3;  // 0 min, 1 mid, 2 max
    const int row = (alignment - 2) / 3;
    const bool meet = slice == 0;
    // The height sets the scale when a box to be shown whole is narrower than the viewport, or a
    // box to be cut is at least as wide. A 50 by 50 box in 200 by 100 with meet has aspect 1 below
    // 2, so s is 2.
    if (H > 0 && ((meet && aspect < W / H) || (!meet && aspect >= W / H)) && h > 0) {
        const double s = H / h;
        // The shift is applied before the scaling, so it is counted in box units; W / s is the
        // viewport's width in those units. In the example above, centring gives -(50 - 100) / 2 =
        // 25 units, or 50 after scaling.
        double tx = -x;
        if (column == 1)
            tx = -x - (w - W / s) / 2;
        else if (column == 2)
            tx = -x - (w - W / s);
        m = TAffineMatrix(1, 0, 0, 1, tx, -y);
        m.Multiply(TAffineMatrix(s, 0, 0, s, 0, 0));
    } else {
        // Here the width sets the scale. The same 50 by 50 box with slice gets s = 4, and centring
        // moves it up by (50 - 25) / 2 = 12.5 units, cutting 50 off the top and the bottom after
        // scaling.
        const double s = (W > 0 && w > 0) ? W / w : 1.0;
        double ty = -y;
        if (row == 1)
            ty = -y - (h - H / s) / 2;
        else if (row == 2)
            ty = -y - (h - H / s);
        m = TAffineMatrix(1, 0, 0, 1, -x, ty);
        m.Multiply(TAffineMatrix(s, 0, 0, s, 0, 0));
    }
    // The scale field is derived from the matrix entries, so it is set last.
    svg_update_scale(m);
    return m;
}

// Keeps the "#": "url(#a)" gives "#a", and FindNode drops the sign later. The last character is
// taken off as the closing bracket; any other kind of value gives an empty string.
std::string svg_url_reference(std::string_view value)
{
    value = trim_view(value);
    if (value.substr(0, 4) != "url(" || value.size() < 5)
        return std::string();
    return std::string(trim_view(value.substr(4, value.size() - 5)));
}

// The square root of the area factor: scaling by 2 and 8 gives 4. The absolute value keeps
// mirrored matrices, whose determinant is negative, from giving NaN.
void svg_update_scale(TAffineMatrix& m) { m.scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

// ---------------------------------------------------------------------------
// Node: construction, copy, destruction

TSVGNode::TSVGNode(TSVGNode* parentNode)
{
    // Without a parent, as for the document's root, the node keeps its default values and belongs
    // to no document.
    if (parentNode == nullptr)
        return;
    color = parentNode->color;
    // Inheritance is a copy made at creation: later changes to the parent do not reach the child.
    // The parent's attributes therefore have to be applied before its children are made.
    state = parentNode->state;
    state.fillPaintServer = nullptr;
    fontFamily = parentNode->fontFamily;
    fontSize = parentNode->fontSize;
    fontWeight = parentNode->fontWeight;
    fontStyle = parentNode->fontStyle;
    clipEvenOdd = parentNode->clipEvenOdd;
    document = parentNode->document;
    // From here on the parent owns the node and deletes it in its destructor.
    parentNode->AppendChild(this);
    // Black is the fill only if the parent passed on neither a colour nor a paint reference. The
    // document has to be set by now, since ResolveColor finds the renderer through it.
    if (state.fillPaint.empty() && state.fillReference.empty())
        state.fillPaint = ResolveColor("black");
}

// Leaves out the parent and the children: the copy stands alone until someone links it. Its id is
// copied but not registered, so FindNode keeps finding the original.
TSVGNode::TSVGNode(const TSVGNode& other)
    : kind(other.kind), attributes(other.attributes), document(other.document), state(other.state),
      fontFamily(other.fontFamily), fontSize(other.fontSize), fontWeight(other.fontWeight), fontStyle(other.fontStyle),
      ownTransform(other.ownTransform), color(other.color), id(other.id), title(other.title),
      description(other.description), cursor(other.cursor), pointerEvents(other.pointerEvents),
      eventText(other.eventText), clipEvenOdd(other.clipEvenOdd)
{
}

// Copies whole subtrees, as each Clone does the same for its own children; a clone arrives without
// a parent and is linked here.
void TSVGNode::CopyChildrenFrom(const TSVGNode& other)
{
    for (TSVGNode* child : other.children) {
        TSVGNode* copy = child->Clone();
        copy->parent = this;
        children.Add(copy);
    }
}

TSVGNode* TSVGNode::Clone() const
{
    auto* copy = new TSVGNode(*this);
    copy->CopyChildrenFrom(*this);
    return copy;
}

TSVGNode::~TSVGNode()
{
    // Children go first, last one first; each unlinks itself from us.
    while (children.Count() > 0) {
        TSVGNode* child = children[children.Count() - 1];
        delete child;
    }
    // A node deleted on its own takes itself out of the parent's list, which would otherwise keep
    // a dangling pointer.
    DetachFromParent();
}

// Hands the child over for good; it must not be in another parent's list, because it is not
// removed from there.
void TSVGNode::AppendChild(TSVGNode* child)
{
    child->parent = this;
    children.Add(child);
}

// Only breaks the link in both directions; the node is not deleted and then has no owner in the
// tree.
void TSVGNode::DetachFromParent()
{
    if (parent != nullptr)
        parent->children.Remove(this);
    parent = nullptr;
}

bool TSVGNode::HasMetaInfo() const
{
    // Cursor and pointer-events codes start at 1, so 0 means that the attribute was not given.
    return !id.empty() || !title.isEmpty() || !description.isEmpty() || cursor != 0 || pointerEvents != 0 ||
        !eventText.empty();
}

void TSVGNode::GetViewportSize(double& width, double& height) const
{
    // The question travels up the tree; a node without a parent answers with the document's size,
    // or with zeros when there is no document.
    if (parent != nullptr) {
        parent->GetViewportSize(width, height);
    } else if (document != nullptr) {
        width = document->width;
        height = document->height;
    } else {
        width = height = 0.0;
    }
}

void TSVGNode::UpdateTransform()
{
    // The root's matrix is set by the document before drawing and must stay as it is.
    if (parent == nullptr)
        return;
    TAffineMatrix m = ownTransform;
    // The node's own transform applies first, the parent's after it. The parent's matrix has to be
    // current already, so nodes must be updated from the top down.
    m.Multiply(parent->state.matrix);
    svg_update_scale(m);
    state.matrix = m;
    state.viewportMatrix = parent->state.viewportMatrix;
}

void TSVGNode::Render(TSVGRenderer&) { UpdateTransform(); }

// ---------------------------------------------------------------------------
// Attributes

std::string TSVGNode::GetAttribute(const std::string& name, bool* found) const
{
    return attributes.Get(name, std::string(), found);
}

void TSVGNode::ParseStyleAttribute(const std::string& text)
{
    size_t start = 0;
    // The comparison includes the end of the text; the loop stops because the last piece sets
    // start to one past it. A closing ';' gives one more, empty piece, which has no colon and is
    // ignored.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view piece = trim_view(std::string_view(text).substr(start, end - start));
        // Only the first colon divides, so a value may contain colons itself.
        const size_t colon = piece.find(':');
        if (colon != std::string_view::npos) {
            const std::string name(trim_view(piece.substr(0, colon)));
            if (!name.empty())
                attributes.Put(name, std::string(trim_view(piece.substr(colon + 1))));
        }
        start = end + 1;
    }
}

void TSVGNode::ApplyAttributes(const TSVGAttributeList& list)
{
    // The order makes the precedence: plain attributes first, then class declarations only where a
    // name is still missing, then the style attribute over both. With fill="red", a class saying
    // blue and a style saying green, the fill is green; without the style it is red.
    add_attributes(attributes, list);
    bool found = false;
    const std::string className = GetAttribute("class", &found);
    if (found && document != nullptr) {
        if (const TSVGAttributes* rule = document->ClassRule("." + className)) {
            rule->ForEach([this](const std::string& name, const std::string& value) {
                if (!attributes.Contains(name))
                    attributes.Put(name, value);
            });
        }
    }
    const std::string style = GetAttribute("style", &found);
    if (found)
        ParseStyleAttribute(style);
    const std::string idValue = GetAttribute("id", &found);
    if (found) {
        id = idValue;
        if (document != nullptr)
            document->RegisterId(id, this);
    }
    // Read before the paints, because "currentColor" in fill or stroke resolves to this value.
    const std::string colorValue = GetAttribute("color", &found);
    if (found)
        color = ResolveColor(colorValue);

    ReadMarkerAttributes();
    ReadStrokeAttributes();
    // The font size must be known before the element's own attributes are read, since their
    // lengths in em are multiplied by it.
    ReadFontAttributes();
    ReadFillAttributes();
    ReadTransformAttribute();
    ReadElementAttributes();
    ReadInteractionAttributes();
}

std::string TSVGNode::ResolveColor(std::string_view value) const
{
    if (value == "inherit")
        return parent != nullptr ? parent->color : std::string();
    // Gives the node's own colour, inherited from the parent unless a color attribute replaced it.
    if (value == "currentColor")
        return color;
    // Other colours are left to the renderer. Without one the result is empty, which for the fill
    // is the same as having no colour set.
    TSVGRenderer* renderer = document != nullptr ? document->Renderer() : nullptr;
    return renderer != nullptr ? renderer->ResolveColor(trim_view(value)) : std::string();
}

// Turns a length into user units at 90 per inch. A percentage is taken of the reference if that is
// not 0, otherwise of the viewport along the axis: 0 for width, 1 for height, anything else for
// the diagonal.
double TSVGNode::ParseLength(double reference, std::string_view text, int axis) const
{
    std::string t(trim_view(text));
    // Allows a decimal comma, so "1,5cm" reads as 1.5 cm.
    for (char& c : t)
        if (c == ',')
            c = '.';
    if (t.empty())
        return 0.0;
    if (t.back() == '%') {
        const double p = svg_parse_number(std::string_view(t).substr(0, t.size() - 1));
        // Gradients pass 1 here, so "50%" becomes 0.5.
        if (reference != 0)
            return reference * p / 100.0;
        double w = 0.0, h = 0.0;
        GetViewportSize(w, h);
        // 1.25 is also the factor of pt below. In a viewport 400 wide, "50%" is 400 * 1.25 * 0.5 =
        // 250.
        if (axis == 0)
            return w * 1.25 * p / 100.0;
        if (axis == 1)
            return h * 1.25 * p / 100.0;
        // The diagonal divided by the root of two: a viewport of 300 by 400 becomes 375 by 500
        // with a diagonal of 625, so 10% is about 44.2.
        return std::sqrt((w * 1.25) * (w * 1.25) + (h * 1.25) * (h * 1.25)) / std::sqrt(2.0) * p / 100.0;
    }
    double factor = 1.0;
    std::string_view number = t;
    if (t.size() >= 2) {
        // All units known here have two letters: a centimetre is 90 / 2.54 = 35.43307 and a point
        // 90 / 72 = 1.25. Any other suffix stays on the number, which svg_parse_number then reads
        // as 0.
        const std::string_view unit = std::string_view(t).substr(t.size() - 2);
        double f = 0.0;
        if (equal_nocase(unit, "CM"))
            f = 35.43307;
        else if (equal_nocase(unit, "MM"))
            f = 3.543307;
        else if (equal_nocase(unit, "PT"))
            f = 1.25;
        else if (equal_nocase(unit, "IN"))
            f = 90.0;
        else if (equal_nocase(unit, "PX"))
            f = 1.0;
        else if (equal_nocase(unit, "EM"))
            f = fontSize;
        // Zero means that no unit matched; the number is then taken as it is, with factor 1.
        if (f != 0.0) {
            factor = f;
            number = std::string_view(t).substr(0, t.size() - 2);
        }
    }
    return svg_parse_number(number) * factor;
}

void TSVGNode::ReadFillAttributes()
{
    bool found = false;
    std::string value = GetAttribute("fill", &found);
    if (found) {
        if (equal_nocase(value, "none")) {
            // Only the switch is turned off; the inherited colour or reference stays in the state.
            state.fillOn = false;
        } else if (trim_view(value).substr(0, 4) == "url(") {
            // Colour and reference exclude each other, so either branch clears the other's field.
            // Otherwise an inherited one would remain beside the new one.
            state.fillReference = svg_url_reference(value);
            state.fillOn = true;
            state.fillPaint.clear();
        } else {
            state.fillPaint = ResolveColor(value);
            state.fillReference.clear();
            state.fillOn = true;
        }
    }
    value = GetAttribute("fill-opacity", &found);
    if (found)
        state.fillOpacity = svg_parse_number(value);
    value = GetAttribute("fill-rule", &found);
    // Any word other than "evenodd" selects the nonzero rule.
    if (found)
        state.evenOdd = equal_nocase(trim_view(value), "evenodd");
    // The clip rule is a rule of its own: it decides how clip geometry
    // clips and leaves the fill rule alone.
    value = GetAttribute("clip-rule", &found);
    if (found)
        clipEvenOdd = equal_nocase(trim_view(value), "evenodd");
}

void TSVGNode::ReadStrokeAttributes()
{
    bool found = false;
    std::string value = GetAttribute("stroke", &found);
    if (found) {
        if (equal_nocase(value, "none")) {
            state.strokeOn = false;
        } else if (trim_view(value).substr(0, 4) == "url(") {
            state.strokeReference = svg_url_reference(value);
        } else {
            state.strokeOn = true;
            state.strokePaint = ResolveColor(value);
        }
    }
    value = GetAttribute("stroke-width", &found);
    if (found)
        state.lineWidth = ParseLength(0, value, 2);
    value = GetAttribute("stroke-linecap", &found);
    if (found) {
        static const char* const caps[] = {"butt", "round", "square"};
        // The codes follow the table, counted from 0: "round" is at position 2 and stored as 1. An
        // unknown word leaves the inherited cap.
        if (const int k = keyword_position(trim_view(value), caps))
            state.lineCap = k - 1;
    }
    value = GetAttribute("stroke-linejoin", &found);
    if (found) {
        static const char* const joins[] = {"miter", "round", "bevel"};
        if (const int k = keyword_position(trim_view(value), joins))
            state.lineJoin = k - 1;
    }
    value = GetAttribute("stroke-miterlimit", &found);
    if (found)
        state.miterLimit = svg_parse_number(value);
    value = GetAttribute("stroke-opacity", &found);
    if (found)
        state.strokeOpacity = svg_parse_number(value);
}

void TSVGNode::ReadMarkerAttributes()
{
    auto url = [](const std::string& value) { return trim_view(value).substr(0, 4) == "url("; };
    bool found = false;
    // The shorthand sets all three markers and has to come first, so that marker-start, marker-mid
    // and marker-end can replace single ones below.
    std::string value = GetAttribute("marker", &found);
    if (found) {
        if (value == "none") {
            state.markerStart.clear();
            state.markerMid.clear();
            state.markerEnd.clear();
        } else if (url(value)) {
            state.markerStart = state.markerMid = state.markerEnd = svg_url_reference(value);
        }
    }
    const struct {
        const char* name;
        std::string* field;
    } markers[] = {
        {"marker-start", &state.markerStart}, {"marker-mid", &state.markerMid}, {"marker-end", &state.markerEnd}};
    for (const auto& marker : markers) {
        value = GetAttribute(marker.name, &found);
        if (!found)
            continue;
        // A value that is neither "none" nor a url leaves the marker from the shorthand or the
        // parent in place.
        if (value == "none")
            marker.field->clear();
        else if (url(value))
            *marker.field = svg_url_reference(value);
    }
    // The state was copied from the parent, but a clip path applies only to the element that names
    // it, so the inherited one is dropped first.
    state.clipPath.clear();
    value = GetAttribute("clip-path", &found);
    if (found && url(value))
        state.clipPath = svg_url_reference(value);
}

void TSVGNode::ReadInteractionAttributes()
{
    bool found = false;
    std::string value = GetAttribute("cursor", &found);
    if (found) {
        // An unknown word gives 0 and is ignored, so it does not wipe out a valid code.
        if (const int k = keyword_position(trim_view(value), kCursors))
            cursor = k;
    }
    value = GetAttribute("pointer-events", &found);
    if (found) {
        if (const int k = keyword_position(trim_view(value), kPointerEvents))
            pointerEvents = k;
    }
    static const char* const events[] = {"onclick", "onmousedown", "onmouseup", "onmouseover", "onmouseout"};
    for (const char* name : events) {
        value = GetAttribute(name, &found);
        if (!found)
            continue;
        // One line per handler, such as onclick="go()". Escaping turns line breaks inside a value
        // into \n, so a raw one always separates two handlers.
        if (!eventText.empty())
            eventText += '\n';
        eventText += std::string(name) + "=\"" + escape_ctrl(value) + "\"";
    }
}

void TSVGNode::ReadTransformAttribute()
{
    bool found = false;
    const std::string value = GetAttribute("transform", &found);
    if (!found)
        return;
    // ParseTransformList works directly on ownTransform and may have changed it before it throws,
    // hence the saved copy.
    const TAffineMatrix before = ownTransform;
    try {
        ParseTransformList(value);
    } catch (const parse_error& error) {
        // A broken list is dropped whole; the element keeps its other attributes.
        ownTransform = before;
        if (document != nullptr)
            document->svg_report_error(error);
    }
}

void TSVGNode::ReadFontAttributes()
{
    bool found = false;
    std::string value = GetAttribute("font-weight", &found);
    if (found)
        fontWeight = static_cast<int16_t>(ParseFontWeight(trim_view(value), false));
    value = GetAttribute("font-style", &found);
    if (found) {
        static const char* const styles[] = {"normal", "italic", "oblique"};
        if (const int k = keyword_position(trim_view(value), styles))
            fontStyle = k - 1;
    }
    TSVGRenderer* renderer = document != nullptr ? document->Renderer() : nullptr;
    value = GetAttribute("font-size", &found);
    // The renderer answers in thousandths of a point, so "12pt" as 12000 is kept as 12. Without a
    // renderer the inherited size stays.
    if (found && renderer != nullptr)
        fontSize = renderer->FontSizeToMillipoints(trim_view(value)) / 1000.0;
    value = GetAttribute("font-family", &found);
    if (found) {
        std::string family;
        // Takes the first family in the list that the renderer has. For "Foo, sans-serif" with no
        // font Foo, the second piece becomes Arial and is then looked up.
        for (const std::string& piece : svg_split_tokens(value, ",")) {
            std::string name = trim(piece);
            // Quotes are stripped first and blanks trimmed again, so that a quoted name compares
            // equal to the plain one.
            while (!name.empty() && (name.front() == '"' || name.front() == '\''))
                name.erase(0, 1);
            while (!name.empty() && (name.back() == '"' || name.back() == '\''))
                name.pop_back();
            name = trim(name);
            if (equal_nocase(name, "serif"))
                name = "Times New Roman";
            else if (equal_nocase(name, "sans-serif"))
                name = "Arial";
            else if (equal_nocase(name, "monospace"))
                name = "Courier New";
            if (!name.empty() && renderer != nullptr && renderer->HasFont(name)) {
                family = name;
                break;
            }
        }
        // If no listed family is available, Helvetica is set and the inherited family is given up.
        // Without the attribute, the inherited family stays.
        fontFamily = family.empty() ? "Helvetica" : family;
    }
}

// Changes one property of a finished node. It sets the state directly and leaves the attribute
// table alone, so GetAttribute still gives the old value. Returns 0, or kSvgUnknownAttribute for a
// name it does not handle.
int TSVGNode::SetAttribute(const std::string& name, const std::string& value)
{
    if (equal_nocase(name, "fill")) {
        if (equal_nocase(value, "none")) {
            state.fillOn = false;
        } else {
            state.fillPaint = ResolveColor(value);
            state.fillOn = true;
        }
    } else if (equal_nocase(name, "fill-opacity")) {
        state.fillOpacity = svg_parse_number(value);
    } else if (equal_nocase(name, "stroke")) {
        if (equal_nocase(value, "none")) {
            state.strokeOn = false;
        } else {
            state.strokePaint = ResolveColor(value);
            state.strokeOn = true;
        }
    } else if (equal_nocase(name, "stroke-width")) {
        state.lineWidth = ParseLength(0, value, 2);
    } else if (equal_nocase(name, "stroke-linecap") || equal_nocase(name, "stroke-linejoin")) {
        static const char* const caps[] = {"butt", "round", "square"};
        static const char* const joins[] = {"miter", "round", "bevel"};
        const bool cap = equal_nocase(name, "stroke-linecap");
        const int k = cap ? keyword_position(value, caps) : keyword_position(value, joins);
        // An unknown word changes nothing, yet the call still returns 0 because the attribute
        // itself is known.
        if (k != 0)
            (cap ? state.lineCap : state.lineJoin) = k - 1;
    } else if (equal_nocase(name, "stroke-miterlimit")) {
        state.miterLimit = svg_parse_number(value);
    } else if (equal_nocase(name, "stroke-opacity")) {
        state.strokeOpacity = svg_parse_number(value);
    } else if (equal_nocase(name, "transform")) {
        // Put back if the list is broken, as when the attribute is first read. A new transform
        // reaches state.matrix only with the next UpdateTransform.
        const TAffineMatrix before = ownTransform;
        try {
            ParseTransformList(value);
        } catch (const parse_error& error) {
            ownTransform = before;
            if (document != nullptr)
                document->svg_report_error(error);
        }
    } else {
        return kSvgUnknownAttribute;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Element attributes

TSVGViewportGroup::TSVGViewportGroup(const TSVGViewportGroup& other) : TSVGGroup(other)
{
    CopyViewportFrom(other);
    // A copy counts as a plain group, so reading its attributes would no longer place a viewport.
    // Derived classes that need their own kind set it afterwards.
    kind = svgGroup;
}

// Copies field by field, so a field missing from this list is not carried over by the copy
// constructor.
void TSVGViewportGroup::CopyViewportFrom(const TSVGViewportGroup& other)
{
    width = other.width;
    height = other.height;
    viewBoxX = other.viewBoxX;
    viewBoxY = other.viewBoxY;
    viewBoxWidth = other.viewBoxWidth;
    viewBoxHeight = other.viewBoxHeight;
    viewBoxPresent = other.viewBoxPresent;
    alignment = other.alignment;
    slice = other.slice;
    clipMode = other.clipMode;
    hasSize = other.hasSize;
    x = other.x;
    y = other.y;
}

void TSVGViewportGroup::ReadElementAttributes()
{
    bool found = false;
    std::string value = GetAttribute("viewBox", &found);
    if (found)
        svg_parse_view_box(value, viewBoxX, viewBoxY, viewBoxWidth, viewBoxHeight, viewBoxPresent);
    value = GetAttribute("preserveAspectRatio", &found);
    if (found)
        svg_parse_preserve_aspect_ratio(value, alignment, slice);
    // Other kinds built on this class take only the viewBox and the alignment from here and read
    // their position and size themselves.
    if (kind != svgViewport)
        return;
    // A nested svg element places its own viewport; without a size it
    // fills the one around it.
    x = ParseLength(0, GetAttribute("x"), 0);
    y = ParseLength(0, GetAttribute("y"), 1);
    value = GetAttribute("width", &found);
    width = ParseLength(0, found ? value : "100%", 0);
    value = GetAttribute("height", &found);
    height = ParseLength(0, found ? value : "100%", 1);
    hasSize = true;
}

TSVGMarker::TSVGMarker(const TSVGMarker& other)
    : TSVGSymbol(other), refX(other.refX), refY(other.refY), markerWidth(other.markerWidth),
      markerHeight(other.markerHeight), orientAngle(other.orientAngle), orientAuto(other.orientAuto),
      markerUnits(other.markerUnits)
{
    // The base constructors run first and have set the kind to svgGroup, so it has to be set again
    // here.
    kind = svgMarker;
}

void TSVGMarker::ReadElementAttributes()
{
    TSVGViewportGroup::ReadElementAttributes();
    bool found = false;
    std::string value = GetAttribute("markerUnits", &found);
    // The units are read before the sizes because they decide how those are parsed: 0 takes plain
    // numbers, 1 takes lengths with units.
    if (found) {
        if (value == "strokeWidth")
            markerUnits = 0;
        else if (value == "userSpaceOnUse")
            markerUnits = 1;
    }
    value = GetAttribute("orient", &found);
    if (found) {
        if (value == "auto") {
            orientAuto = true;
        } else {
            orientAuto = false;
            // Reads the leading number only, so "45deg" gives 45.
            orientAngle = svg_strtod(trim_view(value));
        }
    }
    refX = ParseLength(0, GetAttribute("refX"), 0);
    refY = ParseLength(0, GetAttribute("refY"), 1);
    // The size when the attributes are missing.
    markerWidth = markerHeight = 3.0;
    value = GetAttribute("markerWidth", &found);
    if (found)
        markerWidth = markerUnits == 1 ? ParseLength(0, value, 0) : svg_parse_number(value);
    value = GetAttribute("markerHeight", &found);
    if (found)
        markerHeight = markerUnits == 1 ? ParseLength(0, value, 1) : svg_parse_number(value);
}

TSVGUse::TSVGUse(const TSVGUse& other)
    : TSVGNode(other), x(other.x), y(other.y), width(other.width), height(other.height), reference(other.reference),
      referenced(other.referenced)
{
    // The base copy constructor leaves the children out, so they are cloned here. The referenced
    // node is not cloned: both copies point at the same one, which neither owns.
    CopyChildrenFrom(other);
}

void TSVGUse::ReadElementAttributes()
{
    bool found = false;
    // xlink:href wins over href when both are given.
    reference = GetAttribute("xlink:href", &found);
    if (!found)
        reference = GetAttribute("href", &found);
    // Only references into the same document are looked up, and only ids registered so far can be
    // found; the text itself stays in reference.
    if (!reference.empty() && reference[0] == '#' && document != nullptr)
        referenced = document->FindNode(reference);
    x = ParseLength(0, GetAttribute("x"), 0);
    y = ParseLength(0, GetAttribute("y"), 1);
    width = ParseLength(0, GetAttribute("width"), 0);
    height = ParseLength(0, GetAttribute("height"), 1);
}

TSVGImage::TSVGImage(const TSVGImage& other)
    : TSVGViewportGroup(other), imageWidth(other.imageWidth), imageHeight(other.imageHeight),
      reference(other.reference), referenced(other.referenced)
{
}

void TSVGImage::ReadElementAttributes()
{
    TSVGViewportGroup::ReadElementAttributes();
    bool found = false;
    reference = GetAttribute("xlink:href", &found);
    if (!found)
        reference = GetAttribute("href", &found);
    if (!reference.empty() && reference[0] == '#' && document != nullptr)
        referenced = document->FindNode(reference);
    x = ParseLength(0, GetAttribute("x"), 0);
    y = ParseLength(0, GetAttribute("y"), 1);
    // The image's size has fields of its own, apart from the viewport's width and height in the
    // base class.
    imageWidth = ParseLength(0, GetAttribute("width"), 0);
    imageHeight = ParseLength(0, GetAttribute("height"), 1);
}

TSVGPattern::TSVGPattern(const TSVGPattern& other)
    : TSVGNode(other), units(other.units), contentUnits(other.contentUnits), patternTransform(other.patternTransform),
      x(other.x), y(other.y), width(other.width), height(other.height), linked(other.linked)
{
    // The children are cloned, while the linked pattern is shared with the original.
    CopyChildrenFrom(other);
}

namespace {

// Takes over every attribute of the linked node that the node lacks.
void inherit_attributes(TSVGNode& node, const TSVGNode& linked)
{
    // Called before the other attributes are read, so that the reads find the merged set. A chain
    // of links works because the target merged its own link when it was read. The id is left out,
    // as it names the target alone.
    linked.attributes.ForEach([&node](const std::string& name, const std::string& value) {
        if (!node.attributes.Contains(name) && !equal_nocase(name, "id"))
            node.attributes.Put(name, value);
    });
}

int units_code(const std::string& value, int current)
{
    if (equal_nocase(trim_view(value), "userSpaceOnUse"))
        return 1;
    if (equal_nocase(trim_view(value), "objectBoundingBox") || equal_nocase(trim_view(value), "objectBoundBox"))
        return 0;
    // An unknown word keeps the units set so far.
    return current;
}

// A transform list of its own attribute, dropped whole when it is broken.
TAffineMatrix read_transform(TSVGNode& node, const std::string& name)
{
    bool found = false;
    const std::string value = node.GetAttribute(name, &found);
    if (found) {
        const TAffineMatrix before = node.ownTransform;
        try {
            node.ParseTransformList(value);
        } catch (const parse_error& error) {
            node.ownTransform = before;
            if (node.document != nullptr)
                node.document->svg_report_error(error);
        }
    }
    // ParseTransformList leaves its result in ownTransform, so that field is handed back; with a
    // missing or broken attribute it is unchanged.
    return node.ownTransform;
}

void read_gradient_common(TSVGNode& node, TSVGGradient& gradient, TSVGNode*& linked)
{
    bool found = false;
    // The link comes first, because units, transform and spread below may be inherited through it.
    std::string value = node.GetAttribute("xlink:href", &found);
    if (!found)
        value = node.GetAttribute("href", &found);
    if (found && node.document != nullptr) {
        const std::string ref = trim(value);
        if (!ref.empty()) {
            TSVGNode* target = node.document->FindNode(ref);
            // A link to itself or to something other than a gradient is ignored. Linear and radial
            // gradients may link to each other.
            if (target != nullptr && target != &node && svg_gradient_of(target) != nullptr) {
                linked = target;
                inherit_attributes(node, *target);
            }
        }
    }
    value = node.GetAttribute("gradientUnits", &found);
    if (found)
        gradient.units = units_code(value, gradient.units);
    gradient.gradientTransform = read_transform(node, "gradientTransform");
    value = node.GetAttribute("spreadMethod", &found);
    if (found) {
        static const char* const spreads[] = {"pad", "reflect", "repeat"};
        if (const int k = keyword_position(trim_view(value), spreads))
            gradient.spread = k - 1;
    }
}

}  // namespace

void TSVGPattern::ReadElementAttributes()
{
    bool found = false;
    std::string value = GetAttribute("xlink:href", &found);
    if (!found)
        value = GetAttribute("href", &found);
    if (found && document != nullptr) {
        // The cast gives null both for an unknown id and for a node that is no pattern.
        auto* target = dynamic_cast<TSVGPattern*>(document->FindNode(trim(value)));
        if (target != nullptr && target != this) {
            linked = target;
            inherit_attributes(*this, *target);
        }
    }
    value = GetAttribute("patternUnits", &found);
    if (found)
        units = units_code(value, units);
    value = GetAttribute("patternContentUnits", &found);
    if (found)
        contentUnits = units_code(value, contentUnits);
    patternTransform = read_transform(*this, "patternTransform");
    x = ParseLength(0, GetAttribute("x"), 0);
    y = ParseLength(0, GetAttribute("y"), 1);
    width = ParseLength(0, GetAttribute("width"), 0);
    height = ParseLength(0, GetAttribute("height"), 1);
}

TSVGGradient* svg_gradient_of(TSVGNode* node)
{
    // Accepts null, so callers can pass the result of a lookup or a link that was never set.
    if (node == nullptr || node->kind != svgGradient)
        return nullptr;
    // TSVGGradient is a second base beside TSVGNode, so the node pointer has to go through the
    // concrete type to reach that part of the object.
    if (auto* linear = dynamic_cast<TSVGLinearGradientNode*>(node))
        return linear;
    return dynamic_cast<TSVGRadialGradientNode*>(node);
}

// Copies the gradient's data only. The node part starts anew, without attributes, id, document or
// parent, and the gradient transform goes back to its default.
TSVGLinearGradientNode::TSVGLinearGradientNode(const TSVGLinearGradientNode& other)
    : TSVGNode(nullptr), TSVGLinearGradient(other)
{
    kind = svgGradient;
    gradientTransform = TAffineMatrix();
}

// Like the linear copy: gradient data only, with a fresh node part and a default transform.
TSVGRadialGradientNode::TSVGRadialGradientNode(const TSVGRadialGradientNode& other)
    : TSVGNode(nullptr), TSVGRadialGradient(other)
{
    kind = svgGradient;
    gradientTransform = TAffineMatrix();
}

void TSVGLinearGradientNode::ReadElementAttributes()
{
    // Must run before the coordinates are read, which may come from the linked gradient. A
    // coordinate given by neither keeps its default.
    read_gradient_common(*this, *this, linked);
    const struct {
        const char* name;
        double* field;
        int axis;
    } coords[] = {{"x1", &x1, 0}, {"y1", &y1, 1}, {"x2", &x2, 0}, {"y2", &y2, 1}};
    for (const auto& c : coords) {
        bool found = false;
        const std::string value = GetAttribute(c.name, &found);
        // The reference of 1 turns "50%" into 0.5 without asking for the viewport.
        if (found)
            *c.field = ParseLength(1, value, c.axis);
    }
}

void TSVGRadialGradientNode::ReadElementAttributes()
{
    read_gradient_common(*this, *this, linked);
    const struct {
        const char* name;
        double* field;
        // The focus field that takes over a centre coordinate. The fx and fy rows stand after cx
        // and cy in the table, so an explicit focus wins: cx of 0.3 alone gives fx 0.3, and with
        // fx of 0.6 it is 0.6.
        double* follower;
        int axis;
    } coords[] = {{"cx", &cx, &fx, 0},
                  {"cy", &cy, &fy, 1},
                  {"r", &r, nullptr, 2},
                  {"fx", &fx, nullptr, 0},
                  {"fy", &fy, nullptr, 1}};
    for (const auto& c : coords) {
        bool found = false;
        const std::string value = GetAttribute(c.name, &found);
        if (!found)
            continue;
        *c.field = ParseLength(1, value, c.axis);
        if (c.follower != nullptr)
            *c.follower = *c.field;
    }
}

// ---------------------------------------------------------------------------
// Text attributes

TSVGTextPos::TSVGTextPos(const TSVGTextPos& other)
    : TSVGNode(other), text(other.text), anchor(other.anchor), baselineShiftKind(other.baselineShiftKind),
      baselineShiftValue(other.baselineShiftValue), xs(other.xs), ys(other.ys), dxs(other.dxs), dys(other.dys)
{
}

void TSVGTextPos::ReadElementAttributes()
{
    bool found = false;
    const struct {
        const char* name;
        std::vector<double>* list;
    } lists[] = {{"x", &xs}, {"y", &ys}, {"dx", &dxs}, {"dy", &dys}};
    // Read before the parent's attributes are taken over, and those leave the four position names
    // out. Otherwise every span would start again at the position of its text element.
    for (const auto& l : lists) {
        const std::string value = GetAttribute(l.name, &found);
        if (found)
            parse_position_list(*this, value, *l.list);
    }
    if (kind == svgTSpan && parent != nullptr) {
        // Fills in what the span lacks, such as text-anchor, for the reads below. A nested span
        // gets its grandparent's values too, as its parent merged them earlier.
        parent->attributes.ForEach([this](const std::string& name, const std::string& value) {
            if (!attributes.Contains(name) && !equal_nocase(name, "id") && !equal_nocase(name, "x") &&
                !equal_nocase(name, "y") && !equal_nocase(name, "dx") && !equal_nocase(name, "dy"))
                attributes.Put(name, value);
        });
    }
    std::string value = GetAttribute("text-anchor", &found);
    if (found) {
        static const char* const anchors[] = {"start", "middle", "end"};
        // Stored as 0 for start, 1 for middle and 2 for end.
        if (const int k = keyword_position(trim_view(value), anchors))
            anchor = k - 1;
    }
    if (kind != svgTSpan)
        return;
    value = GetAttribute("baseline-shift", &found);
    if (!found)
        return;
    const std::string_view v = trim_view(value);
    TSVGRenderer* renderer = document != nullptr ? document->Renderer() : nullptr;
    // The kind tells how to use the value: 0 is the baseline, 1 sub and 2 super, all with value 0;
    // 3 is a percentage and 4 a length, both turned into millipoints by the renderer, or 0 without
    // one.
    if (equal_nocase(v, "baseline")) {
        baselineShiftKind = 0;
        baselineShiftValue = 0;
    } else if (equal_nocase(v, "sub")) {
        baselineShiftKind = 1;
        baselineShiftValue = 0;
    } else if (equal_nocase(v, "super")) {
        baselineShiftKind = 2;
        baselineShiftValue = 0;
    } else if (v.find('%') != std::string_view::npos) {
        baselineShiftKind = 3;
        baselineShiftValue = renderer != nullptr ? renderer->LengthToMillipoints(100, v) : 0;
    } else {
        baselineShiftKind = 4;
        baselineShiftValue = renderer != nullptr ? renderer->LengthToMillipoints(0, v) : 0;
    }
}
