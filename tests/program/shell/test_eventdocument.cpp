// The event document's life cycle: every path that could lose work or leave
// a wrong lock behind, answered by scripted prompts.

#include "shellenv.h"

#include "event/eventfile.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/programstate.h"
#include "shell/eventlock.h"
#include "support/golden.h"
#include "support/hostileinput.h"
#include "support/prompts/scriptedprompts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool HasLock(const QString& file) { return QFileInfo::exists(file + QStringLiteral(".lock")); }

int ErrorBoxes(const ov::ScriptedPromptService& prompts)
{
    int n = 0;
    for (const ov::MessageRequest& m : prompts.messages())
        n += m.kind == ov::MessageKind::Error ? 1 : 0;
    return n;
}

} // namespace

TEST_F(ShellTest, FirstEventIsTheCommandLineFileEvenWithoutTemplate)
{
    Window();
    ProgramState()->SystemData()->SetField(QStringLiteral("SYS_NEWEVENTFILENAME"),
                                           QStringLiteral("no_such_template.ove"));
    const QString file = SampleCopy();
    Doc().OpenFirstEvent(file);
    ASSERT_EQ(Doc().ELoadedEventFileName(), file);
    EXPECT_EQ(Doc().Event()->PersonCount(), 115);
    EXPECT_FALSE(Doc().Modified());
    EXPECT_TRUE(HasLock(file));
    EXPECT_EQ(Doc().RecentFiles().value(0), file);
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Orvanel - wedding"));
}

TEST_F(ShellTest, FirstEventWithoutFileIsTheTemplateAndUnnamed)
{
    Doc().OpenFirstEvent(QString());
    EXPECT_TRUE(Doc().ELoadedEventFileName().isEmpty());
    EXPECT_FALSE(Doc().Modified());
    ASSERT_NE(Doc().Event(), nullptr);
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Orvanel - Untitled event"));
}

TEST_F(ShellTest, FirstEventIsTheTemplateWhenTheCommandLineFileIsNotOpened)
{
    // Someone else's lock on the file, and the user does not take it over:
    // the program starts as without a file, on the new-event template.
    const QString file = SampleCopy();
    ForeignLock(file);
    prompts.queueMessage(ov::mrNo);
    Doc().OpenFirstEvent(file);
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(Doc().ELoadedEventFileName().isEmpty());
    EXPECT_FALSE(Doc().Modified());
    ASSERT_NE(Doc().Event(), nullptr);
    EXPECT_EQ(Doc().Event()->PersonCount(), 0);
    EXPECT_GT(Doc().Event()->RoomList()->Count(), 0) << "the template's room";
    EXPECT_TRUE(ReadFile(file + ".lock").contains("someone"));
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Orvanel - Untitled event"));
}

TEST_F(ShellTest, CancelledOrFailedSaveAfterYesCancelsNewOpenAndClose)
{
    const QString other = SampleCopy(QStringLiteral("other.ove"));
    Doc().NewEvent();
    Modify();
    TEventDataset* before = Doc().Event();
    // Yes, save -> the save dialog is cancelled.
    prompts.queueMessage(ov::mrYes);
    prompts.queueFiles(std::nullopt);
    EXPECT_FALSE(Doc().NewEvent());
    prompts.queueMessage(ov::mrYes);
    prompts.queueFiles(std::nullopt);
    EXPECT_FALSE(Doc().OpenEventWithPrompt(other));
    prompts.queueMessage(ov::mrYes);
    prompts.queueFiles(std::nullopt);
    EXPECT_FALSE(Doc().CloseQuery());
    // Yes, save -> the file cannot be written (its folder is a file).
    WriteFile(QStringLiteral("blocker"), "x");
    prompts.queueMessage(ov::mrYes);
    prompts.queueFiles(QStringList{docsDir.filePath(QStringLiteral("blocker/new.ove"))});
    EXPECT_FALSE(Doc().OpenEventWithPrompt(other));
    EXPECT_EQ(ErrorBoxes(prompts), 1);
    EXPECT_EQ(Doc().Event(), before);
    EXPECT_TRUE(Doc().Modified());
    EXPECT_FALSE(HasLock(other));
    // Cancel stops, No goes on.
    prompts.queueMessage(ov::mrCancel);
    EXPECT_FALSE(Doc().CloseQuery());
    prompts.queueMessage(ov::mrNo);
    EXPECT_TRUE(Doc().OpenEventWithPrompt(other));
    EXPECT_EQ(Doc().Event()->PersonCount(), 115);
}

