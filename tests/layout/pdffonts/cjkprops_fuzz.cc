// libFuzzer target for the reader of CJK properties files and the choice of
// a font's code map (built only on request, with a compiler that supports
// -fsanitize=fuzzer; see scripts/fuzz.sh). The text is read as properties;
// its widths are written as the PDF width arrays, and the code map of the
// CMap named by its "cmap" key is chosen with the text as both the fonts and
// the encodings table. Code maps whose names have an even length exist (their
// CIDs made of the name's bytes), the others do not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/exceptions.h"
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

    TCJKCodeMaps maps(500, 75);
    const auto read = [](const std::string& name) -> std::unique_ptr<TCJKCodeMap> {
        if (name.size() % 2 != 0)
            return nullptr;
        auto map = std::make_unique<TCJKCodeMap>(65536, 0);
        for (size_t i = 0; i < name.size(); ++i)
            (*map)[static_cast<unsigned char>(name[i]) * 256u + i % 256] = static_cast<uint16_t>(i + 1);
        return map;
    };
    const std::string cmap = table.Get("cmap", std::string());
    bool identity = false;
    for (int round = 0; round < 2; ++round) {
        try {
            const TCJKCodeMap* map = choose_cjk_code_map(cmap, table.Get("font", std::string()), table, table, maps,
                                                         read, identity);
            if (!map || map->size() != 65536)
                __builtin_trap();
        } catch (const format_error&) {
        }
    }
    return 0;
}
