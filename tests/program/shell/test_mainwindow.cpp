// The main window built offscreen with the sample event: menus and tool bar
// from menus.xml, language switch, status line, listeners, tool windows of
// the factory registry, closing.

#include "shellenv.h"

#include "cards/carddesigner.h"
#include "controls/dockform.h"
#include "controls/ovcontrols.h"
#include "controls/ovlogger.h"
#include "controls/ovmenus.h"
#include "dynforms/dynframe.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/cursors.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovsetup.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/startup.h"
#include "platform/messageform.h"
#include "reports/pgxviewer.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/guestnotifier.h"
#include "rooms/tablelibrary.h"
#include "rooms/userobjects.h"
#include "roomview/tabledesigner.h"
#include "shell/actionregistry.h"
#include "shell/banner.h"
#include "shell/startwindows.h"
#include "shell/windowfactory.h"
#include "shell/windows_cards.h"
#include "shell/windows_exchange.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roles.h"
#include "shell/windows_roomview.h"
#include "shell/windows_tickets.h"
#include "shell/workflow.h"
#include "support/program/noticerecorder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QXmlStreamReader>

namespace {

// The ids of the entries of a menu definitions file, in upper case.
QStringList MenuDefinitionIds(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QStringList ids;
    // The first start element is the root. The loop then visits the root's direct children only,
    // because skipCurrentElement passes over everything nested in them.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            ids << xml.attributes().value(QStringLiteral("id")).toString().toUpper();
            xml.skipCurrentElement();
        }
    }
    // Malformed XML ends the loop just as the end of the file does. Without this check a broken
    // file would only look like a shorter list of ids.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return ids;
}

QStringList MenuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    return titles;
}

// Gives object names instead of captions, so the expected lists hold in any language; a separator
// has no name of its own and is written as "|".
QStringList ToolbarNames(QToolBar* bar)
{
    QStringList names;
    for (QAction* a : bar->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return names;
}

// A tool window that listens for guest list changes as long as it lives.
class ListeningWindow : public TDockableForm {
public:
    explicit ListeningWindow(TOVMainForm& services, QWidget* parent) : TDockableForm(parent)
    {
        FCaptionID = QStringLiteral("TEST_WINDOW");
        // Passing this as the context object ties the connection to the window: Qt drops it when
        // the window is destroyed, so no later notice can reach a dead counter.
        connect(ProgramState()->EventNotices(), &TGuestNotifier::guestListChanged, this, [this] { ++messages; });
    }
    int messages = 0;
};

// A central tool window with a caption from the language files.
class CaptionedWindow : public TDockableForm {
public:
    // The caption ID is set before UpdateFormUIL, so the window has its caption from the start; a
    // later change of language shows on the page's tab.
    explicit CaptionedWindow(QWidget* parent) : TDockableForm(parent)
    {
        FCaptionID = QStringLiteral("GUESTTREE2");
        UpdateFormUIL();
    }
};

// Walks the entry and its sub-entries depth first and adds the command names it finds. Entries
// without a command, such as separators and sub-menu headings, add nothing themselves, but their
// sub-entries are still visited.
void CollectActions(const TOV_MenuItem* item, QStringList& names)
{
    if (!item->FAction.isEmpty())
        names << item->FAction;
    for (const auto& sub : item->FSubItems)
        CollectActions(sub.get(), names);
}

} // namespace

TEST_F(ShellTest, MainWindowWithSampleEvent)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    // FormShow opens the event file it is given. Other tests pass an empty name, which leaves the
    // window with an untitled event.
    w.FormShow(SampleCopy());
    w.Actions().UpdateAll();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvanel - wedding"));
    EXPECT_EQ(MenuTitles(w.menuBar()), (QStringList{"&File", "&View", "R&ooms", "&Reports", "E&xtras", "&Help"}));
    EXPECT_EQ(ToolbarNames(w.MainToolBar()), (QStringList{"NEWEVENT", "LOADEVENT", "SAVEEVENT", "|", "HELP_EXEC"}));
    EXPECT_EQ(w.WorkflowTabs()->count(), 5);
    EXPECT_EQ(w.WorkflowTabs()->tabText(3), QStringLiteral("Guests"));
    // The label is found by its object name, and there must be exactly one, since the later checks
    // read the text of this same label again after the guest count has changed.
    const auto labels = w.statusBar()->findChildren<QLabel*>(QStringLiteral("HINT_PERSONCOUNT"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Persons: 115"));
    EXPECT_EQ(labels[0]->toolTip(), QStringLiteral("115 persons in this event"));
    // The lower-case name is on purpose: commands are found whatever the case of their name.
    QAction* save = w.FindAction(QStringLiteral("saveevent"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_FALSE(save->isEnabled());
    // A change of the model marks its event: caption, count and save command
    // follow its notice, without a call on the window.
    ProgramState()->EventData()->AddNewGuest();
    // No UpdateAll comes before these checks, so they fail if the window stops reacting to the
    // notice by itself. The count goes from 115 to 116 and the caption gains its asterisk.
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvanel - wedding*"));
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Persons: 116"));
    w.SetEModified(false);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvanel - wedding"));
    w.SetEModified(true);
    w.Actions().UpdateAll();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvanel - wedding*"));

    w.show();
    // Saving an image does not create folders, so the picture folder has to exist before the
    // window is grabbed.
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_mainwindow.png")));
    // A modified event makes the closing window ask whether to save, so the mark is taken off once
    // the test is done with it.
    w.SetEModified(false);
}

// A user object library that would build beyond what a library file may
// is refused at start-up with a message that names it; the program starts
// with the shipped library, and the refused file is kept when the user's
// objects are next saved.
TEST_F(ShellTest, ARefusedUserLibraryIsNamedAtStartUp)
{
    const QString user = UserObjectsFilePath();
    // QFile::copy below neither creates folders nor overwrites a file. The folder is therefore
    // made here, and the copy succeeds only if the user has no library yet.
    QDir().mkpath(QFileInfo(user).absolutePath());
    QByteArray rows = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OV_OBJECTS>\n";
    for (int i = 0; i < 1000; ++i)
        rows += "<seat-row id=\"S" + QByteArray::number(i) +
            "\" h-length=\"100\" v-length=\"100\" category=\"FAVORITES\"/>\n";
    rows += "</OV_OBJECTS>\n";
    WriteFile(QStringLiteral("rows.xml"), rows);
    ASSERT_TRUE(QFile::copy(docsDir.filePath(QStringLiteral("rows.xml")), user));
    // The library is read while the window is built, so the refusal must already have been
    // reported when Window() returns. The file has to be in place before this line.
    TOVMainWindow& w = Window();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].kind, ov::MessageKind::Error);
    EXPECT_TRUE(prompts.messages()[0].text.contains(user)) << prompts.messages()[0].text.toStdString();
    EXPECT_TRUE(prompts.messages()[0].text.contains(QStringLiteral("line 5")))
        << prompts.messages()[0].text.toStdString();
    ASSERT_NE(EventServices().tableLibrary, nullptr);
    auto* library = static_cast<TTableLibrary*>(EventServices().tableLibrary);
    EXPECT_GT(library->ObjectCount(), 30);
    // Not one object of the refused file may remain, not even from the rows that were read before
    // the one that failed.
    for (int i = 0; i < library->ObjectCount(); ++i)
        EXPECT_FALSE(library->ObjectAt(i)->IsUserObject());
    // Marking the user's objects as modified makes the closing window write the library file,
    // although nothing was added. That save is what has to move the refused file aside.
    library->SetUserObjectsModified(true);
    w.close();
    window.reset();
    // Compared byte for byte with what was written above, so the user's file is kept whole and not
    // merely in the part that could be read.
    EXPECT_EQ(ReadFile(user + QStringLiteral(".bak")), rows);
}

TEST_F(ShellTest, HintsGoToTheStatusLineButNotTheMarkerHints)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    QAction* save = w.FindAction(QStringLiteral("SAVEEVENT"));
    ASSERT_FALSE(save->statusTip().isEmpty());
    save->showStatusText(w.menuBar()); // as an open menu of the menu bar shows it
    EXPECT_EQ(w.statusBar()->currentMessage(), save->statusTip());
    // A hint from inside a docked window (it travels up to the main window).
    QStatusTipEvent tip(QStringLiteral("Drag guests onto seats"));
    QApplication::sendEvent(w.PageControl(), &tip);
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Drag guests onto seats"));
    // The first marker arrives while the status line still shows the text about dragging guests.
    // It must clear that text, not just keep its own name from being shown.
    for (const char* marker : {"TABLE_VIEW_HINT", "STATUSBAR_HINT"}) {
        QStatusTipEvent markerTip(QString::fromLatin1(marker));
        QApplication::sendEvent(w.PageControl(), &markerTip);
        EXPECT_EQ(w.statusBar()->currentMessage(), QString()) << marker;
    }
}

