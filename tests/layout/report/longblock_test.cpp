// Long blocks (a long multi-line field printed in a report) are paginated a
// page at a time while they are laid out: the pages are exactly those of the
// block laid out whole, and the work and the memory grow with the text, not
// with its square.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <functional>

#include "formatting/blockstream.h"
#include "report_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define OV_LONG_BLOCK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_LONG_BLOCK_ASAN 1
#endif
#endif
#ifdef OV_LONG_BLOCK_ASAN
// The sanitizer runtime's count of the bytes the program holds (declared by
// hand: GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace report_test;

// Heap bytes in use.
size_t heap_in_use()
{
#ifdef OV_LONG_BLOCK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// User time of this thread: the kernel's share (first touches of new heap
// pages) varies with the machine's load far more than the layout's own work.
double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

// The limits of the long-block road for the scope.
class TLimitsScope {
public:
    explicit TLimitsScope(const TLongBlockLimits& limits) : m_saved(long_block_limits())
    {
        set_long_block_limits(limits);
    }
    ~TLimitsScope() { set_long_block_limits(m_saved); }

private:
    TLongBlockLimits m_saved;
};

constexpr TLongBlockLimits kAlways{0, 0};
constexpr TLongBlockLimits kNever{INT_MAX, INT32_MAX};

// Text as lyt_rpt_printtext hands it over: cut at line feeds, each line
// feed a text of its own.
void print_text(TPRTDocument& d, const std::string& text)
{
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n')
            continue;
        if (i > start || i < text.size()) {
            uwstring piece;
            piece.AssignNative(text.substr(start, i - start));
            d.Characters(piece);
        }
        if (i < text.size())
            d.Characters(uwstring(u"\n"));
        start = i + 1;
    }
}

