// The layout of formatting objects into areas: groups, text-at objects,
// regions, AREA objects, paragraphs and fields, inline paragraphs, images,
// delayed objects, page functions, page controls and texts.
#include "formatting/folayout.h"

#include <algorithm>
#include <cmath>

#include "core/uwstring.h"
#include "drivers/drvimage.h"
#include "drivers/graphicsstate.h"
#include "formatting/area.h"
#include "formatting/areadoc.h"
#include "formatting/foobj.h"
#include "formatting/imagemanager.h"
#include "formatting/linebuild.h"
#include "formatting/paragraph.h"
#include "formatting/renderer.h"

namespace {

// One counter for the whole nest of running layout calls, whatever object or document they belong
// to. Only TLayoutDepthGuard changes it.
int g_layoutDepth = 0;

bool is_text_kind(const TPRTFOObj* object) { return object != nullptr && object->kind == foText; }

// The image's pixel size from the image store's driver picture (made and
// cached on first request); false when there is no picture.
bool image_pixel_size(const std::string& partition, const std::string& language, const std::string& name, int& w,
                      int& h)
{
    TDRV_Image* picture = image_manager().GetImage(partition, language, name, "LYT", "jpg,jpeg,bmp,png,tif,tiff,eps");
    // A miss leaves w and h untouched, so callers set them to 0 beforehand.
    if (picture == nullptr)
        return false;
    w = picture->GetWidth();
    h = picture->GetHeight();
    return true;
}

// The paragraph area for a paragraph or field child of a group or text-at.
TPRTArea* make_paragraph_area(TPRTArea* target, TPRTFOObj* child)
{
    // A field's area needs the field node as well; other kinds get a plain paragraph area. The new
    // area receives its parent in the constructor and is not deleted here.
    if (child->kind == foField)
        return new TPRTFieldArea(target, target->document, child->GetFieldNode());
    return new TPRTParagraphArea(target, target->document);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces

TLayoutDepthGuard::TLayoutDepthGuard(int limit) { m_ok = ++g_layoutDepth <= limit; }
// Counts down even when the guard was refused, because the constructor counted up in that case
// too; skipping it would leave the depth too high for later layouts.
TLayoutDepthGuard::~TLayoutDepthGuard() { --g_layoutDepth; }

// Replaces the area's whole paragraph settings, so anything set in them beforehand, such as a line
// height, is lost. Width, height, fill and breaks are not part of the copy and are set by the
// callers.
void layout_box_copy(TPRTArea* area, const TPRTFOObj* object)
{
    area->paragraph = object->paragraph;
    area->insets = object->margins;
    area->borderWidths = object->borderWidths;
    area->borderColors = object->borderColors;
    area->backgroundColor = object->backgroundColor;
}

// Kept apart from the box copy because groups pass the breaks of rows and paragraphs on only from
// version 3.0.
void layout_break_copy(TPRTArea* area, const TPRTFOObj* object) { area->breaks = object->breaks; }

bool is_line_feed_text(const TPRTFOObj* object)
{
    // Rules out null and other kinds before the cast below. Only a text of exactly one line feed
    // counts; two line feeds do not.
    if (!is_text_kind(object))
        return false;
    const uwstring& text = static_cast<const TPRTFOText*>(object)->text;
    return text.length() == 1 && text[0] == u'\n';
}

// Answers the index at which the caller goes on. It must lie past the given index, or the loop in
// layout_automatic_children would not end.
int layout_text_run(TPRTFOObj* container, int index, TPRTArea* area)
{
    // The texts of a run go to the paragraph layout of complex scripts when
    // one needs shaping; otherwise each is laid out in turn.
    return layout_paragraph_texts(container, index, area);
}

// ---------------------------------------------------------------------------
// Groups and text-at objects

int TPRTFOGroup::Layout(TPRTArea* area)
{
    // Limits nesting: past the limit the group lays out nothing and still answers 0.
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    const bool versioned = areadoc::version(document) >= 3.0;
    // Starts from zero so that a repeated layout does not keep old values; the loop then raises
    // both to the largest of the children. Paragraphs with 2 and 3 orphans give the group 3.
    breaks.orphans = 0;
    breaks.widows = 0;
    area->lineCount = 0;
    area->protectedFlag = protectedFlag;
    // The area that loose children, such as plain text, are laid into. While it is null, before
    // the first block, such children are passed over.
    TPRTArea* lastMade = nullptr;
    for (TPRTFOObj* child : children) {
        if (child == nullptr)
            continue;
        TPRTArea* made = nullptr;
        switch (child->kind) {
        case foTableRow: {
            made = new TPRTTableRowArea(area, area->document);
            // A row area takes over only the line height here, not margins, borders or background.
            made->paragraph.lineHeight = child->paragraph.lineHeight;
            if (versioned) {
                layout_break_copy(made, child);
                breaks.orphans = std::max(breaks.orphans, child->breaks.orphans);
                breaks.widows = std::max(breaks.widows, child->breaks.widows);
            }
            break;
        }
        case foParagraph:
        case foField:
            made = make_paragraph_area(area, child);
            layout_box_copy(made, child);
            made->SetFill(child->fill);
            if (versioned)
                layout_break_copy(made, child);
            // Paragraphs and fields raise the group's values at every version, rows only from 3.0.
            breaks.orphans = std::max(breaks.orphans, child->breaks.orphans);
            breaks.widows = std::max(breaks.widows, child->breaks.widows);
            break;
        case foImage:
            // The image gets a paragraph area of its own to carry its box and breaks;
            // TPRTFOImage::Layout then puts the image area inside it. The breaks are copied at
            // every version but do not raise the group's.
            made = new TPRTParagraphArea(area, area->document);
            made->width = child->width;
            layout_box_copy(made, child);
            layout_break_copy(made, child);
            break;
        case foQueue: made = new TPRTQueueArea(area, area->document, std::string()); break;
        case foVertSpace: made = new TPRTVertSpace(area, area->document); break;
        // The area kind matters: TPRTFODelayed::Layout does nothing in an area of another kind.
        case foDelayed: made = new TPRTDelayedLayout(area, area->document); break;
        case foSVGImage:
            made = new TPRTSVGArea(area, area->document);
            made->width = child->width;
            made->height = child->height;
            layout_box_copy(made, child);
            layout_break_copy(made, child);
            break;
        default: break;
        }
        if (made != nullptr) {
            // The layout has to run before the next line, since it is what fills in the line
            // count.
            child->Layout(made);
            area->lineCount += made->lineCount;
            lastMade = made;
        } else if (lastMade != nullptr) {
            // Loose content joins the area of the nearest earlier block.
            child->Layout(lastMade);
            area->lineCount += lastMade->lineCount;
        }
    }
    return 0;
}

int TPRTFOTextAt::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    // Only an AREA area is placed by the text-at object; an area of another kind keeps its
    // position and orientation.
    if (area->kind == areaAreaArea) {
        if (positionMode == foPosAbsolute) {
            area->x = left;
            area->y = top;
        } else {
            // Both relative modes start from the pen here. With the pen at 1000 and left at 500
            // the area begins at 1500.
            area->x = sat_add(areadoc::pen_x(document), left);
            area->y = sat_add(areadoc::pen_y(document), top);
        }
        area->paragraph.orientation = paragraph.orientation;
    }
    TPRTArea* lastMade = nullptr;
    for (TPRTFOObj* child : children) {
        if (child == nullptr)
            continue;
        TPRTArea* made = nullptr;
        switch (child->kind) {
        case foTableRow: made = new TPRTTableRowArea(area, area->document); break;
        case foParagraph:
        case foField:
            made = make_paragraph_area(area, child);
            layout_box_copy(made, child);
            breaks.orphans = std::max(breaks.orphans, child->breaks.orphans);
            breaks.widows = std::max(breaks.widows, child->breaks.widows);
            break;
        // Text gets a paragraph area of its own here, whereas in a group it joins the block before
        // it.
        case foText: made = new TPRTParagraphArea(area, area->document); break;
        case foQueue: made = new TPRTQueueArea(area, area->document, std::string()); break;
        case foVertSpace: made = new TPRTVertSpace(area, area->document); break;
        case foDelayed: made = new TPRTDelayedLayout(area, area->document); break;
        default: break;
        }
        if (made != nullptr) {
            child->Layout(made);
            area->lineCount += made->lineCount;
            lastMade = made;
        } else if (lastMade != nullptr) {
            child->Layout(lastMade);
            area->lineCount += lastMade->lineCount;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Regions and AREA objects

int TPRTFORegion::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    for (TPRTFOObj* child : children) {
        if (child == nullptr)
            continue;
        TPRTArea* made = nullptr;
        // Rows, fields and paragraphs get their own area and the rest goes straight into the
        // region's. No box is copied, because a paragraph does that itself in BeginLayout.
        if (child->kind == foTableRow)
            made = new TPRTTableRowArea(area, area->document);
        else if (child->kind == foField)
            made = new TPRTFieldArea(area, area->document, child->GetFieldNode());
        else if (child->kind == foParagraph)
            made = new TPRTParagraphArea(area, area->document);
        child->Layout(made != nullptr ? made : area);
    }
    return 0;
}

int TPRTFOArea::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    TPRTAreaExtras& extras = area->EditExtras();
    extras.name = name;
    extras.objectName = objectId;
    area->width = width;
    area->height = height;
    extras.backgroundImage = TPRTBackgroundImage{backgroundImage, backgroundPartition, backgroundLanguage,
                                                 backgroundResolution};
    extras.backgroundScale = backgroundScale;
    extras.backgroundSuppress = backgroundPrintingOff;
    area->paragraph.orientation = paragraph.orientation;
    // The box of the object, as the element calls give it to their area: an
    // AREA of report markup reaches its area only through here.
    area->paragraph.alignment = paragraph.alignment;
    area->insets = margins;
    area->borderWidths = borderWidths;
    area->borderColors = borderColors;
    area->backgroundColor = backgroundColor;

    const TPRTArea* container = area->parent;
    // Finds the nearest enclosing region or AREA. The search starts at the parent, so the area
    // cannot find itself, and it may end with null.
    while (container != nullptr && container->kind != areaRegion && container->kind != areaAreaArea)
        container = container->parent;
    if (positionMode == foPosAbsolute) {
        area->x = left;
        area->y = top;
        const TPRTArea* page = areadoc::current_page(document);
        if (page != nullptr) {
            // A width of 0 means up to the page's right edge: on a page 210000 wide, left 20000
            // gives 190000. The height works the same way downwards.
            if (area->width == 0)
                area->width = sat_sub(page->width, left);
            if (area->height == 0)
                area->height = sat_sub(page->height, top);
        }
    } else {
        // Plain relative starts from the pen; the remaining mode starts from the container's
        // corner, or from 0 when there is no container.
        if (positionMode == foPosRelative) {
            area->x = sat_add(areadoc::pen_x(document), left);
            area->y = sat_add(areadoc::pen_y(document), top);
        } else {
            area->x = sat_add(container != nullptr ? container->x : 0, left);
            area->y = sat_add(container != nullptr ? container->y : 0, top);
        }
        if (container != nullptr) {
            // A size of 0 reaches to the container's far edge. With the container at 10000 and
            // 100000 wide, an area at 15000 becomes 95000 wide. The cast keeps the sum from
            // overflowing an int.
            if (area->width == 0)
                area->width = sat_sub(static_cast<int64_t>(container->x) + container->width, area->x);
            if (area->height == 0)
                area->height = sat_sub(static_cast<int64_t>(container->y) + container->height, area->y);
        }
    }
    if (!backgroundImage.empty()) {
        // Makes and caches the driver picture of the background.
        int w = 0, h = 0;
        image_pixel_size(backgroundPartition, backgroundLanguage, backgroundImage, w, h);
    }

    for (TPRTFOObj* child : children) {
        if (child == nullptr)
            continue;
        TPRTArea* made = nullptr;
        switch (child->kind) {
        case foTableRow:
            made = new TPRTTableRowArea(area, area->document);
            made->paragraph.lineHeight = child->paragraph.lineHeight;
            break;
        // A queue makes no area of its own here; its content goes directly into the AREA's area.
        case foQueue: made = area; break;
        case foVertSpace: made = new TPRTVertSpace(area, area->document); break;
        case foDelayed: made = new TPRTDelayedLayout(area, area->document); break;
        case foField:
        case foParagraph:
        default:
            // Other kinds, text and images included, are wrapped in a paragraph area. So made is
            // set in every case and needs no null test below.
            made = make_paragraph_area(area, child);
            layout_box_copy(made, child);
            break;
        }
        child->Layout(made);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Paragraphs and fields

namespace {

// The children of a paragraph with a fixed or given height.
void layout_fixed_children(TPRTFOObj* paragraph, TPRTArea* area)
{
    const int count = paragraph->children.Count();
    // Empty slots are left out of this count, so that a line feed beside nothing but empty slots
    // still counts as the paragraph's only content.
    int nonNull = 0;
    for (TPRTFOObj* child : paragraph->children)
        nonNull += child != nullptr ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        TPRTFOObj* child = paragraph->children[i];
        if (child == nullptr)
            continue;
        if (child->kind == foTable) {
            auto* table = new TPRTInlineTableArea(area, area->document);
            table->availableWidth = area->width;
            table->paragraph.lineHeight = child->paragraph.lineHeight;
            child->Layout(table);
        } else if (child->kind == foField) {
            child->Layout(new TPRTFieldArea(area, area->document, child->GetFieldNode()));
        } else if (i == count - 1 && nonNull > 1 && is_line_feed_text(child)) {
            // A closing line feed would only add an empty line.
        } else {
            child->Layout(area);
        }
    }
}

void layout_automatic_children(TPRTFOObj* paragraph, TPRTArea* area)
{
    // Text is handed over in runs only above version 5.0; at 5.0 itself each text is still laid
    // out alone.
    const bool gather = areadoc::version(paragraph->document) > 5.0;
    int i = 0;
    while (i < paragraph->children.Count()) {
        TPRTFOObj* child = paragraph->children[i];
        if (child == nullptr) {
            ++i;
            continue;
        }
        switch (child->kind) {
        case foTable: {
            // Ends the text line in progress so that the table starts below it. Lists, inline
            // paragraphs and SVG images do the same; a field does not.
            close_line(area);
            auto* table = new TPRTInlineTableArea(area, area->document);
            table->availableWidth = area->width;
            table->paragraph.lineHeight = child->paragraph.lineHeight;
            child->Layout(table);
            break;
        }
        case foUnorderedList:
        case foOrderedList: {
            close_line(area);
            auto* list = new TPRTListArea(area, area->document);
            list->paragraph.lineHeight = child->paragraph.lineHeight;
            child->Layout(list);
            break;
        }
        case foInlineParagraph: {
            close_line(area);
            auto* inlinePara = new TPRTInlineParaArea(area, area->document);
            // The inline paragraph sits inside the insets. With x 1000, width 10000 and insets of
            // 500 left and 300 right, it starts at 1500 and is 9200 wide.
            inlinePara->x = sat_add(area->x, area->insets.left);
            inlinePara->width = sat_sub(area->width, static_cast<int64_t>(area->insets.left) + area->insets.right);
            inlinePara->paragraph.lineHeight = child->paragraph.lineHeight;
            child->Layout(inlinePara);
            break;
        }
        case foSVGImage: {
            close_line(area);
            auto* svg = new TPRTSVGArea(area, area->document);
            svg->paragraph.lineHeight = child->paragraph.lineHeight;
            child->Layout(svg);
            break;
        }
        case foField: child->Layout(new TPRTFieldArea(area, area->document, child->GetFieldNode())); break;
        default:
            // A lone line feed does not start a run; it is laid out by itself.
            if (gather && child->kind == foText && !is_line_feed_text(child)) {
                // The run may cover several children, so the index jumps past them, and continue
                // skips the increment that would lose one more.
                i = layout_text_run(paragraph, i, area);
                continue;
            }
            child->Layout(area);
            break;
        }
        ++i;
    }
}

}  // namespace

int TPRTFOParagraph::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    ExpandTextPieces();
    // Must come before the height test, because it can turn a height of -1 into a real one.
    BeginLayout(area);
    if (height != 0) {
        // The scale belongs to the document, so it is saved here and put back after the tries.
        const double s0 = areadoc::font_scale(document);
        const double z = font.size;
        double shrunk = z;
        // A point less per try: sizes past any real text (or no size at
        // all) must not lay a paragraph out without end.
        int tries = 0;
        for (;;) {
            layout_fixed_children(this, area);
            if (paragraph.autoFontSize == 0) {
                // With a fixed font size, content that does not fit is dropped from the end, child
                // by child, until the rest fits or nothing is left.
                while (area->ChildCount() > 0 && area->ContentHeight() > height) {
                    TPRTArea* last = area->LastChild();
                    // Detached first, so that the area holds no reference to the child when it is
                    // released.
                    area->DetachChild(last);
                    TPRTArea::Release(last);
                }
                break;
            }
            // Stops when the content fits, when the scaled size is below 2 points, or after the
            // last allowed try. A size that is zero, negative or not finite also ends it, as the
            // division by z below needs a usable number. Content still too high at the end stays
            // in the area.
            if (area->ContentHeight() <= height || areadoc::font_scale(document) * z < 2.0 || !(z > 0) ||
                !std::isfinite(z) || ++tries >= kMaxAutoFontSizeTries)
                break;
            // The failed try is thrown away whole, since the children are laid out again from the
            // first one.
            area->ReleaseChildren();
            shrunk -= 1.0;
            // Sets the scale at which this font comes out one point smaller: size 12 at scale 1
            // gives 11/12, then 10/12. Other sizes in the paragraph shrink in the same proportion.
            areadoc::set_font_scale(document, shrunk * s0 / z);
        }
        // Without this the text laid out after the paragraph would stay shrunk.
        areadoc::set_font_scale(document, s0);
    } else {
        layout_automatic_children(this, area);
    }
    EndLayout(area);
    return 0;
}

void TPRTFOParagraph::BeginLayout(TPRTArea* area)
{
    area->SetNames(name, objectId);
    // Comes first because the width copied to the area below, and the height worked out from the
    // aspect, depend on it.
    TakeWidthFromArea(area);

    // The value -1 asks for the height of the surroundings: the height still available in a
    // region, else the height of the parent area, or 0 without one. The result replaces -1 in the
    // object itself.
    if (height == -1) {
        // Fit the enclosing area.
        const TPRTArea* enclosing = area->parent;
        if (parent != nullptr && parent->kind == foRegion && enclosing != nullptr && enclosing->kind == areaRegion)
            height = static_cast<const TPRTRegionArea*>(enclosing)->availableHeight;
        else
            height = enclosing != nullptr ? enclosing->height : 0;
        // Makes the borrowed height count as a given one, so that it becomes the area's fixed
        // height below.
        heightGiven = 1;
        if (parent != nullptr && parent->paragraph.autoFontSize != 0)
            paragraph.autoFontSize = parent->paragraph.autoFontSize;
    }

    area->explicitWidth = explicitAreaWidth;
    area->width = width;
    area->height = height;
    area->minHeight = minHeight;
    if (heightGiven != 0)
        area->fixedHeight = height;
    // The aspect wins over a given height: 4 to 3 at width 8000 fixes the height at 6000. Both
    // parts must be set, which also keeps the division from meeting a zero.
    if (aspectX != 0 && aspectY != 0)
        area->fixedHeight = clamp_to_int32(static_cast<int64_t>(aspectY) * area->width / aspectX);
    layout_box_copy(area, this);
    area->SetFill(fill);
}

void TPRTFOParagraph::EndLayout(TPRTArea* area)
{
    // The open line is closed before the count is taken. The count covers the area's direct
    // children of every kind, so a table adds one like a line does.
    close_line(area);
    area->lineCount = area->ChildCount();
}

int TPRTFOTextPieces::Layout(TPRTArea* area)
{
    if (area == nullptr)
        return 0;
    // The pieces are laid out in order into the same area and share this object's font.
    for (int i = 0; i < PieceCount(); ++i)
        layout_text_lines(area, Piece(i), font);
    return 0;
}

int TPRTFOInlineParagraph::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    // The outer area carries the position; box, fill and minimum height go to this inner one,
    // which receives the children directly.
    auto* inner = new TPRTParagraphArea(area, area->document);
    inner->width = width;
    inner->minHeight = minHeight;
    layout_box_copy(inner, this);
    inner->SetFill(fill);
    for (TPRTFOObj* child : children)
        if (child != nullptr)
            child->Layout(inner);
    return 0;
}

// ---------------------------------------------------------------------------
// Images, delayed objects, page functions, page controls, texts

int TPRTFOImage::Layout(TPRTArea* area)
{
    // An image without a name leaves no area behind.
    if (area == nullptr || imageName.empty())
        return 0;
    // Without a width the image fills the area between its insets: 10000 with insets of 200 and
    // 300 gives 9500.
    if (width == 0)
        width = sat_sub(area->width, static_cast<int64_t>(area->insets.left) + area->insets.right);
    const std::string imagePartition = partition.empty() ? std::string("system") : partition;
    int pixelWidth = 0, pixelHeight = 0;
    const bool found = image_pixel_size(imagePartition, language, imageName, pixelWidth, pixelHeight);

    // Made even when no picture was found; such an image has height 0 unless a height was given.
    auto* image = new TPRTImageArea(area, area->document);
    image->partition = imagePartition;
    image->language = language;
    image->imageName = imageName;
    image->paragraph.alignment = paragraph.alignment;
    image->x = area->x;
    image->y = top;
    image->width = sat_sub(width, static_cast<int64_t>(margins.left) + margins.right);
    if (height <= 0) {
        // Keeps the picture's proportions: at width 10000 a picture of 400 by 200 pixels gives
        // 5000, less the top and bottom margins. The product is formed in 64 bits, and the test of
        // pixelWidth prevents a division by zero.
        if (found && pixelWidth > 0)
            image->height = clamp_to_int32(static_cast<int64_t>(image->width) * pixelHeight / pixelWidth - margins.top -
                                           margins.bottom);
        else
            image->height = 0;
    } else {
        image->height = sat_sub(height, static_cast<int64_t>(margins.top) + margins.bottom);
        // Only a given height is fixed; one worked out from the picture is not.
        image->fixedHeight = image->height;
    }
    image->compression = compression;
    image->quality = quality;
    return 0;
}

int TPRTFODelayed::Layout(TPRTArea* area)
{
    // The kind test is what makes the cast below valid.
    if (area == nullptr || area->kind != areaDelayedLayout)
        return 0;
    auto* delayed = static_cast<TPRTDelayedLayout*>(area);
    // A second layout into the same area must not take another reference, because Render releases
    // only one.
    if (delayed->delayedObject == this)
        return 0;
    // The parent's reference passes to the area; a root is shared.
    if (parent != nullptr)
        DetachFromParent();
    else
        AddRef();
    // By now the area has a reference of its own, which TPRTDelayedLayout::Render gives back.
    delayed->SetDelayedObject(this);
    return 0;
}

void TPRTDelayedLayout::Render(TPRTRenderer* renderer)
{
    TPRTFOObj* object = delayedObject;
    if (object == nullptr)
        return;
    TLayoutDepthGuard guard;
    if (guard.ok()) {
        for (TPRTFOObj* child : object->children) {
            // Other children of a delayed object are not drawn.
            if (child == nullptr || (child->kind != foArea && child->kind != foTextAt))
                continue;
            // Saved for each child and restored after it, so that one child's drawing does not
            // shift the next, whose position may be relative to the pen.
            const int penX = areadoc::pen_x(document);
            const int penY = areadoc::pen_y(document);
            if (child->kind == foTextAt) {
                const TPRTArea* page = areadoc::current_page(document);
                if (page != nullptr) {
                    // Rotated text may run corner to corner.
                    const double w = page->width;
                    const double h = page->height;
                    // The page diagonal, the longest straight line on the page: 30000 by 40000
                    // gives 50000.
                    width = clamp_to_int32(static_cast<int64_t>(std::sqrt(w * w + h * h)));
                }
            }
            auto* box = new TPRTAreaArea(this, document);
            if (child->kind == foTextAt)
                box->width = width;
            // The order is fixed: layout makes the content and position, Arrange works on that,
            // and only then is the box drawn.
            child->Layout(box);
            box->Arrange();
            box->Render(renderer);
            areadoc::set_pen(document, penX, penY);
        }
    }
    // Cleared before the release so that the area does not point to an object that may be gone.
    // This also runs when the depth guard refused, and a second Render finds nothing to do.
    delayedObject = nullptr;
    TPRTFOObj::Release(object);
}

int TPRTFOPageFunc::Layout(TPRTArea* area)
{
    if (area == nullptr)
        return 0;
    TPRTRenderer* renderer = areadoc::renderer(document);
    TPRTLineArea* line = current_line(area);
    // The page number joins the open line; a new one is made when there is none or the last one
    // ended with a break.
    if (line == nullptr || line->endsWithBreak) {
        line = new TPRTLineArea(area, area->document, true);
        if (renderer != nullptr) {
            TPRT_GraphicsState& state = renderer->GraphicsState();
            // Only a renderer can supply the font's metric; without one the line keeps the height
            // it was made with.
            line->fontHeight = round_to_int32(state.GetLineHeightFactor() * state.GetFontMetric(0));
        }
        line->height = line->fontHeight;
        // The new line starts at the area's present height, below what is already there.
        line->y = area->height;
    }
    const int page = areadoc::current_page_number(document);
    uwstring text;
    TList<int> positions;
    if (pageFuncType == "#") {
        text = int_to_uwstring(page);
    } else if (pageFuncType == "#t") {
        // Until the final page pass the total is unknown, so "##" goes into the line as a
        // placeholder, marked with fillWithTotal.
        if (!areadoc::page_count_known(document)) {
            fill_lines(area, line, renderer, uwstring(u"##"), font, positions, nullptr, fillWithTotal, true);
            return 0;
        }
        text = int_to_uwstring(areadoc::page_count(document));
    } else if (pageFuncType == "#+") {
        // Counts on from the current page without comparing it with the total, so the last page of
        // 5 gives 6.
        text = int_to_uwstring(sat_add(page, 1));
    } else if (pageFuncType == "#-") {
        text = int_to_uwstring(sat_sub(page, 1));
    } else {
        return 0;
    }
    fill_lines(area, line, renderer, text, font, positions, nullptr, fillAtSpaces, true);
    return 0;
}

int TPRTFOPageControl::Layout(TPRTArea* area)
{
    if (area == nullptr)
        return 0;
    // The paper bins have no effect during layout; they are carried by an area that keeps its
    // place among the page's content.
    auto* control = new TPRTPageControl(area, area->document);
    control->paperBin = paperBin;
    control->nextPaperBin = nextPaperBin;
    return 0;
}

int TPRTFOText::Layout(TPRTArea* area)
{
    if (area == nullptr)
        return 0;
    // Hands on the result of the line layout, whereas the other Layout methods here answer 0.
    return layout_text_lines(area, text, font);
}

int TPRTFOText::BuildLines(TPRTArea* paragraphArea)
{
    if (paragraphArea == nullptr)
        return 0;
    // Uses the same text and font as Layout but goes through build_lines, with the given area as
    // the paragraph.
    return build_lines(paragraphArea, text, font);
}
