/*
 * Spreads a text over the lines of a paragraph area, going on with the open line and adding new
 * ones until the text is used up. layout_text_lines notifies the watcher and picks a builder by
 * document version. Both builders measure the text once, decide whether its first word fits the
 * open line or must take the end of that line along to a new one, and leave the placing to
 * fill_lines. The open line is not stored: it is the area's last child, provided that is a line
 * without a closing break.
 */
#include "formatting/linebuild.h"

#include "drivers/graphicsstate.h"
#include "fonts/basefont.h"
#include "formatting/area.h"
#include "formatting/areadoc.h"
#include "formatting/linebreak.h"
#include "formatting/renderer.h"

namespace {

// There is one watched area at a time. Neither pointer is owned here, so whoever sets them has to
// reset them through watch_lines before the objects go away.
TPRTArea* g_watchedArea = nullptr;
TLineWatcher* g_lineWatcher = nullptr;

// Before a line is opened in a paragraph area (the watcher selects fonts of
// its own when it draws, so every caller selects its font after this).
void before_line(const TPRTArea* paragraphArea)
{
    if (paragraphArea == g_watchedArea && g_lineWatcher != nullptr)
        g_lineWatcher->BeforeLine();
}

// Matches a text that is nothing but one line feed; a feed inside a longer text is not split off
// here.
bool is_line_feed(const uwstring& text) { return text.length() == 1 && text[0] == u'\n'; }

void select_text_font(TPRTRenderer* renderer, const TPRTFontRecord& font, const TPRTDocument* document)
{
    if (renderer != nullptr)
        renderer->SelectFont(font.family, font.weight, font.italic != 0, font.size * areadoc::font_scale(document));
}

void measure(TPRTRenderer* renderer, const uwstring& text, TList<int>& positions, double version)
{
    // Without a renderer the list stays empty, position_at then gives 0 for every index, and the
    // first word counts as having no width.
    positions.Clear();
    if (renderer != nullptr)
        renderer->GraphicsState().GetCharPositions(text, positions, version > 4.0 ? 0 : 1);
}

int position_at(const TList<int>& positions, int index)
{
    if (positions.Count() == 0 || index < 0)
        return 0;
    return positions[index < positions.Count() ? index : positions.Count() - 1];
}

// Forces a break into the mask before the first character e >= 1 whose
// right edge passes the free space; never between a surrogate pair.
void force_break(const uwstring& text, const TList<int>& positions, std::string& mask, int freeSpace)
{
    const int length = std::min<int>(text.length(), static_cast<int>(mask.size()));
    for (int e = 1; e < length; ++e) {
        if (position_at(positions, e) <= freeSpace)
            continue;
        // A break mark stands on the unit before the break. With edges 10, 20, 30 and a free space
        // of 25, e is 2 and the mark goes on unit 1, so two units stay on the line.
        int mark = e - 1;
        if (mark > 0 && text[mark] >= 0xD800 && text[mark] <= 0xDBFF && text[e] >= 0xDC00 && text[e] <= 0xDFFF)
            mark = e - 2;
        mask[static_cast<size_t>(mark)] = ' ';
        return;
    }
}

// A line feed text: closes the current line (opening a first one when there
// is none) so that the next text starts a new line.
void close_with_line_feed(TPRTArea* paragraphArea, TPRTRenderer* renderer, const TPRTFontRecord& font)
{
    TPRTLineArea* line = current_line(paragraphArea);
    // A line that has already ended is not reused, so a second line feed in a row makes an empty
    // line. Its height comes from the font, which is why the font is selected first.
    if (line == nullptr || line->endsWithBreak) {
        select_text_font(renderer, font, paragraphArea->document);
        line = TPRTLineArea::OpenFirstLine(paragraphArea, renderer);
    }
    // A line ended by a line feed must not be stretched to the full width like the wrapped lines
    // of a justified paragraph.
    if (line->paragraph.alignment == alignJustify)
        line->paragraph.alignment = alignJustifyLast;
    line->endsWithBreak = true;
    // The next text opens a new line because of the flag above, so these positions are no longer
    // needed for a split.
    line->charPositions.Clear();
}

}  // namespace

