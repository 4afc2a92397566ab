// The segment library window of the table designer beside the table library
// window, on the shipped object library: its categories and columns, its
// view styles, its drags (taken by a designer target, refused by room
// canvases) and the removal of favourites that both windows list.

#include "librarytestenv.h"

#include "rooms/segmentobject.h"
#include "roomview/segmentlibrary.h"

#include <QScrollArea>

namespace {

// A stand-in for the designer canvas: takes the room-object drags of the
// segment library as the designer does, and keeps what was dropped.
class DesignerDropTarget : public QWidget {
public:
    DesignerDropTarget() { setAcceptDrops(true); }
    TOV_Object* dropped = nullptr;
    TDragSourceType source = dsRoomEditor;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        auto* drag = DragObjectAs<TGroupDragObject>(e->mimeData());
        if (drag && drag->SourceType() == dsSegmentLibrary)
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        auto* drag = DragObjectAs<TGroupDragObject>(e->mimeData());
        dropped = drag->Group();
        source = drag->SourceType();
        e->acceptProposedAction();
    }
};

} // namespace

class SegmentLibraryTest : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        segwin = std::make_unique<TFormSegmentLibrary>(library.get(), &rooms);
        segwin->resize(320, 520);
        segwin->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        segwin.reset();
        LibraryWindowTest::TearDown();
    }

    void showSegmentCategory(const QString& id) { ShowLibraryCategory(segwin.get(), id); }

    QModelIndex segmentItem(const QString& name) { return segwin->Model()->IndexOf(library->FindObject(name)); }

    // A drag of `mime` over `target` from outside it, then dropped in it.
    static bool dragInto(QWidget* target, QMimeData* mime)
    {
        const QPoint pt(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(pt, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pt, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(pt), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    std::unique_ptr<TFormSegmentLibrary> segwin;
};

TEST_F(SegmentLibraryTest, ListsTheSegmentsByTheirCategories)
{
    EXPECT_EQ(segwin->windowTitle(), "Table parts");
    EXPECT_FALSE(segwin->CanCloseForm());
    EXPECT_EQ(segwin->Categories(), (QStringList{"SEGMENT_TABLES", "SEGMENT_SEATS", "OWN_TABLES"}));
    auto* tabs = segwin->findChild<QTabBar*>("TabControl1");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), "Table tops");
    EXPECT_EQ(tabs->tabText(1), "Chairs");

    TLibraryListModel* model = segwin->Model();
    EXPECT_EQ(model->rowCount(), 5); // the table tops
    const QModelIndex top = segmentItem("SEG_RECT");
    ASSERT_TRUE(top.isValid());
    EXPECT_EQ(model->data(top, Qt::ToolTipRole).toString(), "Rectangular table top");
    // A segment counts its seats (a top has none), unlike in the table library.
    EXPECT_EQ(model->data(top.siblingAtColumn(1), Qt::DisplayRole).toString(), "0");
    showSegmentCategory("SEGMENT_SEATS");
    EXPECT_EQ(model->rowCount(), 5);
    const QModelIndex chair = segmentItem("SEG_SEAT_TOP");
    ASSERT_TRUE(chair.isValid());
    EXPECT_EQ(model->data(chair.siblingAtColumn(1), Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(TLibraryListModel::ColumnText(library->FindObject("SEG_SEAT_TOP"), "SEATCOUNT"), "");

    // The preview: the chosen chair above its hint, as high as both need.
    segwin->SelectObject(library->FindObject("SEG_SEAT_TOP"));
    const QImage preview = segwin->PreviewImage(QSize(300, 140));
    EXPECT_GT(colouredPixels(preview.copy(0, 0, 300, 70)), 200);
    EXPECT_GT(colouredPixels(preview.copy(0, 76, 300, 40)), 20);
    auto* previewPanel = segwin->findChild<QWidget*>("PreviewPanel");
    ASSERT_TRUE(previewPanel);
    EXPECT_GE(previewPanel->minimumHeight(), 60 + 16 + 20);
    EXPECT_TRUE(segwin->findChild<QScrollArea*>("ScrollBox1"));

    QApplication::processEvents();
    const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
    QDir().mkpath(dir);
    EXPECT_TRUE(segwin->grab().toImage().save(dir + QStringLiteral("/segment_library_window.png")));
}

TEST_F(SegmentLibraryTest, ViewStylesShowTheirThumbnails)
{
    TLibraryListModel* model = segwin->Model();
    const QModelIndex top = segmentItem("SEG_ROUND_TOP");
    struct Case {
        const char* action;
        TLibraryViewStyle style;
        bool icons;
        int side;
    };
    for (const Case& c : {Case{"LIB_VIEW_ICONS", TLibraryViewStyle::Icons, true, 80},
                          Case{"LIB_VIEW_SMALLICONS", TLibraryViewStyle::SmallIcons, true, 30},
                          Case{"LIB_VIEW_DETAILS", TLibraryViewStyle::Details, false, 30}}) {
        SCOPED_TRACE(c.action);
        QAction* a = segwin->FindAction(QString::fromLatin1(c.action).toLower());
        ASSERT_TRUE(a);
        a->trigger();
        EXPECT_EQ(segwin->ViewStyle(), c.style);
        EXPECT_EQ(segwin->findChild<QListView*>(QStringLiteral("LibraryIconView"))->isVisibleTo(segwin.get()), c.icons);
        EXPECT_TRUE(a->isChecked());
        EXPECT_EQ(model->data(top, Qt::DecorationRole).value<QImage>().size(), QSize(c.side, c.side));
    }
    // The table library offers no small icons.
    EXPECT_EQ(libwin->FindAction("LIB_VIEW_SMALLICONS"), nullptr);
}

TEST_F(SegmentLibraryTest, SegmentsDragIntoTheDesignerButNotIntoRooms)
{
    TOV_Object* chair = library->FindObject("SEG_SEAT_LEFT");
    showSegmentCategory("SEGMENT_SEATS");
    std::unique_ptr<QMimeData> mime(segwin->Model()->mimeData({segmentItem("SEG_SEAT_LEFT")}));
    ASSERT_TRUE(mime);
    auto* drag = DragObjectAs<TGroupDragObject>(mime.get());
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->SourceType(), dsSegmentLibrary);

    DesignerDropTarget designer;
    designer.resize(200, 200);
    designer.show();
    EXPECT_TRUE(dragInto(&designer, mime.get()));
    EXPECT_EQ(designer.dropped, chair);
    EXPECT_EQ(designer.source, dsSegmentLibrary);

    // A room designer canvas refuses the segment and its room stays as it was.
    window->SetViewmode(vmRoomDesigner);
    const int objects = room()->ChildCount();
    EXPECT_FALSE(dragInto(canvas, mime.get()));
    EXPECT_EQ(room()->ChildCount(), objects);
    // The table library's drags go to rooms, not to the designer.
    std::unique_ptr<QMimeData> table(libwin->Model()->mimeData({itemOf("ROUND_TABLE_8")}));
    EXPECT_FALSE(dragInto(&designer, table.get()));
}

TEST_F(SegmentLibraryTest, AFavouriteRemovedInOneWindowLeavesTheOther)
{
    // A user table listed under "OWN_TABLES" by both windows.
    window->SetViewmode(vmRoomDesigner);
    TOV_Object* table = tablesOf(room()).front();
    canvas->SelectObject(table, true);
    prompts.queueForm(true, {{"QUERYRESULT1", "Head table"}});
    TOV_Object* fav = SaveAsFavorite(canvas);
    ASSERT_TRUE(fav);
    fav->SetECategory("OWN_TABLES");
    showSegmentCategory("OWN_TABLES");
    segwin->SelectObject(fav);
    ASSERT_EQ(segwin->SelectedObject(), fav);
    ASSERT_TRUE(libwin->Model()->IndexOf(fav).isValid()); // under "ALL"

    // Deleted from the table library window: the segment library's list
    // and selection let go of it before it is freed.
    libwin->SelectObject(fav);
    ASSERT_TRUE(libwin->DeleteFavorite());
    EXPECT_EQ(segwin->SelectedObject(), nullptr);
    EXPECT_EQ(segwin->Model()->rowCount(), 0);
    segwin->PreviewImage(QSize(200, 200)); // paints without the object

    // Replaced while the segment library is hidden: the hidden list does
    // not keep the replaced object either.
    prompts.queueForm(true, {{"QUERYRESULT1", "Side table"}});
    TOV_Object* side = SaveAsFavorite(canvas);
    ASSERT_TRUE(side);
    side->SetECategory("OWN_TABLES");
    segwin->UpdateListView();
    ASSERT_TRUE(segwin->Model()->IndexOf(side).isValid());
    segwin->hide();
    TOV_Object* replacement = table->AddCopyToCategory("OWN_TABLES", side);
    ASSERT_TRUE(replacement);
    EXPECT_FALSE(segwin->Model()->IndexOf(side).isValid());
    EXPECT_FALSE(libwin->Model()->IndexOf(side).isValid());
    segwin->show();
    EXPECT_TRUE(segwin->Model()->IndexOf(replacement).isValid());
}
