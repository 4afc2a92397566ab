// Line areas: fitting text onto a line, placing runs as text and space
// areas, aligning and justifying a finished line, and splitting lines and
// texts again at a character.
#include <algorithm>

#include "drivers/graphicsstate.h"
#include "fonts/basefont.h"
#include "fonts/fontregistry.h"
#include "formatting/area.h"
#include "formatting/areadoc.h"
#include "formatting/linebreak.h"
#include "formatting/renderer.h"

namespace {

// Whitespace that may hang past the end of a line (version above 4.0).
bool is_hanging_space(char16_t c) { return c == 0x0020 || (c >= 0x2000 && c <= 0x200B) || c == 0x205F || c == 0x3000; }

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads a list of right edges, with out-of-range indexes clamped: an empty list or a negative
// index gives 0, an index past the end gives the last edge. Callers rely on this when they ask for
// the edge before unit 0.
int position_at(const TList<int>& positions, int index)
{
    if (positions.Count() == 0 || index < 0)
        return 0;
    if (index >= positions.Count())
        return positions[positions.Count() - 1];
    return positions[index];
}

int last_position(const TList<int>& positions) { return position_at(positions, positions.Count() - 1); }

// Works on a copy, so the font that the caller goes on using keeps its unscaled size.
TPRTFontRecord scaled_font(const TPRTFontRecord& font, const TPRTDocument* document)
{
    TPRTFontRecord scaled = font;
    scaled.size = font.size * areadoc::font_scale(document);
    return scaled;
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening lines

TPRTLineArea::TPRTLineArea(TPRTArea* p, TPRTDocument* d, bool first) : TPRTArea(p, d), firstLine(first)
{
    kind = areaLine;
    width = 0;
    // The text width is the parent's width less its insets, the right indent and either the first
    // or the left indent. With width 10000, insets of 100 on both sides, right indent 200 and
    // first indent 500, a first line gets 9100. Without a parent nothing is computed here, and the
    // creator has to set the width, as SplitAtChar does.
    if (p != nullptr) {
        const int64_t indent = first ? p->paragraph.firstIndent : p->paragraph.leftIndent;
        availableWidth = clamp_to_int32(static_cast<int64_t>(p->width) - p->insets.left - p->insets.right -
                                        p->paragraph.rightIndent - indent);
    }
}

// The height and baseline come from the font selected in the renderer at this moment, so callers
// select the text's font first. They are kept in fontHeight and fontBaseline too, because Arrange
// uses them as the least height and baseline of a first line, even one without content.
TPRTLineArea* TPRTLineArea::OpenFirstLine(TPRTArea* paragraphArea, TPRTRenderer* renderer)
{
    auto* line = new TPRTLineArea(paragraphArea, paragraphArea->document, true);
    if (renderer != nullptr) {
        TPRT_GraphicsState& state = renderer->GraphicsState();
        const double f = state.GetLineHeightFactor();
        const double s = areadoc::font_scale(paragraphArea->document);
        line->fontHeight = round_to_int32(f * state.GetFontMetric(0) * s);
        line->fontBaseline = round_to_int32(f * state.GetFontMetric(1) * s);
    }
    line->height = line->fontHeight;
    line->baselineOffset = line->fontBaseline;
    // The new line starts at the height the paragraph area has reached so far.
    line->y = paragraphArea->height;
    return line;
}

// ---------------------------------------------------------------------------
// Measuring helpers

void TPRTLineArea::AppendCharPositions(const TList<int>& advances, int base, int count)
{
    count = std::min(count, advances.Count());
    for (int i = 0; i < count; ++i)
        charPositions.Add(sat_add(base, advances[i]));
}

// The text is joined in child order from GetText, the same measure SplitAtChar uses to count
// characters, so an index into this text can serve as a split offset there.
int TPRTLineArea::LineText(uwstring& text)
{
    text.remove();
    for (TPRTArea* child : m_children)
        text.append(child->GetText());
    return text.length();
}

// The width ends before the unit that the first break follows, so a space after the word does not
// count. For "ab cd" the mask is "XX XX", the break is at index 2 and the result is position 1,
// the right edge of "b". A break at index 0 gives 0, and a mask without breaks gives the width of
// the whole text.
int TPRTLineArea::FirstWordWidth(const uwstring& text, const std::string& mask, const TList<int>& positions)
{
    const int n = std::min<int>(text.length(), static_cast<int>(mask.size()));
    for (int i = 0; i < n; ++i)
        if (mask[static_cast<size_t>(i)] == ' ')
            return i == 0 ? 0 : position_at(positions, i - 1);
    return last_position(positions);
}

// The same measure for documents that break at whitespace: the word ends before the first
// whitespace unit, and text that starts with whitespace has a first word of width 0.
int TPRTLineArea::FirstWordWidthAtSpaces(const uwstring& text, const TList<int>& positions)
{
    const int n = text.length();
    const char16_t* units = text.getBuffer();
    for (int i = 0; i < n; ++i)
        if (is_space16(units[i]))
            return i == 0 ? 0 : position_at(positions, i - 1);
    return last_position(positions);
}

// ---------------------------------------------------------------------------
// Fitting

namespace {

// Turns the index returned by FitFrom into the text still to be placed. An index at the end gives
// an empty string, which tells the caller that nothing is left.
uwstring rest_of(const uwstring& text, int next)
{
    return next >= text.length() ? uwstring() : uwstring(text.tempSubString(next));
}

}  // namespace

uwstring TPRTLineArea::FillLine(TPRTRenderer* renderer, const uwstring& text, const TPRTFontRecord& font,
                                TList<int>& positions, const std::string& mask, bool measure)
{
    return rest_of(text, FitFrom(renderer, text, 0, font, positions, &mask, measure, false));
}

uwstring TPRTLineArea::FillLineAtSpaces(TPRTRenderer* renderer, const uwstring& text, const TPRTFontRecord& font,
                                        TList<int>& positions, bool measure)
{
    return rest_of(text, FitFrom(renderer, text, 0, font, positions, nullptr, measure, false));
}

// Breaks at whitespace like FillLineAtSpaces, but the runs that fit become delayed total areas
// instead of texts.
uwstring TPRTLineArea::FillLineWithTotal(TPRTRenderer* renderer, const uwstring& text, const TPRTFontRecord& font,
                                         TList<int>& positions, bool measure)
{
    return rest_of(text, FitFrom(renderer, text, 0, font, positions, nullptr, measure, true));
}

// Places as much of the text from begin as the line can hold and returns the index of the first
// unit not taken. The result equals begin when the line already has content and no break fits, and
// the caller must then go on with a new line. The positions cover the whole text, so one
// measurement serves the calls for later lines.
int TPRTLineArea::FitFrom(TPRTRenderer* renderer, const uwstring& text, int begin, const TPRTFontRecord& font,
                          TList<int>& positions, const std::string* mask, bool measure, bool totals, bool takePositions)
{
    const int total = text.length();
    if (begin < 0)
        begin = 0;
    // Nothing left to place: no child is added, and returning the length ends a caller's loop.
    if (begin >= total)
        return total;
    const double version = Version();
    // Texts are measured, placed and drawn at the scaled size (automatic
    // font size lowers the scale while a paragraph does not fit).
    // Without a scale (almost always) the font is used as it is.
    const double scale = areadoc::font_scale(document);
    TPRTFontRecord scaledCopy;
    if (scale != 1.0)
        scaledCopy = scaled_font(font, document);
    const TPRTFontRecord& scaled = scale != 1.0 ? scaledCopy : font;
    // The font is selected again only when the family, style or size differs from the current
    // selection. Without a renderer the positions stay as the caller passed them.
    if (renderer != nullptr) {
        TPRT_GraphicsState& state = renderer->GraphicsState();
        TPRT_BaseFont* registryFont = font_registry().FindFont(scaled.family, scaled.weight, scaled.italic != 0);
        if (registryFont != state.GetSelectedFont() || scaled.size != state.GetFontSize())
            renderer->SelectFont(scaled.family, scaled.weight, scaled.italic != 0, scaled.size);
        // Measures the whole text, not the part from begin, since the index arithmetic below
        // expects positions that start at unit 0.
        if (measure)
            state.GetCharPositions(text, positions, version > 4.0 ? 0 : 1);
    }

    // The rest of the text as the steps see it: characters from 0, each
    // position measured from the rest's start.
    const int length = total - begin;
    // The edge of the unit before begin is subtracted from later edges. With positions 10, 20, 30,
    // 40 and begin 2, base is 20, so pos(0) is 10 and pos(1) is 20.
    const int64_t base = begin > 0 ? position_at(positions, begin - 1) : 0;
    auto pos = [&](int i) -> int64_t {
        // Past the end of the list the last edge stands in, provided the list reaches beyond
        // begin; otherwise the width counts as 0.
        const int index = begin + i;
        if (index >= positions.Count())
            return positions.Count() > 0 && positions.Count() > begin ? position_at(positions, index) - base : 0;
        return positions[index] - base;
    };
    auto at = [&](int i) { return text[begin + i]; };

    const int64_t used = width;
    const int64_t available = availableWidth;
    auto place = [&](int count) {
        // Swapping is allowed only if the caller gives up its list and the whole text is placed.
        // The line's list is empty here, so the caller is left with an empty one; after a partial
        // fit it still needs the positions for the next line.
        if (used == 0 && begin == 0 && charPositions.Count() == 0 && count == positions.Count()) {
            // The whole text on an empty line: its positions as measured.
            if (takePositions && count == total)
                charPositions.Swap(positions);
            else
                charPositions = positions;
        } else {
            // On a line with content the edges are shifted by the width used before this text, so
            // charPositions stays one list over the runs of the line.
            for (int i = 0; i < count; ++i)
                charPositions.Add(clamp_to_int32(used + pos(i)));
        }
        if (begin == 0 && count == total)
            PlaceText(renderer, text, scaled, totals);
        else
            PlaceText(renderer, uwstring(text.tempSubString(begin, count)), scaled, totals);
        return begin + count;
    };

    // The comparison is strict: on an empty line with 100 available, a text whose last edge is 100
    // goes on to the break search. A width below 1 or a set wrapOption places the whole rest,
    // however wide it is.
    if (used + pos(length - 1) < available || available < 1 || paragraph.wrapOption != 0)
        return place(length);

    // Characters up to k end left of the available width. A break after a
    // later character can only fit through whitespace that hangs past the
    // end, so the walk from the last character down starts there: the
    // answer is the same, and a long text costs the length of a line per
    // line instead of its whole rest. (The first position of an old
    // document is in em units and may break the order; then all is walked.)
    int k = -1;
    while (k + 1 < length && pos(k + 1) + used < available)
        ++k;
    const bool ordered = !(begin == 0 && length > 1 && pos(1) < pos(0));
    int start = length - 1;
    if (ordered) {
        if (mask != nullptr) {
            int g = k;
            // Hanging spaces after unit k do not count against the width, so a break behind them
            // can still fit and the walk has to begin there.
            if (version > 4.0)
                while (g + 1 < length && is_hanging_space(at(g + 1)))
                    ++g;
            start = std::min(start, g);
        } else {
            // One unit more than k is enough, because the test below measures up to the unit
            // before the whitespace. With edges 10, 20, 30, 40, 50 for "ab cd" and 25 available, k
            // is 1 and the walk starts at the space, index 2.
            start = std::min(start, k + 1);
        }
    }

    for (int g = start; g >= 0; --g) {
        if (mask != nullptr) {
            const size_t m = static_cast<size_t>(begin + g);
            if (m >= mask->size() || (*mask)[m] != ' ')
                continue;
            // Counts the hanging spaces that end at the break, to leave them out of the width. For
            // "ab cd" with edges 10 to 50 and 25 available, the break at 2 has t = 1, the edge
            // tested is 20, and "ab " is placed with its space. The count stops before unit 0, so
            // a line of nothing but spaces still has a width.
            int t = 0;
            if (version > 4.0)
                for (int j = g; j > 0 && is_hanging_space(at(j)); --j)
                    ++t;
            if (pos(g - t) + used < available)
                return place(g + 1);
        } else {
            if (!is_space16(at(g)))
                continue;
            // The whitespace itself need not fit: it is placed on this line, but the edge tested
            // is that of the unit before it. At unit 0 there is no unit before, so its own edge is
            // tested.
            const int index = (g > 0 && version > 0) ? g - 1 : g;
            if (pos(index) + used < available)
                return place(g + 1);
        }
    }

    // No break fits: a line that holds something takes nothing more; an
    // empty one takes what fits, at least one character.
    if (used != 0)
        return begin;
    int count = 0;
    while (count < length && begin + count < positions.Count() && pos(count) < available)
        ++count;
    // Even a unit wider than the line is taken, otherwise a caller that opens line after line
    // would make no progress.
    if (count == 0)
        count = 1;
    // A surrogate pair must not be cut in two. If the cut falls inside a pair, the count drops by
    // one, from 3 to 2 for example; a count of 1 grows to 2 instead, since dropping it would leave
    // the line empty.
    if (count < length && count > 0 && is_high_surrogate(at(count - 1)) && is_low_surrogate(at(count)))
        count = count > 1 ? count - 1 : count + 1;
    return place(count);
}

void TPRTLineArea::PlaceText(TPRTRenderer* renderer, const uwstring& text, const TPRTFontRecord& font, bool totals)
{
    // Most texts are one run in the selected font: the split's one fragment
    // is made here, without a list.
    if (renderer != nullptr) {
        TTextFragment whole;
        if (renderer->GraphicsState().MeasureWhole(text, whole)) {
            if (totals)
                AddDelayedTotal(whole, font);
            else
                PlaceRun(renderer, whole, font);
            return;
        }
    }
    TTextFragmentList runs;
    if (renderer != nullptr)
        renderer->GraphicsState().SplitTextByFont(text, runs);
    if (runs.empty()) {
        // Nothing measures without a renderer: the text stands as it is.
        TTextFragment run;
        run.text = text;
        run.size = font.size;
        if (totals)
            AddDelayedTotal(run, font);
        else
            PlaceRun(renderer, run, font);
        return;
    }
    // Runs are placed in text order, since each one starts at the width the one before it has
    // reached.
    for (const auto& run : runs) {
        if (totals)
            AddDelayedTotal(*run, font);
        else
            PlaceRun(renderer, *run, font);
    }
}

// Turns one run into child areas and moves the line's width on. Unless the paragraph is justified,
// the run becomes a single text area; a justified run is cut at its spaces so that Arrange can
// stretch the gaps.
void TPRTLineArea::PlaceRun(TPRTRenderer*, const TTextFragment& run, const TPRTFontRecord& font,
                            const TPRTShapedRun* shapedRun)
{
    // A run without a font has no line height factor to ask for, so 1.2 is used.
    const double f = run.font != nullptr ? run.font->GetLineHeightFactor() : 1.2;
    const int32_t runHeight = round_to_int32(f * run.lineHeight);
    const int32_t runBaseline = round_to_int32(f * run.ascender);
    // The width of a space serves underlined and justified text only.
    const bool needsSpace = font.underline != 0 || paragraph.alignment == alignJustify;
    const int32_t spaceWidth = needsSpace ? run.MeasureText(uwstring(u" ")) : 0;

    auto makeText = [&](const uwstring& piece, int32_t pieceWidth) {
        auto* t = new TPRTText(this, document);
        // The piece starts where the line ends so far; width is moved on below, so the order of
        // calls is the order on the line.
        t->x = width;
        t->width = pieceWidth;
        t->height = runHeight;
        t->baselineOffset = runBaseline;
        t->font = font;
        t->text = piece;
        t->baseFont = run.font;
        if (shapedRun != nullptr) {
            t->shaped = 1;
            t->EditShaping() = *shapedRun;
            t->rightToLeft = shapedRun->rightToLeft ? 1 : 0;
            t->shapedWidth = pieceWidth;
        }
        // Arrange shortens the underline by this amount at the end of a line. A piece "ab"
        // followed by two spaces, with a space width of 50, gets 100.
        if (font.underline != 0) {
            int trailing = 0;
            for (int i = piece.length() - 1; i >= 0 && piece[i] == u' '; --i)
                ++trailing;
            t->trailingSpaceWidth = clamp_to_int32(static_cast<int64_t>(spaceWidth) * trailing);
        }
        width = sat_add(width, pieceWidth);
        return t;
    };

    if (paragraph.alignment != alignJustify) {
        makeText(run.text, run.width);
        return;
    }
    // Justified: every space becomes an area of its own that alignment widens.
    const uwstring& text = run.text;
    int start = 0;
    // The loop runs one step past the last unit so that the end of the text closes the last word
    // like a space does. "a b" becomes text, space, text; two spaces in a row give two space areas
    // with no empty text between them.
    for (int i = 0; i <= text.length(); ++i) {
        if (i < text.length() && text[i] != u' ')
            continue;
        if (i > start) {
            const uwstring piece(text.tempSubString(start, i - start));
            makeText(piece, shapedRun != nullptr ? run.width : run.MeasureText(piece));
        }
        if (i < text.length()) {
            auto* space = new TPRTSpace(this, document);
            space->x = width;
            // naturalWidth keeps the unstretched width, which Arrange restores before it justifies
            // again.
            space->width = space->naturalWidth = spaceWidth;
            space->height = runHeight;
            space->baselineOffset = runBaseline;
            space->font = font;
            width = sat_add(width, spaceWidth);
        }
        start = i + 1;
    }
}

// Reserves the measured width and height of the run on the line, but does not keep the run's own
// text: the area carries a key text instead.
void TPRTLineArea::AddDelayedTotal(const TTextFragment& run, const TPRTFontRecord& font)
{
    const double f = run.font != nullptr ? run.font->GetLineHeightFactor() : 1.2;
    auto* total = new TPRTDelayedText(this, document);
    total->x = width;
    total->width = run.width;
    total->height = round_to_int32(f * run.lineHeight);
    total->baselineOffset = round_to_int32(f * run.ascender);
    total->font = font;
    total->keyText = uwstring(u"#t");
    width = sat_add(width, run.width);
}

// ---------------------------------------------------------------------------
// Arrangement

int TPRTLineArea::ContentHeight()
{
    int32_t h = height;
    for (TPRTArea* child : m_children)
        h = std::max(h, child->height);
    return h;
}

// Recomputes the line from its children: width, height and baseline first, then the children's x
// from 0, then the shift of the whole line for its alignment. It can run again after children were
// added or split off.
void TPRTLineArea::Arrange()
{
    TPRTArea* p = parent;
    lineCount = 1;
    // Starting again from the parent's x keeps the shift added at the end from piling up over
    // repeated calls.
    if (p != nullptr)
        x = p->x;

    // Arranging again starts from the natural space widths, so a line that
    // was justified once and is now the last line of its block loses the
    // stretch.
    int64_t used = 0;
    for (TPRTArea* child : m_children) {
        if (child->kind == areaSpace) {
            auto* space = static_cast<TPRTSpace*>(child);
            if (space->naturalWidth > 0)
                space->width = space->naturalWidth;
        }
        used += child->width;
    }
    width = clamp_to_int32(used);

    // A first line is at least as high as its font. A later line takes its height from its
    // children alone, so without children it gets 0.
    int32_t h = firstLine ? fontHeight : 0;
    int32_t b = firstLine ? fontBaseline : 0;
    for (TPRTArea* child : m_children) {
        h = std::max(h, child->height);
        b = std::max(b, child->baselineOffset);
    }
    height = h;
    baselineOffset = b;

    int64_t runX = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        TPRTArea* child = m_children[i];
        child->x = clamp_to_int32(runX);
        if (!(child->kind == areaSpace && i + 1 == m_children.size()))
            runX += child->width;
        if (child->kind == areaText && static_cast<TPRTText*>(child)->font.underline != 0)
            static_cast<TPRTText*>(child)->underlineLength = child->width;
    }
    // The spaces that end the last underlined texts of a line stay plain.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if ((*it)->kind != areaText || static_cast<TPRTText*>(*it)->font.underline == 0)
            break;
        auto* t = static_cast<TPRTText*>(*it);
        // A text made up of spaces alone gets no underline, and the walk goes on to the text
        // before it. A text 300 wide with 100 of trailing spaces is underlined for 200 and ends
        // the walk.
        t->underlineLength = t->trailingSpaceWidth < t->width ? t->width - t->trailingSpaceWidth : 0;
        if (t->underlineLength > 0)
            break;
    }

