// The guest lists in the main window with the sample event: the tree
// commands, the node menu, blinking relations, opening a guest, finding a
// seat by its guest, the quick new person and the left site's windows.

#include "controls/mainform.h"
#include "controls/ovdialogs.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/modalguestform.h"
#include "guestui/seattreeframe.h"
#include "program/shell/shellenv.h"
#include "rooms/guest.h"
#include "rooms/guestlink.h"
#include "rooms/seat.h"
#include "roomview/roomwindow.h"
#include "shell/actionregistry.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roomview.h"
#include "shell/workflow.h"
#include "support/program/formfield.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

namespace {

// Drives the main window with the sample event through mouse, key and context menu events and
// triggered actions, then checks the outcome in the event data, the widgets and the main window's
// services. The tests begin with ShownWithSample, and the ones on the guest tree fetch its frame
// through Frame(). RowOf turns a guest into a point of the tree's viewport, which Click and the
// double-click tests use. Answers to forms and dialogs are queued in prompts before the call that
// opens them. Action states are refreshed by hand before they are read, except where a test waits
// for the idle update.
class GuestListCommandsTest : public ShellTest {
protected:
    // The base fixture is set up first. Both sets of windows are registered here, before a test
    // shows the main window, because the tests look up windows by their ovwin ids afterwards.
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterGuestUIWindows();
        RegisterRoomViewWindows();
    }
    // The cast gives null both when the window is missing and when it has another type, so the
    // result can be null.
    TGuestTreeviewFrame* Frame()
    {
        auto* list = dynamic_cast<TGuestTreeWindow*>(Window().ToolWindow(ovwin::GuestList));
        return list ? list->GuestTreeviewFrame() : nullptr;
    }
    // The row of a guest in the list, in the tree's viewport.
    QPoint RowOf(TGuestTreeviewFrame* f, TOV_Guest* g)
    {
        // The guest leads to its node, the node to its model index and the index to a rectangle in
        // viewport coordinates. The row is scrolled into view before the rectangle is read, since
        // a row outside the view has no point to click. The point holds only until the list
        // scrolls or changes.
        const QModelIndex i = f->Model()->IndexOf(f->NodeOfGuest(g));
        f->Tree()->scrollTo(i);
        QApplication::processEvents();
        return f->Tree()->visualRect(i).center();
    }
    void Click(TGuestTreeviewFrame* f, TOV_Guest* g)
    {
        // The click goes to the viewport, because an item view takes its mouse events there and
        // not on its frame.
        QTest::mouseClick(f->Tree()->viewport(), Qt::LeftButton, {}, RowOf(f, g));
        QApplication::processEvents();
    }
    // A seated guest with a seated related guest, and a guest without a seat.
    std::pair<TOV_Guest*, TOV_Guest*> SeatedWithRelationAndUnseated()
    {
        // One pass collects both guests, and either may come back null, so callers assert them.
        // For a list of seated without links, unseated, seated with a seated relation, unseated,
        // the result is the third and the second guest.
        TPersonList* guests = ProgramState()->EventData()->GuestList();
        TOV_Guest* related = nullptr;
        TOV_Guest* unseated = nullptr;
        for (int i = 0; i < guests->count(); ++i) {
            TOV_Guest* g = guests->GuestAt(i);
            if (!g->IsSeated()) {
                // Keeps the first guest without a seat; later ones leave it unchanged.
                unseated = unseated ? unseated : g;
                continue;
            }
            // Once a related guest is found, the condition on related skips the links of the
            // remaining guests, and the outer loop goes on just for the unseated one.
            for (int l = 0; l < g->GuestlinkCount() && !related; ++l)
                if (TOV_Guest* other = g->GetLink(l)->LinkedGuest(); other && other->IsSeated())
                    related = g;
        }
        return {related, unseated};
    }
    void SavePicture(QWidget* w, const QString& name)
    {
        // mkpath also succeeds when the folder is already there, so repeated runs need no
        // clean-up. A picture that can't be saved is reported, but the test goes on.
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        EXPECT_TRUE(w->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }
};

} // namespace

