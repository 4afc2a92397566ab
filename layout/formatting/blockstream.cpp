#include "formatting/blockstream.h"

#include "formatting/area.h"
#include "formatting/areadoc.h"
#include "formatting/folayout.h"
#include "formatting/foobj.h"
#include "formatting/linebuild.h"
#include "formatting/pagebreakflow.h"
#include "formatting/paragraph.h"

namespace {

TLongBlockLimits g_limits;

bool is_line_feed(const uwstring& text) { return text.length() == 1 && text[0] == u'\n'; }

// Watches the area the block's lines are made in and flows its finished
// lines page by page.
class TLineFlow : public TLineWatcher {
public:
    // block: the block's area (the part kept on the first page); lines: its
    // continuation, where the lines are made.
    TLineFlow(TPRTParagraphArea* block, TPRTParagraphArea* lines, TPRTPageFlow& flow)
        : m_block(block), m_lines(lines), m_flow(flow), m_bottom(lines->insets.top)
    {
    }

    void BeforeLine() override
    {
        if (m_stopped)
            return;
        // The last line may still take text.
        const int finished = m_lines->ChildCount() - 1;
        if (finished <= m_stacked)
            return;
        m_bottom = m_lines->ArrangeChildrenAt(m_stacked, finished, m_bottom);
        for (int i = m_stacked; i < finished; ++i)
            if (m_lines->Child(i)->height < 0)
                m_stopped = true;  // a line that lifts the rest: the whole block decides
        m_stacked = finished;
        if (!m_stopped)
            FlowFinishedLines();
    }

    // After the last line: the rest of the block is arranged and flowed as a
    // block laid out whole.
    void Finish()
    {
        TPRTParagraphArea* rest = m_lines;
        if (!m_blockPlaced) {
            m_lines->MoveFirstChildrenTo(m_lines->ChildCount(), m_block);
            TPRTArea::Release(m_lines);
            rest = m_block;
        }
        rest->Arrange();
        m_flow.FlowBlock(rest);
    }

private:
    void FlowFinishedLines()
    {
        for (;;) {
            TPRTRegionArea* body = m_flow.BodyRegion();
            if (body == nullptr) {
                m_stopped = true;
                return;
            }
            // The block laid out whole is split on this page only when a
            // line ends below it; while the finished lines end above it,
            // the lines to come decide.
            if (m_bottom <= body->availableHeight)
                return;
            const int keep = m_lines->LinesAbove(body->availableHeight);
            if (keep <= 0) {
                // Not even one line fits: the whole block is moved or
                // stretched, not split; that is left to FlowBlock.
                m_stopped = true;
                return;
            }
            // The kept part: what SplitContainer leaves in the area it splits.
            TPRTArea* head = m_blockPlaced ? m_lines->NewContinuation() : m_block;
            m_blockPlaced = true;
            m_lines->MoveFirstChildrenTo(keep, head);
            head->Arrange();
            // The rest moves up as the continuation's Arrange places it; its
            // lines are arranged already.
            m_stacked -= keep;
            m_bottom = m_lines->insets.top;
            for (int i = 0; i < m_stacked; ++i) {
                TPRTArea* line = m_lines->Child(i);
                line->y = clamp_to_int32(m_bottom);
                m_bottom += line->height;
            }
            m_flow.PlaceHeadAndTurnPage(head, m_lines);
        }
    }

    TPRTParagraphArea* m_block;
    TPRTParagraphArea* m_lines;
    TPRTPageFlow& m_flow;
    // The first children of m_lines that are arranged and stacked, and the
    // bottom of the last of them.
    int m_stacked = 0;
    int64_t m_bottom;
    bool m_blockPlaced = false;
    bool m_stopped = false;
};

// Watches the lines of an area while the scope lasts.
class TWatchScope {
public:
    TWatchScope(TPRTArea* area, TLineWatcher* watcher) { watch_lines(area, watcher); }
    ~TWatchScope() { watch_lines(nullptr, nullptr); }
    TWatchScope(const TWatchScope&) = delete;
    TWatchScope& operator=(const TWatchScope&) = delete;
};

// The texts of the block laid out one after another, as the paragraph's
// layout lays out its text objects: each text on its own, or, in documents
// above version 5.0, runs of texts up to a line feed gathered for the
// paragraph layout of complex scripts.
class TTextLayout {
public:
    TTextLayout(TPRTFOParagraph* paragraph, TPRTArea* area)
        : m_paragraph(paragraph), m_area(area), m_gather(areadoc::version(paragraph->document) > 5.0)
    {
    }
    ~TTextLayout() { TPRTFOObj::Release(m_run); }
    TTextLayout(const TTextLayout&) = delete;
    TTextLayout& operator=(const TTextLayout&) = delete;

