// The room window's drawing tools, print areas and seat roles, driven with
// synthetic mouse events and scripted dialogs on the sample event.

#include "roomcanvastest.h"

#include "event/filterset.h"
#include "event/role.h"
#include "rooms/eventservices.h"
#include "rooms/graphics.h"
#include "rooms/helplines.h"
#include "rooms/infolabel.h"
#include "rooms/printarea.h"
#include "rooms/shapes.h"
#include "rooms/tablelibrary.h"
#include "support/program/roomcommand.h"

#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

using RoomToolsTest = RoomWindowTest;

// A point of the room's empty floor in window pixels, away from every object.
QPoint emptyFloor(TRoomCanvas* canvas, const QPoint& start)
{
    for (int y = start.y(); y < canvas->height() - 60; y += 13)
        for (int x = start.x(); x < canvas->width() - 120; x += 17)
            if (!canvas->getObjectAt({x, y}) && !canvas->getObjectAt({x + 100, y + 50}))
                return {x, y};
    return start;
}

// A window point on the table's own top (not on one of its seats); null
// when none is found.
QPoint tableTop(TRoomCanvas* canvas, TOV_Object* table)
{
    TXYWH tr;
    table->GetObjectWorldRect(tr);
    for (int dy = 0; dy < tr.height; dy += 3)
        for (int dx = 0; dx < tr.width; dx += 3) {
            const QPoint p = canvas->ViewToScreen(QPoint(tr.x + dx, tr.y + dy));
            if (canvas->getObjectAt(p) == table)
                return p;
        }
    return {};
}

template <class T>
QList<T*> childrenOf(TOV_Group* room)
{
    QList<T*> out;
    for (TOV_Object* o = room->GetFirstChild(); o; o = room->GetNextChild(o))
        if (auto* t = dynamic_cast<T*>(o))
            out << t;
    return out;
}

} // namespace

