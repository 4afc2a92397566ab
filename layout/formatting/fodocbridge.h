// The few things formatting objects and area drawing ask of their document,
// in one place. A null document answers with the defaults of a document that
// has no renderer and no pages.
#ifndef OVL_FORMATTING_FODOCBRIDGE_H
#define OVL_FORMATTING_FODOCBRIDGE_H

#include <string>

class TPRTDocument;
class TPRTFOObj;
class TPRTFOPageMaster;
class TPRTRenderer;

namespace fodoc {

TPRTRenderer* renderer(const TPRTDocument* document);
// The version attribute (3.0 without a document).
double version(const TPRTDocument* document);
// Whether the document is inside a VAR element.
bool in_variable_text(const TPRTDocument* document);
void set_variable_text(TPRTDocument* document, bool on);
// Clears the document's current-object references to object.
void forget_object(TPRTDocument* document, TPRTFOObj* object);
TPRTFOPageMaster* first_page_master(const TPRTDocument* document);
// The font a new page master gets: "Arial", 400, this size and colour.
double default_font_size(const TPRTDocument* document);
std::string default_text_color(const TPRTDocument* document);
void report_error(TPRTDocument* document, int code, const std::string& message);

}  // namespace fodoc

#endif
