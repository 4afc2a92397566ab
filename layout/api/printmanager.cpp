/*
 * Owns the registered documents and ties the layers around them together: errors, printer
 * descriptions, named styles, images, fonts and XML input all pass through one manager object.
 * Constructing it installs it as document host and routes font and driver errors to it; destroying
 * it undoes the host part. Markup goes through one of the two parser fronts into a document, and a
 * syntax error found there comes back as a recorded error. Handle lookups share a one-entry memory
 * that must be dropped before a document is added or deleted.
 */
#include "api/printmanager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "api/stylecollector.h"
#include "api/xsiconverter.h"
#include "core/errorreport.h"
#include "core/exceptions.h"
#include "core/iconvconv.h"
#include "core/safefiles.h"
#include "core/strutil.h"
#include "drivers/pdf/pdfdriver.h"
#include "drivers/ps/ppdfile.h"
#include "drivers/ps/psdocument.h"
#include "fonts/fontconfigxml.h"
#include "fonts/fontregistry.h"
#include "formatting/imagemanager.h"

namespace {

// Owning pointer, null until the first print_manager() call and again after
// release_print_manager().
TPrintManager* g_printManager = nullptr;

// Both pointers refer to string literals, so the entries need no ownership of their text.
struct TStyleAttribute {
    const char* name;
    const char* value;
};

struct TNamedStyle {
    const char* name;
    std::vector<TStyleAttribute> attributes;
};

// The default attributes of the report-markup elements that have them.
const std::vector<TNamedStyle>& named_style_table()
{
    // Built on the first call and kept for the life of the program, so a manager made after a
    // release reads the same table.
    static const std::vector<TNamedStyle> table = {
        {"H1", {{"margin-top", "6pt"}, {"margin-bottom", "6pt"}, {"font-size", "14pt"}, {"font-weight", "bold"}}},
        {"H2", {{"margin-top", "4pt"}, {"margin-bottom", "4pt"}, {"font-size", "12pt"}, {"font-weight", "bold"}}},
        {"H3", {{"margin-top", "3pt"}, {"margin-bottom", "3pt"}, {"font-size", "11pt"}, {"font-weight", "bold"}}},
        {"H4", {{"margin-top", "3pt"}, {"margin-bottom", "2pt"}, {"font-size", "10pt"}, {"font-weight", "bold"}}},
        {"H5", {{"margin-top", "3pt"}, {"margin-bottom", "0pt"}, {"font-weight", "bold"}, {"font-style", "italic"}}},
        {"LI", {{"margin-top", "2pt"}, {"margin-bottom", "2pt"}}},
    };
    return table;
}

// What the fonts and drivers refuse reaches the document it happened in, or
// the library's own list when no document is involved.
void report_layer_error(TPRTDocument* owner, int code, const std::string& message, bool setErrorFlag)
{
    // Without an owner there is no document to flag, so setErrorFlag has no effect on this path
    // and the entry gets the context "OVLAYOUT".
    if (!owner) {
        print_manager().SetError(nullptr, code, message);
        return;
    }
    owner->ReportError(code, message);
    if (setErrorFlag)
        owner->SetErrorFlag();
}

}  // namespace

TPrintManager::TPrintManager()
    : m_reportParser(std::make_unique<TPrintXmlParser>()), m_elementParser(std::make_unique<TPRTXmlParser>())
{

    // Each style gets its own list, which the map owns; ApplyNamedStyle later reads these lists
    // without changing them.
    for (const TNamedStyle& style : named_style_table()) {
        auto list = std::make_unique<TArgStringList>(false, dupAccept, true);
        for (const TStyleAttribute& a : style.attributes)
            list->Add(a.name, a.value);
        m_namedStyles.Put(style.name, std::move(list));
    }
    install_driver_image_services();
    set_error_reporter(&report_layer_error);
    // Remembered before this object takes the host's place, because the destructor has to put the
    // earlier host back.
    m_previousHost = document_host();
    set_document_host(this);
}

TPrintManager::~TPrintManager()
{
    // Documents go first, while this manager is still their host and the cached printer
    // descriptions still exist.
    DeleteDocumentsAndClear();
    // The cache holds raw pointers, so each file is freed through the destroy hook before the
    // table is emptied.
    m_ppdCache.ForEach([this](const std::string&, TPPDFile* file) {
        if (file && m_ppdHooks.destroy)
            m_ppdHooks.destroy(file);
    });
    m_ppdCache.Clear();
    // Restores the earlier host only if no other host has been installed since; otherwise the
    // newer one stays in place.
    if (document_host() == this)
        set_document_host(m_previousHost);
}

