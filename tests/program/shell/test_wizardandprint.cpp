// The main window's PRINT follows the active page (a room window prints its
// room, a preview its report, any other page nothing), and its ADDTABLE
// opens the table wizard, whose table stands in a new room of the event.

#include "shellenv.h"

#include "foundation/programstate.h"
#include "reports/pgxviewer.h"
#include "rooms/roomgroup.h"
#include "roomview/roomwindow.h"
#include "roomview/segmentlibrary.h"
#include "roomview/tabledesigner.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roomview.h"
#include "shell/workflow.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

namespace {

class MainPrintTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterGuestUIWindows();
        RegisterRoomViewWindows();
        TOVMainWindow& w = Window();
        w.resize(1200, 800);
        w.FormShow(SampleCopy());
        w.show();
    }

    // PRINT's state with `page` as the active page.
    bool printEnabledOn(QWidget* page)
    {
        Window().PageControl()->setCurrentWidget(page);
        Window().Actions().UpdateAll();
        return Window().FindAction("PRINT")->isEnabled();
    }

    QWidget* firstPage(const std::function<bool(QWidget*)>& fits)
    {
        QTabWidget* pages = Window().PageControl();
        for (int i = 0; i < pages->count(); ++i)
            if (fits(pages->widget(i)))
                return pages->widget(i);
        return nullptr;
    }
};

} // namespace

TEST_F(MainPrintTest, PrintFollowsTheActivePage)
{
    TOVMainWindow& w = Window();
    QAction* print = w.FindAction("PRINT");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->text(), "&Print...");

    auto* room = dynamic_cast<TRoomWindow*>(w.ToolWindow(ovwin::RoomView));
    ASSERT_TRUE(room);
    ASSERT_TRUE(room->Room());
    EXPECT_TRUE(printEnabledOn(room));

    // PRINT runs the room window's own PRINT_ROOM.
    int roomPrints = 0;
    QObject::connect(room->Command("PRINT_ROOM"), &QAction::triggered, [&] { ++roomPrints; });
    print->trigger();
    EXPECT_EQ(roomPrints, 1);
    EXPECT_FALSE(w.IsPrinting()); // the settings were not confirmed: nothing printed

    // Not while a room print runs, nor for a room without size.
    w.SetPrinting(true);
    EXPECT_FALSE(printEnabledOn(room));
    w.SetPrinting(false);
    const int width = room->Room()->EWidth();
    room->Room()->SetEWidth(0);
    EXPECT_FALSE(printEnabledOn(room));
    room->Room()->SetEWidth(width);

    // A page that is neither a room nor a preview prints nothing.
    QWidget* other = firstPage(
        [](QWidget* p) { return !dynamic_cast<TRoomWindow*>(p) && !dynamic_cast<TPgxViewer*>(p); });
    ASSERT_TRUE(other);
    EXPECT_FALSE(printEnabledOn(other));
    print->trigger();
    EXPECT_EQ(roomPrints, 1);

    // A preview of a report prints through its own print command.
    auto* preview = dynamic_cast<TPgxViewer*>(firstPage([](QWidget* p) { return dynamic_cast<TPgxViewer*>(p); }));
    ASSERT_TRUE(preview);
    EXPECT_EQ(printEnabledOn(preview), preview->Action("ActionPrint")->isEnabled());
    int reportPrints = 0;
    QObject::connect(preview->Action("ActionPrint"), &QAction::triggered, [&] { ++reportPrints; });
    if (print->isEnabled()) {
        print->trigger();
        EXPECT_EQ(reportPrints, 1);
    }
    EXPECT_EQ(roomPrints, 1);
}

TEST_F(MainPrintTest, AddTableOpensTheWizardWhoseTableGetsARoom)
{
    TOVMainWindow& w = Window();
    TEventDataset* event = ProgramState()->EventData();
    ASSERT_TRUE(event);
    const int rooms = event->RoomList()->Count();
    QAction* add = w.FindAction("ADDTABLE");
    ASSERT_TRUE(add);
    w.Actions().UpdateAll();
    ASSERT_TRUE(add->isEnabled());
    prompts.queueDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Table Wizard");
        for (const char* caption : {"Next >", "Finish"})
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == QLatin1String(caption)) {
                    b->click();
                    break;
                }
        return d.result();
    });
    add->trigger();
    ASSERT_EQ(event->RoomList()->Count(), rooms + 1);
    TOV_Group* made = event->RoomList()->RoomGroupAt(rooms);
    EXPECT_EQ(made->EName(), "New Room");
    QList<TOV_Object*> tables;
    made->GetTables(tables);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.front()->SeatCount(), 24);
    EXPECT_TRUE(w.Document().Modified());
    // The room shows in a room window.
    bool shown = false;
    for (TRoomWindow* r : Window().RoomWindows().Windows())
        shown = shown || r->Room() == made;
    EXPECT_TRUE(shown);
}

TEST_F(MainPrintTest, TheTableDesignerOpensWithTheSegmentLibraryBesideIt)
{
    QAction* show = Window().FindAction("WINDOW_TABLEDESIGNER");
    ASSERT_TRUE(show);
    show->trigger();
    auto* designer = Window().RoomWindows().MadeTableDesigner();
    ASSERT_TRUE(designer);
    auto* segments = designer->findChild<TFormSegmentLibrary*>();
    ASSERT_TRUE(segments);
    EXPECT_TRUE(segments->isVisible());
    EXPECT_FALSE(segments->Categories().isEmpty());
}
