// The main window used with the mouse where two of its windows show the same
// objects: pages of the tab row floated one after the other while a report
// preview waits for its first run, and guests carried with a real drag from
// the guest list onto another group's row.

#include "shellenv.h"

#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxviewer.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "roomview/roomwindow.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roomview.h"
#include "shell/workflow.h"
#include "support/program/formfield.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>

namespace {

class SharedWindowsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterGuestUIWindows();
        RegisterRoomViewWindows();
        OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
    }
    TPgxViewer* firstPreview()
    {
        QTabWidget* pages = Window().PageControl();
        for (int i = 0; i < pages->count(); ++i)
            if (auto* preview = qobject_cast<TPgxViewer*>(pages->widget(i)))
                return preview;
        return nullptr;
    }
    // The page made current and its tab dragged with the mouse far below
    // the tab row, where it floats.
    void floatByMouse(QWidget* page)
    {
        QTabWidget* pages = Window().PageControl();
        pages->setCurrentWidget(page);
        QApplication::processEvents();
        QTabBar* bar = pages->tabBar();
        const QPoint tab = bar->tabRect(pages->indexOf(page)).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, tab);
        QTest::mouseMove(bar, tab + QPoint(150, 120));
        QTest::mouseMove(bar, tab + QPoint(300, 260));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, tab + QPoint(300, 260));
        QApplication::processEvents();
    }
    TGuestTreeviewFrame* guestList()
    {
        QWidget* tool = Window().ToolWindow(ovwin::GuestList);
        if (auto* frame = dynamic_cast<TGuestTreeviewFrame*>(tool))
            return frame;
        return tool ? tool->findChild<TGuestTreeviewFrame*>() : nullptr;
    }
    // A drag of `data` that the window system carries over `top` along
    // `path` (global points) and drops at the last one, handed to the
    // window as Qt hands it a drag: Qt finds the widget under each point,
    // enters and leaves widgets and delivers the drop. Whether the drop was
    // taken.
    static bool carry(QWidget* top, const QMimeData& data, const QList<QPoint>& path)
    {
        QWindow* win = top->window()->windowHandle();
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
        QPoint at;
        for (qsizetype i = 0; i < path.size(); ++i) {
            at = win->mapFromGlobal(path[i]);
            if (i == 0) {
                QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(win, &enter);
            }
            QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(win, &move);
        }
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(win, &drop);
        return drop.isAccepted();
    }
};

} // namespace

TEST_F(SharedWindowsTest, PagesFloatedOneAfterTheOtherBesideAReportPreview)
{
    // Both orders: the preview first and then the room whose tab leaves the
    // preview current, and the room first, which makes the preview current
    // while the room's tab goes.
    for (const bool previewFirst : {true, false}) {
        SCOPED_TRACE(previewFirst ? "preview first" : "room first");
        window.reset();
        TOVMainWindow& w = ShownWithSample();
        QTabWidget* pages = w.PageControl();
        QPointer<TPgxViewer> preview = firstPreview();
        ASSERT_TRUE(preview);
        QPointer<QWidget> room = w.ToolWindow(ovwin::RoomView);
        ASSERT_TRUE(room);
        // The room's tab sits right before the preview's, so removing it
        // makes the preview the current page.
        if (!previewFirst)
            pages->tabBar()->moveTab(pages->indexOf(preview), pages->indexOf(room) + 1);

        for (QWidget* page : previewFirst ? QList<QWidget*>{preview, room} : QList<QWidget*>{room, preview}) {
            floatByMouse(page);
            ASSERT_TRUE(preview && room);
            EXPECT_TRUE(w.Docking().IsFloating(page));
            EXPECT_EQ(pages->indexOf(page), -1);
            EXPECT_TRUE(page->isVisible());
        }
        // The preview ran its report and shows its pages in its own window.
        QApplication::processEvents();
        EXPECT_GT(preview->Painter()->PgxView().PageCount(), 0);
        EXPECT_TRUE(preview->Action(QStringLiteral("ActionPrint"))->isEnabled());

        // Both dock back with their caption's close button and work on.
        for (QWidget* page : {static_cast<QWidget*>(preview), static_cast<QWidget*>(room)}) {
            QWidget* caption = qobject_cast<QDockWidget*>(page->parentWidget())->titleBarWidget();
            QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(caption->width() - 8, 8));
            QApplication::processEvents();
            EXPECT_FALSE(w.Docking().IsFloating(page));
            EXPECT_GE(pages->indexOf(page), 0);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_GT(preview->Painter()->PgxView().PageCount(), 0);
    }
}

