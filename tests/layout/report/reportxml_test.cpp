// Report markup as XML: the structural and the HTML-like vocabulary, named
// default styles, the font stack, text without collapsing, and the SVG capture.
#include "formatting/reportdocsvg.h"
#include "report_support.h"

namespace {

using namespace report_test;

std::string text_of(const TPRTFOObj* object)
{
    return object != nullptr && object->kind == foText ? uwstring(static_cast<const TPRTFOText*>(object)->text).ToUTF8()
                                                       : std::string();
}

class ReportXml : public ReportTest {
protected:
    void Xml(TPRTRDRDocument& d, const std::string& text) { ASSERT_TRUE(manager.ParseReportMarkup(text, &d, "UTF-8")); }
};

TEST_F(ReportXml, TheDocumentElementLoadsItsFormatAndSetsTheVersion)
{
    {
        TPRTRDRDocument& d = RecordingDocument();
        Xml(d, "<document format='A5'><body><BLOCK>x</BLOCK></body></document>");
        EXPECT_TRUE(d.IsStarted());
        EXPECT_EQ(d.FirstPageStyle().pageWidth, 419528);
        EXPECT_EQ(d.FirstPageMaster()->width, 419528);
        // Without a version attribute objects inherit no break settings.
        EXPECT_EQ(d.Version(), 0.0);
    }
    {
        TPRTRDRDocument& d = RecordingDocument();
        Xml(d, "<document format='A5' style='mine' version='3'><body/></document>");
        EXPECT_EQ(d.FirstPageStyle().pageWidth, 595276);
        EXPECT_EQ(d.Version(), 3.0);
    }
    {
        TPRTRDRDocument& d = RecordingDocument();
        Xml(d, "<DOCUMENT version='5,5'/>");
        EXPECT_EQ(d.Version(), 5.5);
        Xml(d, "<document version='new'/>");
        EXPECT_EQ(d.Version(), 0.0);
    }
}

TEST_F(ReportXml, FromVersionThreeBlocksInheritTheBreakSettingsOfThePage)
{
    for (const auto& [version, widows] : {std::pair<const char*, int>{"3", 3}, {nullptr, 0}, {"2.9", 0}}) {
        TPRTRDRDocument& d = RecordingDocument();
        if (version != nullptr)
            xml_start(d, "document", {{"version", version}});
        else
            xml_start(d, "document");
        xml_start(d, "documentstyle", {{"widows", "3"}});
        d.XmlEndElement("documentstyle");
        xml_start(d, "body");
        xml_start(d, "BLOCK");
        ASSERT_NE(d.CurrentObject(), nullptr);
        EXPECT_EQ(d.CurrentObject()->breaks.widows, widows) << (version ? version : "none");
    }
}

TEST_F(ReportXml, HeadingsTakeTheirNamedDefaultsUnlessTheyGiveTheirOwn)
{
    TPRTRDRDocument& d = RecordingDocument();
    xml_start(d, "body");
    xml_start(d, "BLOCK");
    xml_start(d, "H2");
    ASSERT_NE(d.CurrentObject(), nullptr);
    EXPECT_EQ(d.CurrentObject()->kind, foInlineParagraph);
    EXPECT_EQ(d.CurrentObject()->font.weight, 700);
    xml_text(d, "Title");
    EXPECT_EQ(d.CurrentObject()->children[0]->font.weight, 700);
    EXPECT_EQ(d.CurrentObject()->font.size, 12.0);
    EXPECT_EQ(d.CurrentObject()->margins.top, 4000);
    d.XmlEndElement("H2");
    xml_start(d, "H2", {{"font-weight", "normal"}, {"margin-top", "0"}});
    EXPECT_EQ(d.CurrentObject()->font.weight, 400);
    EXPECT_EQ(d.CurrentObject()->margins.top, 0);
    d.XmlEndElement("H2");
    EXPECT_EQ(d.CurrentObject()->kind, foParagraph);
    xml_start(d, "UL");
    xml_start(d, "LI");
    EXPECT_EQ(d.CurrentObject()->kind, foListItem);
    EXPECT_EQ(d.CurrentObject()->margins.top, 2000);
}

TEST_F(ReportXml, FontReturnsToTheFontBeforeIt)
{
    TPRTRDRDocument& d = RecordingDocument();
    xml_start(d, "body");
    xml_start(d, "BLOCK", {{"font-size", "11pt"}});
    TPRTFOObj* block = d.CurrentObject();
    xml_start(d, "FONT", {{"font-size", "20pt"}});
    xml_text(d, "a");
    d.XmlEndElement("FONT");
    xml_text(d, "b");
    ASSERT_EQ(block->children.Count(), 2);
    EXPECT_EQ(text_of(block->children[0]), "a");
    EXPECT_EQ(block->children[0]->font.size, 20.0);
    EXPECT_EQ(text_of(block->children[1]), "b");
    EXPECT_EQ(block->children[1]->font.size, 11.0);
    // An end without its start takes nothing from the empty stack.
    d.XmlEndElement("SPAN");
    EXPECT_EQ(block->font.size, 11.0);
}

TEST_F(ReportXml, PrintContextAndVarKeepTheirWhiteSpace)
{
    TPRTRDRDocument& d = RecordingDocument();
    d.SetProperty("ENCODING", "UTF-8");
    d.SetProperty("printcontext2", "  two  spaces");
    d.SetProperty("printcontext", "plain");
    xml_start(d, "body");
    xml_start(d, "BLOCK");
    TPRTFOObj* block = d.CurrentObject();
    xml_start(d, "PRINTCONTEXT", {{"isubst", "2"}});
    d.XmlEndElement("PRINTCONTEXT");
    xml_start(d, "PRINTCONTEXT", {{"isubst", "7"}});
    EXPECT_TRUE(d.CollapseWhiteSpace());
    xml_start(d, "VAR");
    EXPECT_TRUE(d.InVariableText());
    xml_text(d, "x  \ny");
    d.XmlEndElement("VAR");
    EXPECT_TRUE(d.CollapseWhiteSpace());
    EXPECT_FALSE(d.InVariableText());
    xml_text(d, "  z  ");
    // A lone DEL between tags adds nothing.
    xml_text(d, "\x7F");
    std::vector<std::string> texts;
    for (const TPRTFOObj* child : block->children)
        texts.push_back(text_of(child));
    EXPECT_EQ(texts, (std::vector<std::string>{"  two  spaces", "plain", "x  ", "\n", "y", " z "}));
    EXPECT_EQ(block->children[3]->font.variableText, 1);
    EXPECT_EQ(block->children[5]->font.variableText, 0);
}

TEST_F(ReportXml, AnImageInARowGetsACellOfItsOwn)
{
    TPRTRDRDocument& d = RecordingDocument();
    xml_start(d, "body");
    xml_start(d, "TABLE");
    TPRTFOObj* row = d.CurrentObject();
    ASSERT_EQ(row->kind, foTableRow);
    xml_start(d, "IMAGE", {{"image_name", "logo"}});
    ASSERT_EQ(d.CurrentObject()->kind, foImage);
    TPRTFOObj* cell = d.CurrentObject()->parent;
    ASSERT_EQ(cell->kind, foTableCell);
    EXPECT_EQ(cell->parent, row);
    EXPECT_EQ(cell->margins, TPRTSides{});
    d.XmlEndElement("IMAGE");
    EXPECT_EQ(d.CurrentObject(), row);
}

TEST_F(ReportXml, InlineAndTopLevelTables)
{
    TPRTRDRDocument& d = RecordingDocument();
    Xml(d,
        "<document><body><TABLE><TD>left</TD><TD>right</TD></TABLE>"
        "<BLOCK>before<TABLE><TR><TD>in</TD><TD>line</TD></TR></TABLE></BLOCK></body></document>");
    d.FinishLayout();
    EXPECT_EQ(drawn_texts(Trace()), "left\nright\nbefore\nin\nline\n");
    // Both cells of the top-level table share one row.
    std::smatch left, right;
    const std::string trace = Trace();
    ASSERT_TRUE(std::regex_search(trace, left, std::regex("drawtext [0-9]+ ([0-9]+) \"left\"")));
    ASSERT_TRUE(std::regex_search(trace, right, std::regex("drawtext [0-9]+ ([0-9]+) \"right\"")));
    EXPECT_EQ(left[1].str(), right[1].str());
}

TEST_F(ReportXml, QueuesAreNamedByWhereTheyStand)
{
    TPRTRDRDocument& d = RecordingDocument();
    Xml(d,
        "<document><header-content name='page'><BLOCK>h</BLOCK></header-content>"
        "<footer-content name='one-page'/><body><BLOCK>x<pageno/></BLOCK></body></document>");
    ASSERT_EQ(d.Queues().size(), 2u);
    EXPECT_EQ(d.Queues()[0]->queueName, "header-page");
    EXPECT_EQ(d.Queues()[1]->queueKind, foQueueFooterOnePage);
    d.FinishLayout();
    // The page number follows the text in its paragraph.
    EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 1)), "x\n1\n");
    EXPECT_EQ(d.Region(), TPRTRDRDocument::regionBody);
}

