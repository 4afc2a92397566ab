// How the font kinds beyond the built-in fonts write themselves into a PDF
// document: TrueType and OpenType fonts as simple fonts or as Type0 fonts
// over a CIDFontType2 or CIDFontType0 descendant, with their font programs.
#ifndef OVL_DRIVERS_PDF_PDFFONTWRITER_H
#define OVL_DRIVERS_PDF_PDFFONTWRITER_H

#include <string>

#include "core/containers.h"

class TPDFDocumentBase;
class TPDFFont;
class TPRT_TTFFont;
class TPRT_T1Font;
class TPRT_CJKFont;
struct TGlyph;

// The font dictionary of a TrueType font (8-bit or glyph-id) and, when it is
// embedded, its program. A program that cannot be made leaves the font
// without one (and the PDF font reports so through HasProgram).
void write_truetype_font(TPRT_TTFFont& font, TPDFDocumentBase& document, TPDFFont& pdfFont);

// The font dictionary of a Type 1 font and, when it is embedded, its
// program (none when its file is missing or malformed).
void write_type1_font(TPRT_T1Font& font, TPDFDocumentBase& document, TPDFFont& pdfFont);

// The Type0 font of a CJK font over a CIDFontType0 descendant that names
// its character collection; the viewer supplies the font, nothing is
// embedded.
void write_cjk_font(TPRT_CJKFont& font, TPDFDocumentBase& document, TPDFFont& pdfFont);

// The ToUnicode CMap of glyph-id fonts: one line per used glyph that shows a
// character, characters beyond U+FFFF as surrogate pairs, a ligature mapped
// to all its characters.
std::string make_to_unicode_cmap(const TList<const TGlyph*>& glyphs);

#endif
