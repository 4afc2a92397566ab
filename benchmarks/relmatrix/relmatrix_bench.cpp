// The relation matrix of an event of 1,000 guests, each with three relations
// (two likings and a dislike) and every second one with an escort: the
// window's grid scrolled by a screen in both directions and repainted, and
// one relation set from the grid's current cell.

#include "common/benchenv.h"
#include "common/benchmain.h"
#include "event/personlist.h"
#include "event/role.h"
#include "guestui/relmatrixwindow.h"
#include "rooms/guest.h"

#include <QImage>
#include <QScrollBar>

namespace {

constexpr int Guests = 1000;

struct RelMatrixBench : TBenchEnv {
    std::unique_ptr<TRelationMatrixWindow> window;

    RelMatrixBench() : TBenchEnv({.shippedFiles = {}, .writtenFiles = {}, .fieldCatalogues = true})
    {
        Open(std::make_unique<TEventDataset>(ProgramRoleConfig()));
        QList<TOV_Guest*> guests;
        for (int i = 0; i < Guests; ++i) {
            TOV_Guest* g = event->AddNewGuest();
            TGenericDataSet* d = g->GuestData();
            d->SetField(QStringLiteral("FIRSTNAME"), QStringLiteral("First%1").arg((i * 7919) % Guests));
            d->SetField(QStringLiteral("SURNAME"), QStringLiteral("Last%1").arg((i * 104729) % Guests));
            g->UpdateGuestName();
            guests << g;
        }
        for (int i = 0; i < Guests; ++i) {
            auto key = [&](int k) { return guests[(i + k) % Guests]->Key(); };
            TGenericDataSet* d = guests[i]->GuestData();
            d->SetField(QStringLiteral("GUESTLINKS"),
                        key(3) + QStringLiteral(":L4|") + key(17) + QStringLiteral(":L2|") + key(501) +
                            QStringLiteral(":H3"));
            if (i % 2 == 0)
                d->SetField(QStringLiteral("ESCORTLINK"), key(1) + QStringLiteral(":L5"));
        }
        window = std::make_unique<TRelationMatrixWindow>(&mainForm.State(), nullptr);
        window->resize(1280, 800);
        window->show();
        window->UpdateRelationMatrix();
        QApplication::processEvents();
    }
    // Hidden first: a shown matrix window that is destroyed asks its freed
    // model for the header texts while it closes.
    ~RelMatrixBench() { window->hide(); }
};

// Built by main() after the application, and gone before it: the window
// must not outlive the application.
RelMatrixBench* env = nullptr;

RelMatrixBench& Bench() { return *env; }

void BM_RelMatrix1000ScrollAndRepaint(benchmark::State& state)
{
    TRelationMatrixWindow& w = *Bench().window;
    QAbstractItemView* grid = w.Grid();
    QScrollBar* v = grid->verticalScrollBar();
    QScrollBar* h = grid->horizontalScrollBar();
    QImage screen(w.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A screen further down and to the right, wrapping at the end.
        v->setValue(v->value() + v->pageStep() > v->maximum() ? 0 : v->value() + v->pageStep());
        h->setValue(h->value() + h->pageStep() > h->maximum() ? 0 : h->value() + h->pageStep());
        w.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["rows"] = w.Matrix()->RowCount();
}
BENCHMARK(BM_RelMatrix1000ScrollAndRepaint)->Unit(benchmark::kMillisecond);

void BM_RelMatrix1000SetRelation(benchmark::State& state)
{
    TRelationMatrixWindow& w = *Bench().window;
    QAbstractItemView* grid = w.Grid();
    grid->setCurrentIndex(grid->model()->index(10, 20));
    int value = 1;
    for (auto _ : state) {
        w.ApplyRelation(value);
        value = value % 5 + 1;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RelMatrix1000SetRelation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarksIn(env, argc, argv); }
