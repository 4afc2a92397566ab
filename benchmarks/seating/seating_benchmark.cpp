// The seating engine as the guest tree runs it (role seats first, then all
// seats, with relations) over generated events: couples with escort links,
// families in groups, friends, enemies and neutral links, a few VIPs and
// reserved seats, round tables of 8 to 10 seats. Reported per size: the
// time of a run, the engine's score (its objective for the seating it wrote
// back), the share of links satisfied by the guest-score rule, the share of
// negative pairs seated at one table, and on single tables of at most 10
// seats the exhaustive optimum of the same objective.

#include "seatingexhaustive.h"
#include "seatinggen.h"
#include "seatingoracle.h"

#include "common/benchmain.h"
#include "event/eventparser.h"
#include "event/seating.h"
#include "event/seatingprogress.h"
#include "rooms/guestlink.h"
#include "rooms/scores.h"

#include <QFile>
#include <QSet>

#include <chrono>

namespace {

struct TQuality {
    int links = 0;
    int satisfied = 0;
    int negativePairs = 0;
    int negativeTogether = 0;
    int seated = 0;
};

// Links satisfied as the guest score counts them (a partner without a seat
// or at another table counts the far value); negative pairs by guest pair.
TQuality Measure(const QList<TOV_Guest*>& guests)
{
    TQuality q;
    QSet<QPair<TOV_Guest*, TOV_Guest*>> negative;
    for (TOV_Guest* g : guests) {
        if (g->IsSeated())
            ++q.seated;
        for (int i = 0; i < g->GuestlinkCount(); ++i) {
            TOV_GuestLink* l = g->GetLink(i);
            if (!l || !l->LinkedGuest())
                continue;
            TOV_Guest* o = l->LinkedGuest();
            ++q.links;
            if (g->IsSeated()) {
                const bool together = o->IsSeated() && o->Seat()->EParent() == g->Seat()->EParent();
                const float v = together ? GuestLinkValue(l->Preference(), g->Seat()->CalcDistance(o->Seat()))
                                         : LinkValueFar(l->Preference());
                if (v >= 0)
                    ++q.satisfied;
            }
            if (l->Preference() < 0 && o != g)
                negative.insert(g < o ? qMakePair(g, o) : qMakePair(o, g));
        }
    }
    q.negativePairs = static_cast<int>(negative.size());
    for (const auto& [a, b] : negative)
        if (a->IsSeated() && b->IsSeated() && a->Seat()->EParent() == b->Seat()->EParent())
            ++q.negativeTogether;
    return q;
}

void UnseatAll(const QList<TOV_Guest*>& guests)
{
    for (TOV_Guest* g : guests)
        if (g->IsSeated())
            g->Unseat();
}

float ScoreOfSeating(const QList<TOV_Seat*>& seats)
{
    const QList<TOV_Guest*> s = SeatingOf(seats);
    return OracleCandidateScore(seats, std::vector<TOV_Guest*>(s.begin(), s.end()));
}

void Report(benchmark::State& state, const QList<TOV_Guest*>& guests, const TSeatingInstance& inst,
            const QList<TOV_Seat*>& seats, int trials)
{
    const TQuality q = Measure(guests);
    state.counters["guests"] = static_cast<double>(guests.size());
    state.counters["seats"] = static_cast<double>(seats.size());
    state.counters["tables"] = inst.tableCount;
    state.counters["trials"] = trials;
    state.counters["seated%"] = 100.0 * q.seated / std::max<qsizetype>(1, guests.size());
    state.counters["score"] = ScoreOfSeating(seats);
    state.counters["links"] = q.links;
    state.counters["linksOK%"] = 100.0 * q.satisfied / std::max(1, q.links);
    state.counters["negPairs"] = q.negativePairs;
    state.counters["negAtTable%"] = 100.0 * q.negativeTogether / std::max(1, q.negativePairs);
}

void BM_SeatEvent(benchmark::State& state)
{
    TSeatingEnv env;
    TSeatingInstanceSpec spec;
    spec.guests = static_cast<int>(state.range(0));
    spec.roleSeats = 4;
    spec.vipGuests = 4;
    spec.seed = 2024 + spec.guests;
    const TSeatingInstance inst = GenerateSeatingInstance(env, spec);
    TOV_Group* room = inst.rooms[0];
    const QList<TOV_Seat*> seats = SeatsOf(room);
    int trials = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UnseatAll(inst.guests);
        QList<TOV_Guest*> list = inst.guests;
        state.ResumeTiming();
        trials = SeatGuestsInRoom(room, list, true, true);
    }
    Report(state, inst.guests, inst, seats, trials);
}