TEST_F(GuestListCommandsTest, CollapseAndExpandAllWorkOnlyWhileGroupsAreShown)
{
    ShownWithSample();
    TGuestTreeviewFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    QAction* collapse = f->Action(QStringLiteral("TREE_COLLAPSEALL"));
    QAction* expand = f->Action(QStringLiteral("TREE_EXPANDALL"));
    ASSERT_TRUE(collapse && expand);
    // Enabled states are brought up to date by this call, so it is repeated after each change of
    // view mode below.
    f->UpdateActions();
    EXPECT_TRUE(collapse->isEnabled());
    EXPECT_TRUE(expand->isEnabled());
    QModelIndex group;
    for (TTreeNode* n : f->Model()->AllNodes())
        if (n->Group()) {
            // A plain QModelIndex isn't kept valid when the model changes, so group is used only
            // before SetViewMode rebuilds what is shown.
            group = f->Model()->IndexOf(n);
            break;
        }
    ASSERT_TRUE(group.isValid());
    // Collapsing comes first, so that the later check for an expanded group can't pass merely
    // because the tree started out expanded.
    collapse->trigger();
    EXPECT_FALSE(f->Tree()->isExpanded(group));
    expand->trigger();
    EXPECT_TRUE(f->Tree()->isExpanded(group));

    // The flat list has nothing to collapse.
    f->SetViewMode(tvmHideGroups);
    f->UpdateActions();
    EXPECT_FALSE(collapse->isEnabled());
    EXPECT_FALSE(expand->isEnabled());
    // Going back to groups shows that the commands follow the mode in both directions.
    f->SetViewMode(tvmShowGroups);
    f->UpdateActions();
    EXPECT_TRUE(collapse->isEnabled());
}

TEST_F(GuestListCommandsTest, TheListsMenuLetsGoOfTheRoomAndReportTheTabMenusChose)
{
    TOVMainWindow& w = ShownWithSample();
    auto* room = dynamic_cast<TRoomWindow*>(w.ToolWindow(ovwin::RoomView));
    ASSERT_NE(room, nullptr);
    // The room tab's menu makes its window the context room window.
    const int tab = w.PageControl()->indexOf(room);
    // indexOf gives -1 when the room window isn't a page here, and tabRect would then have no tab
    // to point at.
    ASSERT_GE(tab, 0);
    QMenu* tabMenu = w.CentralTabs().PageControlContextPopup(w.PageControl()->tabBar()->tabRect(tab).center());
    ASSERT_NE(tabMenu, nullptr);
    // A context room window has to be set at this point; otherwise the null expected after the
    // list's menu would prove nothing.
    EXPECT_EQ(Window().ContextRoomWindow(), room);

    TGuestTreeviewFrame* f = Frame();
    TOV_Guest* g = ProgramState()->EventData()->GuestList()->GuestAt(0);
    const QPoint at = RowOf(f, g);
    // A right click reaches a widget as mouse events and as a separate context menu event, so both
    // are sent for the same point, the latter with its global position as well.
    QTest::mouseClick(f->Tree()->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, f->Tree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f->Tree()->viewport(), &menu);
    QApplication::processEvents();
    EXPECT_EQ(Window().ContextRoomWindow(), nullptr);
    EXPECT_EQ(w.CentralTabs().ContextReport(), nullptr);
    // The active popup is asked for again after each close, so stacked menus go one by one and
    // none is left to catch the input of a later test.
    for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
        popup->close();
}

TEST_F(GuestListCommandsTest, SelectingAGuestWithSeatedRelationsBlinksAndAnotherSelectionStopsIt)
{
    TOVMainWindow& w = ShownWithSample();
    auto [related, unseated] = SeatedWithRelationAndUnseated();
    ASSERT_TRUE(related && unseated);
    TGuestTreeviewFrame* f = Frame();
    // Blinking is stopped first, so that what is seen after the click comes from the click.
    w.SeatFinder()->StopBlinking();
    Click(f, related);
    EXPECT_TRUE(w.SeatFinder()->Blinking()) << "the relations of the selected guest blink";
    // The counter is read while blinking is on, and the wait ends as soon as it has risen.
    // qWaitFor runs the event loop meanwhile, which timers need; 10000 milliseconds is just the
    // upper limit.
    const int before = ProgramState()->BlinkCounter();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProgramState()->BlinkCounter() > before; }, 10000))
        << "the blinking goes on";
    Click(f, unseated);
    EXPECT_FALSE(w.SeatFinder()->Blinking()) << "a guest without a seat marks nothing";
}

