// The layout library's central object: the documents by id, the global
// properties, the error state with its error list, the cache of printer
// descriptions (PPD), the named default styles of report markup, the default
// text encoding and the two XML parser fronts that feed documents.
//
// Every part of the library records its errors here (documents through
// TDocumentHost, which the manager installs while it lives).
#ifndef OVL_API_PRINTMANAGER_H
#define OVL_API_PRINTMANAGER_H

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "api/parsehandlers.h"
#include "core/containers.h"
#include "core/uwstring.h"
#include "formatting/document.h"
#include "ovlayout_api.h"

class TPPDFile;  // printer description of the PostScript driver

// How the PostScript side reads and frees its printer descriptions; without
// them no PPD file is ever found.
struct TPPDFileHooks {
    TPPDFile* (*load)(const std::string& path) = nullptr;
    void (*destroy)(TPPDFile* file) = nullptr;
};

// The code under which an XML syntax error of a parse front is recorded.
constexpr int kXmlSyntaxErrorCode = 442;

// One entry of the error list: its text and the handle of its document (0 none).
struct TErrorEntry {
    std::string text;
    uint32_t handle = 0;
};

class TPrintManager : public TDocumentHost {
public:
    // The error list keeps at most this many entries; the oldest go first.
    static constexpr int kMaxErrorEntries = 1000;
    // PPD files larger than this are not read.
    static constexpr int64_t kMaxPPDFileSize = 16 * 1024 * 1024;

    // Installs itself as the documents' host (until it is deleted).
    TPrintManager();
    // Deletes every document, PPD file and named style.
    ~TPrintManager() override;
    TPrintManager(const TPrintManager&) = delete;
    TPrintManager& operator=(const TPrintManager&) = delete;

    // --- Documents ---

    // Enters the document (owned from now on) under the id (letter case
    // ignored). A document registered under that id before is deleted.
    // Returns the document's handle.
    uint32_t AddDocument(const std::string& docId, TPRTDocument* document);
    // The document registered under the id, or null.
    TPRTDocument* FindDocument(const std::string& docId) const;
    // The live document of a handle; null for 0, 0xFFFFFFFF and every
    // handle of a document that is not (or no longer) registered.
    TPRTDocument* DocumentFromHandle(uint32_t handle) const;
    // Removes every id of the document and deletes it; false when it is not registered.
    bool DestroyDocument(TPRTDocument* document);
    // Back to the constructed state except the PPD cache, the named styles,
    // the error list and the default encoding: documents deleted, document
    // table and global properties emptied, error state cleared.
    void Reset();

    // --- Errors ---

    // Records an error; document may be null. Codes of -999 and above also
    // enter the error list.
    void SetError(const TPRTDocument* document, int code, const std::string& message) override;
    // Empties context, message and code; the error list stays.
    void ClearError();
    int ErrorCode() const { return m_errorCode; }
    const std::string& ErrorMessage() const { return m_errorMessage; }
    const std::string& ErrorContext() const { return m_errorContext; }
    // The id the document was registered under, "OVLAYOUT" for null,
    // "unknown" for a document not registered.
    std::string ContextName(const TPRTDocument* document) const;
    // The entries of the document, each ended by "\n"; for null every
    // entry, and the list is emptied.
    std::string ErrorListText(const TPRTDocument* document);
    std::string DocumentErrorList(const TPRTDocument* document) override;
    // The XSI page style of the name (converter, then style collector).
    bool LoadPageStyle(const std::string& formatName, TArgStringList& documentStyle, TArgStringList& firstPage,
                       TArgStringList& secondPage) override;
    void NamedStyleAttributes(const TArgStringList& attributes, TArgStringList& result,
                              const std::string& style) override
    {
        ApplyNamedStyle(attributes, result, style);
    }
    uwstring DecodeDocumentText(const std::string& bytes, const std::string& encoding) override
    {
        return DecodeText(bytes, encoding);
    }
    int ErrorEntryCount() const { return static_cast<int>(m_errorList.size()); }

