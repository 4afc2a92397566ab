// The user's own table in the object library, opened in the table designer
// from the library window, changed and saved over itself while the designer,
// the library window and a room window hold it; and a library table dragged
// into a room, snapped while it moves.

#include "roomprogramenv.h"

#include "roomview/segmentlibrary.h"

namespace {

class OwnTableTest : public RoomProgramTest {
protected:
    void SetUp() override
    {
        RoomProgramTest::SetUp();
        SeedOwnTable(QStringLiteral("Our table"));
        OvWithSample();
        ASSERT_TRUE(ObjectLibrary());
        own = Library()->FindObject(QStringLiteral("Our table"));
        ASSERT_TRUE(own);
        Run(QStringLiteral("ROOM_DESIGNER"));
        ShowCategory(ObjectLibrary(), QStringLiteral("OWN_TABLES"));
    }
    // Changes the design as a user does: selects everything with the
    // rubber band and moves it with an arrow key.
    void ChangeDesign(TFormTableEditor* designer)
    {
        TTableDesignerCanvas* canvas = designer->View()->Canvas();
        Drag(canvas, QPoint(canvas->width() - 2, canvas->height() - 2), QPoint(2, 2));
        ASSERT_GT(canvas->SelectionCount(), 0);
        QTest::keyClick(canvas, Qt::Key_Right);
        ASSERT_TRUE(designer->EModified());
    }