// ---------------------------------------------------------------------------
// Documents

uint32_t TPrintManager::AddDocument(const std::string& docId, TPRTDocument* document)
{
    if (!document)
        return 0;
    // Dropped before any delete below, so the remembered pointer cannot outlive its document.
    ForgetLastDocument();
    // Set with every document, so a reporter replaced in between is put back.
    set_error_reporter(&report_layer_error);
    // The lambda captures nothing and asks for the manager at each call, so it does not hold on to
    // one that has been released.
    set_ppd_file_lookup([](const std::string& name) { return print_manager().GetPPDFile(name); });
    TPRTDocument* old = m_documents.Get(docId, nullptr);
    if (old && old != document) {
        // The id names the new document from now on, in the letter case
        // given with it; no other id may keep pointing at the deleted one.
        std::vector<std::string> ids;
        // The ids are collected first and removed afterwards, so the table is not changed while it
        // is being walked. A document can stand under several ids, since entering it again under
        // another id leaves the earlier one.
        m_documents.ForEach([&](const std::string& key, TPRTDocument* value) {
            if (value == old)
                ids.push_back(key);
        });
        for (const std::string& id : ids)
            m_documents.Remove(id);
        delete old;
    } else if (old == document) {
        // The same document under the same id is not deleted; its entry is only taken out, so that
        // Put enters it with the spelling of this call.
        m_documents.Remove(docId);
    }
    m_documents.Put(docId, document);
    return document->Handle();
}

TPRTDocument* TPrintManager::FindDocument(const std::string& docId) const { return m_documents.Get(docId, nullptr); }

TPRTDocument* TPrintManager::DocumentFromHandle(uint32_t handle) const
{
    if (handle == 0 || handle == 0xFFFFFFFFu)
        return nullptr;
    // An empty memory holds handle 0, which the check above has already turned away, so it cannot
    // match here.
    if (handle == m_lastHandle)
        return m_lastDocument;
    TPRTDocument* found = nullptr;
    m_documents.ForEach([&](const std::string&, TPRTDocument* document) {
        if (!found && document && document->Handle() == handle)
            found = document;
    });
    // Only hits are remembered. A failed lookup walks the whole table again next time, so a
    // document registered later is found.
    if (found) {
        m_lastHandle = handle;
        m_lastDocument = found;
    }
    return found;
}

bool TPrintManager::DestroyDocument(TPRTDocument* document)
{
    if (!document)
        return false;
    ForgetLastDocument();
    // Until an id is found the pointer is only compared, not followed, so an unregistered document
    // is neither touched nor deleted.
    std::vector<std::string> ids;
    m_documents.ForEach([&](const std::string& key, TPRTDocument* value) {
        if (value == document)
            ids.push_back(key);
    });
    if (ids.empty())
        return false;
    for (const std::string& id : ids)
        m_documents.Remove(id);
    // By now no id leads to the document, so an error it records while being deleted gets the
    // context "unknown".
    delete document;
    return true;
}

void TPrintManager::DeleteDocumentsAndClear()
{
    // A document registered under two ids is listed once here, which keeps it from being deleted
    // twice.
    std::vector<TPRTDocument*> documents;
    m_documents.ForEach([&](const std::string&, TPRTDocument* document) {
        if (document && std::find(documents.begin(), documents.end(), document) == documents.end())
            documents.push_back(document);
    });
    // Emptied first: a document that reports while it is deleted is no
    // longer registered.
    m_documents.Clear();
    ForgetLastDocument();
    for (TPRTDocument* document : documents)
        delete document;
}

void TPrintManager::Reset()
{
    // Comes before ClearError, so an error recorded while the documents are deleted does not
    // remain as the current error state.
    DeleteDocumentsAndClear();
    m_properties.Clear();
    ClearError();
}

// ---------------------------------------------------------------------------
// Errors

std::string TPrintManager::ContextName(const TPRTDocument* document) const
{
    if (!document)
        return "OVLAYOUT";
    std::string name;
    bool found = false;
    // With several ids the first one met in the table's walk is used.
    m_documents.ForEach([&](const std::string& key, TPRTDocument* value) {
        if (!found && value == document) {
            name = key;
            found = true;
        }
    });
    return found ? name : std::string("unknown");
}

