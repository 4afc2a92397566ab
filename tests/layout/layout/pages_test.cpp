// A whole document: formatting objects laid out into pages through the
// page flow, drawn through the PGX driver, the PGX replayed into a PDF that
// qpdf, pdftotext and pdftoppm read. The picture of page one goes to
// ${OV_BINARY_DIR}/pictures/layout-document-1.png for people to look at.
#include <filesystem>

#include "api/printmanager.h"
#include "api/xsiconverter.h"
#include "formatting/pagebreakflow.h"
#include "formatting/reportdoc.h"
#include "layout_test_support.h"
#include "support/pdfsupport.h"
#include "support/testfolder.h"
#include "support/textsearch.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPageWidth = 595276;
constexpr int kPageHeight = 841890;
constexpr int kMargin = 56693;  // 2 cm

// A second document comes from report markup through the report-markup
// document and the print manager; its page one goes to
// ${OV_BINARY_DIR}/pictures/layout-report-1.png.

// A document that paginates what it is given: each page has a header, a
// body and a footer region; blocks go through the page flow; the final pass
// draws "Page n of m" into every footer.
class TPagedDocument : public TStubDocument, public TPRTPageSink {
public:
    TPagedDocument()
    {
        SetVersion(5.0);
        bool ok = false;
        renderer = std::make_unique<TPRTRenderer>(this, "PGX", OutputBuffer(), ok);
        flow = std::make_unique<TPRTPageFlow>(*this, this);
    }
    ~TPagedDocument() override
    {
        flow.reset();
        for (TPRTPageArea* page : pages)
            TPRTArea::Release(page);
    }

    TPRTRenderer* GetRenderer() const override { return renderer.get(); }
    TPRTPageArea* CurrentPage() override { return pageIndex >= 0 ? pages[static_cast<size_t>(pageIndex)] : nullptr; }
    int CurrentPageNumber() const override { return pageIndex + 1; }
    bool PageCountKnown() const override { return finishing; }
    int PageCount() const override { return static_cast<int>(pages.size()); }

    TPRTRegionArea* BodyRegion() override { return CurrentPage() ? CurrentPage()->bodyRegion : nullptr; }
    void NewPage() override
    {
        renderer->NewPage();
        renderer->SetPageFormat(kPageWidth, kPageHeight);
        auto* page = new TPRTPageArea(this);
        page->width = kPageWidth;
        page->height = kPageHeight;
        place_region(page->headerRegion, kMargin / 2, 20000);
        place_region(page->bodyRegion, kMargin, kPageHeight - 2 * kMargin);
        place_region(page->footerRegion, kPageHeight - kMargin + 10000, 20000);
        pages.push_back(page);
        pageIndex = static_cast<int>(pages.size()) - 1;
        SetPen(page->bodyRegion->x, page->bodyRegion->y);
    }
    void RenderArea(TPRTArea* area) override { area->Render(renderer.get()); }

    // Blocks of the body.
    TPRTFOGroup* Block() { return flow->OpenBlockGroup(nullptr, false, false, false); }
    void Row(TPRTFOTableRow* row)
    {
        flow->FlushGroup();
        auto* area = new TPRTTableRowArea(BodyRegion(), this);
        row->Layout(area);
        area->Arrange();
        flow->FlowRow(area);
        TPRTFOObj::Release(row);
    }
    void HeaderRow(TPRTFOTableRow* row)
    {
        auto* area = new TPRTTableRowArea(nullptr, this);
        area->x = BodyRegion()->x;
        area->width = BodyRegion()->width;
        area->headerRow = 1;
        row->Layout(area);
        area->Arrange();
        flow->SetTableHeader(area);
        TPRTArea::Release(area);
        TPRTFOObj::Release(row);
    }
    // An AREA placed at once at its own position (it takes no room).
    void Box(TPRTFOArea* object)
    {
        flow->FlushGroup();
        const int penX = PenX(), penY = PenY();
        auto* area = new TPRTAreaArea(CurrentPage(), this);
        area->insets = object->margins;
        area->borderWidths = object->borderWidths;
        area->borderColors = object->borderColors;
        area->backgroundColor = object->backgroundColor;
        object->Layout(area);
        area->Arrange();
        area->Render(renderer.get());
        SetPen(penX, penY);
        TPRTArea::Release(area);
        TPRTFOObj::Release(object);
    }

