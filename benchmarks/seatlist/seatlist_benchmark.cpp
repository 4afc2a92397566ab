// The seat list of an event of 500 round tables of 10 seats, every seat
// taken: the list filled and shown, the shown list after a message that
// the seats changed (a seat's guest or role), and after a table's seats
// were rebuilt with one seat less and one more.

#include "eventgenerator.h"

#include "common/benchenv.h"
#include "common/benchmain.h"
#include "guestui/seattreeframe.h"
#include "rooms/guest.h"
#include "rooms/guestnotifier.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"

namespace {

struct SeatListBench : TBenchEnv {
    SeatListBench() : TBenchEnv({.shippedFiles = {}, .writtenFiles = {}, .fieldCatalogues = true, .eventNotices = true})
    {
        // The event is made before the main form has roles of its own.
        std::unique_ptr<TEventDataset> ev = GenerateLargeEvent(500, 10);
        CreateRoles();
        Open(std::move(ev));
    }
};

SeatListBench& Bench()
{
    static SeatListBench bench;
    return bench;
}

void BM_SeatList5000Shown(benchmark::State& state)
{
    Bench();
    for (auto _ : state) {
        TSeatTreeviewFrame frame(&Bench().mainForm.State(), nullptr);
        frame.resize(900, 700);
        frame.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(frame.Model()->NodeCount());
    }
}
BENCHMARK(BM_SeatList5000Shown)->Unit(benchmark::kMillisecond);

// A guest leaves a seat and takes it again, each followed by the message
// that the seats changed (as the room's unseat command sends it).
void BM_SeatList5000GuestUnseatedAndSeated(benchmark::State& state)
{
    SeatListBench& b = Bench();
    TSeatTreeviewFrame frame(&Bench().mainForm.State(), nullptr);
    frame.resize(900, 700);
    frame.show();
    QApplication::processEvents();
    TOV_Guest* guest = b.event->GuestList()->GuestAt(1234);
    TOV_Seat* seat = guest->Seat();
    for (auto _ : state) {
        guest->Unseat();
        b.mainForm.notices->AnnounceList(TGuestNotifier::lnSeatListChanged);
        QApplication::processEvents();
        seat->SetGuest(guest);
        b.mainForm.notices->AnnounceList(TGuestNotifier::lnSeatListChanged);
        QApplication::processEvents();
        benchmark::DoNotOptimize(frame.Model()->NodeCount());
    }
}
BENCHMARK(BM_SeatList5000GuestUnseatedAndSeated)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