// The list blinks relations and brings the guest window forward through
// the main window it was handed, whatever main window is installed.
TEST_F(GuestListCommandsTest, TheListUsesTheMainWindowServicesItWasHanded)
{
    TOVMainWindow& w = ShownWithSample();
    // The member initializer reads the installed main form before the constructor body installs
    // null. The destructor puts it back on every way out of the test, including the early return
    // of a failed ASSERT. It is declared after ShownWithSample, so the window is built while a
    // main form may still be installed.
    struct Uninstalled {
        TOVMainForm* previous = MainForm();
        Uninstalled() { InstallMainForm(nullptr); }
        ~Uninstalled() { InstallMainForm(previous); }
    } uninstalled;
    auto [related, unseated] = SeatedWithRelationAndUnseated();
    ASSERT_TRUE(related && unseated);
    TGuestTreeviewFrame* f = Frame();
    w.SeatFinder()->StopBlinking();
    Click(f, related);
    EXPECT_TRUE(w.SeatFinder()->Blinking()) << "the relations of the selected guest blink";

    auto* form = dynamic_cast<TGuestFormWindow*>(w.ToolWindow(ovwin::GuestForm));
    ASSERT_NE(form, nullptr);
    // Another page is put in front, so that the guest window coming forward is a visible change.
    w.PageControl()->setCurrentWidget(w.ToolWindow(ovwin::RoomView));
    QApplication::processEvents();
    const QPoint at = RowOf(f, unseated);
    // A double click follows a single click in real use; the first click selects the row that the
    // second one opens.
    QTest::mouseClick(f->Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f->Tree()->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(w.PageControl()->currentWidget(), form);
    EXPECT_EQ(form->FGuest(), unseated);
    EXPECT_FALSE(w.SeatFinder()->Blinking()) << "a guest without a seat marks nothing";
}

TEST_F(GuestListCommandsTest, DoubleClickingAGuestBringsTheGuestWindowAndItsStepForward)
{
    TOVMainWindow& w = ShownWithSample();
    auto* form = dynamic_cast<TGuestFormWindow*>(w.ToolWindow(ovwin::GuestForm));
    ASSERT_NE(form, nullptr);
    w.PageControl()->setCurrentWidget(w.ToolWindow(ovwin::RoomView));
    QApplication::processEvents();
    TGuestTreeviewFrame* f = Frame();
    // Remembered while the room page is in front, to compare with the step after the double click.
    const int roomStep = w.WorkflowTabs()->currentIndex();
    TOV_Guest* g = SeatedWithRelationAndUnseated().second;
    ASSERT_NE(g, nullptr);
    const QPoint at = RowOf(f, g);
    ASSERT_TRUE(f->Tree()->isVisible());
    QTest::mouseClick(f->Tree()->viewport(), Qt::LeftButton, {}, at);
    // The single click must already have selected the guest, so a failure below concerns the
    // double click alone.
    ASSERT_EQ(f->SelectedGuest(), g);
    QTest::mouseDClick(f->Tree()->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(w.PageControl()->currentWidget(), form);
    EXPECT_NE(w.WorkflowTabs()->currentIndex(), roomStep);
    EXPECT_EQ(form->FGuest(), g);
    EXPECT_TRUE(form->FormEnabled());

    // The list's "modify guest" command does the same from another page.
    w.PageControl()->setCurrentWidget(w.ToolWindow(ovwin::RoomView));
    QApplication::processEvents();
    // The double click left the form enabled, so its edits are discarded before the command is
    // tried from the room page.
    form->DiscardEdits();
    QAction* modify = f->Action(QStringLiteral("MODIFYGUEST"));
    ASSERT_NE(modify, nullptr);
    f->UpdateActions();
    ASSERT_TRUE(modify->isEnabled());
    modify->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.PageControl()->currentWidget(), form);
    EXPECT_TRUE(form->FormEnabled());
}

TEST_F(GuestListCommandsTest, FindSeatByGuestSearchesDownAndUpWithoutWrapping)
{
    TOVMainWindow& w = ShownWithSample();
    auto* seats = dynamic_cast<TSeatTreeWindow*>(w.ToolWindow(ovwin::SeatList));
    ASSERT_NE(seats, nullptr);
    TSeatTreeviewFrame* f = seats->SeatTreeviewFrame();
    // Two seated guests whose names share the text searched.
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    QString text;
    // The search ends at the first guest whose last word fits. A name ending in a space gives an
    // empty word, which leaves text empty, and the loop goes on.
    for (int i = 0; i < guests->count() && text.isEmpty(); ++i) {
        TOV_Guest* g = guests->GuestAt(i);
        if (!g->IsSeated())
            continue;
        // Section -1 is the part after the last space: "Anna Maria Berg" gives "Berg", and a name
        // without spaces gives the whole name.
        const QString last = g->GuestName().section(u' ', -1);
        int seated = 0;
        for (int j = 0; j < guests->count(); ++j)
            seated += guests->GuestAt(j)->IsSeated() && guests->GuestAt(j)->GuestName().contains(last) ? 1 : 0;
        // The count includes the guest itself, so 2 means that at least one other seated guest
        // matches.
        if (seated >= 2)
            text = last;
    }
    ASSERT_FALSE(text.isEmpty());

    QAction* find = w.FindAction(QStringLiteral("FINDSEATBYGUEST"));
    ASSERT_NE(find, nullptr);
    w.Actions().UpdateAll();
    ASSERT_TRUE(find->isEnabled());
    find->trigger();
    TOVFindDialog* dlg = f->FindDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    // The dialog isn't modal, so trigger() returns while it is open and the test can work its
    // controls directly.
    EXPECT_FALSE(dlg->isModal());
    auto* edit = dlg->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Typed in lower case but checked against the original spelling, so the search has to ignore
    // case: "berg" must find "Berg".
    QTest::keyClicks(edit, text.toLower());
    QPushButton* next = nullptr;
    // The search button is recognised as the default button, which keeps the test independent of
    // its caption.
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->isDefault())
            next = b;
    ASSERT_NE(next, nullptr);
    // The direction buttons: down is the one chosen at first.
    QRadioButton* up = nullptr;
    QRadioButton* down = nullptr;
    // The checked button goes to down and the unchecked one to up. This relies on the dialog
    // having just these two radio buttons; with a third, the last unchecked one would end up in
    // up.
    for (QRadioButton* r : dlg->findChildren<QRadioButton*>())
        (r->isChecked() ? down : up) = r;
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);

    QTest::mouseClick(next, Qt::LeftButton);
    TOV_Seat* first = f->SelectedSeat();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetGuest()->GuestName().contains(text));
    QTest::mouseClick(next, Qt::LeftButton);
    TOV_Seat* second = f->SelectedSeat();
    ASSERT_NE(second, nullptr);
    // The second search has to start after the selected seat, or it would find the first one
    // again.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->GetGuest()->GuestName().contains(text));
    // Up goes back to the first one.
    up->click();
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(f->SelectedSeat(), first);
    // Down from the last seat finds nothing and keeps the selection.
    down->click();
    // The selection is emptied first, so that the last node is the only one selected and
    // FirstSelectedNode speaks for the whole selection.
    f->Tree()->clearSelection();
    TTreeNode* last = f->Model()->AllNodes().back();
    f->SelectNode(last, true);
    QTest::mouseClick(next, Qt::LeftButton);
    // A search that wrapped round would have selected the first match from the top instead.
    EXPECT_EQ(f->FirstSelectedNode(), last);
    SavePicture(dlg, QStringLiteral("findseatbyguest_dialog.png"));
    dlg->close();
}