TEST_F(ShellTest, StripPicturesAndPlaceholdersAreLoaded)
{
    TOVMainWindow& w = Window();
    // Both strips hold pictures of 16 by 16; the size asked for is that of one picture, not of the
    // whole strip.
    for (TGPImageList2* strip : {w.RelMatrixImages(), w.DBExplorerImages()}) {
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->Loaded());
        EXPECT_EQ(strip->SubImageWidth(), 16);
        EXPECT_EQ(strip->SubImageHeight(), 16);
    }
    ASSERT_NE(w.GroupStateImages(), nullptr);
    EXPECT_TRUE(w.GroupStateImages()->Loaded());
    EXPECT_EQ(w.GroupStateImages()->Width(), 30);
    EXPECT_EQ(w.GroupStateImages()->Height(), 20);
    // The shared map is asked by full path, so the placeholders must have been loaded under
    // exactly the path that DataFolderPath builds.
    EXPECT_TRUE(SharedImageMap.HasImage(DataFolderPath("missing_image.png", "system")));
    EXPECT_TRUE(SharedImageMap.HasImage(DataFolderPath("printarea.png", "system")));
}

TEST(ShellBanner, HotspotShowsTheHandAndOpensTheLink)
{
    // The text gives left, top, right and bottom, while QRect takes a width and a height: 110 - 10
    // = 100 and 45 - 5 = 40. The blank after the first comma does no harm.
    EXPECT_EQ(BannerHotspotFromText("10, 5,110,45"), QRect(10, 5, 100, 40));
    // Nothing at all, too few numbers, no numbers, and a right edge of 5 to the left of the left
    // edge 10: each gives an empty rectangle.
    for (const char* bad : {"", "1,2,3", "a,b,c,d", "10,5,5,45"})
        EXPECT_TRUE(BannerHotspotFromText(bad).isEmpty()) << bad;

    TBannerImage banner;
    QImage picture(200, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    banner.SetPicture(picture);
    banner.SetHotspot(BannerHotspotFromText("10,5,110,45"));
    QStringList opened;
    // Takes the place of the real opener, so the test starts no browser. The comma operator notes
    // the link first and then returns true.
    banner.SetOpener([&opened](const QString& link) { return opened << link, true; });
    EXPECT_EQ(banner.height(), 60);
    // sendEvent delivers before it returns, so the cursor and the list of opened links can be
    // checked straight after each call, without running an event loop.
    auto send = [&banner](QEvent::Type type, QPoint at) {
        QMouseEvent e(type, at, banner.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&banner, &e);
    };
    // The top left corner belongs to the hot spot. With left 10 and width 100 it covers the
    // columns 10 to 109, which makes 110 in the next move the first one outside.
    send(QEvent::MouseMove, {10, 5});
    EXPECT_EQ(banner.cursor().shape(), Qt::PointingHandCursor);
    send(QEvent::MouseMove, {110, 20}); // the right edge is outside
    EXPECT_EQ(banner.cursor().shape(), Qt::ArrowCursor);
    // The point lies inside the hot spot, so only the missing link can keep the opener from being
    // called. The same point opens the link further down, once one is set.
    send(QEvent::MouseButtonRelease, {50, 20});
    EXPECT_TRUE(opened.isEmpty()) << "no link, nothing to open";
    banner.SetLink("https://example.org/partner");
    send(QEvent::MouseButtonRelease, {150, 20});
    EXPECT_TRUE(opened.isEmpty()) << "outside the hot spot";
    send(QEvent::MouseButtonRelease, {50, 20});
    EXPECT_EQ(opened, QStringList{"https://example.org/partner"});

    // Hiding takes the height down to 0 but keeps the picture, so showing the banner again gives
    // back the picture's 60 pixels without setting it anew.
    banner.SetShown(false);
    EXPECT_EQ(banner.height(), 0);
    banner.SetShown(true);
    EXPECT_EQ(banner.height(), 60);
}

TEST_F(ShellTest, NoBannerTakesNoRoom)
{
    TOVMainWindow& w = Window();
    ASSERT_NE(w.Banner(), nullptr);
    EXPECT_FALSE(w.Banner()->HasPicture()); // none ships
    EXPECT_EQ(w.Banner()->height(), 0);
    QAction* toggle = w.FindAction("TOGGLE_BANNER");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    // The command changes its check mark, but the height stays 0 in both states, because without a
    // picture there is nothing to make room for.
    toggle->trigger();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(w.Banner()->height(), 0);
}

TEST_F(ShellTest, EveryShippedMenuEntryHasItsAction)
{
    // The factories have to be registered before the window is shown, since FormShow builds the
    // tool windows from them and these add the commands that the menu entries name.
    RegisterGuestUIWindows();
    RegisterRoomViewWindows();
    RegisterCardWindows();
    RegisterExchangeWindows();
    RegisterRoleWindows();
    RegisterTicketWindows();
    TOVMainWindow& w = Window();
    w.FormShow(QString()); // the tool windows bring their commands
    // The registry is shared by the whole program and not owned by this window, so these names are
    // taken out again. The windows already built keep working for the checks below.
    for (const QString& name :
         {ovwin::RoomView, ovwin::RoomDesigner, ovwin::ObjectLibrary, ovwin::GuestList, ovwin::GuestList2,
          ovwin::SeatList, ovwin::QuickEntry, ovwin::RelationMatrix, ovwin::GuestForm, ovwin::DBExplorer})
        UnregisterWindowFactory(name);
    // The card designer's menus hold the designer's own commands.
    auto* cards = dynamic_cast<TCardWindows*>(w.ToolWindow(QStringLiteral("CARDWINDOWS")));
    ASSERT_NE(cards, nullptr);
    TFormCardDesigner* designer = cards->Designer();
    ASSERT_NE(designer, nullptr);
    ASSERT_NE(w.Menus(), nullptr);
    TPgxViewer previewer(w.State());
    // The table designer's menus hold the table designer's own commands.
    TFormTableEditor tableDesigner(w.State(), &w);
    // The ids are read from the file by a separate reader instead of from w.Menus(). An entry
    // which the program's own reader lost therefore shows up as a null item in the loop.
    const QStringList ids = MenuDefinitionIds(ConfigFilePath(QStringLiteral("menus.xml")));
    ASSERT_FALSE(ids.isEmpty());
    for (const QString& id : ids) {
        // Adds the id to each failure message of this round, as the null check below does not name
        // the entry by itself.
        SCOPED_TRACE(id.toStdString());
        ASSERT_NE(w.Menus()->GetItemById(id), nullptr);
        QStringList names;
        CollectActions(w.Menus()->GetItemById(id), names);
        // These menus are checked against the table designer alone, and the loop then goes on to
        // the next id. Looking the same names up in the main window would test the wrong set of
        // commands.
        if (id.startsWith(QLatin1String("TABLEEDITOR")) || id.startsWith(QLatin1String("TABLE_DESIGN"))) {
            for (const QString& name : names)
                EXPECT_TRUE(tableDesigner.FindAction(name) != nullptr) << qPrintable(id) << " " << qPrintable(name);
            continue;
        }
        // A card designer menu may mix commands of both windows, so a name counts as found if
        // either the main window or the designer knows it. The preview's menu gets no such choice
        // and must find each name in the previewer.
        const bool ofDesigner = id.startsWith(QLatin1String("CARD_DESIGNER"));
        // The preview's context menu holds the preview window's own actions.
        const bool preview = id == QStringLiteral("REPORT_CONTEXTMENU");
        for (const QString& name : names)
            EXPECT_TRUE(preview ? previewer.Action(name) != nullptr
                                : (w.FindAction(name) || (ofDesigner && designer->Action(name))))
                << qPrintable(id) << " " << qPrintable(name);
    }
}

TEST_F(ShellTest, LanguageSwitchRelabelsMenusToolBarAndTabs)
{
    // The factory is registered before Window() and FormShow so that the page exists when the
    // language changes. It names no command of its own, hence the empty second value.
    RegisterWindowFactory({QStringLiteral("CAPTIONED"), QString(), TDockSite::Central,
                           [](TShellServices&, QWidget* parent) -> QWidget* { return new CaptionedWindow(parent); }});
    TOVMainWindow& w = Window();
    w.FormShow(QString());
    QWidget* page = w.ToolWindow(QStringLiteral("CAPTIONED"));
    ASSERT_NE(page, nullptr);
    // Looks up the index and the text on each call, so the later checks see the tab as it is after
    // the switch and not as it was before.
    const auto pageTab = [&] { return w.PageControl()->tabText(w.PageControl()->indexOf(page)); };
    EXPECT_EQ(pageTab(), QStringLiteral("Guest list"));
    QAction* german = w.FindAction(QStringLiteral("LANGUAGE_DE"));
    ASSERT_NE(german, nullptr);
    german->trigger();
    EXPECT_EQ(CurrentLanguageCode(), QStringLiteral("DE"));
    EXPECT_EQ(MenuTitles(w.menuBar()), (QStringList{"&Datei", "&Ansicht", "R&äume", "&Berichte", "E&xtras", "&Hilfe"}));
    EXPECT_EQ(w.FindAction(QStringLiteral("SAVEEVENT"))->text(), QStringLiteral("&Speichern"));
    // Position 2 is the save command, after NEWEVENT and LOADEVENT. The tool bar shows the same
    // text as the menu, access key mark included.
    EXPECT_EQ(w.MainToolBar()->actions().at(2)->text(), QStringLiteral("&Speichern"));
    EXPECT_EQ(w.WorkflowTabs()->tabText(3), QStringLiteral("Gäste"));
    EXPECT_EQ(pageTab(), QStringLiteral("Gästeliste"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvanel - Unbenannte Veranstaltung"));
    // The check marks of the language commands are brought up to date by their update step, so it
    // is run before they are read.
    w.Actions().UpdateAll();
    EXPECT_TRUE(german->isChecked());
    EXPECT_FALSE(w.FindAction(QStringLiteral("LANGUAGE_EN"))->isChecked());
    // The language belongs to the program and not to this window, so the test switches back to
    // English. It also checks that the system data follows and that the open page is relabelled a
    // second time.
    w.FindAction(QStringLiteral("LANGUAGE_EN"))->trigger();
    EXPECT_EQ(MenuTitles(w.menuBar()).at(0), QStringLiteral("&File"));
    EXPECT_EQ(pageTab(), QStringLiteral("Guest list"));
    EXPECT_EQ(ProgramState()->SystemData()->GetField(QStringLiteral("LANGUAGE")), QStringLiteral("EN"));
}

TEST_F(ShellTest, ListenersCatchUpAfterALoadAndToolWindowsLeaveTheListsFirst)
{
    // The second value names the workflow command that goes with the window. That is why
    // GUEST_EDITOR is enabled further down, while ROOM_DESIGNER, for which no window was
    // registered here, stays disabled.
    RegisterWindowFactory(
        {QStringLiteral("TESTWINDOW"), QStringLiteral("GUEST_EDITOR"), TDockSite::Central,
         [](TShellServices& services, QWidget* parent) -> QWidget* { return new ListeningWindow(services, parent); }});
    TOVMainWindow& w = Window();
    // The recorder is connected before FormShow, so it sees all notices sent while the file is
    // loaded. The exact count of one below relies on that.
    TNoticeRecorder listener(ProgramState()->EventNotices());
    w.FormShow(SampleCopy());
    auto* tool = dynamic_cast<ListeningWindow*>(w.ToolWindow(QStringLiteral("TESTWINDOW")));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(w.PageControl()->indexOf(tool), 0);
    // At least one, not exactly one: what matters is that the tool window hears of the loaded
    // guests at all. The exact number is checked on the recorder.
    EXPECT_GE(tool->messages, 1);
    // Once per list after the load, nothing from inside the load.
    EXPECT_EQ(listener.count(TGuestNotifier::lnGuestListChanged), 1);
    EXPECT_EQ(listener.count(TGuestNotifier::lnSeatListChanged), 1);
    // The workflow tab of a window that exists works.
    w.Actions().UpdateAll();
    EXPECT_TRUE(w.FindAction(QStringLiteral("GUEST_EDITOR"))->isEnabled());
    EXPECT_FALSE(w.FindAction(QStringLiteral("ROOM_DESIGNER"))->isEnabled());
    // Closing the tool window only hides it.
    tool->close();
    // A window closed by the user has to stay known under its name, so that it can be shown again
    // without being built anew.
    EXPECT_NE(w.ToolWindow(QStringLiteral("TESTWINDOW")), nullptr);
    window.reset(); // the tool window and its connections go with the main window
}

TEST_F(ShellTest, ClosingAsksToSaveAndStaysOpenWhenTheSaveIsCancelled)
{
    TOVMainWindow& w = Window();
    const QString file = SampleCopy();
    w.FormShow(file);
    w.SetEModified(true);
    // The answers are used up in order: first Yes to the question whether to save, then the file
    // dialog, which gets std::nullopt as its cancelled result. The close must then be refused, or
    // the changes would be lost.
    prompts.queueMessage(ov::mrYes);
    QFile::remove(file); // Save falls back to Save As, whose dialog is cancelled
    prompts.queueFiles(std::nullopt);
    // The close event is sent by hand instead of through close(), so the test can read from the
    // event itself whether the window accepted it.
    QCloseEvent refused;
    QApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());
    // The event is still modified after the refused close, so the question comes again. With No
    // the window closes without saving.
    prompts.queueMessage(ov::mrNo);
    QCloseEvent accepted;
    QApplication::sendEvent(&w, &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    // An accepted close also tidies up: the lock file beside the event is gone, and the window's
    // size has been written to the user's settings.
    EXPECT_FALSE(QFileInfo::exists(file + ".lock"));
    EXPECT_FALSE(UserSettingsFile()->ReadString("WindowPos", "Width", QString()).isEmpty());
}

TEST(ShellSettings, SeatWidth)
{
    // Widths are held between 50 and 150, so 45 becomes 50 and 200 becomes 150. The unit may be
    // left out. A text that does not begin with a number gives 60.
    const std::pair<const char*, int> cases[] = {{"60cm", 60}, {"45cm", 50}, {"200cm", 150}, {"150", 150},
                                                 {"80", 80},   {"abc", 60},  {"", 60},       {"x cm", 60}};
    for (const auto& [text, width] : cases)
        EXPECT_EQ(ParseSeatWidth(QString::fromLatin1(text)), width) << text;
}

TEST(ShellSettings, OnlyWebLinksAndHelpFilesOpen)
{
    // Local files are refused both as a link and as a plain path, and so are links of other kinds,
    // such as scripts and network shares.
    EXPECT_FALSE(OpenDocumentSafely(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(OpenDocumentSafely(QStringLiteral("/bin/sh")));
    EXPECT_FALSE(OpenDocumentSafely(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(OpenDocumentSafely(QStringLiteral("smb://server/share")));
}

TEST(ShellMenus, DefinitionsParseIntoTrees)
{
    const auto list = ReadMenuDefinitions(R"(<menus>
      <ToolBar id="Tools" size="2"><Item action="A"/><Item type="SEPARATOR"/><Item action="MISSING"/><Item action="B"/></ToolBar>
      <ToolBar id="Small" size="3"/>
      <ContextMenu id="ctx"><Item action="A"/><Item action="MISSING"/><Menu caption="SUB"><Item action="B"/><Item action="MISSING"/></Menu></ContextMenu>
    </menus>)");
    // The definition says "Tools" and the lookup "tools", so ids are found whatever their case. An
    // unknown id gives a null pointer, as checked below.
    TOV_MenuItem* tools = list->GetItemById(QStringLiteral("tools"));
    ASSERT_NE(tools, nullptr);
    // The size 2 is taken over as written, while the 3 of the second tool bar is not kept and
    // comes back as 0.
    EXPECT_EQ(tools->Size(), 2);
    EXPECT_EQ(list->GetItemById(QStringLiteral("SMALL"))->Size(), 0);
    // Index 1 is the separator. The tree keeps the entry for MISSING at index 2 as well; unknown
    // commands are dealt with only when a bar or menu is filled from the tree.
    EXPECT_EQ(tools->FSubItems[1]->FType, TOV_MenuType::mnuSeparator);
    EXPECT_EQ(list->GetItemById(QStringLiteral("none")), nullptr);

    // The actions belong to the test and not to the bars. They are declared before the tool bar
    // and the menu, so they are destroyed after them and neither is left with a dead action.
    QAction a(QStringLiteral("A")), b(QStringLiteral("B"));
    a.setObjectName(QStringLiteral("A"));
    b.setObjectName(QStringLiteral("B"));
    // Stands in for the program's command registry: it knows two names and answers nullptr for all
    // others, which is how MISSING becomes a command that cannot be found.
    const TActionLookup lookup = [&](const QString& name) -> QAction* {
        return name == "A" ? &a : name == "B" ? &b : nullptr;
    };
    QToolBar bar;
    tools->ConfigureToolbar(&bar, lookup);
    // The tool bar drops MISSING without a gap, so its four entries become A, the separator and B.
    EXPECT_EQ(ToolbarNames(&bar), (QStringList{"A", "|", "B"}));
    QMenu menu;
    list->GetItemById(QStringLiteral("CTX"))->ConfigurePopupMenu(&menu, lookup);
    // The three first-level entries all stay: A, the disabled entry for MISSING, and the sub-menu.
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0], &a);
    EXPECT_FALSE(menu.actions()[1]->isEnabled()); // first level keeps the entry, without command
    ASSERT_NE(menu.actions()[2]->menu(), nullptr);
    EXPECT_EQ(menu.actions()[2]->menu()->actions().size(), 1); // below, missing actions are left out
    // The elements are left open. The reader has to throw instead of handing back the part of the
    // tree it had built so far.
    EXPECT_THROW(ReadMenuDefinitions("<menus><MenuBar id=\"x\">"), EOvError);
}

// In a context menu an entry with a caption key is its action (the key
// names no sub-menu there); in a menu bar it heads a sub-menu.
TEST(ShellMenus, CaptionKeysHeadSubMenusOnlyInMenuBars)
{
    const auto list = ReadMenuDefinitions(R"(<menus>
      <MenuBar id="bar"><Menu caption="MENU_FILE"><Item action="A"/></Menu></MenuBar>
      <ContextMenu id="ctx"><Item action="A" caption="MENU_FILE"/><Item action="NONE" caption="MENU_FILE"/>
        <Item action="B"><Item action="A"/><Item action="NONE"/></Item></ContextMenu>
      <ToolBar id="tools"><Item action="B"><Item action="A"/></Item></ToolBar>
    </menus>)");
    QAction a(QStringLiteral("Alpha")), b(QStringLiteral("Beta"));
    a.setObjectName(QStringLiteral("A"));
    b.setObjectName(QStringLiteral("B"));
    const TActionLookup lookup = [&](const QString& name) -> QAction* {
        return name == "A" ? &a : name == "B" ? &b : nullptr;
    };
    QMenu menu;
    // Three kinds of entry are tried: a known command with a caption key, an unknown command with
    // the same key, and a command that has entries of its own. Only the last may open a sub-menu.
    list->GetItemById("ctx")->ConfigurePopupMenu(&menu, lookup);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0], &a) << "the entry is the action, not an empty sub-menu";
    EXPECT_EQ(menu.actions()[0]->menu(), nullptr);
    EXPECT_FALSE(menu.actions()[1]->isEnabled());
    EXPECT_EQ(menu.actions()[1]->menu(), nullptr);
    ASSERT_NE(menu.actions()[2]->menu(), nullptr) << "an entry with entries opens them";
    // The sub-menu takes its title from the text of action B, since the entry has no caption key.
    // Its unknown command NONE is left out, so only A remains below.
    EXPECT_EQ(menu.actions()[2]->text(), "Beta");
    EXPECT_EQ(menu.actions()[2]->menu()->actions(), QList<QAction*>{&a});

    QMenuBar bar;
    // The same key MENU_FILE that opened nothing in the context menu has to head a sub-menu here,
    // with A inside.
    list->GetItemById("bar")->CreateActionClients(&bar, lookup);
    ASSERT_EQ(bar.actions().size(), 1);
    ASSERT_NE(bar.actions()[0]->menu(), nullptr);
    EXPECT_EQ(bar.actions()[0]->menu()->actions(), QList<QAction*>{&a});

    // A tool bar entry with entries is the program's drop-down button.
    QToolBar tools;
    list->GetItemById("tools")->ConfigureToolbar(&tools, lookup);
    auto* button = tools.findChild<TOVToolbutton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), &b);
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->actions(), QList<QAction*>{&a});
    // With this mode a click on the button runs B, and only the arrow beside it opens the menu. An
    // instant popup would leave B out of reach.
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
}

