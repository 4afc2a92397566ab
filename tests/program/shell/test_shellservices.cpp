// What the main window gives the other windows and the user beyond its
// construction: action pictures in its image lists, the picture choosers,
// the help, the recent files, the table-group question, the splash stages,
// the settings taking effect, and file and time texts in the user's
// language.

#include "shellenv.h"

#include "controls/colorpickcombo.h"
#include "dynforms/dynframe.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovsetup.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "guestui/roleimagewindow.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/table.h"
#include "rooms/tablelibrary.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "shell/actionpictures.h"
#include "shell/actionregistry.h"
#include "shell/configform.h"
#include "shell/startwindows.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roles.h"
#include "shell/windows_roomview.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

TEST_F(ShellTest, ActionPicturesGoIntoTheImageListsAtOneIndex)
{
    TOVMainWindow& w = Window();
    QAction* save = w.FindAction("SAVEEVENT");
    TNamedImageList* small = w.ActionImages();
    TNamedImageList* large = w.LargeActionImages();
    const int s = small->GetIndexByName("saveevent.png");
    const int o = small->GetIndexByName("loadevent.png");
    ASSERT_GE(s, 0);
    ASSERT_GE(o, 0);
    EXPECT_NE(s, o);
    EXPECT_EQ(large->GetIndexByName("saveevent_L.png"), s) << "the large list stays parallel";
    EXPECT_EQ(small->Width(), 16);
    EXPECT_EQ(large->Width(), 24);
    EXPECT_FALSE(save->icon().pixmap(24, 24).isNull());
    // Translating again adds nothing.
    const int count = small->Count();
    w.ApplyLanguage();
    EXPECT_EQ(small->Count(), count);
    EXPECT_EQ(small->GetIndexByName("saveevent.png"), s);

    // Into another list of its own size; an action without entries keeps
    // its own shortcut, one with an entry takes it.
    QAction own(nullptr);
    own.setObjectName("NO_SUCH_ACTION");
    own.setShortcut(QKeySequence("Ctrl+K"));
    TranslateActionList(&w, {&own});
    EXPECT_EQ(own.shortcut(), QKeySequence("Ctrl+K"));
    TNamedImageList other(20, 20);
    QAction help(nullptr);
    help.setObjectName("HELP_EXEC");
    help.setShortcut(QKeySequence("Ctrl+H"));
    TranslateActionListImages(&other, {&own, &help});
    EXPECT_EQ(own.shortcut(), QKeySequence("Ctrl+K"));
    EXPECT_EQ(help.shortcut(), QKeySequence("F1"));
    EXPECT_EQ(other.GetIndexByName("help.png"), 0);
    EXPECT_EQ(other.Count(), 1);
    EXPECT_FALSE(help.icon().isNull());
    EXPECT_TRUE(own.icon().isNull());
}

TEST_F(ShellTest, PictureChoosersStartInTheGivenFolder)
{
    TOVMainWindow& w = Window();
    QString path;
    prompts.queueFiles(QStringList{"/pics/a.png"});
    EXPECT_TRUE(w.SelectImagePath(path, "/pics"));
    EXPECT_EQ(path, "/pics/a.png");
    prompts.queueFiles(std::nullopt);
    EXPECT_FALSE(w.SelectImagePath(path));
    EXPECT_EQ(path, "/pics/a.png");
    QStringList files{"kept.png"};
    prompts.queueFiles(QStringList{"/pics/b.png", "/pics/c.jpg"});
    EXPECT_TRUE(w.SelectImagePathMulti("/faces", files));
    EXPECT_EQ(files, (QStringList{"kept.png", "/pics/b.png", "/pics/c.jpg"}));
    prompts.queueFiles(std::nullopt);
    EXPECT_FALSE(w.SelectImagePathMulti("/faces", files));
    EXPECT_EQ(files.size(), 3);
    const auto& asked = prompts.fileChoosers();
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].folder, "/pics");
    EXPECT_EQ(asked[0].mode, ov::FileChooserRequest::Mode::Open);
    EXPECT_EQ(asked[1].folder, UserImagePath(QString())) << "the user's pictures without a start folder";
    EXPECT_EQ(asked[2].folder, "/faces");
    EXPECT_EQ(asked[2].mode, ov::FileChooserRequest::Mode::OpenMany);
    EXPECT_TRUE(asked[0].filter.contains("*.png"));
}