TEST_F(GuestListCommandsTest, QuickNewPersonIsAddedInvitedAndLeftInTheCommandsData)
{
    TOVMainWindow& w = ShownWithSample();
    QAction* quick = w.FindAction(QStringLiteral("ADDPERSON_QUICK"));
    ASSERT_NE(quick, nullptr);
    w.Actions().UpdateAll();
    ASSERT_TRUE(quick->isEnabled());
    const int before = ProgramState()->EventData()->PersonCount();

    // Cancelled: nothing is added.
    prompts.queueForm(false);
    quick->trigger();
    // The command hands over its new guest in the action's data, so invalid data means that no
    // guest was made.
    EXPECT_FALSE(quick->data().isValid());
    EXPECT_EQ(ProgramState()->EventData()->PersonCount(), before);

    prompts.queueForm(true,
                      {{QStringLiteral("FIRSTNAME"), QStringLiteral("Quirin")},
                       {QStringLiteral("SURNAME"), QStringLiteral("Quast")}});
    quick->trigger();
    auto* g = RefTarget<TOV_Guest>(quick->data());
    ASSERT_NE(g, nullptr);
    // The cancelled run added nobody, so the count taken at the start still serves as the base.
    EXPECT_EQ(ProgramState()->EventData()->PersonCount(), before + 1);
    EXPECT_TRUE(g->Invited());
    EXPECT_TRUE(g->GuestName().contains(QStringLiteral("Quirin")));
    EXPECT_NE(Frame()->NodeOfGuest(g), nullptr) << "the list shows the new guest";
    EXPECT_TRUE(Doc().Modified());
}