    const bool rtl = paragraph.direction != 0;
    // The first-line indent belongs to the side where reading starts: it replaces the left indent
    // in left-to-right paragraphs and the right indent in right-to-left ones.
    const int64_t c = rtl ? paragraph.leftIndent : (firstLine ? paragraph.firstIndent : paragraph.leftIndent);
    const int64_t b2 = rtl ? (firstLine ? paragraph.firstIndent : paragraph.rightIndent) : paragraph.rightIndent;
    const int64_t P = p != nullptr ? p->width : 0;
    const int64_t R = p != nullptr ? p->insets.right : 0;
    const int64_t L = p != nullptr ? p->insets.left : 0;
    int64_t w = width;
    int64_t move = 0;

    auto releaseSpace = [&](TPRTArea* space) {
        // The width and the reference count are read before Release, since the area may be gone
        // afterwards. The line shrinks only if this was the last reference, and the caller gets
        // back the width that became free.
        const int32_t spaceWidth = space->width;
        const bool lastReference = space->refCount <= 1;
        TPRTArea::Release(space);
        if (lastReference) {
            w -= spaceWidth;
            width = clamp_to_int32(w);
            return static_cast<int64_t>(spaceWidth);
        }
        return int64_t(0);
    };

    switch (resolve_alignment(paragraph.alignment, rtl)) {
    case alignRight:
    case alignJustifyLastRtl:
        // The space is dropped before the free space and the shift are computed, because both use
        // the reduced w.
        if (Version() >= 6.0 && rtl && !m_children.empty() && m_children.front()->kind == areaSpace)
            releaseSpace(m_children.front());
        leftFreeSpace = clamp_to_int32(P - w - b2 - R - L);
        rightFreeSpace = clamp_to_int32(b2);
        // The line's right edge lands at the right inset and indent. With P 1000, R 50, b2 100 and
        // w 300 the shift is 550, so the line ends at 850.
        move = P - b2 - w - R;
        break;
    case alignCenter: {
        // What is left over is halved and added to both sides. With P 1000, c 100, w 300 and no
        // insets or right indent, f is 300 and the line starts at 400.
        const int64_t f = (P - R - w - c - b2 - L) / 2;
        leftFreeSpace = clamp_to_int32(c + f);
        rightFreeSpace = clamp_to_int32(b2 + f);
        move = c + f + L;
        break;
    }
    case alignJustify: {
        leftFreeSpace = clamp_to_int32(c);
        rightFreeSpace = clamp_to_int32(b2);
        int64_t extra = P - R - w - L - c - b2;
        TPRTArea* edge = m_children.empty() ? nullptr : (rtl ? m_children.front() : m_children.back());
        // A space at the line's end edge, the first child when reading right to left, is removed
        // instead of stretched. Because extra was computed with its width still included, the
        // freed width is added back.
        if (edge != nullptr && edge->kind == areaSpace)
            extra += releaseSpace(edge);
        std::vector<TPRTArea*> spaces;
        for (TPRTArea* child : m_children)
            if (child->kind == areaSpace)
                spaces.push_back(child);
        if (!spaces.empty()) {
            const int64_t k = static_cast<int64_t>(spaces.size());
            // Integer division leaves a remainder, which goes to the first spaces one unit apiece,
            // so that the line fills its width exactly. An extra of 10 over three spaces adds 4, 3
            // and 3.
            const int64_t each = extra / k;
            const int64_t remainder = extra % k;
            for (int64_t i = 0; i < k; ++i)
                spaces[static_cast<size_t>(i)]->width = sat_add(spaces[static_cast<size_t>(i)]->width,
                                                                each + (i < remainder ? 1 : 0));
            // The children were placed with the natural space widths, so they are placed again
            // after the stretch. A line without spaces skips this and keeps its width.
            int64_t px = m_children.front()->x;
            const int64_t startX = px;
            for (TPRTArea* child : m_children) {
                child->x = clamp_to_int32(px);
                px += child->width;
            }
            width = clamp_to_int32(px - startX);
        }
        move = c + L;
        break;
    }
    default:
        leftFreeSpace = clamp_to_int32(c);
        rightFreeSpace = clamp_to_int32(P - R - w - c - L);
        move = c + L;
        break;
    }
    x = sat_add(x, move);
}

