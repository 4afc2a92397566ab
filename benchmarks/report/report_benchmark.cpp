// Pages per second of the program's report roads through the library's C
// interface: the guest list of 1,000 rows (in the built-in Helvetica, and in
// embedded TrueType subsets) made into PGX (element calls,
// pagination, the PGX written and fetched with the two buffer calls), that
// PGX made into a PDF file by a second document, both together (the whole
// road, in either font), and a long multi-line field (1, 4 and 16 MB of short
// lines printed into one block) made into PGX. The machine and its load (the
// machine may be shared) are printed with the results. fop/fop_yardstick.sh
// sets the whole road beside Apache FOP on the same report.
//
// PDF files go to a folder in memory (/dev/shm) where there is one: the
// figure is the library's work, not the disk's flush of the new file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "report_road.h"

namespace {

constexpr int kGuests = 1000;

std::vector<road_guest> g_guests;

// The CPU's model name as lscpu shows it.
std::string cpu_model_name()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

int pgx_pages(std::string_view pgx)
{
    int pages = 0;
    for (size_t at = pgx.find("\nNP\n"); at != std::string::npos; at = pgx.find("\nNP\n", at + 1))
        ++pages;
    return pages;
}

// Where the benchmarks write their PDF files.
std::string pdf_path()
{
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/bench_report_" + std::to_string(::getpid()) + ".pdf";
}

void set_page_rate(benchmark::State& state, int pages)
{
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

std::string report_pgx()
{
    const road_report report{g_guests.data(), kGuests, REPORT_PICTURES};
    int size = 0;
    char* text = road_report_pgx(&report, &size);
    std::string pgx = text ? std::string(text, static_cast<size_t>(size)) : std::string();
    std::free(text);
    return pgx;
}

void BM_GuestListToPgx(benchmark::State& state)
{
    int pages = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string pgx = report_pgx();
        if (pgx.empty()) {
            state.SkipWithError("the report made no PGX");
            return;
        }
        pages = pgx_pages(pgx);
        bytes = pgx.size();
    }
    set_page_rate(state, pages);
    state.counters["pgx_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GuestListToPgx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PgxToPdfFile(benchmark::State& state)
{
    const std::string pgx = report_pgx();
    const int pages = pgx_pages(pgx);
    const std::string pdf = pdf_path();
    for (auto _ : state) {
        if (road_pgx_to_pdf(pgx.c_str(), pdf.c_str()) != 0) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    std::ifstream file(pdf, std::ios::binary | std::ios::ate);
    set_page_rate(state, pages);
    state.counters["pdf_bytes"] = static_cast<double>(file.tellg());
    // OV_BENCH_REPORT_KEEP=<folder> keeps the PDF there for a look.
    if (const char* keep = std::getenv("OV_BENCH_REPORT_KEEP")) {
        std::ifstream in(pdf, std::ios::binary);
        const char* name = road_font_files[0] != nullptr ? "/guestlist-truetype.pdf" : "/guestlist-helvetica.pdf";
        std::ofstream(std::string(keep) + name, std::ios::binary) << in.rdbuf();
    }
    std::remove(pdf.c_str());
}
BENCHMARK(BM_PgxToPdfFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same PGX into a PostScript file for a printer of cups-filters
// (pxlcolor.ppd: every page selects its upper tray).
void BM_PgxToPsFile(benchmark::State& state)
{
    const std::string pgx = report_pgx();
    const int pages = pgx_pages(pgx);
    const std::string ps = pdf_path() + ".ps";
    for (auto _ : state) {
        if (road_pgx_to_ps(pgx.c_str(), ps.c_str(), "/usr/share/ppd/cupsfilters", "pxlcolor.ppd", "Upper") != 0) {
            state.SkipWithError("the PostScript file was not written");
            break;
        }
    }
    std::ifstream file(ps, std::ios::binary | std::ios::ate);
    set_page_rate(state, pages);
    state.counters["ps_bytes"] = static_cast<double>(file.tellg());
    std::remove(ps.c_str());
}
BENCHMARK(BM_PgxToPsFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole road as the program takes it through the C interface: element
// calls into PGX, the PGX fetched with the two buffer calls, then made into a
// PDF file by a second document.
void BM_GuestListRoad(benchmark::State& state)
{
    const road_report report{g_guests.data(), kGuests, REPORT_PICTURES};
    const std::string pdf = pdf_path();
    int pages = 0;
    for (auto _ : state) {
        int size = 0;
        char* pgx = road_report_pgx(&report, &size);
        const int status = pgx ? road_pgx_to_pdf(pgx, pdf.c_str()) : 1;
        if (pgx)
            pages = pgx_pages(std::string_view(pgx, static_cast<size_t>(size)));
        std::free(pgx);
        if (status != 0) {
            state.SkipWithError("the road made no PDF");
            break;
        }
    }
    std::ifstream file(pdf, std::ios::binary | std::ios::ate);
    set_page_rate(state, pages);
    state.counters["pdf_bytes"] = static_cast<double>(file.tellg());
    std::remove(pdf.c_str());
}
BENCHMARK(BM_GuestListRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same guest list with every family in Liberation Sans (regular and
// bold), embedded as subsets: its PGX, and that PGX into a PDF file. The
// fonts are registered anew (lyt_reset) for these two and put back after.
struct TrueTypeFonts {
    TrueTypeFonts()
    {
        road_font_files[0] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
        road_font_files[1] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
        road.lyt_reset();
        road_initialize();
    }
    ~TrueTypeFonts()
    {
        road_font_files[0] = road_font_files[1] = nullptr;
        road.lyt_reset();
        road_initialize();
    }
};

void BM_TrueTypeGuestListToPgx(benchmark::State& state)
{
    const TrueTypeFonts fonts;
    BM_GuestListToPgx(state);
}
BENCHMARK(BM_TrueTypeGuestListToPgx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrueTypePgxToPdfFile(benchmark::State& state)
{
    const TrueTypeFonts fonts;
    BM_PgxToPdfFile(state);
}
BENCHMARK(BM_TrueTypePgxToPdfFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole road in Liberation Sans, both fonts embedded as subsets.
void BM_TrueTypeGuestListRoad(benchmark::State& state)
{
    const TrueTypeFonts fonts;
    BM_GuestListRoad(state);
}
BENCHMARK(BM_TrueTypeGuestListRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A long multi-line field: range(0) MB of "line of text\n" printed into one
// block of a report made into PGX.
void BM_ShortLinesToPgx(benchmark::State& state)
{
    std::string text;
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    while (text.size() + 13 <= bytes)
        text += "line of text\n";
    int pages = 0;
    for (auto _ : state) {
        const lyt_dochandle doc = road.lyt_doc_create("ovdoc", "PGX");
        road.lyt_doc_setencoding(doc, "UTF-8");
        road.lyt_rpt_startelement(doc, "OV_REPORT");
        road.lyt_rpt_startelement(doc, "BLOCK");
        road.lyt_rpt_printtext(doc, text.c_str());
        road.lyt_rpt_endelement(doc, "BLOCK");
        road.lyt_rpt_endelement(doc, "OV_REPORT");
        const char* pgx = road.lyt_doc_getbuf(doc);
        pages = pgx ? pgx_pages(pgx) : 0;
        road.lyt_doc_destroy(doc);
        if (pages == 0) {
            state.SkipWithError("the field made no pages");
            break;
        }
    }
    set_page_rate(state, pages);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ShortLinesToPgx)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    g_guests.resize(kGuests);
    road_make_guests(g_guests.data(), kGuests);
    if (road_load(OV_BIN_DIR "/libovlayout.so.1") != 0 || road_initialize() != 0)
        return 1;
    benchmark::AddCustomContext("cpu_model", cpu_model_name());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    road_unload();
    return 0;
}
