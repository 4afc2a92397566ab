// The element-call vocabulary of the report-markup document: names, the
// attribute targets, text handling with white-space collapsing, data images,
// fields, forced page breaks and the calls that need an open object.
#include "formatting/imagemanager.h"
#include "formatting/xmltree.h"
#include "report_support.h"

namespace {

using namespace report_test;

// The texts of an object's text children, joined with "|".
std::string texts_of(const TPRTFOObj* object)
{
    std::string out;
    // A missing object gives the empty string, so the caller's comparison fails with a message and
    // nothing is dereferenced.
    if (object == nullptr)
        return out;
    for (const TPRTFOObj* child : object->children) {
        // The kind is checked before the cast below, which is valid only for foText objects; empty
        // child slots are passed over.
        if (child == nullptr || child->kind != foText)
            continue;
        if (!out.empty())
            out += '|';
        out += uwstring(static_cast<const TPRTFOText*>(child)->text).ToUTF8();
    }
    return out;
}

class ElementCalls : public ReportTest {
protected:
    // The image manager is not a member of the fixture, so an image stored by one test would still
    // hold its key in the next. Clearing it keeps the tests independent of their order.
    void TearDown() override { image_manager().Clear(); }
};

TEST_F(ElementCalls, NamesIgnoreCaseAndUnknownNamesAreRefused)
{
    TPRTRDRDocument& d = RecordingDocument();
    // The script takes one call per string: "<" starts an element, ">" ends one, "@NAME=value"
    // sets an attribute, and anything else is text. Run gives back one status per call, 0 for an
    // accepted one.
    EXPECT_EQ(Run(d, {"<block", "a", ">Block", "<BLOCK", "b", ">block"}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(drawn_texts(Trace()), "a\nb\n");
    // BR is known only as an end element; unknown names change nothing.
    EXPECT_EQ(Run(d, {"<BR", "<SPAN", ">SPAN", "<FONT"}), (std::vector<int>{443, 443, 443, 443}));
    // Both blocks are closed and a refused name opens nothing, so the container is current again.
    EXPECT_EQ(d.CurrentObject(), d.Container());
}

TEST_F(ElementCalls, BrEndAddsALineFeed)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d, {"<BLOCK", "one", ">BR", "two"});
    // The line feed is a text child of its own, which is why it shows up between two bars and not
    // at the end of "one".
    EXPECT_EQ(texts_of(d.CurrentObject()), "one|\n|two");
    Run(d, {">BLOCK"});
    EXPECT_EQ(drawn_texts(Trace()), "one\ntwo\n");
}

TEST_F(ElementCalls, WhiteSpaceCollapsesToSingleSpaces)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"  a \n\t b  ", " a b "}, {"a\r\n\r\nb", "a b"}, {"plain", "plain"}, {"   ", " "}, {"", " "}, {"\t\n", " "},
    };
    for (const auto& c : cases) {
        // Each case opens its own block, so the current object holds the text of that case alone.
        // A run of blanks, tabs, carriage returns and line feeds shrinks to one space at the edges
        // too, and an empty text still leaves a single space.
        TPRTRDRDocument& d = RecordingDocument();
        Run(d, {"<BLOCK", c.in});
        EXPECT_EQ(texts_of(d.CurrentObject()), c.out) << "[" << c.in << "]";
    }
}

TEST_F(ElementCalls, TextOutsideABlockMakesAnImplicitParagraph)
{
    TPRTRDRDocument& d = RecordingDocument();
    // The block is opened and closed first, so the text arrives with no block to take it.
    Run(d, {"<BLOCK", ">BLOCK", "loose text"});
    ASSERT_NE(d.CurrentObject(), nullptr);
    EXPECT_EQ(d.CurrentObject()->kind, foParagraph);
    EXPECT_TRUE(d.CurrentObject()->ParagraphFlag());
    // Outside report mode loose text waits in a keep group ...
    EXPECT_NE(d.KeepGroup(), nullptr);
    EXPECT_EQ(d.CurrentObject()->parent, d.KeepGroup());
    // ... which the end of the document still lays out.
    d.FinishLayout();
    EXPECT_EQ(drawn_texts(Trace()), "loose text\n");
}

