// Pagination of the report-markup document: headers and footers of the
// element calls and of the XML queues, page numbers, repeated table headers,
// keep groups and protected groups, and content that no page can hold.
#include "report_support.h"

namespace {

using namespace report_test;

class Pagination : public ReportTest {
protected:
    void Xml(TPRTRDRDocument& d, const std::string& text) { ASSERT_TRUE(manager.ParseReportMarkup(text, &d, "UTF-8")); }
};

TEST_F(Pagination, AHeaderGivenFirstShowsOnPageOneAGivenLaterFromTheNextPage)
{
    {
        TPRTRDRDocument& d = RecordingDocument();
        Run(d,
            {"<HEADER", "<BLOCK", "H", ">BLOCK", ">HEADER", "<BLOCK", "a", ">BLOCK", "<PAGEBREAK", ">PAGEBREAK",
             "<BLOCK", "b", ">BLOCK"});
        d.FinishLayout();
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 1)), "a\nH\n");
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 2)), "b\nH\n");
    }
    {
        TPRTRDRDocument& d = RecordingDocument();
        Run(d,
            {"<BLOCK", "a", ">BLOCK", "<HEADER", "<BLOCK", "H", ">BLOCK", ">HEADER", "<BLOCK", "b", ">BLOCK",
             "<PAGEBREAK", ">PAGEBREAK", "<BLOCK", "c", ">BLOCK"});
        // A new HEADER replaces the old content, from the next page on.
        Run(d, {"<HEADER", "<BLOCK", "K", ">BLOCK", ">HEADER", "<PAGEBREAK", ">PAGEBREAK", "<BLOCK", "d", ">BLOCK"});
        d.FinishLayout();
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 1)), "a\nb\n");
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 2)), "c\nH\n");
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 3)), "d\nK\n");
    }
}

TEST_F(Pagination, HeaderAndFooterPageFunctionsShowEveryPageAndTheTotal)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d,
        {"<HEADER", "<BLOCK", "page ", "<PAGEFUNC", ">PAGEFUNC", " of ", "<PAGEFUNC", "@TYPE=#t", ">PAGEFUNC", ">BLOCK",
         ">HEADER", "<FOOTER", "<BLOCK", "next ", "<PAGEFUNC", "@TYPE=#+", ">PAGEFUNC", ">BLOCK", ">FOOTER"});
    for (const char* text : {"one", "two", "three"})
        Run(d, {"<BLOCK", text, ">BLOCK", "<PAGEBREAK", ">PAGEBREAK"});
    d.FinishLayout();
    ASSERT_EQ(d.PageCount(), 4);
    for (int page = 1; page <= 4; ++page) {
        const std::string texts = drawn_texts(main_pass_of_page(Trace(), page));
        EXPECT_NE(texts.find("page \n" + std::to_string(page) + "\n of \n"), std::string::npos) << texts;
        EXPECT_NE(texts.find("next \n" + std::to_string(page + 1) + "\n"), std::string::npos) << texts;
        // The total waits for the final pass.
        EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), page)), "4\n");
    }
}

TEST_F(Pagination, ARowSplitAcrossPagesRepeatsTheTableHeader)
{
    TPRTRDRDocument& d = RecordingDocument();
    Run(d,
        {"<PAGE_STYLE", "@PAGE_HEIGHT=150mm", ">PAGE_STYLE", "<TABLE", "<TABLE_HEADER", "<CELL", "Name", ">CELL",
         ">TABLE_HEADER", "<TABLE_ROW", "<CELL"});
    for (int i = 1; i <= 45; ++i) {
        uwstring line;
        line.AssignNative("line " + std::to_string(i));
        d.Characters(line);
        d.Characters(uwstring(u"\n"));
    }
    Run(d, {">CELL", ">TABLE_ROW", ">TABLE", "<BLOCK", "after", ">BLOCK"});
    ASSERT_EQ(d.PageCount(), 3);
    const std::string page1 = drawn_texts(main_pass_of_page(Trace(), 1));
    const std::string page2 = drawn_texts(main_pass_of_page(Trace(), 2));
    const std::string page3 = drawn_texts(main_pass_of_page(Trace(), 3));
    EXPECT_EQ(page1.substr(0, 12), "Name\nline 1\n");
    EXPECT_EQ(page2.substr(0, 5), "Name\n");
    EXPECT_EQ(page3.substr(0, 5), "Name\n");
    EXPECT_NE(page3.find("line 45\nafter\n"), std::string::npos) << page3;
    // Every line once.
    EXPECT_EQ(count_matches(Trace(), "\"line 17\""), 1);
    // The table's end forgets its header.
    EXPECT_EQ(d.TableHeaderArea(), nullptr);
}

