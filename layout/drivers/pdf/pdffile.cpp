/*
 * Keeps the numbered list of a PDF document's indirect objects, writes the file around it and
 * connects fonts to the code that fills their dictionaries. An object's number is its position in
 * the list plus one, so entries are nulled, not removed. The output text must hold the file from
 * its first byte, because its length serves as the offset. WriteObjects stores the offsets that
 * WriteXref prints, and WriteXref stores the table position that WriteTrailer prints, so they run
 * in that order.
 */
#include "drivers/pdf/pdffile.h"

#include <cinttypes>
#include <cstdio>

#include "drivers/pdf/pdffontwriter.h"
#include "drivers/pdf/pdfobjects.h"
#include "fonts/builtinfont.h"
#include "fonts/cjkfont.h"
#include "fonts/truetype.h"
#include "fonts/type1.h"

int TPDFDocumentBase::AddObject(TPDFRef* reference)
{
    m_objects.Add(reference);
    return m_objects.Count();
}

void TPDFDocumentBase::ForgetObject(int number, TPDFRef* reference)
{
    // The slot is cleared only while it still holds this very reference, so a number that does not
    // belong to the caller cannot free another object's entry.
    if (number >= 1 && number <= m_objects.Count() && m_objects[number - 1] == reference)
        m_objects[number - 1] = nullptr;
}

void TPDFDocumentBase::WriteHeader(std::string& out, bool pdfa)
{
    out += "%PDF-1.4\n";
    if (pdfa)
        out += "%\xE2\xE3\xCF\xD3\n";
}

void TPDFDocumentBase::WriteObjects(std::string& out)
{
    for (TPDFRef* ref : m_objects) {
        if (!ref)
            continue;
        ref->SetOffset(out.size());
        ref->WriteObject(out);
    }
}

void TPDFDocumentBase::WriteXref(std::string& out)
{
    m_xrefOffset = out.size();
    out += "xref\n0 " + std::to_string(m_objects.Count() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (TPDFRef* ref : m_objects) {
        if (ref) {
            // Ten digits of offset, five of generation, the letter and the separators make exactly
            // 20 bytes, the fixed entry size by which a reader finds an object. Offset 1234 gives
            // "0000001234 00000 n ".
            std::snprintf(line, sizeof line, "%010" PRIu64 " 00000 n \n", ref->Offset());
            out += line;
        } else {
            // A reference destroyed before the file was written: a free entry
            // keeps the numbers of the objects after it in place.
            out += "0000000000 65535 f \n";
        }
    }
}

void TPDFDocumentBase::WriteTrailer(std::string& out, TPDFRef* root, TPDFRef* info, bool pdfa)
{
    // /Size also counts the free entry 0, so three listed objects give 4.
    out += "trailer\n<</Size " + std::to_string(m_objects.Count() + 1);
    if (root)
        out += "\n/Root " + root->Serialize();
    if (pdfa)
        out += "\n/ID [<0102030405060708><0102030405060708>]";
    if (info)
        out += "\n/Info " + info->Serialize();
    out += "\n>>\nstartxref\n" + std::to_string(m_xrefOffset) + "\n%%EOF\n";
}

// ---------------------------------------------------------------------------
// Fonts: the document's per-document fonts and how each kind of font writes
// its dictionary into it. Built-in fonts write their names; the other kinds
// are written by pdffontwriter.cpp.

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
    else if (auto* trueType = dynamic_cast<TPRT_TTFFont*>(&font))
        write_truetype_font(*trueType, *document, *pdfFont);
    else if (auto* type1 = dynamic_cast<TPRT_T1Font*>(&font))
        write_type1_font(*type1, *document, *pdfFont);
    else if (auto* cjk = dynamic_cast<TPRT_CJKFont*>(&font))
        write_cjk_font(*cjk, *document, *pdfFont);
}

}  // namespace

TPDFDocumentBase::TPDFDocumentBase()
{
    // The static local runs the installation once, when the first document is constructed; later
    // documents find it done.
    static const bool writerInstalled = (set_pdf_font_writer(&write_pdf_font), true);
    (void)writerInstalled;
}

TDRV_Font* TPDFDocumentBase::MakeFont(TPRT_BaseFont* font, bool subset) { return new TPDFFont(this, font, subset); }

void TPDFDocumentBase::WriteFont(TPRT_BaseFont& font, TDRV_Font& documentFont)
{
    auto* pdfFont = dynamic_cast<TPDFFont*>(&documentFont);
    if (!pdfFont)
        return;
    // A cast sideways: it succeeds only when the complete document object also derives from
    // TPDFFontResources. The name is entered before the dictionary is filled, and a second font of
    // the same name is not written.
    if (auto* resources = dynamic_cast<TPDFFontResources*>(this)) {
        const std::string name = font.GetResourceName(false);
        if (resources->HasFontResource(name))
            return;
        resources->AddFontResource(name, pdfFont);
    }
    font.WritePdfFont(this, pdfFont);
}
