// What the layout asks of its document, in one place: the renderer that
// measures, the version that selects behaviour, the font scale of the
// automatic font size, the pen of the drawing in progress and the pages.
// A null document answers with the defaults of a document without renderer
// and pages.
#ifndef OVL_FORMATTING_AREADOC_H
#define OVL_FORMATTING_AREADOC_H

class TPRTDocument;
class TPRTPageArea;
class TPRTRenderer;

namespace areadoc {

TPRTRenderer* renderer(const TPRTDocument* document);
// The version attribute (3.0 without a document).
double version(const TPRTDocument* document);
// 1.0 except while the automatic font size shrinks a paragraph.
double font_scale(const TPRTDocument* document);
void set_font_scale(TPRTDocument* document, double scale);
int pen_x(const TPRTDocument* document);
int pen_y(const TPRTDocument* document);
void set_pen(TPRTDocument* document, int x, int y);
// The page being drawn, or null.
TPRTPageArea* current_page(TPRTDocument* document);
int current_page_number(const TPRTDocument* document);
// Whether the number of pages is known yet, and that number.
bool page_count_known(const TPRTDocument* document);
int page_count(const TPRTDocument* document);

}  // namespace areadoc

#endif