// F1 without a browser to show the help tells the user so: the opener
// fails, or there is none.
TEST_F(ShellTest, PicturesImportedInTheRolePicturesWindowAreChosenManyAtOnce)
{
    RegisterRoleWindows();
    TOVMainWindow& w = Window();
    w.show();
    w.FormShow(SampleCopy());
    w.FindAction(QStringLiteral("WINDOW_ROLEIMAGES"))->trigger();
    auto* pictures = w.findChild<TFormImageSelection*>();
    ASSERT_TRUE(pictures && pictures->isVisible());
    // IMPORT_IMAGE sits in the drop-down menu of the tool bar's add button.
    QAction* add = pictures->Frame()->Action(QStringLiteral("ADD_IMAGE"));
    QToolButton* button = nullptr;
    for (QToolButton* b : pictures->Frame()->findChildren<QToolButton*>())
        if (b->defaultAction() == add)
            button = b;
    ASSERT_TRUE(button && button->menu());
    QAction* import = nullptr;
    for (QAction* a : button->menu()->actions())
        if (a->objectName() == QLatin1String("IMPORT_IMAGE"))
            import = a;
    ASSERT_NE(import, nullptr);

    QDir(docsDir.path()).mkpath("faces");
    QStringList files;
    for (const char* name : {"faces/Anna.png", "faces/Ben.jpg"}) {
        QImage face(32, 32, QImage::Format_RGB32);
        face.fill(Qt::darkCyan);
        files << docsDir.filePath(name);
        ASSERT_TRUE(face.save(files.last()));
    }
    TOV_RoleImageList* images = ProgramRoleConfig()->RoleImageList();
    const int count = images->count();
    prompts.queueFiles(std::nullopt);
    import->trigger();
    EXPECT_EQ(images->count(), count) << "a cancelled chooser imports nothing";
    prompts.queueFiles(files);
    import->trigger();
    ASSERT_EQ(images->count(), count + 2);
    EXPECT_EQ(images->ImageAt(count)->ImageName(), "Anna");
    EXPECT_EQ(images->ImageAt(count + 1)->ImageName(), "Ben");
    EXPECT_TRUE(QFileInfo::exists(UserImagePath("Ben.jpg")));
    EXPECT_EQ(ProgramState()->SystemData()->GetField("IMG_IMPORTDIR"), docsDir.filePath("faces"));
    const auto& asked = prompts.fileChoosers();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].mode, ov::FileChooserRequest::Mode::OpenMany);
    // The next import starts in the folder of the last one.
    prompts.queueFiles(std::nullopt);
    import->trigger();
    EXPECT_EQ(prompts.fileChoosers().last().folder, docsDir.filePath("faces"));

    // The shipped pictures are named in the user's language; imported ones
    // keep their own names.
    const auto captions = [&] {
        QStringList texts;
        const QAbstractItemModel* list = pictures->Frame()->ListView()->model();
        for (int i = 0; i < list->rowCount(); ++i)
            texts << list->index(i, 0).data().toString();
        return texts;
    };
    EXPECT_TRUE(captions().contains("Bridal couple"));
    w.FindAction(QStringLiteral("LANGUAGE_DE"))->trigger();
    pictures->hide();
    pictures->show();
    EXPECT_TRUE(captions().contains(QStringLiteral("Brautpaar"))) << captions().join(", ").toStdString();
    EXPECT_TRUE(captions().contains(QStringLiteral("Bräutigam")));
    EXPECT_TRUE(captions().contains("Anna"));
}

TEST_F(ShellTest, HelpSaysSoWhenItCannotBeShown)
{
    TOVMainWindow& w = Window();
    QAction* help = w.FindAction("HELP_EXEC");
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    const QString saved = DocumentOpenerProgram();
    for (const char* opener : {"false", "/nonexistent/xdg-open"}) {
        DocumentOpenerProgram() = QString::fromLatin1(opener);
        prompts.clearRecord();
        help->trigger();
        // The opener's failure comes back from another process; the wait
        // only guards against one that never comes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.messages().isEmpty(); }, 300000)) << opener;
        ASSERT_EQ(prompts.messages().size(), 1) << opener;
        EXPECT_EQ(prompts.messages()[0].caption, "Help");
        EXPECT_TRUE(prompts.messages()[0].text.contains("index.htm")) << prompts.messages()[0].text.toStdString();
        EXPECT_TRUE(prompts.messages()[0].text.contains("browser"));
    }
    // An opener that shows it: nothing to say.
    DocumentOpenerProgram() = "true";
    prompts.clearRecord();
    const qsizetype running = w.findChildren<QProcess*>().size();
    help->trigger();
    ASSERT_EQ(w.findChildren<QProcess*>().size(), running + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.findChildren<QProcess*>().size() == running; }, 10000))
        << "the opener ended";
    EXPECT_TRUE(prompts.messages().isEmpty());
    DocumentOpenerProgram() = saved;
}

