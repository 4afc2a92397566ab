/* The public header as a C compiler sees it (public_header_c.c). */
#ifndef OVL_PUBLIC_HEADER_C_H
#define OVL_PUBLIC_HEADER_C_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct ovl_c_view {
    size_t dochandle_size;
    size_t icu_handle_size;
    size_t char16_size;
    size_t resolver_sizes;
    long buffer_too_small;
    long invalid_document;
};

void ovl_public_header_c_view(struct ovl_c_view* view);

#ifdef __cplusplus
}
#endif

#endif
