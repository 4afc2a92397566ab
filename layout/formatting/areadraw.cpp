// Drawing of areas, part one: the background every area shares, the
// container areas (how they move the document's pen for their children),
// and texts, page numbers, images, page controls, page formats and queues.
//
// The document's pen is where the drawing of a page stands: containers set
// it for their children and put it back afterwards. Colours, fonts and
// images go straight to the renderer's driver; shapes and text go through
// the renderer so that rotated areas turn them.
#include "formatting/areadraw.h"

#include <cstdint>
#include <string>

#include "drivers/graphicsstate.h"
#include "drivers/outputdriver.h"
#include "formatting/area.h"
#include "formatting/document.h"
#include "formatting/foobj.h"
#include "formatting/renderer.h"

namespace areadraw {

TPRTOutputDriver* driver_of(TPRTRenderer* renderer) { return renderer != nullptr ? renderer->Driver() : nullptr; }

namespace {

uint8_t code_byte(const std::string& code, size_t index)
{
    return index < code.size() ? static_cast<uint8_t>(code[index]) : 0;
}

}  // namespace

void set_driver_font(TPRTRenderer* renderer, const TPRTFontRecord& font)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    if (driver == nullptr)
        return;
    renderer->SelectFont(font.family, font.weight, font.italic != 0, font.size);
    driver->setfont(font.family, font.weight, font.italic != 0, font.size, renderer->GraphicsState().GetFontEncoding());
}

void set_text_color(TPRTOutputDriver* driver, const std::string& code)
{
    if (driver == nullptr)
        return;
    if (!code.empty() && code[0] == 'R') {
        if (code.size() >= 4)
            driver->setfontcolor(code_byte(code, 1), code_byte(code, 2), code_byte(code, 3));
        else
            driver->setfontcolor(0, 0, 0);
    } else if (!code.empty() && code[0] == 'G') {
        driver->setfontcolorgray(code_byte(code, 1));
    } else {
        driver->setfontcolorgray(0);
    }
}

int underline_offset(double size) { return round_to_int32(size * 100.0); }
int underline_width(double size) { return round_to_int32(size * 50.0); }

}  // namespace areadraw

using areadraw::driver_of;

namespace {

// Saves the document's pen and puts it back when the scope ends.
class PenGuard {
public:
    explicit PenGuard(TPRTDocument* document) : m_document(document)
    {
        if (m_document != nullptr) {
            m_x = m_document->PenX();
            m_y = m_document->PenY();
        }
    }
    ~PenGuard()
    {
        if (m_document != nullptr)
            m_document->SetPen(m_x, m_y);
    }
    PenGuard(const PenGuard&) = delete;
    PenGuard& operator=(const PenGuard&) = delete;
    int X() const { return m_x; }
    int Y() const { return m_y; }

private:
    TPRTDocument* m_document;
    int m_x = 0;
    int m_y = 0;
};

int pen_x(const TPRTDocument* document) { return document != nullptr ? document->PenX() : 0; }
int pen_y(const TPRTDocument* document) { return document != nullptr ? document->PenY() : 0; }

void set_pen(TPRTDocument* document, int x, int y)
{
    if (document != nullptr)
        document->SetPen(x, y);
}

// Hatch lines over a rectangle stop here however fine the spacing: a
// hostile spacing of one millipoint must not make millions of lines.
constexpr int64_t kMaxHatchLines = 100000;

void render_children(TPRTArea& area, TPRTRenderer* renderer)
{
    // A child's drawing may not change the list, but index access keeps
    // the walk safe even if it did.
    for (int i = 0; i < area.ChildCount(); ++i)
        if (TPRTArea* child = area.Child(i))
            child->Render(renderer);
}

}  // namespace

// ---------------------------------------------------------------------------
// Background

// Areas without content of their own draw nothing.
void TPRTArea::Render(TPRTRenderer*) {}

void TPRTArea::DrawBackground(TPRTRenderer* renderer)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    if (driver == nullptr)
        return;
    const std::string& color = backgroundColor;
    if (!color.empty() && (color[0] == 'R' || color[0] == 'G')) {
        if (color[0] == 'R') {
            if (color.size() >= 4)
                driver->setfillcolor(static_cast<uint8_t>(color[1]), static_cast<uint8_t>(color[2]),
                                     static_cast<uint8_t>(color[3]));
            else
                driver->setfillcolor(0, 0, 0);
        } else {
            driver->setfillcolorgray(color.size() >= 2 ? static_cast<uint8_t>(color[1]) : 0);
        }
        renderer->FillRect(x, y, width, height);
    }

    const TPRTAreaExtras& extras = Extras();
    const TPRTBackgroundImage& backgroundImage = extras.backgroundImage;
    if (!backgroundImage.name.empty()) {
        if (extras.backgroundSuppress == 1)
            driver->setprintignore(true);
        driver->drawbitmap(x, y, width, height, backgroundImage.partition, backgroundImage.language,
                           backgroundImage.name, 2, 0);
        if (document != nullptr)
            document->RecordImageUse(backgroundImage.name, backgroundImage.language, backgroundImage.partition);
        if (extras.backgroundSuppress == 1)
            driver->setprintignore(false);
    }

    const TPRTHatchFill& fill = extras.fill;
    if (fill.style == 2 && !fill.lineColor.empty()) {
        renderer->SetLineColorCode(fill.lineColor);
        if (fill.lineWidth >= 1 && fill.lineSpacing >= 1) {
            const int64_t bottom = static_cast<int64_t>(y) + height;
            const int32_t right = sat_add(x, width);
            int64_t lines = 0;
            for (int64_t lineY = y; lineY < bottom && lines < kMaxHatchLines; lineY += fill.lineSpacing, ++lines)
                renderer->DrawLine(x, static_cast<int>(lineY), right, static_cast<int>(lineY), fill.lineWidth);
        }
    }
}