    // --- Global properties ---

    // "FONTCONFIG" also loads the value into the font registry (error 1
    // "error loading font configuration" when that fails).
    void SetGlobalProperty(const std::string& key, const std::string& value);
    // "ERRORLIST": the whole error list, which is emptied.
    std::string GetGlobalProperty(const std::string& key, bool* found = nullptr);

    // --- Services ---

    // The printer description named by a document: cached, else looked up
    // along the ";"-separated folders of the global property "PPDPATH".
    // Names from documents stay inside those folders (no absolute names,
    // no ".."); null when nothing is found (then nothing is cached).
    TPPDFile* GetPPDFile(const std::string& name);
    void SetPPDFileHooks(const TPPDFileHooks& hooks) { m_ppdHooks = hooks; }
    int PPDCacheCount() const { return m_ppdCache.Count(); }

    // result := the element's attributes, then every attribute of the
    // named style the element does not set itself. False when the style is
    // unknown or empty.
    bool ApplyNamedStyle(const TArgStringList& attributes, TArgStringList& result, const std::string& style) const;

    // Bytes in the encoding (empty: the default "ISO-8859-1") as UTF-16;
    // each byte widened to one unit when the encoding cannot be used.
    uwstring DecodeText(std::string_view bytes, std::string_view encoding) const;
    const std::string& DefaultEncoding() const { return m_defaultEncoding; }

    // Whether the font registry has the font (its weight steps, no resolver,
    // no default font).
    bool HasFont(const std::string& name, int weight, bool italic) const;

    // Image store and resolvers (plain forwards).
    void SetImageData(std::string_view objectId, const char* bytes, int32_t size, int32_t kind);
    void ClearImages();
    void SetImageResolver(TLytImageResolverFnc resolver);
    void SetImageDataResolver(TLytImageDataResolverFnc resolver);
    void SetFontResolver(TLytFontResolverFnc resolver);

    // --- The parse fronts ---

    // Report markup: lyt_doc_appendxml and lyt_rpt_printxml.
    bool ParseReportMarkup(std::string_view text, TPRTDocument* document, const std::string& encoding);
    // Element calls: lyt_doc_load, lyt_doc_xmlappend and lyt_rpt_xmlprint.
    bool ParseElementCalls(std::unique_ptr<TXmlInput> input, TPRTDocument* document, const std::string& encoding);
    TPrintXmlParser& ReportMarkupParser() { return *m_reportParser; }
    TPRTXmlParser& ElementCallParser() { return *m_elementParser; }

private:
    void DeleteDocumentsAndClear();
    void RecordSyntaxError(const TPRTDocument* document, const TXmlSyntaxError& error, const std::string& fileName);

    std::unique_ptr<TPrintXmlParser> m_reportParser;
    std::unique_ptr<TPRTXmlParser> m_elementParser;
    THashMap<TPRTDocument*> m_documents{50, 75};
    // Every export looks its document up by handle: the last answer, until
    // a document comes or goes.
    mutable uint32_t m_lastHandle = 0;
    mutable TPRTDocument* m_lastDocument = nullptr;
    void ForgetLastDocument() { m_lastHandle = 0, m_lastDocument = nullptr; }
    std::string m_defaultEncoding{"ISO-8859-1"};
    THashMap<std::string> m_properties{50, 75};
    THashMap<TPPDFile*> m_ppdCache{500, 75};
    THashMap<std::unique_ptr<TArgStringList>> m_namedStyles{500, 75};
    std::string m_errorContext;
    int m_errorCode = 0;
    std::string m_errorMessage;
    std::deque<TErrorEntry> m_errorList;
    TPPDFileHooks m_ppdHooks;
    // The host before this manager; it takes over again when this one goes.
    TDocumentHost* m_previousHost = nullptr;
};

// The library's one print manager, made on first use.
TPrintManager& print_manager();
// Deletes it (library unload); the next print_manager() makes a new one.
void release_print_manager();

#endif
