// Opening large events in the main window as ov builds it (the modules
// started, every window registered, the window shown with the sample
// event): the file chosen in File > Open is read, the event replaced, the
// windows brought up to it and those of the event before freed, until the
// event loop is idle again. Before each run the sample event is opened
// again (not measured).
//
//   taskset -c 5 build/release/benchmarks/bench_openevent

#include "common/benchmain.h"
#include "event/eventdata.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "foundation/startup.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "rooms/table.h"
#include "rooms/tablefactory.h"
#include "shell/eventdocument.h"
#include "shell/mainwindow.h"
#include "shell/programwindows.h"
#include "support/prompts/scriptedprompts.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// `rooms` rooms of `tables` round tables of ten seats each (none when
// `tables` is 0), as the program writes them.
QByteArray EventOfRooms(int rooms, int tables)
{
    QList<QByteArray> placed;
    for (int t = 0; t < tables; ++t) {
        std::unique_ptr<TOV_Table> table(TableFactory().CreateRoundTable(10, 0, "rctable2", true));
        table->SetETopLeft({100 + t % 8 * 400, 100 + t / 8 * 400});
        QBuffer xml;
        xml.open(QIODevice::WriteOnly);
        table->WriteXML(xml);
        placed << xml.data();
    }
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<orvanel-event version=\"2.0\">\n<rooms>\n";
    for (int r = 0; r < rooms; ++r) {
        const QByteArray name = "Room " + QByteArray::number(r + 1);
        text += "<room description=\"" + name +
            "\">\n<group left=\"0\" top=\"0\" width=\"3400\" height=\"2200\" name=\"" + name + "\" >\n";
        for (const QByteArray& table : placed)
            text += table;
        text += "</group>\n</room>\n";
    }
    return text + "</rooms>\n</orvanel-event>\n";
}

class OpenEventBench {
public:
    OpenEventBench()
    {
        ov::SetProgramFolder(QStringLiteral(OV_BIN_DIR));
        ov::SetUserDataFolder(home_.filePath(QStringLiteral("Orvanel")));
        ov::SetDocumentsFolder(home_.path());
        RunModuleStartup();
        RegisterProgramWindows();
        OpenProgramSettingsFiles();
        sample_ = home_.filePath(QStringLiteral("sample.ove"));
        QFile::copy(QStringLiteral(OV_SOURCE_DIR "/examples/sample_wedding.ove"), sample_);
        window_ = std::make_unique<TOVMainWindow>();
        window_->setGeometry(100, 80, 1200, 800);
        window_->show();
        window_->FormShow(sample_);
        QApplication::processEvents();
    }
    ~OpenEventBench()
    {
        window_->Document().Close();
        window_.reset();
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        RunModuleShutdown();
    }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = home_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

    void Run(benchmark::State& state, const QString& file, int rooms)
    {
        for (auto _ : state) {
            state.PauseTiming();
            window_->Document().OpenEventWithPrompt(sample_);
            Settle();
            prompts_.queueFiles(QStringList{file});
            state.ResumeTiming();
            window_->FindAction(QStringLiteral("LOADEVENT"))->trigger();
            Settle();
        }
        TEventDataset* event = window_->Document().Event();
        if (!event || event->RoomList()->Count() != rooms)
            state.SkipWithError("the event was not opened");
    }

private:
    // Until the event loop is idle, the windows of the event closed freed
    // as the program's event loop frees them (processEvents alone leaves
    // what was deleted later, and each run would find more widgets).
    static void Settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir home_;
    QString sample_;
    ov::ScriptedPromptService prompts_;
    std::unique_ptr<TOVMainWindow> window_;
};

OpenEventBench* bench = nullptr;

void BM_OpenThousandEmptyRooms(benchmark::State& state)
{
    static const QString file = bench->Write(QStringLiteral("rooms.ove"), EventOfRooms(1000, 0));
    bench->Run(state, file, 1000);
}
BENCHMARK(BM_OpenThousandEmptyRooms)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenFiftyRoomsOfFortyTables(benchmark::State& state)
{
    static const QString file = bench->Write(QStringLiteral("tables.ove"), EventOfRooms(50, 40));
    bench->Run(state, file, 50);
}
BENCHMARK(BM_OpenFiftyRoomsOfFortyTables)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarksIn<OpenEventBench>(bench, argc, argv); }
