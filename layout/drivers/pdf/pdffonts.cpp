// The fonts' part of a PDF document: its per-document fonts and how each kind
// of font writes its dictionary into it.
//
// Built-in fonts write their names. TrueType fonts are to be written here too
// (a simple font, or a Type0 font over a CIDFontType2/CIDFontType0
// descendant, with a subset font program), from what TPRT_TTFFont gathered
// (table directory, collection and CFF offsets, metrics, used-code range)
// and the per-document font's used codes and glyphs. Until then a TrueType
// font adds nothing to a document beyond the per-document font that its text
// made.
#include "drivers/pdf/pdffile.h"
#include "drivers/pdf/pdfobjects.h"
#include "fonts/builtinfont.h"

namespace {

// /Subtype /Type1, /BaseFont and, for the text fonts, /Encoding.
void write_builtin_font(const TPRT_BuiltInFont& font, TPDFFont& pdfFont)
{
    pdfFont.Set("Subtype", std::make_unique<TPDFName>("Type1"));
    pdfFont.Set("BaseFont", std::make_unique<TPDFName>(font.GetPostScriptName()));
    if (!font.GetEncoding().empty())
        pdfFont.Set("Encoding", std::make_unique<TPDFName>(font.GetEncoding()));
}

void write_pdf_font(TPRT_BaseFont& font, TPDFDocumentBase* document, TPDFFont* pdfFont)
{
    if (!document || !pdfFont)
        return;
    if (const auto* builtIn = dynamic_cast<const TPRT_BuiltInFont*>(&font))
        write_builtin_font(*builtIn, *pdfFont);
}

}  // namespace

TPDFDocumentBase::TPDFDocumentBase()
{
    static const bool writerInstalled = (set_pdf_font_writer(&write_pdf_font), true);
    (void)writerInstalled;
}

TDRV_Font* TPDFDocumentBase::MakeFont(TPRT_BaseFont* font, bool subset) { return new TPDFFont(this, font, subset); }

void TPDFDocumentBase::WriteFont(TPRT_BaseFont& font, TDRV_Font& documentFont)
{
    auto* pdfFont = dynamic_cast<TPDFFont*>(&documentFont);
    if (!pdfFont)
        return;
    if (auto* resources = dynamic_cast<TPDFFontResources*>(this)) {
        const std::string name = font.GetResourceName(false);
        if (resources->HasFontResource(name))
            return;
        resources->AddFontResource(name, pdfFont);
    }
    font.WritePdfFont(this, pdfFont);
}
