// Importing 5,000 guests from a CSV file of 14 columns into the sample
// event, as a user does it: the main window built as ov builds it, with its
// guest list, a second guest list and the ticket window open; the text
// decoded, split into records, checked and handed to the guest list in
// portions under the progress bar, and every window brought up to date.
// Must stay under one second.
//
// Importing 5,000 rows of an SQLite table through the database explorer
// into an event of 5,000 guests, with the same windows open: the table
// opened, its rows selected and imported under the progress bar, every
// window brought up to date. Must stay under one second.

#include "common/benchmain.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "exchange/datasources.h"
#include "exchange/dbexplorer.h"
#include "exchange/exchangecommands.h"
#include "exchange/exchangedialogs.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "foundation/startup.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "shell/eventdocument.h"
#include "shell/mainwindow.h"
#include "shell/programwindows.h"
#include "shell/workflow.h"
#include "support/prompts/scriptedprompts.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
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

// The CSV file's guests imported through File, Import: the import dialog
// confirmed as it stands. The number of guests that came in.
int ImportCsv(TOVMainWindow& window, ov::ScriptedPromptService& prompts, const QString& csvFile)
{
    TGenericDataSet* settings = ProgramState()->ImportData();
    settings->SetField(QStringLiteral("IMP_COLMAPPING"),
                       QStringLiteral("TITLE,FIRSTNAME,SURNAME,GENDER,STREET,ZIP,CITY,COUNTRY,PHONE,EMAIL,INVITED,"
                                      "CONFIRMED,EVENT_Anmeldecode,NOTES"));
    settings->SetField(QStringLiteral("IMP_IGNOREFIRST"), QStringLiteral("1"));
    settings->SetField(QStringLiteral("IMP_GROUPIMPORT"), QStringLiteral("0"));
    settings->SetField(QStringLiteral("IMP_UPDATEEXISTING"), QStringLiteral("0"));
    const int before = ProgramState()->EventData()->GuestList()->count();
    prompts.queueDialog([](QDialog& d) {
        for (QAction* a : d.findChildren<QAction*>())
            if (a->objectName() == QLatin1String("CLOSE_OK"))
                a->trigger();
        return d.result();
    });
    prompts.queueFiles(QStringList{csvFile});
    Trigger(window, "IMPORTGUESTLIST_FILE");
    QApplication::processEvents();
    return ProgramState()->EventData()->GuestList()->count() - before;
}

// The program as a user starts it, in a home folder of its own.
struct TProgramHome {
    QTemporaryDir home;
    ov::ScriptedPromptService prompts;
    TProgramHome()
    {
        ov::SetProgramFolder(QStringLiteral(OV_BIN_DIR));
        ov::SetUserDataFolder(home.filePath(QStringLiteral("Orvanel")));
        ov::SetDocumentsFolder(home.path());
        RunModuleStartup();
        RegisterProgramWindows();
        OpenProgramSettingsFiles();
    }
    ~TProgramHome()
    {
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
    }
    // A copy of the sample of its own: the event's lock stays with it.
    QString SampleCopy(int round)
    {
        const QString event = home.filePath(QStringLiteral("sample%1.ove").arg(round));
        QFile::copy(QStringLiteral(OV_SOURCE_DIR "/examples/sample_wedding.ove"), event);
        QFile::setPermissions(event, QFile::ReadOwner | QFile::WriteOwner);
        return event;
    }
    bool WriteCsv(const QString& file, int guests)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(Csv(guests)) >= 0;
    }
};

