// Pages per second of the PGX replay into the PDF driver: a 50-page,
// text-heavy guest list written as PGX once, then parsed, replayed onto a
// new PDF driver and finished into a complete file in every iteration.
#include <benchmark/benchmark.h>

#include <string>

#include "drivers/pgx/pgxdriver.h"
#include "support/pdfsupport.h"

namespace {

// A single PGX text is built before the timing starts, and every pass turns that same text into a
// PDF string, so drawing the report is not part of the figure. make_report_pgx() draws 2,400
// guests inside document and page brackets; fonts and colours are running state that later calls
// inherit, so their order matters. BM_ReplayPgxIntoPdf() takes the text through
// replay_pgx_into_pdf() and reports the page rate and both sizes.
constexpr int kPages = 50;
constexpr int kLinesPerPage = 48;

const char* const kFirstNames[] = {"Anna", "Jörg", "Zoë", "Marie", "Lukas", "Sophie", "Élodie", "Henrik"};
const char* const kLastNames[] = {"Müller", "Schmidt", "Dubois", "García", "Nowak", "Jensen", "Rossi", "O'Brien"};

uwstring utf16(const std::string& utf8)
{
    uwstring text;
    text.AssignNative(utf8);
    return text;
}

// What the report renderer draws for a guest list: a header and footer,
// one row of four columns per guest, rules between groups.
std::string make_report_pgx()
{
    std::string pgx;
    TPGXOutputDriver d(nullptr, pgx);
    d.startdocument();
    int guest = 0;
    for (int page = 1; page <= kPages; ++page) {
        d.newpage();
        // A4 in thousandths of a point (595.275 by 841.889); the coordinates below share this
        // unit.
        d.setpageformat(595275, 841889);
        d.setfont("Helvetica", 700, false, 14, "Cp1252");
        d.setfontcolorgray(0);
        d.drawtext(56693, 60000, utf16("Guest list of the gala dinner, page " + std::to_string(page)));
        d.setstrokecolorgray(0);
        d.drawline(56693, 68000, 538582, 68000, 800);
        int y = 90000;
        // guest runs on across pages while line restarts, so page 2 begins with guest 48, printed
        // as "49.".
        for (int line = 0; line < kLinesPerPage; ++line, ++guest) {
            // The band is filled before the row's texts, which would otherwise lie under it.
            if (line % 2 == 0) {
                d.setfillcolorgray(235);
                d.fillrect(56693, y - 10000, 481889, 14000);
            }
            d.setfont("Helvetica", 400, false, 10, "Cp1252");
            d.setfontcolorgray(0);
            d.drawtext(60000, y, utf16(std::to_string(guest + 1) + "."));
            // The first name moves on after eight surnames, giving 64 different pairs: guest 9 is
            // "Schmidt, Jörg".
            d.drawtext(90000, y, utf16(std::string(kLastNames[guest % 8]) + ", " + kFirstNames[(guest / 8) % 8]));
            d.setfont("Times", 400, true, 10, "Cp1252");
            d.drawtext(260000, y,
                       utf16("Table " + std::to_string(guest / 10 + 1) + ", seat " + std::to_string(guest % 10 + 1)));
            // The red reaches only the status column, because the next row or the footer sets a
            // grey again.
            if (guest % 7 == 0)
                d.setfontcolor(200, 0, 0);
            d.setfont("Courier", 400, false, 9, "Cp1252");
            d.drawtext(400000, y, utf16(guest % 7 == 0 ? "cancelled" : "confirmed"));
            // The last row has y = 795000, so its rule at 800000 still clears the footer at
            // 812000.
            if (line % 12 == 11) {
                d.setstrokecolorgray(160);
                d.drawline(56693, y + 5000, 538582, y + 5000, 300);
            }
            y += 15000;
        }
        d.setfont("Helvetica", 400, true, 8, "Cp1252");
        d.setfontcolorgray(100);
        d.drawtext(56693, 812000, utf16("Orvanel - printed guest list - " + std::to_string(page) + " / 50"));
        d.endpage();
    }
    d.enddocument();
    d.finish();
    return pgx;
}

void BM_ReplayPgxIntoPdf(benchmark::State& state)
{
    const std::string pgx = make_report_pgx();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string pdf = replay_pgx_into_pdf(pgx);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    // The rate divides the pages of all iterations by the measured time.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
    state.counters["pgx_bytes"] = static_cast<double>(pgx.size());
}

BENCHMARK(BM_ReplayPgxIntoPdf)->Unit(benchmark::kMillisecond);

} // namespace
