/*
 * Each call tests the document pointer, then forwards to the document or falls back to a fixed
 * answer, so layout can run on areas without one. Nothing is stored here: after a set without a
 * document, the matching read still gives its default.
 */
#include "formatting/areadoc.h"

#include "formatting/document.h"

namespace areadoc {

TPRTRenderer* renderer(const TPRTDocument* document) { return document ? document->GetRenderer() : nullptr; }
double version(const TPRTDocument* document) { return document ? document->Version() : 3.0; }
double font_scale(const TPRTDocument* document) { return document ? document->FontScale() : 1.0; }
void set_font_scale(TPRTDocument* document, double scale)
{
    if (document)
        document->SetFontScale(scale);
}
int pen_x(const TPRTDocument* document) { return document ? document->PenX() : 0; }
int pen_y(const TPRTDocument* document) { return document ? document->PenY() : 0; }
void set_pen(TPRTDocument* document, int x, int y)
{
    if (document)
        document->SetPen(x, y);
}
TPRTPageArea* current_page(TPRTDocument* document) { return document ? document->CurrentPage() : nullptr; }
int current_page_number(const TPRTDocument* document) { return document ? document->CurrentPageNumber() : 0; }
// Without a document this is false, which tells an unknown count apart from the plain 0 that
// page_count returns.
bool page_count_known(const TPRTDocument* document) { return document && document->PageCountKnown(); }
int page_count(const TPRTDocument* document) { return document ? document->PageCount() : 0; }

}  // namespace areadoc