TEST_F(RoomToolsTest, DrawingToolsMakeShapesLinesTextsAndPictures)
{
    window->SetViewmode(vmRoomDesigner);
    canvas->SetZoomFactor(100);
    canvas->SetMagnetModes({});
    const QPoint at = emptyFloor(canvas, {20, 20});
    const int children = room()->ChildCount();

    // A rectangle drawn with the tool: the band's size, selected, the event modified.
    RunRoomCommand(*window, "TOOL_RECTOBJECT");
    EXPECT_EQ(canvas->CurrentEditMode(), remRect);
    EXPECT_TRUE(window->Command("TOOL_RECTOBJECT")->isChecked());
    canvas->SetCurrentFillColor(0xFF00FF00);
    drag(at, at + QPoint(80, 40));
    QList<TOV_ShapeObject*> shapes = childrenOf<TOV_ShapeObject>(room());
    ASSERT_EQ(room()->ChildCount(), children + 1);
    TOV_ShapeObject* rect = shapes.last();
    EXPECT_EQ(rect->DrawType(), shdtRect);
    EXPECT_EQ(rect->ETopLeft(), (TPoint{at.x(), at.y()}));
    EXPECT_EQ(rect->EWidth(), 80);
    EXPECT_EQ(rect->EHeight(), 40);
    EXPECT_EQ(rect->FillColor(), 0xFF00FF00u);
    EXPECT_EQ(canvas->Selection(), QList<TOV_Object*>{rect});
    EXPECT_TRUE(event->Modified());
    // Painted: the fill shows inside.
    const QImage img = canvas->grab().toImage();
    EXPECT_EQ(img.pixelColor(at + QPoint(40, 20)), QColor(0, 255, 0));

    // A click without a drag draws nothing; a line of any size stays.
    mouse(QEvent::MouseButtonPress, at + QPoint(200, 0));
    mouse(QEvent::MouseButtonRelease, at + QPoint(200, 0));
    EXPECT_EQ(room()->ChildCount(), children + 1);
    RunRoomCommand(*window, "TOOL_LINEDRAW");
    drag(at + QPoint(0, 60), at + QPoint(50, 60));
    ASSERT_EQ(room()->ChildCount(), children + 2);
    auto* line = dynamic_cast<TOV_LineObject*>(room()->GetLastChild());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->EWidth(), 50);
    EXPECT_EQ(line->EHeight(), 0);

    // Snapping to the grid while drawing, but not with Shift held.
    canvas->SetMagnetModes({mmGridMagnetic, mmHelpLineMagnetic});
    RunRoomCommand(*window, "SHOW_GRID");
    RunRoomCommand(*window, "TOOL_OVALOBJECT");
    const QPoint odd = emptyFloor(canvas, {27, 200});
    drag(odd, odd + QPoint(47, 47));
    TOV_Object* oval = room()->GetLastChild();
    EXPECT_EQ(oval->ELeft() % 30, 0) << oval->ELeft();
    drag(odd, odd + QPoint(47, 47), Qt::ShiftModifier);
    EXPECT_EQ(room()->GetLastChild()->ELeft(), odd.x());

    // Texts ask for their text; cancelled or empty adds nothing.
    RunRoomCommand(*window, "TOOL_TEXTOBJECT");
    const int before = room()->ChildCount();
    answerTextDialog(std::nullopt);
    answerTextDialog(QString("Buffet"));
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
    EXPECT_EQ(room()->ChildCount(), before);
    mouse(QEvent::MouseButtonPress, at, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, at, Qt::ShiftModifier);
    auto* text = dynamic_cast<TOV_TextObject*>(room()->GetLastChild());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->EText(), "Buffet");
    EXPECT_EQ(canvas->Selection(), QList<TOV_Object*>{text});
    // Its letters are drawn (dark pixels inside its rectangle).
    canvas->ClearSelection();
    const QImage shot = canvas->grab().toImage();
    int dark = 0;
    for (int y = 0; y < text->EHeight(); ++y)
        for (int x = 0; x < text->EWidth(); ++x)
            dark += qGray(shot.pixel(canvas->ViewToScreen(QPoint(text->ELeft() + x, text->ETop() + y)))) < 100;
    EXPECT_GT(dark, 20);

    // Pictures come from the main window's picture chooser.
    QTemporaryDir dir;
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(Qt::red);
    const QString file = dir.filePath("plant.png");
    ASSERT_TRUE(pic.save(file));
    RunRoomCommand(*window, "TOOL_IMAGEOBJECT");
    mouse(QEvent::MouseButtonPress, at); // cancelled: nothing
    mouse(QEvent::MouseButtonRelease, at);
    EXPECT_EQ(room()->ChildCount(), before + 1);
    mainForm.imagePathAnswer = file;
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
    auto* image = dynamic_cast<TOV_ImageObject*>(room()->GetLastChild());
    ASSERT_TRUE(image);
    EXPECT_EQ(canvas->Selection(), QList<TOV_Object*>{image});
    // Picked outside the image folders: copied into the user's, shown at its own size.
    EXPECT_EQ(image->EWidth(), 40);
    EXPECT_EQ(image->EHeight(), 30);
    EXPECT_TRUE(QFileInfo::exists(userDir.path() + "/Orvanel/images/plant.png"));
    RunRoomCommand(*window, "TOOL_SELECT");
    savePicture("roomview_drawing_tools.png");
}