    TOV_Object* own = nullptr;
};

TEST_F(OwnTableTest, SavingTheChangedTableOverItselfWhileOpeningItAgainLoadsTheSavedTable)
{
    RunLibraryItemCommand(ObjectLibrary(), own, QStringLiteral("EDIT_CUSTOMTABLE"));
    TFormTableEditor* designer = Window().RoomWindows().MadeTableDesigner();
    ASSERT_TRUE(designer);
    ASSERT_TRUE(designer->isVisible());
    EXPECT_EQ(designer->ELoadedTableObject(), own);
    const int seats = designer->View()->SeatCount();
    ChangeDesign(designer);

    // The segment library beside the designer lists the table too.
    auto* segments = designer->findChild<TFormSegmentLibrary*>();
    ASSERT_TRUE(segments);
    ShowCategory(segments, QStringLiteral("OWN_TABLES"));
    ASSERT_TRUE(segments->Model()->IndexOf(own).isValid());

    // Opened again from the library: "save the changes?" Yes. The library
    // frees the table it replaces; the designer goes on with the new one.
    prompts.queueMessage(ov::mrYes);
    RunLibraryItemCommand(ObjectLibrary(), own, QStringLiteral("EDIT_CUSTOMTABLE"));
    ASSERT_EQ(prompts.messages().size(), 1);
    TOV_Object* saved = Library()->FindObject(QStringLiteral("Our table"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(designer->ELoadedTableObject(), saved);
    EXPECT_FALSE(designer->EModified());
    EXPECT_EQ(designer->View()->SeatCount(), seats);
    EXPECT_TRUE(designer->windowTitle().contains(QStringLiteral("Our table")));
    // Both library windows list the saved table once, nothing of the old.
    EXPECT_TRUE(ObjectLibrary()->Model()->IndexOf(saved).isValid());
    EXPECT_EQ(ObjectLibrary()->Model()->rowCount(), 1);
    EXPECT_EQ(segments->Model()->rowCount(), 1);
    EXPECT_TRUE(ReadFile(UserObjectsFilePath()).contains("Our table"));
    SavePicture(designer, QStringLiteral("designer_own_table_saved_again.png"));
}

TEST_F(OwnTableTest, DeletingTheLoadedTableLeavesTheDesignUnnamed)
{
    RunLibraryItemCommand(ObjectLibrary(), own, QStringLiteral("EDIT_CUSTOMTABLE"));
    TFormTableEditor* designer = Window().RoomWindows().MadeTableDesigner();
    ASSERT_TRUE(designer);
    const int children = designer->View()->Design()->ChildCount();
    RunLibraryItemCommand(ObjectLibrary(), own, QStringLiteral("DELETE_FAVORITE"));
    EXPECT_EQ(Library()->FindObject(QStringLiteral("Our table")), nullptr);
    EXPECT_EQ(designer->ELoadedTableObject(), nullptr);
    EXPECT_EQ(designer->View()->Design()->ChildCount(), children);
    EXPECT_FALSE(designer->windowTitle().contains(QStringLiteral("Our table")));
}

// Two library windows list the same table: deleted through one, it leaves
// the other's list and selection at once, and no row of either reads it.
TEST_F(OwnTableTest, ATableDeletedInOneLibraryWindowLeavesTheOtherWindowsListAndSelection)
{
    RunLibraryItemCommand(ObjectLibrary(), own, QStringLiteral("EDIT_CUSTOMTABLE"));
    TFormTableEditor* designer = Window().RoomWindows().MadeTableDesigner();
    ASSERT_TRUE(designer);
    auto* segments = designer->findChild<TFormSegmentLibrary*>();
    ASSERT_TRUE(segments);
    ShowCategory(segments, QStringLiteral("OWN_TABLES"));
    QAbstractItemView* view = segments->CurrentView();
    const QModelIndex row = segments->Model()->IndexOf(own);
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    ASSERT_EQ(segments->SelectedObject(), own);

    RunLibraryItemCommand(ObjectLibrary(), own, QStringLiteral("DELETE_FAVORITE"));
    for (TFormLibraryBase* window :
         {static_cast<TFormLibraryBase*>(ObjectLibrary()), static_cast<TFormLibraryBase*>(segments)}) {
        EXPECT_EQ(window->Model()->rowCount(), 0) << window->objectName().toStdString();
        EXPECT_EQ(window->SelectedObject(), nullptr) << window->objectName().toStdString();
    }
    // The preview and the list paint without the table.
    EXPECT_FALSE(segments->PreviewImage(QSize(120, 120)).isNull());
    SavePicture(segments, QStringLiteral("segment_library_own_table_deleted.png"));
}

// A table dragged from the object library into a room in the room designer
// snaps at every step, as the drop snaps it: it never jumps when let go.
TEST_F(OwnTableTest, ATableDraggedInFromTheLibrarySnapsWhileItMoves)
{
    TRoomWindow* w = CurrentRoomWindow();
    ASSERT_TRUE(w && w->Room());
    TRoomCanvas* canvas = w->Canvas();
    QAction* grid = w->Command(QStringLiteral("SHOW_GRID"));
    ASSERT_TRUE(grid);
    if (!grid->isChecked())
        grid->trigger();
    ASSERT_TRUE(canvas->ShowGrid());
    ShowCategory(ObjectLibrary(), QStringLiteral("TABLES_ROUND"));
    TOV_Object* round = Library()->FindObject(QStringLiteral("ROUND_TABLE_8"));
    ASSERT_TRUE(round);
    // What the library's list hands a drag of the row.
    std::unique_ptr<QMimeData> mime(ObjectLibrary()->Model()->mimeData({ObjectLibrary()->Model()->IndexOf(round)}));
    ASSERT_TRUE(mime);
    auto* drag = DragObjectAs<TGroupDragObject>(mime.get());
    ASSERT_TRUE(drag);

    const auto snapped = [canvas](TOV_Object* obj) {
        TPoint p = obj->ETopLeft();
        const TPoint before = p;
        canvas->SnapIntPoint(p);
        return p == before;
    };
    // Odd steps over the room, each less than the grid.
    const QPoint from(canvas->width() / 3, canvas->height() / 3);
    QDragEnterEvent enter(from, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    TOV_Object* placed = drag->Group();
    ASSERT_TRUE(placed && placed != round);
    ASSERT_EQ(placed->GetParentGroup(), w->Room());
    EXPECT_TRUE(snapped(placed));
    QPoint at = from;
    for (int i = 1; i <= 12; ++i) {
        at += QPoint(7, 5);
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        ASSERT_TRUE(move.isAccepted());
        EXPECT_TRUE(snapped(placed)) << "step " << i;
    }
    const TPoint last = placed->ETopLeft();
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(placed->ETopLeft(), last) << "no jump at the drop";
    // It followed the pointer all the same.
    EXPECT_GT(last.x, canvas->GetPoint(from).x + 30);
}

} // namespace
