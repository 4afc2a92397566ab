#include "formatting/foobj.h"

void TPRTFOObj::ApplyBorderProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyMarginProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyGeometryProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyBreakProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyFontProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyParagraphProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyBackgroundProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyListProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyStyle(const TArgStringList&) {}
void TPRTFOTableRow::ApplyBreakProperties(const TArgStringList&) {}
void TPRTFOTableRow::ApplyStyle(const TArgStringList&) {}
void TPRTFOTableCell::ApplyStyle(const TArgStringList&) {}
void TPRTFOParagraph::ApplyBreakProperties(const TArgStringList&) {}
void TPRTFOParagraph::ApplyStyle(const TArgStringList&) {}
void TPRTFOArea::ApplyGeometryProperties(const TArgStringList&) {}
void TPRTFOArea::ApplyBackgroundProperties(const TArgStringList&) {}
void TPRTFOArea::ApplyStyle(const TArgStringList&) {}
void TPRTFOImage::ApplyStyle(const TArgStringList&) {}
void TPRTFOPageFunc::ApplyStyle(const TArgStringList&) {}
void TPRTFOVertSpace::ApplyStyle(const TArgStringList&) {}
void TPRTFOTextAt::ApplyStyle(const TArgStringList&) {}
void TPRTFOPageBreak::ApplyStyle(const TArgStringList&) {}
void TPRTFOPageControl::ApplyStyle(const TArgStringList&) {}
void TPRTFOPageFormat::ApplyStyle(const TArgStringList&) {}
void TPRTFOList::ApplyListProperties(const TArgStringList&) {}
void TPRTFOSVGImage::ApplyStyle(const TArgStringList&) {}
