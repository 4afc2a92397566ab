// The node tree of an SVG picture: every element of the picture becomes a
// node that keeps its attributes, a drawing state inherited from its parent
// and overridden by its own presentation attributes, a font, its own
// transform and its interaction and meta information. The document
// (svgdocument.h) builds the tree; the nodes draw themselves through a
// TSVGRenderer.
#ifndef OVL_SVG_SVGNODE_H
#define OVL_SVG_SVGNODE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/affinematrix.h"
#include "core/containers.h"
#include "core/uwstring.h"
#include "drivers/svgtypes.h"

class TSVGDocument;
class TSVGRenderer;

using TSVGAttributes = THashMap<std::string>;
// An element has a handful of attributes: its table starts small and grows
// (pictures of thousands of elements and their drawing copies would
// otherwise clear kilobytes per node).
constexpr int kSvgAttributeBuckets = 16;
using TSVGAttributeList = std::vector<std::pair<std::string, std::string>>;

// Kind codes of the node classes.
enum : int {
    svgNode = 0,
    svgGroup = 1,
    svgViewport = 2,
    svgInner = 3,
    svgSymbol = 4,
    svgMarker = 5,
    svgClipPath = 6,
    svgDefs = 7,
    svgUse = 8,
    svgCircle = 9,
    svgEllipse = 10,
    svgRect = 11,
    svgLine = 12,
    svgPolyline = 13,
    svgPolygon = 14,
    svgPath = 15,
    svgText = 17,
    svgTSpan = 18,
    svgGradient = 19,
    svgImage = 20,
};

// Error result of SetAttribute for a name the node does not handle.
constexpr int kSvgUnknownAttribute = 440;

class TSVGNode {
public:
    explicit TSVGNode(TSVGNode* parent);
    TSVGNode(const TSVGNode& other);
    TSVGNode& operator=(const TSVGNode&) = delete;
    virtual ~TSVGNode();

    virtual void GetViewportSize(double& width, double& height) const;
    virtual void UpdateTransform();
    virtual void BeginRender(TSVGRenderer&) {}
    virtual void AddToClip(TSVGRenderer&, TSVGNode*) {}
    virtual void EndRender(TSVGRenderer&) {}
    virtual TSVGNode* Clone() const;
    virtual int SetAttribute(const std::string& name, const std::string& value);
    void ApplyAttributes(const TSVGAttributeList& attributes);
    virtual void ReadElementAttributes() {}
    void ReadFontAttributes();
    void ReadFillAttributes();
    void ReadStrokeAttributes();
    void ReadMarkerAttributes();
    void ReadInteractionAttributes();
    void ReadTransformAttribute();
    virtual void Render(TSVGRenderer& renderer);

    // Attributes.
    std::string GetAttribute(const std::string& name, bool* found = nullptr) const;
    bool HasAttribute(const std::string& name) const { return attributes.Contains(name); }
    void ParseStyleAttribute(const std::string& text);

    // Values.
    std::string ResolveColor(std::string_view value) const;
    double ParseLength(double reference, std::string_view text, int axis) const;
    // Multiplies a transform list into the own transform; throws parse_error.
    void ParseTransformList(std::string_view text);

    // Children and tree.
    void AppendChild(TSVGNode* child);
    void DetachFromParent();
    TSVGNode* Parent() const { return parent; }
    const TList<TSVGNode*>& Children() const { return children; }
    bool HasMetaInfo() const;
    // Takes a text span child with the node's anchor (text elements only).
    virtual void AddTextSpan(const uwstring&) {}

    int kind = svgNode;
    TSVGAttributes attributes{kSvgAttributeBuckets, 75};
    TSVGDocument* document = nullptr;
    TList<TSVGNode*> children;
    TSVGNode* parent = nullptr;
    TDrawState state;
    std::string fontFamily = "Arial";
    double fontSize = 10.0;
    int16_t fontWeight = 400;
    int fontStyle = 0;
    TAffineMatrix ownTransform;
    std::string color;
    std::string id;
    uwstring title;
    uwstring description;
    int cursor = 0;
    int pointerEvents = 0;
    std::string eventText;
    // The clip rule, inherited like the fill rule but kept apart from it.
    bool clipEvenOdd = false;

protected:
    void CopyChildrenFrom(const TSVGNode& other);
};

class TSVGGroup : public TSVGNode {
public:
    explicit TSVGGroup(TSVGNode* parent) : TSVGNode(parent) { kind = svgGroup; }
    TSVGGroup(const TSVGGroup& other) : TSVGNode(other) { CopyChildrenFrom(other); }
    TSVGNode* Clone() const override { return new TSVGGroup(*this); }
    void Render(TSVGRenderer& renderer) override;
};

