// Page styles and page masters: the record's conversions, the three sources
// (XSI files, documentstyle/pagestyle, PAGE_STYLE) and when the masters take
// them.
#include "core/containers.h"
#include "formatting/pagestyle.h"
#include "formatting/renderer.h"
#include "report_support.h"

namespace {

using namespace report_test;

TArgStringList list_of(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    TArgStringList list{false, dupAccept, true};
    for (const auto& [name, value] : pairs)
        list.Add(name, value);
    return list;
}

TPRTRenderer& measuring()
{
    static TPRTRenderer renderer(nullptr, std::unique_ptr<TPRTOutputDriver>());
    return renderer;
}

TEST(PageStyleRecord, PageStyleAttributesConvertAsTheTableSays)
{
    TPRTPageStyle style;
    page_style_apply_attributes(style, measuring(),
                                list_of({{"BODY-MARGIN-TOP", "10%"},
                                         {"body-margin-left", "1in"},
                                         {"header-margin-top", "36pt"},
                                         {"footer-height", "50%"},
                                         {"page-width", "10pt"},
                                         {"font-size", "20pt"}}));
    EXPECT_EQ(style.bodyMarginTop, 84189);  // of the page height 841890
    EXPECT_EQ(style.bodyMarginLeft, 72000);
    EXPECT_EQ(style.headerMarginTop, 36000);
    EXPECT_EQ(style.footerHeight, 420945);
    // Page size and font belong to documentstyle, not pagestyle.
    EXPECT_EQ(style.pageWidth, 595276);
    EXPECT_EQ(style.fontSize, 12.0);
}

TEST(PageStyleRecord, LineHeightAndPaperBin)
{
    const struct {
        const char* lineHeight;
        int32_t expected;
    } heights[] = {{"120%", -120}, {" 120% ", -120}, {"14pt", 14000}, {"0", -100}, {"100%", -100}};
    for (const auto& c : heights) {
        TPRTPageStyle style;
        page_style_apply_attributes(style, measuring(), list_of({{"line-height", c.lineHeight}}));
        EXPECT_EQ(style.lineHeight, c.expected) << c.lineHeight;
    }
    const struct {
        const char* value;
        const char* expected;
    } bins[] = {{"paperbin3", "PAPERBIN3"}, {" PaperBin7 ", "PAPERBIN7"}, {"PAPERBIN12", "PAPERBIN1"},
                {"paperbinx", "PAPERBIN1"}, {"BIN3", "PAPERBIN1"},        {"", "PAPERBIN1"}};
    for (const auto& c : bins) {
        TPRTPageStyle style;
        page_style_apply_attributes(style, measuring(), list_of({{"paperbin", c.value}}));
        EXPECT_EQ(style.paperBin, c.expected) << c.value;
    }
}

TEST(PageStyleRecord, DocumentStyleStartsFromTheDefaults)
{
    const TPRTPageStyle style = page_style_from_document_style(measuring(),
                                                               list_of({{"page-width", "100mm"},
                                                                        {"font-family", "Times"},
                                                                        {"font-name", "Courier"},
                                                                        {"font-size", "150%"},
                                                                        {"widows", "3"},
                                                                        {"table-orphans", "x"},
                                                                        {"printer-orientation", "landscape"},
                                                                        {"body-margin-right", "10%"}}));
    EXPECT_EQ(style.pageWidth, 283465);
    EXPECT_EQ(style.pageHeight, 841890);
    // "font-family" wins over "font-name" whatever their order.
    EXPECT_EQ(style.fontName, "Times");
    EXPECT_DOUBLE_EQ(style.fontSize, 15.0);  // per cent of 10 points
    EXPECT_EQ(style.widows, 3);
    EXPECT_EQ(style.tableOrphans, 0);
    EXPECT_EQ(style.tableWidows, 0);
    EXPECT_EQ(style.printerOrientation, "landscape");
    EXPECT_EQ(style.bodyMarginRight, 28346);  // of the new page width
}

TEST(PageStyleRecord, ElementAttributes)
{
    TPRTPageStyle style;
    const struct {
        const char* name;
        const char* value;
        int status;
    } cases[] = {{"PAGE_WIDTH", "100mm", 0},   {"body_margin_left", "10%", 0}, {"BODY_MARGIN_TOP", "10%", 0},
                 {"FOOTER_HEIGHT", "20pt", 0}, {"FONT_NAME", "Times", 0},      {"FONT_SIZE", "150%", 0},
                 {"WIDOWS", "2", 440},         {"PAPERBIN", "PAPERBIN2", 440}, {"LINE_HEIGHT", "120%", 440}};
    for (const auto& c : cases)
        EXPECT_EQ(page_style_set_attribute(style, measuring(), c.name, c.value), c.status) << c.name;
    EXPECT_EQ(style.pageWidth, 283465);
    EXPECT_EQ(style.bodyMarginLeft, 28346);
    EXPECT_EQ(style.bodyMarginTop, 84189);
    EXPECT_EQ(style.footerHeight, 20000);
    EXPECT_EQ(style.fontName, "Times");
    EXPECT_EQ(style.fontSize, 0.0);  // per cent of nothing
    EXPECT_EQ(style.widows, 0);
    EXPECT_EQ(style.paperBin, "PAPERBIN1");
}

TEST(PageStyleRecord, PageTargets)
{
    EXPECT_EQ(page_style_target(list_of({{"page", "first"}})), 1);
    EXPECT_EQ(page_style_target(list_of({{"PAGE", "Second"}})), 2);
    EXPECT_EQ(page_style_target(list_of({{"page", "third"}})), 0);
    EXPECT_EQ(page_style_target(list_of({{"body-margin-top", "1pt"}})), 0);
}

class PageStyles : public ReportTest {};

TEST_F(PageStyles, WithoutAStyleTheBodyFillsAnA4Page)
{
    TPRTRDRDocument& d = RecordingDocument();
    d.SetPageFormatName("NoSuchStyle");
    Run(d, {"<BLOCK", "a", ">BLOCK"});
    ASSERT_NE(d.BodyRegionArea(), nullptr);
    const TPRTRegionArea& body = *d.BodyRegionArea();
    EXPECT_EQ(body.x, 0);
    EXPECT_EQ(body.y, 0);
    EXPECT_EQ(body.width, 595276);
    EXPECT_EQ(body.height, 841890);
    EXPECT_EQ(d.FirstPageStyle().fontName, "Arial");
    EXPECT_EQ(d.FirstPageStyle().fontSize, 12.0);
    // No orientation to send; paper bins are sent with the first page.
    const std::string trace = Trace();
    EXPECT_EQ(trace.find("printer-orientation"), std::string::npos);
    EXPECT_LT(trace.find("newpage\n"), trace.find("setproperty \"paperbin\" \"PAPERBIN1\"\n"));
}

TEST_F(PageStyles, PageFormatNamesStayInsideTheStyleFolders)
{
    for (const char* name : {"../xsi/A4", "/etc/passwd", "data/../A5"}) {
        TPRTRDRDocument& d = RecordingDocument();
        d.SetPageFormatName(name);
        d.Begin();
        EXPECT_EQ(d.FirstPageStyle().pageWidth, 595276) << name;
        EXPECT_EQ(d.FirstPageStyle().bodyMarginLeft, 0) << name;
    }
}

TEST_F(PageStyles, TheXsiStyleOfThePageFormatNameSetsBothMasters)
{
    TPRTRDRDocument& d = RecordingDocument();
    d.SetPageFormatName("a5");
    Run(d, {"<BLOCK", "page one", ">BLOCK", "<PAGEBREAK", ">PAGEBREAK", "<BLOCK", "page two", ">BLOCK"});
    EXPECT_EQ(d.FirstPageStyle().pageWidth, 419528);
    EXPECT_EQ(d.FirstPageStyle().fontName, "Courier");
    EXPECT_EQ(d.FirstPageStyle().widows, 1);
    EXPECT_EQ(d.NextPageStyle().bodyMarginLeft, 56693);
    EXPECT_EQ(d.NextPageMaster()->paperBin, "PAPERBIN2");
    const std::string trace = Trace();
    EXPECT_NE(trace.find("setproperty \"nextpaperbin\" \"PAPERBIN2\"\n"), std::string::npos);
    // Page one is set up by its new page and once more as the first page.
    EXPECT_EQ(count_matches(trace, "setpageformat 419528 595276\n"), 3);
    // The second page's body starts 20 mm in, the first page's 10 mm.
    EXPECT_EQ(count_matches(main_pass_of_page(trace, 1), "drawtext 28346 "), 1);
    EXPECT_EQ(count_matches(main_pass_of_page(trace, 2), "drawtext 56693 "), 1);
}

TEST_F(PageStyles, PageStyleAtTheStartChangesBothPagesLaterOnlyTheNext)
{
    {
        TPRTRDRDocument& d = RecordingDocument();
        EXPECT_EQ(Run(d, {"<PAGE_STYLE", "@BODY_MARGIN_LEFT=100pt", "@WIDOWS=1", ">PAGE_STYLE"}),
                  (std::vector<int>{0, 0, 440, 0}));
        Run(d, {"<BLOCK", "a", ">BLOCK", "<PAGEBREAK", ">PAGEBREAK", "<BLOCK", "b", ">BLOCK"});
        EXPECT_EQ(count_matches(main_pass_of_page(Trace(), 1), "drawtext 100000 [0-9]+ \"a\""), 1);
        EXPECT_EQ(count_matches(main_pass_of_page(Trace(), 2), "drawtext 100000 [0-9]+ \"b\""), 1);
    }
    {
        TPRTRDRDocument& d = RecordingDocument();
        Run(d,
            {"<BLOCK", "a", ">BLOCK", "<PAGE_STYLE", "@BODY_MARGIN_LEFT=100pt", ">PAGE_STYLE", "<BLOCK", "b", ">BLOCK",
             "<PAGEBREAK", ">PAGEBREAK", "<BLOCK", "c", ">BLOCK"});
        EXPECT_EQ(d.FirstPageStyle().bodyMarginLeft, 56693);
        EXPECT_EQ(d.NextPageStyle().bodyMarginLeft, 100000);
        EXPECT_EQ(count_matches(main_pass_of_page(Trace(), 1), "drawtext 56693 [0-9]+ \"b\""), 1);
        EXPECT_EQ(count_matches(main_pass_of_page(Trace(), 2), "drawtext 100000 [0-9]+ \"c\""), 1);
    }
}

TEST_F(PageStyles, DocumentStyleReplacesBothAndPageStyleChangesWhatItNames)
{
    TPRTRDRDocument& d = RecordingDocument();
    d.Begin();
    ASSERT_TRUE(
        manager.ParseReportMarkup("<documentstyle page-width='300pt' page-height='400pt' body-margin-left='10pt'>"
                                  "<pagestyle page='first' body-margin-top='50pt'/>"
                                  "<pagestyle body-margin-top='70pt'/>"
                                  "</documentstyle>",
                                  &d, "UTF-8"));
    EXPECT_EQ(d.FirstPageStyle().pageWidth, 300000);
    EXPECT_EQ(d.FirstPageStyle().bodyMarginTop, 50000);
    EXPECT_EQ(d.FirstPageStyle().bodyMarginLeft, 10000);
    EXPECT_EQ(d.NextPageStyle().bodyMarginTop, 0);
    EXPECT_EQ(d.NextPageStyle().bodyMarginLeft, 10000);
    // The end of documentstyle sets both masters.
    EXPECT_EQ(d.FirstPageMaster()->width, 300000);
    EXPECT_EQ(d.FirstPageMaster()->bodyRect.top, 50000);
    EXPECT_EQ(d.NextPageMaster()->height, 400000);
    EXPECT_EQ(d.NextPageMaster()->bodyRect.top, 0);
}

}  // namespace
