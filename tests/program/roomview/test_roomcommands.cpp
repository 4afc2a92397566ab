// The room window's commands and the canvas's clipboard, zoom and guide
// line operations behind them.

#include "roomcanvastest.h"

#include "event/roomreader.h"
#include "rooms/helplines.h"
#include "rooms/objectgroup.h"
#include "support/program/roomcommand.h"

#include <QClipboard>
#include <QGuiApplication>

using RoomCommandTest = RoomWindowTest;

TEST_F(RoomCommandTest, ClipboardRoundTripAndDuplicate)
{
    window->SetViewmode(vmRoomDesigner);
    TOV_Object* table = tablesOf(room()).front();
    canvas->SelectObject(table, true);
    const int before = room()->TableCount();
    RunRoomCommand(*window, "COPY_SELECTION");
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasFormat(RoomObjectsMimeType));
    EXPECT_TRUE(mime->text().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ov-objects>\n"));
    EXPECT_TRUE(canvas->Selection().isEmpty());

    RunRoomCommand(*window, "INSERT_FROM_CLIPBOARD");
    EXPECT_EQ(room()->TableCount(), before + 1);
    ASSERT_EQ(canvas->Selection().size(), 1);
    TOV_Object* pasted = canvas->Selection().front();
    EXPECT_EQ(pasted->ETopLeft(), table->ETopLeft()); // where the document puts it
    EXPECT_EQ(pasted->SeatCount(), table->SeatCount());
    EXPECT_FALSE(pasted->HasGuests()); // guests never travel by clipboard

    RunRoomCommand(*window, "DUPLICATE_SELECTION");
    EXPECT_EQ(room()->TableCount(), before + 2);
    EXPECT_EQ(canvas->Selection().front()->ETopLeft(), (TPoint{table->ELeft() + 30, table->ETop() + 30}));

    // Foreign clipboard content: nothing to paste.
    QGuiApplication::clipboard()->setText("<ov-objects/>");
    window->UpdateActions();
    EXPECT_FALSE(window->Command("INSERT_FROM_CLIPBOARD")->isEnabled());
}

TEST_F(RoomCommandTest, GroupAndUngroupNeverTouchFreedObjects)
{
    window->SetViewmode(vmRoomDesigner);
    const QList<TOV_Object*> tables = tablesOf(room());
    ASSERT_GE(tables.size(), 2);
    const qsizetype seatsBefore = seats(room()).size();
    TOV_Seat* seat = seatWhere(true);
    TOV_Guest* guest = seat->EGuest();
    canvas->SelectObject(seat->ETable(), true);
    canvas->SelectObject(tables[0] == seat->ETable() ? tables[1] : tables[0], false);
    canvas->SelectObject(seat, false); // a seat of a grouped table selected too
    RunRoomCommand(*window, "GROUP_OBJECTS");
    ASSERT_EQ(canvas->Selection().size(), 1);
    auto* group = dynamic_cast<TOV_ObjectGroup*>(canvas->Selection().front());
    ASSERT_TRUE(group);
    EXPECT_EQ(seats(room()).size(), seatsBefore);
    EXPECT_TRUE(guest->IsSeated()); // the guests sit in the group's copies
    grab();

    RunRoomCommand(*window, "UNGROUP_OBJECTS");
    EXPECT_TRUE(canvas->Selection().isEmpty());
    EXPECT_EQ(seats(room()).size(), seatsBefore);
    grab();
}

TEST_F(RoomCommandTest, TableCommandsMarkTheEventModified)
{
    window->SetViewmode(vmRoomDesigner);
    TOV_Seat* seat = seatWhere(true);
    auto* table = seat->ETable();
    canvas->SelectObject(table, true);
    for (const char* name : {"MIRROR_H", "MIRROR_V", "ROTATE_RIGHT", "REMOVEGUESTS"}) {
        event->SetModified(false);
        RunRoomCommand(*window, name);
        EXPECT_TRUE(event->Modified()) << name;
    }
    EXPECT_EQ(table->OccupiedSeatCount(), 0);
    window->UpdateActions();
    EXPECT_FALSE(window->Command("REMOVEGUESTS")->isEnabled()); // nobody left

    // Zoom steps: at 100 there is no larger step; at 10 no smaller one.
    window->SetEZoomFactor(100);
    window->UpdateActions();
    EXPECT_FALSE(window->Command("ZOOM_PLUS")->isEnabled());
    window->SetEZoomFactor(10);
    window->UpdateActions();
    EXPECT_FALSE(window->Command("ZOOM_MINUS")->isEnabled());
    RunRoomCommand(*window, "ZOOM_OPT");
    EXPECT_EQ(window->ZoomFactor(), 100);

    // The delete command shows only in the designer.
    window->SetViewmode(vmGuestMode);
    window->UpdateActions();
    EXPECT_FALSE(window->Command("REMOVEOBJECT")->isVisible());
}

