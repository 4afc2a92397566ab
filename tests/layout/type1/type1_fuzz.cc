// libFuzzer target for the AFM reader, the Type 1 program readers and the
// check of a program (built only on request, with a compiler that supports
// -fsanitize=fuzzer). The first byte chooses: even, AFM text; odd, a
// program (PFB or raw).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/exceptions.h"
#include "fonts/type1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        TPRT_T1Font font(TPRT_T1Font::TAfmText{bytes}, "fuzz.afm", (data[0] & 2) ? "Cp1250" : "WinAnsi", true);
        if (!font.IsFailed()) {
            font.GetTextWidth(uwstring(u"Ab \xE9"));
            for (int kind = 0; kind < 16; ++kind)
                font.GetMetric(kind, 10.0);
        }
        return 0;
    }
    try {
        check_type1_program(read_pfb(bytes));
    } catch (const format_error&) {
    }
    try {
        check_type1_program(split_type1_program(bytes));
    } catch (const format_error&) {
    }
    return 0;
}