TEST(ShellDocking, DockZones)
{
    // For a window of 500 by 400, a side zone is the half next to that side: 250 wide or 200 high.
    // The middle zone leaves a fifth free on each side, 100 across and 80 down. The expected
    // rectangles are built from two corner points, which QRect counts as both inside, so they are
    // one pixel larger than the differences suggest.
    struct Case {
        QPoint p;
        TDockZone zone;
        QRect rect;
    } cases[] = {
        {{10, 50}, TDockZone::alLeft, QRect(QPoint(0, 0), QPoint(250, 400))},
        {{250, 10}, TDockZone::alTop, QRect(QPoint(0, 0), QPoint(500, 200))},
        {{450, 200}, TDockZone::alRight, QRect(QPoint(250, 0), QPoint(500, 400))},
        {{250, 390}, TDockZone::alBottom, QRect(QPoint(0, 200), QPoint(500, 400))},
        {{250, 200}, TDockZone::alClient, QRect(QPoint(100, 80), QPoint(400, 320))},
        {{600, 200}, TDockZone::alNone, QRect()},
    };
    for (const Case& c : cases) {
        // A fresh rectangle in each round keeps the result of the case before from passing as this
        // one's. For the point outside the window it must be equal to an empty QRect.
        QRect r;
        EXPECT_EQ(TDockableForm::ComputeDockingRect(QSize(500, 400), c.p, r), c.zone) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(r, c.rect);
    }
}

