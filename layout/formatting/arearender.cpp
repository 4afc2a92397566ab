// Drawing of areas, part two: borders and debug frames of every area, and
// the content of paragraphs, fields, AREA boxes (turned by their
// orientation), inline paragraphs, SVG pictures, vertical spaces and
// spaces; named areas register where they were drawn.
#include <string>

#include "core/affinematrix.h"
#include "drivers/outputdriver.h"
#include "formatting/area.h"
#include "formatting/areadraw.h"
#include "formatting/document.h"
#include "formatting/fosvg.h"
#include "formatting/renderer.h"
#include "formatting/xmltree.h"

using areadraw::driver_of;

namespace {

// The pen is the document's current drawing position. Without a document it reads as 0 and set_pen
// does nothing, so areas can still be drawn from the origin.
int pen_x(const TPRTDocument* document) { return document != nullptr ? document->PenX() : 0; }
int pen_y(const TPRTDocument* document) { return document != nullptr ? document->PenY() : 0; }

void set_pen(TPRTDocument* document, int x, int y)
{
    if (document != nullptr)
        document->SetPen(x, y);
}

// Reports the area's x and y as they stand at the call, so callers that place the area while
// drawing must set its position first.
void register_layout_info(TPRTArea& area)
{
    const std::string& fieldName = area.Extras().fieldName;
    if (fieldName.empty() || area.document == nullptr)
        return;
    area.document->RegisterLayoutInfo(fieldName, area.x, area.y, area.width, area.height, area.ContentHeight());
}

// Debug overlay: a gray outline between the driver's suppress-output brackets.
void draw_debug_rect(TPRTRenderer* renderer, int x, int y, int width, int height, int lineWidth)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    if (driver == nullptr)
        return;
    driver->setdrawmode(true);
    driver->setstrokecolor(128, 128, 128);
    renderer->DrawRect(x, y, width, height, lineWidth);
    // The stroke colour goes back to gray 0 so that later lines don't inherit the debug gray.
    driver->setstrokecolorgray(0);
    driver->setdrawmode(false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Line colours, borders, frames, external objects

void TPRTArea::SetLineColorCode(TPRTRenderer* renderer, const std::string& code)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    if (driver == nullptr)
        return;
    // 'R' needs three bytes after it and turns black when shorter; 'G' takes one byte, or 0
    // without it; other codes and the empty one give gray 0. The casts to uint8_t keep bytes of
    // 128 and above from turning negative where char is signed.
    if (!code.empty() && code[0] == 'R') {
        if (code.size() >= 4)
            driver->setstrokecolor(static_cast<uint8_t>(code[1]), static_cast<uint8_t>(code[2]),
                                   static_cast<uint8_t>(code[3]));
        else
            driver->setstrokecolor(0, 0, 0);
    } else if (!code.empty() && code[0] == 'G') {
        driver->setstrokecolorgray(code.size() >= 2 ? static_cast<uint8_t>(code[1]) : 0);
    } else {
        driver->setstrokecolorgray(0);
    }
}

// The position is passed in because not every area's y is its place on the page: the SVG area
// draws at the pen plus y, while DrawBorder passes x and y unchanged.
void TPRTArea::DrawBorderAt(TPRTRenderer* renderer, int atX, int atY)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    if (driver == nullptr)
        return;
    const TPRTSides& w = borderWidths;
    const int32_t right = sat_add(atX, width);
    const int32_t bottom = sat_add(atY, height);
    // One rectangle is enough when all four widths are equal and positive and the colours match.
    // Widths of 500 on each side but a different top colour go to the branch below, where each
    // side is drawn alone and a side of width 0 is left out.
    if (w.left > 0 && w.top == w.left && w.right == w.left && w.bottom == w.left && borderColors.AllEqual()) {
        SetLineColorCode(renderer, borderColors.left);
        renderer->DrawRect(atX, atY, width, height, w.left);
    } else {
        if (w.left > 0) {
            SetLineColorCode(renderer, borderColors.left);
            renderer->DrawLine(atX, atY, atX, bottom, w.left);
        }
        if (w.top > 0) {
            SetLineColorCode(renderer, borderColors.top);
            renderer->DrawLine(atX, atY, right, atY, w.top);
        }
        if (w.right > 0) {
            SetLineColorCode(renderer, borderColors.right);
            renderer->DrawLine(right, atY, right, bottom, w.right);
        }
        if (w.bottom > 0) {
            SetLineColorCode(renderer, borderColors.bottom);
            renderer->DrawLine(atX, bottom, right, bottom, w.bottom);
        }
    }
    driver->setstrokecolorgray(0);
}