TEST_F(Pagination, StaticQueuesAreChosenByPagePosition)
{
    const std::string queues = "<header-content name='page'><BLOCK>every page</BLOCK></header-content>"
                               "<header-content name='first-page'><BLOCK>first page</BLOCK></header-content>"
                               "<header-content name='one-page'><BLOCK>only page</BLOCK></header-content>"
                               "<footer-content name='last-page'><BLOCK>last footer</BLOCK></footer-content>";
    {
        TPRTRDRDocument& d = RecordingDocument();
        Xml(d, "<document>" + queues + "<body><BLOCK>text</BLOCK></body></document>");
        d.FinishLayout();
        ASSERT_EQ(d.PageCount(), 1);
        EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 1)), "only page\nlast footer\n");
    }
    {
        TPRTRDRDocument& d = RecordingDocument();
        Xml(d,
            "<document>" + queues +
                "<body><BLOCK>1</BLOCK><FF/><BLOCK>2</BLOCK><FF/><BLOCK>3</BLOCK></body>"
                "</document>");
        d.FinishLayout();
        ASSERT_EQ(d.PageCount(), 3);
        EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 1)), "first page\n");
        EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 2)), "every page\n");
        EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 3)), "every page\nlast footer\n");
    }
}

TEST_F(Pagination, QueuesOfOneKindAreDrawnTogetherInTheirOrder)
{
    TPRTRDRDocument& d = RecordingDocument();
    Xml(d,
        "<document><header-content name='first-page'><BLOCK>one</BLOCK></header-content>"
        "<header-content name='first-page'><BLOCK>two</BLOCK><BLOCK>three</BLOCK></header-content>"
        "<body><BLOCK>x</BLOCK><FF/><BLOCK>y</BLOCK></body></document>");
    d.FinishLayout();
    EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 1)), "one\ntwo\nthree\n");
    EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 2)), "");
}

TEST_F(Pagination, ADynamicHeaderHoldsFromItsPageOnOverTheStaticOnes)
{
    TPRTRDRDocument& d = RecordingDocument();
    Xml(d,
        "<document><header-content name='page'><BLOCK>static</BLOCK></header-content><body>"
        "<BLOCK>p1</BLOCK><FF/><header-content><BLOCK>dynamic</BLOCK></header-content><BLOCK>p2</BLOCK><FF/>"
        "<BLOCK>p3</BLOCK><FF/><header-content></header-content><BLOCK>p4</BLOCK></body></document>");
    d.FinishLayout();
    ASSERT_EQ(d.PageCount(), 4);
    EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 1)), "static\n");
    EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 2)), "dynamic\n");
    EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 3)), "dynamic\n");
    // An empty dynamic header ends it: the static one is back.
    EXPECT_EQ(drawn_texts(final_pass_of_page(Trace(), 4)), "static\n");
}

TEST_F(Pagination, KeepGroupsGatherBlocksThatKeepTogether)
{
    TPRTRDRDocument& d = RecordingDocument();
    xml_start(d, "document");
    xml_start(d, "body");
    xml_block(d, "a", {{"keep-with-next", "1"}});
    xml_block(d, "b");
    ASSERT_NE(d.KeepGroup(), nullptr);
    EXPECT_EQ(d.KeepGroup()->children.Count(), 2);
    EXPECT_EQ(count_matches(Trace(), "drawtext"), 0);
    // The group keeps with its next member for good: c joins as well.
    xml_block(d, "c");
    EXPECT_EQ(d.KeepGroup()->children.Count(), 3);
    // A vertical space flushes it.
    xml_start(d, "VERT", {{"height", "1pt"}});
    d.XmlEndElement("VERT");
    EXPECT_EQ(drawn_texts(Trace()), "a\nb\nc\n");
    EXPECT_EQ(d.KeepGroup(), nullptr);
    xml_block(d, "d");
    xml_block(d, "e", {{"keep-with-previous", "yes"}});
    ASSERT_NE(d.KeepGroup(), nullptr);
    EXPECT_EQ(d.KeepGroup()->children.Count(), 2);
    // A block with neither flushes the open group and starts its own.
    xml_block(d, "f");
    EXPECT_EQ(drawn_texts(Trace()), "a\nb\nc\nd\ne\n");
    EXPECT_EQ(d.KeepGroup()->children.Count(), 1);
    d.XmlEndElement("body");
    EXPECT_EQ(d.KeepGroup(), nullptr);
    EXPECT_EQ(drawn_texts(Trace()), "a\nb\nc\nd\ne\nf\n");
}