TEST_F(ReportXml, TextAtAndAreaAreDrawnAtTheirPlace)
{
    TPRTRDRDocument& d = RecordingDocument();
    Xml(d,
        "<document><body><BLOCK>flow</BLOCK><TEXTAT xpos='300pt' ypos='400pt'>placed</TEXTAT>"
        "<AREA left='100pt' top='600pt' width='200pt' height='50pt'><BLOCK>boxed</BLOCK></AREA>"
        "<BLOCK>more</BLOCK></body></document>");
    d.FinishLayout();
    EXPECT_EQ(d.NestingDepth(), 0);
    const std::string trace = Trace();
    EXPECT_EQ(count_matches(trace, "drawtext 300000 [0-9]+ \"placed\""), 1) << drawn_texts(trace);
    EXPECT_EQ(count_matches(trace, "drawtext 100000 [0-9]+ \"boxed\""), 1) << drawn_texts(trace);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(trace, m, std::regex("drawtext [0-9]+ ([0-9]+) \"more\"")));
    EXPECT_LT(std::stoi(m[1].str()), 200000);
}

class TRecordingCapture : public TSVGCapture {
public:
    explicit TRecordingCapture(std::vector<std::string>* log) : m_log(log) {}
    void SetPicture(TSVGPicture* picture) override
    {
        m_log->push_back(picture != nullptr ? "picture" : "no picture");
        TSVGCapture::SetPicture(picture);
    }
    void StartElement(const std::string& name, const TArgStringList& attributes) override
    {
        m_log->push_back("start " + name + " " + std::to_string(attributes.Count()));
    }
    void EndElement(const std::string& name) override { m_log->push_back("end " + name); }
    void Characters(const uwstring& text) override { m_log->push_back("text " + uwstring(text).ToUTF8()); }
    void RawText(const std::string& text) override { m_log->push_back("raw " + text); }

private:
    std::vector<std::string>* m_log;
};

