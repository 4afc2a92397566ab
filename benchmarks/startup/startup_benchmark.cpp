// From nothing to a shown main window with the sample event: settings files,
// language, menus, rules and filters, the window with its menus and tool
// bar, the event read, the window painted once. Each iteration starts with
// no language files and no settings files loaded, as a new process would.

#include "common/benchmain.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "shell/eventdocument.h"
#include "shell/mainwindow.h"
#include "support/prompts/scriptedprompts.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void BM_StartupToShownWindow(benchmark::State& state)
{
    QTemporaryDir home;
    ov::SetProgramFolder(QStringLiteral(OV_BIN_DIR));
    ov::SetUserDataFolder(home.filePath(QStringLiteral("Orvanel")));
    ov::SetDocumentsFolder(home.path());
    ov::ScriptedPromptService prompts;
    const QString event = home.filePath(QStringLiteral("sample.ove"));
    QFile::copy(QStringLiteral(OV_SOURCE_DIR "/examples/sample_wedding.ove"), event);
    for (auto _ : state) {
        OpenProgramSettingsFiles();
        {
            TOVMainWindow window;
            window.show();
            window.FormShow(event);
            QApplication::processEvents();
            benchmark::DoNotOptimize(ProgramState()->EventData());
            window.Document().Close();
        }
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
    }
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
