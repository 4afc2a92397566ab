// The PDF document of the PDF driver: the object tree from the catalog down
// (page tree, pages with their contents streams, the one resource dictionary
// shared by all pages, the information dictionary and, for PDF/A, the XMP
// metadata stream and the sRGB output intent), and the writing of the whole
// file into the output text when the document is finished.
//
// Object numbers of a new document: 1 catalog, 2 page tree root, then for
// PDF/A 3 colour profile, 4 output intent, 5 metadata; then the information
// and the resource dictionary; every page takes the next two numbers,
// contents stream first. Fonts written at the end take the last numbers.
#ifndef OVL_DRIVERS_PDF_PDFDOCUMENT_H
#define OVL_DRIVERS_PDF_PDFDOCUMENT_H

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/affinematrix.h"
#include "core/containers.h"
#include "drivers/pdf/pdffile.h"
#include "drivers/pdf/pdfobjects.h"
#include "fonts/fontregistry.h"

class TPDFContentPage;
class TSVGGradient;
class TPRTDocument;

// A PDF/A error found when the document was written: the code and the text
// that go to the owner document.
struct TPDFAError {
    int code;
    std::string message;
};

// Text for a PDF text string (information dictionary): the bytes unchanged
// when the UTF-8 value is printable ASCII, else UTF-16BE with a byte-order
// mark.
std::string pdf_text_string_bytes(std::string_view utf8);
// A value for an XML text node of the XMP packet: valid UTF-8 without the
// control characters XML forbids, with & < > " ' escaped.
std::string xmp_escape(std::string_view utf8);
// 14 digits YYYYMMDDhhmmss become YYYY-MM-DDThh:mm:ssZ; other values stay.
std::string xmp_date(const std::string& value);
// The MD5 digest of the bytes (16 bytes).
std::string md5_digest(std::string_view bytes);

class TPDFDocument : public TPDFDocumentBase, public TPDFFontResources {
public:
    // output receives the file (may be null: then nothing is written);
    // owner receives the PDF/A error reports (may be null).
    TPDFDocument(TPRTDocument* owner, std::string* output, bool pdfa);
    ~TPDFDocument() override;

    // --- Information, catalog, XMP ---

    // /<key> of the information dictionary. CreationDate and ModDate become
    // "D:" + value + "Z", Trapped a name (/True, /False or /Unknown), other
    // keys a text string. The value is also kept for the XMP packet.
    void SetInfo(const std::string& key, const std::string& value);
    // /<key> of the catalog as a text string; the entries the document
    // itself keeps there (/Type, /Pages, /Metadata) are never replaced.
    void SetRootInfo(const std::string& key, const std::string& value);
    // Text appended to the XMP packet (one line per call).
    void AddXmpText(const std::string& text);
    bool IsPDFA() const override { return m_pdfa; }
    void SetPDFA(bool on) { m_pdfa = on; }

    // --- Pages ---

    // Ends the text block of the current page and makes a new page current.
    TPDFContentPage* NewPage();
    // Ends the text block of the current page; no page is current after it.
    void EndPage();
    // The n-th page of the current document part (1 = first) becomes the
    // current page; none when there is no such page.
    void SelectPage(int n);
    // A following document part counts its pages from 1 again.
    void StartDocumentPart();
    TPDFContentPage* CurrentPage() const { return m_currentPage; }
    // The default size of new pages and the size of the current page.
    void SetPageFormat(int width, int height);
    // The crop box of the current page.
    void SetCropHeight(int height);
    int PageCount() const;

    // --- Resources ---

    std::string NextImageName();
    std::string NextShadingName();
    TPDFDictionary* XObjects() const { return m_xobjects; }
    TPDFDictionary* Patterns() const { return m_patterns; }
    TPDFFontInfo* FontResources() const { return m_fonts; }
    bool HasFontResource(const std::string& name) override;
    void AddFontResource(const std::string& name, TPDFFont* font) override;
    // Set when a CMYK image is placed; PDF/A does not allow it.
    void SetCmykUsed() { m_cmykUsed = true; }
    // The image XObject registered under the key (any case), or null.
    TPDFImageStream* FindImage(const std::string& key) const;
    // Registers a picture with data under the upper-cased key as the next
    // image XObject (Im0, Im1, ...) of the /XObject resources, which own it;
    // a key already registered keeps its image. The registered stream.
    TPDFImageStream* AddImage(const std::string& key, std::unique_ptr<TDRV_Image> image);
    // Where a gradient fill learns the box (page space, thousandths) and the
    // matrix of the path it fills.
    void PlaceFillPattern(TPDFPattern* pattern, int minX, int minY, int maxX, int maxY, int pageHeight,
                          const TAffineMatrix& matrix);
    // A shading pattern of a gradient with two or more stops, named Sh0, Sh1,
    // ... in the /Pattern resources, which own it; null for anything else.
    TPDFPattern* CreatePattern(int patternType, const TSVGGradient* gradient);

    // --- The file ---

    // Closes what the pages left open, writes the fonts, then the whole file
    // into the output text (once; later calls do nothing). In PDF/A
    // mode the checks run before the XMP packet is completed, so that a
    // document that fails them does not claim conformance; their errors are
    // kept for Errors() and not reported here.
    void WriteFile();
    // The PDF/A checks over the fonts and colours used; true outside PDF/A
    // mode. Fills Errors().
    bool CheckPDFA();
    // Whether the last WriteFile claimed PDF/A conformance.
    bool ClaimedPDFA() const { return m_claimedPDFA; }
    const std::vector<TPDFAError>& Errors() const { return m_errors; }

    TPRTDocument* Owner() const { return m_owner; }
    std::string* Output() const { return m_output; }
    TPDFCatalog* Catalog() const { return m_catalog; }
    TPDFDictionary* Info() const { return m_info; }
    TPDFDictionary* Resources() const { return m_resources; }
    const THashMap<std::string>& InfoTable() const { return m_infoTable; }

private:
    void BuildOutputIntent();
    std::string XmpPacket(bool claimConformance) const;
    // The trailer; in PDF/A mode with an /ID made from the file written
    // from fileStart on.
    void WriteTrailerWithId(std::string& out, size_t fileStart);

    TPRTDocument* m_owner;
    std::string* m_output;
    bool m_pdfa;

    TPDFCatalog* m_catalog = nullptr;  // owned through m_catalogRef
    std::unique_ptr<TPDFRef> m_catalogRef;
    TPDFDictionary* m_info = nullptr;  // owned through m_infoRef
    std::unique_ptr<TPDFRef> m_infoRef;
    TPDFDictionary* m_resources = nullptr;  // owned through m_resourcesRef
    std::unique_ptr<TPDFRef> m_resourcesRef;
    TPDFDictionary* m_xobjects = nullptr;  // values of the resources
    TPDFDictionary* m_patterns = nullptr;
    TPDFFontInfo* m_fonts = nullptr;

    TStringList<TPDFImageStream*> m_images{false, dupAccept, true};
    std::vector<std::unique_ptr<TPDFName>> m_imageNames;  // the streams' resource names
    int m_imageCounter = 0;
    int m_shadingCounter = 0;
    int m_pageOffset = 0;
    TPDFContentPage* m_currentPage = nullptr;
    // The contents size of the last page left, which a new page reserves.
    size_t m_contentSizeHint = 0;

    THashMap<std::string> m_infoTable;
    std::string m_xmpText;
    bool m_cmykUsed = false;
    bool m_claimedPDFA = false;
    bool m_written = false;
    std::vector<TPDFAError> m_errors;
};

#endif
