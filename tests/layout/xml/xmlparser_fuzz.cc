// libFuzzer target for the layout library's XML parser (built only on
// request, with a compiler that supports -fsanitize=fuzzer):
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_lyt_xmlparser && tests/fuzz_lyt_xmlparser
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/xmlparser.h"

namespace {

// Reads each string it receives by adding up its length and feeds the total back into the parse
// through OnElementSpace.
class CountingHandler : public THandlerBase {
public:
    size_t bytes = 0;
    void OnAttribute(const std::string& n, const std::string& v, bool) override { bytes += n.size() + v.size(); }
    void OnCharacters(const std::string& t) override { bytes += t.size(); }
    void OnCData(const std::string& t) override { bytes += t.size(); }
    void OnStartElement(const std::string& n) override { bytes += n.size(); }
    void OnEndElement(const std::string& n) override { bytes += n.size(); }
    // The parity of the running total picks the mode, so both settings occur while the same input
    // still replays identically.
    void OnElementSpace(const std::string&, bool& preserve) override { preserve = (bytes & 1) != 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte selects the options and the rest is the text: 0x05 prepares the text with a
    // false flag and normalizes whitespace.
    const uint8_t options = data[0];
    // The early return above keeps size - 1 from wrapping around.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (options & 1)
        text = prepare_xml_text(text, (options & 2) != 0);
    CountingHandler handler;
    TXmlParser parser;
    parser.SetHandler(&handler);
    parser.SetNormalizeWhitespace((options & 4) != 0);
    parser.SetEncoding((options & 8) ? "ISO-8859-1" : "");
    try {
        // Without a length the text ends at its first zero byte. Only the parser's own error type
        // is caught; any other exception ends the run as a finding.
        parser.Parse(text.c_str());
    } catch (const TXmlParserError&) {
    }
    return 0;
}