void TPRTArea::DrawBorder(TPRTRenderer* renderer) { DrawBorderAt(renderer, x, y); }

// Lengths are in millipoints, so the frame line is 0.1 point wide.
void TPRTArea::DrawDebugFrame(TPRTRenderer* renderer) { draw_debug_rect(renderer, x, y, width, height, 100); }

void TPRTText::DrawDebugFrame(TPRTRenderer* renderer)
{
    // A text's x counts from its parent and its frame extends upward from y: with the parent at
    // 72000, x 6000, y 100000 and height 9432, the frame starts at 78000, 90568.
    draw_debug_rect(renderer, sat_add(parent != nullptr ? parent->x : 0, x), sat_sub(y, height), width, height, 25);
}

void TPRTLineArea::DrawDebugFrame(TPRTRenderer* renderer)
{
    // A line's x is used as it is, but its y is an offset from the pen, so the pen must still be
    // at the top of the enclosing block.
    draw_debug_rect(renderer, x, sat_add(pen_y(document), y), width, height, 25);
}

void TPRTInlineTableArea::DrawDebugFrame(TPRTRenderer* renderer)
{
    draw_debug_rect(renderer, sat_add(pen_x(document), x), sat_add(pen_y(document), y), width, height, 25);
}

void TPRTInlineTableCellArea::DrawDebugFrame(TPRTRenderer* renderer)
{
    // The cell's x counts from its parent, and the top comes from the pen alone; the cell's own y
    // plays no part.
    const int32_t frameX = sat_add(x, parent != nullptr ? parent->x : 0);
    draw_debug_rect(renderer, frameX, pen_y(document), width, height, 100);
}

void TPRTArea::EmitEmbeddedObject(TPRTRenderer* renderer)
{
    const std::string& objectName = Extras().objectName;
    if (renderer != nullptr && !objectName.empty())
        renderer->DrawEmbeddedObject(x, y, width, height, objectName);
}

// ---------------------------------------------------------------------------
// Paragraphs and fields

namespace {

// Background, truncation clip, children, border and fill mark of a
// paragraph whose y is set; moves the pen below it.
void draw_paragraph_body(TPRTArea& area, TPRTRenderer* renderer, int savedX, int savedY, bool embedded)
{
    // The renderer must not be null here; both callers test it. The pen must already be at the
    // area's top, since children may place themselves from it.
    TPRTOutputDriver* driver = driver_of(renderer);
    const bool truncate = area.paragraph.wrapOption == 1;
    // An area of zero or negative height gets no background, clip or border, yet its children are
    // still rendered.
    if (area.height > 0) {
        area.DrawBackground(renderer);
        if (truncate)
            renderer->ClipRect(area.x, area.y, area.width, area.height);
    }
    for (int i = 0; i < area.ChildCount(); ++i)
        if (TPRTArea* child = area.Child(i))
            child->Render(renderer);
    if (area.height > 0) {
        // The clip ends before the border is drawn; otherwise the outer half of border lines lying
        // on the area's edge would be cut off.
        if (truncate && driver != nullptr)
            driver->resetclip();
        area.DrawBorder(renderer);
        if (embedded)
            area.EmitEmbeddedObject(renderer);
    }
    const int32_t pattern = area.Extras().fill.verticalPattern;
    if (pattern != 0) {
        // The mark covers the room left below the content, between the side insets. With the top
        // at 100000, height 20000, content 14000 and a bottom inset of 3000, it starts at 111000
        // and is 6000 high.
        const int32_t content = area.ContentHeight();
        if (area.height > content) {
            const TPRTSides& insets = area.insets;
            renderer->DrawFillMark(sat_add(savedX, insets.left), sat_sub(sat_add(savedY, content), insets.bottom),
                                   sat_sub(sat_sub(area.width, insets.left), insets.right),
                                   sat_sub(area.height, content), pattern);
        }
    }
    // Computed from the saved position, so pen moves made by the children have no effect on where
    // the next block starts.
    set_pen(area.document, savedX, sat_add(savedY, area.height));
}

}  // namespace