TEST_F(ElementCalls, DataImageTextIsStoredNotDrawn)
{
    TPRTRDRDocument& d = RecordingDocument();
    EXPECT_EQ(Run(d, {"<DOCUMENT", "<DATA", "<IMAGE", "@NAME=logo", "@PARTITION=p"}), (std::vector<int>(5, 0)));
    EXPECT_TRUE(d.InDataImage());
    // Each UTF-16 unit gives its low byte; a second piece finds the key taken.
    d.Characters(uwstring(u"GIF\u0141"));
    d.Characters(uwstring(u"\n"));
    Run(d, {">IMAGE", ">DATA", ">DOCUMENT"});
    EXPECT_FALSE(d.InDataImage());
    int32_t kind = 0;
    // The key repeats the PARTITION and NAME given in the script; bytes stored under other values
    // would not be found here.
    const std::string* bytes = image_manager().GetImageData(TImageManager::ImageKey("p", "", "logo", "LYT"), kind);
    ASSERT_NE(bytes, nullptr);
    // U+0141 has the low byte 0x41, which is "A", so four units become "GIFA". The line feed sent
    // afterwards is not appended, because the first piece already holds the key.
    EXPECT_EQ(*bytes, "GIFA");
    d.FinishLayout();
    EXPECT_EQ(d.PageCount(), 0);
    EXPECT_EQ(count_matches(Trace(), "drawtext"), 0);
}

TEST_F(ElementCalls, AttributesReachPageStylesObjectsFormatAndPdfInfo)
{
    TPRTRDRDocument& d = RecordingDocument();
    // Without an open element FORMAT names the page style.
    EXPECT_EQ(Run(d, {"@FORMAT=Letter"}), (std::vector<int>{0}));
    EXPECT_EQ(d.PageFormatName(), "Letter");
    // The refused attribute gets 440 and the ones after it are still applied, so one unknown name
    // does not spoil the rest of the element.
    EXPECT_EQ(Run(d, {"<BLOCK", "@NOSUCH=1", "@FONT=Courier", "@PDF_INFO_Title=Guests", "@pdf_rootinfo_Lang=de"}),
              (std::vector<int>{0, 440, 0, 0, 0}));
    EXPECT_EQ(d.CurrentObject()->font.family, "Courier");
    // Attributes with these two prefixes go to the output driver as properties, with the spelling
    // of the name kept as written.
    EXPECT_NE(Trace().find("setproperty \"PDF_INFO_Title\" \"Guests\"\n"), std::string::npos);
    EXPECT_NE(Trace().find("setproperty \"pdf_rootinfo_Lang\" \"de\"\n"), std::string::npos);
}

TEST_F(ElementCalls, PrintXmlIsTakenOnlyInReportMode)
{
    TPRTRDRDocument& d = RecordingDocument();
    EXPECT_EQ(Run(d, {"<BLOCK", "@PRINTXML=TRUE"}), (std::vector<int>{0, 440}));
    EXPECT_FALSE(d.TakePrintAsXml());
    // The block from the refused call is still open, so the next attribute meets the same object
    // and only the mode differs.
    d.SetProperty("REPORT", "true");
    EXPECT_EQ(Run(d, {"@PRINTXML=true"}), (std::vector<int>{0}));
    EXPECT_TRUE(d.TakePrintAsXml());
    // Taking the flag also resets it, so one request is answered once.
    EXPECT_FALSE(d.TakePrintAsXml());
}

TEST_F(ElementCalls, FontSwitchesOfTheCurrentObject)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d, {"<BLOCK", "<B", "<I", "<U"});
    // The switches change the font of the open block and do not open objects of their own, so this
    // one pointer serves for both halves of the test.
    TPRTFOObj* block = d.CurrentObject();
    EXPECT_EQ(block->font.weight, 700);
    EXPECT_EQ(block->font.italic, 1);
    EXPECT_EQ(block->font.underline, 1);
    Run(d, {">B", ">I", ">U"});
    EXPECT_EQ(block->font.weight, 400);
    EXPECT_EQ(block->font.italic, 0);
    EXPECT_EQ(block->font.underline, 0);
}

