// Exports that feed a document: element calls, printed text, XML text in
// both vocabularies and PGX text.
#include <memory>
#include <string_view>

#include "api/exports_support.h"
#include "api/parsehandlers.h"
#include "core/icuservices.h"
#include "drivers/pgx/pgxreplay.h"
#include "formatting/document.h"
#include "formatting/renderer.h"
#include "formatting/reportdoc.h"
#include "ovlayout_api.h"

using namespace ovl_exports;

namespace {

// Feeds content into documents that already have a handle, as single element calls, plain text,
// XML or PGX. Each export turns its C string into a view or string and passes it to a helper
// shared by its narrow and wide forms. The helper looks up the document, drives it directly or
// through a parser of the print manager, and returns the manager's error code. The cast to a
// report-markup document gives null for other kinds, which lack the extra text state that printing
// has to respect.
TPRTRDRDocument* report_document(TPRTDocument* document) { return dynamic_cast<TPRTRDRDocument*>(document); }

// The encoding the element-call and printed-XML exports decode with.
std::string encoding_or_default(const TPRTDocument& document)
{
    // Only the print exports fall back to the manager's default; the append exports pass the
    // document's encoding on even when it is empty.
    return document.Encoding().empty() ? print_manager().DefaultEncoding() : document.Encoding();
}

int start_element(lyt_dochandle handle, std::string_view name)
{
    TPRTDocument* document = clear_and_find(handle);
    if (!document)
        return print_manager().ErrorCode();
    // The first element starts the document, so callers need no separate call for it.
    if (!document->IsStarted())
        document->Begin();
    // The error is recorded but the document stays registered, so the caller may go on with
    // further elements.
    if (document->StartElementNamed(name) != 0)
        print_manager().SetError(document, LYT_ERR_UNKNOWN_ELEMENT, "Unknown element: " + std::string(name));
    return print_manager().ErrorCode();
}

int end_element(lyt_dochandle handle, std::string_view name)
{
    TPRTDocument* document = clear_and_find(handle);
    // A bad handle skips the call, and the return below then reports what clear_and_find recorded.
    if (document && document->EndElementNamed(name) != 0)
        print_manager().SetError(document, LYT_ERR_UNKNOWN_ELEMENT, "Unknown element: " + std::string(name));
    return print_manager().ErrorCode();
}

int set_attribute(lyt_dochandle handle, const std::string& name, const std::string& value)
{
    TPRTDocument* document = clear_and_find(handle);
    if (!document)
        return print_manager().ErrorCode();
    const int result = document->SetAttribute(name, value);
    // Only this one result keeps its meaning; every other nonzero result is reported as an unknown
    // attribute.
    if (result == LYT_ERR_BAD_ATTRIBUTE_VALUE)
        print_manager().SetError(document, LYT_ERR_BAD_ATTRIBUTE_VALUE, "bad attribute value: " + name);
    else if (result != 0)
        print_manager().SetError(document, LYT_ERR_UNKNOWN_ATTRIBUTE, "unknown attribute: " + name);
    return print_manager().ErrorCode();
}

// Report markup into a document whose handle was checked. A report-markup
// document keeps its text handling across the parse and lays out what the
// markup left open.
void print_report_markup(TPRTDocument& document, std::string_view text)
{
    TPRTRDRDocument* report = report_document(&document);
    if (!report) {
        print_manager().ParseReportMarkup(text, &document, encoding_or_default(document));
        return;
    }
    // From here EndPrintXml must run once on either way out: in the handler when the parse throws,
    // or after it when the parse succeeds.
    report->BeginPrintXml();
    try {
        print_manager().ParseReportMarkup(text, &document, encoding_or_default(document));
    } catch (...) {
        // The text handling is put back even when the parse failed; the
        // first failure is the one reported.
        try {
            report->EndPrintXml();
        } catch (...) {
        }
        // The inner handler has ended by now, so this passes on the parse's exception and not one
        // from EndPrintXml.
        throw;
    }
    report->EndPrintXml();
}

int print_xml(lyt_dochandle handle, std::string_view text)
{
    if (TPRTDocument* document = clear_and_find(handle))
        print_report_markup(*document, text);
    return print_manager().ErrorCode();
}

// Plain text: cut at line feeds and form feeds, each piece decoded from the
// document's encoding, each separator handed over as one unit of its own.
int print_text(lyt_dochandle handle, std::string_view text)
{
    TPrintManager& manager = print_manager();
    TPRTDocument* document = clear_and_find(handle, LYT_ERR_GENERAL, kInvalidHandle);
    if (!document)
        return manager.ErrorCode();
    TPRTRDRDocument* report = report_document(document);
    // Asked before any cutting, because markup has to reach its parser in one piece.
    if (report && report->TakePrintAsXml()) {
        print_report_markup(*document, text);
        return manager.ErrorCode();
    }
    const std::string& encoding = document->Encoding();
    // The bytes of an image declared inside DATA are one piece: cutting them
    // at line feeds would keep only the first line of the picture.
    if (report && report->InDataImage()) {
        if (!text.empty())
            document->Characters(manager.DecodeText(text, encoding));
        return manager.ErrorCode();
    }
    // start marks the first byte not yet handed over. "ab\ncd" goes out as "ab", the line feed and
    // "cd"; two line feeds in a row put an empty piece between them. In UTF-8 no byte of a longer
    // character equals a separator, so a cut never splits one.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\f')
            continue;
        document->Characters(manager.DecodeText(text.substr(start, i - start), encoding));
        // The separator skips the decoder and becomes a single UTF-16 unit with the same value.
        document->Characters(uwstring(1, static_cast<char16_t>(static_cast<unsigned char>(c))));
        start = i + 1;
    }
    // Text that ends in a separator leaves no rest, so "ab\n" sends no empty piece at the end, and
    // empty text sends nothing at all.
    if (start < text.size())
        document->Characters(manager.DecodeText(text.substr(start), encoding));
    return manager.ErrorCode();
}