TEST_F(GuestListCommandsTest, WindowCommandsShowAndHideTheLeftSitesWindows)
{
    TOVMainWindow& w = ShownWithSample();
    QAction* list = w.FindAction(QStringLiteral("WINDOW_GUESTLIST"));
    QAction* tree = w.FindAction(QStringLiteral("WINDOW_GUESTGROUPTREE"));
    QAction* library = w.FindAction(QStringLiteral("WINDOW_LIBRARY"));
    ASSERT_TRUE(list && tree && library);
    w.Actions().UpdateAll();
    QWidget* guests = w.ToolWindow(ovwin::GuestList);
    // isVisibleTo asks about visibility relative to the main window, so the answer doesn't depend
    // on whether the main window itself is on screen.
    ASSERT_TRUE(guests->isVisibleTo(&w));
    EXPECT_TRUE(list->isChecked());
    EXPECT_TRUE(tree->isChecked());
    list->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(guests->isVisibleTo(&w));
    w.Actions().UpdateAll();
    EXPECT_FALSE(list->isChecked());
    EXPECT_FALSE(tree->isChecked()) << "both commands show the same window's state";
    // The other command brings the window back, which shows that both switch the same window and
    // not two states of their own.
    tree->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(guests->isVisibleTo(&w));
}

TEST_F(GuestListCommandsTest, ModalGuestFormStoresOnApplyAndDropsOnRevert)
{
    TOVMainWindow& w = ShownWithSample();
    TOV_Guest* g = ProgramState()->EventData()->GuestList()->GuestAt(2);
    const QString name = g->GuestName();
    // Returns false when the field is missing or disabled, because an ASSERT can't be used in a
    // function that returns a value. The cast relies on the dialog being the modal guest form,
    // whose object name the first handler checks.
    auto typeFirstName = [](QDialog& d, const QString& text) {
        auto* form = static_cast<TModalGuestForm1&>(d).Form();
        auto* first = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")));
        if (!first || !first->isEnabled())
            return false;
        first->selectAll();
        QTest::keyClicks(first, text);
        // Tab takes the focus out of the field, which ends the edit as a user would before
        // pressing a button.
        QTest::keyClick(first, Qt::Key_Tab);
        return true;
    };
    prompts.queueDialog([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "ModalGuestForm1");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(typeFirstName(d, QStringLiteral("Modesta")));
        QApplication::processEvents();
        SavePicture(&d, QStringLiteral("modalguestform.png"));
        // Applying sets the dialog's result, so d.result() is read after the trigger and handed
        // back as the outcome of the dialog.
        static_cast<TModalGuestForm1&>(d).Form()->Frame()->ApplyData()->trigger();
        return d.result();
    });
    EXPECT_TRUE(ShowModalGuestForm(&w.State(), g, &w));
    EXPECT_TRUE(g->GuestName().contains(QStringLiteral("Modesta"))) << g->GuestName().toStdString();
    EXPECT_TRUE(Doc().Modified());
    // The form object outlives the call and is still found through its main window, but it must
    // hold no guest by then.
    ASSERT_NE(ModalGuestForm(&w), nullptr);
    EXPECT_EQ(ModalGuestForm(&w)->Form()->FGuest(), nullptr) << "the form lets go of its guest";
    EXPECT_EQ(static_cast<QWidget*>(Window().GuestFormWindow()), w.ToolWindow(ovwin::GuestForm))
        << "the program's guest window stays the one of the main window";

    // The name with "Modesta" is the new base: after the revert it must be unchanged, without a
    // trace of the second text.
    const QString applied = g->GuestName();
    prompts.queueDialog([&](QDialog& d) {
        EXPECT_TRUE(typeFirstName(d, QStringLiteral("Vergessen")));
        static_cast<TModalGuestForm1&>(d).Form()->RevertAction()->trigger();
        return d.result();
    });
    EXPECT_FALSE(ShowModalGuestForm(&w.State(), g, &w));
    EXPECT_EQ(g->GuestName(), applied);
    (void)name;
}