TEST_F(ShellTest, FailedSaveKeepsModifiedAndOldFile)
{
    const QString file = SampleCopy();
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    const QByteArray old = ReadFile(file);
    Modify();
    WriteFile(QStringLiteral("blocker"), "x");
    EXPECT_FALSE(Doc().SaveAsFile(docsDir.filePath(QStringLiteral("blocker/x.ove"))));
    EXPECT_TRUE(Doc().Modified());
    EXPECT_EQ(Doc().ELoadedEventFileName(), file);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_TRUE(HasLock(file));
    EXPECT_TRUE(Window().windowTitle().endsWith(QLatin1Char('*')));
    // A save that works clears the flag and keeps the old file as backup.
    EXPECT_TRUE(Doc().Save());
    EXPECT_FALSE(Doc().Modified());
    EXPECT_EQ(ReadFile(docsDir.filePath(QStringLiteral("wedding.ove.bak"))), old);
    EXPECT_FALSE(Window().windowTitle().endsWith(QLatin1Char('*')));
}

TEST_F(ShellTest, UnreadableFileLeavesPreviousEventAndNoStrayLock)
{
    const QString file = SampleCopy();
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    TEventDataset* before = Doc().Event();
    const QString broken = WriteFile(QStringLiteral("broken.ove"),
                                     "<?xml version=\"1.0\"?>\n<orvanel-event version=\"2.0\"><guests>");
    EXPECT_FALSE(Doc().OpenEventWithPrompt(broken));
    EXPECT_EQ(ErrorBoxes(prompts), 1);
    EXPECT_EQ(Doc().Event(), before);
    EXPECT_EQ(Doc().ELoadedEventFileName(), file);
    EXPECT_TRUE(HasLock(file));
    EXPECT_FALSE(HasLock(broken));
    // A missing file changes nothing either.
    EXPECT_FALSE(Doc().OpenEventWithPrompt(docsDir.filePath(QStringLiteral("missing.ove"))));
    EXPECT_TRUE(HasLock(file));
}

TEST_F(ShellTest, LocksAreComparedByUserMachineAndProcess)
{
    const QString a = SampleCopy(QStringLiteral("a.ove"));
    const QString b = SampleCopy(QStringLiteral("b.ove"));
    ASSERT_TRUE(Doc().OpenEventWithPrompt(a));

    // Someone else's lock, answered No: nothing changes.
    ForeignLock(b);
    prompts.queueMessage(ov::mrNo);
    EXPECT_FALSE(Doc().OpenEventWithPrompt(b));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains(QStringLiteral("someone")));
    EXPECT_EQ(Doc().ELoadedEventFileName(), a);
    EXPECT_TRUE(HasLock(a));
    EXPECT_TRUE(ReadFile(b + ".lock").contains("someone"));

    // This user on this machine, but another process: still someone else.
    const TEventLockInfo own = OwnEventLock();
    {
        QFile f(b + ".lock");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            QStringLiteral("[Lock]\nUser=%1\nSystemName=%2\nProcessId=999999\n").arg(own.user, own.machine).toUtf8());
    }
    TEventLockInfo info;
    EXPECT_TRUE(ReadEventLock(b, info));
    // Taken over with Yes: b is open and locked by us, a's lock is gone.
    prompts.queueMessage(ov::mrYes);
    EXPECT_TRUE(Doc().OpenEventWithPrompt(b));
    EXPECT_FALSE(HasLock(a));
    EXPECT_FALSE(ReadEventLock(b, info)); // ours: a leftover of this process, deleted
    EXPECT_FALSE(HasLock(b));

    // A lock of this very process left behind is taken silently.
    ASSERT_TRUE(WriteEventLock(a));
    prompts.clearRecord();
    EXPECT_TRUE(Doc().OpenEventWithPrompt(a));
    EXPECT_EQ(prompts.totalAsked(), 0);
    EXPECT_TRUE(HasLock(a));
    // Someone else's lock is never removed by us.
    ForeignLock(b);
    EXPECT_TRUE(RemoveEventLock(b));
    EXPECT_TRUE(HasLock(b));
    EXPECT_FALSE(WriteEventLock(b));
}

