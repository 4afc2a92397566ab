/*
 * Turns the callbacks of an SVG parser into a tree of nodes and later draws that tree. The open
 * node, m_current, ties the callbacks together: a start callback hangs a new node below it and
 * moves it down, the end callback moves it back up, and texts, titles and gradient stops go to the
 * node it points at. Attributes are read as each element starts, so class rules and ids count only
 * if they arrived earlier. Faults in the input end up in a capped error list instead of stopping
 * the reading. Drawing sets the root's matrix and hands over to the tree.
 */
#include "svg/svgdocument.h"

#include <algorithm>

#include "core/exceptions.h"
#include "core/strutil.h"

namespace {

bool equal_nocase(std::string_view a, std::string_view b) { return ascii_equal_nocase(a, b); }

std::string trimmed(std::string_view text) { return trim(text); }

// The start and the end callback both ask this list, so an element that opened no node does not
// move m_current up when it ends.
bool is_node_element(const std::string& name)
{
    static const char* const names[] = {"g",       "svg",    "path",    "rect",    "line",           "polyline",
                                        "polygon", "circle", "ellipse", "pattern", "linearGradient", "radialGradient",
                                        "defs",    "use",    "symbol",  "marker",  "image",          "clipPath",
                                        "text",    "tspan"};
    for (const char* n : names)
        if (equal_nocase(name, n))
            return true;
    return false;
}

}  // namespace

// The root has no parent to take its document from, so it is set by hand; later nodes copy the
// pointer from their parent. m_root is declared before m_current, which is why m_root.get() is
// valid here.
TSVGDocument::TSVGDocument(TSVGRenderer* renderer)
    : m_renderer(renderer), m_root(std::make_unique<TSVGGroup>(nullptr)), m_current(m_root.get())
{
    m_root->document = this;
}

TSVGDocument::~TSVGDocument() = default;

// ---------------------------------------------------------------------------
// Parsing

void TSVGDocument::ApplySvgViewBox(const TSVGAttributeList& list)
{
    // The outer svg element's attributes are kept twice: here for the document's own viewport,
    // which Render uses, and in the root node, from which the children inherit.
    for (const auto& [name, value] : list)
        attributes.Put(name, value);
    bool found = false;
    std::string value = attributes.Get("viewBox", std::string(), &found);
    if (found)
        svg_parse_view_box(value, viewBoxX, viewBoxY, viewBoxWidth, viewBoxHeight, viewBoxPresent);
    value = attributes.Get("preserveAspectRatio", std::string(), &found);
    if (found)
        svg_parse_preserve_aspect_ratio(value, alignment, slice);
    try {
        m_root->ApplyAttributes(list);
    } catch (const parse_error& error) {
        svg_report_error(error);
    }
}

// The new node belongs to its parent: the base constructor adds it to the parent's children, and
// the parent's destructor deletes it.
TSVGNode* TSVGDocument::MakeNode(const std::string& name)
{
    TSVGNode* parent = m_current;
    if (equal_nocase(name, "g"))
        return new TSVGGroup(parent);
    if (equal_nocase(name, "svg"))
        return new TSVGInnerSVG(parent);
    if (equal_nocase(name, "path"))
        return new TSVGPath(parent);
    if (equal_nocase(name, "rect"))
        return new TSVGRect(parent);
    if (equal_nocase(name, "line"))
        return new TSVGLine(parent);
    if (equal_nocase(name, "polyline"))
        return new TSVGPolyline(parent);
    if (equal_nocase(name, "polygon"))
        return new TSVGPolygon(parent);
    if (equal_nocase(name, "circle"))
        return new TSVGCircle(parent);
    if (equal_nocase(name, "ellipse"))
        return new TSVGEllipse(parent);
    if (equal_nocase(name, "pattern"))
        return new TSVGPattern(parent);
    if (equal_nocase(name, "linearGradient"))
        return new TSVGLinearGradientNode(parent);
    if (equal_nocase(name, "radialGradient"))
        return new TSVGRadialGradientNode(parent);
    if (equal_nocase(name, "defs"))
        return new TSVGDefs(parent);
    if (equal_nocase(name, "use"))
        return new TSVGUse(parent);
    if (equal_nocase(name, "symbol"))
        return new TSVGSymbol(parent);
    if (equal_nocase(name, "marker"))
        return new TSVGMarker(parent);
    if (equal_nocase(name, "image"))
        return new TSVGImage(parent);
    if (equal_nocase(name, "clipPath"))
        return new TSVGClipPath(parent);
    if (equal_nocase(name, "text"))
        return new TSVGText(parent);
    // Only tspan should get this far, because the caller lets through only the names in
    // is_node_element. A name added there without a branch here would become a text span.
    return new TSVGTSpan(parent);
}

