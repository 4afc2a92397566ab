// Opening and saving a large event: 5,000 guests at 500 round tables of 10,
// every seat taken, a group per table, couples and two wishes per guest.
// Both must stay under one second on one core. And opening the largest
// such event the reader's bounds let through: 4,500 tables of 10 (a table,
// its ten seats and its segments make 21 room objects, 94,500 in all, of
// the 100,000 a file may build), 45,000 guests, a group per table, the same
// relations.

#include "eventgenerator.h"

#include "common/benchenv.h"
#include "common/benchmain.h"
#include "event/eventfile.h"
#include "event/eventparser.h"
#include "rooms/guestgroup.h"

#include <sys/resource.h>

#include <memory>

namespace {

// The program folder with the shipped configuration, a main window holding
// the program's role configuration.
struct Environment : TBenchEnv {
    Environment()
        : TBenchEnv({.shippedFiles = {"config/ovconfig.ini", "config/roles_pro.xml", "config/firstnames.map"},
                     // The menu choice the generated guests make has its short
                     // text, as a real event's choices have.
                     .writtenFiles = {{"config/ovlang_EN.ini", "[DATA_TEXT_SHORT]\r\nMEAT=Meat\r\n"}},
                     .roles = true})
    {
    }
};

Environment* env = nullptr;

// The most memory the process held so far.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

const QByteArray& LargeEventText()
{
    static const QByteArray text = [] {
        std::unique_ptr<TEventDataset> ev = GenerateLargeEvent(500, 10);
        return EventFileText(ev.get());
    }();
    return text;
}

void BM_SaveLargeEvent(benchmark::State& state)
{
    std::unique_ptr<TEventDataset> ev = ParseEventBuffer(LargeEventText());
    for (auto _ : state) {
        QByteArray text = EventFileText(ev.get());
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(LargeEventText().size());
    state.counters["guests"] = ev->GuestList()->count();
}
BENCHMARK(BM_SaveLargeEvent)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadLargeEvent(benchmark::State& state)
{
    const QByteArray& text = LargeEventText();
    int seated = 0;
    for (auto _ : state) {
        // The shell reads with its loading flag set.
        env->mainForm.loading = true;
        std::unique_ptr<TEventDataset> ev = ParseEventBuffer(text);
        env->mainForm.loading = false;
        seated = ev->SeatedCount();
        state.PauseTiming();
        ev.reset(); // freeing the event is not part of opening it
        state.ResumeTiming();
    }
    state.counters["seated"] = seated;
}
BENCHMARK(BM_LoadLargeEvent)->Unit(benchmark::kMillisecond)->Iterations(5);

const QByteArray& LargestEventText()
{
    static const QByteArray text = [] {
        std::unique_ptr<TEventDataset> ev = GenerateLargeEvent(4500, 10);
        return EventFileText(ev.get());
    }();
    return text;
}

void BM_LoadLargestEvent(benchmark::State& state)
{
    const QByteArray& text = LargestEventText();
    int guests = 0;
    for (auto _ : state) {
        env->mainForm.loading = true;
        std::unique_ptr<TEventDataset> ev = ParseEventBuffer(text);
        env->mainForm.loading = false;
        guests = ev->GuestList()->count();
        state.PauseTiming();
        ev.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["guests"] = guests;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LoadLargestEvent)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarksIn<Environment, QGuiApplication>(env, argc, argv); }