    void Text(const uwstring& text, const TPRTFontRecord& font)
    {
        if (!m_gather) {
            layout_text_lines(m_area, text, font);
            return;
        }
        if (is_line_feed(text)) {
            EndRun();
            layout_text_lines(m_area, text, font);
            return;
        }
        if (m_run == nullptr) {
            // Text objects of a run live in a stand-in of the paragraph: the
            // gathering reads the paragraph's settings and document there.
            m_run = new TPRTFOParagraph(nullptr);
            m_run->document = m_paragraph->document;
            m_run->paragraph = m_paragraph->paragraph;
        }
        auto* object = new TPRTFOText(m_run, text);
        object->font = font;
    }

    void EndRun()
    {
        if (m_run == nullptr)
            return;
        layout_paragraph_texts(m_run, 0, m_area);
        TPRTFOObj::Release(m_run);
        m_run = nullptr;
    }

private:
    TPRTFOParagraph* m_paragraph;
    TPRTArea* m_area;
    bool m_gather;
    TPRTFOParagraph* m_run = nullptr;
};

void lay_out_texts(TPRTFOParagraph* paragraph, TPRTArea* area)
{
    TTextLayout layout(paragraph, area);
    for (TPRTFOObj* child : paragraph->children) {
        if (child == nullptr)
            continue;
        if (child->kind == foText) {
            layout.Text(static_cast<TPRTFOText*>(child)->text, child->font);
            continue;
        }
        const auto* pieces = static_cast<TPRTFOTextPieces*>(child);
        for (int i = 0; i < pieces->PieceCount(); ++i)
            layout.Text(pieces->Piece(i), pieces->font);
    }
    layout.EndRun();
}

}  // namespace

const TLongBlockLimits& long_block_limits() { return g_limits; }

void set_long_block_limits(const TLongBlockLimits& limits) { g_limits = limits; }

bool is_long_block(const TPRTFOObj* paragraph, TPRTPageFlow& flow)
{
    if (paragraph == nullptr || paragraph->kind != foParagraph || flow.BodyRegion() == nullptr)
        return false;
    // Fixed heights, shrinking fonts and given proportions lay out whole.
    if (paragraph->height != 0 || paragraph->heightGiven != 0 || (paragraph->aspectX != 0 && paragraph->aspectY != 0))
        return false;
    if (paragraph->margins.top < 0 || paragraph->margins.bottom < 0)
        return false;
    int64_t length = 0;
    bool pieces = false;
    for (const TPRTFOObj* child : paragraph->children) {
        if (child == nullptr)
            continue;
        if (child->kind == foTextPieces) {
            pieces = true;
            length += static_cast<const TPRTFOTextPieces*>(child)->JoinedLength();
        } else if (child->kind == foText) {
            length += static_cast<const TPRTFOText*>(child)->text.length();
        } else {
            return false;
        }
    }
    return pieces || length >= g_limits.streamFromLength;
}

void flow_long_block(TPRTFOParagraph* paragraph, TPRTParagraphArea* area, TPRTPageFlow& flow)
{
    TLayoutDepthGuard guard;
    if (guard.ok())
        paragraph->BeginLayout(area);
    auto* lines = static_cast<TPRTParagraphArea*>(area->NewContinuation());
    TLineFlow lineFlow(area, lines, flow);
    if (guard.ok()) {
        TWatchScope watch(lines, &lineFlow);
        lay_out_texts(paragraph, lines);
        paragraph->EndLayout(lines);
    }
    lineFlow.Finish();
}
