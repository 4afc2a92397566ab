// The operations of formatting objects that read or fill areas: rebuilding
// an object from its area, and the layout of queues, vertical spaces, page
// breaks, page formats, SVG pictures and page masters.
#include "formatting/foobj.h"

void TPRTFOObj::CopyStyleFromArea(const TPRTArea*) {}
void TPRTFOObj::AddTextFromArea(const TPRTArea*) {}
void TPRTFOTableRow::CopyStyleFromArea(const TPRTArea* area) { TPRTFOObj::CopyStyleFromArea(area); }
void TPRTFOTableCell::CopyStyleFromArea(const TPRTArea* area) { TPRTFOObj::CopyStyleFromArea(area); }
void TPRTFOParagraph::CopyStyleFromArea(const TPRTArea* area) { TPRTFOObj::CopyStyleFromArea(area); }
void TPRTFOParagraph::TakeWidthFromArea(const TPRTArea*) {}
void TPRTFOField::TakeWidthFromArea(const TPRTArea*) {}

TPRTFOArea::TPRTFOArea(TPRTFOObj* parentObject, const TPRTArea*) : TPRTFORegion(parentObject) { kind = foArea; }

int TPRTFOQueue::Layout(TPRTArea*) { return 0; }
int TPRTFOVertSpace::Layout(TPRTArea*) { return 0; }
int TPRTFOPageBreak::Layout(TPRTArea*) { return NeedsBreak(0, 0) ? 1 : 0; }
int TPRTFOPageFormat::Layout(TPRTArea*) { return 0; }
int TPRTFOSVGImage::Layout(TPRTArea*) { return 0; }
int TPRTFOPageMaster::Layout(TPRTArea*) { return 0; }