void TSVGDocument::svg_start_element(const std::string& name, const TSVGAttributeList& list)
{
    // Starts inside a skipped element are only counted, so that the matching ends bring the count
    // back to zero. A skipped element with one child goes 1, 2, 1, 0.
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    if (equal_nocase(name, "title")) {
        m_inTitle = true;
        return;
    }
    if (equal_nocase(name, "desc")) {
        m_inDesc = true;
        return;
    }
    if (equal_nocase(name, "style")) {
        m_inStyle = true;
        return;
    }
    if (equal_nocase(name, "stop")) {
        // A stop becomes an entry in the open gradient and no node of its own; outside a gradient,
        // or past 10000 stops, it is dropped.
        TSVGGradient* gradient = svg_gradient_of(m_current);
        if (gradient == nullptr || gradient->stops.size() >= 10000)
            return;
        TSVGAttributes stopAttributes(16, 75);
        for (const auto& [n, v] : list)
            stopAttributes.Put(n, v);
        bool found = false;
        const std::string style = stopAttributes.Get("style", std::string(), &found);
        if (found) {
            // Style declarations go into the same table after the plain attributes, so with
            // stop-color="red" and style="stop-color:blue" the stop is blue.
            for (const std::string& piece : svg_split_tokens(style, ";")) {
                const size_t colon = piece.find(':');
                if (colon == std::string::npos)
                    continue;
                const std::string key = trimmed(std::string_view(piece).substr(0, colon));
                if (!key.empty())
                    stopAttributes.Put(key, trimmed(std::string_view(piece).substr(colon + 1)));
            }
        }
        TSVGStop stop;
        // Both "50%" and "0.5" give 0.5; a missing offset reads as 0.
        stop.offset = svg_parse_fraction(trimmed(stopAttributes.Get("offset", std::string())));
        const std::string colour = stopAttributes.Get("stop-color", std::string(), &found);
        if (found)
            stop.paint = m_current->ResolveColor(colour);
        const std::string opacity = stopAttributes.Get("stop-opacity", std::string(), &found);
        if (found)
            stop.opacity = svg_parse_number(opacity);
        gradient->stops.push_back(stop);
        return;
    }
    // An unknown element is passed over, but its children are still read and hang below the
    // current node.
    if (!is_node_element(name))
        return;
    try {
        if (equal_nocase(name, "path") && m_inPath)
            throw parse_error("start_element: Nested path");
        int depth = 0;
        // Counts the open nodes below the root: 0 for a child of the root, so with 256 nodes open
        // the next one is refused.
        for (TSVGNode* n = m_current; n != nullptr && n != m_root.get(); n = n->parent)
            ++depth;
        if (depth >= kMaxDepth || m_nodeCount >= kMaxNodes) {
            // The 1 stands for this element itself, whose end callback takes it back to 0.
            // m_limitReported is shared with ReservePathCommands, so a document gets one limit
            // error in all.
            m_skipDepth = 1;
            if (!m_limitReported) {
                m_limitReported = true;
                AddError(std::string("SVG error: ") +
                         (depth >= kMaxDepth ? "elements nested too deeply" : "too many elements"));
            }
            return;
        }
        TSVGNode* node = MakeNode(name);
        ++m_nodeCount;
        // The node is already open when its attributes are read, so a parse_error thrown there
        // leaves it in the tree with what it had read so far.
        m_current = node;
        node->ApplyAttributes(list);
        if (equal_nocase(name, "path"))
            m_inPath = true;
        else if (equal_nocase(name, "text"))
            m_inText = true;
    } catch (const parse_error& error) {
        svg_report_error(error);
    }
}

