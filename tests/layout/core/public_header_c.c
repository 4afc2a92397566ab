/* Compiled as C: the public header must be valid C for programs and tests that include it. */
#include "ovlayout_api.h"

#include "public_header_c.h"

/* What a C compiler makes of the header; the C++ test compares it with its own view. */
void ovl_public_header_c_view(struct ovl_c_view* view)
{
    TLytImageResolverFnc image = 0;
    TLytImageDataResolverFnc imageData = 0;
    TLytFontResolverFnc font = 0;
    view->dochandle_size = sizeof(lyt_dochandle);
    view->icu_handle_size = sizeof(icu_handle);
    view->char16_size = sizeof(char16_t);
    view->resolver_sizes = sizeof image + sizeof imageData + sizeof font;
    view->buffer_too_small = LYT_BUFFER_TOO_SMALL;
    view->invalid_document = LYT_ERR_INVALID_DOCUMENT;
}