TEST_F(Pagination, AProtectedGroupMovesWholeAnOrdinaryGroupSplits)
{
    const std::string page = "<documentstyle page-width='300pt' page-height='200pt' font-name='Courier'/>";
    {
        TPRTRDRDocument& d = RecordingDocument();
        Xml(d,
            "<document>" + page +
                "<body><VERT height='180pt'/><PROTECT/><BLOCK>x1</BLOCK><BLOCK>x2</BLOCK>"
                "<BLOCK>x3</BLOCK><UNPROTECT/></body></document>");
        d.FinishLayout();
        ASSERT_EQ(d.PageCount(), 2);
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 1)), "");
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 2)), "x1\nx2\nx3\n");
    }
    {
        TPRTRDRDocument& d = RecordingDocument();
        Xml(d,
            "<document>" + page +
                "<body><VERT height='180pt'/><BLOCK keep-with-next='1'>y1</BLOCK>"
                "<BLOCK>y2</BLOCK><BLOCK>y3</BLOCK></body></document>");
        d.FinishLayout();
        ASSERT_EQ(d.PageCount(), 2);
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 1)), "y1\n");
        EXPECT_EQ(drawn_texts(main_pass_of_page(Trace(), 2)), "y2\ny3\n");
    }
}

TEST_F(Pagination, AKeepGroupStillOpenAtTheEndIsLaidOut)
{
    TPRTRDRDocument& d = RecordingDocument();
    xml_start(d, "document");
    xml_start(d, "body");
    xml_block(d, "kept", {{"keep-with-next", "1"}});
    xml_block(d, "too");
    EXPECT_NE(d.KeepGroup(), nullptr);
    d.FinishLayout();
    EXPECT_EQ(drawn_texts(Trace()), "kept\ntoo\n");
}

TEST_F(Pagination, ContentNoPageCanHoldIsPlacedAfterOneMove)
{
    {
        // A block taller than the body, after other content.
        TPRTRDRDocument& d = RecordingDocument();
        Run(d,
            {"<BLOCK", "first", ">BLOCK", "<BLOCK", "@HEIGHT=2000pt", "tall", ">BLOCK", "<BLOCK", "after", ">BLOCK"});
        EXPECT_LE(d.PageCount(), 3);
        EXPECT_EQ(drawn_texts(Trace()), "first\ntall\nafter\n");
    }
    {
        // A row whose cell is taller than the body.
        TPRTRDRDocument& d = RecordingDocument();
        Run(d,
            {"<BLOCK", "first", ">BLOCK", "<TABLE", "<TABLE_ROW", "<CELL", "@HEIGHT=2000pt", "tall", ">CELL",
             ">TABLE_ROW", ">TABLE", "<BLOCK", "after", ">BLOCK"});
        EXPECT_LE(d.PageCount(), 3);
        EXPECT_EQ(drawn_texts(Trace()), "first\ntall\nafter\n");
    }
    {
        // A body without height: every block and space still ends.
        TPRTRDRDocument& d = RecordingDocument();
        Xml(d,
            "<document><documentstyle page-height='0'/><body><BLOCK>a</BLOCK><VERT height='10pt'/>"
            "<TABLE><TD>b</TD></TABLE><IMAGE image_name='none'/><BLOCK>c</BLOCK></body></document>");
        d.FinishLayout();
        EXPECT_LE(d.PageCount(), 8);
        EXPECT_EQ(drawn_texts(Trace()), "a\nb\nc\n");
    }
}

}  // namespace