TEST_F(ShellTest, SaveAsChecksTheTargetsLockAndRewritesOwnLock)
{
    const QString file = SampleCopy();
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    const QString target = SampleCopy(QStringLiteral("target.ove"));
    const QByteArray targetBefore = ReadFile(target);
    ForeignLock(target);
    prompts.queueMessage(ov::mrNo);
    EXPECT_FALSE(Doc().SaveAsFile(target));
    EXPECT_EQ(ReadFile(target), targetBefore);
    EXPECT_EQ(Doc().ELoadedEventFileName(), file);

    // Onto the loaded file: backup of the old content, the lock stays ours.
    const QByteArray old = ReadFile(file);
    EXPECT_TRUE(Doc().SaveAsFile(file));
    EXPECT_EQ(ReadFile(docsDir.filePath(QStringLiteral("wedding.ove.bak"))), old);
    EXPECT_TRUE(HasLock(file));
    EXPECT_EQ(Doc().RecentFiles().value(0), file);
}

// A second program took the event over ("Yes" to its lock question) and
// saved its own guests: this program's next save must not overwrite them.
// It says so and offers Save as; the file stays as the other one left it.
TEST_F(ShellTest, SavingAnEventAnotherProgramTookOverOffersSaveAs)
{
    const QString file = SampleCopy();
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    Modify();
    // The other program: takes the lock over and saves.
    QFile::remove(file + QStringLiteral(".lock"));
    ForeignLock(file, QStringLiteral("4711"));
    WriteFile(QStringLiteral("wedding.ove"), ReadFile(file).replace("</guests>", "<!-- theirs --></guests>"));
    const QByteArray theirs = ReadFile(file);

    // No: nothing is written, the event stays modified.
    prompts.queueMessage(ov::mrNo);
    EXPECT_FALSE(Doc().Save());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].caption, QStringLiteral("Event taken over"));
    EXPECT_TRUE(prompts.messages()[0].text.contains(QStringLiteral("someone")))
        << prompts.messages()[0].text.toStdString();
    EXPECT_EQ(ReadFile(file), theirs);
    EXPECT_TRUE(Doc().Modified());
    // Asking to save before closing asks the same.
    prompts.queueMessage(ov::mrYes); // save the changes
    prompts.queueMessage(ov::mrNo);  // not under another name
    EXPECT_FALSE(Doc().CloseQuery());
    EXPECT_EQ(ReadFile(file), theirs);

    // Yes: Save as, under another name; the other program keeps its lock.
    const QString mine = docsDir.filePath(QStringLiteral("mine.ove"));
    prompts.clearRecord();
    prompts.queueMessage(ov::mrYes);
    prompts.queueFiles(QStringList{mine});
    EXPECT_TRUE(Doc().Save());
    EXPECT_EQ(ReadFile(file), theirs);
    EXPECT_TRUE(ReadFile(file + ".lock").contains("someone"));
    EXPECT_EQ(Doc().ELoadedEventFileName(), mine);
    EXPECT_TRUE(HasLock(mine));
    EXPECT_FALSE(Doc().Modified());
    // Saving there again asks nothing.
    Modify();
    prompts.clearRecord();
    EXPECT_TRUE(Doc().Save());
    EXPECT_EQ(prompts.totalAsked(), 0);
}

