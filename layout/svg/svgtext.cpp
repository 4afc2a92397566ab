// Text elements and spans: positions handed down to the characters, runs of
// characters that are drawn together, their anchor width and drawing.
#include <cmath>

#include "fonts/rounding.h"
#include "svg/svgdocument.h"
#include "svg/svgnode.h"
#include "svg/svgrenderer.h"

void TSVGText::AddTextSpan(const uwstring& characters)
{
    // The span copies the text's anchor as it stands now. Runs are split by comparing the anchors
    // of spans, so a later change to the text's anchor does not reach this one.
    auto* span = new TSVGTSpan(this);
    span->anchor = anchor;
    span->text = characters;
}

void TSVGText::Distribute(TSVGTextPos& node)
{
    // Counts characters across all child spans, while k counts inside one span. With xs of {10,
    // 20, 30}, a first span of two characters gets 10 and 20, and the next span starts with 30.
    int a = 0;
    for (TSVGNode* child : node.children) {
        auto* span = dynamic_cast<TSVGTSpan*>(child);
        if (span == nullptr)
            continue;
        const int count = span->GetCharCount();
        for (int k = 0; k < count; ++k) {
            bool any = false;
            const struct {
                const std::vector<double>& from;
                std::vector<double>& to;
            } lists[] = {{node.xs, span->xs}, {node.ys, span->ys}, {node.dxs, span->dxs}, {node.dys, span->dys}};
            for (const auto& l : lists) {
                if (a < static_cast<int>(l.from.size())) {
                    any = true;
                    // A span's own positions win. With xs of {5} it keeps 5 for its first
                    // character and takes the second inherited value for the next, so the list
                    // grows without gaps.
                    if (static_cast<int>(l.to.size()) == k)
                        l.to.push_back(l.from[static_cast<size_t>(a)]);
                }
            }
            ++a;
            if (!any)
                break;
        }
        // Deeper spans inherit from the lists filled just above, so this call has to come after
        // them.
        Distribute(*span);
    }
}

void TSVGTextPos::SelectFont(TSVGRenderer& renderer)
{
    // The renderer is given only a point and an angle, not the matrix, so the scale goes into the
    // font size: 12 at scale 2 is selected as 24.
    renderer.SelectFont(fontFamily, fontWeight, fontStyle == 1, fontSize * state.matrix.GetScale());
    renderer.SetTextColorCode(state.fillPaint);
}

double TSVGTextPos::BaselineShift(TSVGRenderer* renderer)
{
    if (renderer == nullptr)
        return 0.0;
    // The result is added across the line, where positive is down on unrotated text. Kind 3 is a
    // percentage of the font height: 50 with a height of 12000 gives -6000, which raises the text.
    switch (baselineShiftKind) {
    case 1: return renderer->GetFullHeight() - renderer->GetAscent();
    case 2: return -0.7 * renderer->GetAscent();
    case 3: SelectFont(*renderer); return -renderer->GetFullHeight() * baselineShiftValue / 100.0;
    case 4: return -baselineShiftValue * state.matrix.GetScale();
    default: return 0.0;
    }
}

void TSVGTextRun::AppendChars(TSVGTextPos* span, int first, int count)
{
    text.append(span->text, first, count);
    // A run starts at its first character's position, or at the last listed one if the list is
    // shorter. Without a list the run keeps the x it has.
    if (first < static_cast<int>(span->xs.size()))
        x = span->xs[static_cast<size_t>(first)];
    else if (!span->xs.empty())
        x = span->xs.back();
    if (first < static_cast<int>(span->ys.size()))
        y = span->ys[static_cast<size_t>(first)];
    else if (!span->ys.empty())
        y = span->ys.back();
    anchor = span->anchor;
    nodes.push_back(span);
    const int index = static_cast<int>(nodes.size()) - 1;
    // These three lists keep one entry per character of text, because Width and Draw index them by
    // position in text.
    for (int b = first; b < first + count; ++b) {
        dx.push_back(b < static_cast<int>(span->dxs.size()) ? span->dxs[static_cast<size_t>(b)] : 0.0);
        dy.push_back(b < static_cast<int>(span->dys.size()) ? span->dys[static_cast<size_t>(b)] : 0.0);
        nodeIndex.push_back(index);
    }
}

void layout_text_runs(TSVGTextPos* node, std::vector<TSVGTextRun>& runs)
{
    for (TSVGNode* child : node->children) {
        auto* span = dynamic_cast<TSVGTSpan*>(child);
        if (span == nullptr)
            continue;
        if (span->children.Count() > 0) {
            layout_text_runs(span, runs);
            continue;
        }
        bool haveRun = !runs.empty();
        int start = 0, count = 0;
        auto flush = [&]() {
            if (count <= 0)
                return;
            if (!haveRun) {
                // A new chunk goes on from where the text stands.
                TSVGTextRun run;
                if (!runs.empty()) {
                    run.x = runs.back().x;
                    run.y = runs.back().y;
                }
                runs.push_back(std::move(run));
                haveRun = true;
            }
            runs.back().AppendChars(span, start, count);
        };
        const int length = span->GetCharCount();
        for (int i = 0; i < length; ++i) {
            // Each character with its own x or y starts a run. Five characters with two xs give a
            // run of one character and a run of four.
            const bool newChunk = (haveRun && !runs.empty() && runs.back().anchor != span->anchor) ||
                i < static_cast<int>(span->xs.size()) || i < static_cast<int>(span->ys.size());
            if (newChunk) {
                // The pending characters still belong to the old run, so they are flushed before
                // haveRun is cleared.
                flush();
                haveRun = false;
                start = i;
                count = 0;
            }
            ++count;
        }
        flush();
    }
}