TEST(ShellStart, TipOfTheDayWrapsBothWays)
{
    TTipOfTheDay tips;
    tips.SetTips({"t0", "t1", "t2"});
    // From index 1 the next tip is t2, the one after it wraps to t0, and one step back from there
    // wraps to t2 again.
    tips.SetCurrent(1);
    EXPECT_EQ(tips.NextTip(), QStringLiteral("t2"));
    EXPECT_EQ(tips.NextTip(), QStringLiteral("t0"));
    EXPECT_EQ(tips.PreviousTip(), QStringLiteral("t2"));
    // 7 lies beyond the three tips; the next step starts again at t0 instead of reading past the
    // end of the list.
    tips.SetCurrent(7);
    EXPECT_EQ(tips.NextTip(), QStringLiteral("t0"));
    // Without tips each step returns the fixed message, yet the number still moves: 0 after the
    // step forward and -1 after the step back. Neither may be used as an index into the empty
    // list.
    TTipOfTheDay none;
    EXPECT_EQ(none.NextTip(), QStringLiteral("TIP OF THE DAY Textfile is missing"));
    EXPECT_EQ(none.Current(), 0);
    EXPECT_EQ(none.PreviousTip(), QStringLiteral("TIP OF THE DAY Textfile is missing"));
    EXPECT_EQ(none.Current(), -1);
}

