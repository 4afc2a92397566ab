#include "platform/xmlreader.h"

#include <QStringEncoder>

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
    EXPECT_EQ(log,
              (QStringList{"begin", "@description=Saal & Bühne", "@xmlns:ov=urn:x", "<room", "@a=1", "@b=2", "<ov:t",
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
    QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n>Gr\xFC\xDF"
                        "e</n>";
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

// The marks the program's writers put for characters XML cannot carry come
// back as those characters in texts and attribute values; a mark without
// its digits and ";" stands for itself.
TEST(XmlReader, UndoesTheMarksOfHiddenCharacters)
{
    ov::XmlReader reader;
    const QStringList log = events("<a v=\"x&#xFDD0;1;y&#xFDD0;D800;\">&#xFDD0;FDD0;&#xFDD0;1F;&#xFDD0;zz;&#xFDD0;</a>",
                                   reader);
    EXPECT_FALSE(reader.hasError());
    const QString v = QString("x") + QChar(1) + "y" + QChar(0xD800);
    const QString t = QString(QChar(0xFDD0)) + QChar(0x1F) + QChar(0xFDD0) + "zz;" + QChar(0xFDD0);
    EXPECT_EQ(log, (QStringList{"begin", "@v=" + v, "<a", "'" + t + "'", ">a", "end"}));
}

namespace {

// Keeps the text of every element named "keep" as it stands in the document.
class Keeper : public ov::XmlHandler {
public:
    ov::XmlReader* reader = nullptr;
    QList<qint64> starts;
    QStringList kept;
    void startElement(const QString& n) override { starts << (n == "keep" ? reader->startTagOffset() : -2); }
    void endElement(const QString&) override
    {
        const qint64 start = starts.takeLast();
        if (start != -2)
            kept << reader->sourceText(start, reader->tokenEndOffset());
    }
};

} // namespace

TEST(XmlReader, GivesTheTextOfAnElementAsItStandsInTheDocument)
{
    const QString inner = QString::fromUtf8("<keep a='1' b=\"&gt;\" >\r\n  Ä😀 &amp; <x/><!-- c --><keep/>\r\n</keep >");
    for (const char* encoding : {"UTF-8", "ISO-8859-15", "UTF-16LE"}) {
        const bool utf8 = QByteArray(encoding) == "UTF-8";
        QString doc = QString("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<r>").arg(encoding) + inner +
            "<keep></keep></r>";
        if (QByteArray(encoding) == "ISO-8859-15")
            doc.remove(QString::fromUtf8("😀"));
        QByteArray bytes;
        if (utf8)
            bytes = "\xEF\xBB\xBF" + doc.toUtf8();
        else if (QByteArray(encoding) == "UTF-16LE")
            bytes = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(doc.utf16()), doc.size() * 2);
        else
            bytes = QStringEncoder(encoding).encode(doc);
        ov::XmlReader reader;
        Keeper keeper;
        keeper.reader = &reader;
        ASSERT_TRUE(reader.parse(bytes, keeper)) << encoding << reader.firstError().toString().toStdString();
        QString expected = inner;
        if (QByteArray(encoding) == "ISO-8859-15")
            expected.remove(QString::fromUtf8("😀"));
        EXPECT_EQ(keeper.kept, (QStringList{"<keep/>", expected, "<keep></keep>"})) << encoding;
    }
}