class TSVGViewportGroup : public TSVGGroup {
public:
    explicit TSVGViewportGroup(TSVGNode* parent) : TSVGGroup(parent) { kind = svgViewport; }
    TSVGViewportGroup(const TSVGViewportGroup& other);
    TSVGNode* Clone() const override { return new TSVGViewportGroup(*this); }
    void UpdateTransform() override;
    void ReadElementAttributes() override;
    // The matrix that maps the viewBox into the viewport.
    TAffineMatrix ViewportTransform();
    void CopyViewportFrom(const TSVGViewportGroup& other);

    double width = 0.0, height = 0.0;
    double viewBoxX = 0.0, viewBoxY = 0.0, viewBoxWidth = 0.0, viewBoxHeight = 0.0;
    int viewBoxPresent = 0;
    int alignment = 6;
    int slice = 0;
    int clipMode = 1;
    // A nested svg's own viewport position and size (when given).
    double x = 0.0, y = 0.0;
    bool hasSize = false;

protected:
    // The viewBox mapping of the current drawing (inner svg only).
    TAffineMatrix m_viewport;
};

// A nested svg element, or the copy of a symbol or marker being drawn.
class TSVGInnerSVG : public TSVGViewportGroup {
public:
    explicit TSVGInnerSVG(TSVGNode* parent) : TSVGViewportGroup(parent) { kind = svgViewport; }
    TSVGInnerSVG(const TSVGInnerSVG& other) : TSVGViewportGroup(other) {}
    // A copy of any viewport group (its children included) with a kind code.
    TSVGInnerSVG(const TSVGViewportGroup& source, int kindCode) : TSVGViewportGroup(source) { kind = kindCode; }
    // The drawing copy of a symbol or marker (kind code 3).
    static TSVGInnerSVG* CopyOf(const TSVGViewportGroup& source);
    TSVGNode* Clone() const override { return new TSVGInnerSVG(*this); }
    void BeginRender(TSVGRenderer& renderer) override;
    void EndRender(TSVGRenderer& renderer) override;
    void Render(TSVGRenderer& renderer) override;

    // A marker's drawing copy clips to its viewport given in the content's
    // own coordinates (its viewBox is already part of its transformation).
    bool hasClipRect = false;
    double clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;

private:
    bool m_clipped = false;
};

class TSVGSymbol : public TSVGViewportGroup {
public:
    explicit TSVGSymbol(TSVGNode* parent) : TSVGViewportGroup(parent) { kind = svgSymbol; }
    TSVGSymbol(const TSVGSymbol& other) : TSVGViewportGroup(other) { kind = svgGroup; }
    TSVGNode* Clone() const override { return new TSVGSymbol(*this); }
    void Render(TSVGRenderer&) override {}
};

class TSVGMarker : public TSVGSymbol {
public:
    explicit TSVGMarker(TSVGNode* parent) : TSVGSymbol(parent) { kind = svgMarker; }
    TSVGMarker(const TSVGMarker& other);
    TSVGNode* Clone() const override { return new TSVGMarker(*this); }
    void ReadElementAttributes() override;

    double refX = 0.0, refY = 0.0;
    double markerWidth = 3.0, markerHeight = 3.0;
    double orientAngle = 0.0;
    bool orientAuto = false;
    int markerUnits = 0;
};

class TSVGClipPath : public TSVGNode {
public:
    explicit TSVGClipPath(TSVGNode* parent) : TSVGNode(parent) { kind = svgClipPath; }
    TSVGClipPath(const TSVGClipPath& other) : TSVGNode(other) { CopyChildrenFrom(other); }
    TSVGNode* Clone() const override { return new TSVGClipPath(*this); }
    void AddToClip(TSVGRenderer& renderer, TSVGNode* clipped) override;
    void Render(TSVGRenderer&) override {}

    int units = 1;
};

class TSVGDefs : public TSVGNode {
public:
    explicit TSVGDefs(TSVGNode* parent) : TSVGNode(parent) { kind = svgDefs; }
    TSVGDefs(const TSVGDefs& other) : TSVGNode(other) { CopyChildrenFrom(other); }
    TSVGNode* Clone() const override { return new TSVGDefs(*this); }
};

class TSVGUse : public TSVGNode {
public:
    explicit TSVGUse(TSVGNode* parent) : TSVGNode(parent) { kind = svgUse; }
    TSVGUse(const TSVGUse& other);
    TSVGNode* Clone() const override { return new TSVGUse(*this); }
    void ReadElementAttributes() override;
    void Render(TSVGRenderer& renderer) override;
    // The instance group of the referenced node (owned by the caller).
    TSVGGroup* MakeInstance();

    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    std::string reference;
    TSVGNode* referenced = nullptr;
};