// ---------------------------------------------------------------------------
// Splitting at a character

TPRTArea* TPRTText::SplitAtChar(int offset, const TList<int>& positions, int first)
{
    const int length = text.length();
    int a = offset;
    if (a < 0)
        a = 0;
    if (Version() > 3.0) {
        std::string mask;
        TLineBreak::BuildMask(text, mask);
        // A unit that a break may follow stays with the head. In "ab cd" with offset 2 the space
        // is such a unit, so the cut moves to 3 and gives "ab " and "cd". BuildMask fills one byte
        // per unit, so the index is in range.
        if (a < length && mask[static_cast<size_t>(a)] == ' ')
            ++a;
    } else if (a < length && is_space16(text[a])) {
        ++a;
    }
    if (a == 0)
        return this;
    if (a >= length)
        return nullptr;

    auto* tail = new TPRTText(nullptr, document);
    tail->font = font;
    tail->baseFont = baseFont;
    tail->text = uwstring(text.tempSubString(a));
    // The tail's width is the distance between two edges, and the head loses the same amount, so
    // the sum stays the same. With edges 10 to 50 and a cut at 3, the tail gets 50 - 30 = 20.
    const int64_t tailWidth = static_cast<int64_t>(position_at(positions, first + length - 1)) -
        position_at(positions, first + a - 1);
    tail->width = clamp_to_int32(tailWidth);
    tail->height = height;
    tail->baselineOffset = baselineOffset;
    // The tail keeps the old end of the text and with it the trailing spaces measured there; the
    // head's are measured anew below.
    tail->trailingSpaceWidth = trailingSpaceWidth;
    text.truncate(a);
    width = sat_sub(width, tailWidth);
    // The head's trailing spaces, measured on the line's positions.
    int trailing = 0;
    for (int i = a - 1; i >= 0 && text[i] == u' '; --i)
        ++trailing;
    trailingSpaceWidth = trailing == 0
        ? 0
        : sat_sub(position_at(positions, first + a - 1),
                  first + a - 1 - trailing >= 0 ? position_at(positions, first + a - 1 - trailing) : 0);
    // A cut run no longer matches its shaped glyphs: both parts draw plain.
    shaped = 0;
    // This uses the head's reduced width, so it has to follow the subtraction above.
    tail->x = sat_add(x, width);
    // The tail goes directly behind this text, because the line's SplitAtChar looks for it at the
    // next child index.
    if (parent != nullptr)
        parent->InsertChildAfter(this, tail);
    return tail;
}