TEST_F(ShellTest, RecentFilesAreFileActionsHiddenWithoutAFile)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    const QString second = SampleCopy("second.ove");
    ASSERT_TRUE(Doc().OpenRecentFile(second));
    QAction* recent = w.FindAction("RECENTFILES_SEL");
    w.Actions().Update(recent);
    EXPECT_TRUE(recent->isEnabled());
    QList<TOVFilenameAction*> items;
    for (QAction* a : recent->menu()->actions())
        if (auto* item = dynamic_cast<TOVFilenameAction*>(a))
            items << item;
    ASSERT_GE(items.size(), 1);
    EXPECT_EQ(items[0]->FFileName, second);
    EXPECT_TRUE(items[0]->isVisible());
    // Choosing an entry opens its file.
    Doc().NewEvent();
    items[0]->trigger();
    EXPECT_EQ(Doc().ELoadedEventFileName(), second);
}

TEST_F(ShellTest, GroupedTablesAskOnceWhenTheUserSaysSo)
{
    TOVMainWindow& w = Window();
    struct Case {
        const char* setting;
        int answer; // -1: no question expected
        bool result;
        const char* stored;
    } cases[] = {
        {"1", -1, true, "1"},
        {"2", -1, false, "2"},
        {"0", ov::mrYes, true, "0"},
        {"", ov::mrNo, false, ""},
        {"0", ov::mrYesToAll, true, "1"},
        {"0", ov::mrNoToAll, false, "2"},
    };
    for (const Case& c : cases) {
        ProgramState()->SystemData()->SetField("SYS_CREATETABLEGROUPS", c.setting);
        prompts.clearRecord();
        if (c.answer >= 0)
            prompts.queueMessage(c.answer);
        EXPECT_EQ(w.AutoGroupTables(), c.result) << c.setting << " " << c.answer;
        EXPECT_EQ(prompts.messages().size(), c.answer >= 0 ? 1 : 0) << c.setting;
        EXPECT_EQ(ProgramState()->SystemData()->GetField("SYS_CREATETABLEGROUPS"), c.stored)
            << c.setting << " " << c.answer;
    }
    EXPECT_TRUE(prompts.messages()[0].buttons & ov::mbDoNotAskAgain);
}

namespace {

// The splash window on the screen, nullptr without one.
TSplash* SplashWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<TSplash*>(w))
            return splash;
    return nullptr;
}

} // namespace