TEST(ShellActions, RegistryFindsByNameAndTranslatesShortcuts)
{
    TActionRegistry registry;
    QAction* find = registry.Add(QStringLiteral("FIND"), {});
    // The same name in other letters does not replace the first action: the lookup below, spelled
    // a third way, must still return the one that was added first.
    registry.Add(QStringLiteral("find"), {});
    EXPECT_EQ(registry.Find(QStringLiteral("Find")), find);
    // The caret is the short form for the Ctrl key. Other texts are read as ordinary shortcuts,
    // and one that names no known key gives an empty sequence instead of a wrong one.
    EXPECT_EQ(ShortcutFromText(QStringLiteral("^S")), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(ShortcutFromText(QStringLiteral("Shift+F5")), QKeySequence(QStringLiteral("Shift+F5")));
    EXPECT_TRUE(ShortcutFromText(QStringLiteral("Nonsense+Key")).isEmpty());
    int updates = 0;
    // The third argument is run by UpdateAll, once per call. The two actions added without one
    // must not disturb that run.
    registry.Add(QStringLiteral("COUNTED"), {}, [&](QAction*) { ++updates; });
    registry.UpdateAll();
    EXPECT_EQ(updates, 1);
}

// The tip of the day is the form TIPOFTHEDAY, shown modally at start; its
// choice is the settings' SYS_SHOWTIPOFTHEDAY, kept under ShowTipOfTheDay.
TEST_F(ShellTest, TipOfTheDayWindowStoresItsChoices)
{
    // Both values are written before the window is made, so it starts with them as it would with
    // settings kept from an earlier run.
    UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"), QStringLiteral("1"));
    UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("LastTip"), QStringLiteral("0"));
    TOVMainWindow& w = Window();
    EXPECT_TRUE(ShowTipOfTheDayAtStartWanted());
    QString first, second;
    // The handler runs in place of the modal dialog loop and its result is the dialog's answer.
    // The texts it reads are stored in the variables outside, so they can be compared after the
    // dialog is gone.
    prompts.queueDialog([&](QDialog& dialog) {
        auto* form = qobject_cast<TTipOfTheDayForm*>(&dialog);
        EXPECT_NE(form, nullptr);
        // A plain test and return is used because the ASSERT macros return without a value, which
        // a function returning int does not allow.
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->Tips().Current(), 1) << "the tip after the one shown last";
        // The tip the user reads, in the form's text block.
        first = form->Frame()->GetField("TIPTEXT")->GetData();
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        EXPECT_TRUE(form->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_tipoftheday.png")));
        // The user unticks the box, goes to the next tip and closes.
        QTest::mouseClick(form->Frame()->GetField("SHOWNEXTTIME")->GetWinControl(), Qt::LeftButton);
        QTest::mouseClick(form->Frame()->GetField("NEXT_TIP")->GetWinControl(), Qt::LeftButton);
        second = form->Frame()->GetField("TIPTEXT")->GetData();
        QTest::mouseClick(form->Frame()->GetField("CLOSE_FORM")->GetWinControl(), Qt::LeftButton);
        return form->result();
    });
    w.Help().ShowTipOfTheDayAtStart();
    EXPECT_EQ(prompts.dialogs(), QStringList{"TIPOFTHEDAY"});
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, QStringLiteral("TIP OF THE DAY Textfile is missing"));
    EXPECT_NE(second, first);
    EXPECT_EQ(UserSettingsFile()->ReadString("Settings", "ShowTipOfTheDay", QString()), QStringLiteral("0"));
    // The last tip was 0, the form opened on 1, and one click on the next tip led to 2. The number
    // stored is that of the tip on screen when the form was closed.
    EXPECT_EQ(UserSettingsFile()->ReadString("Settings", "LastTip", QString()), QStringLiteral("2"));
    // The choice must also reach the running program's system data, or the settings dialog would
    // still show the old value.
    EXPECT_EQ(ProgramState()->SystemData()->GetField(QStringLiteral("SYS_SHOWTIPOFTHEDAY")), QStringLiteral("0"));
    EXPECT_FALSE(ShowTipOfTheDayAtStartWanted());
    // The record still holds the first dialog. It is cleared so that an empty list really means
    // that the second call showed nothing.
    prompts.clearRecord();
    w.Help().ShowTipOfTheDayAtStart();
    EXPECT_TRUE(prompts.dialogs().isEmpty()) << "not shown any more";

    // The settings dialog edits the same key: ticked there, the tip shows
    // at the next start.
    ProgramState()->SystemData()->SetField(QStringLiteral("SYS_SHOWTIPOFTHEDAY"), QStringLiteral("1"));
    // Setting the field alone changes only the data in memory. This call writes it to the settings
    // file, which is where the question at start looks.
    w.Preferences().SaveSystemSettings();
    EXPECT_TRUE(ShowTipOfTheDayAtStartWanted());
    // Only the text "1" counts as wanted; any other word and an empty value mean no. The loop ends
    // with the empty value, which the new window below then has to read back.
    for (const char* value : {"0", "yes", ""}) {
        UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"), value);
        EXPECT_FALSE(ShowTipOfTheDayAtStartWanted()) << value;
    }
    window.reset();
    Window();
    EXPECT_EQ(ProgramState()->SystemData()->GetField("SYS_SHOWTIPOFTHEDAY"), QString()) << "read back from that key";
}

