// Saving and opening events in the program as ov builds it: a backup that
// cannot be kept does not stop a save, a failed save says so in the user's
// language, and a lock whose program no longer runs is named as such.

#include "program/shell/shellenv.h"

#include "event/eventdata.h"
#include "foundation/ovuil.h"
#include "support/prompts/scriptedprompts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <functional>

#include <sched.h>
#include <sys/mount.h>

namespace {

class SavingAndLocks : public ProgramTest {
protected:
    static QString PromptText(const char* key) { return LocalizedText("PROMPT_TEXTS", QLatin1String(key), QString()); }
    static QString PromptCaption(const char* key)
    {
        return LocalizedText("PROMPT_CAPTIONS", QLatin1String(key), QString());
    }
    // The process id of a program of this machine that has ended.
    static QString EndedProcess()
    {
        QProcess p;
        p.start(QStringLiteral("true"), QStringList());
        EXPECT_TRUE(p.waitForStarted());
        const qint64 pid = p.processId();
        EXPECT_TRUE(p.waitForFinished());
        return QString::number(pid);
    }
    static void Lock(const QString& eventFile, const QString& machine, const QString& pid)
    {
        QFile f(eventFile + QStringLiteral(".lock"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Lock]\nUser=someone\nSystemName=%1\nProcessId=%2\n").arg(machine, pid).toUtf8());
    }
};

// A folder standing under the backup's name: the event is saved all the
// same, and the user is told that no backup was kept.
TEST_F(SavingAndLocks, AFolderInTheBackupsPlaceDoesNotStopTheSave)
{
    const QString backup = docsDir.filePath(QStringLiteral("wedding.ove.bak"));
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/inside")));
    OvWithSample();
    ASSERT_TRUE(ChooseMenuEntry("ADDROOM"));
    ASSERT_TRUE(Doc().Modified());
    prompts.clearRecord();
    ASSERT_TRUE(ChooseMenuEntry("SAVEEVENT"));
    EXPECT_FALSE(Doc().Modified()) << "saved";
    EXPECT_TRUE(QString::fromUtf8(ReadFile(Doc().ELoadedEventFileName())).contains(QStringLiteral("New Room")));
    ASSERT_EQ(prompts.messages().size(), 1);
    const ov::MessageRequest& told = prompts.messages().first();
    EXPECT_EQ(told.caption, PromptCaption("EVENT_BACKUP_NOT_KEPT"));
    EXPECT_TRUE(told.text.contains(backup)) << told.text.toStdString();
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("/inside")).isDir()) << "the folder is left alone";
}

// A save that fails says what failed in the user's language before the
// system's reason; the event stays modified.
TEST_F(SavingAndLocks, AFailedSaveIsToldInTheUsersLanguage)
{
    UseLanguage(QStringLiteral("DE"));
    OvWithSample();
    ASSERT_TRUE(ChooseMenuEntry("ADDROOM"));
    const QString target = docsDir.filePath(QStringLiteral("no such folder/fest.ove"));
    prompts.clearRecord();
    prompts.queueFiles(QStringList{target});
    ASSERT_TRUE(ChooseMenuEntry("SAVEEVENTAS"));
    EXPECT_TRUE(Doc().Modified());
    ASSERT_EQ(prompts.messages().size(), 1);
    const ov::MessageRequest& told = prompts.messages().first();
    EXPECT_EQ(told.kind, ov::MessageKind::Error);
    EXPECT_EQ(told.caption, QStringLiteral("Veranstaltung speichern"));
    EXPECT_TRUE(told.text.startsWith(QStringLiteral("Die Veranstaltung konnte nicht als ") + target))
        << told.text.toStdString();
}