TEST_F(ElementCalls, FieldOutsideAParagraphMakesOneAndRecordsItsData)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d, {"<FIELD", "@NAME=total"});
    ASSERT_NE(d.CurrentObject(), nullptr);
    EXPECT_EQ(d.CurrentObject()->kind, foField);
    ASSERT_NE(d.CurrentObject()->parent, nullptr);
    EXPECT_EQ(d.CurrentObject()->parent->kind, foParagraph);
    EXPECT_TRUE(d.CurrentObject()->parent->ParagraphFlag());
    Run(d, {"42", ">FIELD"});
    // Ending the field leads back to the paragraph made for it, which stays open for more text.
    EXPECT_EQ(d.CurrentObject()->kind, foParagraph);
    TXMLFieldNode* field = d.FindField("total");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(uwstring(field->GetText()).ToUTF8(), "42");
    // The page number is known only once the field has been drawn, so the layout must be finished
    // before it is read.
    d.FinishLayout();
    // Drawing recorded where the field went.
    EXPECT_EQ(field->PageNumber(), 1);
    EXPECT_EQ(d.GetAttribute("total", "FIELD_PAGENUM"), "1");
}

TEST_F(ElementCalls, AFieldAfterAFieldKeepsItsOwnAttributesAndText)
{
    TPRTRDRDocument& d = RecordingDocument();
    // The second field starts while the first is open, and the script has a single end for both.
    // The start must therefore close the first field; otherwise "second" would rename it and "2"
    // would join its text.
    Run(d, {"<FIELD", "@NAME=first", "1", "<FIELD", "@NAME=second", "2", ">FIELD"});
    ASSERT_NE(d.FindField("first"), nullptr);
    ASSERT_NE(d.FindField("second"), nullptr);
    EXPECT_EQ(uwstring(d.FindField("first")->GetText()).ToUTF8(), "1");
    EXPECT_EQ(uwstring(d.FindField("second")->GetText()).ToUTF8(), "2");
    EXPECT_EQ(d.FieldNodes().size(), 2u);
}

TEST_F(ElementCalls, AFieldInATableCellLeavesTheRowOpen)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d, {"<TABLE", "<TABLE_ROW", "<CELL", "name", "<FIELD", "@NAME=seat", "12", ">FIELD", ">CELL"});
    ASSERT_NE(d.CurrentObject(), nullptr);
    EXPECT_TRUE(d.CurrentObject()->IsInTableRow());
    // Nothing reaches the driver while the row is open. A drawn text here would mean that the
    // field had ended the row and sent it out early.
    EXPECT_EQ(count_matches(Trace(), "drawtext"), 0);
    Run(d, {"<CELL", "after", ">CELL", ">TABLE_ROW", ">TABLE"});
    EXPECT_EQ(drawn_texts(Trace()), "name\n12\nafter\n");
    ASSERT_NE(d.FindField("seat"), nullptr);
    EXPECT_EQ(uwstring(d.FindField("seat")->GetText()).ToUTF8(), "12");
}

TEST_F(ElementCalls, EndsWithoutAnOpenObjectChangeNothing)
{
    TPRTRDRDocument& d = RecordingDocument();
    // Unlike unknown names, known ends with nothing to close are accepted with status 0.
    EXPECT_EQ(Run(d, {">BLOCK", ">TABLE_ROW", ">FIELD", ">IMAGE", ">AREA", ">PAGEFUNC", ">B"}),
              (std::vector<int>(7, 0)));
    // An open area counts as one level, so an unmatched end must not take the depth below 0.
    EXPECT_EQ(d.NestingDepth(), 0);
    EXPECT_EQ(d.PageCount(), 0);
    // Blocks still reach the page at nesting depth 0.
    Run(d, {"<BLOCK", "text", ">BLOCK"});
    EXPECT_EQ(drawn_texts(Trace()), "text\n");
}