// Closing the tip window with its close box keeps the settings as they were.
TEST_F(ShellTest, TipOfTheDayClosedByItsCloseBoxStoresNothing)
{
    UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("LastTip"), QStringLiteral("5"));
    TOVMainWindow& w = Window();
    // Closes the dialog without touching a control, so the form's own close button, which stores
    // the choices in the test before, is never used.
    prompts.queueDialog([](QDialog& dialog) {
        dialog.close();
        return dialog.result();
    });
    UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"), QStringLiteral("1"));
    w.Help().ShowTipOfTheDayAtStart();
    EXPECT_EQ(UserSettingsFile()->ReadString("Settings", "LastTip", QString()), QStringLiteral("5"));
    EXPECT_EQ(UserSettingsFile()->ReadString("Settings", "ShowTipOfTheDay", QString()), QStringLiteral("1"));
}

namespace {

// Asks a question from inside a change notice.
class AskingListener : public QObject {
public:
    explicit AskingListener(TEventNotifier* notices)
    {
        // The question is asked in the slot itself, so it comes up while the notice is still being
        // handed round to the listeners.
        connect(notices, &TGuestNotifier::seatListChanged, this, [this] {
            answer = ShowMessageDialog(QStringLiteral("Delete?"), QStringLiteral("Question"),
                                       ov::MessageKind::Confirmation, 0, 1, ov::mbYes | ov::mbNo);
        });
    }
    // Starts at -1 so that a slot that never ran cannot be mistaken for an answer.
    int answer = -1;
};

} // namespace

TEST_F(ShellTest, NoBoxIsShownWhileAChangeIsDelivered)
{
    Window();
    AskingListener listener(ProgramState()->EventNotices());
    // The queued Yes differs from the expected No, so a box that was shown after all would give
    // itself away. It stays in the queue and is used by the call outside the delivery at the end.
    prompts.queueMessage(ov::mrYes);
    ProgramState()->EventNotices()->AnnounceList(TGuestNotifier::lnSeatListChanged);
    EXPECT_EQ(listener.answer, ov::mrNo); // the default button
    EXPECT_EQ(prompts.totalAsked(), 0);
    // The mark for a running delivery has to be gone once AnnounceList returns, or later questions
    // would be answered without being shown.
    EXPECT_FALSE(ListenerDeliveryActive());
    // Outside a delivery the box is shown.
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("x"), QStringLiteral("y"), ov::MessageKind::Confirmation, 0, 1,
                                ov::mbYes | ov::mbNo),
              ov::mrYes);
}

TEST_F(ShellTest, MessageBoxHelpButtonOpensTheHelp)
{
    ov::MessageRequest request;
    request.buttons = ov::mbOK | ov::mbHelp;
    request.helpContext = 7;
    ov::TMessageForm::SetHelpHandler({}); // a window an earlier test made may have left its own
    {
        // The request asks for a Help button, but with no handler the box leaves it out, so there
        // is never a button that does nothing. The inner block destroys this box before the window
        // is made.
        ov::TMessageForm without(request);
        EXPECT_EQ(without.findChild<QPushButton*>(QStringLiteral("Help")), nullptr);
    }
    Window();
    int asked = -1;
    // Replaces the handler after Window(), since the window sets its own when it is made; in the
    // other order the test's handler would be lost.
    ov::TMessageForm::SetHelpHandler([&](int context) { asked = context; });
    ov::TMessageForm form(request);
    auto* help = form.findChild<QPushButton*>(QStringLiteral("Help"));
    ASSERT_NE(help, nullptr);
    help->click();
    EXPECT_EQ(asked, 7);
    // The result stays 0 because the help button, unlike OK, does not end the dialog.
    EXPECT_EQ(form.result(), 0); // the box stays open
    // The handler refers to the local variable asked, so it has to be removed before the test
    // returns and that variable ends.
    ov::TMessageForm::SetHelpHandler({});
}

TEST_F(ShellTest, ScreenCursorsCarryTheirHotSpots)
{
    // The cursors are looked up by number after the window has been made. Each keeps a hot spot of
    // its own, so a drag points at the right pixel, and a number without a cursor gives the
    // ordinary arrow.
    Window();
    const QCursor seat = ScreenCursor(2);
    EXPECT_EQ(seat.shape(), Qt::BitmapCursor);
    EXPECT_EQ(seat.hotSpot(), QPoint(16, 16));
    EXPECT_EQ(ScreenCursor(4).hotSpot(), QPoint(8, 8));
    EXPECT_EQ(ScreenCursor(10).shape(), Qt::ArrowCursor); // no cursor has that number
    // The start-up cursor of copying drags.
    EXPECT_EQ(ScreenCursor(-23).shape(), Qt::BitmapCursor);
    EXPECT_EQ(ScreenCursor(-23).hotSpot(), QPoint(4, 4));
}

namespace {

// The log console window the user sees, nullptr while there is none.
QWidget* LogConsole()
{
    // Goes through hidden windows as well, so a closed console is still found. Being closed is
    // therefore checked by isVisible and being gone by the null pointer.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("LogConsoleForm"))
            return w;
    return nullptr;
}

// Follows the console's pointer without a check, so a caller must first have made sure that the
// console exists.
QString LogConsoleText() { return LogConsole()->findChild<QPlainTextEdit*>()->toPlainText(); }

} // namespace