void TPRTListArea::DrawBackground(TPRTRenderer*) {}
void TPRTListItemArea::DrawBackground(TPRTRenderer*) {}

void TPRTInlineTableCellArea::DrawBackground(TPRTRenderer* renderer)
{
    // Cells of an inline table keep x relative to their row and no y of
    // their own: the background goes to the row's x and the pen's y.
    const int32_t savedX = x;
    const int32_t savedY = y;
    if (parent != nullptr)
        x = sat_add(x, parent->x);
    y = pen_y(document);
    TPRTArea::DrawBackground(renderer);
    x = savedX;
    y = savedY;
}

// ---------------------------------------------------------------------------
// Containers

void TPRTGroupArea::Render(TPRTRenderer* renderer)
{
    const int savedX = pen_x(document);
    const int savedY = pen_y(document);
    y = savedY;
    if (height > 0)
        DrawBackground(renderer);
    render_children(*this, renderer);
    if (height > 0)
        DrawBorder(renderer);
    // The next block starts below the group, whatever its children did.
    set_pen(document, savedX, sat_add(savedY, height));
}

void TPRTRegionArea::Render(TPRTRenderer* renderer)
{
    if (renderer != nullptr) {
        const PenGuard pen(document);
        set_pen(document, x, y);
        render_children(*this, renderer);
    }
    DrawDebugFrame(renderer);
}

namespace {

// Rows of tables and inline tables: background, then each cell at the row's
// top with background, content and border.
void render_row(TPRTTableRowArea& row, TPRTRenderer* renderer, int32_t rowTop)
{
    TPRTDocument* document = row.document;
    row.y = rowTop;
    row.DrawBackground(renderer);
    for (int i = 0; i < row.ChildCount(); ++i) {
        TPRTArea* cell = row.Child(i);
        if (cell == nullptr)
            continue;
        set_pen(document, cell->x, rowTop);
        // Cells of an inline table keep x relative to their row; their
        // border goes where their background went.
        const bool inlineCell = cell->kind == areaInlineTableCell;
        if (!inlineCell)
            cell->y = rowTop;
        cell->DrawBackground(renderer);
        cell->Render(renderer);
        cell->DrawBorderAt(renderer, inlineCell ? sat_add(row.x, cell->x) : cell->x, rowTop);
    }
}

}  // namespace

void TPRTTableRowArea::Render(TPRTRenderer* renderer)
{
    const int32_t top = pen_y(document);
    const int32_t startX = pen_x(document);
    render_row(*this, renderer, top);
    set_pen(document, startX, sat_add(top, height));
}

void TPRTInlineTableRowArea::Render(TPRTRenderer* renderer)
{
    const PenGuard pen(document);
    render_row(*this, renderer, sat_add(pen.Y(), y));
}

void TPRTInlineTableArea::Render(TPRTRenderer* renderer)
{
    const PenGuard pen(document);
    set_pen(document, pen.X(), sat_add(pen.Y(), y));
    render_children(*this, renderer);
}

void TPRTListArea::Render(TPRTRenderer* renderer)
{
    // Like every other child of a paragraph, a list starts at its own y below
    // the paragraph's pen; without it the list would overprint the first line.
    const PenGuard pen(document);
    const int32_t top = sat_add(pen.Y(), y);
    for (int i = 0; i < ChildCount(); ++i) {
        TPRTArea* child = Child(i);
        if (child == nullptr)
            continue;
        set_pen(document, child->x, sat_add(sat_add(top, child->y), baselineOffset));
        child->Render(renderer);
    }
}

void TPRTListItemArea::Render(TPRTRenderer* renderer)
{
    const PenGuard pen(document);
    for (int i = 0; i < ChildCount(); ++i) {
        TPRTArea* child = Child(i);
        if (child == nullptr)
            continue;
        set_pen(document, x, sat_add(sat_add(pen.Y(), child->y), baselineOffset));
        child->Render(renderer);
    }
}

void TPRTTableCellArea::Render(TPRTRenderer* renderer) { render_children(*this, renderer); }

