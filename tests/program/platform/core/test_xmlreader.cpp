#include "platform/xmlreader.h"

#include <gtest/gtest.h>

namespace {

// Records every callback as one line.
class Recorder : public ov::XmlHandler {
public:
    QStringList log;
    void startDocument() override { log << "begin"; }
    void attribute(const QString& n, const QString& v) override { log << "@" + n + "=" + v; }
    void startElement(const QString& n) override { log << "<" + n; }
    void characters(const QString& t) override { log << "'" + t + "'"; }
    void endElement(const QString& n) override { log << ">" + n; }
    void endDocument() override { log << "end"; }
};

QStringList events(const QByteArray& xml, ov::XmlReader& reader)
{
    Recorder r;
    reader.parse(xml, r);
    return r.log;
}

} // namespace

TEST(XmlReader, DeliversAttributesBeforeTheirElementAndTextRunsWhole)
{
    ov::XmlReader reader;
    const QStringList log = events(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<room description=\"Saal &amp; Bühne\" xmlns:ov=\"urn:x\"><ov:t a='1' b=\"2\">A &lt; B<![CDATA[ & C]]>&#x41;</ov:t>"
        "<br/>  \n</room>",
        reader);
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(log, (QStringList{"begin", "@description=Saal & Bühne", "@xmlns:ov=urn:x", "<room", "@a=1", "@b=2", "<ov:t",
                                "'A < B & CA'", ">ov:t", "<br", ">br", "'  \n'", ">room", "end"}));
}

TEST(XmlReader, SyntaxErrorEndsTheParseAndIsRecordedWithPosition)
{
    ov::XmlReader reader;
    Recorder r;
    EXPECT_FALSE(reader.parse(QByteArray("<a>\n  <b>text</c>\n</a>"), r));
    ASSERT_EQ(reader.errors().size(), 1);
    const ov::XmlError e = reader.firstError();
    EXPECT_EQ(e.line, 2);
    EXPECT_GT(e.column, 1);
    EXPECT_FALSE(e.message.isEmpty());
    EXPECT_TRUE(e.toString().contains("line 2"));
    // Everything before the error was delivered, and the document was closed.
    EXPECT_EQ(r.log.first(), "begin");
    EXPECT_TRUE(r.log.contains("'text'"));
    EXPECT_EQ(r.log.last(), "end");
    EXPECT_FALSE(r.log.contains(">c"));

    // Premature end and a second parse with the same reader.
    EXPECT_FALSE(reader.parse(QByteArray("<a><b>"), r));
    EXPECT_TRUE(reader.parse(QByteArray("<a/>"), r));
    EXPECT_FALSE(reader.hasError());
}

TEST(XmlReader, NeverLoadsOutsideEntitiesAndBoundsExpansion)
{
    struct Case {
        const char* name;
        QByteArray xml;
    };
    const Case refused[] = {
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
        {"undeclared entity", "<r>&nothere;</r>"},
        {"entity expansion bomb",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]><r>&d;</r>"},
    };
    for (const auto& c : refused) {
        ov::XmlReader reader;
        Recorder r;
        EXPECT_FALSE(reader.parse(c.xml, r)) << c.name;
    }

    // A small internal entity is fine.
    ov::XmlReader reader;
    const QStringList log = events("<!DOCTYPE r [<!ENTITY who \"Welt\">]><r>Hallo &who;</r>", reader);
    EXPECT_FALSE(reader.hasError()) << reader.firstError().toString().toStdString();
    EXPECT_TRUE(log.contains("'Hallo Welt'"));
}

TEST(XmlReader, LimitsNestingDepth)
{
    QByteArray deep;
    for (int i = 0; i < 40; ++i)
        deep += "<g>";
    for (int i = 0; i < 40; ++i)
        deep += "</g>";
    ov::XmlReader limited(ov::XmlLimits{.maxDepth = 32});
    Recorder r;
    EXPECT_FALSE(limited.parse(deep, r));
    EXPECT_TRUE(limited.firstError().message.contains("32"));
    EXPECT_EQ(r.log.count("<g"), 32);

    ov::XmlReader normal;
    EXPECT_TRUE(normal.parse(deep, r));
}

TEST(XmlReader, DecodesDeclaredEncodingsAndIgnoresTrailingZeros)
{
    ov::XmlReader reader;
    QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n>Gr\xFC\xDF" "e</n>";
    latin1.append('\0');
    EXPECT_TRUE(events(latin1, reader).contains(QString::fromUtf8("'Grüße'")));
    EXPECT_FALSE(reader.hasError());

    const QString text = QString::fromUtf8("<n>Привет</n>");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_TRUE(events(utf16, reader).contains(QString::fromUtf8("'Привет'")));

    Recorder r;
    EXPECT_TRUE(reader.parse(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n>ß</n>"), r));
    EXPECT_TRUE(r.log.contains(QString::fromUtf8("'ß'")));
}