TEST_F(ShellTest, LogConsoleOpensOnTheFirstLineAndKeepsCollecting)
{
    Window();
    ASSERT_EQ(LogConsole(), nullptr);
    // The key is turned into the text of the current language and the two values are filled in,
    // which gives "Guest added: Anna Berg (position 3)". The line below, which is no key, is kept
    // as it is.
    TOVLogger::Log(QStringLiteral("IMPORT_GUEST_ADDED %s %d"), {QStringLiteral("Anna Berg"), 3});
    ASSERT_NE(LogConsole(), nullptr);
    EXPECT_TRUE(LogConsole()->isVisible());
    // After the user has closed the console a new line must not bring it back to the screen, but
    // it still has to be added to the text.
    LogConsole()->close();
    TOVLogger::Log(QStringLiteral("plain line"));
    EXPECT_FALSE(LogConsole()->isVisible());
    EXPECT_EQ(LogConsoleText(), QStringLiteral("Guest added: Anna Berg (position 3)\nplain line"));
    // The console is a window of its own and outlives the test unless it is freed. The next test
    // begins by checking that there is none.
    TOVLogger::FreeConsole();
}

// Imports, automatic groups and role files write to the console through the
// event services the main window installs.
TEST_F(ShellTest, EventLinesReachTheLogConsole)
{
    Window();
    ASSERT_EQ(LogConsole(), nullptr);
    // Both elements are left open, so reading must fail. The failure has to come back as false and
    // also appear as a line that names the file.
    const QString roles = WriteFile("broken_roles.xml", "<orvanel-roles><role-config>");
    TRoleConfig config;
    EXPECT_FALSE(config.ReadSystemRoleConfigXML(roles));
    ASSERT_NE(LogConsole(), nullptr);
    EXPECT_TRUE(LogConsole()->isVisible());
    EXPECT_EQ(LogConsole()->windowTitle(), QStringLiteral("Log"));
    // Only the start of the line is compared, because the reason after the colon is the parser's
    // own wording.
    EXPECT_TRUE(LogConsoleText().startsWith("Roles file " + roles + ": ")) << LogConsoleText().toStdString();
    LogText(QStringLiteral("one more line"));
    EXPECT_TRUE(LogConsoleText().endsWith("\none more line"));
    // The console is freed before the window goes, so the null check at the end can only be upset
    // by a new console that the last line opened.
    TOVLogger::FreeConsole();
    window.reset();
    LogText(QStringLiteral("after the main window"));
    EXPECT_EQ(LogConsole(), nullptr) << "no console without the main window";
}

TEST_F(ShellTest, NamedImagesAreAddedOnceAtTheListsSize)
{
    TNamedImageList list(16, 16);
    // The result is the picture's index in the list. The same name again gives 0 once more instead
    // of a second copy, and a file that does not exist gives -1 and adds nothing.
    EXPECT_EQ(AddNamedImageFile(&list, QStringLiteral("newevent.png"), QStringLiteral("actions")), 0);
    EXPECT_EQ(AddNamedImageFile(&list, QStringLiteral("newevent.png"), QStringLiteral("actions")), 0);
    EXPECT_EQ(AddNamedImageFile(&list, QStringLiteral("nothing.png"), QStringLiteral("actions")), -1);
    // A missing large picture falls back to the normal one, stored under the large name.
    EXPECT_EQ(AddNamedImageFileFrom(&list, QStringLiteral("nothing_L.png"), QStringLiteral("help.png"),
                                    QStringLiteral("actions")),
              1);
    EXPECT_EQ(list.GetIndexByName(QStringLiteral("nothing_L.png")), 1);
    // The picture is 64 by 64 and the list holds 16 by 16, yet it is accepted. It gets index 2,
    // after newevent.png at 0 and the large name at 1.
    QImage big(64, 64, QImage::Format_ARGB32);
    big.fill(Qt::red);
    EXPECT_EQ(AddNamedGPImage(&list, QStringLiteral("red"), big), 2);
    // An entry for a recent file shows itself only while it has a file name. The name is a plain
    // field, so Update has to be called after each change.
    TOVFilenameAction recent(nullptr);
    recent.Update();
    EXPECT_FALSE(recent.isVisible());
    recent.FFileName = QStringLiteral("/tmp/x.ove");
    recent.Update();
    EXPECT_TRUE(recent.isVisible());
}

TEST(ShellStart, MainWindowStartupStepGivesMessageBoxesTheirHelpButton)
{
    RunModuleShutdown(); // the steps an earlier test started run again below
    ov::MessageRequest request;
    request.buttons = ov::mbOK | ov::mbHelp;
    EXPECT_EQ(ov::TMessageForm(request).findChild<QPushButton*>(QStringLiteral("Help")), nullptr);
    // The start-up steps alone must set the help handler, without a main window being made. The
    // box before them has no Help button and the box after them has one.
    RunModuleStartup();
    EXPECT_NE(ov::TMessageForm(request).findChild<QPushButton*>(QStringLiteral("Help")), nullptr);
    // Undoes the steps again, so a later test does not find the handler already set.
    RunModuleShutdown();
}

TEST_F(ShellTest, ObjectLibraryHoldsTheShippedObjectsAndKeepsTheUsersOwn)
{
    TOVMainWindow& w = Window();
    auto* library = dynamic_cast<TTableLibrary*>(EventServices().tableLibrary);
    ASSERT_NE(library, nullptr);
    ASSERT_GT(library->ObjectCount(), 10);
    // Reading the shipped objects must not count as a change by the user, or each close would
    // write the user's file.
    EXPECT_FALSE(library->UserObjectsModified());

    // A copy stored as the user's own is written when the window closes
    // and read back by the next main window.
    std::unique_ptr<TOV_Object> copy(library->ObjectAt(0)->CreateCopy(nullptr, false));
    // Asks for a free name first, as the user's object goes into the same library as the shipped
    // ones and is looked up by this name at the end.
    const QString name = library->getUniqueName(QStringLiteral("My table"));
    // release() gives up the copy, so the library owns it from here on and the pointer may no
    // longer be used to delete it.
    library->AddObject(copy.release(), name, QString(), QStringLiteral("OWN_TABLES"), true);
    library->SetUserObjectsModified(true);
    ASSERT_TRUE(library->UserObjectsModified());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(QFile::exists(UserObjectsFilePath()));
    // Destroys the window and the library with it. The variables w and library must not be used
    // after this, and the shared service pointer has to be null so that nobody else uses it
    // either.
    window.reset();
    EXPECT_EQ(EventServices().tableLibrary, nullptr);
    Window();
    auto* again = dynamic_cast<TTableLibrary*>(EventServices().tableLibrary);
    ASSERT_NE(again, nullptr);
    // The new library was built from the files alone, so finding the name shows that the object
    // was really written and read back.
    ASSERT_NE(again->FindObject(name), nullptr);
}

// The room filter chosen from the room windows' filter menu keeps greying
// the guests it leaves out as they change, also after the event's
// defaulting rules and other filters were read.
TEST_F(ShellTest, TheChosenRoomFilterFollowsGuestChanges)
{
    RegisterRoomViewWindows();
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    QAction* confirmedOnly = w.FindAction(QStringLiteral("ROOMVIEW_FILTER_CONFIRMED"));
    ASSERT_NE(confirmedOnly, nullptr);
    confirmedOnly->trigger();
    TPersonList* list = ProgramState()->EventData()->GuestList();
    TOV_Guest* open = nullptr;
    // Stops at the first guest whose answer is still open. The sample event must have at least
    // one, otherwise the check after the loop ends the test.
    for (int i = 0; i < list->count() && !open; ++i)
        if (list->GuestAt(i)->GuestState() == csUnconfirmed)
            open = list->GuestAt(i);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->FilterState(), fsUnselected);
    // The filter is not triggered again: changing the field must be enough. Confirmed brings the
    // guest in, and cancelled takes him out once more although CONFIRMED is still 1.
    open->GuestData()->SetField(QStringLiteral("CONFIRMED"), QStringLiteral("1"));
    EXPECT_EQ(open->FilterState(), fsSelected);
    open->GuestData()->SetField(QStringLiteral("CANCELLED"), QStringLiteral("1"));
    EXPECT_EQ(open->FilterState(), fsUnselected);
    w.SetEModified(false);
}