TEST_F(ShellTest, SplashShowsTheStagesOfStarting)
{
    CreateSplash();
    ASSERT_NE(SplashWindow(), nullptr);
    QStringList seen;
    QObject::connect(SplashWindow(), &TSplash::statusChanged, [&seen](const QString& text) { seen << text; });
    Window();
    EXPECT_EQ(seen.size(), 7);
    EXPECT_EQ(seen.value(0), "Reading the settings ...");
    EXPECT_EQ(seen.value(6), "Opening the event ...");
    SplashWindow()->show();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(SplashWindow()->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_splash.png")));
    FreeSplash();
    EXPECT_EQ(SplashWindow(), nullptr);
    SetSplashStatus("STARTUP_STAGE1"); // harmless without a splash
}

// The lock time and the user's other dates read as the user's language
// writes them, in local time.
TEST_F(ShellTest, DatesInTheUsersLanguage)
{
    Window();
    const QDateTime t(QDate(2026, 12, 15), QTime(10, 30));
    ProgramState()->SystemData()->SetField("LANGUAGE", "DE");
    const QString de = UserDateTimeText(t);
    EXPECT_TRUE(de.startsWith(QLocale(QLocale::German).toString(t.date(), QLocale::ShortFormat))) << de.toStdString();
    EXPECT_TRUE(de.endsWith("10:30")) << de.toStdString();
    EXPECT_FALSE(de.contains("UTC"));
    EXPECT_FALSE(de.contains("Dec"));
    ProgramState()->SystemData()->SetField("LANGUAGE", "EN");
    EXPECT_NE(UserDateTimeText(t), de);
}

namespace {

// Files may not grow beyond `bytes` while it lives: a write past that fails
// as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

// The user's objects that cannot be written are reported with the file and
// the reason; the old file stays.
TEST_F(ShellTest, UserObjectsThatCannotBeWrittenNameTheFileAndReason)
{
    TOVMainWindow& w = Window();
    const QString file = docsDir.filePath("user_objects.xml");
    TTableLibrary library;
    library.ReadTablesXML(ConfigFilePath("objects.xml"), true); // many objects: a large file
    ASSERT_GT(library.ObjectCount(), 3);
    library.SetUserObjectsModified(true);
    WriteFile("user_objects.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OV_OBJECTS>\n</OV_OBJECTS>\n");
    const QByteArray before = ReadFile(file);
    try {
        FileSizeLimit limit(512);
        library.SaveUserObjects(file);
        FAIL() << "no error";
    } catch (const EOvError& e) {
        EXPECT_TRUE(e.message().startsWith("The file " + file + " cannot be written: ")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("Unknown error")) << e.message().toStdString();
    }
    EXPECT_EQ(ReadFile(file), before);
    (void)w;
}

// Settings take effect when OK is pressed: the room colours at once, the
// table-group setting for grouping, the tip of the day at the next start.
// The dialog opens centred on the main window, which keeps its menus.
TEST_F(ShellTest, SettingsTakeEffectWhenOkIsPressed)
{
    RegisterRoomViewWindows();
    RegisterGuestUIWindows();
    TOVMainWindow& w = Window();
    w.setGeometry(150, 100, 1100, 760);
    w.FormShow(SampleCopy());
    w.show();
    w.FindAction("GUEST_PLACEMENT")->trigger();
    auto* room = dynamic_cast<TRoomWindow*>(w.ToolWindow(ovwin::RoomView));
    ASSERT_NE(room, nullptr);
    const QStringList menus = [&] {
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        return titles;
    }();
    ASSERT_FALSE(menus.isEmpty());

    prompts.queueDialog([&](QDialog& dialog) {
        auto* form = qobject_cast<TConfigForm*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // Centred on the main window.
        EXPECT_LE((dialog.frameGeometry().center() - w.frameGeometry().center()).manhattanLength(), 2);
        // The main window keeps its menus and tool bar while the dialog is open.
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        EXPECT_EQ(titles, menus);
        EXPECT_FALSE(w.MainToolBar()->actions().isEmpty());
        EXPECT_TRUE(w.MainToolBar()->isEnabled());
        // The seating colour, picked from the palette of its colour field.
        form->Frame()->ShowPage("COLORS");
        auto* picker = qobject_cast<TColorPickCombo*>(form->Frame()->GetField("SYS_COLOR_PLACEMENT")->GetWinControl());
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(QDialog::Rejected);
        QTest::mouseClick(picker, Qt::LeftButton);
        TColorPickerForm* palette = TColorPickerForm::Shared();
        EXPECT_TRUE(palette->isVisible());
        QTest::mouseClick(palette->ColBtn(28), Qt::LeftButton); // yellow, (255, 255, 0)
        EXPECT_FALSE(palette->isVisible());
        // Grouped tables: always one table.
        form->Frame()->LocalFormData()->SetField("SYS_CREATETABLEGROUPS", "1");
        form->Frame()->UpdateField("SYS_CREATETABLEGROUPS", false);
        form->CLOSE_OK->trigger();
        return form->result();
    });
    w.FindAction("SYSCONFIG")->trigger();
    EXPECT_EQ(prompts.dialogs(), QStringList{"ConfigForm1"});
    EXPECT_EQ(ProgramState()->SystemData()->GetField("SYS_COLOR_PLACEMENT"), "#FFFFFF00");
    // The room window shows the colour at once.
    QApplication::processEvents();
    const QImage shot = room->grab().toImage();
    bool yellow = false;
    for (int y = 0; y < shot.height() && !yellow; y += 7)
        for (int x = 0; x < shot.width() && !yellow; x += 7)
            yellow = shot.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_TRUE(yellow) << "the seating background takes the new colour";
    EXPECT_TRUE(w.AutoGroupTables());
    w.SetEModified(false);
}
