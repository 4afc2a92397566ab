// The file structure of a PDF document: the list of indirect objects in
// numbering order and the byte layout of the file (header, objects,
// cross-reference table, trailer).
//
// TPDFDocumentBase is what the object model and the fonts need of a PDF
// document (the fonts are written through it); the PDF document of the
// driver derives from it and adds the catalog, the page tree, the resources
// and the information dictionary.
#ifndef OVL_DRIVERS_PDF_PDFFILE_H
#define OVL_DRIVERS_PDF_PDFFILE_H

#include <cstdint>
#include <string>

#include "core/containers.h"
#include "fonts/drvfont.h"

class TPDFFont;
class TPDFRef;

class TPDFDocumentBase : public TDRV_Document {
public:
    TPDFDocumentBase();
    int GetDocumentKind() const override { return kindPdf; }
    // Whether the document is to be a PDF/A file (its fonts then add what
    // PDF/A asks of them).
    virtual bool IsPDFA() const { return false; }

    // --- Fonts ---

    // A TPDFFont.
    TDRV_Font* MakeFont(TPRT_BaseFont* font, bool subset) override;
    // A PDF font whose resource name the document's font resources do not
    // hold yet joins them and writes its dictionary (TPRT_BaseFont::WritePdfFont).
    void WriteFont(TPRT_BaseFont& font, TDRV_Font& documentFont) override;

    // --- Objects and file ---

    // Appends an owning reference to the object list and returns its object
    // number (the length of the list: the first reference is number 1).
    // The list never owns the references.
    int AddObject(TPDFRef* reference);
    // Called by a reference that is destroyed: its entry becomes free.
    void ForgetObject(int number, TPDFRef* reference);
    const TList<TPDFRef*>& Objects() const { return m_objects; }
    int ObjectCount() const { return m_objects.Count(); }

    // "%PDF-1.4\n"; in PDF/A mode followed by a comment of four bytes above
    // 127, so that transfer programs treat the file as binary.
    static void WriteHeader(std::string& out, bool pdfa);
    // Every listed object in number order; each reference's offset is set to
    // the position at which its object starts in out.
    void WriteObjects(std::string& out);
    // The cross-reference table; its offset is remembered for the trailer.
    void WriteXref(std::string& out);
    // The trailer with /Size, /Root, in PDF/A mode the fixed /ID, and /Info
    // when an information dictionary is given.
    void WriteTrailer(std::string& out, TPDFRef* root, TPDFRef* info, bool pdfa);

    uint64_t XrefOffset() const { return m_xrefOffset; }

private:
    TList<TPDFRef*> m_objects;
    uint64_t m_xrefOffset = 0;
};

// The /Font resources of a PDF document, as the fonts are written into it at
// its end. The PDF document class implements it next to TPDFDocumentBase;
// without it every font is written.
class TPDFFontResources {
public:
    virtual ~TPDFFontResources() = default;
    // Whether the /Font resource dictionary has an entry of the name.
    virtual bool HasFontResource(const std::string& name) = 0;
    // Adds an entry of the name referring to the font's dictionary.
    virtual void AddFontResource(const std::string& name, TPDFFont* font) = 0;
};

#endif
