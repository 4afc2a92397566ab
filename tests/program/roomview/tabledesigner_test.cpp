// The table designer beside a room window of the sample event and the
// table library window: a table designed with the mouse and the keys,
// saved into the library, dragged into a room and seated; the question
// before a changed design is replaced; objects of the design and of the
// library that other windows remove while the designer holds them.

#include "roomcanvastest.h"

#include "event/role.h"
#include "event/roomreader.h"

#include "foundation/ovuil.h"
#include "rooms/eventservices.h"
#include "rooms/graphics.h"
#include "rooms/helplines.h"
#include "rooms/segmentobject.h"
#include "rooms/tablelibrary.h"
#include "rooms/userobjects.h"
#include "roomview/dragautoscroll.h"
#include "roomview/librarywindow.h"
#include "roomview/segmentlibrary.h"
#include "roomview/tabledesigner.h"
#include "roomview/tabledesignercanvas.h"
#include "support/program/librarycategory.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>

namespace designertest {

void copyImages(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + u'/' + f, to + u'/' + f);
}

QList<TOV_SegmentObject*> segmentsOf(TOV_Object* root)
{
    QList<TOV_SegmentObject*> list;
    for (int i = 0; i < root->ChildCount(); ++i)
        if (auto* s = dynamic_cast<TOV_SegmentObject*>(root->ChildAt(i)))
            list << s;
    return list;
}

QList<TOV_SegmentObject*> seatsOf(TOV_Object* root)
{
    QList<TOV_SegmentObject*> list = segmentsOf(root);
    list.removeIf([](TOV_SegmentObject* s) { return !s->IsSeat(); });
    return list;
}

// Counts the paints of the widget it watches.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* w) : FWidget(w) { w->installEventFilter(this); }
    int paints = 0;

    // Waits until the paints still owed for earlier changes have landed (a
    // loaded machine flushes them late): a paint asked for has landed and
    // the events after it bring no other; asks again until then, at most
    // five seconds. Then counts from zero.
    void settle()
    {
        const bool quiet = QTest::qWaitFor(
            [this] {
                paints = 0;
                FWidget->update();
                if (!QTest::qWaitFor([this] { return paints > 0; }, 1000))
                    return false;
                paints = 0;
                QApplication::processEvents();
                return paints == 0;
            },
            5000);
        EXPECT_TRUE(quiet);
        paints = 0;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }

private:
    QWidget* FWidget;
};

} // namespace designertest

class TableDesignerTest : public RoomWindowTest {
protected:
    void SetUp() override
    {
        for (const char* sub : {"tables", "system", "objects"})
            designertest::copyImages(QStringLiteral(OV_SOURCE_DIR "/images/") + sub,
                                     program(QStringLiteral("images/") + sub));
        ReleaseTableStyleManager();
        RoomWindowTest::SetUp();
        WriteFile(program("config/menus.xml"), ReadAll(SourceFile("config/menus.xml")));
        library = std::make_unique<TTableLibrary>();
        library->ReadTablesXML(SourceFile("config/objects.xml"), false);
        EventServices().tableLibrary = library.get();
        // Its own tables open in the designer of these.
        libwin = std::make_unique<TFormTableLibrary>(library.get(), &rooms);
        libwin->resize(640, 480);
        libwin->show();
        designer = std::make_unique<TFormTableEditor>(mainForm.State(), &mainForm);
        designer->resize(900, 640);
        designer->show();
        QApplication::processEvents();
        view = designer->View();
        tcanvas = view->Canvas();
    }

    void TearDown() override
    {
        designer.reset();
        // The program's own designer window, when a command made one.
        delete rooms.MadeTableDesigner();
        libwin.reset();
        EventServices().tableLibrary = nullptr;
        library.reset();
        RoomWindowTest::TearDown();
        ReleaseTableStyleManager();
    }