// The lock vanished (the other program took it over and closed): the save
// says so too, and Save as onto the same file is the user's explicit choice.
TEST_F(ShellTest, SavingAfterTheLockVanishedAsksFirst)
{
    const QString file = SampleCopy();
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    Modify();
    QFile::remove(file + QStringLiteral(".lock"));
    const QByteArray before = ReadFile(file);
    prompts.queueMessage(ov::mrYes);
    prompts.queueFiles(QStringList{file});
    EXPECT_TRUE(Doc().Save());
    ASSERT_GE(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].caption, QStringLiteral("Event lock gone"));
    EXPECT_EQ(ReadFile(docsDir.filePath(QStringLiteral("wedding.ove.bak"))), before);
    EXPECT_TRUE(HasLock(file));
    // Taken over while Save as targets the loaded file: its lock question.
    Modify();
    QFile::remove(file + QStringLiteral(".lock"));
    ForeignLock(file);
    prompts.clearRecord();
    prompts.queueMessage(ov::mrYes); // save under another name
    prompts.queueFiles(QStringList{file});
    prompts.queueMessage(ov::mrNo); // do not take the lock over
    EXPECT_FALSE(Doc().Save());
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_EQ(prompts.messages()[1].caption, QStringLiteral("Event in use"));
    EXPECT_TRUE(Doc().Modified());
}

// A pipe where the lock file should be never blocks opening or saving: a
// lock is read only when it is a regular file.
TEST_F(ShellTest, ALockThatIsAPipeDoesNotHangTheOpen)
{
    const QString file = SampleCopy();
    const QString lock = file + QStringLiteral(".lock");
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    // An open that waits on a pipe would wait for ever: a safety alarm that
    // only guards against that hang (minutes, far beyond any open on a loaded
    // machine) interrupts it, and every second after, so that the fault
    // fails the test instead of hanging it.
    const QString dropped = docsDir.filePath(QStringLiteral("pipe.ove"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dropped).constData(), 0600), 0);
    static volatile sig_atomic_t interrupted = 0;
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = [](int) {
        interrupted = 1;
        alarm(1);
    };
    struct sigaction before {};
    sigaction(SIGALRM, &action, &before);
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        alarm(0);
        sigaction(SIGALRM, &before, nullptr);
    });
    alarm(300);
    // A pipe dropped on the window is no event file.
    EXPECT_FALSE(Doc().DropFiles(QStringList{dropped}));
    TEventLockInfo info;
    EXPECT_TRUE(ReadEventLock(file, info)); // in use by nobody we know
    EXPECT_FALSE(EventLockIsOurs(file, info));
    EXPECT_FALSE(WriteEventLock(file));
    prompts.queueMessage(ov::mrNo);
    EXPECT_FALSE(Doc().OpenEventWithPrompt(file));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains(QStringLiteral("in use by unknown on unknown since ")))
        << prompts.messages()[0].text.toStdString();
    prompts.queueMessage(ov::mrYes); // take it over: the pipe goes
    EXPECT_TRUE(Doc().OpenEventWithPrompt(file));
    EXPECT_EQ(interrupted, 0) << "reading the lock waited on the pipe";
    EXPECT_TRUE(QFileInfo(lock).isFile());
    EXPECT_EQ(Doc().Event()->PersonCount(), 115);
}

