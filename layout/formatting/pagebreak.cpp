// Page breaking of areas: line counts above a height, splits after a number
// of lines, and the page split of groups and paragraphs.
#include "formatting/area.h"

int TPRTTableRowArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTTableRowArea::SplitAfterLines(int) { return nullptr; }
int TPRTTableRowArea::StoreCellSplitLines(int n) { return n; }
TPRTArea* TPRTTableRowArea::MakeContinuation(TPRTArea*) { return nullptr; }
int TPRTTableCellArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTTableCellArea::SplitAfterLines(int) { return nullptr; }
TPRTArea* TPRTTableCellArea::MakeContinuation(TPRTArea*) { return nullptr; }
int TPRTParagraphArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTParagraphArea::SplitAfterLines(int) { return nullptr; }
TPRTArea* TPRTParagraphArea::SplitForPage(int, int, int) { return this; }
TPRTArea* TPRTParagraphArea::KeepOneLine() { return this; }
TPRTArea* TPRTParagraphArea::MakeContinuation(TPRTArea*) { return nullptr; }
TPRTArea* TPRTListItemParaArea::MakeContinuation(TPRTArea*) { return nullptr; }
int TPRTInlineParaArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTInlineParaArea::SplitAfterLines(int) { return nullptr; }
int TPRTGroupArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTGroupArea::SplitAfterLines(int) { return nullptr; }
TPRTArea* TPRTGroupArea::SplitForPage(int, int, int) { return this; }
int TPRTGroupArea::AdjustForTableRow(int n) { return n; }
TPRTArea* TPRTGroupArea::KeepOneLine() { return this; }
void TPRTGroupArea::ReflowToWidth(int) {}
TPRTArea* TPRTGroupArea::MakeContinuation(TPRTArea*) { return nullptr; }
int TPRTInlineTableArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTInlineTableArea::SplitAfterLines(int) { return nullptr; }
TPRTArea* TPRTInlineTableArea::MakeContinuation(TPRTArea*) { return nullptr; }
TPRTArea* TPRTInlineTableRowArea::MakeContinuation(TPRTArea*) { return nullptr; }
int TPRTInlineTableCellArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTInlineTableCellArea::SplitAfterLines(int) { return nullptr; }
TPRTArea* TPRTInlineTableCellArea::MakeContinuation(TPRTArea*) { return nullptr; }
int TPRTListArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTListArea::SplitAfterLines(int) { return nullptr; }
TPRTArea* TPRTListArea::MakeContinuation(TPRTArea*) { return nullptr; }
int TPRTListItemArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTListItemArea::SplitAfterLines(int) { return nullptr; }
TPRTArea* TPRTListItemArea::MakeContinuation(TPRTArea*) { return nullptr; }
int TPRTSVGArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTArea::MakeContinuation(TPRTArea*) { return nullptr; }
void TPRTArea::CopyContinuationProperties(TPRTArea*) const {}
TPRTArea* TPRTArea::SplitContainer(int, bool, bool (*)(const TPRTArea*)) { return nullptr; }
TPRTArea* TPRTArea::SplitGroupFamily(int, bool (*)(const TPRTArea*)) { return nullptr; }
int TPRTArea::LinesAboveParagraphFamily(int, bool (*)(int32_t)) { return 0; }
int TPRTArea::LinesAboveStacked(int, bool (*)(const TPRTArea*)) { return 0; }