void TSVGDocument::svg_end_element(const std::string& name)
{
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    // Never climbs above the root, so surplus end tags cannot leave the tree.
    auto up = [this]() {
        if (m_current != m_root.get() && m_current->parent != nullptr)
            m_current = m_current->parent;
    };
    if (equal_nocase(name, "title")) {
        m_inTitle = false;
    } else if (equal_nocase(name, "desc")) {
        m_inDesc = false;
    } else if (equal_nocase(name, "style")) {
        m_inStyle = false;
    } else if (equal_nocase(name, "path")) {
        // A nested path was refused and made no node. Its end tag closes the outer path, and the
        // outer end tag then finds the flag cleared and leaves m_current alone.
        if (m_inPath) {
            up();
            m_inPath = false;
        }
    } else if (equal_nocase(name, "linearGradient") || equal_nocase(name, "radialGradient")) {
        TSVGGradient* gradient = svg_gradient_of(m_current);
        // Only at the end tag is it certain that a gradient has no stops of its own; it then gets
        // a copy of those of the gradient it links to.
        if (gradient != nullptr && gradient->stops.empty()) {
            TSVGNode* linked = nullptr;
            if (auto* l = dynamic_cast<TSVGLinearGradientNode*>(m_current))
                linked = l->linked;
            else if (auto* r = dynamic_cast<TSVGRadialGradientNode*>(m_current))
                linked = r->linked;
            if (TSVGGradient* source = svg_gradient_of(linked))
                gradient->stops = source->stops;
        }
        if (gradient != nullptr)
            up();
    } else if (equal_nocase(name, "text")) {
        // Positions are handed out at the end tag because only then are all the spans of the text
        // present.
        if (auto* text = dynamic_cast<TSVGText*>(m_current)) {
            text->DistributePositions();
            up();
        }
        m_inText = false;
    } else if (equal_nocase(name, "stop")) {
    } else if (is_node_element(name)) {
        up();
    }
}

void TSVGDocument::svg_characters(const uwstring& text)
{
    if (m_skipDepth > 0)
        return;
    if (m_inTitle) {
        // The length is tested before appending, so the last piece may carry the title past 65536.
        // Title elements open no node, so the text goes to the element around them.
        if (m_current->title.length() < 65536)
            m_current->title.append(text);
    } else if (m_inDesc) {
        if (m_current->description.length() < 65536)
            m_current->description.append(text);
    } else if (m_inText) {
        if (m_current->kind == svgTSpan) {
            // Text may arrive in several pieces; they all belong to the span.
            static_cast<TSVGTSpan*>(m_current)->text.append(text);
        } else if (m_current->kind == svgText) {
            // Text directly inside a text element becomes a span node, which counts against the
            // node limit; past a limit it is dropped without an error.
            if (m_current->children.Count() >= 10000 || m_nodeCount >= kMaxNodes)
                return;
            ++m_nodeCount;
            m_current->AddTextSpan(text);
        }
    }
}

void TSVGDocument::svg_style_text(const std::string& text)
{
    if (!m_inStyle)
        return;
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find('{', position);
        if (open == std::string::npos)
            return;
        // The selector is stored as written, dot included, because ApplyAttributes looks up "."
        // followed by the class value.
        const std::string selector = trimmed(std::string_view(text).substr(position, open - position));
        size_t blockStart = open + 1;
        size_t close = std::string::npos;
        // A second opening brace restarts the block, so the declarations run from the last '{' to
        // the first '}': "x { y { a:b } }" stores a:b under x.
        for (size_t i = open + 1; i < text.size(); ++i) {
            if (text[i] == '{') {
                blockStart = i + 1;
            } else if (text[i] == '}') {
                close = i;
                break;
            }
        }
        // An unclosed block ends the reading; the rules before it stay.
        if (close == std::string::npos)
            return;
        const std::string declarations = trimmed(std::string_view(text).substr(blockStart, close - blockStart));
        position = close + 1;
        auto table = std::make_unique<TSVGAttributes>(kSvgAttributeBuckets, 75);
        for (const std::string& piece : svg_split_tokens(declarations, ";")) {
            const size_t colon = piece.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string key = trimmed(std::string_view(piece).substr(0, colon));
            if (!key.empty())
                table->Put(key, trimmed(std::string_view(piece).substr(colon + 1)));
        }
        if (m_classRules.Count() < 10000)
            m_classRules.Put(selector, std::move(table));
    }
}

