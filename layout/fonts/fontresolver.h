// The host program's font resolver as the library sees it.
//
// The registry calls it when a lookup finds no font under the requested key,
// with the family name exactly as the caller of the lookup passed it, the
// weight and the italic flag (0 or 1). The host answers by sending font
// configuration XML through lyt_setfontconfig before it returns (re-entering
// the registry on the same thread); the registry then retries the lookup
// once. The returned integer is ignored.
//
// The program sends one FONTS element holding one FONT element per request:
// name (as requested), filename, embedded and subset "true", italic "true" or
// "false", weight "bold" (requested weight 500 or more) or "normal", encoding
// "Identity-H"; when it has no font of that name it sends nothing.
#ifndef OVL_FONTS_FONTRESOLVER_H
#define OVL_FONTS_FONTRESOLVER_H

// The same signature as TLytFontResolverFnc of the public header.
using TFontResolverFnc = int (*)(const char* fontname, int weight, unsigned char italic);

#endif
