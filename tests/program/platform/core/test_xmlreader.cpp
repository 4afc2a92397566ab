#include "platform/xmlreader.h"

#include <QStringEncoder>

#include <functional>

#include <gtest/gtest.h>

#include "support/hostileinput.h"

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

namespace {

// A text of `refs` references to one entity of `size` characters, each
// reference in an element of its own as an event file would hold names.
QByteArray manyReferences(int refs, int size, const QByteArray& use)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE orvanel-event [\n<!ENTITY x \"" +
        QByteArray(size, 'x') + "\">\n]>\n<orvanel-event version=\"2.0\"><guests>\n";
    for (int i = 0; i < refs; ++i)
        doc += use;
    return doc + "</guests></orvanel-event>\n";
}

} // namespace

// Each entity stays under its own bound, but the references together would
// make gigabytes out of a few hundred kilobytes: the text is refused before
// anything is expanded, with the place where the budget ran out.
TEST(XmlReader, BoundsTheTotalExpansionByTheTextsLength)
{
    struct Case {
        const char* name;
        QByteArray xml;
        qint64 line;
    };
    const Case bombs[] = {
        // 300 KB of references in texts, each expanding to 4,000 characters.
        {"references in texts", manyReferences(25000, 4000, "<g>&x;</g>\n"), 6},
        {"references in attribute values", manyReferences(25000, 4000, "<g n=\"&x;\"/>\n"), 6},
        // One attribute default made of references, expanded when the
        // declarations are read.
        {"references in an attribute default",
         "<!DOCTYPE r [<!ENTITY x \"" + QByteArray(4000, 'x') + "\"><!ATTLIST g n CDATA \"" +
             QByteArray("&x;").repeated(20000) + "\">]><r><g/></r>",
         1},
        // References hidden behind character references in a value.
        {"hidden references",
         "<!DOCTYPE r [<!ENTITY a \"" + QByteArray(4000, 'a') + "\"><!ENTITY b \"" +
             QByteArray("&#38;a;").repeated(500) + "\">]><r>" + QByteArray("&b;").repeated(100000) + "</r>",
         1},
    };
    for (const auto& c : bombs) {
        ov::XmlReader reader;
        Recorder r;
        EXPECT_FALSE(reader.parse(c.xml, r)) << c.name;
        const ov::XmlError e = reader.firstError();
        EXPECT_EQ(e.kind, ov::XmlErrorKind::ExpansionTooLarge) << c.name << " " << e.toString().toStdString();
        EXPECT_GE(e.line, c.line) << c.name;
        // Nothing of the document reached the handler.
        EXPECT_EQ(r.log, (QStringList{"begin", "end"})) << c.name;
    }
    EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
    // Refused before anything is expanded: twice the references take about
    // twice the time to find, not what their expansion would.
    for (const QByteArray& use : {QByteArray("<g>&x;</g>\n"), QByteArray("<g n=\"&x;\"/>\n")}) {
        const auto refuse = [&](int refs) {
            ov::XmlReader reader;
            ov::XmlHandler none;
            EXPECT_FALSE(reader.parse(manyReferences(refs, 4000, use), none));
        };
        EXPECT_LT(ovtest::DoublingGrowth(refuse, 25000), ovtest::kLinearGrowth) << use.constData();
    }

    // An attribute default without entities, repeated on many elements: the
    // handler would receive far more than the text holds.
    QByteArray repeated = "<!DOCTYPE r [<!ATTLIST g n CDATA \"" + QByteArray(100000, 'n') + "\">]><r>";
    repeated += QByteArray("<g/>").repeated(20000) + "</r>";
    ov::XmlReader reader;
    Recorder r;
    EXPECT_FALSE(reader.parse(repeated, r));
    EXPECT_EQ(reader.firstError().kind, ov::XmlErrorKind::ExpansionTooLarge);
    EXPECT_LT(r.log.count("<g"), 100);

    // A modest use of entities stays readable, in a wide encoding too.
    const QByteArray modest = manyReferences(200, 4000, "<g>&x;</g>\n");
    EXPECT_TRUE(reader.parse(modest, r)) << reader.firstError().toString().toStdString();
    EXPECT_EQ(r.log.count(QString("'") + QString(4000, 'x') + "'"), 200);
    const QString wide = QString::fromUtf8(manyReferences(25000, 4000, "<g>&x;</g>\n"));
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    EXPECT_FALSE(reader.parse(utf16, r));
    EXPECT_EQ(reader.firstError().kind, ov::XmlErrorKind::ExpansionTooLarge);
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
    EXPECT_EQ(limited.firstError().kind, ov::XmlErrorKind::NestedTooDeep);
    EXPECT_EQ(limited.firstError().argument, "32");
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

// A byte the text's encoding cannot hold is refused where it stands: its
// line, and its column counted in characters (a character of several bytes
// is one column), also far into a large text.
TEST(XmlReader, RefusesABadByteAtItsOwnLineAndColumn)
{
    const QByteArray declared = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    const QByteArray body = "<event>\n<guest name=\"Anna\"/>\n";
    QByteArray manyLines;
    for (int i = 0; i < 20000; ++i)
        manyLines += "<guest name=\"G\"/>\n";
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 line;
        qint64 column;
    } cases[] = {
        {"a byte no character starts with", declared + body + "<guest name=\"B\xFFrt\"/>\n</event>", 4, 15},
        {"after characters of two and four bytes",
         declared + body + "<guest name=\"\xC3\xBC\xF0\x9F\x98\x80\xC0\x80\"/>\n</event>", 4, 16},
        {"a surrogate written as UTF-8", declared + body + "<x>\xED\xA0\x80</x>\n</event>", 4, 4},
        {"a sequence cut off at the end", declared + body + "<x>ab\xE2\x82", 4, 6},
        {"no declaration, on the first line", "<event a=\"\x80\"/>", 1, 11},
        {"in a text of 20,000 lines", declared + "<event>\n" + manyLines + "<x>\xFE</x>\n</event>", 20003, 4},
        {"lines ending in CR LF", "<?xml version=\"1.0\"?>\r\n<event>\r\n<x>\xFF</x>\r\n</event>", 3, 4},
        {"after the end of the document", declared + "<event/>\n\xFF", 3, 1},
        // An error before the byte is the first one met (column as Qt's
        // reader gives it).
        {"a syntax error before it", declared + "<event>\n<a></b>\n<x>\xFF</x>", 3, 0},
    };
    for (const auto& c : cases) {
        ov::XmlReader reader;
        Recorder r;
        EXPECT_FALSE(reader.parse(c.bytes, r)) << c.name;
        const ov::XmlError e = reader.firstError();
        EXPECT_EQ(e.line, c.line) << c.name << ": " << e.toString().toStdString();
        if (c.column > 0) {
            EXPECT_EQ(e.column, c.column) << c.name << ": " << e.toString().toStdString();
        }
        EXPECT_EQ(r.log.last(), "end") << c.name;
    }
}