std::string repeat(const std::string& unit, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

// Lines of varied lengths and words, some with double blanks and tabs.
std::string varied_lines(int count)
{
    static const char* const kWords[] = {"Seating", "plan", "for", "the",    "summer", "ball,",        "table", "12:",
                                         "Jürgen",  "Weiß", "and", "Bärbel", "Müller", "(vegetarian)", "-",     "x"};
    std::string out;
    for (int i = 0; i < count; ++i) {
        const int words = (i * 7) % 23;
        for (int w = 0; w < words; ++w) {
            out += kWords[(i + w * 3) % 16];
            out += (w % 9 == 4) ? "  " : (w % 11 == 6 ? "\t" : " ");
        }
        out += '\n';
    }
    return out;
}

struct TBlockCase {
    const char* name;
    double version;
    std::function<void(TPRTRDRDocument&)> build;
};

const std::vector<TBlockCase>& block_cases()
{
    static const std::vector<TBlockCase> cases = {
        {"short lines", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK"});
             print_text(d, repeat("line of text\n", 300));
             run_calls(d, {">BLOCK"});
         }},
        {"justified and underlined words", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK", "@ALIGN=JUSTIFY", "<U"});
             print_text(d, varied_lines(400));
             run_calls(d, {">U", ">BLOCK"});
         }},
        {"indents, spacing, margins, border and background", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d,
                       {"<BLOCK", "@ALIGN=RIGHT", "@LEFT_INDENT=12mm", "@FIRST_INDENT=20mm", "@RIGHT_INDENT=9mm",
                        "@LINE_SPACING=130%", "@MARGIN_TOP=7pt", "@MARGIN_BOTTOM=11pt", "@MARGIN_LEFT=5mm",
                        "@BORDER_WIDTH=1pt", "@BACKGROUND_FILL=GRAY020", "@ID=notes", "@MIN_HEIGHT=3cm"});
             print_text(d, varied_lines(300));
             run_calls(d, {">BLOCK"});
         }},
        {"centred lines in changing fonts and sizes", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK", "@ALIGN=CENTER"});
             for (int i = 0; i < 60; ++i) {
                 run_calls(d, {"@FONT_SIZE=" + std::to_string(8 + i % 9) + "pt", i % 3 == 0 ? "<B" : "<I"});
                 print_text(d, varied_lines(5));
                 run_calls(d, {i % 3 == 0 ? ">B" : ">I"});
             }
             run_calls(d, {">BLOCK"});
         }},
        {"empty and blank lines", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK"});
             print_text(d, repeat("\n\n  \n\t\nword\n \n", 120));
             run_calls(d, {">BLOCK"});
         }},
        {"one long line of words", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK", "@ALIGN=JUSTIFY"});
             print_text(d, repeat("word wider words ", 1500));
             run_calls(d, {">BLOCK"});
         }},
        {"one unbreakable word", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK"});
             print_text(d, repeat("x", 30000));
             run_calls(d, {">BLOCK"});
         }},
        {"words in calls of their own", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK"});
             for (int i = 0; i < 3000; ++i)
                 print_text(d, i % 40 == 39 ? "end\n" : "word ");
             run_calls(d, {">BLOCK"});
         }},
        {"below a block, with header and footer", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d,
                       {"<HEADER",
                        "<BLOCK",
                        "@ALIGN=RIGHT",
                        "Guest list, page ",
                        "<PAGEFUNC",
                        "@TYPE=#",
                        ">PAGEFUNC",
                        " of ",
                        "<PAGEFUNC",
                        "@TYPE=#t",
                        ">PAGEFUNC",
                        ">BLOCK",
                        ">HEADER",
                        "<FOOTER",
                        "<BLOCK",
                        "@FONT_SIZE=8pt",
                        "Seating by Orvanel",
                        ">BLOCK",
                        ">FOOTER",
                        "<BLOCK",
                        "@FONT_SIZE=18pt",
                        "Notes",
                        ">BLOCK"});
             run_calls(d, {"<BLOCK"});
             print_text(d, varied_lines(500));
             run_calls(d, {">BLOCK", "<BLOCK", "After the notes", ">BLOCK"});
         }},
        {"first line too tall for the rest of the page", 3.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK"});
             print_text(d, repeat("filler\n", 50));
             run_calls(d, {">BLOCK", "<BLOCK", "@FONT_SIZE=60pt"});
             print_text(d, repeat("big\n", 40));
             run_calls(d, {">BLOCK"});
         }},
        {"gathered texts of a newer document, mixed scripts", 6.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK", "@ALIGN=JUSTIFY"});
             for (int i = 0; i < 150; ++i) {
                 print_text(d, "Guest " + std::to_string(i) + " ");
                 print_text(d, i % 3 == 0 ? "שלום עולם מה שלומך" : (i % 3 == 1 ? "สวัสดีครับ ยินดีต้อนรับ" : "Grüße"));
                 print_text(d, " at table " + std::to_string(i % 17) + (i % 5 == 0 ? "" : "\n"));
             }
             run_calls(d, {">BLOCK"});
         }},
        {"words in calls of their own, newer document", 6.0,
         [](TPRTRDRDocument& d) {
             run_calls(d, {"<BLOCK"});
             for (int i = 0; i < 2000; ++i)
                 print_text(d, i % 300 == 299 ? "end\n" : "word ");
             run_calls(d, {">BLOCK"});
         }},
    };
    return cases;
}

// The first line where two traces part, for a short failure message.
std::string first_difference(const std::string& a, const std::string& b)
{
    size_t line = 1, start = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            const size_t end = a.find('\n', start);
            return "line " + std::to_string(line) + ": " + a.substr(start, end - start);
        }
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    return a.size() == b.size() ? std::string() : "one trace ends at line " + std::to_string(line);
}

class LongBlocks : public ReportTest {
protected:
    std::string Trace(const TBlockCase& c, const TLongBlockLimits& limits)
    {
        TLimitsScope scope(limits);
        TPRTRDRDocument& d = RecordingDocument();
        d.SetVersion(c.version);
        d.Begin();
        c.build(d);
        d.FinishLayout();
        return recorder->Text();
    }
};

TEST_F(LongBlocks, AreDrawnAsTheBlockLaidOutWhole)
{
    for (const TBlockCase& c : block_cases()) {
        const std::string whole = Trace(c, kNever);
        const std::string paged = Trace(c, kAlways);
        EXPECT_GT(std::count(whole.begin(), whole.end(), '\n'), 200) << c.name;
        EXPECT_NE(whole.find("newpage\n", whole.find("newpage\n") + 1), std::string::npos) << c.name << ": one page";
        EXPECT_TRUE(whole == paged) << c.name << ", " << first_difference(paged, whole);
    }
}

