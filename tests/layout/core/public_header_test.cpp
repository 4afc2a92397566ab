#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "ovlayout_api.h"
#include "public_header_c.h"

namespace {

TEST(PublicHeader, ValidCAndCxxTypes)
{
    // C and C++ read the header alike: the same sizes and constants.
    ovl_c_view c{};
    ovl_public_header_c_view(&c);
    EXPECT_EQ(c.dochandle_size, sizeof(lyt_dochandle));
    EXPECT_EQ(c.icu_handle_size, sizeof(icu_handle));
    EXPECT_EQ(c.char16_size, sizeof(char16_t));
    EXPECT_EQ(c.resolver_sizes,
              sizeof(TLytImageResolverFnc) + sizeof(TLytImageDataResolverFnc) + sizeof(TLytFontResolverFnc));
    EXPECT_EQ(c.buffer_too_small, LYT_BUFFER_TOO_SMALL);
    EXPECT_EQ(c.invalid_document, LYT_ERR_INVALID_DOCUMENT);
    EXPECT_EQ(c.dochandle_size, 4u);
    EXPECT_EQ(c.char16_size, 2u);
    EXPECT_EQ(c.buffer_too_small, -1001);
    // The program takes the exports' types with decltype for its dlsym pointers.
    static_assert(std::is_same_v<decltype(&lyt_doc_create), lyt_dochandle (*)(const char*, const char*)>);
    static_assert(std::is_same_v<decltype(&lyt_rpt_printtextw), int (*)(lyt_dochandle, const char16_t*)>);
    static_assert(std::is_same_v<decltype(&icu_regex_match), unsigned char (*)(icu_handle, const char*)>);
    static_assert(sizeof(lyt_dochandle) == 4 && sizeof(icu_handle) == 4);
    EXPECT_EQ(LYT_ERR_INVALID_DOCUMENT, 449);
}

}  // namespace
