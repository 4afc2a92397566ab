// How TrueType and OpenType fonts write themselves into a PostScript
// document: an 8-bit font as a Type 42 font, a glyph-id font as a CIDFontType
// 2 font composed with an identity CMap into a Type 0 font, each over a
// subset of the glyphs the document shows. Fonts with CFF outlines are
// written as CFF font sets (the 8-bit ones re-encoded, the glyph-id ones
// composed like the TrueType ones). Type 1 fonts write their program (from
// the PFB, raw or PFA file) and a copy re-encoded with their encoding.
#ifndef OVL_DRIVERS_PS_PSFONTWRITER_H
#define OVL_DRIVERS_PS_PSFONTWRITER_H

#include <string>
#include <string_view>

class TPSDocument;
class TPSFont;
class TPRT_TTFFont;
class TPRT_T1Font;

void write_ps_truetype_font(TPRT_TTFFont& font, TPSDocument& document, TPSFont& psFont);
void write_ps_type1_font(TPRT_T1Font& font, TPSDocument& document);

// Every line end (LF, CR, CR LF, LF CR) as one LF, and an LF after a last
// line without one; an empty text stays empty.
std::string normalize_line_ends(std::string_view text);
// The name a Type 1 program defines its font under (its /FontName entry);
// empty when the clear-text part names none.
std::string type1_program_font_name(std::string_view clearText);

// The CIDMap text of a CIDFontType 2 font of n glyph ids: the identity
// mapping filled in by the prolog's procedure, in one string or in two when
// one would pass the limit of a PostScript string.
std::string ps_identity_cidmap(int n);

#endif