void TPrintManager::SetError(const TPRTDocument* document, int code, const std::string& message)
{
    m_errorContext = ContextName(document);
    m_errorCode = code;
    m_errorMessage = message;
    // Such codes still replace the current error state set above: -1000 shows up in ErrorCode()
    // but not in the list, while -999 does both.
    if (code < -999)
        return;
    // Code 442 with the message "x" and no document becomes "442 [OVLAYOUT] x" with handle 0. The
    // handle is stored rather than the pointer, so entries can stay after their document is
    // deleted.
    m_errorList.push_back(
        TErrorEntry{int_to_text(code) + " [" + m_errorContext + "] " + message, document ? document->Handle() : 0});
    // A long run must not grow the list without end: the oldest entries go.
    while (m_errorList.size() > static_cast<size_t>(kMaxErrorEntries))
        m_errorList.pop_front();
}

void TPrintManager::ClearError()
{
    m_errorContext.clear();
    m_errorMessage.clear();
    m_errorCode = 0;
}

std::string TPrintManager::ErrorListText(const TPRTDocument* document)
{
    std::string text;
    const uint32_t handle = document ? document->Handle() : 0;
    // Reading for one document leaves its entries in place, so they can be read again and still
    // appear in the full list.
    for (const TErrorEntry& entry : m_errorList) {
        if (!document || entry.handle == handle) {
            text += entry.text;
            text += '\n';
        }
    }
    if (!document)
        m_errorList.clear();
    return text;
}

std::string TPrintManager::DocumentErrorList(const TPRTDocument* document)
{
    // Null must not be passed on: ErrorListText would take it as a request for every entry and
    // empty the list.
    return document ? ErrorListText(document) : std::string();
}

// ---------------------------------------------------------------------------
// Global properties

void TPrintManager::SetGlobalProperty(const std::string& key, const std::string& value)
{
    // Stored before the special keys are handled, so a font configuration that fails to load can
    // still be read back as a property.
    m_properties.Put(key, value);
    // Any value other than "TRUE" in any letter case or "1" switches the debugging off.
    if (ascii_equal_nocase(key, "PSDEBUG"))
        set_ps_debug(ascii_equal_nocase(value, "TRUE") || value == "1");
    if (ascii_equal_nocase(key, "FONTCONFIG")) {
        TFontXmlParser parser(font_registry());
        if (!parser.ParseText(value))
            SetError(nullptr, 1, "error loading font configuration");
    }
}

std::string TPrintManager::GetGlobalProperty(const std::string& key, bool* found)
{
    // Answered from the error list before the property table is asked. Reading it consumes the
    // entries, so a second read straight after gives an empty text.
    if (ascii_equal_nocase(key, "ERRORLIST")) {
        if (found)
            *found = true;
        return ErrorListText(nullptr);
    }
    return m_properties.Get(key, std::string(), found);
}

// ---------------------------------------------------------------------------
// Services

TPPDFile* TPrintManager::GetPPDFile(const std::string& name)
{
    bool cached = false;
    // The key is the name as requested, not the path found for it, so a later change of PPDPATH
    // does not affect a name already cached.
    TPPDFile* file = m_ppdCache.Get(name, nullptr, &cached);
    if (cached)
        return file;
    if (!m_ppdHooks.load)
        return nullptr;
    // An absolute name (the printer's own description, as the program's
    // printer setup names it) is used as it is; any other name stays inside
    // the PPD folders.
    const bool absolute = !name.empty() && name[0] == '/';
    if (!absolute && !is_confined_name(name))
        return nullptr;
    const std::string path = absolute ? name : find_file_in_path(m_properties.Get("PPDPATH", std::string()), name);
    if (path.empty())
        return nullptr;
    // Checked before the load hook runs, so a folder or a file above the size cap does not reach
    // the reader.
    if (!is_regular_file(path, kMaxPPDFileSize))
        return nullptr;
    try {
        file = m_ppdHooks.load(path);
    } catch (const stdexception&) {
        // An unreadable printer description counts as none; the next
        // request tries again.
        file = nullptr;
    }
    if (file)
        m_ppdCache.Put(name, file);
    return file;
}

bool TPrintManager::ApplyNamedStyle(const TArgStringList& attributes, TArgStringList& result,
                                    const std::string& style) const
{
    // The element's own attributes go in first and win. An H1 that sets font-size to 20pt keeps it
    // and gains margin-top 6pt, margin-bottom 6pt and font-weight bold; the 14pt default is
    // skipped.
    result = attributes;
    const TArgStringList* defaults = m_namedStyles.Get(style, nullptr);
    if (!defaults)
        return false;
    for (int i = 0; i < defaults->Count(); ++i) {
        int index = -1;
        if (!result.Find(defaults->Key(i), index))
            result.Add(defaults->Key(i), defaults->Value(i));
    }
    // True for a known style with attributes, even when the element already sets all of them and
    // nothing was added.
    return defaults->Count() > 0;
}

