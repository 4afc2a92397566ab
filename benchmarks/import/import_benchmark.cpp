// Importing 5,000 guests from a CSV file of 14 columns into the sample
// event, as a user does it: the main window built as ov builds it, with its
// guest list, a second guest list and the ticket window open; the text
// decoded, split into records, checked and handed to the guest list in
// portions under the progress bar, and every window brought up to date.
// Must stay under one second.

#include "common/benchmain.h"
#include "event/eventdata.h"
#include "exchange/exchangecommands.h"
#include "exchange/exchangedialogs.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "foundation/startup.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "shell/eventdocument.h"
#include "shell/mainwindow.h"
#include "shell/programwindows.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

QByteArray Csv(int n)
{
    QByteArray out = "title,first,last,gender,street,zip,city,country,phone,email,invited,confirmed,code,notes\r\n";
    for (int i = 0; i < n; ++i)
        out += QStringLiteral(
                   "Dr.,Anna%1,\"Meyer, Jr.\",female,Hauptstraße %1,%2,Köln,DE,+49 (30) %1,a%1@example.org,yes,no,"
                   "R%1,\"a note\"\r\n")
                   .arg(i)
                   .arg(10000 + i)
                   .toUtf8();
    return out;
}

void Trigger(TOVMainWindow& window, const char* action)
{
    if (QAction* a = window.FindAction(QLatin1String(action)))
        a->trigger();
}

void BM_ImportCsv5000WithWindowsOpen(benchmark::State& state)
{
    QTemporaryDir home;
    ov::SetProgramFolder(QStringLiteral(OV_BIN_DIR));
    ov::SetUserDataFolder(home.filePath(QStringLiteral("Orvanel")));
    ov::SetDocumentsFolder(home.path());
    ov::ScriptedPromptService prompts;
    RunModuleStartup();
    RegisterProgramWindows();
    OpenProgramSettingsFiles();
    // The file the import command is given, as a user picks it.
    const QString csvFile = home.filePath(QStringLiteral("guests.csv"));
    {
        QFile f(csvFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(Csv(5000)) < 0) {
            state.SkipWithError("the CSV file could not be written");
            return;
        }
    }
    {
        TOVMainWindow window;
        window.setGeometry(100, 80, 1200, 800);
        window.show();
        // The ticket window is made on the way into ticketing and stays.
        Trigger(window, "TICKETING");
        Trigger(window, "TICKETING_EXIT_ACTION");
        Trigger(window, "GUEST_TREELIST2");
        int round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // A copy of its own each round: the event's lock stays with it.
            const QString event = home.filePath(QStringLiteral("sample%1.ove").arg(++round));
            QFile::copy(QStringLiteral(OV_SOURCE_DIR "/examples/sample_wedding.ove"), event);
            QFile::setPermissions(event, QFile::ReadOwner | QFile::WriteOwner);
            window.SetEModified(false);
            if (round == 1)
                window.FormShow(event);
            else
                window.Document().LoadEventFile(event, false);
            QApplication::processEvents();
            // Opening an event reads the import settings anew.
            TGenericDataSet* settings = ProgramState()->ImportData();
            settings->SetField(
                QStringLiteral("IMP_COLMAPPING"),
                QStringLiteral("TITLE,FIRSTNAME,SURNAME,GENDER,STREET,ZIP,CITY,COUNTRY,PHONE,EMAIL,INVITED,"
                               "CONFIRMED,EVENT_Anmeldecode,NOTES"));
            settings->SetField(QStringLiteral("IMP_IGNOREFIRST"), QStringLiteral("1"));
            settings->SetField(QStringLiteral("IMP_GROUPIMPORT"), QStringLiteral("0"));
            settings->SetField(QStringLiteral("IMP_UPDATEEXISTING"), QStringLiteral("0"));
            const int before = ProgramState()->EventData()->GuestList()->count();
            // The import dialog confirmed as it stands.
            prompts.queueDialog([](QDialog& d) {
                for (QAction* a : d.findChildren<QAction*>())
                    if (a->objectName() == QLatin1String("CLOSE_OK"))
                        a->trigger();
                return d.result();
            });
            state.ResumeTiming();
            prompts.queueFiles(QStringList{csvFile});
            Trigger(window, "IMPORTGUESTLIST_FILE");
            QApplication::processEvents();
            state.PauseTiming();
            const int added = ProgramState()->EventData()->GuestList()->count() - before;
            if (added != 5000) {
                std::string why = "not every guest came in: " + std::to_string(added) + " of 5000";
                if (!prompts.messages().isEmpty())
                    for (const auto& m : prompts.messages())
                        why += " / " + m.text.toStdString();
                state.SkipWithError(why.c_str());
                break;
            }
            state.ResumeTiming();
        }
        window.SetEModified(false);
        window.Document().Close();
    }
    ReleaseLanguageFiles();
    CloseProgramSettingsFiles();
}
BENCHMARK(BM_ImportCsv5000WithWindowsOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