// The window and its canvas use the main window's services their room
// windows were handed, also while no main window is installed.
TEST_F(RoomToolsTest, TheWindowUsesTheMainWindowServicesItWasHanded)
{
    struct Uninstalled {
        TOVMainForm* previous = MainForm();
        Uninstalled() { InstallMainForm(nullptr); }
        ~Uninstalled() { InstallMainForm(previous); }
    } uninstalled;
    window->SetViewmode(vmRoomDesigner);
    canvas->SetZoomFactor(100);
    canvas->SetMagnetModes({});
    const QPoint at = emptyFloor(canvas, {20, 20});
    const int children = room()->ChildCount();

    // The picture tool asks the handed picture chooser.
    QTemporaryDir dir;
    QImage pic(20, 10, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    mainForm.imagePathAnswer = dir.filePath("lamp.png");
    ASSERT_TRUE(pic.save(mainForm.imagePathAnswer));
    RunRoomCommand(*window, "TOOL_IMAGEOBJECT");
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
    ASSERT_EQ(room()->ChildCount(), children + 1);
    EXPECT_TRUE(dynamic_cast<TOV_ImageObject*>(room()->GetLastChild()));
    RunRoomCommand(*window, "TOOL_SELECT");

    // Closed, it docks back through the handed main window.
    mainForm.calls.clear();
    window->close();
    EXPECT_EQ(mainForm.calls, QStringList{"ShowDockPanel"});
}

TEST_F(RoomToolsTest, PrintAreasAreDrawnMovedRenamedAndDeleted)
{
    canvas->SetZoomFactor(50);
    // Shown from the start.
    ASSERT_TRUE(canvas->viewoptions().contains(voPrintAreas));
    TPrintAreas* areas = room()->PrintAreas();
    const int count = areas ? areas->Count() : 0;

    // Drawn from bottom right to top left: the same rectangle, in room units.
    RunRoomCommand(*window, "PRINTAREA_SELECTION");
    prompts.queueForm(false);
    drag({300, 200}, {100, 100});
    EXPECT_EQ(room()->PrintAreas() ? room()->PrintAreas()->Count() : 0, count); // cancelled
    prompts.queueForm(true, {{"QUERYRESULT", "Stage"}});
    drag({300, 200}, {100, 100});
    areas = room()->PrintAreas();
    ASSERT_TRUE(areas);
    ASSERT_EQ(areas->Count(), count + 1);
    TPrintAreaItem* area = areas->AreaAt(count);
    EXPECT_EQ(area->AreaName(), "Stage");
    EXPECT_EQ(area->AreaRect(), (TXYWH{200, 200, 400, 200}));
    EXPECT_TRUE(event->Modified());
    savePicture("roomview_printarea.png");

    // The right edge dragged with the select tool.
    RunRoomCommand(*window, "TOOL_SELECT");
    drag({300, 150}, {340, 150});
    EXPECT_EQ(area->width(), 480);

    // A right click on its icon square makes it the context print area.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(104, 104), canvas->mapToGlobal(QPointF(104, 104)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &right);
    EXPECT_EQ(canvas->ContextPrintArea(), area);
    window->UpdateActions();
    EXPECT_TRUE(window->Command("RENAME_PRINTAREA")->isEnabled());
    prompts.queueForm(true, {{"QUERYRESULT", "Dance floor"}});
    RunRoomCommand(*window, "RENAME_PRINTAREA");
    EXPECT_EQ(area->AreaName(), "Dance floor");
    RunRoomCommand(*window, "DELETE_PRINTAREA");
    EXPECT_EQ(areas->Count(), count);
    EXPECT_EQ(canvas->ContextPrintArea(), nullptr);
    window->UpdateActions();
    EXPECT_FALSE(window->Command("DELETE_PRINTAREA")->isEnabled());
}

TEST_F(RoomToolsTest, SeatRolesOfASeatAndOfAWholeTable)
{
    TOV_Seat* seat = seatWhere(false);
    ASSERT_TRUE(seat);
    TOV_Table* table = seat->ETable();
    ASSERT_TRUE(table);
    auto rightClick = [&](const QPoint& pt) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(pt), canvas->mapToGlobal(QPointF(pt)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    };
    // The roles below the root, each item carrying its role id.
    auto items = [&] {
        QList<QAction*> leaves;
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions())
                if (a->menu())
                    walk(a->menu());
                else if (a->objectName() == "SEATROLESELECT")
                    leaves << a;
        };
        emit window->SeatRoleMenu()->aboutToShow();
        walk(window->SeatRoleMenu());
        return leaves;
    };
    rightClick(centre(seat));
    QList<QAction*> leaves = items();
    ASSERT_GT(leaves.size(), 2);
    QAction* pick = leaves[1];
    const int role = pick->data().toInt();
    pick->trigger();
    EXPECT_EQ(seat->ESeatRole(), role);
    EXPECT_TRUE(event->Modified());
    // Reopened, the seat's role is the checked one.
    leaves = items();
    EXPECT_TRUE(leaves[1]->isChecked());
    EXPECT_FALSE(leaves[0]->isChecked());

    // On a table (a click on its top, not a seat) every seat takes the role.
    QList<TOV_Seat*> tableSeats;
    table->GetSeats(tableSeats);
    const QPoint top = tableTop(canvas, table);
    ASSERT_FALSE(top.isNull());
    rightClick(top);
    items()[0]->trigger();
    for (TOV_Seat* s : tableSeats)
        EXPECT_EQ(s->ESeatRole(), leaves[0]->data().toInt());
    RunRoomCommand(*window, "SEATROLECLEAR");
    for (TOV_Seat* s : tableSeats) {
        EXPECT_LE(s->ESeatRole(), 0);
        EXPECT_FALSE(s->Highlighted());
    }
    // On the floor the sub-menu offers nothing.
    rightClick(QPoint(canvas->width() - 2, canvas->height() - 2));
    for (QAction* a : items())
        EXPECT_FALSE(a->isEnabled());
}

