/* Compiled as C: the public header must be valid C for programs and tests that include it. */
#include "ovlayout_api.h"

int ovl_public_header_c_check(void)
{
    TLytImageResolverFnc image = 0;
    TLytImageDataResolverFnc imageData = 0;
    TLytFontResolverFnc font = 0;
    lyt_dochandle doc = 0;
    icu_handle icu = 0;
    const char16_t wide = u'x';
    return (int)(sizeof doc + sizeof icu) + (image == 0) + (imageData == 0) + (font == 0) + (wide == u'x') +
           (LYT_BUFFER_TOO_SMALL == -1001);
}