// An event file of a few hundred kilobytes whose entities would expand to
// gigabytes is refused at once, with its name, the line and the reason in
// the user's language; the open event stays.
TEST_F(ShellTest, AnEventFileThatWouldExpandToGigabytesIsRefused)
{
    // A bomb of about `kilobytes` kilobytes.
    const auto bomb = [](int kilobytes) {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE orvanel-event [\n<!ENTITY x \"" +
            QByteArray(4000, 'x') + "\">\n]>\n<orvanel-event version=\"2.0\">\n<guests>\n";
        for (int i = 0; text.size() < kilobytes * 1024; ++i)
            text += "<guest key=\"" + QByteArray::number(i + 1) +
                "\"><guest-data><SURNAME>&x;</SURNAME><CITY>&x;</CITY></guest-data></guest>\n";
        return text + "</guests>\n</orvanel-event>\n";
    };
    const QString file = SampleCopy();
    const QString hostile = WriteFile(QStringLiteral("bomb.ove"), bomb(304));
    for (const char* lang : {"EN", "DE"}) {
        SCOPED_TRACE(lang);
        window.reset();
        prompts.clearRecord();
        Window();
        SwitchLanguage(QString::fromLatin1(lang));
        ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
        EXPECT_FALSE(Doc().OpenEventWithPrompt(hostile));
        ASSERT_EQ(ErrorBoxes(prompts), 1);
        const QString text = prompts.messages().last().text;
        EXPECT_TRUE(text.contains(hostile)) << text.toStdString();
        const bool german = lang[0] == 'D';
        EXPECT_TRUE(text.contains(QRegularExpression(german ? "Zeile \\d+, Spalte \\d+" : "line \\d+, column \\d+")))
            << text.toStdString();
        EXPECT_TRUE(
            text.contains(german ? QString::fromUtf8("Entitäten ergeben mehr als") : "entities expand to more than"))
            << text.toStdString();
        EXPECT_EQ(Doc().ELoadedEventFileName(), file);
        EXPECT_EQ(Doc().Event()->PersonCount(), 115);
        EXPECT_FALSE(HasLock(hostile));
        Doc().Close();
    }
    // Twice the bomb takes at most about twice the time to refuse: the
    // expansion is stopped at its bound, not carried out.
    const double growth = ovtest::DoublingGrowth(
        [&](int kilobytes) {
            const QString bigger = WriteFile(QStringLiteral("bomb.ove"), bomb(kilobytes));
            EXPECT_FALSE(Doc().OpenEventWithPrompt(bigger));
        },
        304);
    EXPECT_LT(growth, ovtest::kLinearGrowth);
    EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
}

TEST_F(ShellTest, RecentFilesMoveToTheFront)
{
    TUTF8IniFile* user = UserSettingsFile();
    const QStringList start{"a", "b", "c", "d", "e"};
    for (int i = 0; i < start.size(); ++i)
        user->WriteString(QStringLiteral("Recent Files"), QStringLiteral("Recent%1").arg(i), start[i]);
    Doc().AddToRecentFiles(QStringLiteral("E"));
    EXPECT_EQ(Doc().RecentFiles(), (QStringList{"E", "a", "b", "c"}));
    Doc().AddToRecentFiles(QStringLiteral("f"));
    EXPECT_EQ(Doc().RecentFiles(), (QStringList{"f", "E", "a", "b"}));
    // A recent entry whose file is gone: nothing loaded, the entry still moves up.
    EXPECT_FALSE(Doc().OpenRecentFile(QStringLiteral("b")));
    EXPECT_EQ(Doc().RecentFiles(), (QStringList{"b", "f", "E", "a"}));
}

TEST_F(ShellTest, AutoSaveCopiesRotateAndAreMatchedLiterally)
{
    Window();
    TGenericDataSet* sys = ProgramState()->SystemData();
    sys->SetField(QStringLiteral("SYS_AUTOSAVELOCATION"), QStringLiteral("static"));
    QDir(docsDir.path()).mkdir(QStringLiteral("auto"));
    const QString folder = docsDir.filePath(QStringLiteral("auto"));
    sys->SetField(QStringLiteral("SYS_AUTOSAVEPATH"), folder);
    sys->SetField(QStringLiteral("SYS_AUTOSAVECOPIES"), QStringLiteral("2"));
    const QString file = SampleCopy(QStringLiteral("pa?ty.ove"));
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    EXPECT_EQ(Doc().NextAutoSaveFileName(), folder + QStringLiteral("/pa?ty-1.ove"));

    auto touch = [&](const QString& name, int secondsAgo) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
    };
    touch(QStringLiteral("pa?ty-1.ove"), 100);
    touch(QStringLiteral("pa?ty-2.ove"), 200);
    EXPECT_EQ(QFileInfo(Doc().NextAutoSaveFileName()).fileName(), QStringLiteral("pa?ty-2.ove"));
    touch(QStringLiteral("pa?ty-2.ove"), 10);
    EXPECT_EQ(QFileInfo(Doc().NextAutoSaveFileName()).fileName(), QStringLiteral("pa?ty-1.ove"));
    // A newer copy of another event that a pattern would match is not ours.
    touch(QStringLiteral("party-1.ove"), 1);
    EXPECT_EQ(QFileInfo(Doc().NextAutoSaveFileName()).fileName(), QStringLiteral("pa?ty-1.ove"));

    // Only a modified event with changes since the last copy is written.
    EXPECT_TRUE(Doc().DoAutoSave());
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/pa?ty-1.ove")), QByteArray());
    Modify();
    EXPECT_TRUE(Doc().DoAutoSave());
    EXPECT_TRUE(ReadFile(folder + QStringLiteral("/pa?ty-1.ove")).contains("<orvanel-event "));
    EXPECT_FALSE(Doc().Event()->AutoSaveModified());
    EXPECT_TRUE(Doc().Modified());
    // The copies of a private event (the sample copy is 0600) are private too.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/pa?ty-1.ove")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ShellTest, AutoSaveFolderAndTimerSettings)
{
    EXPECT_EQ(TEventDocument::AutoSaveFolderName(QStringLiteral("Sicherungen")), QStringLiteral("Sicherungen"));
    for (const char* bad : {"../../etc", "a/b", "..", ".", "", "  "})
        EXPECT_EQ(TEventDocument::AutoSaveFolderName(QString::fromLatin1(bad)), QStringLiteral("Orvanel Auto-Save"))
            << bad;
    const QString file = SampleCopy();
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    EXPECT_EQ(Doc().AutoSaveFolder(), docsDir.filePath(QStringLiteral("Orvanel Auto-Save")));

    TGenericDataSet* sys = ProgramState()->SystemData();
    struct Case {
        const char* on;
        const char* minutes;
        int interval; // 0: timer off
    } cases[] = {{"1", "2", 120000}, {"1", "x", 0}, {"1", "-3", 0}, {"1", "0", 0}, {"0", "2", 0}};
    for (const Case& c : cases) {
        sys->SetField(QStringLiteral("SYS_AUTOSAVE"), QString::fromLatin1(c.on));
        sys->SetField(QStringLiteral("SYS_AUTOSAVEINTERVAL"), QString::fromLatin1(c.minutes));
        Doc().RestartAutoSaveTimer();
        EXPECT_EQ(Doc().AutoSaveTimerActive(), c.interval != 0) << c.on << " " << c.minutes;
        if (c.interval) {
            EXPECT_EQ(Doc().AutoSaveInterval(), c.interval);
        }
    }
}

TEST_F(ShellTest, OnlyOneDroppedEventFileOpens)
{
    const QString good = SampleCopy(QStringLiteral("drop.OVE"));
    const QString other = WriteFile(QStringLiteral("notes.txt"), "<orvanel-event version=\"2.0\">");
    const QString fake = WriteFile(QStringLiteral("fake.ove"), "<?xml version=\"1.0\"?><something/>");
    EXPECT_FALSE(Doc().DropFiles({good, good}));
    EXPECT_FALSE(Doc().DropFiles({other}));
    EXPECT_FALSE(Doc().DropFiles({fake}));
    EXPECT_TRUE(Doc().ELoadedEventFileName().isEmpty());
    EXPECT_TRUE(Doc().DropFiles({good}));
    EXPECT_EQ(Doc().ELoadedEventFileName(), good);
}

TEST_F(ShellTest, NewEventReleasesTheLockAndClearsTheName)
{
    const QString file = SampleCopy();
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    EXPECT_TRUE(Doc().NewEvent());
    EXPECT_FALSE(HasLock(file));
    EXPECT_TRUE(Doc().ELoadedEventFileName().isEmpty());
    EXPECT_EQ(Doc().Event()->PersonCount(), 0);
    EXPECT_FALSE(Doc().Modified());
    // Closing removes the lock of the loaded file.
    ASSERT_TRUE(Doc().OpenEventWithPrompt(file));
    Doc().Close();
    EXPECT_FALSE(HasLock(file));
}

// The shipped new-event templates: an empty event with the program's roles
// and one empty room. OV_UPDATE_GOLDEN=1 writes them anew.
TEST_F(ShellTest, NewEventTemplatesHoldTheRolesAndOneRoom)
{
    for (const char* lang : {"DE", "EN"}) {
        const QString shipped = QStringLiteral(OV_SOURCE_DIR "/config/templates/default_event_%1.ove").arg(lang);
        if (ovtest::UpdatingGoldenFiles()) {
            window.reset();
            Window();
            ProgramState()->SystemData()->SetField(QStringLiteral("SYS_NEWEVENTFILENAME"), QStringLiteral("none.ove"));
            ASSERT_TRUE(Doc().NewEvent());
            Doc().Event()->RoomList()->AddRoom(QString::fromLatin1(lang[0] == 'D' ? "Saal" : "Hall"));
            QDir().mkpath(QFileInfo(shipped).absolutePath());
            SaveEventFile(Doc().Event(), shipped);
            QFile::remove(shipped + QStringLiteral(".bak"));
            continue; // the build copies them into the program folder
        }
        window.reset();
        Window();
        SwitchLanguage(QString::fromLatin1(lang));
        ASSERT_EQ(QFileInfo(Doc().TemplateFileName()).fileName(), QStringLiteral("default_event_%1.ove").arg(lang));
        ASSERT_TRUE(Doc().NewEvent());
        EXPECT_EQ(Doc().Event()->RoomList()->Count(), 1);
        EXPECT_EQ(Doc().Event()->PersonCount(), 0);
        EXPECT_TRUE(Doc().ELoadedEventFileName().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Doc().TemplateFileName() + QStringLiteral(".lock")));
        ASSERT_NE(ProgramState()->RoleConfig(), nullptr);
        EXPECT_NE(ProgramState()->RoleConfig()->FindRoleByID(0), nullptr);
    }
}