TEST_F(ElementCalls, FormFeedContinuesTheParagraphOnTheNextPageAsItWas)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d, {"<BLOCK", "@FONT=Courier", "@MARGIN_LEFT=20pt", "before", "\f", "after", ">BLOCK"});
    EXPECT_EQ(d.PageCount(), 2);
    const std::string page1 = main_pass_of_page(Trace(), 1);
    const std::string page2 = main_pass_of_page(Trace(), 2);
    EXPECT_EQ(drawn_texts(page1), "before\n");
    EXPECT_EQ(drawn_texts(page2), "after\n");
    // Same margin (A4 body at 20 mm, plus 20 points) and font on both pages.
    EXPECT_EQ(count_matches(page1, "drawtext 76693 "), 1) << page1;
    // Positions are in thousandths of a point: 20 mm are 56.693 points, and 20 more make 76.693,
    // written as 76693.
    EXPECT_EQ(count_matches(page2, "drawtext 76693 "), 1) << page2;
    // The font is set anew on the second page, so the continuation does not depend on what the
    // first page had set.
    EXPECT_EQ(count_matches(page2, "setfont \"Courier\""), 1);
}

TEST_F(ElementCalls, PageBreakStartsANewPage)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d, {"<BLOCK", "one", ">BLOCK", "<PAGEBREAK", ">PAGEBREAK", "<BLOCK", "two", ">BLOCK"});
    EXPECT_EQ(d.PageCount(), 2);
    EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 2)), "two\n");
    // A break with room to spare does not break ("S": needs 100 points).
    Run(d, {"<PAGEBREAK", "@POSITION=S", "@SPACE=100pt", ">PAGEBREAK", "<BLOCK", "three", ">BLOCK"});
    // The second page holds only "two" so far, so the 100 points asked for are still free and the
    // count stays at 2.
    EXPECT_EQ(d.PageCount(), 2);
}

TEST_F(ElementCalls, AnAreaIsDrawnAtItsPlaceAndTheBodyGoesOnWhereItWas)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d, {"<BLOCK", "@FONT=Courier", "one", ">BLOCK"});
    Run(d, {"<AREA", "@LEFT=300pt", "@TOP=500pt", "@WIDTH=100pt", "@HEIGHT=50pt"});
    EXPECT_EQ(d.NestingDepth(), 1);
    Run(d, {"<BLOCK", "@FONT=Courier", "boxed", ">BLOCK", ">AREA"});
    EXPECT_EQ(d.NestingDepth(), 0);
    Run(d, {"<BLOCK", "@FONT=Courier", "two", ">BLOCK"});
    EXPECT_EQ(drawn_texts(Trace()), "one\nboxed\ntwo\n");
    std::smatch m;
    // The match results point into the searched string, so the trace is kept in a variable that
    // outlives them.
    const std::string trace = Trace();
    ASSERT_TRUE(std::regex_search(trace, m, std::regex("drawtext ([0-9]+) ([0-9]+) \"boxed\"")));
    // 300 points are 300000 units from the edge of the page. Counted from the 20 mm body margin,
    // the text would stand at 356693.
    EXPECT_EQ(m[1].str(), "300000");
    ASSERT_TRUE(std::regex_search(trace, m, std::regex("drawtext [0-9]+ ([0-9]+) \"one\"")));
    // The number is taken out now because the next search overwrites the match.
    const int yOne = std::stoi(m[1].str());
    ASSERT_TRUE(std::regex_search(trace, m, std::regex("drawtext [0-9]+ ([0-9]+) \"two\"")));
    // The second block follows the first, not the area.
    EXPECT_GT(std::stoi(m[1].str()), yOne);
    EXPECT_LT(std::stoi(m[1].str()), yOne + 20000);
}

TEST_F(ElementCalls, DeepNestingIsRefusedWithoutHarm)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d, {"<BLOCK"});
    // Every start reports 0 however deep it is, so the status does not show where the nesting
    // limit lies.
    for (int i = 0; i < 700; ++i)
        EXPECT_EQ(d.StartElement("PAGEFUNC"), 0);
    // There are as many ends as starts, so levels that were not opened must not make these ends
    // close the block around them.
    for (int i = 0; i < 700; ++i)
        d.EndElement("PAGEFUNC");
    Run(d, {">BLOCK", "<BLOCK", "after", ">BLOCK"});
    d.FinishLayout();
    // Only the later block is looked for; what the nested page functions draw is left open.
    EXPECT_NE(drawn_texts(Trace()).find("after\n"), std::string::npos);
}

}  // namespace
