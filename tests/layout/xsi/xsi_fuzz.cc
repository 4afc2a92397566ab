// libFuzzer target for the XSI parse fronts and the style collector (built
// only on request, with a compiler that supports -fsanitize=fuzzer):
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_lyt_xsi && tests/fuzz_lyt_xsi
// Besides surviving any text, a new-form text that parses must come back as
// documentstyle XML that the collector reads again: values are escaped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "api/stylecollector.h"
#include "api/xsiconverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string rewritten;
    TXsiNewXmlParser newForm;
    const bool parsed = newForm.Parse(text, rewritten);

    TStyleCollector collector;
    TArgStringList document, first, second;
    collector.Collect(text, document, first, second);
    if (parsed && !rewritten.empty() && !collector.Collect(rewritten, document, first, second))
        std::abort();

    for (const char* master : {"first", "even"}) {
        TXsiPageValues record;
        TXsiXmlParser oldForm;
        if (oldForm.Parse(text, master, record)) {
            TXsiConverter::LengthToMillipoints(-100, record.lineHeight);
            TXsiConverter::MillipointsToText(TXsiConverter::LengthToMillipoints(0, record.marginTop), "mm");
        }
    }
    TXsiConverter::LengthToMillipoints(1000, text);
    return 0;
}
