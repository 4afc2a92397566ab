// Stand-ins for the layout of formatting objects into areas until the
// layout code is in: each lays nothing out. The layout code deletes this
// file in the commit that defines these operations.
#include "formatting/foobj.h"

int TPRTFOTable::Layout(TPRTArea*) { return 0; }
int TPRTFOTableRow::Layout(TPRTArea*) { return 0; }
int TPRTFOTableCell::Layout(TPRTArea*) { return 0; }
int TPRTFOParagraph::Layout(TPRTArea*) { return 0; }
int TPRTFORegion::Layout(TPRTArea*) { return 0; }
int TPRTFOArea::Layout(TPRTArea*) { return 0; }
int TPRTFOImage::Layout(TPRTArea*) { return 0; }
int TPRTFOPageFunc::Layout(TPRTArea*) { return 0; }
int TPRTFOText::Layout(TPRTArea*) { return 0; }
int TPRTFOGroup::Layout(TPRTArea*) { return 0; }
int TPRTFODelayed::Layout(TPRTArea*) { return 0; }
int TPRTFOTextAt::Layout(TPRTArea*) { return 0; }
int TPRTFOPageControl::Layout(TPRTArea*) { return 0; }
int TPRTFOList::Layout(TPRTArea*) { return 0; }
int TPRTFOListItem::Layout(TPRTArea*) { return 0; }
int TPRTFOInlineParagraph::Layout(TPRTArea*) { return 0; }
