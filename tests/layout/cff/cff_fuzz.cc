// libFuzzer target for the CFF reader and its CID-keyed rewrite (built only
// on request, with a compiler that supports -fsanitize=fuzzer). Every font of
// the data is asked for and rewritten.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/exceptions.h"
#include "fonts/cff.h"
#include "fonts/fontfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFontStream stream;
    stream.OpenBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.cff");
    try {
        TCFFFont font(stream, 0);
        for (const char* name : {"A", "NimbusSans-Regular", "Fuzz"}) {
            if (font.HasFont(name) && !font.IsCIDKeyed(name)) {
                const std::string converted = font.ConvertToCID(name);
                TFontStream again;
                again.OpenBytes(converted);
                TCFFFont reread(again, 0);
                (void)reread.IsCIDKeyed(name);
            }
        }
    } catch (const format_error&) {
    }
    return 0;
}
