/*
 * Carries out the steps the exported functions share and chooses how a new document is made.
 * Handles are resolved and errors recorded through the one print manager, so clear_and_find wipes
 * the previous call's error before it looks up the handle. Documents are made through a
 * replaceable maker function, with a built-in one as the fallback.
 */
#include "api/exports_support.h"

#include "api/exports_document.h"
#include "core/icuservices.h"
#include "core/uwstring.h"

namespace ovl_exports {

void begin_export() { library_locale_init(); }

std::string text_arg(const char* text) { return text ? std::string(text) : std::string(); }

std::string wide_arg(const char16_t* text)
{
    if (!text)
        return std::string();
    return uwstring(text).ToUTF8();
}

TPRTDocument* document_of(uint32_t handle) { return print_manager().DocumentFromHandle(handle); }

TPRTDocument* clear_and_find(uint32_t handle, int invalidCode, const char* invalidMessage)
{
    TPrintManager& manager = print_manager();
    manager.ClearError();
    TPRTDocument* document = manager.DocumentFromHandle(handle);
    if (!document)
        manager.SetError(nullptr, invalidCode, invalidMessage);
    return document;
}

void record_exception(const char* what) noexcept
{
    // Both print_manager() and joining the message can throw, and an exception leaving a noexcept
    // function would end the process.
    try {
        print_manager().SetError(nullptr, 1, std::string("internal error: ") + (what ? what : ""));
    } catch (...) {
        // Nothing more can be done without memory; the status still says 1.
    }
}

int current_status() noexcept
{
    try {
        return print_manager().ErrorCode();
    } catch (...) {
        return 1;
    }
}

}  // namespace ovl_exports

// ---------------------------------------------------------------------------
// Making documents

namespace {

TPRTDocument* default_document_maker(const std::string& outputFormat, bool& formatKnown)
{
    // No format at all, or "xml" in any case, gives a layout XML document; other names are judged
    // by new_report_document, which sets formatKnown itself.
    if (outputFormat.empty() || ascii_equal_nocase(outputFormat, "XML")) {
        formatKnown = true;
        return new_layout_xml_document();
    }
    return new_report_document(outputFormat, formatKnown);
}

TDocumentMaker g_documentMaker = default_document_maker;

}  // namespace

// Passing null brings the built-in maker back, so g_documentMaker can be called without a test.
void set_document_maker(TDocumentMaker maker) { g_documentMaker = maker ? maker : default_document_maker; }

TPRTDocument* make_document(const std::string& outputFormat, bool& formatKnown)
{
    // Preset so that a maker which leaves the flag alone reports the format as unknown.
    formatKnown = false;
    return g_documentMaker(outputFormat, formatKnown);
}
