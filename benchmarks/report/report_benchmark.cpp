// Pages per second of the program's two report roads through the library's
// C interface: the guest list of 1,000 rows made into PGX (element calls,
// pagination, the PGX written and fetched with the two buffer calls), and
// that PGX made into a PDF file by a second document. The machine and its
// load (the machine may be shared) are printed with the results.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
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

int pgx_pages(const std::string& pgx)
{
    int pages = 0;
    for (size_t at = pgx.find("\nNP\n"); at != std::string::npos; at = pgx.find("\nNP\n", at + 1))
        ++pages;
    return pages;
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
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["pgx_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GuestListToPgx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PgxToPdfFile(benchmark::State& state)
{
    const std::string pgx = report_pgx();
    const int pages = pgx_pages(pgx);
    const std::string pdf = "/tmp/bench_report_" + std::to_string(::getpid()) + ".pdf";
    for (auto _ : state) {
        if (road_pgx_to_pdf(pgx.c_str(), pdf.c_str()) != 0) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    std::ifstream file(pdf, std::ios::binary | std::ios::ate);
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["pdf_bytes"] = static_cast<double>(file.tellg());
    std::remove(pdf.c_str());
}
BENCHMARK(BM_PgxToPdfFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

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
