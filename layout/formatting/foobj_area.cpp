// The operations of formatting objects that read or fill areas: rebuilding
// an object from its area (a block laid out again for another width), and
// the layout of queues, vertical spaces, page breaks, page formats, SVG
// pictures and page masters.
#include <string>

#include "formatting/area.h"
#include "formatting/document.h"
#include "formatting/fodocbridge.h"
#include "formatting/foobj.h"
#include "formatting/fosvg.h"
#include "formatting/renderer.h"

// ---------------------------------------------------------------------------
// Rebuilding from areas

void TPRTFOObj::CopyStyleFromArea(const TPRTArea* area)
{
    if (area == nullptr)
        return;
    margins = area->insets;
    borderWidths = area->borderWidths;
    backgroundColor = area->backgroundColor;
    borderColors = area->borderColors;
    breaks = area->breaks;
    paragraph = area->paragraph;
    fill = area->Extras().fill;
}

void TPRTFOObj::AddTextFromArea(TPRTArea* area)
{
    if (area == nullptr)
        return;
    const TPRTFontRecord* areaFont = nullptr;
    if (area->kind == areaText)
        areaFont = &static_cast<const TPRTText*>(area)->font;
    else if (area->kind == areaSpace)
        areaFont = &static_cast<const TPRTSpace*>(area)->font;
    const bool wasVariable = fodoc::in_variable_text(document);
    if (areaFont != nullptr) {
        font = *areaFont;
        // The new text child takes its variable-text flag from the VAR
        // state, so the state carries the area's flag over for this call.
        fodoc::set_variable_text(document, areaFont->variableText != 0);
    }
    AddText(area->GetText());
    // Rebuilding happens between elements: text that follows must not
    // inherit a flag that belonged to an old area.
    fodoc::set_variable_text(document, wasVariable);
}

namespace {

void reset_geometry(TPRTFOObj& object)
{
    object.left = 0;
    object.top = 0;
    object.height = 0;
    object.minHeight = 0;
    object.heightGiven = 0;
}

}  // namespace

void TPRTFOTableRow::CopyStyleFromArea(const TPRTArea* area)
{
    TPRTFOObj::CopyStyleFromArea(area);
    reset_geometry(*this);
    width = 0;
    widthValue = 0;
    widthMode = foWidthAbsolute;
}

void TPRTFOTableCell::CopyStyleFromArea(const TPRTArea* area)
{
    TPRTFOObj::CopyStyleFromArea(area);
    reset_geometry(*this);
    if (area == nullptr)
        return;
    width = area->width;
    widthValue = area->relativeWidth;
    widthMode = area->widthMode;
    // A shared-out column width is worked out again from the value.
    if (widthValue != 0)
        width = 0;
}

void TPRTFOParagraph::CopyStyleFromArea(const TPRTArea* area)
{
    TPRTFOObj::CopyStyleFromArea(area);
    reset_geometry(*this);
    if (area == nullptr)
        return;
    explicitAreaWidth = area->explicitWidth;
    width = area->explicitWidth != 0 ? area->explicitWidth : area->width;
}

void TPRTFOParagraph::TakeWidthFromArea(const TPRTArea* area)
{
    if (area != nullptr && width == 0)
        width = area->width;
}

void TPRTFOField::TakeWidthFromArea(const TPRTArea* area)
{
    if (area != nullptr && width == 0)
        width = sat_sub(sat_sub(area->width, area->insets.left), area->insets.right);
}

TPRTFOArea::TPRTFOArea(TPRTFOObj* parentObject, const TPRTArea* area) : TPRTFORegion(parentObject)
{
    kind = foArea;
    if (area != nullptr)
        width = area->width;
}

// ---------------------------------------------------------------------------
// Layout of the classes whose areas are simple