    void tmouse(QEvent::Type type, const QPoint& pt, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pt), tcanvas->mapToGlobal(QPointF(pt)), button, buttons, mods);
        QApplication::sendEvent(tcanvas, &e);
    }

    void tdrag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        tmouse(QEvent::MouseButtonPress, from, mods);
        for (int i = 1; i <= 4; ++i)
            tmouse(QEvent::MouseMove, from + (to - from) * i / 4, mods);
        tmouse(QEvent::MouseButtonRelease, to, mods);
    }

    void tkey(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(tcanvas, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(tcanvas, &release);
    }

    // A left click in the middle of a widget.
    static void clickWidget(QWidget* w)
    {
        const QPointF c = QRectF(w->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    // A click on the tool button of a designer command, as a user does.
    void clickCommand(const QString& name) { clickCommandOn(designer.get(), name); }
    void clickCommandOn(TFormTableEditor* w, const QString& name)
    {
        w->UpdateActions();
        QAction* a = w->FindAction(name);
        ASSERT_TRUE(a) << name.toStdString();
        for (QToolBar* bar : w->findChildren<QToolBar*>())
            if (QWidget* button = bar->widgetForAction(a); button && button->isVisible()) {
                clickWidget(button);
                return;
            }
        ADD_FAILURE() << name.toStdString() << " has no visible button";
    }

    // A right click at `pt` on the canvas and a click on the command of
    // that name in the menu that opens; false when it is not there enabled.
    bool contextCommand(const QPoint& pt, const QString& name)
    {
        QContextMenuEvent e(QContextMenuEvent::Mouse, pt, tcanvas->mapToGlobal(pt));
        QApplication::sendEvent(tcanvas, &e);
        QMenu* menu = view->ContextMenu();
        QApplication::processEvents();
        QAction* a = view->FindAction(name);
        const bool there = menu->isVisible() && a && menu->actions().contains(a) && a->isVisible() && a->isEnabled();
        if (there)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        menu->hide();
        QApplication::processEvents();
        return there;
    }

    // A drag from the segment library (its objects, source dsSegmentLibrary)
    // entering the designer's canvas at `pt` and dropped there.
    bool dropSegment(const QString& name, const QPoint& pt, TDragSourceType source = dsSegmentLibrary)
    {
        TOV_Object* obj = library->FindObject(name);
        EXPECT_TRUE(obj) << name.toStdString();
        TOVDragMimeData mime(std::make_unique<TGroupDragObject>(obj, source));
        QDragEnterEvent enter(pt - QPoint(40, 0), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tcanvas, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pt, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tcanvas, &move);
        QDropEvent d(QPointF(pt), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tcanvas, &d);
        return d.isAccepted();
    }

    QPoint screenOf(TOV_Object* obj) const
    {
        TXYWH r;
        obj->GetObjectWorldRect(r);
        return tcanvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).center();
    }

    // A table of seats and a top, drawn and dropped as a user does.
    void designFourSeatTable()
    {
        clickCommand("TE_TOOL_RECTSEGMENT");
        tdrag({90, 90}, {210, 150});
        // The commands follow the change as soon as the events are handled.
        QApplication::processEvents();
        EXPECT_TRUE(designer->FindAction("SAVE_TABLE")->isEnabled());
        EXPECT_TRUE(designer->FindAction("EDIT_COPY")->isEnabled());
        clickCommand("TE_TOOL_SELECT");
        ASSERT_TRUE(dropSegment("SEG_SEAT_TOP", {100, 40}));
        ASSERT_TRUE(dropSegment("SEG_SEAT_TOP", {160, 40}));
        ASSERT_TRUE(dropSegment("SEG_SEAT_BOTTOM", {100, 160}));
        ASSERT_TRUE(dropSegment("SEG_SEAT_BOTTOM", {160, 160}));
    }

    void savePictureOf(QWidget* w, const QString& name)
    {
        QApplication::processEvents();
        const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().toImage().save(dir + u'/' + name));
    }

    // A free point of the room's floor, in room-canvas pixels.
    QPoint freeFloor()
    {
        for (int y = canvas->height() - 60; y > 60; y -= 20)
            for (int x = 80; x < canvas->width() - 80; x += 20) {
                bool free = true;
                for (int dy = -40; dy <= 240 && free; dy += 20)
                    for (int dx = -40; dx <= 240 && free; dx += 20)
                        free = canvas->getObjectAt(QPoint(x + dx, y + dy)) == nullptr;
                if (free)
                    return {x, y};
            }
        return {};
    }

    std::unique_ptr<TTableLibrary> library;
    std::unique_ptr<TFormTableLibrary> libwin;
    std::unique_ptr<TFormTableEditor> designer;
    TTableDesignerView* view = nullptr;
    TTableDesignerCanvas* tcanvas = nullptr;
};