void watch_lines(TPRTArea* paragraphArea, TLineWatcher* watcher)
{
    g_watchedArea = paragraphArea;
    g_lineWatcher = watcher;
}

// Gives null when the area is null, has no children or ends with something other than a line; the
// builders then open a new line.
TPRTLineArea* current_line(TPRTArea* paragraphArea)
{
    TPRTArea* last = paragraphArea != nullptr ? paragraphArea->LastChild() : nullptr;
    return last != nullptr && last->kind == areaLine ? static_cast<TPRTLineArea*>(last) : nullptr;
}

// Marks the last line of a justified block so that it is not stretched. Lines with another
// alignment stay as they are.
void close_line(TPRTArea* area)
{
    TPRTArea* last = area != nullptr ? area->LastChild() : nullptr;
    if (last != nullptr && last->kind == areaLine && last->paragraph.alignment == alignJustify)
        last->paragraph.alignment = alignJustifyLast;
}

int layout_text_lines(TPRTArea* paragraphArea, const uwstring& text, const TPRTFontRecord& font)
{
    if (paragraphArea == nullptr)
        return 0;
    // The watcher may select fonts, so it runs before the builders select the text's font and
    // measure.
    before_line(paragraphArea);
    if (areadoc::version(paragraphArea->document) > 3.0)
        return build_lines(paragraphArea, text, font);
    return build_lines_legacy(paragraphArea, text, font);
}

// Places the text from its start on the given line and opens further lines for the rest. The later
// calls pass measure as false, because the positions cover the whole text and FitFrom subtracts
// the part already placed.
void fill_lines(TPRTArea* paragraphArea, TPRTLineArea* line, TPRTRenderer* renderer, const uwstring& text,
                const TPRTFontRecord& font, TList<int>& positions, const std::string* mask, TLineFillMode mode,
                bool measure)
{
    const std::string* breaks = mode == fillAtMask ? mask : nullptr;
    const bool totals = mode == fillWithTotal;
    // The positions are the caller's scratch: a line that takes the whole
    // text keeps them instead of a copy.
    int next = line->FitFrom(renderer, text, 0, font, positions, breaks, measure, totals, true);
    // If the first call kept the positions for its line, it took the whole text and this loop does
    // not run, so the list is still intact whenever it is needed here.
    while (next < text.length()) {
        // FitFrom selects the text's font again when it must.
        before_line(paragraphArea);
        auto* more = new TPRTLineArea(paragraphArea, paragraphArea->document, false);
        const int after = more->FitFrom(renderer, text, next, font, positions, breaks, false, totals);
        // An empty line always takes a character; never loop in place.
        next = after > next ? after : next + 1;
    }
}