void TSVGDocument::svg_report_error(const std::exception& error)
{
    AddError(std::string("SVG error: ") + error.what());
}

void TSVGDocument::AddError(const std::string& message)
{
    if (static_cast<int>(m_errors.size()) < kMaxErrors)
        m_errors.push_back(message);
}

// ---------------------------------------------------------------------------
// Ids and limits

TSVGNode* TSVGDocument::FindNode(std::string_view reference) const
{
    // "#a" and "a" find the same node; an empty reference or a lone "#" finds none.
    if (!reference.empty() && reference[0] == '#')
        reference.remove_prefix(1);
    if (reference.empty())
        return nullptr;
    return m_nodeMap.Get(std::string(reference), nullptr);
}

void TSVGDocument::RegisterId(const std::string& id, TSVGNode* node)
{
    if (!id.empty())
        m_nodeMap.Put(id, node);
}

// Returns false at the nesting limit, at the total limit, or when the node is already being drawn.
// Only a call that returned true may be paired with LeaveInstance. The total is not lowered on
// leaving, since nesting alone does not bound the work: ten uses per level, five levels deep, ask
// for 100000 instances.
bool TSVGDocument::EnterInstance(const TSVGNode* node)
{
    if (static_cast<int>(m_instances.size()) >= kMaxInstanceDepth || m_instanceCount >= kMaxInstancesPerDrawing ||
        std::find(m_instances.begin(), m_instances.end(), node) != m_instances.end())
        return false;
    m_instances.push_back(node);
    ++m_instanceCount;
    return true;
}

void TSVGDocument::LeaveInstance(const TSVGNode* node)
{
    if (!m_instances.empty() && m_instances.back() == node)
        m_instances.pop_back();
}

bool TSVGDocument::ReservePathCommands(int count)
{
    // Compared by subtraction so that the sum cannot overflow. With 499990 commands counted, a
    // request for 20 is refused and adds nothing.
    if (m_pathCommands > kMaxPathCommands - count) {
        if (!m_limitReported) {
            m_limitReported = true;
            AddError("SVG error: too much path data");
        }
        return false;
    }
    m_pathCommands += count;
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void TSVGDocument::SetBaseMatrix(const TAffineMatrix& matrix)
{
    // Kept apart from the root's matrix, so that each drawing starts from it and not from the
    // previous result.
    m_base = matrix;
    svg_update_scale(m_base);
    m_root->state.matrix = m_base;
}

void TSVGDocument::Render(TSVGRenderer& renderer)
{
    TAffineMatrix m = m_base;
    if (viewBoxPresent) {
        // An empty viewBox shows nothing.
        if (viewBoxWidth <= 0 || viewBoxHeight <= 0)
            return;
        // A zero height is worked out by the call below: width 200 with a viewBox of 100 by 50
        // gives 100. It is stored because percentage lengths ask for the document's size.
        double h = height;
        m = svg_viewport_transform(width, h, viewBoxX, viewBoxY, viewBoxWidth, viewBoxHeight, 1, alignment, slice);
        if (height == 0)
            height = h;
        // The viewBox mapping applies first, the base matrix after it.
        m.Multiply(m_base);
        svg_update_scale(m);
    }
    m_root->state.matrix = m;
    // Nodes reach the renderer through the document, so it has to be the one drawn on until the
    // tree is done.
    TSVGRenderer* previous = m_renderer;
    m_renderer = &renderer;
    m_instances.clear();
    m_instanceCount = 0;
    m_root->Render(renderer);
    m_renderer = previous;
}
