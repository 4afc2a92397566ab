// The guest list of 1,000 guests from the report command to its first page
// drawn (under 300 ms), and a page flip: another page drawn at the same zoom
// (under 50 ms). One core, the page at 96 dpi as the preview shows it.

#include "eventgenerator.h"

#include "common/benchenv.h"
#include "common/benchmain.h"
#include "event/reportlist.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxpainter.h"
#include "reports/pgxview.h"
#include "reports/reportdocument.h"
#include "support/program/pgxpage.h"

#include <memory>

namespace {

// The report definition below is run against a generated event, and its PGX is drawn into images
// without a window. Environment supplies the event and the layout library and is shared by both
// benchmarks through env. BM_GuestListToFirstPage() times the whole path, from parsing the
// definition through Execute() and the view to page 0. BM_PageFlip() does all of that once before
// its loop and times the drawing alone.
const char kGuestList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OV_REPORT>\n"
    "<PAGE_STYLE page-width=\"210mm\" page-height=\"297mm\" body-margin-left=\"20mm\" body-margin-right=\"15mm\""
    " body-margin-top=\"20mm\" body-margin-bottom=\"20mm\"/>\n"
    "<BLOCK font=\"Arial\" font-size=\"16pt\">Guest list</BLOCK>\n"
    "<GUESTLIST sorted-by=\"SURNAME|FIRSTNAME\" font=\"Arial\" font-size=\"10pt\">\n"
    "<COLUMNFIELD field-name=\"SURNAME\" column-header=\"Surname\" column-width=\"45mm\"/>\n"
    "<COLUMNFIELD field-name=\"FIRSTNAME\" column-header=\"First name\" column-width=\"40mm\"/>\n"
    "<COLUMNFIELD field-name=\"TABLEID\" column-header=\"Table\" column-width=\"25mm\"/>\n"
    "<COLUMNFIELD field-name=\"SEATNUMBER\" column-header=\"Seat\" column-width=\"15mm\"/>\n"
    "</GUESTLIST>\n</OV_REPORT>\n";

struct Environment : TBenchEnv {
    TOV_Report report{QString(), QStringLiteral("Guest list")};

    Environment()
        : TBenchEnv({.shippedFiles = {"config/ovconfig.ini", "config/roles_pro.xml", "config/firstnames.map"},
                     .writtenFiles = {},
                     .roles = true})
    {
        // 100 tables of 10 seats give the 1,000 guests.
        Open(GenerateLargeEvent(100, 10));
        OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
    }
};

// Set through main() before the benchmarks run; both of them use it without a check for null.
Environment* env = nullptr;

void BM_GuestListToFirstPage(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        // Document and view are made anew in each pass, so nothing they hold carries over to the
        // next. The view is declared second and therefore destroyed before the document whose
        // state it was given.
        auto doc = TOV_Document::FromText(&env->mainForm.State(), &env->report, kGuestList);
        TPgxView view(doc->State());
        view.SetPgxData(doc->Execute());
        // Pages count from 0, and 96 is the resolution in dpi.
        QImage first = RenderPgxPage(view.Renderer(), 0, 96, doc->Event());
        benchmark::DoNotOptimize(first.bits());
        pages = view.PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["guests"] = env->event->GuestList()->count();
}
BENCHMARK(BM_GuestListToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PageFlip(benchmark::State& state)
{
    auto doc = TOV_Document::FromText(&env->mainForm.State(), &env->report, kGuestList);
    TPgxView view(doc->State());
    view.SetPgxData(doc->Execute());
    int page = 0;
    for (auto _ : state) {
        // Moves on before drawing and wraps at the end: with 3 pages the order is 1, 2, 0, 1. The
        // report must have at least one page for the remainder to be defined, and at least two for
        // each pass to draw a different one.
        page = (page + 1) % view.PageCount();
        QImage img = RenderPgxPage(view.Renderer(), page, 96, doc->Event());
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_PageFlip)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

// The pages are drawn into QImage and no widget is created, so a QGuiApplication is enough.
int main(int argc, char** argv) { return RunOffscreenBenchmarksIn<Environment, QGuiApplication>(env, argc, argv); }
