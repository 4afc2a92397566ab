// A room of 500 seats (50 tables of 10), every seat taken, painted with the
// guests' names at the zoom that fits the room window (under 30 ms): the
// visible part of the canvas as one screen paint draws it.

#include "eventgenerator.h"

#include "common/benchenv.h"
#include "common/benchmain.h"
#include "rooms/roomgroup.h"
#include "roomview/roomwindow.h"
#include "roomview/roomwindows.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

struct Environment : TBenchEnv {
    TRoomWindows roomWindows{mainForm.State()};
    std::unique_ptr<TRoomWindow> window;

    Environment()
        : TBenchEnv({.shippedFiles = {"config/ovconfig.ini", "config/roles_pro.xml", "config/firstnames.map",
                                      "config/ovlang_EN.ini"},
                     .writtenFiles = {},
                     .roles = true})
    {
        Open(GenerateLargeEvent(50, 10));
        window = std::make_unique<TRoomWindow>(vmGuestMode, true, roomWindows);
        window->resize(1280, 900);
        window->show();
        QApplication::processEvents();
        window->ZoomToFit();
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

int main(int argc, char** argv) { return RunOffscreenBenchmarksIn(env, argc, argv); }
