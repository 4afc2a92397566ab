// Drawing the node tree: the group walk with its meta-information brackets,
// viewports, clip paths, images, paths with their paint, markers and the
// instances of use elements.
#include <cmath>

#include "fonts/rounding.h"
#include "svg/svgdocument.h"
#include "svg/svgnode.h"
#include "svg/svgrenderer.h"

namespace {

// Saves the state and clips the node by its clip-path reference; the caller
// restores the state afterwards.
void apply_clip_path(TSVGNode& node, const std::string& reference, TSVGRenderer& renderer)
{
    // The state is saved before any early return, so the caller's RestoreState is matched even
    // when no clip was found or applied.
    renderer.SaveState();
    if (node.document == nullptr)
        return;
    TSVGNode* found = node.document->FindNode(reference);
    if (found == nullptr || found->kind != svgClipPath)
        return;
    // The node is entered before it is cloned and left once the clone is gone. A refused entry
    // returns without LeaveInstance, so the pair must stay balanced.
    if (!node.document->EnterInstance(found))
        return;
    // Work on a clone: AddToClip recomputes transforms, and the parent set here makes the clip
    // path resolve its matrix against the clipped node. The shared original keeps its own parent
    // and state.
    TSVGNode* clone = found->Clone();
    clone->parent = &node;
    clone->AddToClip(renderer, &node);
    clone->parent = nullptr;
    delete clone;
    node.document->LeaveInstance(found);
}

void begin_meta(TSVGNode& node, TSVGRenderer& renderer, bool group)
{
    // The bracket opened here must be closed by its own kind, EndSvgGroup for a group and
    // EndSvgPicture for a path.
    if (group)
        renderer.BeginSvgGroup(node.cursor, node.eventText);
    else
        renderer.BeginSvgPicture(node.cursor, node.pointerEvents, node.eventText);
}

void send_meta(TSVGNode& node, TSVGRenderer& renderer)
{
    // A bracket can be open without this call, since HasMetaInfo is tested separately by the
    // callers. Groups send the texts before their children, paths after their drawing.
    if (!node.id.empty() || !node.title.isEmpty() || !node.description.isEmpty())
        renderer.MetaInfo(node.id, node.title, node.description);
}

// Paint hand-down: nodes without a fill attribute of their own take the colour.
void hand_down_fill(TSVGNode* node, const std::string& code)
{
    // A node with its own fill ends the walk for its whole subtree, so descendants below it keep
    // the colour they already have.
    if (node->HasAttribute("fill"))
        return;
    // Only the colour changes; fillReference and fillOn stay. A path that has a non-gradient
    // reference is then drawn with this colour, because TSVGPath::Render looks for a pattern
    // colour only when fillPaint is empty.
    node->state.fillPaint = code;
    for (TSVGNode* child : node->children)
        hand_down_fill(child, code);
}

// The fill colour a pattern stands for while patterns are not drawn: the
// colour of its first filled shape.
std::string pattern_colour(TSVGNode* node, int depth = 0)
{
    // Bounds the recursion on deeply nested content. An empty string means no colour was found,
    // and the search goes on with the next sibling.
    if (depth > 32)
        return std::string();
    for (TSVGNode* child : node->children) {
        // Depth first in child order: for a group holding a red path, followed by a blue path, the
        // answer is red. A shape without a colour is still searched for children.
        if (dynamic_cast<TSVGPath*>(child) != nullptr && child->state.fillOn && !child->state.fillPaint.empty())
            return child->state.fillPaint;
        std::string code = pattern_colour(child, depth + 1);
        if (!code.empty())
            return code;
    }
    return std::string();
}

// The zero test also covers negative zero, where atan2(0, -0.0) would give pi instead of 0.
double vector_angle(double x, double y) { return (x == 0 && y == 0) ? 0.0 : std::atan2(y, x); }

// The direction at a vertex: the bisector of the incoming and outgoing
// directions, on the full circle.
double vertex_angle(double inX, double inY, double outX, double outY)
{
    const bool hasIn = inX != 0 || inY != 0;
    const bool hasOut = outX != 0 || outY != 0;
    if (hasIn && hasOut) {
        const double a = vector_angle(inX, inY), b = vector_angle(outX, outY);
        // Adding unit vectors avoids the wrap at 180 degrees: directions of 170 and -170 sum to
        // one pointing at 180, while averaging the numbers would give 0. Segment lengths carry no
        // weight, since only the angles enter.
        const double sx = std::cos(a) + std::cos(b), sy = std::sin(a) + std::sin(b);
        if (sx == 0 && sy == 0)
            return a;
        return std::atan2(sy, sx);
    }
    // At an open end, or beside a segment of zero length, the one known direction is used alone.
    if (hasIn)
        return vector_angle(inX, inY);
    if (hasOut)
        return vector_angle(outX, outY);
    return 0.0;
}

// One point of the flattened path. Control points are kept because they give the tangent where a
// curve starts or ends, though they get no marker themselves.
struct Vertex {
    int kind;  // 1 move, 2 line end, 3 control point, 4 close
    // For a close these are 0 and stand for no point; the loop in marker_positions takes the
    // subpath's start instead.
    double x, y;
};

// The angle is in radians, the point in the path's own user units.
struct MarkerPosition {
    double angle, x, y;
};

// Flattens the commands, then yields one position per vertex that is not a control point, closes
// included. M 0,0 L 10,0 L 10,10 Z gives four: 0 degrees at 0,0, 45 at 10,0, 157.5 at 10,10 and
// -67.5 back at 0,0.
std::vector<MarkerPosition> marker_positions(const TPathCommandList& commands)
{
    std::vector<Vertex> v;
    for (const TPathCommand* c : commands) {
        switch (c->GetKind()) {
        case TPathCommand::kindMoveTo: v.push_back({1, c->ArgValue(0), c->ArgValue(1)}); break;
        case TPathCommand::kindLineTo: v.push_back({2, c->ArgValue(0), c->ArgValue(1)}); break;
        case TPathCommand::kindClose: v.push_back({4, 0, 0}); break;
        // A curve becomes two control points and an end of kind 2, so just its end is marked while
        // the neighbouring control point sets the direction there.
        case TPathCommand::kindCurveTo:
            v.push_back({3, c->ArgValue(0), c->ArgValue(1)});
            v.push_back({3, c->ArgValue(2), c->ArgValue(3)});
            v.push_back({2, c->ArgValue(4), c->ArgValue(5)});
            break;
        default: break;
        }
    }
    std::vector<MarkerPosition> positions;
    const size_t n = v.size();
    // Index of the latest move, which is where a close returns to.
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        if (v[i].kind == 3)
            continue;
        if (v[i].kind == 4) {
            // A close stands at the subpath's start; it arrives from the last point.
            const Vertex& s = v[start];
            const Vertex& prev = i > 0 ? v[i - 1] : s;
            const double inX = s.x - prev.x, inY = s.y - prev.y;
            double outX = inX, outY = inY;
            // The corner at a close turns into the subpath's first segment. If nothing lies
            // between move and close, the outgoing direction stays equal to the incoming one.
            if (start + 1 < n && v[start + 1].kind != 4) {
                outX = v[start + 1].x - s.x;
                outY = v[start + 1].y - s.y;
            }
            positions.push_back({vertex_angle(inX, inY, outX, outY), s.x, s.y});
            continue;
        }
        if (v[i].kind == 1)
            start = i;
        double inX = 0, inY = 0, outX = 0, outY = 0;
        // After a close there is no usable previous point, as its stored coordinates are not real
        // ones.
        if (i > 0 && v[i - 1].kind != 4) {
            inX = v[i].x - v[i - 1].x;
            inY = v[i].y - v[i - 1].y;
        }
        // A following move starts a new subpath, so the last point of an open subpath has no
        // outgoing direction. Before a close, the direction leads to the subpath's start.
        if (i + 1 < n && v[i + 1].kind != 4 && v[i + 1].kind != 1) {
            outX = v[i + 1].x - v[i].x;
            outY = v[i + 1].y - v[i].y;
        } else if (i + 1 < n && v[i + 1].kind == 4) {
            outX = v[start].x - v[i].x;
            outY = v[start].y - v[i].y;
        }
        // The jump to a move is not drawn and must not turn the marker, so the difference computed
        // above is dropped.
        if (v[i].kind == 1)
            inX = inY = 0;
        positions.push_back({vertex_angle(inX, inY, outX, outY), v[i].x, v[i].y});
    }
    return positions;
}