TEST_F(ShellTest, PersonListReplacesTheGuestsOnlyWhenItCanBeRead)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    TEventDataset* event = ProgramState()->EventData();
    ASSERT_GT(event->SeatedCount(), 0);
    const int persons = event->PersonCount();

    // A file that cannot be read keeps every guest and leaves the event as it was.
    EXPECT_FALSE(w.PersonImport().LoadPersonList(docsDir.filePath("missing.ova")));
    EXPECT_EQ(event->PersonCount(), persons);
    EXPECT_FALSE(Doc().Modified());
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().value(0).text.contains("missing.ova"));

    // Nor does one that its checks refuse: a value past the longest one.
    prompts.clearRecord();
    const QString refused = WriteFile("refused.ova", "Anna Berg\n" + QByteArray(20000, 'x') + "\n");
    EXPECT_FALSE(w.PersonImport().LoadPersonList(refused));
    EXPECT_EQ(event->PersonCount(), persons);
    EXPECT_FALSE(Doc().Modified());
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().value(0).text.contains("refused.ova"));

    const QString file = WriteFile("friends.ova", "Anna Berg\n\nCarl Dorn\r\nEva Fink\n");
    EXPECT_TRUE(w.PersonImport().LoadPersonList(file));
    EXPECT_EQ(event->PersonCount(), 3);
    EXPECT_EQ(event->SeatedCount(), 0) << "the seats let their guests go";
    EXPECT_TRUE(Doc().Modified()) << "closing now asks to save";
    EXPECT_TRUE(w.windowTitle().endsWith('*'));
    w.SetEModified(false);
}