void BM_ImportCsv5000WithWindowsOpen(benchmark::State& state)
{
    TProgramHome program;
    ov::ScriptedPromptService& prompts = program.prompts;
    // The file the import command is given, as a user picks it.
    const QString csvFile = program.home.filePath(QStringLiteral("guests.csv"));
    if (!program.WriteCsv(csvFile, 5000)) {
        state.SkipWithError("the CSV file could not be written");
        return;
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
            const QString event = program.SampleCopy(++round);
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
}
BENCHMARK(BM_ImportCsv5000WithWindowsOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// An SQLite file with the table "people" of `rows` guests whose names the
// event does not have.
bool WriteGuestTable(const QString& file, int rows)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchfill"));
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("CREATE TABLE people (first text, last text, town text, mail text)"));
        db.transaction();
        for (int i = 0; ok && i < rows; ++i)
            ok = q.exec(
                QStringLiteral("INSERT INTO people VALUES ('Row%1', 'Imported', 'Bonn', 'r%1@example.org')").arg(i));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchfill"));
    return ok;
}

void BM_ImportDBRows5000IntoAnEventOf5000WithWindowsOpen(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    TProgramHome program;
    const QString csvFile = program.home.filePath(QStringLiteral("guests.csv"));
    const QString table = program.home.filePath(QStringLiteral("guests.sqlite"));
    if (!program.WriteCsv(csvFile, 5000) || !WriteGuestTable(table, rows)) {
        state.SkipWithError("the guest files could not be written");
        return;
    }
    // The source as a user's earlier run left it, with the table mapped.
    {
        QFile ini(UserConfigFilePath(QStringLiteral("dbconfig.ini")));
        if (!ini.open(QIODevice::WriteOnly) ||
            ini.write(QStringLiteral("[Data Sources]\nGuests=QSQLITE:%1\n[Guests]\n"
                                     "FieldMap.people=FIRSTNAME=first,SURNAME=last,CITY=town,EMAIL=mail\n")
                          .arg(table)
                          .toUtf8()) < 0) {
            state.SkipWithError("dbconfig.ini could not be written");
            return;
        }
    }
    {
        TOVMainWindow window;
        window.setGeometry(100, 80, 1200, 800);
        window.show();
        Trigger(window, "TICKETING");
        Trigger(window, "TICKETING_EXIT_ACTION");
        Trigger(window, "GUEST_TREELIST2");
        window.FormShow(program.SampleCopy(0));
        Trigger(window, "WINDOW_DATABASE");
        QApplication::processEvents();
        auto* explorer = dynamic_cast<ovexchange::TFormDBExplorer*>(window.ToolWindow(ovwin::DBExplorer));
        ovexchange::TOVDatabase* source = ovexchange::DBManager()
            ? ovexchange::DBManager()->FindByName(QStringLiteral("Guests"))
            : nullptr;
        if (!explorer || !source) {
            state.SkipWithError("the explorer or its source is missing");
            return;
        }
        int round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const QString event = program.SampleCopy(++round);
            window.SetEModified(false);
            window.Document().LoadEventFile(event, false);
            QApplication::processEvents();
            const int guests = ImportCsv(window, program.prompts, csvFile);
            const int before = ProgramState()->EventData()->GuestList()->count();
            if (guests != 5000) {
                state.SkipWithError("the event's 5,000 guests did not come in");
                break;
            }
            (void)source->Tables();
            explorer->UpdateDatabaseTree(source);
            explorer->SelectNode(source, QStringLiteral("people"));
            state.ResumeTiming();
            explorer->OpenSelected();
            explorer->ResultList->selectAll();
            explorer->Action(QStringLiteral("DBRESULTS_IMPORT"))->trigger();
            QApplication::processEvents();
            state.PauseTiming();
            const int added = ProgramState()->EventData()->GuestList()->count() - before;
            if (added != rows) {
                const std::string why = "not every row came in: " + std::to_string(added) + " of " +
                    std::to_string(rows);
                state.SkipWithError(why.c_str());
                break;
            }
            state.ResumeTiming();
        }
        window.SetEModified(false);
        window.Document().Close();
    }
}
BENCHMARK(BM_ImportDBRows5000IntoAnEventOf5000WithWindowsOpen)->Unit(benchmark::kMillisecond)->Arg(5000)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