namespace {

// An element of `count` attributes, each on a line of its own, inside a
// root: attribute i (from 0) stands on line 3 + i, column 2.
QByteArray crowdedElement(int count)
{
    QByteArray xml = "<r>\n<g\n";
    for (int i = 0; i < count; ++i)
        xml += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"\n";
    return xml + "/>\n</r>\n";
}

} // namespace

// An element of very many attributes (checking their names for repeats
// costs the square of their number) is refused at the attribute that passes
// the bound, before any parser reads the tag, in every encoding; markup that
// only looks like such a tag (comments, CDATA, values, the document type)
// is read.
TEST(XmlReader, BoundsTheAttributesOfOneElement)
{
    const int bound = ov::XmlLimits{}.maxAttributes;
    const QByteArray crowded = crowdedElement(300000); // 4 MB
    const QString wide = QString::fromUtf8(crowded);
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    const struct {
        const char* name;
        std::function<bool(ov::XmlReader&, Recorder&)> parse;
    } inputs[] = {
        {"UTF-8", [&](ov::XmlReader& x, Recorder& r) { return x.parse(crowded, r); }},
        {"UTF-16", [&](ov::XmlReader& x, Recorder& r) { return x.parse(utf16, r); }},
        {"decoded", [&](ov::XmlReader& x, Recorder& r) { return x.parse(wide, r); }},
    };
    for (const auto& in : inputs) {
        ov::XmlReader reader;
        Recorder r;
        EXPECT_FALSE(in.parse(reader, r)) << in.name;
        const ov::XmlError e = reader.firstError();
        EXPECT_EQ(e.kind, ov::XmlErrorKind::TooManyAttributes) << in.name << " " << e.toString().toStdString();
        EXPECT_EQ(e.argument, QString::number(bound)) << in.name;
        EXPECT_EQ(e.line, 3 + bound) << in.name;
        EXPECT_EQ(e.column, 2) << in.name;
        EXPECT_FALSE(r.log.contains("<g")) << in.name;
    }

    // Up to the bound an element is read; what only looks like a crowded
    // tag is no tag.
    const QByteArray many = QByteArray(" x=\"1\"").repeated(bound + 50);
    const QByteArray single = QByteArray(" x='1'").repeated(bound + 50);
    const QByteArray lookalikes = "<!DOCTYPE r [<!ENTITY e \"<g" + single + ">\"><!-- <g" + many + "> -->]>\n<r v=\"" +
        single + "\">\n<!-- <g" + many + "/> -->\n<![CDATA[<g" + many + "/>]]>\n<?pi <g" + many + "/> ?>\n<g" +
        QByteArray(" a=\"x>y\"") + "/>\n</r>\n";
    ov::XmlReader reader;
    Recorder r;
    EXPECT_TRUE(reader.parse(crowdedElement(bound), r)) << reader.firstError().toString().toStdString();
    EXPECT_EQ(r.log.count("<g"), 1);
    EXPECT_TRUE(reader.parse(lookalikes, r)) << reader.firstError().toString().toStdString();

    // An entity's text that brings a crowded tag in is refused too.
    QByteArray inEntity = "<!DOCTYPE r [<!ENTITY e \"<g";
    for (int i = 0; i <= bound; ++i)
        inEntity += " b" + QByteArray::number(i) + "='1'";
    inEntity += "/>\">]>\n<r>&e;</r>\n";
    ov::XmlReader entityReader;
    EXPECT_FALSE(entityReader.parse(inEntity, r));
    EXPECT_EQ(entityReader.firstError().kind, ov::XmlErrorKind::TooManyAttributes);

    // Many elements at the bound take time in proportion to their number.
    const auto read = [&](int elements) {
        QByteArray xml = "<r>\n";
        const QByteArray element = crowdedElement(bound).mid(4);
        xml += element.left(element.size() - 5).repeated(elements) + "</r>\n";
        ov::XmlHandler none;
        ov::XmlReader x;
        EXPECT_TRUE(x.parse(xml, none));
    };
    EXPECT_LT(ovtest::DoublingGrowth(read, 100), ovtest::kLinearGrowth);
}