TEST_F(RoomToolsTest, AFavouriteGoesIntoTheUsersLibrary)
{
    TTableLibrary library;
    ITableLibrary* before = EventServices().tableLibrary;
    EventServices().tableLibrary = &library;
    window->SetViewmode(vmRoomDesigner);
    TOV_Object* table = tablesOf(room()).front();
    const TPoint at = table->ETopLeft();
    window->UpdateActions();
    EXPECT_FALSE(window->Command("SAVE_AS_FAVORITE")->isEnabled());
    canvas->SelectObject(table, true);
    prompts.queueForm(false); // cancelled: nothing stored
    RunRoomCommand(*window, "SAVE_AS_FAVORITE");
    EXPECT_EQ(library.ObjectCount(), 0);
    prompts.queueForm(true, {{"QUERYRESULT1", "Our round table"}, {"QUERYRESULT2", "for ten"}});
    RunRoomCommand(*window, "SAVE_AS_FAVORITE");
    EventServices().tableLibrary = before;
    ASSERT_EQ(library.ObjectCount(), 1);
    TOV_Object* copy = library.FindObject("Our round table");
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, table);
    EXPECT_EQ(copy->ETopLeft(), (TPoint{0, 0}));
    EXPECT_EQ(table->ETopLeft(), at); // the original stays
    EXPECT_TRUE(SplitCategories(copy->ECategory()).contains("FAVORITES"));
    QFile saved(userDir.path() + "/Orvanel/config/user_objects.xml");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("Our round table"));
}

