// Exports of the error state, the reset of the library and the XSI styles.
#include "api/exports_support.h"
#include "api/xsiconverter.h"
#include "fonts/fontregistry.h"
#include "ovlayout_api.h"

using namespace ovl_exports;

extern "C" OVL_EXPORT const char* lyt_geterror(void)
{
    return guarded("", [&]() -> const char* {
        begin_export();
        return print_manager().ErrorMessage().c_str();
    });
}

extern "C" OVL_EXPORT int lyt_reset(void)
{
    return guarded_status([&] {
        begin_export();
        // Documents first: they may still hold fonts of the registry.
        print_manager().Reset();
        font_registry().Reset();
        return 0;
    });
}

extern "C" OVL_EXPORT const char* lyt_xsi_convert(const char* xsiname)
{
    return guarded("", [&]() -> const char* {
        begin_export();
        TXsiConverter& converter = library_xsi_converter();
        converter.Convert(text_arg(xsiname));
        return converter.Result().c_str();
    });
}