    void Finish()
    {
        flow->FlushGroup();
        finishing = true;
        for (size_t i = 0; i < pages.size(); ++i) {
            renderer->SelectPage(static_cast<int>(i) + 1);
            pageIndex = static_cast<int>(i);
            TPRTPageArea* page = pages[i];
            for (TPRTArea* total : page->pageTotalTexts) {
                static_cast<TPRTPageFuncText*>(total)->text = int_to_uwstring(PageCount());
                total->Render(renderer.get());
            }
            auto* footer = new TPRTFOParagraph(nullptr);
            footer->document = this;
            footer->font.family = "Helvetica";
            footer->font.size = 9.0;
            footer->paragraph.alignment = alignCenter;
            footer->margins = TPRTSides{};
            new TPRTFOText(footer, uwstring(u"Page "));
            (new TPRTFOPageFunc(footer))->pageFuncType = "#";
            new TPRTFOText(footer, uwstring(u" of "));
            (new TPRTFOPageFunc(footer))->pageFuncType = "#t";
            auto* area = new TPRTParagraphArea(page->footerRegion, this);
            footer->Layout(area);
            area->Arrange();
            page->footerRegion->Render(renderer.get());
            TPRTFOObj::Release(footer);
            renderer->EndPage();
        }
        renderer->EndDocument();
        renderer->FinishOutput();
    }

    std::unique_ptr<TPRTRenderer> renderer;
    std::unique_ptr<TPRTPageFlow> flow;
    std::vector<TPRTPageArea*> pages;
    int pageIndex = -1;
    bool finishing = false;

private:
    static void place_region(TPRTRegionArea* region, int top, int height)
    {
        region->x = kMargin;
        region->y = top;
        region->width = kPageWidth - 2 * kMargin;
        region->height = height;
        region->availableHeight = height;
    }
};