class TSVGPath : public TSVGNode {
public:
    explicit TSVGPath(TSVGNode* parent) : TSVGNode(parent) { kind = svgPath; }
    TSVGPath(const TSVGPath& other);
    ~TSVGPath() override;
    TSVGNode* Clone() const override { return new TSVGPath(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ReadElementAttributes() override;
    void Render(TSVGRenderer& renderer) override;
    void AddToClip(TSVGRenderer& renderer, TSVGNode* clipped) override;
    // Shapes build their commands from their geometry once.
    virtual void BuildOutline() {}

    // Appends the commands of SVG path data; records errors in the document.
    void ParsePathData(std::string_view text);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void HorizontalLineTo(double x);
    void VerticalLineTo(double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y);
    void ArcTo(double rx, double ry, double angle, bool largeArc, bool sweep, double x, double y);
    void ClosePath();
    void ParsePoints(std::string_view text, bool close);

    TPathCommandList commands;
    double currentX = 0.0, currentY = 0.0;
    double lastCubicX = 0.0, lastCubicY = 0.0;
    double lastQuadX = 0.0, lastQuadY = 0.0;
    double startX = 0.0, startY = 0.0;

protected:
    bool m_outlineBuilt = false;
};

class TSVGPolyline : public TSVGPath {
public:
    explicit TSVGPolyline(TSVGNode* parent) : TSVGPath(parent) { kind = svgPolyline; }
    TSVGPolyline(const TSVGPolyline& other) = default;
    TSVGNode* Clone() const override { return new TSVGPolyline(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ReadElementAttributes() override;
};

class TSVGPolygon : public TSVGPath {
public:
    explicit TSVGPolygon(TSVGNode* parent) : TSVGPath(parent) { kind = svgPolygon; }
    TSVGPolygon(const TSVGPolygon& other) = default;
    TSVGNode* Clone() const override { return new TSVGPolygon(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ReadElementAttributes() override;
};

class TSVGLine : public TSVGPath {
public:
    explicit TSVGLine(TSVGNode* parent) : TSVGPath(parent) { kind = svgLine; }
    TSVGLine(const TSVGLine& other) = default;
    TSVGNode* Clone() const override { return new TSVGLine(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ReadElementAttributes() override;
    void BuildOutline() override;

    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

class TSVGRect : public TSVGPath {
public:
    explicit TSVGRect(TSVGNode* parent) : TSVGPath(parent) { kind = svgRect; }
    TSVGRect(const TSVGRect& other) = default;
    TSVGNode* Clone() const override { return new TSVGRect(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ReadElementAttributes() override;
    void BuildOutline() override;

    double x = 0.0, y = 0.0, width = 0.0, height = 0.0, rx = 0.0, ry = 0.0;
    bool hasRx = false, hasRy = false;
};

class TSVGEllipse : public TSVGPath {
public:
    explicit TSVGEllipse(TSVGNode* parent) : TSVGPath(parent) { kind = svgEllipse; }
    TSVGEllipse(const TSVGEllipse& other) = default;
    TSVGNode* Clone() const override { return new TSVGEllipse(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ReadElementAttributes() override;
    void BuildOutline() override;

    double cx = 0.0, cy = 0.0, rx = 0.0, ry = 0.0;
};

class TSVGCircle : public TSVGEllipse {
public:
    explicit TSVGCircle(TSVGNode* parent) : TSVGEllipse(parent) { kind = svgCircle; }
    TSVGCircle(const TSVGCircle& other) = default;
    TSVGNode* Clone() const override { return new TSVGCircle(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ReadElementAttributes() override;
};

class TSVGTextPos : public TSVGNode {
public:
    explicit TSVGTextPos(TSVGNode* parent) : TSVGNode(parent) {}
    TSVGTextPos(const TSVGTextPos& other);
    void ReadElementAttributes() override;
    virtual int GetCharCount() const { return text.length(); }
    // Millipoints, positive moves the text down.
    double BaselineShift(TSVGRenderer* renderer);
    void SelectFont(TSVGRenderer& renderer);

    uwstring text;
    int anchor = 0;
    int baselineShiftKind = 0;
    double baselineShiftValue = 0.0;
    std::vector<double> xs, ys, dxs, dys;
};

class TSVGTSpan : public TSVGTextPos {
public:
    explicit TSVGTSpan(TSVGNode* parent) : TSVGTextPos(parent) { kind = svgTSpan; }
    TSVGTSpan(const TSVGTSpan& other) : TSVGTextPos(other) { CopyChildrenFrom(other); }
    TSVGNode* Clone() const override { return new TSVGTSpan(*this); }
    void Render(TSVGRenderer&) override {}
};

class TSVGText : public TSVGTextPos {
public:
    explicit TSVGText(TSVGNode* parent) : TSVGTextPos(parent) { kind = svgText; }
    TSVGText(const TSVGText& other) : TSVGTextPos(other) { CopyChildrenFrom(other); }
    TSVGNode* Clone() const override { return new TSVGText(*this); }
    void AddTextSpan(const uwstring& text) override;
    void Render(TSVGRenderer& renderer) override;
    // Hands the element's positions down to the characters of its spans.
    void DistributePositions() { Distribute(*this); }

private:
    static void Distribute(TSVGTextPos& node);
};

// A run of characters drawn together.
class TSVGTextRun {
public:
    void AppendChars(TSVGTextPos* span, int first, int count);
    double Width(TSVGRenderer& renderer);
    void Draw(TSVGRenderer& renderer);

    uwstring text;
    double x = 0.0, y = 0.0;
    std::vector<double> dx, dy;
    int anchor = 0;
    std::vector<int> nodeIndex;
    std::vector<TSVGTextPos*> nodes;
};
void layout_text_runs(TSVGTextPos* node, std::vector<TSVGTextRun>& runs);

// Gradient nodes: the driver reads the gradient fields, the picture the node.
class TSVGLinearGradientNode : public TSVGNode, public TSVGLinearGradient {
public:
    explicit TSVGLinearGradientNode(TSVGNode* parent) : TSVGNode(parent) { kind = svgGradient; }
    // The gradient copy: a parentless node with the gradient fields only.
    TSVGLinearGradientNode(const TSVGLinearGradientNode& other);
    TSVGNode* Clone() const override { return new TSVGLinearGradientNode(*this); }
    int SetAttribute(const std::string&, const std::string&) override { return 0; }
    void ReadElementAttributes() override;

    TSVGNode* linked = nullptr;
};

class TSVGRadialGradientNode : public TSVGNode, public TSVGRadialGradient {
public:
    explicit TSVGRadialGradientNode(TSVGNode* parent) : TSVGNode(parent) { kind = svgGradient; }
    TSVGRadialGradientNode(const TSVGRadialGradientNode& other);
    TSVGNode* Clone() const override { return new TSVGRadialGradientNode(*this); }
    int SetAttribute(const std::string&, const std::string&) override { return 0; }
    void ReadElementAttributes() override;

    TSVGNode* linked = nullptr;
};

// The gradient fields of a gradient node; null for any other node.
TSVGGradient* svg_gradient_of(TSVGNode* node);

class TSVGPattern : public TSVGNode {
public:
    explicit TSVGPattern(TSVGNode* parent) : TSVGNode(parent) { kind = svgNode; }
    TSVGPattern(const TSVGPattern& other);
    TSVGNode* Clone() const override { return new TSVGPattern(*this); }
    int SetAttribute(const std::string&, const std::string&) override { return 0; }
    void ReadElementAttributes() override;

    int units = 0;
    int contentUnits = 1;
    TAffineMatrix patternTransform;
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    TSVGPattern* linked = nullptr;
};

class TSVGImage : public TSVGViewportGroup {
public:
    explicit TSVGImage(TSVGNode* parent) : TSVGViewportGroup(parent) { kind = svgImage; }
    TSVGImage(const TSVGImage& other);
    TSVGNode* Clone() const override { return new TSVGImage(*this); }
    void ReadElementAttributes() override;
    void Render(TSVGRenderer& renderer) override;

    double imageWidth = 0.0, imageHeight = 0.0;
    std::string reference;
    TSVGNode* referenced = nullptr;
};

// --- Shared readers ---

// A number: signs, digits, one "." or "," and digits, blanks around; 0 else.
double svg_parse_number(std::string_view text);
// A number, or a percentage divided by 100.
double svg_parse_fraction(std::string_view text);
// The C library's decimal conversion of the longest leading number; 0 when none.
double svg_strtod(std::string_view text);
// Splits at any of the separators, dropping empty pieces.
std::vector<std::string> svg_split_tokens(std::string_view text, std::string_view separators);
// The alignment code and slice flag of a preserveAspectRatio value.
void svg_parse_preserve_aspect_ratio(std::string_view text, int& alignment, int& slice);
// viewBox: x, y, width, height; present only with four numbers.
void svg_parse_view_box(std::string_view text, double& x, double& y, double& width, double& height, int& present);
// The matrix that maps a viewBox into a viewport of width by height (height
// 0 follows from the viewBox and is stored back).
TAffineMatrix svg_viewport_transform(double width, double& height, double vbX, double vbY, double vbWidth,
                                     double vbHeight, int present, int alignment, int slice);
// The reference inside "url(...)" of a trimmed value; empty when it is none.
std::string svg_url_reference(std::string_view value);
// The square root of the determinant: the scale of a composed matrix.
void svg_update_scale(TAffineMatrix& m);

#endif
