// How TrueType and OpenType fonts write themselves into a PostScript
// document: an 8-bit font as a Type 42 font, a glyph-id font as a CIDFontType
// 2 font composed with an identity CMap into a Type 0 font, each over a
// subset of the glyphs the document shows. Fonts with CFF outlines are
// written as CFF font sets (the 8-bit ones re-encoded, the glyph-id ones
// composed like the TrueType ones).
#ifndef OVL_DRIVERS_PS_PSFONTWRITER_H
#define OVL_DRIVERS_PS_PSFONTWRITER_H

#include <string>

class TPSDocument;
class TPSFont;
class TPRT_TTFFont;

void write_ps_truetype_font(TPRT_TTFFont& font, TPSDocument& document, TPSFont& psFont);

// The CIDMap text of a CIDFontType 2 font of n glyph ids: the identity
// mapping filled in by the prolog's procedure, in one string or in two when
// one would pass the limit of a PostScript string.
std::string ps_identity_cidmap(int n);

#endif
