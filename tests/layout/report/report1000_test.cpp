// A report as the program builds one: element calls into a PGX document —
// a page header with "page X of Y", a footer, bold and italic runs, and a
// table of 1,000 rows whose header row repeats on every page. The PGX is
// checked, replayed into a PDF that qpdf accepts, and page one is drawn into
// ${OV_BINARY_DIR}/pictures/report-guestlist-1.png. A shorter report of the
// same shape is compared, as a recording-driver trace, with a reviewed
// golden file.
#include <filesystem>

#include "report_support.h"
#include "support/pdfsupport.h"
#include "support/testfolder.h"
#include "support/tools.h"

namespace {

using namespace report_test;

class TCalls {
public:
    explicit TCalls(TPRTDocument& document) : m_document(document)
    {
        if (!document.IsStarted())
            document.Begin();
    }
    TCalls& Start(const std::string& name)
    {
        Check(m_document.StartElement(name), name);
        return *this;
    }
    TCalls& End(const std::string& name)
    {
        Check(m_document.EndElement(name), name);
        return *this;
    }
    TCalls& Attr(const std::string& name, const std::string& value)
    {
        Check(m_document.SetAttribute(name, value), name);
        return *this;
    }
    TCalls& Text(const std::string& text)
    {
        uwstring t;
        t.AssignNative(text);
        m_document.Characters(t);
        return *this;
    }

private:
    void Check(int status, const std::string& what) { EXPECT_EQ(status, 0) << what; }
    TPRTDocument& m_document;
};

// Page numbers in the header and footer, bold and italic runs, a table with
// a header row and `rows` rows; A4 unless a page height is given.
void build_guest_list(TPRTDocument& document, int rows, const char* pageHeight = nullptr)
{
    TCalls c(document);
    c.Start("PAGE_STYLE").Attr("FONT_NAME", "Helvetica").Attr("FONT_SIZE", "10pt");
    if (pageHeight != nullptr)
        c.Attr("PAGE_HEIGHT", pageHeight);
    c.End("PAGE_STYLE");
    c.Start("HEADER").Start("BLOCK").Attr("ALIGN", "RIGHT").Text("Guest list of the summer ball, page ");
    c.Start("PAGEFUNC").Attr("TYPE", "#").End("PAGEFUNC").Text(" of ");
    c.Start("PAGEFUNC").Attr("TYPE", "#t").End("PAGEFUNC").End("BLOCK").End("HEADER");
    c.Start("FOOTER").Start("BLOCK").Attr("ALIGN", "CENTER").Text("Page ");
    c.Start("PAGEFUNC").End("PAGEFUNC").Text(" of ").Start("PAGEFUNC").Attr("TYPE", "#t").End("PAGEFUNC");
    c.End("BLOCK").End("FOOTER");

    c.Start("BLOCK").Attr("FONT_SIZE", "16pt").Start("B").Text("Seating report").End("B").End("BLOCK");
    c.Start("BLOCK").Text("Guests marked ").Start("B").Text("VIP").End("B").Text(" sit at the head table; ");
    c.Start("I").Text("vegetarian").End("I").Text(" meals are served first.").End("BLOCK");

    c.Start("TABLE").Start("ROWFORMAT");
    for (const char* width : {"12%", "38%", "15%", "35%"})
        c.Start("COLUMN").Attr("WIDTH", width).Attr("BORDER_WIDTH", "0.5pt").End("COLUMN");
    c.End("ROWFORMAT");
    c.Start("TABLE_HEADER");
    for (const char* title : {"No.", "Guest", "Table", "Notes"})
        c.Start("CELL").Start("B").Text(title).End("B").End("CELL");
    c.End("TABLE_HEADER");
    for (int i = 1; i <= rows; ++i) {
        c.Start("TABLE_ROW");
        c.Start("CELL").Text(std::to_string(i)).End("CELL");
        c.Start("CELL").Text("Guest " + std::to_string(i)).End("CELL");
        c.Start("CELL").Text("Table " + std::to_string((i - 1) / 8 + 1)).End("CELL");
        c.Start("CELL");
        if (i % 10 == 1)
            c.Start("B").Text("VIP").End("B").Text(", ");
        if (i % 3 == 0)
            c.Start("I").Text("vegetarian").End("I");
        else
            c.Text("-");
        c.End("CELL");
        c.End("TABLE_ROW");
    }
    c.End("TABLE");
    c.Start("BLOCK").Start("I").Text("End of the guest list.").End("I").End("BLOCK");
    document.FinishLayout();
}

class GuestListReport : public ReportTest {};

TEST_F(GuestListReport, ThousandRowsPaginateIntoPgxThatReplaysIntoAPdf)
{
    TPRTRDRDocument& document = FormatDocument("PGX");
    document.SetProperty("ENCODING", "UTF-8");
    build_guest_list(document, 1000);
    const std::string pgx = document.OutputBuffer();
    const int pages = document.PageCount();
    ASSERT_GE(pages, 20);
    ASSERT_LT(pages, 40);

    EXPECT_EQ(count_matches(pgx, "(^|\n)NP\n"), pages);
    EXPECT_EQ(count_matches(pgx, "(^|\n)SP "), pages);
    EXPECT_EQ(count_matches(pgx, "(^|\n)DF\n"), 1);
    // The table's header row is drawn once on every page.
    EXPECT_EQ(count_matches(pgx, "(^|\n)T -?[0-9]+ -?[0-9]+ Notes\n"), pages);
    EXPECT_EQ(count_matches(pgx, "(^|\n)T -?[0-9]+ -?[0-9]+ Guest 1000\n"), 1);
    // The totals of every page's header and footer wait for the final pass,
    // which draws nothing else here.
    const std::string finalPass = pgx.substr(pgx.find("\nSP "));
    EXPECT_EQ(count_matches(finalPass, "(^|\n)T -?[0-9]+ -?[0-9]+ " + std::to_string(pages) + "\n"), 2 * pages);
    EXPECT_EQ(count_matches(finalPass, "(^|\n)T "), 2 * pages);

    const fs::path pdfPath = save_pgx_and_pdf(pgx, ovtest::OwnFolder("report-output"), "guestlist");
    ASSERT_FALSE(pdfPath.empty());

    if (!have_tool("qpdf") || !have_tool("pdftoppm") || !have_tool("pdftotext"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + pdfPath.string() + "'", output), 0) << output;
    EXPECT_NE(output.find("No syntax or stream encoding errors found"), std::string::npos) << output;
    ASSERT_EQ(run_command("pdfinfo '" + pdfPath.string() + "'", output), 0) << output;
    EXPECT_EQ(count_matches(output, "Pages: +" + std::to_string(pages) + "\n"), 1) << output;
    ASSERT_EQ(run_command("pdftotext '" + pdfPath.string() + "' -", output), 0) << output;
    output = words(output);
    for (int page = 1; page <= pages; ++page) {
        const std::string of = std::to_string(page) + " of " + std::to_string(pages);
        EXPECT_NE(output.find("summer ball, page " + of), std::string::npos) << page;
        EXPECT_NE(output.find("Page " + of), std::string::npos) << page;
    }
    for (const char* text : {"Seating report", "Guest 1 ", "Guest 500 ", "Guest 1000 ", "End of the guest list."})
        EXPECT_NE(output.find(text), std::string::npos) << text;

    const fs::path pictures = fs::path(OV_BINARY_DIR) / "pictures";
    fs::create_directories(pictures);
    const fs::path prefix = pictures / "report-guestlist-1";
    ASSERT_EQ(
        run_command("pdftoppm -r 72 -png -f 1 -l 1 -singlefile '" + pdfPath.string() + "' '" + prefix.string() + "'",
                    output),
        0)
        << output;
    EXPECT_TRUE(fs::exists(prefix.string() + ".png"));
}

TEST_F(GuestListReport, ShortReportTraceMatchesTheReviewedGoldenFile)
{
    TPRTRDRDocument& document = RecordingDocument();
    build_guest_list(document, 12, "150mm");
    ASSERT_EQ(document.PageCount(), 2);
    expect_golden("guestlist-12.trace", Trace());
}

}  // namespace