// Splits the line at a character offset counted over its children's texts. The child holding the
// offset splits itself, then the children from there on move to a new line placed after this one.
// Returns that line, or null when nothing would move.
TPRTArea* TPRTLineArea::SplitAtChar(int offset, const TList<int>& positions, int first)
{
    (void)first;
    const bool legacy = Version() < 4.0;
    int count = 0;
    int moveFrom = -1;
    for (size_t i = 0; i < m_children.size(); ++i) {
        TPRTArea* child = m_children[i];
        const int length = child->GetText().length();
        if (count == offset && legacy) {
            // Older documents keep a child that starts at the split point.
            moveFrom = static_cast<int>(i) + 1;
            break;
        }
        if (count + length > offset || count == offset) {
            TPRTArea* result = child->SplitAtChar(offset - count, positions, count);
            // A child that returns itself moves as a whole, so moving starts with it. Otherwise it
            // keeps its head or all of its text, and moving starts at the next index, where a new
            // tail has been inserted.
            moveFrom = static_cast<int>(i) + (result == child ? 0 : 1);
            break;
        }
        count += length;
    }
    if (moveFrom < 0 || moveFrom >= static_cast<int>(m_children.size()))
        return nullptr;

    // Characters that stay on this line, for its position list.
    int staying = 0;
    for (int i = 0; i < moveFrom; ++i)
        staying += m_children[static_cast<size_t>(i)]->GetText().length();

    // The new line is not a first line, so Arrange will size it by its children alone. It is made
    // without a parent, which is why its available width is worked out here.
    auto* tail = new TPRTLineArea(nullptr, document, false);
    tail->paragraph = paragraph;
    tail->x = x;
    tail->availableWidth = availableWidth;
    if (parent != nullptr) {
        // A continued line takes the indent of a later line.
        const TPRTArea* p = parent;
        tail->availableWidth = clamp_to_int32(static_cast<int64_t>(p->width) - p->insets.left - p->insets.right -
                                              p->paragraph.rightIndent - p->paragraph.leftIndent);
        parent->InsertChildAfter(this, tail);
    }
    int64_t moved = 0;
    int skipped = 0;
    bool firstMoved = true;
    // Detaching shortens the list, so the next child to move is found at the same index each time.
    while (static_cast<int>(m_children.size()) > moveFrom) {
        TPRTArea* child = m_children[static_cast<size_t>(moveFrom)];
        if (firstMoved && child->kind == areaSpace) {
            // A line never starts with a space: it leaves both lines.
            width = sat_sub(width, child->width);
            // The dropped space also leaves a gap of one character between the two position lists.
            skipped = 1;
            firstMoved = false;
            DetachChild(child);
            TPRTArea::Release(child);
            continue;
        }
        firstMoved = false;
        moved += child->width;
        DetachChild(child);
        tail->AppendChild(child);
    }
    width = sat_sub(width, moved);
    tail->width = clamp_to_int32(moved);

    // The positions follow the characters: the tail's start at its own 0.
    TList<int> kept;
    // With positions 10, 20, 30, 40, 50, two characters staying and one space skipped, cut is 3
    // and base is 30: this line keeps 10, 20 and the tail gets 10, 20.
    const int cut = staying + skipped;
    const int base = cut > 0 ? position_at(charPositions, cut - 1) : 0;
    for (int i = 0; i < charPositions.Count(); ++i) {
        if (i < staying)
            kept.Add(charPositions[i]);
        else if (i >= cut)
            tail->charPositions.Add(sat_sub(charPositions[i], base));
    }
    // Callers pass this line's own charPositions as positions, so the list is replaced only after
    // the last read from it.
    charPositions = kept;
    return tail;
}

// ---------------------------------------------------------------------------
// List item labels

TPRTListItemBulletArea::TPRTListItemBulletArea(TPRTArea* p, TPRTDocument* d, int32_t type, const uwstring& label,
                                               const TPRTFontRecord& font)
    : TPRTArea(p, d), bulletText(label), listType(type)
{
    kind = areaListItemBullet;
    width = 18000;
    TPRTRenderer* renderer = areadoc::renderer(d);
    if (renderer != nullptr) {
        const TPRTFontRecord scaled = scaled_font(font, d);
        renderer->SelectFont(scaled.family, scaled.weight, scaled.italic != 0, scaled.size);
    }
    TPRTLineArea* line = TPRTLineArea::OpenFirstLine(this, renderer);
    TList<int> positions;
    line->FillLineAtSpaces(renderer, label, font, positions, true);
    line->paragraph.alignment = alignRight;
    Arrange();
}