TEST_F(RoomToolsTest, GuideLinesAreDraggedOutOfTheRulers)
{
    window->SetViewmode(vmRoomDesigner);
    window->SetRulersVisible(true);
    canvas->SetZoomFactor(50);
    QApplication::processEvents();
    THelpLines* lines = room()->HelpLines();
    const int count = lines ? lines->Count() : 0;
    const QPoint inside = canvas->mapToGlobal(QPoint(200, 120));

    // A horizontal line from the horizontal ruler, at the pointer's room y.
    const QImage before = canvas->grab().toImage();
    window->RulerPress(Qt::Horizontal);
    window->RulerMove(Qt::Horizontal, inside + QPoint(0, -10));
    window->RulerMove(Qt::Horizontal, inside);
    EXPECT_EQ(canvas->HorzHelpLinePos(), 240);
    // The dotted preview across the canvas.
    const QImage preview = canvas->grab().toImage();
    auto inked = [&](int y) {
        int n = 0;
        for (int x = 0; x < 100; ++x)
            n += preview.pixelColor(x, y) != before.pixelColor(x, y);
        return n;
    };
    EXPECT_GT(inked(120), 20);
    EXPECT_EQ(inked(116), 0);
    window->RulerRelease(Qt::Horizontal);
    lines = room()->HelpLines();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->Count(), count + 1);
    EXPECT_EQ(lines->Items(count)->HelpLineType, hlHorz);
    EXPECT_FLOAT_EQ(lines->Items(count)->Position, 240);
    EXPECT_EQ(canvas->HorzHelpLinePos(), -1);
    EXPECT_TRUE(event->Modified());

    // Released outside the canvas: no line.
    window->RulerPress(Qt::Vertical);
    window->RulerMove(Qt::Vertical, inside);
    EXPECT_EQ(canvas->VertHelpLinePos(), 400);
    window->RulerMove(Qt::Vertical, window->mapToGlobal(QPoint(2, 2)));
    EXPECT_EQ(canvas->VertHelpLinePos(), -1);
    window->RulerRelease(Qt::Vertical);
    EXPECT_EQ(lines->Count(), count + 1);
    // A move without a press tracks nothing.
    window->RulerMove(Qt::Vertical, inside);
    EXPECT_EQ(canvas->VertHelpLinePos(), -1);
}

