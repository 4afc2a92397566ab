// A room of 500 seats (50 tables of 10), every seat taken, painted with the
// guests' names at the zoom that fits the room window (under 30 ms): the
// visible part of the canvas as one screen paint draws it.

#include "eventgenerator.h"

#include "event/eventdata.h"
#include "event/role.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "rooms/eventservices.h"
#include "rooms/roomgroup.h"
#include "roomview/roomwindow.h"
#include "support/program/fakemainform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Environment {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    std::unique_ptr<TRoleConfig> roles;
    std::unique_ptr<TEventDataset> event;
    std::unique_ptr<TRoomWindow> window;

    Environment()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        QDir(programDir.path()).mkpath("config");
        for (const char* f :
             {"config/ovconfig.ini", "config/roles_pro.xml", "config/firstnames.map", "config/ovlang_EN.ini"})
            QFile::copy(QStringLiteral(OV_SOURCE_DIR "/") + f, programDir.filePath(f));
        OpenProgramSettingsFiles();
        mainForm.FSystemData()->SetField("LANGUAGE", "EN");
        SwitchLanguage("EN");
        InstallEventServices();
        roles = std::make_unique<TRoleConfig>();
        mainForm.roleConfig = roles.get();
        event = GenerateLargeEvent(50, 10);
        mainForm.event = event.get();
        mainForm.eventDataSet = event.get();
        window = std::make_unique<TRoomWindow>(vmGuestMode, true);
        window->resize(1280, 900);
        window->show();
        QApplication::processEvents();
        window->ZoomToFit();
    }
    ~Environment()
    {
        window.reset();
        mainForm.event = nullptr;
        mainForm.eventDataSet = nullptr;
        event.reset();
        mainForm.roleConfig = nullptr;
        roles.reset();
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
    }
};

Environment* env = nullptr;

void BM_PaintRoomAtFitZoom(benchmark::State& state)
{
    TRoomCanvas* canvas = env->window->Canvas();
    const QRect visible(env->window->ScrollPosition(), env->window->ViewportSize());
    QImage img(visible.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        canvas->render(&img, QPoint(), QRegion(visible));
        benchmark::DoNotOptimize(img.bits());
    }
    state.counters["seats"] = env->window->SeatCount();
    state.counters["zoom"] = env->window->ZoomFactor();
}
BENCHMARK(BM_PaintRoomAtFitZoom)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Environment environment;
    env = &environment;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
