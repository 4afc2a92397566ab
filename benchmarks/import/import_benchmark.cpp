// Importing 5,000 guests from a CSV file of 14 columns: the bytes decoded,
// split into records, checked and handed to the guest list in portions
// under the progress bar, as the file import does after its dialog. Must
// stay under one second.

#include "common/benchenv.h"
#include "common/benchmain.h"
#include "event/importdata.h"
#include "event/nameanalysis.h"
#include "event/personlist.h"
#include "exchange/exchangecommands.h"
#include "exchange/textimport.h"

namespace {

struct Environment : TBenchEnv {
    Environment()
        : TBenchEnv({.shippedFiles = {"config/ovconfig.ini", "config/firstnames.map", "config/ovlang_EN.ini"},
                     .fieldCatalogues = true})
    {
    }
};

Environment* env = nullptr;

QByteArray Csv(int n)
{
    QByteArray out = "title,first,last,gender,street,zip,city,country,phone,email,invited,confirmed,code,notes\r\n";
    for (int i = 0; i < n; ++i)
        out += QStringLiteral(
                   "Dr.,Anna%1,\"Meyer, Jr.\",FEMALE,Hauptstraße %1,%2,Köln,DE,+49 (30) %1,a%1@example.org,1,0,"
                   "R%1,\"a note\"\r\n")
                   .arg(i)
                   .arg(10000 + i)
                   .toUtf8();
    return out;
}

void BM_ImportCsv5000(benchmark::State& state)
{
    const QByteArray bytes = Csv(5000);
    for (auto _ : state) {
        TEventDataset event;
        env->mainForm.event = &event;
        const ovexchange::TImportText text = ovexchange::DecodeImportText(bytes, "guests.csv");
        QString error;
        const QList<QStringList> records = ovexchange::ParseRecords(text.lines, u',', u'"', &error);
        if (!error.isEmpty() || !ovexchange::CheckRecords(records, true).isEmpty())
            state.SkipWithError("refused");
        ovexchange::TTextImportRun run;
        run.lines = ovexchange::JoinRecords(records, u',');
        run.mapping = "TITLE,FIRSTNAME,SURNAME,GENDER,STREET,ZIP,CITY,COUNTRY,PHONE,EMAIL,INVITED,CONFIRMED,"
                      "EVENT_Anmeldecode,NOTES";
        run.skipFirst = true;
        TImportResultData result;
        ovexchange::RunTextImportWithProgress(event.GuestList(), run, &result);
        benchmark::DoNotOptimize(event.GuestList()->count());
        if (event.GuestList()->count() != 5000)
            state.SkipWithError("not every guest came in");
        env->mainForm.event = nullptr;
    }
}
BENCHMARK(BM_ImportCsv5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarksIn(env, argc, argv); }