TEST_F(RoomToolsTest, DraggingNearAnEdgeScrollsTheRoom)
{
    canvas->SetZoomFactor(200);
    QApplication::processEvents();
    const QSize vp = window->ViewportSize();
    ASSERT_LT(vp.width(), canvas->width());
    auto dragMove = [&](const QPoint& viewPos) {
        const QPoint pt = viewPos + window->ScrollPosition();
        TOVDragMimeData mime(std::make_unique<TGuestDragObject>(guests().front(), 0, 0));
        // Qt hands moves only to the drag's target: an enter stands for them.
        QDragEnterEvent e(pt, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    };
    dragMove({vp.width() / 2, vp.height() / 2});
    EXPECT_TRUE(scrollStaysStill()) << "in the middle";
    dragMove({vp.width() - 10, vp.height() / 2});
    EXPECT_TRUE(scrollsTowards(1)) << "right edge";
    // Left edge with the room scrolled: back to the left; top edge unscrolled: nothing.
    dragMove({5, vp.height() / 2});
    EXPECT_TRUE(scrollsTowards(-1)) << "left edge";
    dragMove({vp.width() / 2, 5});
    EXPECT_TRUE(scrollStaysStill()) << "top edge";
    // Scrolling to the right, the drag ends: the room stops.
    dragMove({vp.width() - 10, vp.height() / 2});
    EXPECT_TRUE(scrollsTowards(1)) << "right edge again";
    QDragLeaveEvent leave;
    QApplication::sendEvent(canvas, &leave);
    EXPECT_TRUE(scrollStaysStill()) << "after the drag";
}

TEST_F(RoomToolsTest, RolesDroppedOnSeatsAndTables)
{
    TRoleConfig* roles = mainForm.roleConfig;
    ASSERT_TRUE(roles);
    TOV_Role* witness = roles->FindRoleByID(3);
    ASSERT_TRUE(witness);
    TOV_Seat* seat = seatWhere(false);
    TOV_Table* table = seat->ETable();
    // In both modes; a drag of two roles sets nothing, and the floor takes none.
    for (TViewmode mode : {vmGuestMode, vmRoomDesigner}) {
        window->SetViewmode(mode);
        seat->SetESeatRole(-1);
        auto two = std::make_unique<TRoleDragObject>(witness);
        two->AddRole(roles->FindRoleByID(2));
        EXPECT_FALSE(drop(std::move(two), centre(seat)));
        EXPECT_LE(seat->ESeatRole(), 0);
        EXPECT_TRUE(drop(std::make_unique<TRoleDragObject>(witness), centre(seat))) << mode;
        EXPECT_EQ(seat->ESeatRole(), 3);
    }
    EXPECT_FALSE(drop(std::make_unique<TRoleDragObject>(witness), QPoint(canvas->width() - 2, canvas->height() - 2)));
    EXPECT_TRUE(event->Modified());

    // A table: every seat takes the role.
    const QPoint top = tableTop(canvas, table);
    ASSERT_TRUE(drop(std::make_unique<TRoleDragObject>(roles->FindRoleByID(2)), top));
    QList<TOV_Seat*> tableSeats;
    table->GetSeats(tableSeats);
    for (TOV_Seat* s : tableSeats) {
        EXPECT_EQ(s->ESeatRole(), 2);
        EXPECT_FALSE(s->Highlighted());
    }
    EXPECT_EQ(TRoleDragObject::CreateEmpty()->Role(), nullptr);
}

TEST_F(RoomToolsTest, MoreRoomWindowsDesigningARoomAndTheRoomFilter)
{
    ASSERT_EQ(rooms.Windows(), QList<TRoomWindow*>{window.get()});
    mainForm.State().SystemData()->SetField("SYS_MULTIROOMVIEW", "1");
    EXPECT_TRUE(EMultiRoomViews(mainForm.State()));
    mainForm.State().SystemData()->SetField("SYS_MULTIROOMVIEW", "0");
    EXPECT_FALSE(EMultiRoomViews(mainForm.State()));

    // One window: closing it is refused.
    EXPECT_FALSE(RemoveRoomViewCommand(rooms, window.get()));
    QPointer<TRoomWindow> second = AddRoomViewCommand(rooms, vmGuestMode);
    ASSERT_TRUE(second);
    EXPECT_EQ(rooms.Windows().size(), 2);
    EXPECT_EQ(second->Room(), room(0));
    EXPECT_EQ(rooms.Showing(room(0)), (QList<TRoomWindow*>{window.get(), second.data()}));
    EXPECT_FALSE(RemoveRoomViewCommand(rooms, nullptr));
    EXPECT_TRUE(RemoveRoomViewCommand(rooms, second));
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(rooms.Showing(room(0)), QList<TRoomWindow*>{window.get()});
    EXPECT_EQ(rooms.Windows(), QList<TRoomWindow*>{window.get()});

    // Designing the room: its window switches to the designer.
    EXPECT_EQ(EditRoomCommand(rooms, room(0)), window.get());
    EXPECT_EQ(window->Viewmode(), vmRoomDesigner);
    window->SetViewmode(vmGuestMode);

    // The room filter greys the guests it leaves out; without one all show.
    TOV_FilterSet filters(ReadAll(SourceFile("config/filters.xml")), "filters.xml");
    SetRoomFilterSet(&filters);
    SelectRoomFilter(rooms.State(), "ROOMVIEW_FILTER_FEMALE");
    ASSERT_TRUE(CurrentRoomFilter());
    EXPECT_EQ(CurrentRoomFilterService(), static_cast<IGuestFilter*>(CurrentRoomFilter()));
    int greyed = 0;
    for (TOV_Guest* g : guests()) {
        const bool woman = g->GuestData()->GetField("GENDER") == "FEMALE";
        EXPECT_EQ(g->FilterState(), woman ? fsSelected : fsUnselected) << qPrintable(g->GuestName());
        greyed += !woman;
    }
    EXPECT_GT(greyed, 0);
    savePicture("roomview_room_filter.png");
    SelectRoomFilter(rooms.State(), "NO_SUCH_FILTER");
    EXPECT_EQ(CurrentRoomFilter(), nullptr);
    for (TOV_Guest* g : guests())
        EXPECT_EQ(g->FilterState(), fsSelected);
    ResetRoomFilter();
    SetRoomFilterSet(nullptr);
}

namespace {

void rightClick(TRoomCanvas* canvas, const QPoint& pt)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(pt), canvas->mapToGlobal(QPointF(pt)), Qt::RightButton,
                  Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
}

TEST_F(RoomToolsTest, TheAngleBoxFollowsATurnMadeWithTheMouse)
{
    window->SetViewmode(vmRoomDesigner);
    canvas->SetMagnetModes({});
    const QPoint at = emptyFloor(canvas, QPoint(40, 40));
    const QPoint view = canvas->ScreenToView(at);
    TOV_ShapeObject* shape = TOV_ShapeObject::CreateShapeNew(nullptr, shdtRect, view.x(), view.y(), 100, 50, 0xFF000000,
                                                             0xFFFFFFFF, 1);
    room()->AddChild(shape);
    canvas->SelectObject(shape, true);
    window->UpdateActions();
    QSpinBox* box = window->AngleEdit();
    ASSERT_TRUE(box->isEnabled());

    // The user types an angle into the box ...
    window->activateWindow();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "20");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(shape->angle(), 20);

    // ... then turns the shape by a corner with the mouse.
    TXYWH r;
    shape->GetObjectWorldRect(r);
    // The turning zones lie at the corners of the selected shape.
    QPoint corner;
    const QRect px = canvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height));
    for (const QPoint c : {px.topRight(), px.topLeft(), px.bottomRight(), px.bottomLeft()})
        for (int dy = -12; dy <= 12 && corner.isNull(); dy += 2)
            for (int dx = -12; dx <= 12 && corner.isNull(); dx += 2) {
                TOV_Object* item = nullptr;
                QPointF hp;
                const int region = canvas->HitTestSelection(c + QPoint(dx, dy), item, hp);
                if (item == shape &&
                    ((region >= htLT && region <= htLB) || (region >= htLTRotHandle && region <= htObjPoint)))
                    corner = c + QPoint(dx, dy);
            }
    ASSERT_FALSE(corner.isNull()) << "no corner of the shape turns it";
    drag(corner, corner + QPoint(0, 60));
    ASSERT_NE(shape->angle(), 20);
    // The window brings its bars up to date while idle.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->value() == shape->angle(); }, 10000))
        << box->value() << " " << shape->angle();
    EXPECT_FALSE(box->hasFocus());
}

} // namespace