// One table of n seats and n guests: the engine against the exhaustive
// optimum of its own objective.
void BM_SeatTableVersusOptimum(benchmark::State& state)
{
    TSeatingEnv env;
    TSeatingInstanceSpec spec;
    const int n = static_cast<int>(state.range(0));
    spec.guests = n;
    spec.minTableSeats = spec.maxTableSeats = n;
    spec.spareSeatsPercent = 0;
    spec.roleSeats = 2;
    spec.vipGuests = 2;
    spec.seed = static_cast<std::uint32_t>(state.range(1));
    const TSeatingInstance inst = GenerateSeatingInstance(env, spec);
    TOV_Group* room = inst.rooms[0];
    const QList<TOV_Seat*> seats = SeatsOf(room);
    const TExhaustiveResult opt = ExhaustiveOptimum(seats, inst.guests);
    int trials = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UnseatAll(inst.guests);
        QList<TOV_Guest*> list = inst.guests;
        state.ResumeTiming();
        trials = SeatGuestsInRoom(room, list, true, true);
    }
    Report(state, inst.guests, inst, seats, trials);
    // The search sums in double; among assignments within rounding of each
    // other the engine's own may score a hair higher in single precision.
    const float score = ScoreOfSeating(seats);
    const float optimum = std::max(opt.bestScore, score);
    state.counters["optimum"] = optimum;
    state.counters["assignments"] = static_cast<double>(opt.assignments);
    state.counters["gap%"] = optimum != 0 ? 100.0 * (optimum - score) / optimum : 0;
}

// A progress window that answers Stop once the engine has reported the
// given number of trials.
class TStopAfter : public ISeatingProgress {
public:
    explicit TStopAfter(int trials) : limit_(trials) {}
    void SetEMessageText(const QString&) override {}
    void SetEMinValue(int) override {}
    void SetEMaxValue(int) override {}
    void SetEPosition(int) override {}
    void StartTime() override { reported_ = 0; }
    void UpdateTime() override { ++reported_; } // once after each trial
    bool Stopped() const override { return reported_ >= limit_; }
    bool Aborted() const override { return false; }
    bool IsShown() const override { return false; }

private:
    int limit_;
    int reported_ = 0;
};

// A value of /proc/self/status in MB ("VmRSS", "VmHWM").
double ProcStatusMB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The largest event an event file may hold: as many rooms and seats as the
// reader takes (tables of five seats, five to a room), 5,000 guests to seat
// with their relations in one pass over every seat. A full pass runs one
// trial per free seat; the benchmark stops it after state.range(0) trials
// (the engine then writes back the best of them) and reports the setup, the
// time per trial and the process's memory.
void BM_SeatLargestEvent(benchmark::State& state)
{
    const double rssStart = ProcStatusMB("VmRSS");
    TSeatingEnv env;
    TSeatingInstanceSpec spec;
    spec.guests = 5000;
    spec.rooms = MaxRoomsPerText;
    spec.minTableSeats = spec.maxTableSeats = 5;
    spec.spareSeatsPercent = MaxSeatsPerText * 100 / spec.guests - 100;
    spec.roleSeats = 4;
    spec.vipGuests = 4;
    spec.seed = 2026;
    const TSeatingInstance inst = GenerateSeatingInstance(env, spec);
    const double rssEvent = ProcStatusMB("VmRSS");
    const int limit = static_cast<int>(state.range(0));
    TStopAfter progress(limit);
    SetSeatingProgressWindow(
        TSeatingProgressWindow{[&progress] { return &progress; }, [&progress] { return &progress; }, [] {}});
    SetSeatingIdleHandler([] {});
    int trials = 0;
    int seats = 0;
    double setupMs = 0;
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UnseatAll(inst.guests);
        QList<TOV_Guest*> list = inst.guests;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<TGuestSeater> seater = TGuestSeater::CreateMultiRoom(inst.rooms, false);
        setupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        progress.StartTime();
        trials = seater->SeatGuestsAutomatic(env.Guests(), list, true);
        seats = seater->SeatCount();
        held = static_cast<double>(seater->Distances().HeldEntries());
    }
    SetSeatingIdleHandler(nullptr);
    SetSeatingProgressWindow(TSeatingProgressWindow{});
    int seated = 0;
    for (TOV_Guest* g : inst.guests)
        seated += g->IsSeated() ? 1 : 0;
    state.counters["rooms"] = static_cast<double>(inst.rooms.size());
    state.counters["tables"] = inst.tableCount;
    state.counters["seats"] = seats;
    state.counters["guests"] = static_cast<double>(inst.guests.size());
    state.counters["links"] = inst.linkCount;
    state.counters["seated"] = seated;
    state.counters["trials"] = trials;
    state.counters["setup_ms"] = setupMs;
    state.counters["distEntries"] = held;
    state.counters["eventMB"] = rssEvent - rssStart;
    state.counters["peakMB"] = ProcStatusMB("VmHWM");
}

} // namespace

BENCHMARK(BM_SeatEvent)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SeatTableVersusOptimum)
    ->Args({8, 1})
    ->Args({8, 2})
    ->Args({8, 3})
    ->Args({10, 1})
    ->Args({10, 2})
    ->Args({10, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK(BM_SeatLargestEvent)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) { return RunOffscreenBenchmarks<QGuiApplication>(argc, argv); }