TEST_F(LongBlocks, KeepTheirTextsCompactlyAndExpandThemForOtherLayouts)
{
    TLimitsScope scope(TLongBlockLimits{4, INT32_MAX});
    TPRTRDRDocument& d = RecordingDocument();
    d.Begin();
    run_calls(d, {"<BLOCK"});
    print_text(d, "one\ntwo\nthree\nfour");
    run_calls(d, {"<B"});
    print_text(d, "five\n");
    TPRTFOObj* paragraph = d.CurrentObject();
    ASSERT_NE(paragraph, nullptr);
    std::vector<int> kinds;
    for (const TPRTFOObj* child : paragraph->children)
        kinds.push_back(child != nullptr ? child->kind : -1);
    // Four text objects, then the pieces in the plain font, then those in bold.
    EXPECT_EQ(kinds, (std::vector<int>{foText, foText, foText, foText, foTextPieces, foTextPieces}));
    const auto* bold = static_cast<const TPRTFOTextPieces*>(paragraph->children[5]);
    EXPECT_EQ(bold->PieceCount(), 2);
    EXPECT_EQ(bold->Piece(0).ToUTF8(), "five");
    EXPECT_EQ(bold->font.weight, 700);

    // A layout of the paragraph itself sees one text object per piece.
    auto* clone = static_cast<TPRTFOParagraph*>(paragraph->Clone());
    clone->ExpandTextPieces();
    std::string texts;
    for (const TPRTFOObj* child : clone->children) {
        ASSERT_EQ(child->kind, foText);
        texts += uwstring(static_cast<const TPRTFOText*>(child)->text).ToUTF8() + "|";
    }
    EXPECT_EQ(texts, "one|\n|two|\n|three|\n|four|five|\n|");
    ASSERT_EQ(clone->children.Count(), 9);
    EXPECT_EQ(clone->children[6]->font.weight, 400);
    EXPECT_EQ(clone->children[7]->font.weight, 700);
    TPRTFOObj::Release(clone);
    run_calls(d, {">B", ">BLOCK"});
}

// A document that draws the pages as they come without keeping what it drew
// and notes the most heap in use when a page begins.
class TPeakDriver : public TRecordingDriver {
public:
    void newpage() override
    {
        peak = std::max(peak, heap_in_use());
        Clear();
        TRecordingDriver::newpage();
    }
    size_t peak = 0;
};

struct TBlockCost {
    size_t bytesPerInputByte;
    double cpuSeconds;
};

TBlockCost long_block_cost(TPrintManager& manager, int lines)
{
    auto* document = new TPRTRDRDocument;
    auto driver = std::make_unique<TPeakDriver>();
    TPeakDriver* peak = driver.get();
    document->SetOutputDriver(std::move(driver));
    manager.AddDocument("cost", document);
    document->Begin();
    run_calls(*document, {"<BLOCK", "x", ">BLOCK"});
    const std::string text = repeat("line of text\n", lines);
    const size_t before = heap_in_use();
    const double start = cpu_seconds();
    run_calls(*document, {"<BLOCK"});
    print_text(*document, text);
    run_calls(*document, {">BLOCK"});
    const double seconds = cpu_seconds() - start;
    const size_t grown = peak->peak > before ? peak->peak - before : 0;
    manager.DestroyDocument(document);
    return {grown / text.size(), seconds};
}

TEST_F(LongBlocks, CostTimeAndMemoryInProportionToTheirText)
{
#ifdef OV_LONG_BLOCK_ASAN
    const int lines = 6000;
#else
    const int lines = 40000;
#endif
    // Laid out whole, such a block held two text objects and two areas of
    // together about 3 KB per line (13 bytes) while it was drawn.
    long_block_cost(manager, lines / 8);  // fonts, converters and styles made once
    // The best of a few runs: a busy machine only ever adds time.
    auto best = [&](int count, int runs) {
        TBlockCost cost = long_block_cost(manager, count);
        for (int run = 1; run < runs; ++run) {
            const TBlockCost again = long_block_cost(manager, count);
            cost.bytesPerInputByte = std::max(cost.bytesPerInputByte, again.bytesPerInputByte);
            cost.cpuSeconds = std::min(cost.cpuSeconds, again.cpuSeconds);
        }
        return cost;
    };
    const TBlockCost small = best(lines, 3);
    const TBlockCost large = best(4 * lines, 3);
    EXPECT_LT(small.bytesPerInputByte, 16u);
    EXPECT_LT(large.bytesPerInputByte, 16u);
    // Four times the text: about four times the work (the square would be
    // sixteen times), with room for a busy machine (caches and shared cores
    // can make the larger run twice as slow per line).
    EXPECT_LT(large.cpuSeconds, 10.0 * small.cpuSeconds) << small.cpuSeconds << " s, then " << large.cpuSeconds << " s";
}

}  // namespace