TEST_F(RoomToolsTest, PropertiesDialogsOfTablesShapesTextsAndLabels)
{
    // A table renamed, then given back its automatic name.
    TOV_Seat* seat = seatWhere(true);
    auto* table = seat->ETable();
    rightClick(canvas, centre(seat)); // a seat names its table
    prompts.queueForm(false);
    EXPECT_FALSE(window->RenameTable());
    prompts.queueForm(true, {{"TABLENAME", "Family"}, {"AUTOMATIC", "0"}, {"TABLEINFO", "by the window"}});
    ASSERT_TRUE(window->RenameTable());
    EXPECT_EQ(table->ELabel(), "Family");
    EXPECT_EQ(table->EMetaData()->GetField("TABLEINFO"), "by the window");
    EXPECT_TRUE(event->Modified());
    // The dialog was shown with the automatic name and the flag.
    const auto& first = prompts.formPrompts().front().values;
    EXPECT_TRUE(first.contains(qMakePair(QString("AUTOMATIC"), QString("1"))));
    EXPECT_TRUE(first.contains(qMakePair(QString("TABLENAME"), table->AutoName())));
    prompts.queueForm(true, {{"TABLENAME", ""}});
    ASSERT_TRUE(window->RenameTable());
    EXPECT_EQ(table->ELabel(), "");
    EXPECT_EQ(table->EMetaData()->GetField("TABLENAME"), "");

    // Position and size of a shape; a value that is no number keeps the old one.
    window->SetViewmode(vmRoomDesigner);
    TOV_ShapeObject* shape = TOV_ShapeObject::CreateShapeNew(nullptr, shdtRect, 10, 20, 30, 40, 0xFF000000, 0xFFFFFFFF,
                                                             1);
    room()->AddChild(shape);
    canvas->SelectObject(shape, true);
    window->UpdateActions();
    EXPECT_TRUE(window->Command("GRAPH_PROPERTIES")->isEnabled());
    prompts.queueForm(true, {{"XPOS", "100"}, {"YPOS", "abc"}, {"WIDTH", "50"}, {"HEIGHT", ""}});
    ASSERT_TRUE(window->EditGraphProperties());
    EXPECT_EQ(shape->ETopLeft(), (TPoint{100, 20}));
    EXPECT_EQ(shape->EWidth(), 50);
    EXPECT_EQ(shape->EHeight(), 40);
    canvas->SelectObject(table, true);
    window->UpdateActions();
    EXPECT_FALSE(window->Command("GRAPH_PROPERTIES")->isEnabled());

    // A text's text.
    TOV_TextObject* text = TOV_TextObject::Create(300, 20, "Bar", "Arial", 12, {}, 0xFF000000, taLeftJustify);
    room()->AddChild(text);
    canvas->SelectObject(text, true);
    answerTextDialog(QString("Cocktail bar"));
    RunRoomCommand(*window, "TEXT_PROPERTIES");
    EXPECT_EQ(text->EText(), "Cocktail bar");
    EXPECT_GT(text->EWidth(), 40);

    // An info label for a table: cancelled, it goes again; with a text, it stays.
    canvas->ClearSelection();
    rightClick(canvas, centre(seat));
    const int labels = seat->LabelCount();
    answerTextDialog(std::nullopt);
    EXPECT_FALSE(window->AddObjectLabel());
    EXPECT_EQ(seat->LabelCount(), labels);
    answerTextDialog(QString("Wheelchair"));
    ASSERT_TRUE(window->AddObjectLabel());
    ASSERT_EQ(seat->LabelCount(), labels + 1);
    auto* label = dynamic_cast<TOV_LabelObject*>(seat->LabelAt(labels));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->EText(), "Wheelchair");
    savePicture("roomview_properties.png");
}