TEST_F(GuestListCommandsTest, GuestWindowsContextMenuComesFromItsDefinition)
{
    TOVMainWindow& w = ShownWithSample();
    auto* form = dynamic_cast<TGuestFormWindow*>(w.ToolWindow(ovwin::GuestForm));
    ASSERT_NE(form, nullptr);
    w.PageControl()->setCurrentWidget(form);
    Frame()->SelectGuest(ProgramState()->EventData()->GuestList()->GuestAt(1), false, true);
    QApplication::processEvents();
    w.Actions().UpdateAll();
    const QPoint at(5, 5);
    // The event carries the point twice, in the form's coordinates and in global ones, so the menu
    // can be placed on the screen.
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, form->mapToGlobal(at));
    QApplication::sendEvent(form, &e);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            names << a->objectName();
    // Comparing the lists checks the order and the number of commands as well as their names;
    // separators were left out above.
    EXPECT_EQ(names, (QStringList{"MODIFYGUESTDATA", "FINDGUESTSEAT"}));
    // value(0) gives null for an empty menu, which the assertion then catches, where at(0) would
    // be out of range.
    QAction* modify = menu->actions().value(0);
    ASSERT_TRUE(modify && modify->isEnabled());
    // The entry is clicked at its place in the open menu, not triggered, so the menu's own
    // handling is part of the test.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(modify).center());
    QApplication::processEvents();
    EXPECT_TRUE(form->FormEnabled()) << "Modify makes the shown guest editable";
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

TEST_F(GuestListCommandsTest, TheSeatListsFilterButtonNamesTheChosenFilter)
{
    TOVMainWindow& w = ShownWithSample();
    auto* seats = dynamic_cast<TSeatTreeWindow*>(w.ToolWindow(ovwin::SeatList));
    ASSERT_NE(seats, nullptr);
    TSeatTreeviewFrame* f = seats->SeatTreeviewFrame();
    QAction* shown = f->Action(QStringLiteral("SEATLIST_SHOWFILTER"));
    QAction* occupied = f->Action(QStringLiteral("SEATLIST_FILTER_OCCUPIED"));
    ASSERT_TRUE(shown && occupied);
    // The button follows the filter when the window next goes idle.
    const QString none = LocalizedText("ACTION_CAPTIONS", "FILTER_NONE", "FILTER_NONE");
    // Nothing is refreshed by hand here; the wait lets the event loop run until the idle update
    // has set the caption.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->text() == none; }, 10000)) << shown->text().toStdString();
    occupied->trigger();
    // The marks for keyboard shortcuts are removed on both sides, so "&Occupied" and "Occupied"
    // count as equal. text() returns a copy, so the actions keep their captions.
    auto namesOccupied = [&] { return shown->text().remove(u'&') == occupied->text().remove(u'&'); };
    EXPECT_TRUE(QTest::qWaitFor(namesOccupied, 10000)) << shown->text().toStdString();
    // Rules out that the match came from two captions that both read like the one for no filter.
    EXPECT_NE(shown->text(), none);
    QAction* find = f->Action(QStringLiteral("FINDGUEST"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isEnabled()) << "finding needs only guests in the event";
}
