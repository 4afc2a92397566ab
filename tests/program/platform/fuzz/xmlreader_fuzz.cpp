// libFuzzer target for the program's XML reader, the escaping of texts for
// XML and ini files, and the text splitters that read import lines and
// comma lists (built only on request, with a compiler that supports
// -fsanitize=fuzzer, or replayed from corpus/ as a test):
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_ov_xmlreader && tests/fuzz_ov_xmlreader
// Besides surviving any text, every text written for XML or an ini line
// must read back equal.
#include "foundation/ovutils.h"
#include "platform/hiddenchars.h"
#include "platform/xmlreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class CountingHandler : public ov::XmlHandler {
public:
    ov::XmlReader* reader = nullptr;
    qsizetype chars = 0;
    QList<qint64> starts;
    void attribute(const QString& n, const QString& v) override { chars += n.size() + v.size(); }
    void startElement(const QString& n) override
    {
        chars += n.size();
        starts << (reader ? reader->startTagOffset() : 0);
    }
    void characters(const QString& t) override { chars += t.size(); }
    void endElement(const QString& n) override
    {
        chars += n.size();
        if (reader && !starts.isEmpty())
            chars += reader->sourceText(starts.takeLast(), reader->tokenEndOffset()).size();
    }
};

// What one element with the text as attribute value and as content gives.
class Echo : public ov::XmlHandler {
public:
    QString attribute_, text_;
    void attribute(const QString&, const QString& v) override { attribute_ = v; }
    void characters(const QString& t) override { text_ += t; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CountingHandler handler;
    ov::XmlReader reader(ov::XmlLimits{.maxDepth = 64, .maxEntityExpansion = 4096});
    handler.reader = &reader;
    reader.parse(bytes, handler);
    const QString text = QString::fromUtf8(bytes);
    reader.parse(text, handler);

    // Any text (here also with lone surrogates) written for XML reads back.
    const QString units = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    for (const QString& t : {text, units}) {
        Echo echo;
        ov::XmlReader plain;
        const QByteArray doc = "<a v=\"" + XmlEscapeUtf8(t) + "\">" + XmlEscapeTextUtf8(t) + "</a>";
        if (!plain.parse(doc, echo) || echo.attribute_ != t || echo.text_ != t)
            std::abort();
        for (ov::IniPart part : {ov::IniPart::Value, ov::IniPart::Key, ov::IniPart::Section}) {
            const QString line = ov::EncodeIniText(t, part);
            if (ov::DecodeHiddenChars(line) != t || line.contains(u'\n') || line.contains(u'\r') ||
                line.trimmed() != line || (part == ov::IniPart::Key && line.contains(u'=')) ||
                (part == ov::IniPart::Section && line.contains(u']')))
                std::abort();
        }
    }

    QStringList fields;
    SplitQuotedLine(text, fields, u'"', u';');
    JoinQuotedLine(fields, u'"', u';');
    ListToCommaText(CommaTextToList(text));
    LengthToMillimetres(text);
    StrToIntHashHex(text, 0);
    return 0;
}
