// A form of 200 fields on four pages (text, numeric, check, combo and date
// fields, with conditions) read from its file, built into a bare frame and
// bound to a data set, as a dialog does before it shows.

#include "common/benchmain.h"
#include "dynforms/dynframe.h"
#include "foundation/dataset.h"
#include "platform/folders.h"
#include "support/program/fakemainform.h"
#include "support/program/formfile.h"

#include <QTemporaryDir>

namespace {

QString FormOf200Fields()
{
    const char* kinds[] = {"", "NUMERIC", "CHECK", "COMBO", "DATE"};
    QString s = "<form>";
    for (int page = 0; page < 4; ++page) {
        s += QString("<PAGE id=\"P%1\" description=\"Page %1\">").arg(page);
        for (int i = 0; i < 50; ++i) {
            const int n = page * 50 + i;
            s += QString("<field id=\"F%1\" type=\"%2\" description=\"Field %1\" label-width=\"120\" width=\"180\"%3>")
                     .arg(n)
                     .arg(kinds[n % 5])
                     .arg(n % 7 == 0 ? QString(" enabled=\"F%1==1\"").arg(n + 2) : QString());
            if (n % 5 == 3)
                s += "<option choice=\"A\" display=\"Alpha\"/><option choice=\"B\" display=\"Beta\"/>";
            s += "</field>";
            s += i % 2 ? "<br/>" : "<HORZ_SPACE amount=\"10\"/>";
        }
        s += "</PAGE>";
    }
    return s + "</form>";
}

void BM_Build200Fields(benchmark::State& state)
{
    TFakeMainForm mainForm;
    // The form's file in a program folder of the benchmark's own; each pass
    // reads it as the program does.
    QTemporaryDir program;
    ov::SetProgramFolder(program.path());
    if (!WriteFormFile(program.path(), "BENCH", FormOf200Fields())) {
        state.SkipWithError("cannot write the form's file");
        return;
    }
    TGenericDataSet data;
    for (int i = 0; i < 200; i += 3)
        data.SetField(QString("F%1").arg(i), "1");
    for (auto _ : state) {
        TdynamicFrame frame(&mainForm.State());
        frame.LoadForm2("BENCH");
        frame.BuildForm();
        frame.FitSize();
        frame.SetDataSet(&data);
        benchmark::DoNotOptimize(frame.Fields().size());
    }
    ov::SetProgramFolder({});
}
BENCHMARK(BM_Build200Fields)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