// The instance group of one marker at one position (owned by the caller).
TSVGGroup* make_marker_instance(TSVGPath& path, TSVGMarker& marker, const MarkerPosition& position)
{
    auto* group = new TSVGGroup(nullptr);
    group->document = path.document;
    TSVGInnerSVG* content = TSVGInnerSVG::CopyOf(marker);
    content->document = path.document;
    group->AppendChild(content);
    // Marker content without a fill of its own takes the path's stroke colour, provided the path
    // carries a stroke attribute itself.
    if (path.HasAttribute("stroke"))
        hand_down_fill(content, path.state.strokePaint);
    content->width = marker.markerWidth;
    content->height = marker.markerHeight;
    content->hasSize = false;

    // The content is clipped to the marker's viewport, (0, 0) to
    // (markerWidth, markerHeight) in marker units, given here in the
    // content's own coordinates.
    content->hasClipRect = true;
    content->clipWidth = marker.markerWidth;
    content->clipHeight = marker.markerHeight;
    // Without a viewBox the reference point is simply moved to the origin, about which the later
    // scaling and rotation work.
    TAffineMatrix m(1, 0, 0, 1, -marker.refX, -marker.refY);
    if (content->viewBoxPresent && content->viewBoxWidth > 0 && content->viewBoxHeight > 0) {
        double h = content->height;
        const TAffineMatrix viewport = svg_viewport_transform(content->width, h, content->viewBoxX, content->viewBoxY,
                                                              content->viewBoxWidth, content->viewBoxHeight, 1,
                                                              content->alignment, content->slice);
        // refX and refY are viewBox coordinates: the point the viewBox maps
        // them to lands on the vertex, so the mapping's own offset (a viewBox
        // origin other than 0 0, the alignment) is taken out again.
        m = viewport;
        // Multiply appends a step applied after those already in m. With a viewport that scales by
        // 0.5 without offset and a reference point of 10,10, that point maps to 5,5 and the
        // appended move is -5,-5.
        m.Multiply(TAffineMatrix(1, 0, 0, 1, -(viewport.a * marker.refX + viewport.c * marker.refY + viewport.e),
                                 -(viewport.b * marker.refX + viewport.d * marker.refY + viewport.f)));
        // The mapping is now part of m; left set, TSVGInnerSVG::Render would apply it a second
        // time.
        content->viewBoxPresent = 0;
        // The viewport mapping only scales and moves, so the clip rectangle
        // maps back through it.
        if (viewport.a != 0 && viewport.d != 0 && viewport.b == 0 && viewport.c == 0) {
            // The inverse mapping in numbers: a scale of 0.5 and an offset of 2 turn a marker
            // width of 10 into a clip from -4 with width 20.
            content->clipX = -viewport.e / viewport.a;
            content->clipY = -viewport.f / viewport.d;
            content->clipWidth = marker.markerWidth / viewport.a;
            content->clipHeight = marker.markerHeight / viewport.d;
        } else {
            // With the rectangle off, hasSize false and the viewBox cleared, BeginRender finds no
            // extent and does not clip.
            content->hasClipRect = false;
        }
    }
    // Scaling by the line width comes after the reference point was moved to the origin, so that
    // point stays put while the marker grows.
    if (marker.markerUnits == 0)
        m.Multiply(TAffineMatrix(path.state.lineWidth, 0, 0, path.state.lineWidth, 0, 0));
    // position.angle is already in radians, whereas orientAngle is in degrees and is converted.
    const double angle = marker.orientAuto ? position.angle : marker.orientAngle * 3.141592653589793 / 180.0;
    m.Multiply(TAffineMatrix(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0));
    svg_update_scale(m);
    content->ownTransform = m;
    // The vertex offset sits on the outer group, so it is neither scaled nor rotated by the
    // marker's own matrix.
    group->ownTransform = TAffineMatrix(1, 0, 0, 1, position.x, position.y);
    // The path does not list the group among its children; the link just supplies the path's
    // context. The caller clears it and deletes the group.
    group->parent = &path;
    return group;
}