double TSVGTextRun::Width(TSVGRenderer& renderer)
{
    if (nodes.empty())
        return 0.0;
    nodes[0]->SelectFont(renderer);
    double width = 0.0;
    int pieceStart = 0;
    const int n = text.length();
    for (int i = 1; i <= n; ++i) {
        // Each stretch of one node is measured in that node's font. The font of the last node
        // stays selected afterwards, which is why Draw selects the first one again.
        if (i == n || nodeIndex[static_cast<size_t>(i)] != nodeIndex[static_cast<size_t>(i - 1)]) {
            width += renderer.TextWidth(text.tempSubString(pieceStart, i - pieceStart));
            if (i < n)
                nodes[static_cast<size_t>(nodeIndex[static_cast<size_t>(i)])]->SelectFont(renderer);
            pieceStart = i;
        }
    }
    // The offsets move the characters in millipoints like drawing does.
    for (double d : dx)
        width += 1000.0 * d;
    return width;
}

void TSVGTextRun::Draw(TSVGRenderer& renderer)
{
    if (nodes.empty() || text.isEmpty())
        return;
    TSVGTextPos* q = nodes[0];
    q->UpdateTransform();
    double px = x, py = y;
    q->state.matrix.TransformPoint(px, py);
    const double w = Width(renderer);
    q->SelectFont(renderer);
    // The run advances along the transformed x axis: X and Y count in
    // millipoints along it and across it, from the start point.
    const TAffineMatrix& m = q->state.matrix;
    const double length = std::hypot(m.a, m.b);
    const double ux = length > 0 ? m.a / length : 1.0, uy = length > 0 ? m.b / length : 0.0;
    int angle = static_cast<int>(std::lround(-std::atan2(uy, ux) * 180.0 / 3.141592653589793));
    // Text running straight left gives -180 here, which is turned into the equal angle 180.
    if (angle == -180)
        angle = 180;
    double startX = 0.0;
    if (anchor == 1)
        startX -= w / 2;
    else if (anchor == 2)
        startX -= w;
    int X = round_half_away(startX);
    int Y = 0;
    int s = 0;
    int current = 0;
    const int n = text.length();
    auto drawPiece = [&](int end) {
        const uwstring piece = text.tempSubString(s, end - s);
        const double across = Y + round_half_away(q->BaselineShift(&renderer));
        // X moves along the direction (ux, uy) and the shift moves at right angles to it. At ux 0
        // and uy 1, advancing X moves only down the page.
        const int pageX = round_half_away(px * 1000.0 + X * ux - across * uy);
        const int pageY = round_half_away(py * 1000.0 + X * uy + across * ux);
        if (angle == 0)
            renderer.DrawText(pageX, pageY, piece);
        else
            renderer.DrawRotatedText(pageX, pageY, angle, piece);
        X += renderer.TextWidth(piece);
        s = end;
    };
    for (int d = 0; d < n; ++d) {
        const size_t i = static_cast<size_t>(d);
        // A new node or an offset ends the current piece. It is drawn before q, X or Y change,
        // since it still needs the old font and place.
        if (nodeIndex[i] != current || dx[i] != 0 || dy[i] != 0) {
            if (d > s)
                drawPiece(d);
            if (nodeIndex[i] != current) {
                current = nodeIndex[i];
                q = nodes[static_cast<size_t>(current)];
                q->UpdateTransform();
                q->SelectFont(renderer);
            }
            if (dx[i] != 0)
                X += round_half_away(1000.0 * dx[i]);
            if (dy[i] != 0)
                Y += round_half_away(1000.0 * dy[i]);
        }
    }
    if (n > s)
        drawPiece(n);
}

namespace {

// Spans draw with the transform of their own chain of parents.
void update_span_transforms(TSVGNode* node)
{
    for (TSVGNode* child : node->children) {
        child->UpdateTransform();
        update_span_transforms(child);
    }
}

}  // namespace

void TSVGText::Render(TSVGRenderer& renderer)
{
    UpdateTransform();
    // Width selects the fonts of all nodes in a run before Draw has reached them, and their size
    // depends on the matrix, so every matrix is brought up to date first.
    update_span_transforms(this);
    std::vector<TSVGTextRun> runs;
    layout_text_runs(this, runs);
    for (TSVGTextRun& run : runs)
        run.Draw(renderer);
}