void TPRTListItemBulletArea::Render(TPRTRenderer* renderer)
{
    if (TPRTArea* line = FirstChild())
        line->Render(renderer);
}

void TPRTLineArea::Render(TPRTRenderer* renderer)
{
    const PenGuard pen(document);
    const int32_t baseline = sat_add(sat_add(pen.Y(), y), baselineOffset);
    for (int i = 0; i < ChildCount(); ++i) {
        TPRTArea* child = Child(i);
        if (child == nullptr)
            continue;
        set_pen(document, pen.X(), baseline);
        child->y = baseline;
        child->Render(renderer);
    }
    // Leaders fill the free space beside the text (tables of contents).
    const int32_t pattern = (parent != nullptr ? parent : this)->Extras().fill.horizontalPattern;
    if (renderer != nullptr && pattern != 0) {
        if (leftFreeSpace > 0)
            renderer->DrawLeader(sat_sub(x, leftFreeSpace), baseline, leftFreeSpace, height, pattern, 0);
        if (rightFreeSpace > 0)
            renderer->DrawLeader(sat_add(x, width), baseline, rightFreeSpace, height, pattern, 1);
    }
}

// ---------------------------------------------------------------------------
// Leaves

void TPRTImageArea::Render(TPRTRenderer* renderer)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    const int32_t top = sat_add(pen_y(document), y);
    if (driver != nullptr)
        driver->drawbitmap(x, top, width, height, partition, language, imageName, compression, quality);
    // The border goes round the picture where it was drawn.
    DrawBorderAt(renderer, x, top);
    if (document != nullptr && driver != nullptr)
        document->RecordImageUse(imageName, language, partition);
}

void TPRTQueueArea::Render(TPRTRenderer*)
{
    if (queueObject == nullptr || document == nullptr)
        return;
    TPRTPageArea* page = document->CurrentPage();
    if (page == nullptr)
        return;
    queueObject->AddRef();
    page->queueObjects.push_back(queueObject);
}

void TPRTPageControl::Render(TPRTRenderer* renderer)
{
    if (renderer == nullptr)
        return;
    if (!paperBin.empty())
        renderer->SetProperty("paperbin", paperBin);
    if (!nextPaperBin.empty())
        renderer->SetProperty("nextpaperbin", nextPaperBin);
}

void TPRTPageFormatArea::Render(TPRTRenderer* renderer)
{
    if (renderer != nullptr)
        renderer->SetCropHeight(height);
}

void TPRTText::Render(TPRTRenderer* renderer)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    if (driver == nullptr)
        return;
    const int32_t drawX = sat_add(parent != nullptr ? parent->x : 0, x);
    driver->setvarcolor(font.variableText != 0);
    if (!(text.length() == 1 && text.charAt(0) == u' ')) {
        areadraw::set_driver_font(renderer, font);
        if (baseFont != nullptr)
            driver->setbasefont(baseFont, font.size);
        areadraw::set_text_color(driver, font.color);
        const TPRTShapedRun& shaping = Shaping();
        if (shaped != 0 && renderer->HasCapability()) {
            renderer->DrawGlyphText(drawX, y, text, shaping.glyphs, shaping.charIndices, shaping.positions);
        } else if (shaped != 0) {
            if (rightToLeft != 0) {
                if (!shaping.textBefore.isEmpty())
                    driver->setcontexttext(false, shaping.textBefore);
                if (!shaping.textAfter.isEmpty())
                    driver->setcontexttext(true, shaping.textAfter);
            }
            renderer->DrawShapedText(drawX, y, rightToLeft, text);
        } else {
            renderer->DrawText(drawX, y, text);
        }
    }
    if (font.underline != 0 && underlineLength != 0) {
        const int32_t lineY = sat_add(y, areadraw::underline_offset(font.size));
        renderer->DrawLine(drawX, lineY, sat_add(drawX, underlineLength), lineY, areadraw::underline_width(font.size));
    }
}

void TPRTPageFuncText::Render(TPRTRenderer* renderer)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    if (driver == nullptr)
        return;
    areadraw::set_driver_font(renderer, font);
    areadraw::set_text_color(driver, font.color);
    driver->setvarcolor(true);
    // Right-aligned in its box, so growing numbers keep their right edge.
    renderer->DrawText(sat_sub(sat_add(x, width), renderer->TextWidth(text)), y, text);
    driver->setvarcolor(false);
}

void TPRTDelayedText::Render(TPRTRenderer*)
{
    TPRTPageArea* page = document != nullptr ? document->CurrentPage() : nullptr;
    if (page == nullptr)
        return;
    auto* total = new TPRTPageFuncText(nullptr, document);
    total->font = font;
    total->x = sat_add(parent != nullptr ? parent->x : 0, x);
    total->y = y;
    total->baselineOffset = 0;
    total->width = width;
    // The page holds the one reference; pagination fills in the count.
    page->pageTotalTexts.push_back(total);
}
