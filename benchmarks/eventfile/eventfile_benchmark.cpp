// Opening and saving a large event: 5,000 guests at 500 round tables of 10,
// every seat taken, a group per table, couples and two wishes per guest.
// Both must stay under one second on one core.

#include "eventgenerator.h"

#include "event/eventdata.h"
#include "event/eventfile.h"
#include "event/eventparser.h"
#include "event/role.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "rooms/guestgroup.h"
#include "support/program/fakemainform.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The program folder with the shipped configuration, a main window holding
// the program's role configuration.
struct Environment {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    std::unique_ptr<TRoleConfig> roles;

    Environment()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        QDir(programDir.path()).mkpath("config");
        for (const char* f : {"config/ovconfig.ini", "config/roles_pro.xml", "config/firstnames.map"}) {
            QFile::copy(QStringLiteral(OV_SOURCE_DIR "/") + f, programDir.filePath(f));
        }
        // The menu choice the generated guests make has its short text, as
        // a real event's choices have.
        QFile lang(programDir.filePath("config/ovlang_EN.ini"));
        if (lang.open(QIODevice::WriteOnly))
            lang.write("[DATA_TEXT_SHORT]\r\nMEAT=Meat\r\n");
        lang.close();
        OpenProgramSettingsFiles();
        mainForm.FSystemData()->SetField("LANGUAGE", "EN");
        SwitchLanguage("EN");
        InstallEventServices();
        roles = std::make_unique<TRoleConfig>();
        mainForm.roleConfig = roles.get();
    }
    ~Environment()
    {
        mainForm.roleConfig = nullptr;
        roles.reset();
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
    }
};

Environment* env = nullptr;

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Environment environment;
    env = &environment;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