// A save onto a read-only disk or a full one names the cause in the user's
// language too, not only the lead-in (the system names it in its own).
TEST_F(SavingAndLocks, AReadOnlyOrFullDiskIsNamedInTheUsersLanguage)
{
    UseLanguage(QStringLiteral("DE"));
    OvWithSample();
    ASSERT_TRUE(ChooseMenuEntry("ADDROOM"));
    const QString disk = docsDir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // Disks of this test's own, seen by nothing else.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace here";
    const struct {
        const char* name;
        unsigned long flags;
        const char* options;
        const char* cause;
    } cases[] = {
        {"read-only", MS_RDONLY, "size=1m", "Der Datenträger ist schreibgeschützt: er kann nur gelesen werden."},
        {"full", 0, "size=16k", "Auf dem Datenträger ist kein Platz mehr frei."},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", c.flags, c.options), 0) << c.name;
        const QString target = disk + QStringLiteral("/fest.ove");
        prompts.clearRecord();
        prompts.queueFiles(QStringList{target});
        EXPECT_TRUE(ChooseMenuEntry("SAVEEVENTAS")) << c.name;
        EXPECT_TRUE(Doc().Modified()) << c.name;
        ASSERT_EQ(prompts.messages().size(), 1) << c.name;
        const QString text = prompts.messages().first().text;
        EXPECT_TRUE(text.endsWith(target + QStringLiteral(": ") + QString::fromUtf8(c.cause))) << text.toStdString();
        ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    }
}

// Opening an event locked on this machine: by a program that no longer
// runs, the question says so (and offers to take the lock over first); by
// a program that runs, it is the usual question.
TEST_F(SavingAndLocks, ALockOfAProgramThatNoLongerRunsIsNamedSo)
{
    OvWithSample();
    const QString here = QSysInfo::machineHostName();
    const struct {
        QString pid;
        const char* key;
        int defaultButton;
    } cases[] = {{EndedProcess(), "REMOVEFILELOCK_STALE", 0}, {QStringLiteral("1"), "REMOVEFILELOCK", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString other = SampleCopy(QStringLiteral("locked.ove"));
        Lock(other, here, c.pid);
        prompts.clearRecord();
        prompts.queueFiles(QStringList{other});
        prompts.queueMessage(ov::mrNo);
        ChooseMenuEntry("LOADEVENT");
        ASSERT_EQ(prompts.messages().size(), 1);
        const ov::MessageRequest& asked = prompts.messages().first();
        EXPECT_EQ(asked.caption, PromptCaption(c.key));
        EXPECT_EQ(asked.defaultButton, c.defaultButton);
        if (c.defaultButton == 0) {
            EXPECT_TRUE(asked.text.contains(c.pid)) << asked.text.toStdString();
        }
        EXPECT_NE(Doc().ELoadedEventFileName(), QFileInfo(other).absoluteFilePath()) << "No leaves it closed";
        QFile::remove(other + QStringLiteral(".lock"));
    }
    EXPECT_FALSE(PromptText("REMOVEFILELOCK_STALE").isEmpty());
}

// A second ov started on an event another program holds asks whether to
// take the lock over before any event is open: while it asks there is
// nothing to save.
TEST_F(SavingAndLocks, WhileTheLockQuestionIsAskedAtStartThereIsNothingToSave)
{
    const QString held = SampleCopy(QStringLiteral("held.ove"));
    ForeignLock(held);
    struct Asking : ov::ScriptedPromptService {
        std::function<void(const ov::MessageRequest&)> whileAsked;
        ov::MessageAnswer message(const ov::MessageRequest& r) override
        {
            if (whileAsked)
                whileAsked(r);
            return ScriptedPromptService::message(r);
        }
    } asking;
    int asked = 0;
    asking.whileAsked = [&](const ov::MessageRequest& r) {
        if (r.caption != PromptCaption("REMOVEFILELOCK"))
            return;
        ++asked;
        // As the menu and tool bar show it while the question is open.
        QAction* save = Window().FindAction(QStringLiteral("SAVEEVENT"));
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->isEnabled()) << "Save is offered for an event nobody has changed";
        EXPECT_FALSE(Doc().Modified());
    };
    asking.queueMessage(ov::mrNo);
    Ov(held);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Doc().Modified());
}

} // namespace