// A file that cannot be opened is named, with what it is, before anything
// else is asked: the open event stays as it was, modified or not, with its
// lock. Only a file that can be opened asks to save the changes first.
TEST_F(ProgramTest, AFileThatCannotBeOpenedIsRefusedBeforeTheSaveQuestion)
{
    TOVMainWindow& w = OvWithSample();
    const QString open = w.Document().ELoadedEventFileName();
    TEventDataset* event = ProgramState()->EventData();
    Modify();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool eventFile; // an event file cut off, not some other file
    } cases[] = {
        {"seating.ove", "Anna next to Ben\nCarl opposite\n", false},
        {"objects.ove", "<?xml version=\"1.0\"?>\n<ov-objects>\n</ov-objects>\n", false},
        {"picture.ove", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20), false},
        {"cut.ove", "<?xml version=\"1.0\"?>\n<orvanel-event version=\"2.0\"><guests>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteFile(QLatin1String(c.name), c.bytes);
        prompts.clearRecord();
        prompts.queueFiles(QStringList{file});
        ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("LOADEVENT")));
        ASSERT_EQ(prompts.messages().size(), 1) << "no question before the file is known to open";
        const ov::MessageRequest& m = prompts.messages().front();
        EXPECT_EQ(m.kind, ov::MessageKind::Error);
        EXPECT_TRUE(m.text.contains(file)) << m.text.toStdString();
        EXPECT_EQ(m.text.contains(QLatin1String("is not an Orvanel event file")), !c.eventFile) << m.text.toStdString();
        EXPECT_EQ(ProgramState()->EventData(), event);
        EXPECT_EQ(w.Document().ELoadedEventFileName(), open);
        EXPECT_TRUE(w.Document().Modified());
        EXPECT_TRUE(HasLock(open));
        EXPECT_FALSE(HasLock(file));
    }
    // An event file: the changes are asked about, then it opens.
    const QString other = SampleCopy(QStringLiteral("other.ove"));
    prompts.clearRecord();
    prompts.queueFiles(QStringList{other});
    prompts.queueMessage(ov::mrNo);
    ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("LOADEVENT")));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().front().kind, ov::MessageKind::Confirmation);
    EXPECT_EQ(w.Document().ELoadedEventFileName(), other);
    EXPECT_FALSE(w.Document().Modified());
    EXPECT_FALSE(HasLock(open));
}

