#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "ovlayout_api.h"

extern "C" int ovl_public_header_c_check(void);

namespace {

TEST(PublicHeader, ValidCAndCxxTypes)
{
    EXPECT_EQ(ovl_public_header_c_check(), 8 + 5);
    // The program takes the exports' types with decltype for its dlsym pointers.
    static_assert(std::is_same_v<decltype(&lyt_doc_create), lyt_dochandle (*)(const char*, const char*)>);
    static_assert(std::is_same_v<decltype(&lyt_rpt_printtextw), int (*)(lyt_dochandle, const char16_t*)>);
    static_assert(std::is_same_v<decltype(&icu_regex_match), unsigned char (*)(icu_handle, const char*)>);
    static_assert(sizeof(lyt_dochandle) == 4 && sizeof(icu_handle) == 4);
    EXPECT_EQ(LYT_ERR_INVALID_DOCUMENT, 449);
}

} // namespace