std::string color(int r, int g, int b)
{
    return std::string{'R', static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
}

void font(TPRTFOObj* object, const char* family, double size, int weight = 400)
{
    object->font.family = family;
    object->font.size = size;
    object->font.weight = static_cast<int16_t>(weight);
}

TPRTFOParagraph* paragraph_in(TPRTFOObj* parent, const char16_t* text = nullptr)
{
    auto* p = new TPRTFOParagraph(parent);
    font(p, "Times", 11);
    if (text != nullptr)
        new TPRTFOText(p, uwstring(text));
    return p;
}

TPRTFOTableRow* table_row(TPagedDocument& document, std::vector<const char16_t*> texts, bool header)
{
    auto* row = new TPRTFOTableRow(nullptr);
    row->document = &document;
    row->width = kPageWidth - 2 * kMargin;
    const int weights[] = {1, 3, 2};
    for (size_t i = 0; i < texts.size(); ++i) {
        auto* cell = new TPRTFOTableCell(row, nullptr);
        font(cell, "Helvetica", 10, header ? 700 : 400);
        cell->widthValue = weights[i % 3];
        cell->widthMode = foWidthProportional;
        cell->borderWidths.SetAll(500);
        cell->borderColors.SetAll(color(90, 90, 120));
        if (header)
            cell->backgroundColor = color(200, 215, 235);
        new TPRTFOText(cell, uwstring(texts[i]));
    }
    return row;
}

void build_document(TPagedDocument& d)
{
    d.NewPage();

    TPRTFOParagraph* title = paragraph_in(d.Block(), u"Seating plan of the summer ball");
    font(title, "Helvetica", 20, 700);
    static_cast<TPRTFOText*>(title->children[0])->font = title->font;
    title->paragraph.alignment = alignCenter;
    title->backgroundColor = color(235, 235, 210);
    title->borderWidths.SetAll(1000);
    title->borderColors.SetAll(color(120, 100, 40));
    title->margins = {4000, 6000, 3000, 6000};

    TPRTFOParagraph* intro = paragraph_in(d.Block());
    intro->paragraph.alignment = alignJustify;
    new TPRTFOText(intro,
                   uwstring(u"This document is laid out by the formatting engine: paragraphs break into "
                            u"justified lines, tables split across pages and repeat their header row, lists "
                            u"carry their labels, leaders fill the space beside the entries of the contents, "
                            u"and an area turns its text by ninety degrees."));

    for (const char16_t* entry : {u"Guests", u"Tables", u"Menu", u"Music"}) {
        TPRTFOParagraph* line = paragraph_in(d.Block(), entry);
        line->fill.horizontalPattern = 4;  // dots
        line->margins = {0, 1000, 0, 1000};
    }

    TPRTFOParagraph* withList = paragraph_in(d.Block(), u"Arrival of the guests:");
    auto* list = new TPRTFOOrderedList(withList);
    for (const char16_t* item : {u"Reception with drinks in the garden",
                                 u"Seating at the round tables; every guest finds a card with the name and the "
                                 u"table number on the plate",
                                 u"Opening dance"})
        new TPRTFOText(new TPRTFOListItem(list), uwstring(item));
    // Built-in fonts have no bullet characters: the second list counts in roman numerals.
    auto* bullets = new TPRTFOOrderedList(withList);
    bullets->listType = foListUpperRoman;
    for (const char16_t* item : {u"Cloakroom", u"Parking"})
        new TPRTFOText(new TPRTFOListItem(bullets), uwstring(item));

    TPRTFOParagraph* withTable = paragraph_in(d.Block(), u"Tables by size:");
    auto* small = new TPRTFOTable(withTable);
    const char16_t* cells[3][2] = {{u"Round", u"8 seats"}, {u"Long", u"12 seats"}, {u"Head table", u"6 seats"}};
    for (auto& r : cells) {
        auto* row = new TPRTFOTableRow(small);
        for (const char16_t* text : r) {
            auto* cell = new TPRTFOTableCell(row, nullptr);
            cell->borderWidths.SetAll(300);
            new TPRTFOText(cell, uwstring(text));
        }
    }

    auto* box = new TPRTFOArea(nullptr);
    box->document = &d;
    font(box, "Helvetica", 14, 700);
    box->positionMode = foPosAbsolute;
    box->left = 30000;
    box->top = 700000;
    box->width = 200000;
    box->height = 20000;
    box->paragraph.orientation = 90;
    box->backgroundColor = color(250, 220, 220);
    new TPRTFOText(paragraph_in(box), uwstring(u"Turned by ninety degrees"));
    d.Box(box);

    d.HeaderRow(table_row(d, {u"Table", u"Guests", u"Notes"}, true));
    for (int i = 1; i <= 30; ++i) {
        const std::u16string number = u"Table " + std::u16string(int_to_uwstring(i).getTerminatedBuffer());
        const char16_t* notes = i == 21 ? u"A long note that runs over many lines: the guests of this table asked "
                                          u"for a seat near the dance floor, a vegetarian menu for two of them, a "
                                          u"high chair for the youngest, flowers in white and blue, a card with "
                                          u"the names in large letters, and a view of the garden, a candle on "
                                          u"the table, a place for a birthday cake, a second card in braille, a "
                                          u"bottle of sparkling water for each guest and a small present for the "
                                          u"hosts; the row splits where the page ends and continues below the "
                                          u"repeated header."
                                        : u"-";
        d.Row(table_row(d, {number.c_str(), u"Anna, Ben, Carla, Dora, Emil, Frieda", notes}, false));
    }

    TPRTFOParagraph* closing = paragraph_in(d.Block(), u"End of the plan.");
    closing->backgroundColor = color(220, 240, 220);
    d.Finish();
}

TEST(PagedDocument, LaysOutIntoPagesOfPgxThatReplayIntoAPdf)
{
    TPagedDocument document;
    build_document(document);
    const std::string pgx = document.OutputBuffer();
    const int pages = static_cast<int>(document.pages.size());
    ASSERT_GE(pages, 2);
    EXPECT_EQ(count_matches(pgx, "(^|\n)NP(\n|$)"), pages);
    EXPECT_EQ(count_matches(pgx, "(^|\n)SP "), pages);
    // The header row is drawn on every page the table runs over.
    EXPECT_EQ(count_matches(pgx, "(^|\n)T -?[0-9]+ -?[0-9]+ Notes\n"), pages);
    EXPECT_EQ(count_matches(pgx, "(^|\n)RT -?[0-9]+ -?[0-9]+ 90 Turned by ninety degrees\n"), 1);
    EXPECT_EQ(count_matches(pgx, "(^|\n)T -?[0-9]+ -?[0-9]+ Page \n"), pages);
    EXPECT_GE(count_matches(pgx, "(^|\n)T -?[0-9]+ -?[0-9]+ \\.{20,}\n"), 4);  // leaders

    const fs::path pdfPath = save_pgx_and_pdf(pgx, ovtest::OwnFolder("layout-output"), "document");
    ASSERT_FALSE(pdfPath.empty());

    if (!have_tool("qpdf") || !have_tool("pdftoppm") || !have_tool("pdftotext"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + pdfPath.string() + "'", output), 0) << output;
    EXPECT_NE(output.find("No syntax or stream encoding errors found"), std::string::npos) << output;
    ASSERT_EQ(run_command("pdftotext '" + pdfPath.string() + "' -", output), 0) << output;
    output = words(output);
    for (const char* text : {"Seating plan of the summer ball", "Reception with drinks in the garden", "Cloakroom",
                             "Head table", "Table 30", "End of the plan."})
        EXPECT_NE(output.find(text), std::string::npos) << text;
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(output.find("Page " + std::to_string(page) + " of " + std::to_string(pages)), std::string::npos)
            << output;
    // The long note of table 21 starts on page 1 and ends on page 2.
    ASSERT_EQ(run_command("pdftotext -f 1 -l 1 '" + pdfPath.string() + "' -", output), 0) << output;
    EXPECT_NE(output.find("A long note"), std::string::npos);
    EXPECT_EQ(output.find("repeated header."), std::string::npos);
    ASSERT_EQ(run_command("pdftotext -f 2 -l 2 '" + pdfPath.string() + "' -", output), 0) << output;
    EXPECT_NE(words(output).find("continues below the repeated header."), std::string::npos);

    const fs::path pictures = fs::path(OV_BINARY_DIR) / "pictures";
    fs::create_directories(pictures);
    const fs::path prefix = pictures / "layout-document";
    ASSERT_EQ(
        run_command("pdftoppm -r 72 -png -f 1 -l 1 -singlefile '" + pdfPath.string() + "' '" + prefix.string() + "'",
                    output),
        0)
        << output;
    EXPECT_TRUE(fs::exists(prefix.string() + ".png"));
    ASSERT_EQ(
        run_command("pdftoppm -r 72 -png -f 2 -l 2 -singlefile '" + pdfPath.string() + "' '" + prefix.string() + "-2'",
                    output),
        0)
        << output;
}

}  // namespace

