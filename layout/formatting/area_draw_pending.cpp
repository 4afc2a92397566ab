// Stand-ins for the drawing of areas until the area drawing is in: each
// draws nothing. The area drawing deletes this file in the commit that
// defines these operations.
#include "formatting/area.h"

// The parameters stay unnamed because no body reads them, so a null renderer is accepted
// throughout these definitions.
void TPRTArea::DrawBorderAt(TPRTRenderer*, int, int) {}
void TPRTArea::DrawBorder(TPRTRenderer*) {}
void TPRTArea::DrawDebugFrame(TPRTRenderer*) {}
void TPRTArea::DrawBackground(TPRTRenderer*) {}
void TPRTArea::Render(TPRTRenderer*) {}
void TPRTArea::EmitEmbeddedObject(TPRTRenderer*) {}
// The colour code is not looked at, so an empty or short string has no effect here.
void TPRTArea::SetLineColorCode(TPRTRenderer*, const std::string&) {}

// No container body visits its children, and neither the document's pen nor an area's position
// changes. Code that stacks blocks by the pen finds it where it was before the call.
void TPRTQueueArea::Render(TPRTRenderer*) {}
void TPRTPageFormatArea::Render(TPRTRenderer*) {}
void TPRTTableRowArea::Render(TPRTRenderer*) {}
void TPRTTableCellArea::Render(TPRTRenderer*) {}
void TPRTParagraphArea::Render(TPRTRenderer*) {}
void TPRTFieldArea::Render(TPRTRenderer*) {}
void TPRTInlineParaArea::Render(TPRTRenderer*) {}
void TPRTSpace::Render(TPRTRenderer*) {}
void TPRTVertSpace::Render(TPRTRenderer*) {}
void TPRTAreaArea::Render(TPRTRenderer*) {}
void TPRTImageArea::Render(TPRTRenderer*) {}
void TPRTRegionArea::Render(TPRTRenderer*) {}
// Classes that declare their own override need their own body to link, even an empty one; the base
// definition above does not stand in for it.
void TPRTLineArea::DrawDebugFrame(TPRTRenderer*) {}
void TPRTLineArea::Render(TPRTRenderer*) {}
void TPRTText::DrawDebugFrame(TPRTRenderer*) {}
void TPRTText::Render(TPRTRenderer*) {}
void TPRTGroupArea::Render(TPRTRenderer*) {}
// No page number text is created, so the current page's list gains no entry.
void TPRTDelayedText::Render(TPRTRenderer*) {}
void TPRTPageFuncText::Render(TPRTRenderer*) {}
void TPRTPageControl::Render(TPRTRenderer*) {}
void TPRTInlineTableArea::DrawDebugFrame(TPRTRenderer*) {}
void TPRTInlineTableArea::Render(TPRTRenderer*) {}
void TPRTInlineTableRowArea::Render(TPRTRenderer*) {}
void TPRTInlineTableCellArea::DrawDebugFrame(TPRTRenderer*) {}
void TPRTInlineTableCellArea::DrawBackground(TPRTRenderer*) {}
void TPRTListArea::DrawBackground(TPRTRenderer*) {}
void TPRTListArea::Render(TPRTRenderer*) {}
void TPRTListItemArea::DrawBackground(TPRTRenderer*) {}
void TPRTListItemArea::Render(TPRTRenderer*) {}
void TPRTListItemBulletArea::Render(TPRTRenderer*) {}
void TPRTSVGArea::Render(TPRTRenderer*) {}
