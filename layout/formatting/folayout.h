// Shared pieces of the layout of formatting objects into areas.
#ifndef OVL_FORMATTING_FOLAYOUT_H
#define OVL_FORMATTING_FOLAYOUT_H

class TPRTArea;
class TPRTFOObj;

// Layout recurses over the object tree; deeper nesting than this lays out
// nothing (objects are refused deeper than this when they are made, but
// clones and area rebuilds do not pass that check).
constexpr int kMaxLayoutDepth = 512;
// Tables inside tables measure every cell once more per level; the work
// doubles with each level, so inline tables nest at most this deep.
constexpr int kMaxInlineTableNesting = 10;
// The automatic font size lowers a paragraph's font a point per try; a
// paragraph is laid out at most this often.
constexpr int kMaxAutoFontSizeTries = 400;

// Counts the layout calls in progress; ok() is false beyond the limit.
class TLayoutDepthGuard {
public:
    explicit TLayoutDepthGuard(int limit = kMaxLayoutDepth);
    ~TLayoutDepthGuard();
    TLayoutDepthGuard(const TLayoutDepthGuard&) = delete;
    TLayoutDepthGuard& operator=(const TLayoutDepthGuard&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// The area takes the object's paragraph settings, margins as insets, border
// widths, border colours and background colour.
void layout_box_copy(TPRTArea* area, const TPRTFOObj* object);
// The area takes the object's orphans, widows, table orphans and widows and
// keep-with-next.
void layout_break_copy(TPRTArea* area, const TPRTFOObj* object);
// Lays out the children of a paragraph-like container from index on: a run
// of texts (version above 5.0) is gathered and each laid out in turn;
// returns the index after the run.
int layout_text_run(TPRTFOObj* container, int index, TPRTArea* area);
// Whether the object is a text of exactly one line feed.
bool is_line_feed_text(const TPRTFOObj* object);

#endif