namespace {

std::string report_markup()
{
    std::string xml =
        "<document version='5'>"
        "<footer-content name='page'><BLOCK align='center' font-size='9pt'>Page <PAGENO/> of "
        "<PAGEFUNC type='#t'/></BLOCK></footer-content>"
        "<body>"
        "<BLOCK font-family='Helvetica' font-size='20pt' font-weight='bold' align='center' bgcolor='#EBEBD2' "
        "border-width='1pt' border-color='#786428'>Seating plan of the summer ball</BLOCK>"
        "<BLOCK font-family='Times' align='justify'>This report comes from report markup: the report-markup "
        "document builds the formatting objects, the layout makes areas of them, pagination splits them across "
        "pages, and the drawing sends them to the PGX driver.</BLOCK>";
    for (const char* entry : {"Guests", "Tables", "Menu", "Music"})
        xml += std::string("<BLOCK font-family='Times' horizontal-fill='dot'>") + entry + "</BLOCK>";
    xml += "<BLOCK font-family='Times'>Arrival of the guests:<OL><LI>Reception with drinks in the garden</LI>"
           "<LI>Seating at the round tables; every guest finds a card with the name and the table number on the "
           "plate</LI><LI>Opening dance</LI></OL></BLOCK>"
           "<BLOCK font-family='Times'>Tables by size:<TABLE><TR><TD border-width='0.3pt'>Round</TD>"
           "<TD border-width='0.3pt'>8 seats</TD></TR><TR><TD border-width='0.3pt'>Long</TD>"
           "<TD border-width='0.3pt'>12 seats</TD></TR></TABLE></BLOCK>"
           "<AREA left='30pt' top='500pt' width='200pt' height='20pt' orientation='90' bgcolor='#FADCDC'>"
           "<BLOCK font-family='Helvetica' font-size='14pt'>Turned by ninety degrees</BLOCK></AREA>";
    for (int i = 1; i <= 45; ++i) {
        std::string notes = "-";
        if (i == 38) {
            // Long enough that the table orphans (five lines) always fit above the page end.
            notes = "A long note that runs over many lines:";
            for (int k = 0; k < 4; ++k)
                notes += " a seat near the dance floor, a vegetarian menu for two, a high chair for the youngest, "
                         "flowers in white and blue, cards in large letters, a view of the garden,";
            notes += " and it ends on the next page.";
        }
        xml += "<TABLE font-family='Helvetica' font-size='10pt'>"
               "<TD width='1*' border-width='0.5pt' bgcolor='#F0F4FA'>Table " +
            std::to_string(i) +
            "</TD><TD width='3*' border-width='0.5pt'>Anna, Ben, Carla, Dora, Emil, Frieda</TD>"
            "<TD width='2*' border-width='0.5pt'>" +
            notes + "</TD></TABLE>";
    }
    xml += "<BLOCK bgcolor='#DCF0DC'>End of the plan.</BLOCK></body></document>";
    return xml;
}

TEST(ReportDocument, MarkupLaysOutIntoPagesOfPgxThatReplayIntoAPdf)
{
    library_xsi_converter().SetDefaultFolders({std::string(OV_SOURCE_DIR) + "/config/xsi"});
    TPrintManager manager;
    auto* document = new TPRTRDRDocument;
    ASSERT_TRUE(document->SetOutputFormat("PGX"));
    manager.AddDocument("report", document);
    ASSERT_TRUE(manager.ParseReportMarkup(report_markup(), document, "UTF-8"));
    document->FinishLayout();
    const std::string pgx = document->OutputBuffer();
    const int pages = document->PageCount();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(count_matches(pgx, "(^|\n)NP(\n|$)"), pages);
    EXPECT_EQ(count_matches(pgx, "(^|\n)RT -?[0-9]+ -?[0-9]+ 90 Turned by ninety degrees\n"), 1);
    EXPECT_GE(count_matches(pgx, "(^|\n)T -?[0-9]+ -?[0-9]+ \\.{20,}\n"), 4);

    const fs::path pdfPath = save_pgx_and_pdf(pgx, ovtest::OwnFolder("layout-output"), "report");
    ASSERT_FALSE(pdfPath.empty());

    if (!have_tool("qpdf") || !have_tool("pdftoppm") || !have_tool("pdftotext"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + pdfPath.string() + "'", output), 0) << output;
    ASSERT_EQ(run_command("pdftotext '" + pdfPath.string() + "' -", output), 0) << output;
    output = words(output);
    for (const char* text :
         {"Seating plan of the summer ball", "Opening dance", "12 seats", "Table 45", "End of the plan."})
        EXPECT_NE(output.find(text), std::string::npos) << text;
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(output.find("Page " + std::to_string(page) + " of " + std::to_string(pages)), std::string::npos)
            << page;
    // The row with the long note starts on one page and ends on the next.
    int start = 0;
    for (int page = 1; page <= pages && start == 0; ++page) {
        ASSERT_EQ(run_command("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                  pdfPath.string() + "' -",
                              output),
                  0);
        if (words(output).find("A long note") != std::string::npos) {
            start = page;
            EXPECT_EQ(words(output).find("it ends on the next page."), std::string::npos);
        }
    }
    ASSERT_GT(start, 0);
    ASSERT_LT(start, pages);
    ASSERT_EQ(run_command("pdftotext -f " + std::to_string(start + 1) + " -l " + std::to_string(start + 1) + " '" +
                              pdfPath.string() + "' -",
                          output),
              0);
    EXPECT_NE(words(output).find("it ends on the next page."), std::string::npos);

    const fs::path pictures = fs::path(OV_BINARY_DIR) / "pictures";
    fs::create_directories(pictures);
    const fs::path prefix = pictures / "layout-report-1";
    ASSERT_EQ(
        run_command("pdftoppm -r 72 -png -f 1 -l 1 -singlefile '" + pdfPath.string() + "' '" + prefix.string() + "'",
                    output),
        0)
        << output;
    EXPECT_TRUE(fs::exists(prefix.string() + ".png"));
}

}  // namespace