void TPRTParagraphArea::Render(TPRTRenderer* renderer)
{
    if (renderer != nullptr) {
        const int savedX = pen_x(document);
        const int savedY = pen_y(document);
        // The pen decides where a paragraph goes, replacing the y it had before. Without a
        // renderer both y and the pen stay as they are, though the layout info is still
        // registered.
        y = savedY;
        // Suppressed and hidden paragraphs take no room on the page either.
        if (paragraph.renderType == 0)
            draw_paragraph_body(*this, renderer, savedX, savedY, true);
    }
    register_layout_info(*this);
}

void TPRTFieldArea::Render(TPRTRenderer* renderer)
{
    // Unlike a paragraph, a field keeps its layout offset: y is added to the pen, and the sum
    // replaces it as the place on the page.
    y = sat_add(y, pen_y(document));
    // Done before the renderer is tested, so the node learns its position even when nothing is
    // drawn. The page number is 0 without a document.
    if (fieldNode != nullptr)
        fieldNode->SetLayoutResult(x, y, width, height, document != nullptr ? document->CurrentPageNumber() : 0);
    if (renderer == nullptr)
        return;
    const int savedX = pen_x(document);
    // The body's children are placed from the pen, which therefore has to move down to the field's
    // own top first.
    set_pen(document, savedX, y);
    draw_paragraph_body(*this, renderer, savedX, y, false);
}

void TPRTInlineParaArea::Render(TPRTRenderer* renderer)
{
    const int savedX = pen_x(document);
    const int savedY = pen_y(document);
    const int32_t top = sat_add(savedY, y);
    // Both the pen and the child's y get the new top, so a child that reads either one lands in
    // the same place: a pen at 50000 and y 2000 give 52000. The pen is put back at the end, as
    // inline content must not move the flow around it. Nothing is drawn unless there is exactly
    // one child.
    set_pen(document, savedX, top);
    if (ChildCount() == 1) {
        TPRTArea* child = Child(0);
        child->y = top;
        child->Render(renderer);
    }
    register_layout_info(*this);
    set_pen(document, savedX, savedY);
}

// ---------------------------------------------------------------------------
// AREA boxes

void TPRTAreaArea::Render(TPRTRenderer* renderer)
{
    // The box sits where its layout put it; what follows it continues from there.
    if (renderer != nullptr)
        set_pen(document, x, y);
    // Kept in one flag so that each BeginRotation has its EndRotation. Background, children,
    // embedded object, border and debug frame all lie between the two and turn together about x,
    // y.
    const bool rotated = renderer != nullptr && paragraph.orientation != 0;
    if (rotated)
        renderer->BeginRotation(x, y, paragraph.orientation);
    DrawBackground(renderer);
    for (int i = 0; i < ChildCount(); ++i)
        if (TPRTArea* child = Child(i))
            child->Render(renderer);
    EmitEmbeddedObject(renderer);
    DrawBorder(renderer);
    DrawDebugFrame(renderer);
    if (rotated)
        renderer->EndRotation();
    register_layout_info(*this);
}

// ---------------------------------------------------------------------------
// SVG pictures

