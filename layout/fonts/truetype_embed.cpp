// Writing TrueType fonts into output documents: the PDF form (a simple font,
// or a Type0 font over a CIDFontType2/CIDFontType0 descendant, with a subset
// font program) and the PostScript form (Type 42) belong here. They read what
// TPRT_TTFFont gathered (table directory, collection and CFF offsets, metrics,
// used-code range) and the per-document font's used codes and glyphs. Until
// they are written, a TrueType font adds nothing to a document beyond the
// per-document font that its text made.
#include "fonts/truetype.h"

void TPRT_TTFFont::WritePdfFont(TPDFDocumentBase* document, TPDFFont* font) {}

void TPRT_TTFFont::WritePostScriptFont(TPSDocumentBase* document, TPSFont* font) {}
