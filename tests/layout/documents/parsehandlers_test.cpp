// The two parse roads into a document and the XML input of the element-call road.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "api/printmanager.h"
#include "testdocument.h"

namespace fs = std::filesystem;

namespace {

using Calls = std::vector<std::string>;

// Each test gets one document under "ovdoc" on the process-wide manager. Reset does not clear the
// error list, so that is emptied by a call of its own; the entry counts checked below rely on
// starting from zero.
class ParseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        print_manager().Reset();
        print_manager().ErrorListText(nullptr);
        doc = new TTestDocument;
        // The manager owns the document from here on and deletes it on Reset, so the fixture never
        // deletes it.
        print_manager().AddDocument("ovdoc", doc);
    }
    void TearDown() override
    {
        print_manager().Reset();
        print_manager().ErrorListText(nullptr);
    }

    bool Markup(const std::string& text, const std::string& encoding = "ISO-8859-1")
    {
        return print_manager().ParseReportMarkup(text, doc, encoding);
    }
    bool Elements(const std::string& text, const std::string& encoding = "ISO-8859-1")
    {
        return print_manager().ParseElementCalls(std::make_unique<TXmlInput>(TXmlInput::kText, text), doc, encoding);
    }

    TTestDocument* doc = nullptr;
};

// Files below the "data" folder of the tests' working folder.
class DataFolder {
public:
    explicit DataFolder(const std::string& name) : relative("e1-" + name), path(fs::path("data") / relative)
    {
        fs::create_directories(path);
    }
    ~DataFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a test reads it; an existing file is overwritten.
        std::ofstream(path / name, std::ios::binary) << text;
        return relative + "/" + name;
    }

    // Must stay declared before path: members are initialised in declaration order, and path is
    // built from this one.
    std::string relative;
    fs::path path;
};

}  // namespace

TEST_F(ParseTest, ReportMarkupHandsOverWholeStartTags)
{
    EXPECT_TRUE(Markup("<!DOCTYPE doc [<!ENTITY e \"ent\">]><!-- note --><doc z=\"1\" a=\"2\" Mid=\"3\">"
                       "<P>&e; text</P><?other data?><![CDATA[<raw> & \xE9]]><br/></doc>"));
    // Attribute names arrive in upper case and sorted, so z, a, Mid become A, MID, Z. The entity's
    // text joins the characters after it in one call, CDATA comes through raw with its byte E9
    // unconverted, and the DOCTYPE, comment and processing instruction give no call.
    EXPECT_EQ(doc->calls,
              (Calls{"xstart doc A=2 MID=3 Z=1", "xstart P", "xchars ent text", "xend P", "raw <raw> & \xE9",
                     "xstart br", "xend br", "xend doc"}));
    // The report-markup road never begins the document itself.
    EXPECT_FALSE(doc->IsStarted());
}

TEST_F(ParseTest, ElementCallsReachTheElementOperations)
{
    // A refused element does not stop the parse: it still gets its sorted attributes and its end
    // call. CDATA, unlike on the report-markup road, is dropped.
    doc->refused = {"UNKNOWN"};
    EXPECT_TRUE(Elements("<A b=\"1\"><unknown z=\"z\" a=\"a\"/>x<![CDATA[dropped]]><!-- c --></A>"));
    EXPECT_EQ(doc->calls,
              (Calls{"begin", "start A", "attr B=1", "start unknown", "attr A=a", "attr Z=z", "end unknown", "chars x",
                     "end A"}));
    doc->calls.clear();
    EXPECT_TRUE(Elements("<B/>"));
    EXPECT_EQ(doc->calls, (Calls{"start B", "end B"}));  // begun once only
}

TEST_F(ParseTest, BlanksBesideTextArriveAndLineBreaksFold)
{
    EXPECT_TRUE(Markup("<r><p>  a  b </p>\n   <q>\n   c\n</q></r>"));
    // Blanks within one line stay as they are, and the white space between the two elements gives
    // no call. The text of q becomes "c ": the leading break and indent vanish, the trailing break
    // turns into one blank.
    EXPECT_EQ(doc->calls,
              (Calls{"xstart r", "xstart p", "xchars   a  b ", "xend p", "xstart q", "xchars c ", "xend q", "xend r"}));
}