int xml_print(lyt_dochandle handle, std::string text)
{
    if (TPRTDocument* document = clear_and_find(handle)) {
        // The input object owns its text, which is why this helper takes a string by value and
        // moves it in, while the report-markup helpers manage with a view.
        print_manager().ParseElementCalls(std::make_unique<TXmlInput>(TXmlInput::kText, std::move(text)), document,
                                          encoding_or_default(*document));
    }
    return print_manager().ErrorCode();
}

int append_xml(lyt_dochandle handle, std::string_view text)
{
    // The document's numbers are read and written the English way while it
    // parses, whatever locale the program chose.
    TTemporaryLocale englishLocale;
    // The temporary locale lasts until the function returns and so covers the whole parse. Unlike
    // print_report_markup, this path does not bracket the parse with BeginPrintXml and
    // EndPrintXml.
    if (TPRTDocument* document = clear_and_find(handle))
        print_manager().ParseReportMarkup(text, document, document->Encoding());
    return print_manager().ErrorCode();
}

int xml_append(lyt_dochandle handle, std::string text)
{
    if (TPRTDocument* document = clear_and_find(handle)) {
        print_manager().ParseElementCalls(std::make_unique<TXmlInput>(TXmlInput::kText, std::move(text)), document,
                                          document->Encoding());
    }
    return print_manager().ErrorCode();
}

// PGX pages replayed onto the output driver of a report-markup document;
// any other document (no renderer) ignores them.
int append_pgx(lyt_dochandle handle, std::string_view text)
{
    TPrintManager& manager = print_manager();
    TPRTDocument* document = document_of(handle);
    TPRTRenderer* renderer = document ? document->GetRenderer() : nullptr;
    TPRTOutputDriver* driver = renderer ? renderer->Driver() : nullptr;
    // A bad handle, a document without a renderer and a renderer without a driver all end here,
    // and no error is added for any of them.
    if (!driver)
        return manager.ErrorCode();
    // The pages go straight to the driver, past the document's own element and text handling.
    replay_pgx_text(text, driver, true);
    return manager.ErrorCode();
}

}  // namespace

extern "C" OVL_EXPORT int lyt_rpt_startelement(lyt_dochandle dochandle, const char* objtype)
{
    return guarded_status([&] {
        begin_export();
        // A null name becomes an empty view, as building a string_view from a null pointer is
        // undefined.
        return start_element(dochandle, objtype ? std::string_view(objtype) : std::string_view());
    });
}

