// Where the parts of the library below the documents (fonts, drivers)
// report what they refused, so that it reaches the library's error list: a
// damaged font, a picture that cannot be shown, a PDF/A requirement that
// failed. The print manager installs the reporter; without one the reports
// go nowhere (tests of a single layer).
#ifndef OVL_CORE_ERRORREPORT_H
#define OVL_CORE_ERRORREPORT_H

#include <string>

class TPRTDocument;

// owner: the document the report belongs to, null for the library as a
// whole (a font refused while its configuration was read). setErrorFlag
// marks the document's output as failed.
using TErrorReporter = void (*)(TPRTDocument* owner, int code, const std::string& message, bool setErrorFlag);

void set_error_reporter(TErrorReporter reporter);
void report_document_error(TPRTDocument* owner, int code, const std::string& message, bool setErrorFlag = false);

// The codes of the error list used by the layers below the documents
// (LYT_ERR_FONT_REFUSED and LYT_ERR_IMAGE_REFUSED of the public header).
enum : int {
    kErrorFontRefused = 452,
    kErrorImageRefused = 453,
};

#endif
