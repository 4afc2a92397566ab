// Exports that hand out a document's output.
#include "api/exports_support.h"
#include "formatting/document.h"
#include "ovlayout_api.h"

using namespace ovl_exports;

namespace {

// Removes the output target again however the output step ends.
class TOutputTargetScope {
public:
    // Keeps only the document reference, not the target pointer, so the document has to outlive
    // the scope object.
    TOutputTargetScope(TPRTDocument& document, TPRTOutputTarget* target) : m_document(document)
    {
        m_document.SetOutputTarget(target);
    }
    // Runs on a normal return and while an exception unwinds, so after lyt_doc_output2buf the
    // document no longer points at the host's buffer.
    ~TOutputTargetScope() { m_document.SetOutputTarget(nullptr); }
    // Copying is ruled out because the first copy destroyed would detach the target while the
    // other was still writing to it.
    TOutputTargetScope(const TOutputTargetScope&) = delete;
    TOutputTargetScope& operator=(const TOutputTargetScope&) = delete;

private:
    TPRTDocument& m_document;
};

}  // namespace

extern "C" OVL_EXPORT int lyt_doc_output2file(lyt_dochandle dochandle, const char* filename)
{
    return guarded_status([&] {
        begin_export();
        // The code and message are given explicitly here because this export uses the capitalised
        // spelling; the other two exports take the defaults.
        TPRTDocument* document = clear_and_find(dochandle, LYT_ERR_INVALID_DOCUMENT, kInvalidHandleCapitalised);
        if (document) {
            // The program names a file the user chose: used as given.
            TOutputTargetScope target(*document, new TPRTOutputTarget(text_arg(filename)));
            document->Output();
        }
        return print_manager().ErrorCode();
    });
}

// Works in two calls. With 500 bytes of output and *bufsize at 200, nothing is written, *bufsize
// becomes 500 and LYT_BUFFER_TOO_SMALL is recorded; a second call with a 500-byte buffer passes
// the size test and gets the output.
extern "C" OVL_EXPORT int lyt_doc_output2buf(lyt_dochandle dochandle, void* buffer, int* bufsize)
{
    return guarded_status([&] {
        begin_export();
        TPrintManager& manager = print_manager();
        TPRTDocument* document = clear_and_find(dochandle);
        if (!document)
            return manager.ErrorCode();
        document->FinishLayout();
        const int32_t size = document->OutputSize();
        // A null bufsize counts as no room, so the size of the buffer is never assumed.
        const int32_t room = bufsize ? *bufsize : 0;
        if (buffer && room >= size) {
            TOutputTargetScope target(*document, new TPRTOutputTarget(static_cast<char*>(buffer), size));
            document->Output();
            return manager.ErrorCode();
        }
        // Reached only when nothing was written; after a successful output *bufsize keeps the
        // host's value.
        if (bufsize)
            *bufsize = size;
        manager.SetError(document, LYT_BUFFER_TOO_SMALL, "BUFFER_TOO_SMALL");
        return manager.ErrorCode();
    });
}

// Returns the document's own text without copying it here, so the host must not free it. Null
// means an invalid handle or an exception.
extern "C" OVL_EXPORT const char* lyt_doc_getbuf(lyt_dochandle dochandle)
{
    return guarded(static_cast<const char*>(nullptr), [&]() -> const char* {
        begin_export();
        TPRTDocument* document = clear_and_find(dochandle);
        if (!document)
            return nullptr;
        document->FinishLayout();
        return document->OutputText();
    });
}
