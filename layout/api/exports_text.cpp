// Exports of the ICU text services: line breaks, regular expressions and
// transliteration. None of them touches the error state.
#include "api/exports_support.h"
#include "core/icuservices.h"
#include "ovlayout_api.h"

using namespace ovl_exports;

namespace {

// The length is tested before the pointers: null pointers with len 1 give 0, since 1 / 2 is 0, but
// with len 2 they give -1. Negative lengths give 0 as well.
int line_breaks(const char16_t* pstr, int len, int uflag, char* pbrk)
{
    if (len / 2 <= 0)
        return 0;
    // Without text or mask there is nothing to read or nowhere to write.
    if (!pstr || !pbrk)
        return -1;
    return find_line_breaks(pstr, len, uflag, pbrk);
}

}  // namespace

// The same as lyt_findlinebreakex with uflag fixed at 1. A result of -1 can mean a null pointer or
// an exception.
extern "C" OVL_EXPORT int lyt_findlinebreak(const char16_t* pstr, int len, char* pbrk)
{
    return guarded_quietly(-1, [&] {
        begin_export();
        return line_breaks(pstr, len, 1, pbrk);
    });
}

extern "C" OVL_EXPORT int lyt_findlinebreakex(const char16_t* pstr, int len, int uflag, char* pbrk)
{
    return guarded_quietly(-1, [&] {
        begin_export();
        return line_breaks(pstr, len, uflag, pbrk);
    });
}

// Handle 0 stands for failure, which is why the close functions below skip it.
extern "C" OVL_EXPORT icu_handle icu_regex_create(const char* regexp, int flags)
{
    return guarded_quietly(icu_handle(0), [&] {
        begin_export();
        return regex_create(text_arg(regexp).c_str(), static_cast<uint32_t>(flags));
    });
}

// An exception also returns 0, so the host cannot tell it from an input that does not match.
extern "C" OVL_EXPORT unsigned char icu_regex_match(icu_handle handle, const char* input)
{
    return guarded_quietly(static_cast<unsigned char>(0), [&] {
        return static_cast<unsigned char>(regex_match(handle, text_arg(input).c_str()) ? 1 : 0);
    });
}

extern "C" OVL_EXPORT void icu_regex_close(icu_handle handle)
{
    // guarded_quietly deduces its return type from the failure value and has to return one, so the
    // body yields a 0 that is dropped.
    guarded_quietly(0, [&] {
        if (handle != 0)
            icu_handle_close(handle);
        return 0;
    });
}

// A null id becomes empty text, but rules is passed on untouched, so translit_create can still see
// that it was null.
extern "C" OVL_EXPORT icu_handle icu_translit_create(const char* id, const char* rules)
{
    return guarded_quietly(icu_handle(0), [&] { return translit_create(text_arg(id).c_str(), rules); });
}

extern "C" OVL_EXPORT int icu_translit_exec(icu_handle handle, const char* instr, int instrlen, char* outstring,
                                            uint32_t outstringsize)
{
    // The temporary made by text_arg lives until the whole call expression ends, so the pointer
    // from c_str() stays valid while translit_exec runs.
    return guarded_quietly(-1,
                           [&] { return translit_exec(handle, text_arg(instr).c_str(), outstring, outstringsize); });
}

// Regular expressions and transliterators are released through the same icu_handle_close.
extern "C" OVL_EXPORT void icu_translit_close(icu_handle handle)
{
    guarded_quietly(0, [&] {
        if (handle != 0)
            icu_handle_close(handle);
        return 0;
    });
}