TEST_F(TableDesignerTest, ATableDesignedWithMouseAndKeysIsSavedPlacedInARoomAndSeated)
{
    EXPECT_EQ(designer->windowTitle(), "Table designer - New table");
    EXPECT_FALSE(designer->menuBar()->actions().isEmpty());
    // The canvas takes presses everywhere in the visible area, also after
    // the window grew.
    designer->resize(1100, 800);
    QApplication::processEvents();
    EXPECT_GE(tcanvas->width(), view->ViewportSize().width());
    EXPECT_GE(tcanvas->height(), view->ViewportSize().height());

    // A top drawn with the rectangle tool; a click without a drag draws
    // nothing.
    designFourSeatTable();
    TOV_TEGroup* design = view->Design();
    QList<TOV_SegmentObject*> segs = designertest::segmentsOf(design);
    ASSERT_EQ(segs.size(), 5);
    int seats = 0, shapes = 0;
    for (TOV_SegmentObject* s : segs) {
        seats += s->IsSeat();
        shapes += s->IsShapeObject();
    }
    EXPECT_EQ(seats, 4);
    EXPECT_EQ(shapes, 1);
    EXPECT_EQ(view->SeatCount(), 4);
    EXPECT_TRUE(designer->EModified());
    EXPECT_TRUE(designer->windowTitle().endsWith(u'*'));
    clickCommand("TE_TOOL_OVALSEGMENT");
    tmouse(QEvent::MouseButtonPress, {300, 300});
    tmouse(QEvent::MouseButtonRelease, {300, 300});
    EXPECT_EQ(design->ChildCount(), 5);
    clickCommand("TE_TOOL_SELECT");

    // A fifth seat dropped, selected, moved by the keys and deleted again.
    ASSERT_TRUE(dropSegment("SEG_SEAT_RIGHT", {260, 100}));
    ASSERT_EQ(tcanvas->SelectionCount(), 1);
    TOV_Object* extra = tcanvas->Selection().front();
    const TPoint before = extra->ETopLeft();
    tkey(Qt::Key_Right);
    tkey(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(extra->ETopLeft().x, before.x + 1);
    EXPECT_EQ(extra->ETopLeft().y, before.y + 10);
    tkey(Qt::Key_Delete);
    EXPECT_EQ(design->ChildCount(), 5);
    EXPECT_EQ(tcanvas->SelectionCount(), 0);

    // The top is moved by the mouse and coloured from the shape bar.
    TOV_SegmentObject* top = nullptr;
    for (TOV_SegmentObject* s : designertest::segmentsOf(design))
        if (s->IsShapeObject())
            top = s;
    ASSERT_TRUE(top);
    const QPoint topAt = screenOf(top);
    tmouse(QEvent::MouseButtonPress, topAt);
    tmouse(QEvent::MouseButtonRelease, topAt);
    ASSERT_EQ(tcanvas->Selection(), QList<TOV_Object*>{top});
    const TPoint topBefore = top->ETopLeft();
    tdrag(topAt, topAt + QPoint(30, 0), Qt::ShiftModifier);
    EXPECT_EQ(top->ETopLeft().x, topBefore.x + 30);
    view->ApplyFillColor(0xFF3366CC);
    EXPECT_EQ(top->FillColor(), 0xFF3366CCu);
    savePictureOf(designer.get(), "table_designer.png");

    // Saved into the library under a name the user types.
    prompts.queueForm(true, {{"QUERYRESULT1", "Our own table"}, {"QUERYRESULT2", "Four seats"}});
    clickCommand("SAVE_TABLE");
    TOV_Object* stored = library->FindObject("Our own table");
    ASSERT_TRUE(stored);
    EXPECT_EQ(designer->ELoadedTableObject(), stored);
    EXPECT_TRUE(stored->IsUserObject());
    EXPECT_TRUE(stored->IsTable());
    EXPECT_EQ(stored->ECategory(), "OWN_TABLES");
    EXPECT_EQ(stored->SeatCount(), 4);
    EXPECT_FALSE(designer->EModified());
    EXPECT_EQ(designer->windowTitle(), "Table designer - Our own table");
    EXPECT_TRUE(ReadAll(UserObjectsFilePath()).contains("Our own table"));

    // Dragged from the table library window into the room and seated.
    window->SetViewmode(vmRoomDesigner);
    ShowLibraryCategory(libwin.get(), "OWN_TABLES");
    const QModelIndex item = libwin->Model()->IndexOf(stored);
    ASSERT_TRUE(item.isValid());
    std::unique_ptr<QMimeData> mime(libwin->Model()->mimeData({item}));
    const QPoint floor = freeFloor();
    ASSERT_FALSE(floor.isNull());
    const QList<TOV_Object*> tablesBefore = tablesOf(room());
    QDragEnterEvent enter(floor - QPoint(50, 0), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QDragMoveEvent move(floor, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QDropEvent dropped(QPointF(floor), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &dropped);
    ASSERT_TRUE(dropped.isAccepted());
    TOV_Object* placed = nullptr;
    for (TOV_Object* t : tablesOf(room()))
        if (!tablesBefore.contains(t))
            placed = t;
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->SeatCount(), 4);

    window->SetViewmode(vmGuestMode);
    QList<TOV_Seat*> placedSeats;
    placed->GetSeats(placedSeats);
    ASSERT_EQ(placedSeats.size(), 4);
    TOV_Guest* guest = nullptr;
    for (TOV_Guest* g : guests())
        if (!g->IsSeated() && !guest)
            guest = g;
    ASSERT_TRUE(guest);
    ASSERT_TRUE(drop(std::make_unique<TGuestDragObject>(guest), centre(placedSeats.at(1))));
    EXPECT_EQ(guest->Seat(), placedSeats.at(1));
    EXPECT_EQ(TOV_Object::FindOutermostTable(guest->Seat()), placed);
    canvas->ScrollIntoView(placed);
    savePicture("table_designer_table_seated.png");
}

TEST_F(TableDesignerTest, AChangedDesignIsNeverGivenUpUnsaved)
{
    // Nothing changed: a new table asks nothing.
    clickCommand("NEW_TABLE");
    EXPECT_EQ(prompts.totalAsked(), 0);
    designFourSeatTable();
    const int count = view->Design()->ChildCount();

    // Yes, but the name dialog cancelled: the design stays, still changed.
    prompts.queueMessage(ov::mrYes);
    prompts.queueForm(false);
    clickCommand("NEW_TABLE");
    EXPECT_EQ(view->Design()->ChildCount(), count);
    EXPECT_TRUE(designer->EModified());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().front().text.contains("New table"));

    // Cancel keeps it too; closing with Cancel keeps the window open.
    prompts.queueMessage(ov::mrCancel);
    designer->close();
    EXPECT_TRUE(designer->isVisible());
    EXPECT_EQ(view->Design()->ChildCount(), count);

    // Save as stores it and clears the changed mark.
    prompts.queueForm(true, {{"QUERYRESULT1", "Saved as"}});
    clickCommand("SAVE_TABLE_AS");
    TOV_Object* saved = library->FindObject("Saved as");
    ASSERT_TRUE(saved);
    EXPECT_FALSE(designer->EModified());
    EXPECT_EQ(designer->ELoadedTableObject(), saved);
    EXPECT_FALSE(designer->FindAction("SAVE_TABLE")->isEnabled());

    // A change enables SAVE_TABLE, which replaces the object without asking.
    tcanvas->SelectObject(view->Design()->GetFirstChild(), true);
    tkey(Qt::Key_Left);
    designer->UpdateActions();
    EXPECT_TRUE(designer->FindAction("SAVE_TABLE")->isEnabled());
    const int forms = static_cast<int>(prompts.formPrompts().size());
    clickCommand("SAVE_TABLE");
    EXPECT_EQ(prompts.formPrompts().size(), forms);
    TOV_Object* replaced = library->FindObject("Saved as");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(designer->ELoadedTableObject(), replaced);
    EXPECT_FALSE(designer->EModified());

    // No discards the change; the library object stays as stored.
    tkey(Qt::Key_Left);
    prompts.queueMessage(ov::mrNo);
    clickCommand("NEW_TABLE");
    EXPECT_EQ(view->Design()->ChildCount(), 0);
    EXPECT_FALSE(designer->EModified());
    EXPECT_EQ(designer->windowTitle(), "Table designer - New table");
    EXPECT_EQ(library->FindObject("Saved as")->SeatCount(), 4);

    // A whole table from the segment library is told once and stays a table;
    // a design with a whole table is refused by the library, and the refusal
    // from the question keeps the design.
    prompts.queueMessage(ov::mrOk, true);
    ASSERT_TRUE(dropSegment("ROUND_TABLE_8", {200, 200}));
    TGenericDataSet* sys = mainForm.State().SystemData();
    EXPECT_EQ(sys->GetField("TE_SHOW_TABLE_DROPPED_MESSAGE"), "0");
    const int messages = static_cast<int>(prompts.messages().size());
    prompts.queueMessage(ov::mrYes);
    clickCommand("NEW_TABLE");
    EXPECT_EQ(view->Design()->ChildCount(), 1);
    ASSERT_EQ(prompts.messages().size(), messages + 2);
    EXPECT_TRUE(prompts.messages().last().text.contains("whole tables"));

    // Turned into segments it saves; the seats are numbered from 0.
    tcanvas->SelectObject(view->Design()->GetFirstChild(), true);
    clickCommand("CONVERT_TO_SEGMENTS");
    EXPECT_EQ(tcanvas->SelectionCount(), 0);
    EXPECT_EQ(view->SeatCount(), 8);
    EXPECT_GT(view->Design()->ChildCount(), 8);

    // The table library's tables and guests are refused.
    EXPECT_FALSE(dropSegment("ROUND_TABLE_6", {100, 100}, dsTableLibrary));
}

TEST_F(TableDesignerTest, CopiesPasteBesideTheOriginalsAndDuplicatesMoveAside)
{
    designFourSeatTable();
    TOV_TEGroup* design = view->Design();
    QList<TOV_Object*> two{design->ChildAt(0), design->ChildAt(1)};
    const TPoint at = two.front()->ETopLeft();
    tcanvas->SelectObject(two.front(), true);
    tcanvas->SelectObject(two.back(), false);
    clickCommand("EDIT_COPY");
    EXPECT_EQ(tcanvas->SelectionCount(), 0);
    ASSERT_TRUE(TTableDesignerCanvas::CanPaste());
    clickCommand("EDIT_PASTE");
    ASSERT_EQ(design->ChildCount(), 7);
    // The copies stand beside the originals, not hidden under them.
    int over = 0, beside = 0;
    for (int i = 0; i < design->ChildCount(); ++i) {
        over += design->ChildAt(i)->ETopLeft() == at;
        beside += design->ChildAt(i)->ETopLeft() == TPoint{at.x + 30, at.y + 30};
    }
    EXPECT_EQ(over, 1);
    EXPECT_GE(beside, 1);
    EXPECT_EQ(view->SeatCount(), 5);

    tcanvas->SelectObject(design->GetLastChild(), true);
    const TPoint last = design->GetLastChild()->ETopLeft();
    clickCommand("EDIT_DUPLICATE");
    ASSERT_EQ(tcanvas->SelectionCount(), 1);
    EXPECT_EQ(tcanvas->Selection().front()->ETopLeft(), (TPoint{last.x + 30, last.y + 30}));

    // Grouped and ungrouped again through the design.
    for (int i = 0; i < 3; ++i)
        tcanvas->SelectObject(design->ChildAt(i), i == 0);
    clickCommand("GROUP_SEGMENTS");
    ASSERT_EQ(tcanvas->SelectionCount(), 1);
    EXPECT_EQ(tcanvas->Selection().front()->EObjType(), ovObjGroup);
    EXPECT_EQ(design->ChildCount(), 6);
    view->FindAction("UNGROUP_SEGMENTS")->trigger();
    EXPECT_EQ(design->ChildCount(), 8);
}

TEST_F(TableDesignerTest, TheDesignerAndTheRoomWindowLetGoOfWhatTheOthersRemove)
{
    // A user table in the library, placed into the room and seated.
    designFourSeatTable();
    prompts.queueForm(true, {{"QUERYRESULT1", "Shared table"}});
    ASSERT_TRUE(designer->SaveTableAs());
    TOV_Object* stored = library->FindObject("Shared table");
    ASSERT_TRUE(stored);
    ASSERT_TRUE(designer->NewTable()); // saved: nothing to ask

    window->SetViewmode(vmRoomDesigner);
    const QPoint floor = freeFloor();
    ASSERT_FALSE(floor.isNull());
    ASSERT_TRUE(drop(std::make_unique<TGroupDragObject>(stored, dsTableLibrary), floor));
    TOV_Object* placed = canvas->Selection().value(0);
    ASSERT_TRUE(placed && placed->IsTable());
    QList<TOV_Seat*> placedSeats;
    placed->GetSeats(placedSeats);
    ASSERT_FALSE(placedSeats.isEmpty());
    TOV_Guest* guest = nullptr;
    for (TOV_Guest* g : guests())
        if (!g->IsSeated() && !guest)
            guest = g;
    ASSERT_TRUE(guest);
    window->SetViewmode(vmGuestMode);
    ASSERT_TRUE(drop(std::make_unique<TGuestDragObject>(guest), centre(placedSeats.front())));
    ASSERT_EQ(guest->Seat(), placedSeats.front());

    // Opened from the table library window's context menu.
    ShowLibraryCategory(libwin.get(), "OWN_TABLES");
    QMenu* menu = libwin->ContextMenuFor(libwin->Model()->IndexOf(stored));
    ASSERT_TRUE(menu);
    QAction* edit = libwin->FindAction("EDIT_CUSTOMTABLE");
    ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
    edit->trigger();
    TFormTableEditor* shared = rooms.MadeTableDesigner();
    ASSERT_TRUE(shared);
    ASSERT_NE(shared, designer.get());
    EXPECT_TRUE(shared->isVisible());
    EXPECT_EQ(shared->ELoadedTableObject(), stored);
    EXPECT_EQ(shared->windowTitle(), "Table designer - Shared table");
    EXPECT_EQ(shared->View()->SeatCount(), 4);
    EXPECT_FALSE(shared->EModified());
    savePictureOf(shared, "table_designer_loaded.png");

    // A drag of a segment is under way in the designer when a second view
    // of the same design deletes that segment: the designer lets go.
    TTableDesignerCanvas* c = shared->View()->Canvas();
    TOV_TEGroup* design = shared->View()->Design();
    TTableDesignerCanvas other(mainForm.State());
    other.SetZoomFactor(100);
    other.SetObjTree(design);
    TOV_Object* seg = nullptr;
    for (TOV_SegmentObject* s : designertest::segmentsOf(design))
        if (s->IsSeat() && !seg)
            seg = s;
    ASSERT_TRUE(seg);
    const int count = design->ChildCount();
    c->SelectObject(seg, true);
    tcanvas = c;
    const QPoint segAt = screenOf(seg);
    tmouse(QEvent::MouseButtonPress, segAt);
    tmouse(QEvent::MouseButtonRelease, segAt);
    tmouse(QEvent::MouseButtonPress, segAt);
    other.SelectObject(seg, true);
    other.RemoveSelection();
    EXPECT_TRUE(c->Selection().isEmpty());
    tmouse(QEvent::MouseMove, segAt + QPoint(20, 20));
    tmouse(QEvent::MouseButtonRelease, segAt + QPoint(20, 20));
    EXPECT_EQ(c->CurrentOp(), opNone);
    EXPECT_TRUE(shared->EModified());
    other.SetObjTree(nullptr);

    // The library object goes (deleted in the table library window) while
    // the designer shows it and the room holds a copy with a guest.
    libwin->SelectObject(stored);
    ASSERT_TRUE(libwin->DeleteFavorite());
    EXPECT_EQ(shared->ELoadedTableObject(), nullptr);
    EXPECT_EQ(shared->windowTitle(), "Table designer - New table*");
    EXPECT_EQ(placedSeats.front()->EGuest(), guest);

    // The room's table is deleted in the room window; the designer's design
    // is its own and stays.
    window->SetViewmode(vmRoomDesigner);
    canvas->SelectObject(placed, true);
    canvas->setFocus();
    key(Qt::Key_Delete);
    EXPECT_FALSE(tablesOf(room()).contains(placed));
    EXPECT_FALSE(guest->IsSeated());
    EXPECT_EQ(design->ChildCount(), count - 1);

    // Saved again, the design asks for a new name and is a new table.
    prompts.queueForm(true, {{"QUERYRESULT1", "Shared table again"}});
    clickCommandOn(shared, "SAVE_TABLE");
    TOV_Object* again = library->FindObject("Shared table again");
    ASSERT_TRUE(again);
    EXPECT_EQ(shared->ELoadedTableObject(), again);
    EXPECT_EQ(again->SeatCount(), 3);
}

TEST_F(TableDesignerTest, ZoomStepsFollowTheZoomListAndStopAtOneHundred)
{
    struct Case {
        int from;
        const char* command;
        int to;
    };
    // The list 25, 40, 50, 60, 75, 80, 100; the zoom box takes up to 200.
    const Case cases[] = {{90, "ZOOM_MINUS", 75}, {90, "ZOOM_PLUS", 90}, {30, "ZOOM_PLUS", 50}, {60, "ZOOM_OPT", 100}};
    for (const Case& c : cases) {
        view->SetEZoomFactor(c.from);
        view->UpdateActions();
        view->FindAction(c.command)->trigger();
        EXPECT_EQ(view->ZoomFactor(), c.to) << c.command << " from " << c.from;
    }
    view->SetEZoomFactor(100);
    view->UpdateActions();
    EXPECT_FALSE(view->FindAction("ZOOM_PLUS")->isEnabled());
    view->SetEZoomFactor(150);
    EXPECT_EQ(view->ZoomFactor(), 150);
    EXPECT_EQ(tcanvas->zoomfactor(), 150);
}

TEST_F(TableDesignerTest, AUserObjectsFileThatCannotBeWrittenKeepsTheDesignMarkedAsChanged)
{
    designFourSeatTable();
    prompts.queueForm(true, {{"QUERYRESULT1", "First"}});
    ASSERT_TRUE(designer->SaveTableAs());
    TOV_Object* first = designer->ELoadedTableObject();
    ASSERT_TRUE(first);

    // A folder where the file should be: the library keeps the new table,
    // the designer names it, the failure is shown and the change stays.
    const QString file = UserObjectsFilePath();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    tcanvas->SelectObject(view->Design()->GetFirstChild(), true);
    tkey(Qt::Key_Right);
    const int messages = static_cast<int>(prompts.messages().size());
    EXPECT_FALSE(designer->SaveTable());
    ASSERT_EQ(prompts.messages().size(), messages + 1);
    EXPECT_EQ(prompts.messages().last().kind, ov::MessageKind::Error);
    EXPECT_TRUE(designer->EModified());
    TOV_Object* now = designer->ELoadedTableObject();
    ASSERT_TRUE(now);
    EXPECT_EQ(now, library->FindObject("First"));
    EXPECT_EQ(now->SeatCount(), 4);
}

TEST_F(TableDesignerTest, ThePropertiesOfASegmentOrATextAndTheSelectionAsAnObjectsFile)
{
    clickCommand("TE_TOOL_RECTSEGMENT");
    tdrag({90, 90}, {210, 150});
    clickCommand("TE_TOOL_SELECT");
    TOV_TEGroup* design = view->Design();
    ASSERT_EQ(design->ChildCount(), 1);
    auto* top = dynamic_cast<TOV_SegmentObject*>(design->GetFirstChild());
    ASSERT_TRUE(top);
    ASSERT_EQ(tcanvas->Selection(), QList<TOV_Object*>{top});

    // Position and size: a value that is no number keeps the old one.
    const TPoint at = top->ETopLeft();
    const int height = top->EHeight(), width = top->EWidth();
    prompts.queueForm(true, {{"XPOS", "40"}, {"YPOS", "abc"}, {"WIDTH", "200"}, {"HEIGHT", ""}});
    ASSERT_TRUE(contextCommand(screenOf(top), "GRAPH_PROPERTIES"));
    ASSERT_EQ(prompts.formPrompts().size(), 1);
    EXPECT_EQ(prompts.formPrompts().back().formId, "OBJ_PROP");
    auto shown = [this](const char* field) {
        for (const auto& [name, value] : prompts.formPrompts().back().values)
            if (name == QLatin1String(field))
                return value;
        return QString();
    };
    EXPECT_EQ(shown("WIDTH"), QString::number(width));
    EXPECT_EQ(shown("_POS_ONLY"), "");
    EXPECT_EQ(top->ETopLeft(), (TPoint{40, at.y}));
    EXPECT_EQ(top->EWidth(), 200);
    EXPECT_EQ(top->EHeight(), height);
    EXPECT_TRUE(designer->EModified());
    // No text: the text command shows but cannot be used.
    EXPECT_FALSE(contextCommand(screenOf(top), "TEXT_PROPERTIES"));
    EXPECT_TRUE(view->FindAction("TEXT_PROPERTIES")->isVisible());

    // A segment that keeps its size offers only the position.
    ASSERT_TRUE(dropSegment("SEG_SEAT_TOP", {400, 300}));
    auto* seat = dynamic_cast<TOV_SegmentObject*>(tcanvas->Selection().front());
    ASSERT_TRUE(seat);
    if (!seat->CanResize()) {
        prompts.queueForm(false);
        ASSERT_TRUE(contextCommand(screenOf(seat), "GRAPH_PROPERTIES"));
        EXPECT_EQ(shown("_POS_ONLY"), "1");
    }

    // A text in the design (caught with the rubber band) takes the text
    // dialog.
    TOV_TextObject* text = TOV_TextObject::Create(60, 260, "Host", "Arial", 12, {}, 0xFF000000, taLeftJustify);
    design->AddChild(text);
    tcanvas->update();
    const QPoint textAt = screenOf(text);
    tdrag({20, 230}, textAt + QPoint(80, 40));
    ASSERT_EQ(tcanvas->Selection(), QList<TOV_Object*>{text});
    answerTextDialog(QString("Head of table"));
    ASSERT_TRUE(contextCommand(textAt, "TEXT_PROPERTIES"));
    EXPECT_EQ(text->EText(), "Head of table");
    EXPECT_FALSE(contextCommand(textAt, "GRAPH_PROPERTIES"));

    // The selection as an objects file, written from the origin; the
    // segments stay where they are.
    tcanvas->SelectObject(top, true);
    tcanvas->SelectObject(text, false);
    const TPoint topAt = top->ETopLeft();
    const QString file = docsDir.filePath("segments.ovo");
    prompts.queueFiles(QStringList{file});
    ASSERT_TRUE(contextCommand(screenOf(top), "SAVE_SELECTION"));
    EXPECT_EQ(top->ETopLeft(), topAt);
    EXPECT_EQ(design->ChildCount(), 3);
    TRoomReadResult read = ReadRoomObjects(ReadAll(file).mid(ReadAll(file).indexOf('\n') + 1));
    ASSERT_TRUE(read.root) << read.error.toStdString();
    ASSERT_EQ(read.root->ChildCount(), 1);
    EXPECT_EQ(read.root->ChildAt(0)->ETopLeft(), (TPoint{0, 0}));
    EXPECT_EQ(read.root->ChildAt(0)->ChildCount(), 2);
    tcanvas->ClearSelection();
    EXPECT_FALSE(contextCommand({700, 500}, "SAVE_SELECTION"));
}

TEST_F(TableDesignerTest, GuideLinesArePulledOutOfTheRulersAndTheUnitBoxSwitchesTheUnit)
{
    ASSERT_TRUE(view->RulersVisible());
    QWidget* horz = view->Ruler(Qt::Horizontal);
    QWidget* vert = view->Ruler(Qt::Vertical);
    ASSERT_TRUE(horz->isVisible());
    view->SetRulerUnit(ovUnitMeter);

    // Out of the top ruler onto the canvas: a horizontal line where it was
    // let go; out of the left ruler and back: no line.
    TOV_TEGroup* design = view->Design();
    const QPoint over = QPoint(200, 120);
    QTest::mousePress(horz, Qt::LeftButton, {}, QPoint(50, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 60), QPointF(tcanvas->mapToGlobal(over)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(horz, &move);
    EXPECT_EQ(tcanvas->HorzHelpLinePos(), tcanvas->GetPoint(over).y);
    QTest::mouseRelease(horz, Qt::LeftButton, {}, QPoint(50, 60));
    ASSERT_TRUE(design->HelpLines());
    ASSERT_EQ(design->HelpLines()->Count(), 1);
    EXPECT_EQ(design->HelpLines()->Items(0)->HelpLineType, hlHorz);
    EXPECT_EQ(static_cast<int>(design->HelpLines()->Items(0)->Position), tcanvas->GetPoint(over).y);
    EXPECT_EQ(tcanvas->HorzHelpLinePos(), -1);
    EXPECT_TRUE(designer->EModified());

    QTest::mousePress(vert, Qt::LeftButton, {}, QPoint(10, 50));
    QMouseEvent outside(QEvent::MouseMove, QPointF(10, 60), QPointF(vert->mapToGlobal(QPoint(10, 60))), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vert, &outside);
    QTest::mouseRelease(vert, Qt::LeftButton, {}, QPoint(10, 60));
    EXPECT_EQ(design->HelpLines()->Count(), 1);

    // The unit box: metres, feet, yards, seats, metres.
    const TOVUnit cycle[] = {ovUnitFoot, ovUnitYard, ovUnitSeat, ovUnitMeter};
    for (TOVUnit u : cycle) {
        QTest::mouseClick(view->UnitBox(), Qt::LeftButton);
        EXPECT_EQ(view->RulerUnit(), u);
    }
    savePictureOf(designer.get(), "tabledesigner_rulers.png");

    // The rulers come and go through the window's view menu.
    auto clickRulerEntry = [this] {
        designer->UpdateActions();
        QAction* a = designer->FindAction("SHOW_RULER");
        ASSERT_TRUE(a);
        QMenu* viewMenu = nullptr;
        for (QAction* top : designer->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(a))
                viewMenu = top->menu();
        ASSERT_TRUE(viewMenu) << "no menu of the menu bar offers the rulers";
        viewMenu->popup(designer->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        QTest::mouseClick(viewMenu, Qt::LeftButton, {}, viewMenu->actionGeometry(a).center());
        QApplication::processEvents();
    };
    clickRulerEntry();
    EXPECT_FALSE(horz->isVisible());
    EXPECT_FALSE(view->UnitBox()->isVisible());
    designer->UpdateActions();
    EXPECT_FALSE(designer->FindAction("SHOW_RULER")->isChecked());
    clickRulerEntry();
    EXPECT_TRUE(horz->isVisible());
    EXPECT_TRUE(vert->isVisible());
    designer->UpdateActions();
    EXPECT_TRUE(designer->FindAction("SHOW_RULER")->isChecked());
}

TEST_F(TableDesignerTest, DraggingASegmentToAnEdgeScrollsTheDesign)
{
    clickCommand("TE_TOOL_RECTSEGMENT");
    tdrag({40, 40}, {400, 300});
    clickCommand("TE_TOOL_SELECT");
    view->SetEZoomFactor(200);
    QApplication::processEvents();
    const QSize vp = view->ViewportSize();
    ASSERT_LT(vp.width(), tcanvas->width());
    ASSERT_LT(vp.height(), tcanvas->height());
    ASSERT_EQ(view->ScrollPosition(), QPoint(0, 0));
    TOV_SegmentObject* seg = designertest::segmentsOf(view->Design()).value(0);
    ASSERT_TRUE(seg);
    const int leftBefore = seg->ETopLeft().x;

    // The segment is taken near its corner and carried to the right edge,
    // where the mouse rests: the design scrolls under it.
    const QPoint grip(120, 120);
    QTest::mousePress(tcanvas, Qt::LeftButton, {}, grip);
    QTest::mouseMove(tcanvas, grip + QPoint(20, 0));
    QTest::mouseMove(tcanvas, QPoint(vp.width() - 10, grip.y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ScrollPosition().x() > 0; }, 10000));
    EXPECT_EQ(view->ScrollPosition().y(), 0);
    // The next move carries the segment on by what was scrolled.
    QTest::mouseMove(tcanvas, QPoint(vp.width() - 9, grip.y()) + QPoint(view->ScrollPosition().x(), 0));
    QTest::mouseRelease(tcanvas, Qt::LeftButton, {}, QPoint(vp.width() - 9, grip.y()) + view->ScrollPosition());
    // (half the pixels at 200 %, give or take the grid's pull)
    EXPECT_GT(seg->ETopLeft().x - leftBefore, (vp.width() - 129 + view->ScrollPosition().x()) / 2 - 16);
    // Let go, nothing scrolls any more (over more ticks than the ten a new
    // drag waits).
    const QPoint after = view->ScrollPosition();
    QTest::qWait(15 * TDragAutoScroll::TickMs);
    EXPECT_EQ(view->ScrollPosition(), after);

    // Back at the left edge with the button held: the design scrolls back.
    const QPoint grip2 = screenOf(seg);
    QTest::mousePress(tcanvas, Qt::LeftButton, {}, grip2);
    QTest::mouseMove(tcanvas, grip2 - QPoint(20, 0));
    QTest::mouseMove(tcanvas, QPoint(view->ScrollPosition().x() + 5, grip2.y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ScrollPosition().x() < after.x(); }, 10000));
    QTest::mouseRelease(tcanvas, Qt::LeftButton, {}, QPoint(view->ScrollPosition().x() + 5, grip2.y()));
}

TEST_F(TableDesignerTest, TheSegmentsOfTheLibraryAreDescribedInGerman)
{
    SwitchLanguage("DE");
    int segments = 0;
    for (int i = 0; i < library->ObjectCount(); ++i) {
        auto* seg = dynamic_cast<TOV_SegmentObject*>(library->ObjectAt(i));
        if (!seg)
            continue;
        ++segments;
        EXPECT_NE(TLibraryListModel::ColumnText(seg, "DESCRIPTION", true), seg->EDescription())
            << seg->EName().toStdString();
    }
    EXPECT_GE(segments, 10);
    EXPECT_EQ(library->FindObject("SEG_SEAT_BOTTOM")->GetHintText(), "Stuhl an der unteren Seite");
    EXPECT_EQ(library->FindObject("SEG_NAME")->GetHintText(), "Hier steht der Name des Tisches");
}

TEST_F(TableDesignerTest, TheContextMenuIsBuiltAnewOnceTheRolesChanged)
{
    auto openMenu = [this] {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(300, 300), tcanvas->mapToGlobal(QPoint(300, 300)));
        QApplication::sendEvent(tcanvas, &e);
        QApplication::processEvents();
        QStringList names;
        for (QAction* a : view->ContextMenu()->actions())
            if (!a->isSeparator())
                names << a->objectName();
        view->ContextMenu()->hide();
        return names;
    };
    const QStringList first = openMenu();
    EXPECT_TRUE(first.contains("GRAPH_PROPERTIES"));
    QString menus = QString::fromUtf8(ReadAll(program("config/menus.xml")));
    menus.replace("</menus>",
                  "<ContextMenu id=\"TABLEEDITOR_CONTEXTMENU\"><Item action=\"COPY_SELECTION\"/>"
                  "<Item action=\"SAVE_SELECTION\"/></ContextMenu></menus>");
    ASSERT_TRUE(menus.contains("TABLEEDITOR_CONTEXTMENU"));
    WriteFile(program("config/menus.xml"), menus.toUtf8());
    EXPECT_EQ(openMenu(), first); // the roles are as they were
    StampRoleChange();
    EXPECT_EQ(openMenu(), (QStringList{"COPY_SELECTION", "SAVE_SELECTION"}));
}

TEST_F(TableDesignerTest, AClickSelectsATextAsItSelectsAShape)
{
    clickCommand("TE_TOOL_LABELSEGMENT");
    tdrag({100, 100}, {220, 140});
    clickCommand("TE_TOOL_RECTSEGMENT");
    tdrag({100, 200}, {220, 260});
    clickCommand("TE_TOOL_SELECT");
    // The table's name box of the segment library is a text too.
    ASSERT_TRUE(dropSegment("SEG_NAME", {300, 300}));
    const QList<TOV_SegmentObject*> segs = designertest::segmentsOf(view->Design());
    ASSERT_EQ(segs.size(), 3);
    EXPECT_TRUE(segs[0]->DrawType() == sdtTableText || segs[1]->DrawType() == sdtTableText)
        << int(segs[0]->DrawType()) << " " << int(segs[1]->DrawType());
    for (TOV_SegmentObject* s : segs) {
        tmouse(QEvent::MouseButtonPress, {400, 400});
        tmouse(QEvent::MouseButtonRelease, {400, 400});
        EXPECT_TRUE(tcanvas->Selection().isEmpty());
        tmouse(QEvent::MouseButtonPress, screenOf(s));
        tmouse(QEvent::MouseButtonRelease, screenOf(s));
        EXPECT_EQ(tcanvas->Selection(), QList<TOV_Object*>{s}) << int(s->DrawType());
    }
}

TEST_F(TableDesignerTest, ChangesMadeThroughTheDesignReachTheDesignerThroughItsNotices)
{
    designFourSeatTable();
    clickCommand("TE_TOOL_SELECT");
    TOV_TEGroup* design = view->Design();
    const QList<TOV_SegmentObject*> seats = designertest::seatsOf(design);
    ASSERT_EQ(seats.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seats[i]->SeatIdx(), i + 1);
    EXPECT_EQ(view->SeatCount(), 4);
    view->SetModified(false);

    // The context menu opened on the last seat.
    const QPoint lastAt = screenOf(seats.last());
    QContextMenuEvent e(QContextMenuEvent::Mouse, lastAt, tcanvas->mapToGlobal(lastAt));
    QApplication::sendEvent(tcanvas, &e);
    view->ContextMenu()->hide();
    ASSERT_EQ(tcanvas->ContextMenuObject(), seats.last());

    // The first seat goes through the design root, as other code removes
    // segments: the seats are numbered anew, the designer counts them again
    // and marks the design changed, and the context object is let go.
    design->RemoveObject(seats.first());
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(seats[i]->SeatIdx(), i);
    EXPECT_EQ(view->SeatCount(), 3);
    EXPECT_TRUE(designer->EModified());
    EXPECT_TRUE(designer->windowTitle().endsWith(u'*'));
    EXPECT_EQ(tcanvas->ContextMenuObject(), nullptr);

    // A repaint asked of the design reaches the canvas; nothing paints
    // without one.
    designertest::TPaintCounter counter(tcanvas);
    counter.settle();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    design->InvalidateViews();
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);

    // A seat moved far out and the design asked to fit its views: the
    // canvas grows to take it.
    const QSize before = tcanvas->size();
    seats.last()->SetETopLeft({2000, 1600});
    design->FitViewSize();
    EXPECT_GT(tcanvas->width(), before.width());
    EXPECT_GE(tcanvas->width(), 2000 * view->ZoomFactor() / 100);
    EXPECT_GE(tcanvas->height(), 1600 * view->ZoomFactor() / 100);

    // The design given up for a new one while a seat is being dragged: the
    // designer listens to the new design, whose changes it follows as well.
    auto loose = std::make_unique<TOV_TEGroup>(nullptr, TXYWH{0, 0, 600, 600});
    loose->AddCopiesOf(design);
    const QPoint seatAt = screenOf(seats[1]);
    tmouse(QEvent::MouseButtonPress, seatAt);
    tmouse(QEvent::MouseMove, seatAt + QPoint(10, 10));
    prompts.queueMessage(ov::mrNo);
    clickCommand("NEW_TABLE");
    ASSERT_NE(view->Design(), design);
    EXPECT_FALSE(designer->EModified());
    tmouse(QEvent::MouseMove, seatAt + QPoint(30, 30));
    tmouse(QEvent::MouseButtonRelease, seatAt + QPoint(30, 30));
    EXPECT_EQ(tcanvas->CurrentOp(), opNone);
    EXPECT_EQ(view->SeatCount(), 0);
    const QList<TOV_Object*> added = view->Design()->AddCopiesOf(loose.get());
    EXPECT_EQ(added.size(), loose->ChildCount());
    EXPECT_EQ(view->SeatCount(), 3);
    EXPECT_TRUE(designer->EModified());
    QList<int> numbers;
    for (TOV_SegmentObject* s : designertest::seatsOf(view->Design()))
        numbers << s->SeatIdx();
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));

    // A design freed while another canvas shows it and drags one of its
    // seats: that canvas lets go of the design and all it held, and can be
    // given another design.
    TTableDesignerCanvas other(mainForm.State());
    other.SetZoomFactor(100);
    other.resize(800, 800);
    other.SetObjTree(loose.get());
    tcanvas = &other;
    TOV_SegmentObject* held = designertest::seatsOf(loose.get()).value(0);
    ASSERT_TRUE(held);
    const QPoint heldAt = screenOf(held);
    tmouse(QEvent::MouseButtonPress, heldAt);
    tmouse(QEvent::MouseButtonRelease, heldAt);
    ASSERT_EQ(other.Selection(), QList<TOV_Object*>{held});
    tmouse(QEvent::MouseButtonPress, heldAt);
    tmouse(QEvent::MouseMove, heldAt + QPoint(10, 10));
    loose.reset();
    EXPECT_EQ(other.ObjTree(), nullptr);
    EXPECT_TRUE(other.Selection().isEmpty());
    tmouse(QEvent::MouseMove, heldAt + QPoint(30, 30));
    tmouse(QEvent::MouseButtonRelease, heldAt + QPoint(30, 30));
    EXPECT_EQ(other.CurrentOp(), opNone);
    EXPECT_FALSE(other.grab().isNull());
    other.SetObjTree(view->Design());
    EXPECT_EQ(other.ObjTree(), view->Design());
    // Both canvases now repaint when the design asks.
    designertest::TPaintCounter otherCounter(&other);
    other.show();
    QApplication::processEvents();
    counter.paints = otherCounter.paints = 0;
    view->Design()->InvalidateViews();
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_GT(otherCounter.paints, 0);
    other.SetObjTree(nullptr);
    tcanvas = view->Canvas();
}

TEST_F(TableDesignerTest, ADesignerMadeWithASegmentLibraryDocksItAtTheLeft)
{
    TFormTableEditor own(mainForm.State(), &mainForm, nullptr, [this](TFormTableEditor* d) -> QWidget* {
        return new TFormSegmentLibrary(library.get(), &rooms, d);
    });
    own.resize(900, 640);
    own.show();
    QApplication::processEvents();
    auto* segments = own.findChild<TFormSegmentLibrary*>();
    ASSERT_TRUE(segments);
    EXPECT_TRUE(segments->isVisible());
    auto* dock = qobject_cast<QDockWidget*>(segments->parentWidget());
    ASSERT_TRUE(dock);
    EXPECT_EQ(own.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    // The fixture's designer was made without one.
    EXPECT_EQ(designer->findChild<TFormSegmentLibrary*>(), nullptr);
}