TEST_F(RoomToolsTest, ThePropertyBarTurnsAndColoursTheSelectedShape)
{
    window->SetViewmode(vmRoomDesigner);
    TOV_ShapeObject* shape = TOV_ShapeObject::CreateShapeNew(nullptr, shdtRect, 10, 20, 60, 40, 0xFF000000, 0xFFFFFFFF,
                                                             1);
    room()->AddChild(shape);
    TOV_LineObject* line = TOV_LineObject::Create(10, 100, 80, 100, 0xFF000000, 2);
    room()->AddChild(line);

    // Nothing selected: the values are those new shapes take.
    canvas->ClearSelection();
    window->UpdateActions();
    EXPECT_FALSE(window->AngleEdit()->isEnabled());
    window->ApplyFillColor(0xFF00FF00);
    window->ApplyLineWidth(4);
    EXPECT_EQ(canvas->CurrentFillColor(), 0xFF00FF00u);
    EXPECT_EQ(canvas->CurrentLineWidth(), 4);
    EXPECT_EQ(shape->FillColor(), 0xFFFFFFFFu);

    // One shape: it takes them, and the angle.
    canvas->SelectObject(shape, true);
    window->UpdateActions();
    ASSERT_TRUE(window->AngleEdit()->isEnabled());
    window->AngleEdit()->setValue(30);
    EXPECT_EQ(shape->angle(), 30);
    window->ApplyLineColor(0xFFFF0000);
    window->ApplyFillColor(0xFF0000FF);
    window->ApplyLineWidth(0); // "none"
    EXPECT_EQ(shape->LineColor(), 0xFFFF0000u);
    EXPECT_EQ(shape->FillColor(), 0xFF0000FFu);
    EXPECT_EQ(shape->LineWidth(), 0);
    EXPECT_TRUE(event->Modified());

    // A line turns not and has no fill.
    canvas->SelectObject(line, true);
    window->UpdateActions();
    EXPECT_FALSE(window->AngleEdit()->isEnabled());
    window->ApplyAngle(45);
    window->ApplyFillColor(0xFF00FF00);
    EXPECT_EQ(line->angle(), 0);
    EXPECT_EQ(line->FillColor(), 0u);
    savePicture("roomview_propertybar.png");
}
