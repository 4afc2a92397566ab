// libFuzzer target for the reader of CJK properties files (built only on
// request, with a compiler that supports -fsanitize=fuzzer; see
// scripts/fuzz.sh). The text is read as properties and its widths are
// written as the PDF width arrays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/cjkfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TProperties table(400, 75);
    load_properties_text(table, std::string_view(reinterpret_cast<const char*>(data), size));
    TCJKWidths widths(500, 75);
    std::vector<int> cids;
    int next = 0;
    table.ForEach([&](const std::string& key, const std::string& value) {
        widths.Put(next, static_cast<int>(key.size()) - static_cast<int>(value.size()));
        cids.push_back(next);
        next += value.size() % 3 == 0 ? 1 : 2;
    });
    TPRT_CJKFont::BuildWidthArray(cids, widths);
    TPRT_CJKFont::BuildVerticalWidthArray(cids, widths, widths);
    return 0;
}