int build_lines(TPRTArea* paragraphArea, const uwstring& text, const TPRTFontRecord& font)
{
    TPRTDocument* document = paragraphArea->document;
    TPRTRenderer* renderer = areadoc::renderer(document);
    const double version = areadoc::version(document);
    if (is_line_feed(text)) {
        close_with_line_feed(paragraphArea, renderer, font);
        return 0;
    }
    select_text_font(renderer, font, document);
    TPRTLineArea* line = current_line(paragraphArea);
    if (line == nullptr || line->endsWithBreak)
        line = TPRTLineArea::OpenFirstLine(paragraphArea, renderer);
    TList<int> positions;
    measure(renderer, text, positions, version);
    std::string mask;
    TLineBreak::BuildMask(text, mask);

    // The first word does not fit behind what the line holds. On an empty line nothing is
    // prepared, since FitFrom cuts an overlong word itself.
    if (version > 0 && !text.isEmpty() && TPRTLineArea::FirstWordWidth(text, mask, positions) > line->FreeSpace()) {
        uwstring lineText;
        const int lineLength = line->LineText(lineText);
        if (lineLength != 0 && line->paragraph.wrapOption != 0) {
            // A paragraph that never wraps keeps its texts whole: the rule
            // only starts a new line for the following text.
            line->Arrange();
            line = TPRTLineArea::OpenFirstLine(paragraphArea, renderer);
        } else if (lineLength != 0) {
            // Whether a break is allowed at the seam depends on both texts, so the mask is built
            // for the joined text, and the last break within the line's part is looked up. For
            // "see foo" followed by "bar" it is at index 3, after the space.
            std::string joined;
            TLineBreak::BuildMask(uwstring(lineText).append(text), joined);
            int n = -1;
            for (int k = lineLength - 1; k >= 0; --k)
                if (k < static_cast<int>(joined.size()) && joined[static_cast<size_t>(k)] == ' ') {
                    n = k;
                    break;
                }
            bool moved = false;
            if (n < 0) {
                // One unbroken word on the line: the new text's head fills it.
                force_break(text, positions, mask, line->FreeSpace());
            } else if (n == lineLength - 1) {
                // A break is allowed exactly between the two texts, so the line stays whole and
                // the new text starts the next one.
                line->Arrange();
                line = TPRTLineArea::OpenFirstLine(paragraphArea, renderer);
                moved = true;
            } else {
                // The part after the break moves to a new line, so that "foo" and "bar" stay
                // together there. The old line is arranged after the split, when its final
                // children are known.
                TPRTArea* tail = line->SplitAtChar(n + 1, line->charPositions, 0);
                line->Arrange();
                if (tail != nullptr && tail->kind == areaLine)
                    line = static_cast<TPRTLineArea*>(tail);
                moved = true;
            }
            if (moved) {
                // If the first word is still too wide for the new line, a break is forced into it.
                // Without one, FitFrom would take nothing on a line that has content, and the word
                // would be torn from the part just moved.
                for (int i = 1; i < text.length(); ++i) {
                    if (mask[static_cast<size_t>(i - 1)] == ' ')
                        break;
                    if (position_at(positions, i) > line->FreeSpace()) {
                        force_break(text, positions, mask, line->FreeSpace());
                        break;
                    }
                }
            }
        }
    }
    fill_lines(paragraphArea, line, renderer, text, font, positions, &mask, fillAtMask, false);
    return 0;
}

int build_lines_legacy(TPRTArea* paragraphArea, const uwstring& text, const TPRTFontRecord& font)
{
    TPRTDocument* document = paragraphArea->document;
    TPRTRenderer* renderer = areadoc::renderer(document);
    const double version = areadoc::version(document);
    if (is_line_feed(text)) {
        close_with_line_feed(paragraphArea, renderer, font);
        return 0;
    }
    select_text_font(renderer, font, document);
    TPRTLineArea* line = current_line(paragraphArea);
    if (line == nullptr || line->endsWithBreak)
        line = TPRTLineArea::OpenFirstLine(paragraphArea, renderer);
    TList<int> positions;
    measure(renderer, text, positions, version);

    if (version > 0 && !text.isEmpty() && TPRTLineArea::FirstWordWidthAtSpaces(text, positions) > line->FreeSpace()) {
        uwstring lineText;
        const int lineLength = line->LineText(lineText);
        if (lineLength > 0 && line->paragraph.wrapOption != 0) {
            line->Arrange();
            line = TPRTLineArea::OpenFirstLine(paragraphArea, renderer);
        } else if (lineLength > 0 && !is_space16(text[0]) && !is_space16(lineText[lineLength - 1])) {
            int n = -1;
            for (int k = lineLength - 1; k >= 0; --k)
                if (is_space16(lineText[k])) {
                    n = k;
                    break;
                }
            // For "see foo" followed by "bar", n is 3: "see " stays and "foo" moves on, to be
            // joined by "bar". A line without whitespace is not split.
            if (n >= 0) {
                // The offset names the whitespace; the split keeps it here.
                TPRTArea* tail = line->SplitAtChar(n, line->charPositions, 0);
                line->Arrange();
                if (tail != nullptr && tail->kind == areaLine)
                    line = static_cast<TPRTLineArea*>(tail);
            }
        }
    }
    fill_lines(paragraphArea, line, renderer, text, font, positions, nullptr, fillAtSpaces, false);
    return 0;
}