// A second ov started on an event that another program holds: while it
// asks whether to take the lock over, its window is titled as the program,
// and after the user says No it stands on the new-event template with
// nothing to save.
TEST_F(ProgramTest, ASecondProgramAskingAboutTheLockIsTitledAsTheProgramAndHasNothingToSave)
{
    class TitleAtQuestion : public ov::ScriptedPromptService {
    public:
        ov::MessageAnswer message(const ov::MessageRequest& request) override
        {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<TOVMainWindow*>(top))
                    titles << main->windowTitle();
            return ov::ScriptedPromptService::message(request);
        }
        QStringList titles;
    };
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        window.reset();
        UseLanguage(QLatin1String(language));
        const QString file = SampleCopy();
        ForeignLock(file);
        TitleAtQuestion asked;
        asked.queueMessage(ov::mrNo);
        TOVMainWindow& w = Ov(file);
        ASSERT_EQ(asked.titles.size(), 1);
        EXPECT_EQ(asked.titles.front(), w.windowTitle());
        EXPECT_TRUE(w.windowTitle().startsWith(QLatin1String("Orvanel - "))) << w.windowTitle().toStdString();
        EXPECT_FALSE(w.windowTitle().contains(QLatin1String("Budget"))) << w.windowTitle().toStdString();
        EXPECT_TRUE(w.Document().ELoadedEventFileName().isEmpty());
        QAction* save = MenuEntry(QStringLiteral("SAVEEVENT"));
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->isEnabled());
        EXPECT_FALSE(w.windowTitle().endsWith(u'*'));
        // Refused again from the open dialog: still nothing to save.
        asked.queueFiles(QStringList{file});
        asked.queueMessage(ov::mrNo);
        ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("LOADEVENT")));
        EXPECT_FALSE(MenuEntry(QStringLiteral("SAVEEVENT"))->isEnabled());
        EXPECT_TRUE(ReadFile(file + ".lock").contains("someone"));
    }
}