void place_markers(TSVGPath& path, TSVGRenderer& renderer)
{
    TSVGDocument* doc = path.document;
    if (doc == nullptr)
        return;
    auto lookup = [doc](const std::string& ref) -> TSVGMarker* {
        // Only references starting with '#' are looked up, and the cast turns a reference to
        // another kind of element into no marker.
        if (ref.empty() || ref[0] != '#')
            return nullptr;
        return dynamic_cast<TSVGMarker*>(doc->FindNode(ref));
    };
    TSVGMarker* start = lookup(path.state.markerStart);
    TSVGMarker* mid = lookup(path.state.markerMid);
    TSVGMarker* end = lookup(path.state.markerEnd);
    if (start == nullptr && mid == nullptr && end == nullptr)
        return;
    const std::vector<MarkerPosition> positions = marker_positions(path.commands);
    const size_t m = positions.size();
    if (m == 0)
        return;
    auto draw = [&](TSVGMarker* marker, const MarkerPosition& position) {
        // A marker of no width or height shows nothing.
        if (marker->markerWidth <= 0 || marker->markerHeight <= 0)
            return;
        if (!doc->EnterInstance(marker))
            return;
        TSVGGroup* group = make_marker_instance(path, *marker, position);
        group->UpdateTransform();
        group->Render(renderer);
        group->parent = nullptr;
        delete group;
        doc->LeaveInstance(marker);
    };
    if (start != nullptr)
        draw(start, positions[0]);
    // The middle marker skips the first and last positions. With four positions it is drawn at 1
    // and 2; with a single one, start and end both land on that vertex and no middle is drawn.
    if (mid != nullptr)
        for (size_t i = 1; i + 1 < m; ++i)
            draw(mid, positions[i]);
    if (end != nullptr)
        draw(end, positions[m - 1]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Groups and viewports

void TSVGGroup::Render(TSVGRenderer& renderer)
{
    // Matrices go from parent to child, so this one must be current before the children render.
    // The nesting is BeginRender, clip, meta bracket, children, then the same in reverse; saved
    // states have to be restored in that order.
    UpdateTransform();
    BeginRender(renderer);
    const bool clipped = !state.clipPath.empty();
    if (clipped)
        apply_clip_path(*this, state.clipPath, renderer);
    const bool meta = HasMetaInfo();
    if (meta) {
        begin_meta(*this, renderer, true);
        send_meta(*this, renderer);
    }
    for (int i = 0; i < children.Count(); ++i)
        children[i]->Render(renderer);
    if (meta)
        renderer.EndSvgGroup();
    if (clipped)
        renderer.RestoreState();
    EndRender(renderer);
}

void TSVGViewportGroup::UpdateTransform()
{
    if (parent == nullptr)
        return;
    // Content passes through the viewport mapping, then the node's own transform, then the
    // parent's matrix. With a viewport scale of 2 and an own move of 10, x = 3 becomes 6, then 16,
    // before the parent applies.
    state.viewportMatrix = m_viewport;
    TAffineMatrix m = m_viewport;
    m.Multiply(ownTransform);
    m.Multiply(parent->state.matrix);
    svg_update_scale(m);
    state.matrix = m;
}

TAffineMatrix TSVGViewportGroup::ViewportTransform()
{
    return svg_viewport_transform(width, height, viewBoxX, viewBoxY, viewBoxWidth, viewBoxHeight, viewBoxPresent,
                                  alignment, slice);
}

TSVGInnerSVG* TSVGInnerSVG::CopyOf(const TSVGViewportGroup& source) { return new TSVGInnerSVG(source, svgInner); }

void TSVGInnerSVG::Render(TSVGRenderer& renderer)
{
    // Starts from the identity on each render, since the steps below multiply onto it. It has to
    // be complete before TSVGGroup::Render, where UpdateTransform reads it.
    m_viewport = TAffineMatrix();
    if (viewBoxPresent) {
        // An empty viewBox shows nothing.
        if (viewBoxWidth <= 0 || viewBoxHeight <= 0)
            return;
        m_viewport = ViewportTransform();
    }
    // Applied after the viewBox mapping, so x and y count in the outer units and are not scaled by
    // it.
    if (x != 0 || y != 0)
        m_viewport.Multiply(TAffineMatrix(1, 0, 0, 1, x, y));
    svg_update_scale(m_viewport);
    TSVGGroup::Render(renderer);
}

void TSVGInnerSVG::BeginRender(TSVGRenderer& renderer)
{
    // Cleared first because several returns below leave the state unsaved, and EndRender must then
    // restore nothing.
    m_clipped = false;
    if (clipMode != 1 && clipMode != 2)
        return;
    double cx = 0, cy = 0, cw = 0, ch = 0;
    // An explicit rectangle wins over the element's size, and the size over the bare viewBox; with
    // none of them the extent stays 0.
    if (hasClipRect) {
        cx = clipX;
        cy = clipY;
        cw = clipWidth;
        ch = clipHeight;
    } else if (hasSize) {
        // The viewport, (0, 0) to (width, height), in the content's own
        // coordinates: taken back through the viewBox mapping, which only
        // scales and moves. A slice shows only what falls inside it; a meet
        // shows what lies beside the viewBox too.
        cw = width;
        ch = height;
        if (viewBoxPresent) {
            const TAffineMatrix v = ViewportTransform();
            if (v.a != 0 && v.d != 0 && v.b == 0 && v.c == 0) {
                // For a 200 by 100 viewport with scale 1 and a centring offset of 50, the clip
                // runs from -50 with width 200, keeping what lies beside a 100 wide viewBox. The x
                // and y offset is left out, as state.matrix already holds it.
                cx = -v.e / v.a;
                cy = -v.f / v.d;
                cw = width / v.a;
                ch = height / v.d;
            }
        }
    } else if (viewBoxPresent) {
        cx = viewBoxX;
        cy = viewBoxY;
        cw = viewBoxWidth;
        ch = viewBoxHeight;
    }
    // Without a known viewport there is nothing to clip to.
    if (cw <= 0 || ch <= 0)
        return;
    TPathCommandList rect;
    path_move_to(rect, cx, cy);
    path_line_to(rect, cx + cw, cy);
    path_line_to(rect, cx + cw, cy + ch);
    path_line_to(rect, cx, cy + ch);
    path_close(rect);
    renderer.SaveState();
    // The rectangle is in content coordinates and relies on state.matrix, which TSVGGroup::Render
    // has updated before calling BeginRender. The commands are freed after the clip is applied.
    renderer.SetClipPath(rect, state);
    renderer.ApplyClip(0);
    free_path_commands(rect);
    m_clipped = true;
}

void TSVGInnerSVG::EndRender(TSVGRenderer& renderer)
{
    if (m_clipped)
        renderer.RestoreState();
    m_clipped = false;
}

// ---------------------------------------------------------------------------
// Clip paths

void TSVGClipPath::AddToClip(TSVGRenderer& renderer, TSVGNode*)
{
    UpdateTransform();
    const bool own = !state.clipPath.empty();
    if (own)
        apply_clip_path(*this, state.clipPath, renderer);
    // One fill rule serves the combined outline, so a single even-odd child switches it for the
    // whole clip path.
    bool evenOdd = clipEvenOdd;
    for (int i = 0; i < children.Count(); ++i) {
        // Path children only hand over their outline through SetClipPath; the clip itself is
        // applied once, after the loop.
        children[i]->AddToClip(renderer, this);
        if (children[i]->clipEvenOdd)
            evenOdd = true;
    }
    renderer.ApplyClip(evenOdd ? 1 : 0);
    if (own)
        renderer.RestoreState();
}

void TSVGPath::AddToClip(TSVGRenderer& renderer, TSVGNode*)
{
    BuildOutline();
    UpdateTransform();
    // Leaving here, before the meta bracket opens, keeps an empty outline from producing an empty
    // picture.
    if (commands.Count() == 0)
        return;
    const bool meta = HasMetaInfo();
    if (meta)
        begin_meta(*this, renderer, false);
    renderer.SetClipPath(commands, state);
    if (meta) {
        send_meta(*this, renderer);
        renderer.EndSvgPicture();
    }
}

// ---------------------------------------------------------------------------
// Paths

void TSVGPath::Render(TSVGRenderer& renderer)
{
    BuildOutline();
    UpdateTransform();
    const bool clipped = !state.clipPath.empty();
    if (clipped)
        apply_clip_path(*this, state.clipPath, renderer);
    // Reset on each render, so a reference that is empty, not local or not found leaves no earlier
    // paint server behind.
    state.fillPaintServer = nullptr;
    if (!state.fillReference.empty() && state.fillReference[0] == '#' && document != nullptr)
        state.fillPaintServer = document->FindNode(state.fillReference);
    if (commands.Count() > 0) {
        const bool meta = HasMetaInfo();
        if (meta)
            begin_meta(*this, renderer, false);
        const TSVGGradient* gradient = svg_gradient_of(state.fillPaintServer);
        // A colour in fillPaint takes precedence over this branch: the path is then drawn with
        // that colour in place of the undrawable reference.
        if (gradient == nullptr && !state.fillReference.empty() && state.fillPaint.empty()) {
            // A paint that is not drawn as such: a pattern fills with its own
            // colour, anything else does not fill.
            TDrawState paint = state;
            if (auto* pattern = dynamic_cast<TSVGPattern*>(state.fillPaintServer))
                paint.fillPaint = pattern_colour(pattern);
            // Only the fill is switched off; the stroke settings still reach DrawPath.
            if (paint.fillPaint.empty())
                paint.fillOn = false;
            renderer.DrawPath(commands, paint, nullptr);
        } else {
            renderer.DrawPath(commands, state, gradient);
        }
        if (meta) {
            send_meta(*this, renderer);
            renderer.EndSvgPicture();
        }
        // Markers come after the path, hence on top of it, outside its picture bracket but still
        // under its clip.
        place_markers(*this, renderer);
    }
    if (clipped)
        renderer.RestoreState();
}

// ---------------------------------------------------------------------------
// Images

void TSVGImage::Render(TSVGRenderer& renderer)
{
    UpdateTransform();
    if (referenced != nullptr || reference.empty())
        return;
    // The position goes into the matrix and keeps its fraction, so the image is drawn at 0, 0;
    // just its size is rounded to whole units.
    TAffineMatrix m(1, 0, 0, 1, x, y);
    m.Multiply(state.matrix);
    renderer.SetMatrix(m.a, m.b, m.c, m.d, m.e, m.f);
    renderer.DrawImage(0, 0, round_half_away(imageWidth), round_half_away(imageHeight), reference);
}

// ---------------------------------------------------------------------------
// Use

TSVGGroup* TSVGUse::MakeInstance()
{
    auto* group = new TSVGGroup(nullptr);
    group->document = document;
    // The offset applies inside the use element's own transform, because Render makes the use the
    // group's parent.
    group->ownTransform = TAffineMatrix(1, 0, 0, 1, x, y);
    TSVGNode* content = nullptr;
    if (referenced->kind == svgSymbol) {
        // The cast relies on the kind test above. The copy is what gets resized, so one symbol can
        // be used at several sizes.
        auto* copy = TSVGInnerSVG::CopyOf(*static_cast<TSVGViewportGroup*>(referenced));
        // Without a size of its own the symbol fills the viewport.
        copy->width = HasAttribute("width") ? width : ParseLength(0, "100%", 0);
        copy->height = HasAttribute("height") ? height : ParseLength(0, "100%", 1);
        // Lets BeginRender derive the clip from the width and height set here rather than from the
        // viewBox alone.
        copy->hasSize = true;
        content = copy;
    } else {
        content = referenced->Clone();
    }
    content->document = document;
    group->AppendChild(content);
    return group;
}

void TSVGUse::Render(TSVGRenderer& renderer)
{
    // Runs before the instance is built, since the instance's matrix is chained to this node's.
    UpdateTransform();
    if (referenced == nullptr || document == nullptr)
        return;
    if (!document->EnterInstance(referenced))
        return;
    TSVGGroup* group = MakeInstance();
    group->parent = this;
    // Affects the instance alone, so other uses of the same element keep their colours. An empty
    // colour hands nothing down.
    if (!state.fillPaint.empty())
        hand_down_fill(group, state.fillPaint);
    group->UpdateTransform();
    group->Render(renderer);
    // The group was never appended to this node's children, so it is unlinked and deleted here
    // together with its content.
    group->parent = nullptr;
    delete group;
    document->LeaveInstance(referenced);
}