TEST_F(ReportXml, AnInlineSvgGoesToTheCaptureUntilItsEnd)
{
    // Outlives the document, which the fixture's print manager deletes.
    static std::vector<std::string> log;
    log.clear();
    set_svg_capture_factory([] { return std::make_unique<TRecordingCapture>(&log); });
    TPRTRDRDocument& d = RecordingDocument();
    set_svg_capture_factory(nullptr);
    xml_start(d, "body");
    xml_start(d, "BLOCK");
    TPRTFOObj* block = d.CurrentObject();
    Xml(d, "<svg width='20pt'><g><rect x='1' y='2'/><text>t<![CDATA[<raw>]]></text></g></svg>");
    EXPECT_EQ(log,
              (std::vector<std::string>{"picture", "start g 0", "start rect 2", "end rect", "start text 0", "text t",
                                        "raw <raw>", "end text", "end g", "no picture"}));
    EXPECT_EQ(d.CurrentObject(), block);
    ASSERT_EQ(block->children.Count(), 1);
    EXPECT_EQ(block->children[0]->kind, foSVGImage);
    // Outside a picture CDATA text is dropped.
    d.XmlRawText("dropped");
    EXPECT_EQ(log.size(), 10u);
}

TEST_F(ReportXml, NothingInsideDataIsMade)
{
    TPRTRDRDocument& d = RecordingDocument();
    Xml(d,
        "<document><data><BLOCK>no</BLOCK><TABLE><TD>no</TD></TABLE></data><body><BLOCK>yes</BLOCK></body>"
        "</document>");
    d.FinishLayout();
    EXPECT_EQ(drawn_texts(Trace()), "yes\n");
}

}  // namespace