TEST_F(ShellTest, GuestScoresAreRecomputedForTheWholeEvent)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    TPersonList* list = ProgramState()->EventData()->GuestList();
    // A seated guest with links, and an unseated one.
    TOV_Guest* linked = nullptr;
    TOV_Guest* unseated = nullptr;
    // Takes the first guest of each kind. Links are asked for because the score of a seated guest
    // with links has something to be worked out from.
    for (int i = 0; i < list->count(); ++i) {
        TOV_Guest* g = list->GuestAt(i);
        if (!linked && g->IsSeated() && g->GuestlinkCount() > 0)
            linked = g;
        if (!unseated && !g->IsSeated())
            unseated = g;
    }
    ASSERT_TRUE(linked && unseated);
    // The expected score comes from the guest's own calculation and not from a fixed number, so
    // the test checks that the whole event is gone through, not the formula itself.
    linked->CalculateScore();
    const float expected = linked->GuestScore();
    // Both scores are overwritten with a value that no longer fits, so a guest left out of the
    // update would still show 12345.
    linked->SetGuestScore(12345);
    unseated->SetGuestScore(12345);
    UpdateEventScores(ProgramState()->EventData());
    EXPECT_FLOAT_EQ(linked->GuestScore(), expected);
    // A guest without a seat gets the fixed score -100.
    EXPECT_FLOAT_EQ(unseated->GuestScore(), -100);
    w.SetEModified(false);
}

namespace {

// The place and size the main window keeps in the user's settings.
QStringList SavedWindowPos()
{
    // The order matters to the callers: the first four values are place and size, and index 4 is
    // the maximised mark. A key that is not there adds an empty text, so the list has five entries
    // in any case.
    QStringList values;
    for (const char* key : {"Left", "Top", "Width", "Height", "Maximized"})
        values << UserSettingsFile()->ReadString(QStringLiteral("WindowPos"), QLatin1String(key), QString());
    return values;
}

} // namespace

TEST_F(ProgramTest, TheWindowComesBackWhereItWasAsLargeAsItWasAndMaximisedWhenItWas)
{
    const QString file = SampleCopy();
    // ov shows its window, then opens the event; a window system frames a
    // shown window a little later, so the place may also be restored before
    // the window has its frame.
    struct Order {
        const char* name;
        bool framedFirst;
    };
    for (const Order order : {Order{"framed first", true}, Order{"framed later", false}}) {
        // Each order begins without a stored place, so its first start has nothing to restore and
        // the second order does not inherit from the first.
        UserSettingsFile()->EraseSection(QStringLiteral("WindowPos"));
        QStringList firstSaved;
        QRect firstInner, firstFrame;
        // Start 0 saves a place, start 1 is the first to restore it and is taken as the measure,
        // and starts 2 and 3 must match it. An error of one frame width per start would add up and
        // show here.
        for (int start = 0; start < 4; ++start) {
            TOVMainWindow& w = Window();
            if (order.framedFirst) {
                w.show();
                w.FormShow(file);
            } else {
                w.FormShow(file);
                w.show();
            }
            // Lets the window system's answers arrive, so that the place is read after the window
            // has got its frame.
            QApplication::processEvents();
            if (start == 1) {
                firstInner = w.geometry();
                firstFrame = w.frameGeometry();
            } else if (start > 1) {
                EXPECT_EQ(w.geometry(), firstInner) << order.name << ", start " << start;
                EXPECT_EQ(w.frameGeometry(), firstFrame) << order.name << ", start " << start;
            }
            ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("EXIT_ACTION")));
            ASSERT_FALSE(w.isVisible());
            window.reset();
            // The values saved by the first start must come out the same after each later one,
            // which also catches a drift that the window's own geometry does not show.
            if (start == 0)
                firstSaved = SavedWindowPos();
            else
                EXPECT_EQ(SavedWindowPos(), firstSaved) << order.name << ", start " << start;
        }
        EXPECT_EQ(firstSaved.value(4), "0");
    }

    // Maximised when it closes: maximised when it starts again, and back to
    // its place and size when the user restores it.
    TOVMainWindow& w = Ov(file);
    const QRect normal = w.geometry();
    const QStringList saved = SavedWindowPos();
    w.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(w.isMaximized());
    ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("EXIT_ACTION")));
    window.reset();
    // Place and size saved by a maximised window are those it has when it is not maximised. Saving
    // the full screen size would leave nothing to go back to.
    EXPECT_EQ(SavedWindowPos().mid(0, 4), saved.mid(0, 4));
    EXPECT_EQ(SavedWindowPos().value(4), "1");
    TOVMainWindow& again = Ov(file);
    EXPECT_TRUE(again.isMaximized());
    again.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(again.geometry(), normal);
    ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("EXIT_ACTION")));
    // Closed in its normal state, the window saves all five values as before, with the maximised
    // mark back at "0".
    EXPECT_EQ(SavedWindowPos(), saved);
}

TEST_F(ProgramTest, LeavingTicketingShowsTheListsTheWorkflowStepShowed)
{
    TOVMainWindow& w = OvWithSample();
    QWidget* guests = w.ToolWindow(ovwin::GuestList);
    QWidget* library = w.ToolWindow(ovwin::ObjectLibrary);
    ASSERT_TRUE(guests && library);
    // Both conditions are needed: the main window must count the list as shown, and the list must
    // really be visible on the screen.
    auto onScreen = [&w](QWidget* list) { return w.ToolWindowShown(list) && list->isVisible(); };
    struct Step {
        const char* command;
        bool guestList;
    };
    // The event editor comes twice, so it is also tried after another step has been left. In each
    // step exactly one of the two lists is shown, which is why a single flag describes both.
    for (const Step step : {Step{"EVENT_EDITOR", true}, Step{"ROOM_DESIGNER", false}, Step{"EVENT_EDITOR", true}}) {
        ASSERT_TRUE(ChooseMenuEntry(QLatin1String(step.command)));
        ASSERT_EQ(onScreen(guests), step.guestList) << step.command;
        ASSERT_EQ(onScreen(library), !step.guestList) << step.command;
        // The second round enters ticketing from the state that the first one restored. It fails
        // if the lists remembered were those hidden by ticketing itself.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("TICKETING")));
            EXPECT_FALSE(onScreen(guests));
            EXPECT_FALSE(onScreen(library));
            ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("TICKETING_EXIT_ACTION")));
            EXPECT_EQ(onScreen(guests), step.guestList) << step.command << ", round " << round;
            EXPECT_EQ(onScreen(library), !step.guestList) << step.command << ", round " << round;
        }
    }
}