TEST_F(SharedWindowsTest, AGuestDraggedOntoAnotherGroupsRowJoinsThatGroup)
{
    TOVMainWindow& w = ShownWithSample();
    w.FindAction(QStringLiteral("GUEST_PLACEMENT"))->trigger();
    w.ShowGuestTree(true);
    QApplication::processEvents();
    TGuestTreeviewFrame* list = guestList();
    ASSERT_TRUE(list);
    QTreeView* tree = list->Tree();
    ASSERT_TRUE(tree->isVisible());

    // The last guest of one group (the only group opened) and the row of a
    // group below, both in view.
    const QRect view = tree->viewport()->rect();
    TOV_Guest* guest = nullptr;
    TOV_GuestGroup* target = nullptr;
    QPoint from, to;
    const std::vector<TTreeNode*> nodes = list->Model()->AllNodes();
    for (TTreeNode* open : nodes) {
        if (guest || !open->Group() || open->children.empty())
            continue;
        tree->collapseAll();
        tree->expand(list->Model()->IndexOf(open));
        const QModelIndex last = list->Model()->IndexOf(open->children.back().get());
        tree->scrollTo(last, QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        // Points over the rows' texts (the first column may be wider than the
        // view).
        const QPoint gp = tree->visualRect(last).topLeft() + QPoint(30, 10);
        for (TTreeNode* grp : nodes) {
            if (!view.contains(gp) || !grp->Group() || grp == open)
                continue;
            const QRect tr = tree->visualRect(list->Model()->IndexOf(grp));
            const QPoint tp(tr.left() + 30, tr.center().y());
            if (view.contains(tp) && std::abs(tp.y() - gp.y()) > 40) {
                guest = open->children.back()->Guest();
                target = grp->Group();
                from = gp;
                to = tp;
                break;
            }
        }
    }
    ASSERT_TRUE(guest && target) << "a guest and another group's row in view";
    TOV_GuestGroup* before = guest->Group();

    // The press selects the guest and the move past the drag distance starts
    // the list's own drag of its selection.
    QWidget* port = tree->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    QTest::mouseMove(port, from + QPoint(3, 2));
    QTest::mouseMove(port, from + QPoint(30, 6));
    ASSERT_EQ(list->SelectedGuests(), QList<TOV_Guest*>{guest});
    std::unique_ptr<QMimeData> data(tree->model()->mimeData(tree->selectionModel()->selectedRows()));
    ASSERT_TRUE(data);

    // Carried from the guest's row to the other group's row and dropped.
    QList<QPoint> path;
    for (int i = 0; i <= 8; ++i)
        path << port->mapToGlobal(from + (to - from) * i / 8);
    carry(&w, *data, path);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    QApplication::processEvents();

    EXPECT_EQ(guest->Group(), target) << "it left " << before->GroupName().toStdString();
    ASSERT_TRUE(list->NodeOfGuest(guest));
    EXPECT_EQ(list->NodeOfGuest(guest)->parent, list->Model()->NodeOfGroup(target));
}

TEST_F(SharedWindowsTest, AGuestRemovedFromTheListWhileTheGuestFormHoldsUnappliedEdits)
{
    // The guest form and the guest list on one guest; the user types into
    // the form, then removes the guest with the list's button and lets the
    // edits go. The relation matrix and the second list are open as well.
    TOVMainWindow& w = ShownWithSample();
    w.FindAction(QStringLiteral("GUEST_EDITOR"))->trigger();
    w.ShowGuestTree(true);
    QApplication::processEvents();
    TGuestTreeviewFrame* list = guestList();
    ASSERT_TRUE(list);
    auto* form = dynamic_cast<TGuestFormWindow*>(w.ToolWindow(ovwin::GuestForm));
    ASSERT_TRUE(form);
    w.PageControl()->setCurrentWidget(form);
    QApplication::processEvents();
    QTreeView* tree = list->Tree();
    TTreeNode* node = nullptr;
    for (TTreeNode* n : list->Model()->AllNodes())
        if (!node && n->Guest() &&
            tree->viewport()->rect().contains(tree->visualRect(list->Model()->IndexOf(n)).topLeft() + QPoint(30, 5)))
            node = n;
    ASSERT_TRUE(node);
    TOV_Guest* guest = node->Guest();
    const int before = w.Document().Event()->GuestList()->count();
    // A double click opens the guest in the form for editing.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                       tree->visualRect(list->Model()->IndexOf(node)).topLeft() + QPoint(30, 5));
    QApplication::processEvents();
    ASSERT_EQ(form->FGuest(), guest);
    if (!form->FormEnabled())
        form->FindAction(QStringLiteral("MODIFYBUTTON"))->trigger(); // the form's Modify button
    ASSERT_TRUE(form->FormEnabled());
    auto* field = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")));
    ASSERT_TRUE(field && field->isEnabled());
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("xyz"));

    prompts.queueMessage(ov::mrYes); // remove the guest
    prompts.queueMessage(ov::mrNo);  // without the typed edits
    QWidget* remove = list->FToolBar->widgetForAction(list->Action(QStringLiteral("REMOVEPERSON")));
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w.Document().Event()->GuestList()->count(), before - 1);
    EXPECT_EQ(form->FGuest(), nullptr);
    EXPECT_EQ(prompts.messages().size(), 2) << "asked to remove, then about the typed edits";
    // The windows that showed the guest paint and work on.
    for (const QString& name : {ovwin::RelationMatrix, ovwin::GuestList2, ovwin::QuickEntry, ovwin::GuestForm}) {
        w.PageControl()->setCurrentWidget(w.ToolWindow(name));
        QApplication::processEvents();
        w.ToolWindow(name)->grab();
    }
}