extern "C" OVL_EXPORT int lyt_rpt_endelement(lyt_dochandle dochandle, const char* objtype)
{
    return guarded_status([&] {
        begin_export();
        return end_element(dochandle, objtype ? std::string_view(objtype) : std::string_view());
    });
}

extern "C" OVL_EXPORT int lyt_rpt_setattribute(lyt_dochandle dochandle, const char* attr, const char* value)
{
    return guarded_status([&] {
        begin_export();
        return set_attribute(dochandle, text_arg(attr), text_arg(value));
    });
}

extern "C" OVL_EXPORT int lyt_rpt_printtext(lyt_dochandle dochandle, const char* text)
{
    return guarded_status([&] {
        begin_export();
        return print_text(dochandle, text ? std::string_view(text) : std::string_view());
    });
}

extern "C" OVL_EXPORT int lyt_rpt_printtextw(lyt_dochandle dochandle, const char16_t* text)
{
    return guarded_status([&] {
        begin_export();
        // The converted string is a temporary that lives until print_text returns, so the view
        // into it stays valid during the call. The other wide exports rely on the same rule.
        return print_text(dochandle, wide_arg(text));
    });
}

extern "C" OVL_EXPORT int lyt_rpt_printxml(lyt_dochandle dochandle, const char* xmltext)
{
    return guarded_status([&] {
        begin_export();
        return print_xml(dochandle, xmltext ? std::string_view(xmltext) : std::string_view());
    });
}

extern "C" OVL_EXPORT int lyt_rpt_printxmlw(lyt_dochandle dochandle, const char16_t* xmltext)
{
    return guarded_status([&] {
        begin_export();
        return print_xml(dochandle, wide_arg(xmltext));
    });
}

// Mind the word order in the names: xmlprint and xmlappend read element calls, while printxml and
// appendxml read report markup.
extern "C" OVL_EXPORT int lyt_rpt_xmlprint(lyt_dochandle dochandle, const char* xmltext)
{
    return guarded_status([&] {
        begin_export();
        return xml_print(dochandle, text_arg(xmltext));
    });
}

extern "C" OVL_EXPORT int lyt_rpt_xmlprintw(lyt_dochandle dochandle, const char16_t* xmltext)
{
    return guarded_status([&] {
        begin_export();
        return xml_print(dochandle, wide_arg(xmltext));
    });
}

extern "C" OVL_EXPORT int lyt_doc_appendxml(lyt_dochandle dochandle, const char* xmltext)
{
    return guarded_status([&] {
        begin_export();
        return append_xml(dochandle, xmltext ? std::string_view(xmltext) : std::string_view());
    });
}

extern "C" OVL_EXPORT int lyt_doc_appendxmlw(lyt_dochandle dochandle, const char16_t* xmltext)
{
    return guarded_status([&] {
        begin_export();
        return append_xml(dochandle, wide_arg(xmltext));
    });
}

extern "C" OVL_EXPORT int lyt_doc_xmlappend(lyt_dochandle dochandle, const char* xmltext)
{
    return guarded_status([&] {
        begin_export();
        return xml_append(dochandle, text_arg(xmltext));
    });
}

extern "C" OVL_EXPORT int lyt_doc_xmlappendw(lyt_dochandle dochandle, const char16_t* xmltext)
{
    return guarded_status([&] {
        begin_export();
        return xml_append(dochandle, wide_arg(xmltext));
    });
}

extern "C" OVL_EXPORT int lyt_doc_appendpgx(lyt_dochandle dochandle, const char* inbuf)
{
    return guarded_status([&] {
        begin_export();
        // Null text is replayed as empty text.
        return append_pgx(dochandle, inbuf ? std::string_view(inbuf) : std::string_view());
    });
}

extern "C" OVL_EXPORT int lyt_doc_appendpgxw(lyt_dochandle dochandle, const char16_t* inbuf)
{
    return guarded_status([&] {
        begin_export();
        return append_pgx(dochandle, wide_arg(inbuf));
    });
}