TEST_F(RoomCommandTest, SavingTheSelectionProposesASafeNameAndWritesFromTheOrigin)
{
    EXPECT_EQ(SafeFileName("../Hall: A/B*?"), "_Hall_ A_B__");
    EXPECT_EQ(SafeFileName("..."), "room");
    EXPECT_EQ(SafeFileName("  Garden\n"), "Garden");

    window->SetViewmode(vmRoomDesigner);
    TOV_Object* table = tablesOf(room()).front();
    table->SetEName("Head/table");
    canvas->SelectObject(table, true);
    const TPoint where = table->ETopLeft();
    const QString file = docsDir.filePath("objects.ovo");
    prompts.queueFiles(QStringList{file});
    EXPECT_TRUE(window->SaveSelection());
    ASSERT_EQ(prompts.fileChoosers().size(), 1);
    EXPECT_EQ(prompts.fileChoosers().front().fileName, "Head_table.ovo");
    EXPECT_EQ(table->ETopLeft(), where); // stays in place
    TRoomReadResult read = ReadRoomObjects(ReadAll(file).mid(ReadAll(file).indexOf('\n') + 1));
    ASSERT_TRUE(read.root) << read.error.toStdString();
    ASSERT_EQ(read.root->ChildCount(), 1);
    EXPECT_EQ(read.root->ChildAt(0)->ETopLeft(), (TPoint{0, 0}));

    prompts.queueFiles(std::nullopt);
    EXPECT_FALSE(window->SaveSelection()); // cancelled
}

TEST_F(RoomCommandTest, ZoomGesturesAndGuideLines)
{
    // Zoom to a clicked seat's table; zoom in on a rectangle.
    canvas->SetZoomSteps({25, 40, 50, 60, 75, 80, 100});
    canvas->OnZoomGesture = [this](int z) { window->SetEZoomFactor(z); };
    TOV_Seat* seat = seatWhere(true);
    EXPECT_EQ(canvas->GetZoomObject(seat), seat->ETable());
    QRect target;
    const int fit = canvas->ZoomToFitObject(seat->ETable(), target);
    EXPECT_GT(fit, 100);
    EXPECT_LE(fit, 200);
    EXPECT_EQ(canvas->ZoomRectangle(QRect(10, 10, 0, 0), true, target), 100); // a click: one step
    EXPECT_EQ(canvas->ZoomRectangle(QRect(0, 0, 4, 4), true, target), 200);   // a tiny band: the limit
    EXPECT_EQ(canvas->ZoomRectangle(QRect(0, 0, 4, 4), false, target), 10);

    canvas->SetCurrentEditMode(remZoomObj);
    const QPoint p = centre(seat);
    mouse(QEvent::MouseButtonPress, p);
    mouse(QEvent::MouseButtonRelease, p);
    EXPECT_EQ(window->ZoomFactor(), fit);
    canvas->SetCurrentEditMode(remSelect);

    // A guide line dragged out over the top edge is removed.
    window->SetViewmode(vmRoomDesigner);
    window->SetEZoomFactor(100);
    canvas->SetHorzHelpLine(41);
    const int lines = room()->HelpLines()->Count();
    const THelpLineItem* added = room()->HelpLines()->Items(lines - 1);
    drag(QPoint(700, 41), QPoint(700, 71));
    EXPECT_FLOAT_EQ(added->Position, 71);
    drag(QPoint(700, 71), QPoint(700, -5));
    EXPECT_EQ(room()->HelpLines()->Count(), lines - 1);
}

TEST_F(RoomCommandTest, RoomCommandsOfTheMainWindow)
{
    // One room window shows any room: new and imported rooms open in it.
    mainForm.State().SystemData()->SetField("SYS_MULTIROOMVIEW", "1");
    const int roomCount = event->RoomList()->Count();

    // Removing asks first; No (the default) keeps the room.
    prompts.queueMessage(ov::mrNo);
    EXPECT_FALSE(RemoveRoomCommand(rooms, room(0)));
    EXPECT_EQ(event->RoomList()->Count(), roomCount);

    // Yes: the window showing it lets go and shows no freed object.
    canvas->SelectObject(tablesOf(room(0)).front(), true);
    prompts.queueMessage(ov::mrYes);
    event->SetModified(false);
    EXPECT_TRUE(RemoveRoomCommand(rooms, room(0)));
    EXPECT_EQ(event->RoomList()->Count(), roomCount - 1);
    EXPECT_TRUE(event->Modified());
    grab(); // follows to the remaining room
    EXPECT_EQ(window->Room(), room(0));

    // Exporting proposes the room's name as a safe file name.
    room(0)->SetEName("Garden/../terrace");
    const QString file = docsDir.filePath("garden.ovr");
    prompts.queueFiles(QStringList{file});
    EXPECT_TRUE(ExportRoomCommand(mainForm.State(), room(0)));
    EXPECT_EQ(prompts.fileChoosers().back().fileName, "Garden_.._terrace.ovr");
    EXPECT_TRUE(QFileInfo::exists(file));

    // Importing it back adds a room shown in the shared window.
    prompts.queueFiles(QStringList{file});
    TOV_Group* imported = ImportRoomCommand(rooms);
    ASSERT_TRUE(imported);
    EXPECT_EQ(window->Room(), imported);
    EXPECT_EQ(imported->SeatCount(), room(0)->SeatCount());

    prompts.queueText(QStringLiteral("Terrace"));
    EXPECT_TRUE(RenameRoomCommand(rooms, imported));
    EXPECT_EQ(window->windowTitle(), "Room: Terrace");

    TOV_Group* added = AddRoomCommand(rooms);
    ASSERT_TRUE(added);
    EXPECT_EQ(window->Room(), added);
    EXPECT_EQ(event->RoomList()->Count(), roomCount + 1);
}
