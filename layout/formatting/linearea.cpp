// Line areas: fitting text onto lines, placing runs, aligning and splitting.
#include "formatting/area.h"

TPRTLineArea::TPRTLineArea(TPRTArea* p, TPRTDocument* d, bool first) : TPRTArea(p, d), firstLine(first) { kind = areaLine; }
void TPRTLineArea::Arrange() {}
int TPRTLineArea::ContentHeight() { return height; }
TPRTArea* TPRTLineArea::SplitAtChar(int, const TList<int>&, int) { return nullptr; }
TPRTFOObj* TPRTLineArea::ToFormattingObject(TPRTDocument*) { return nullptr; }
uwstring TPRTLineArea::FillLine(TPRTRenderer*, const uwstring&, const TPRTFontRecord&, TList<int>&, const std::string&, bool) { return uwstring(); }
uwstring TPRTLineArea::FillLineAtSpaces(TPRTRenderer*, const uwstring&, const TPRTFontRecord&, TList<int>&, bool) { return uwstring(); }
uwstring TPRTLineArea::FillLineWithTotal(TPRTRenderer*, const uwstring&, const TPRTFontRecord&, TList<int>&, bool) { return uwstring(); }
void TPRTLineArea::PlaceRun(TPRTRenderer*, const TTextFragment&, const TPRTFontRecord&, const TPRTShapedRun*) {}
void TPRTLineArea::AddDelayedTotal(const TTextFragment&, const TPRTFontRecord&) {}
int TPRTLineArea::LineText(uwstring& text) { text = uwstring(); return 0; }
int TPRTLineArea::FirstWordWidth(const uwstring&, const std::string&, const TList<int>&) { return 0; }
int TPRTLineArea::FirstWordWidthAtSpaces(const uwstring&, const TList<int>&) { return 0; }
void TPRTLineArea::AppendCharPositions(const TList<int>&, int, int) {}
TPRTArea* TPRTText::SplitAtChar(int, const TList<int>&, int) { return nullptr; }
TPRTListItemBulletArea::TPRTListItemBulletArea(TPRTArea* p, TPRTDocument* d, int32_t type, const uwstring& label, const TPRTFontRecord&)
    : TPRTArea(p, d), bulletText(label), listType(type) { kind = areaListItemBullet; }
void TPRTDelayedLayout::Render(TPRTRenderer*) {}
