// libFuzzer target for the TrueType reader (built only on request, with a
// compiler that supports -fsanitize=fuzzer):
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_lyt_truetype && tests/fuzz_lyt_truetype
// The font is also subsetted. The first byte chooses the font class, the encoding and a collection index.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fonts/fontfile.h"
#include "fonts/truetype.h"
#include "fonts/ttfsubset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    TFontStream stream;
    stream.OpenBytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz.ttf");
    const std::string name = (options & 4) ? "fuzz.ttc," + std::to_string((options >> 3) & 3) : "fuzz.ttf";
    TPRT_TTFFont* font;
    if (options & 1)
        font = new TPRT_TTFFontUnicode(stream, name, (options & 2) ? "Identity-V" : "Identity-H", true);
    else
        font = new TPRT_TTFFont(stream, name, (options & 2) ? "MacRoman" : "WinAnsi", true, true);
    if (!font->IsFailed()) {
        const uwstring text(u"Ab \x01\xE9\x20AC\xD834\xDD1E\xF041\x4E2D");
        int firstMissing = 0, count = 0;
        TList<int> widths;
        font->MeasureSupportedPrefix(text, firstMissing, count);
        font->GetCharWidths(text, firstMissing, count, widths);
        font->GetTextWidth(text);
        for (int kind = 0; kind < 16; ++kind)
            font->GetMetric(kind, 11.0);
        const std::string_view head = font->GetFontTable(sfnt_tag("head"));
        (void)head;
    }
    delete font;

    // The subsetter reads the same bytes on its own (it must refuse what the
    // reader let through, never read outside them).
    TTrueTypeFontSubset subset({1, 2, 3, 36, 37, 0xFFFF, 70000}, 0, (options & 1) != 0);
    TFontStream file;
    file.OpenBytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz.ttf");
    subset.Build(file);
    return 0;
}