int TPRTFOQueue::Layout(TPRTArea* area)
{
    auto* queueArea = dynamic_cast<TPRTQueueArea*>(area);
    if (queueArea == nullptr)
        return 0;
    // The parent's reference passes to the queue area; a queue without
    // parent (laid out again) gives the area a reference of its own.
    if (parent == nullptr)
        AddRef();
    queueArea->SetQueue(this, queueName);
    DetachFromParent();
    return 0;
}

int TPRTFOVertSpace::Layout(TPRTArea* area)
{
    auto* space = dynamic_cast<TPRTVertSpace*>(area);
    if (space == nullptr)
        return 0;
    space->positionMode = positionMode;
    space->height = positionMode >= foPosRelative && positionMode <= foPosAbsolute ? height : 0;
    return 0;
}

int TPRTFOPageBreak::Layout(TPRTArea* area)
{
    int32_t bodyHeight = 0;
    int32_t usedHeight = 0;
    if (area != nullptr) {
        bodyHeight = area->height;
        if (const auto* region = dynamic_cast<const TPRTRegionArea*>(area))
            usedHeight = sat_sub(region->height, region->availableHeight);
    }
    return NeedsBreak(bodyHeight, usedHeight) ? 1 : 0;
}

int TPRTFOPageFormat::Layout(TPRTArea*)
{
    if (document == nullptr)
        return 0;
    TPRTPageFormatArea* area = document->PageFormatArea();
    if (area == nullptr)
        return 0;
    area->width = width;
    area->height = height;
    area->Render(Renderer());
    return 0;
}

int TPRTFOSVGImage::Layout(TPRTArea* target)
{
    auto* area = dynamic_cast<TPRTSVGArea*>(target);
    if (area == nullptr)
        return 0;
    area->picture = picture;
    if (width == 0)
        width = sat_sub(sat_sub(area->width, area->insets.left), area->insets.right);

    area->borderWidths = borderWidths;
    area->borderColors = borderColors;
    area->paragraph.alignment = paragraph.alignment;
    area->width = sat_sub(sat_sub(width, margins.left), margins.right);
    if (height > 0) {
        area->height = sat_sub(sat_sub(height, margins.bottom), margins.top);
        area->fixedHeight = area->height;
    } else {
        area->height = 0;
    }

    TSVGPicture* svg = picture.get();
    if (svg == nullptr)
        return 0;
    svg->width = width / 1000.0;
    if (height > 0) {
        svg->height = height / 1000.0;
    } else if (svg->viewBoxWidth != 0.0) {
        // No height of its own (also "fit-area"): the view box's proportions.
        svg->height = svg->viewBoxHeight / svg->viewBoxWidth * svg->width;
        height = round_to_int32(svg->height * 1000.0);
        area->height = height;
    }
    // Each picture's errors reach the error list once, however often it is laid out.
    if (svg->HasErrors() && !svg->errorsReported) {
        svg->errorsReported = true;
        for (const std::string& message : svg->errors)
            fodoc::report_error(document, 451, message);
    }
    return 0;
}

int TPRTFOPageMaster::Layout(TPRTArea* area)
{
    auto* page = dynamic_cast<TPRTPageArea*>(area);
    if (page == nullptr)
        return 0;
    if (TPRTRenderer* renderer = Renderer())
        renderer->SetPageFormat(width, height);
    page->width = width;
    page->height = height;
    const struct {
        TPRTRegionArea* area;
        const TPRTFORegion* object;
    } regions[] = {
        {page->headerRegion, headerRegion}, {page->footerRegion, footerRegion}, {page->bodyRegion, bodyRegion}};
    for (const auto& region : regions) {
        if (region.area == nullptr || region.object == nullptr)
            continue;
        region.area->x = region.object->left;
        region.area->y = region.object->top;
        region.area->width = region.object->width;
        region.area->height = region.object->height;
    }
    if (page->bodyRegion != nullptr)
        page->bodyRegion->availableHeight = page->bodyRegion->height;
    return 0;
}