TEST_F(ParseTest, TheXmlDeclarationNamesTheEncodingForThatTextOnly)
{
    EXPECT_TRUE(Markup("<?xml version=\"1.0\" encoding='UTF-8'?><t>\xC3\xA9</t>", "ISO-8859-1"));
    EXPECT_TRUE(Markup("<t>\xC3\xA9</t>", "ISO-8859-1"));
    EXPECT_TRUE(Elements("<?xml version=\"1.0\" encoding=\"windows-1252\"?><t>\x80</t>", "UTF-8"));
    // The first two parses log three calls each, so their texts sit at 1 and 4; the third also
    // logs "begin" at 6, which puts its text at 8. Bytes C3 A9 are one character under the
    // declared UTF-8, but two in the next text, which is read as ISO-8859-1 again.
    EXPECT_EQ(doc->calls[1], "xchars \xC3\xA9");
    EXPECT_EQ(doc->calls[4], "xchars \xC3\x83\xC2\xA9");
    EXPECT_EQ(doc->calls[8], "chars \xE2\x82\xAC");
    // An encoding iconv does not know widens each byte.
    doc->calls.clear();
    EXPECT_TRUE(Elements("<t>\xE9</t>", "NO-SUCH-ENCODING"));
    // Index 1, because an earlier parse has begun the document and "begin" is not logged again.
    EXPECT_EQ(doc->calls[1], "chars \xC3\xA9");
    // Character references follow the text's encoding.
    doc->calls.clear();
    EXPECT_TRUE(Markup("<t>&#233;&#x20AC;</t>", "UTF-8"));
    EXPECT_EQ(doc->calls[1], "xchars \xC3\xA9\xE2\x82\xAC");
}

TEST_F(ParseTest, ASyntaxErrorStopsTheParseAndIsRecordedWithItsPlace)
{
    EXPECT_FALSE(Elements("<doc>\n<A>one</A>\n<B x=\"1\">two</C></doc>"));
    // What arrived before the error stays, the opened second element too.
    EXPECT_EQ(doc->calls,
              (Calls{"begin", "start doc", "start A", "chars one", "end A", "start B", "attr X=1", "chars two"}));
    const TXmlSyntaxError& error = print_manager().ElementCallParser().LastError();
    EXPECT_TRUE(error.failed);
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.column, 16);  // just after the name of the wrong end tag
    EXPECT_EQ(print_manager().ErrorCode(), kXmlSyntaxErrorCode);
    EXPECT_EQ(print_manager().ErrorContext(), "ovdoc");
    EXPECT_EQ(print_manager().ErrorMessage(),
              "XML Parser Error: " + error.message + " (line 3, col " + std::to_string(error.column) + ")");
    EXPECT_NE(error.message.find("Mismatched end tag"), std::string::npos);

    EXPECT_FALSE(Markup("<a><b></a>"));
    EXPECT_TRUE(print_manager().ReportMarkupParser().LastError().failed);
    EXPECT_EQ(print_manager().ErrorEntryCount(), 2);
    EXPECT_EQ(print_manager().ReportMarkupParser().LastError().line, 1);
    // The place is counted in the caller's text, past a byte-order mark and
    // carriage returns, although the parser saw the lines folded into one.
    EXPECT_FALSE(Markup("\xEF\xBB\xBF<a>\r\n  <b></c></a>"));
    EXPECT_EQ(print_manager().ReportMarkupParser().LastError().line, 2);
    // Two blanks, the start tag (3 to 5) and the end tag up to its name (6 to 8) come first on
    // this line.
    EXPECT_EQ(print_manager().ReportMarkupParser().LastError().column, 9);
    // A good parse afterwards clears the front's error.
    EXPECT_TRUE(Markup("<a/>"));
    EXPECT_FALSE(print_manager().ReportMarkupParser().LastError().failed);
}

TEST_F(ParseTest, DocumentExceptionsEndTheParseQuietly)
{
    class Throwing : public TTestDocument {
    public:
        int StartElement(const std::string& name) override
        {
            // Throws before the base class logs the call, so no "start bad" appears in the list.
            if (name == "bad")
                throw parse_error("nested too deep");
            return TTestDocument::StartElement(name);
        }
    };
    auto* throwing = new Throwing;
    print_manager().AddDocument("thrower", throwing);
    EXPECT_FALSE(print_manager().ParseElementCalls(
        std::make_unique<TXmlInput>(TXmlInput::kText, "<a><bad k=\"v\"/><c/></a>"), throwing, "UTF-8"));
    EXPECT_EQ(throwing->calls, (Calls{"begin", "start a"}));
    // Unlike a syntax error, an exception from the document only makes the parse return false; no
    // error code is set.
    EXPECT_EQ(print_manager().ErrorCode(), 0);
    // The attribute list of the failed tag does not leak into the next parse.
    throwing->calls.clear();
    EXPECT_TRUE(
        print_manager().ParseElementCalls(std::make_unique<TXmlInput>(TXmlInput::kText, "<d/>"), throwing, "UTF-8"));
    EXPECT_EQ(throwing->calls, (Calls{"start d", "end d"}));
}

