// Exports that make, find, finish and destroy documents.
#include <memory>

#include "api/exports_document.h"
#include "api/exports_support.h"
#include "api/parsehandlers.h"
#include "core/strutil.h"
#include "drivers/driverfactory.h"
#include "formatting/document.h"
#include "formatting/layoutxmldoc.h"
#include "formatting/reportdoc.h"
#include "ovlayout_api.h"

using namespace ovl_exports;

// Gives C callers whole documents by handle: made empty, loaded from an XML file, found by id,
// given an encoding, finished and destroyed. Creating and loading both go through
// make_document_or_report, which asks the current maker and records the error if there is no
// document. Until AddDocument takes it over, a document belongs to a unique_ptr, so a failed load
// frees it and registers nothing. Handle 0 stands for no document.
TPRTDocument* new_layout_xml_document() { return new TPRTXMLDocument(); }

TPRTDocument* new_report_document(const std::string& outputFormat, bool& formatKnown)
{
    // Set before any return, so the caller can tell the two kinds of null apart.
    formatKnown = output_driver_kind(outputFormat) != driverNone;
    auto document = std::make_unique<TPRTRDRDocument>();
    // SetOutputFormat is not tried for an unknown format. On either refusal the unique_ptr frees
    // the document; only success releases it to the caller.
    if (!formatKnown || !document->SetOutputFormat(outputFormat))
        return nullptr;
    return document.release();
}

namespace {

// The document for the format, or null after recording why there is none.
std::unique_ptr<TPRTDocument> make_document_or_report(const std::string& format)
{
    bool formatKnown = false;
    std::unique_ptr<TPRTDocument> document(make_document(format, formatKnown));
    if (!document) {
        // Both cases share one error code and only the text differs. A format "FOO" without a
        // driver kind gives "unknown output format: FOO".
        print_manager().SetError(nullptr, LYT_ERR_UNKNOWN_FORMAT,
                                 (formatKnown ? "output format not available: " : "unknown output format: ") + format);
    }
    return document;
}

}  // namespace

extern "C" OVL_EXPORT lyt_dochandle lyt_doc_create(const char* docid, const char* outputformat)
{
    return guarded(lyt_dochandle(0), [&]() -> lyt_dochandle {
        begin_export();
        std::unique_ptr<TPRTDocument> document = make_document_or_report(text_arg(outputformat));
        if (!document)
            return 0;
        return print_manager().AddDocument(text_arg(docid), document.release());
    });
}

extern "C" OVL_EXPORT lyt_dochandle lyt_doc_load(const char* docid, const char* filename, const char* outputformat)
{
    return guarded(lyt_dochandle(0), [&]() -> lyt_dochandle {
        begin_export();
        TPrintManager& manager = print_manager();
        // The format is settled before the file is touched, so a bad format is the error reported
        // even when the file is missing too.
        std::unique_ptr<TPRTDocument> document = make_document_or_report(text_arg(outputformat));
        if (!document)
            return 0;
        auto input = std::make_unique<TXmlInput>(TXmlInput::kFile, text_arg(filename));
        // A file that is missing, refused or empty gives no document.
        if (input->GetText().empty())
            return 0;
        // Copied now because Parse takes the input away, and the error text below still needs the
        // name.
        const std::string fileName = input->FileName();
        TPRTXmlParser& parser = manager.ElementCallParser();
        if (!parser.Parse(std::move(input), document.get(), document->Encoding())) {
            const TXmlSyntaxError& error = parser.LastError();
            // A parse can also fail without a syntax error; the result is still 0, but no message
            // is added here.
            if (error.failed) {
                // The document is not registered and goes now: the error
                // belongs to no document.
                manager.SetError(nullptr, LYT_ERR_XML_SYNTAX,
                                 "XML Parser Error: " + error.message + " (line " + int_to_text(error.line) + ", col " +
                                     int_to_text(error.column) + ") in \"" + fileName + "\"");
            }
            return 0;
        }
        return manager.AddDocument(text_arg(docid), document.release());
    });
}

extern "C" OVL_EXPORT lyt_dochandle lyt_doc_find(const char* docid)
{
    return guarded(lyt_dochandle(0), [&]() -> lyt_dochandle {
        begin_export();
        const TPRTDocument* document = print_manager().FindDocument(text_arg(docid));
        // An unknown id gives 0 and records no error here.
        return document ? document->Handle() : 0;
    });
}

extern "C" OVL_EXPORT int lyt_doc_destroy(lyt_dochandle dochandle)
{
    return guarded_status([&] {
        begin_export();
        TPrintManager& manager = print_manager();
        if (TPRTDocument* document = document_of(dochandle))
            manager.DestroyDocument(document);
        else
            manager.SetError(nullptr, LYT_ERR_GENERAL, kInvalidHandle);
        // The status is asked of the manager, since the document no longer exists.
        return manager.ErrorCode();
    });
}

extern "C" OVL_EXPORT int lyt_doc_setencoding(lyt_dochandle dochandle, const char* encoding)
{
    return guarded_status([&] {
        begin_export();
        if (TPRTDocument* document = clear_and_find(dochandle))
            document->SetProperty("ENCODING", text_arg(encoding));
        return print_manager().ErrorCode();
    });
}

extern "C" OVL_EXPORT int lyt_doc_finish(lyt_dochandle dochandle)
{
    return guarded_status([&] {
        begin_export();
        // Passes its own error code and wording for a bad handle, where lyt_doc_setencoding takes
        // the defaults of clear_and_find.
        if (TPRTDocument* document = clear_and_find(dochandle, LYT_ERR_INVALID_DOCUMENT, kInvalidHandleCapitalised))
            document->FinishLayout();
        return print_manager().ErrorCode();
    });
}
