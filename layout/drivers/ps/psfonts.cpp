// The fonts' part of a PostScript document: its per-document fonts and how
// each kind of font writes its resources into it.
//
// Built-in fonts are re-encoded. TrueType fonts are to be written here too
// (Type 42, from what TPRT_TTFFont gathered and the per-document font's used
// glyphs); until then a TrueType font adds nothing to a document beyond the
// per-document font that its text made.
#include "drivers/ps/psobjects.h"
#include "fonts/builtinfont.h"

namespace {

// Always adds the Cp1252 vector (Symbol and ZapfDingbats included: their
// re-encoded resource refers to it), then the re-encoded font.
void write_builtin_font(TPRT_BuiltInFont& font, TPSDocumentBase& document)
{
    document.AddEncoding(font.GetEncodingName());
    document.AddReencodedFont(font.GetPostScriptFontName(false), "Cp1252");
}

void write_ps_font(TPRT_BaseFont& font, TPSDocumentBase* document, TPSFont* psFont)
{
    if (!document)
        return;
    if (auto* builtIn = dynamic_cast<TPRT_BuiltInFont*>(&font))
        write_builtin_font(*builtIn, *document);
}

}  // namespace

TPSDocumentBase::TPSDocumentBase()
{
    static const bool writerInstalled = (set_ps_font_writer(&write_ps_font), true);
    (void)writerInstalled;
}

TDRV_Font* TPSDocumentBase::MakeFont(TPRT_BaseFont* font, bool subset) { return new TPSFont(this, font, subset); }

void TPSDocumentBase::WriteFont(TPRT_BaseFont& font, TDRV_Font& documentFont)
{
    if (auto* psFont = dynamic_cast<TPSFont*>(&documentFont))
        font.WritePostScriptFont(this, psFont);
}