void TPRTSVGArea::Render(TPRTRenderer* renderer)
{
    TPRTOutputDriver* driver = driver_of(renderer);
    if (driver == nullptr)
        return;
    // The pen and the document's variable-text flag are saved here and put back at the end, so
    // drawing the picture leaves the state of the surrounding flow as it was.
    const int savedX = pen_x(document);
    const int savedY = pen_y(document);
    const bool savedVariable = document != nullptr && document->InVariableText();
    driver->setvarcolor(false);

    const int32_t top = sat_add(savedY, y);
    renderer->ClipRect(x, top, width, height);
    if (picture != nullptr) {
        TAffineMatrix transform;
        // The picture's matrix works in points while areas use millipoints: x 72000 becomes 72.
        transform.Translate(x / 1000.0, top / 1000.0);
        // The picture gets a matrix of its own, so a rotation in force has to be built into it,
        // both the angle and the offset of the turned origin. Full turns such as 360 need nothing.
        if (renderer->RotationDegrees() % 360 != 0) {
            const TAffineMatrix& turn = renderer->RotationTransform();
            transform.Rotate(renderer->RotationDegrees());
            transform.Translate(turn.e / 1000.0, turn.f / 1000.0);
        }
        picture->SetTransform(transform);
        picture->Render(*renderer);
    }
    driver->resetclip();
    // y is still relative to the pen, so the border needs the computed top. It follows the clip
    // reset to be drawn at full width.
    DrawBorderAt(renderer, x, top);

    set_pen(document, savedX, savedY);
    if (document != nullptr)
        document->SetVariableText(savedVariable);
}

// ---------------------------------------------------------------------------
// Vertical spaces and spaces

void TPRTVertSpace::Render(TPRTRenderer* renderer)
{
    const int32_t markerX = sat_sub(x, 5000);
    const int32_t penY = pen_y(document);
    y = penY;
    int32_t spaceTop = penY;
    int32_t spaceBottom = sat_add(penY, height);
    // The mode picks where the space starts: the parent's top (1), the page origin (2) or the pen.
    // With the pen at 100000, height 20000 and the parent at 40000, the space ends at 60000, 20000
    // or 120000 respectively, so the pen can also move up.
    if (positionMode == 1) {
        spaceTop = parent != nullptr ? parent->y : 0;
        spaceBottom = sat_add(spaceTop, height);
    } else if (positionMode == 2) {
        spaceTop = 0;
        spaceBottom = height;
    }
    // Any other mode counts as relative to the pen (mode 0).
    if (document != nullptr)
        document->SetPenY(spaceBottom);

    if (TPRTOutputDriver* driver = driver_of(renderer)) {
        driver->setdrawmode(true);
        driver->setstrokecolorgray(0);
        renderer->DrawLine(markerX, spaceTop, markerX, spaceBottom, 100);
        renderer->DrawLine(sat_sub(markerX, 2000), spaceTop, sat_add(markerX, 2000), spaceTop, 100);
        renderer->DrawLine(sat_sub(markerX, 2000), spaceBottom, sat_add(markerX, 2000), spaceBottom, 100);
        driver->setstrokecolorgray(0);
        driver->setdrawmode(false);
    }
    if (const std::string& fieldName = Extras().fieldName; !fieldName.empty() && document != nullptr)
        document->RegisterLayoutInfo(fieldName, markerX, spaceTop, width, height, ContentHeight());
    // From here on height is the distance the pen moved, not the size given; it is negative when
    // the space ends above the old pen. The layout info above must be registered first, as it
    // reports the given height.
    height = sat_sub(spaceBottom, y);
}

void TPRTSpace::Render(TPRTRenderer* renderer)
{
    if (renderer == nullptr || font.underline == 0)
        return;
    // Underlines run on across the spaces between words.
    const int32_t startX = sat_add(parent != nullptr ? parent->x : 0, x);
    // y is the baseline here, and offset and width follow from the font size, so the line meets
    // the underline of a neighbouring text of the same size and baseline.
    const int32_t lineY = sat_add(y, areadraw::underline_offset(font.size));
    renderer->DrawLine(startX, lineY, sat_add(startX, width), lineY, areadraw::underline_width(font.size));
}
