// The guest list of an event of 5,000 guests in 500 groups of five and 2,500
// guests without a group: the list filled and shown in a window, and the
// shown list re-sorted by a column, and the shown list following a guest
// that comes and goes.

#include "common/benchenv.h"
#include "common/benchmain.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "guestui/guesttreeframe.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"

namespace {

struct GuestListBench : TBenchEnv {
    GuestListBench()
        : TBenchEnv({.shippedFiles = {}, .writtenFiles = {}, .fieldCatalogues = true, .eventNotices = true})
    {
        Open(std::make_unique<TEventDataset>(ProgramRoleConfig()));
        const char* cities[] = {"Graz", "Basel", "Köln", "Hamburg", "Wien", "Bern", "Linz"};
        for (int g = 0; g < 500; ++g) {
            TOV_GuestGroup* group = TOV_GuestGroup::CreateEmpty(*event);
            group->SetGroupName(QStringLiteral("Family %1").arg(g));
            event->GroupList()->AddGroup(group);
            for (int m = 0; m < 5; ++m)
                fill(event->AddNewGuestInGroup(group), g * 5 + m, cities);
        }
        for (int i = 2500; i < 5000; ++i)
            fill(event->AddNewGuest(), i, cities);
    }
    static void fill(TOV_Guest* g, int i, const char* const* cities)
    {
        TGenericDataSet* d = g->GuestData();
        d->SetField(QStringLiteral("FIRSTNAME"), QStringLiteral("First%1").arg((i * 7919) % 5000));
        d->SetField(QStringLiteral("SURNAME"), QStringLiteral("Last%1").arg((i * 104729) % 5000));
        d->SetField(QStringLiteral("CITY"), QString::fromUtf8(cities[i % 7]));
        g->UpdateGuestName();
    }
};

GuestListBench& Bench()
{
    static GuestListBench bench;
    return bench;
}

void BM_GuestList5000Shown(benchmark::State& state)
{
    Bench();
    for (auto _ : state) {
        TGuestTreeviewFrame frame(&Bench().mainForm.State(), nullptr);
        frame.resize(900, 700);
        frame.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(frame.Model()->NodeCount());
    }
}
BENCHMARK(BM_GuestList5000Shown)->Unit(benchmark::kMillisecond);

void BM_GuestList5000Resorted(benchmark::State& state)
{
    Bench();
    TGuestTreeviewFrame frame(&Bench().mainForm.State(), nullptr);
    frame.resize(900, 700);
    frame.show();
    QApplication::processEvents();
    const int surname = static_cast<int>(frame.ColumnList().indexOf(QStringLiteral("SURNAME")));
    for (auto _ : state) {
        frame.HeaderClick(surname); // ascending, descending, by list index in turn
        QApplication::processEvents();
        benchmark::DoNotOptimize(frame.SortColumn());
    }
}
BENCHMARK(BM_GuestList5000Resorted)->Unit(benchmark::kMillisecond);

// A guest added to the shown list (in a group) and removed again: what the
// list does on the guest list's messages and notices.
void BM_GuestList5000GuestAddedAndRemoved(benchmark::State& state)
{
    GuestListBench& b = Bench();
    TGuestTreeviewFrame frame(&Bench().mainForm.State(), nullptr);
    frame.resize(900, 700);
    frame.show();
    QApplication::processEvents();
    TOV_GuestGroup* group = b.event->GroupList()->GroupAt(7);
    for (auto _ : state) {
        TOV_Guest* g = b.event->AddNewGuestInGroup(group);
        QApplication::processEvents();
        g->Delete();
        QApplication::processEvents();
        benchmark::DoNotOptimize(frame.Model()->NodeCount());
    }
}
BENCHMARK(BM_GuestList5000GuestAddedAndRemoved)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
