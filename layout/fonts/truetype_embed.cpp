// Writing TrueType fonts into output documents. The PDF form (simple and
// composite fonts with their subset programs) and the PostScript form (Type 42)
// are built over the data TPRT_TTFFont reads; until they are in, a TrueType
// font adds nothing to a document beyond the per-document font that its text
// made.
#include "fonts/truetype.h"

void TPRT_TTFFont::WritePdfFont(TPDFDocumentBase* document, TPDFFont* font) {}

void TPRT_TTFFont::WritePostScriptFont(TPSDocumentBase* document, TPSFont* font) {}