TEST_F(ParseTest, HandlersWithoutDocumentOrNameCallNothing)
{
    TPRTParseHandlers handlers;
    handlers.OnAttribute("x", "1", true);
    // Attributes are collected first and handed over by the start call, which empties the list
    // even when there is no document or name to receive them.
    handlers.OnStartElement("A");  // no document
    EXPECT_EQ(handlers.Attributes().Count(), 0);
    handlers.SetDocument(doc);
    handlers.OnAttribute("x", "1", true);
    handlers.OnStartElement("");
    handlers.OnEndElement("");
    EXPECT_EQ(handlers.Attributes().Count(), 0);
    EXPECT_TRUE(doc->calls.empty());

    TPrintParseHandlers print;
    print.SetDocument(doc);
    print.OnAttribute("y", "2", true);
    print.OnStartElement("");
    EXPECT_EQ(print.Attributes().Count(), 0);
    bool preserve = false;
    // With a document the flag is set; without one it keeps the caller's value, hence the return
    // to false before the second call.
    print.OnElementSpace("e", preserve);
    EXPECT_TRUE(preserve);
    print.SetDocument(nullptr);
    preserve = false;
    print.OnElementSpace("e", preserve);
    EXPECT_FALSE(preserve);
    // A declaration without an encoding value changes nothing.
    print.ChangeEncoding("UTF-8");
    // Only the target "xml", in either letter case, changes the encoding, and only when a value is
    // present; "style" is ignored, and blanks around the equals sign are accepted.
    print.OnProcessingInstruction("xml", "version=\"1.0\" encoding");
    print.OnProcessingInstruction("style", "encoding=\"CP1252\"");
    EXPECT_EQ(print.EncodingName(), "UTF-8");
    print.OnProcessingInstruction("XML", "encoding = \"CP1252\"");
    EXPECT_EQ(print.EncodingName(), "CP1252");
    EXPECT_TRUE(doc->calls.empty());
}

TEST_F(ParseTest, AParseInsideARunningParseIsRefused)
{
    class Reentering : public TTestDocument {
    public:
        // Starts as true so that the check below fails if the nested parse is never tried, as well
        // as if it is accepted.
        bool inner = true;
        void XmlStartElement(const std::string& name, const TArgStringList& attributes) override
        {
            TTestDocument::XmlStartElement(name, attributes);
            if (name == "outer")
                inner = print_manager().ParseReportMarkup("<inner/>", this, "UTF-8");
        }
    };
    auto* reentering = new Reentering;
    print_manager().AddDocument("re", reentering);
    EXPECT_TRUE(print_manager().ParseReportMarkup("<outer><x/></outer>", reentering, "UTF-8"));
    EXPECT_FALSE(reentering->inner);
    // The refusal leaves the running parse intact: x and the end of outer still arrive, and
    // nothing of inner does.
    EXPECT_EQ(reentering->calls, (Calls{"xstart outer", "xstart x", "xend x", "xend outer"}));
    EXPECT_FALSE(print_manager().ParseElementCalls(nullptr, reentering, "UTF-8"));
}

TEST_F(ParseTest, InputFilesComeOnlyFromBelowTheDataFolder)
{
    DataFolder data("input");
    const std::string name = data.Write("report.xml", "<R a=\"1\">text</R>");
    data.Write("empty.xml", "");

    TXmlInput input(TXmlInput::kFile, "  " + name + " ");
    EXPECT_EQ(input.GetText(), "<R a=\"1\">text</R>");
    EXPECT_TRUE(input.Loaded());
    // Read once: a changed file is not read again.
    data.Write("report.xml", "<changed/>");
    EXPECT_EQ(input.GetText(), "<R a=\"1\">text</R>");
    data.Write("report.xml", "<R a=\"1\">text</R>");

    const std::string absolute = fs::absolute(data.path / "report.xml").string();
    // A path is refused for being absolute or for containing "..", even where it leads to a file
    // inside the folder. A missing or empty file, a folder and an empty name give the same empty
    // text.
    for (const std::string& refused :
         {absolute, std::string("../data/") + name, data.relative + "/../" + name, data.relative + "/missing.xml",
          data.relative + "/empty.xml", data.relative, std::string()}) {
        TXmlInput file(TXmlInput::kFile, refused);
        EXPECT_EQ(file.GetText(), "") << refused;
    }
    TXmlInput text(TXmlInput::kText, "<t/>");
    EXPECT_EQ(text.GetText(), "<t/>");
    TXmlInput other(7, "<t/>");
    EXPECT_EQ(other.GetText(), "");

    EXPECT_TRUE(print_manager().ParseElementCalls(std::make_unique<TXmlInput>(TXmlInput::kFile, name), doc, "UTF-8"));
    EXPECT_EQ(doc->calls, (Calls{"begin", "start R", "attr A=1", "chars text", "end R"}));
    // A file that cannot be read gives an empty text, which does not parse;
    // the error names the file.
    EXPECT_FALSE(print_manager().ParseElementCalls(
        std::make_unique<TXmlInput>(TXmlInput::kFile, data.relative + "/missing.xml"), doc, "UTF-8"));
    EXPECT_EQ(print_manager().ErrorCode(), kXmlSyntaxErrorCode);
    EXPECT_NE(print_manager().ErrorMessage().find("in \"" + data.relative + "/missing.xml\""), std::string::npos);
}
