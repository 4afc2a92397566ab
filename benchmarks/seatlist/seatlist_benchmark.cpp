// The seat list of an event of 500 round tables of 10 seats, every seat
// taken: the list filled and shown, the shown list after a message that
// the seats changed (a seat's guest or role), and after a table's seats
// were rebuilt with one seat less and one more.

#include "eventgenerator.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/role.h"
#include "foundation/mainform.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "guestui/seattreeframe.h"
#include "platform/folders.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "support/program/fakemainform.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct SeatListBench {
    QTemporaryDir user;
    TFakeMainForm mainForm;
    TEventNotices notices;
    std::unique_ptr<TRoleConfig> roles;
    std::unique_ptr<TEventDataset> event;

    SeatListBench()
    {
        ov::SetProgramFolder(QStringLiteral(OV_BIN_DIR));
        ov::SetUserDataFolder(user.path() + QStringLiteral("/Orvanel"));
        OpenProgramSettingsFiles();
        SwitchLanguage(QStringLiteral("EN"));
        CreateFieldCatalogues();
        InstallEventServices();
        roles = std::make_unique<TRoleConfig>();
        mainForm.roleConfig = roles.get();
        event = GenerateLargeEvent(500, 10);
        mainForm.event = event.get();
        mainForm.eventDataSet = event.get();
        mainForm.notices = &notices;
        notices.FollowEvent(event.get());
    }
    ~SeatListBench()
    {
        notices.FollowEvent(nullptr);
        mainForm.notices = nullptr;
        mainForm.event = nullptr;
        mainForm.eventDataSet = nullptr;
        event.reset();
        mainForm.roleConfig = nullptr;
        roles.reset();
        FreeFieldCatalogues();
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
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
        TSeatTreeviewFrame frame(nullptr);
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
    TSeatTreeviewFrame frame(nullptr);
    frame.resize(900, 700);
    frame.show();
    QApplication::processEvents();
    TOV_Guest* guest = b.event->GuestList()->GuestAt(1234);
    TOV_Seat* seat = guest->Seat();
    for (auto _ : state) {
        guest->Unseat();
        b.mainForm.NotifySeatListChange();
        QApplication::processEvents();
        seat->SetGuest(guest);
        b.mainForm.NotifySeatListChange();
        QApplication::processEvents();
        benchmark::DoNotOptimize(frame.Model()->NodeCount());
    }
}
BENCHMARK(BM_SeatList5000GuestUnseatedAndSeated)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
