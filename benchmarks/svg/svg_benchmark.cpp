// An SVG room plan of 2,000 elements (200 round tables, each with its table,
// eight seats drawn through use, a name label; walls, a dance floor and
// paths between) read from its text and drawn into a complete PDF file in
// every iteration. rsvg_yardstick.sh sets it beside rsvg-convert on the same
// plan.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "drivers/pdf/pdfdriver.h"
#include "formatting/renderer.h"
#include "formatting/svgpicture.h"
#include "support/svgsupport.h"
#include "support/testdocuments.h"

namespace {

// Times the path from SVG text to a finished PDF and, separately, the parse alone. make_plan is
// deterministic, and both benchmarks call it once before their loop, so building the string is not
// timed. Each iteration makes a fresh host, renderer, bridge and document, so no parsed tree
// carries over into the next; the first benchmark then renders a single page through the PDF
// driver into a string.
std::string make_plan(int& elements)
{
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                      " width='800' height='600' viewBox='0 0 1600 1200'>"
                      "<defs><symbol id='seat' viewBox='0 0 10 10'><circle cx='5' cy='5' r='4' fill='#cde'"
                      " stroke='#345'/></symbol><linearGradient id='floor'><stop offset='0' stop-color='#eee'/>"
                      "<stop offset='1' stop-color='#ccc'/></linearGradient></defs>"
                      "<rect x='5' y='5' width='1590' height='1190' fill='none' stroke='black' stroke-width='4'/>"
                      "<rect x='650' y='500' width='300' height='200' fill='url(#floor)'/>";
    elements = 6;
    for (int t = 0; t < 200; ++t) {
        // Twenty tables stand in a row. Table 25 has column 5 and row 1, so its centre is 80 + 5 *
        // 75 = 455 across and 80 + 1 * 110 = 190 down; the integer division picks the row.
        const double cx = 80 + (t % 20) * 75, cy = 80 + (t / 20) * 110;
        svg += "<g id='t" + std::to_string(t) + "'><circle cx='" + std::to_string(cx) + "' cy='" + std::to_string(cy) +
            "' r='22' fill='#fff' stroke='#333'/>";
        for (int s = 0; s < 8; ++s) {
            // Seats are an eighth of a turn apart on a ring of radius 30, and taking off 5 centres
            // the 10 by 10 box on its point. Seat 0 of table 0 gets x = 80 + 30 - 5 = 105 and y =
            // 75.
            const double a = s * 3.141592653589793 / 4;
            svg += "<use xlink:href='#seat' x='" + std::to_string(cx + 30 * std::cos(a) - 5) + "' y='" +
                std::to_string(cy + 30 * std::sin(a) - 5) + "' width='10' height='10'/>";
        }
        svg += "<text x='" + std::to_string(cx) + "' y='" + std::to_string(cy + 4) +
            "' font-size='9' text-anchor='middle'>Table " + std::to_string(t + 1) + "</text></g>";
        // One group, one circle, eight uses and one text.
        elements += 11;
    }
    for (; elements < 2000; ++elements)
        svg += "<path d='M" + std::to_string(elements % 1600) + " 1150 l 20 -20 h 30 v 20 z' fill='#999'/>";
    return svg + "</svg>";
}

void BM_SvgPlanIntoPdf(benchmark::State& state)
{
    int elements = 0;
    const std::string plan = make_plan(elements);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        // Declared outside the inner scope because the driver writes into it; renderer and driver
        // are gone before its size is taken.
        TStubDocument host;
        {
            TPRTRenderer renderer(&host, std::make_unique<TPDFOutputDriver>(nullptr, out, false));
            TSVGRendererBridge bridge(&renderer);
            TSVGDocument document(&bridge);
            document.width = 800;
            document.height = 600;
            svg_test::parse_svg(document, plan);
            renderer.NewPage();
            renderer.SetPageFormat(800000, 600000);
            document.SetBaseMatrix(TAffineMatrix());
            document.Render(bridge);
            renderer.EndPage();
            renderer.EndDocument();
            renderer.FinishOutput();
        }
        bytes = out.size();
        // OV_BENCH_SVG_KEEP=<folder> keeps the plan (plan.svg) and its PDF
        // (plan.pdf) for a look, and for rsvg_yardstick.sh.
        if (const char* keep = std::getenv("OV_BENCH_SVG_KEEP")) {
            // With the variable set, both files are written anew inside the timed loop, so the
            // times then include the disk. Binary mode keeps the PDF's bytes unchanged.
            std::ofstream(std::string(keep) + "/plan.pdf", std::ios::binary) << out;
            std::ofstream(std::string(keep) + "/plan.svg", std::ios::binary) << plan;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["elements"] = elements;
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SvgPlanIntoPdf)->Unit(benchmark::kMillisecond);

// Reading the plan's text into its node tree alone.
void BM_SvgPlanRead(benchmark::State& state)
{
    int elements = 0;
    const std::string plan = make_plan(elements);
    for (auto _ : state) {
        TStubDocument host;
        // Nothing is drawn here, so the renderer gets no driver.
        TPRTRenderer renderer(&host, nullptr);
        TSVGRendererBridge bridge(&renderer);
        TSVGDocument document(&bridge);
        svg_test::parse_svg(document, plan);
        benchmark::DoNotOptimize(document.Root());
    }
}
BENCHMARK(BM_SvgPlanRead)->Unit(benchmark::kMillisecond);

} // namespace