bool TPrintManager::LoadPageStyle(const std::string& formatName, TArgStringList& documentStyle,
                                  TArgStringList& firstPage, TArgStringList& secondPage)
{
    firstPage.Clear();
    secondPage.Clear();
    TXsiConverter& converter = library_xsi_converter();
    converter.Convert(formatName);
    // An empty conversion result is the sign of failure here; all three lists are then empty, so
    // no earlier style remains in them.
    if (converter.Result().empty()) {
        documentStyle.Clear();
        return false;
    }
    return library_style_collector().Collect(converter.Result(), documentStyle, firstPage, secondPage);
}

uwstring TPrintManager::DecodeText(std::string_view bytes, std::string_view encoding) const
{
    return decode_to_uwstring(bytes, encoding.empty() ? std::string_view(m_defaultEncoding) : encoding);
}

bool TPrintManager::HasFont(const std::string& name, int weight, bool italic) const
{
    return font_registry().HasFont(name, weight, italic);
}

void TPrintManager::SetImageData(std::string_view objectId, const char* bytes, int32_t size, int32_t kind)
{
    // The bytes are copied, so the caller's buffer is not needed afterwards. Null bytes or a size
    // of 0 or less hand over an empty string rather than a null pointer.
    auto data = std::make_unique<std::string>();
    if (bytes && size > 0)
        data->assign(bytes, static_cast<size_t>(size));
    image_manager().SetImageData(objectId, std::move(data), kind);
}

void TPrintManager::ClearImages() { image_manager().Clear(); }

void TPrintManager::SetImageResolver(TLytImageResolverFnc resolver) { image_manager().SetImageResolver(resolver); }

void TPrintManager::SetImageDataResolver(TLytImageDataResolverFnc resolver)
{
    image_manager().SetImageDataResolver(resolver);
}

void TPrintManager::SetFontResolver(TLytFontResolverFnc resolver) { font_registry().SetFontResolver(resolver); }

// ---------------------------------------------------------------------------
// Parse fronts

void TPrintManager::RecordSyntaxError(const TPRTDocument* document, const TXmlSyntaxError& error,
                                      const std::string& fileName)
{
    std::string message = "XML Parser Error: " + error.message + " (line " + int_to_text(error.line) + ", col " +
        int_to_text(error.column) + ")";
    if (!fileName.empty())
        message += " in \"" + fileName + "\"";
    SetError(document, kXmlSyntaxErrorCode, message);
}

bool TPrintManager::ParseReportMarkup(std::string_view text, TPRTDocument* document, const std::string& encoding)
{
    const bool ok = m_reportParser->Parse(text, document, encoding);
    // Other failures, such as an exception that is not a syntax error or a call during a running
    // parse, return false without recording anything here.
    if (!ok && m_reportParser->LastError().failed)
        RecordSyntaxError(document, m_reportParser->LastError(), std::string());
    return ok;
}

bool TPrintManager::ParseElementCalls(std::unique_ptr<TXmlInput> input, TPRTDocument* document,
                                      const std::string& encoding)
{
    // Copied before the move below: the front takes over the input, which is gone by the time an
    // error message needs the name.
    const std::string fileName = (input && input->Kind() == TXmlInput::kFile) ? input->FileName() : std::string();
    const bool ok = m_elementParser->Parse(std::move(input), document, encoding);
    if (!ok && m_elementParser->LastError().failed)
        RecordSyntaxError(document, m_elementParser->LastError(), fileName);
    return ok;
}

// ---------------------------------------------------------------------------

TPrintManager& print_manager()
{
    // The hooks are set right after construction, so the manager returned here can load printer
    // descriptions from the first call on.
    if (!g_printManager) {
        g_printManager = new TPrintManager();
        // The library's own manager reads PPD files with the PostScript side's reader.
        g_printManager->SetPPDFileHooks({[](const std::string& path) -> TPPDFile* { return new TPPDFile(path); },
                                         [](TPPDFile* file) { delete file; }});
    }
    return *g_printManager;
}

void release_print_manager()
{
    // The pointer is cleared only after the delete. A layer error without an owner raised
    // meanwhile still reaches the manager being deleted instead of making a second one.
    delete g_printManager;
    g_printManager = nullptr;
}
