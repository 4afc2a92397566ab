// libFuzzer target for the program's XML reader and the text splitters that
// read import lines and comma lists (built only on request, with a compiler
// that supports -fsanitize=fuzzer):
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_ov_xmlreader && tests/fuzz_ov_xmlreader
#include "foundation/ovutils.h"
#include "platform/xmlreader.h"

#include <cstddef>
#include <cstdint>

namespace {

class CountingHandler : public ov::XmlHandler {
public:
    qsizetype chars = 0;
    void attribute(const QString& n, const QString& v) override { chars += n.size() + v.size(); }
    void startElement(const QString& n) override { chars += n.size(); }
    void characters(const QString& t) override { chars += t.size(); }
    void endElement(const QString& n) override { chars += n.size(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CountingHandler handler;
    ov::XmlReader reader(ov::XmlLimits{.maxDepth = 64, .maxEntityExpansion = 4096});
    reader.parse(bytes, handler);
    const QString text = QString::fromUtf8(bytes);
    reader.parse(text, handler);
    QStringList fields;
    SplitQuotedLine(text, fields, u'"', u';');
    JoinQuotedLine(fields, u'"', u';');
    ListToCommaText(CommaTextToList(text));
    LengthToMillimetres(text);
    StrToIntHashHex(text, 0);
    return 0;
}
