#include "formatting/fodocbridge.h"

// Until the document classes are in, a document answers with the defaults.

namespace fodoc {

TPRTRenderer* renderer(const TPRTDocument*) { return nullptr; }
double version(const TPRTDocument*) { return 3.0; }
bool in_variable_text(const TPRTDocument*) { return false; }
void set_variable_text(TPRTDocument*, bool) {}
void forget_object(TPRTDocument*, TPRTFOObj*) {}
TPRTFOPageMaster* first_page_master(const TPRTDocument*) { return nullptr; }
double default_font_size(const TPRTDocument*) { return 12.0; }
std::string default_text_color(const TPRTDocument*) { return "G"; }
void report_error(TPRTDocument*, int, const std::string&) {}

}  // namespace fodoc
