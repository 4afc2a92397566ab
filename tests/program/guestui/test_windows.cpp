/*
 * Drives the main window as a user would: a copy of the sample event is opened through FormShow,
 * windows are fetched by name, actions are triggered, and the results are read back from the event
 * data and from the other windows. The guest lists, quick entry grid, guest form and room view
 * share one event, so a change made through one is looked for in the rest. Windows have to be
 * registered before they are looked up, and answers to prompts queued before the action that asks.
 * An action's enabled or checked state is refreshed by Update or UpdateAll, so that runs before
 * the state is read.
 */
#include "controls/ovstringgrid.h"
#include "event/eventnotifier.h"
#include "event/grouplist.h"
#include "foundation/ovsetup.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/quickentry.h"
#include "program/shell/shellenv.h"
#include "rooms/dragobjects.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestlink.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"

#include "shell/actionregistry.h"
#include "shell/windowfactory.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roomview.h"
#include "shell/workflow.h"
#include "support/program/formfield.h"
#include <QMenu>
#include <QToolBar>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

namespace {

class GuestWindowsTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the guest windows are registered before a test body starts,
        // so that ToolWindow finds them by name.
        ShellTest::SetUp();
        RegisterGuestUIWindows();
    }
};

} // namespace

TEST_F(GuestWindowsTest, MainWindowShowsTheGuestListsAndSeatsFromItsMenu)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    w.show();
    w.FormShow(SampleCopy());
    // The cast gives null for an unknown name as well as for a window of another type, so the
    // asserts below cover both.
    auto* first = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(QStringLiteral("GUESTTREE")));
    auto* second = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(QStringLiteral("GUESTTREE2")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Window().GuestListWindow(false), first);
    EXPECT_EQ(first->windowTitle(), "Guests");
    TEventDataset* ev = ProgramState()->EventData();
    ASSERT_NE(ev, nullptr);
    TGuestTreeviewFrame* frame = first->GuestTreeviewFrame();
    EXPECT_EQ(frame->GuestCount(), ev->GuestList()->count());
    // The tree has nodes for groups as well as for guests, so it must hold more nodes than there
    // are guests.
    EXPECT_GT(frame->Model()->NodeCount(), ev->GuestList()->count());
    EXPECT_EQ(second->GuestTreeviewFrame()->FIniSectionPrefix, "GuestTree2");

    // The menu command acts on the first list's selection.
    QAction* seat = w.Actions().Find(QStringLiteral("SEATGUEST_AUTOROOM"));
    ASSERT_NE(seat, nullptr);
    // Nothing is selected yet, so the refresh has to leave the seating command disabled.
    w.Actions().UpdateAll();
    EXPECT_FALSE(seat->isEnabled());
    // Guests of the sample may already have seats. Unseating them all makes the seated count start
    // at 0, so a count above 0 later comes from the command.
    for (int i = 0; i < ev->GuestList()->count(); ++i)
        ev->GuestList()->GuestAt(i)->Unseat();
    frame->SelectAll();
    w.Actions().UpdateAll();
    ASSERT_TRUE(seat->isEnabled());
    seat->trigger();
    EXPECT_GT(ev->GuestList()->SeatedCount(), 0);

    // The state commands too.
    QAction* confirm = w.Actions().Find(QStringLiteral("CONFIRMGUEST"));
    ASSERT_NE(confirm, nullptr);
    // The selection still covers all guests, so the command reaches guest 0 as well. The check
    // mark follows the guests' state at the next UpdateAll.
    confirm->trigger();
    EXPECT_EQ(ev->GuestList()->GuestAt(0)->GuestState(), csConfirmed);
    w.Actions().UpdateAll();
    EXPECT_TRUE(confirm->isChecked());

    // The list's context menu and tool bar hold its commands.
    EXPECT_TRUE(frame->FNodeMenu->actions().contains(frame->Action(QStringLiteral("SEATGUEST_AUTOROOM"))));
    // The lookup compares pointers: the menu and the tool bar must hold the very QAction that the
    // frame hands out, not a second one with the same text.
    EXPECT_TRUE(frame->FToolBar->actions().contains(frame->Action(QStringLiteral("SEATGUEST_AUTOROOM"))));

    // Takes the selection colours out of the picture; the pending events then run so that the
    // window is painted in its new state before it is grabbed.
    frame->Tree()->selectionModel()->clearSelection();
    QApplication::processEvents();
    // Saving a picture does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/guestlist_mainwindow.png")));
}

TEST_F(GuestWindowsTest, QuickEntryGridIsAPageThatFollowsTheGuestList)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    w.show();
    w.FormShow(SampleCopy());
    auto* grid = dynamic_cast<TQuickEntryWindow*>(w.ToolWindow(QStringLiteral("QUICKENTRY")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Window().QuickEntryWindow(), grid);
    EXPECT_EQ(grid->windowTitle(), "Quick entry");
    TEventDataset* ev = ProgramState()->EventData();
    // The grid has one row more than there are guests: the blank last row for typing a new one.
    // With 10 guests, rows 0 to 9 show guests 0 to 9 and row 10 is blank.
    ASSERT_EQ(grid->StringGrid1->rowCount(), ev->GuestList()->count() + 1);

    // A guest added through the list appears in the grid; one typed into
    // the grid appears in the list.
    auto* list = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(QStringLiteral("GUESTTREE")));
    ASSERT_NE(list, nullptr);
    list->GuestTreeviewFrame()->AddNewGuest();
    EXPECT_EQ(grid->StringGrid1->rowCount(), ev->GuestList()->count() + 1);
    // Typing into the blank last row creates a guest at the end of the list, and column 1 is
    // stored as SURNAME. The row number is worked out before the call, while that row is still the
    // blank one.
    grid->SetEditText(1, grid->StringGrid1->rowCount() - 1, QStringLiteral("Zander"));
    TOV_Guest* typed = ev->GuestList()->GuestAt(ev->GuestList()->count() - 1);
    EXPECT_EQ(typed->GuestData()->GetField(QStringLiteral("SURNAME")), "Zander");
    // The tree has its node for the typed guest at once, without the test asking for a reload.
    EXPECT_NE(list->GuestTreeviewFrame()->NodeOfGuest(typed), nullptr);
    EXPECT_TRUE(Doc().Modified());

    // Selecting a guest in the list makes its row current.
    list->GuestTreeviewFrame()->SelectGuest(ev->GuestList()->GuestAt(5), false, true);
    // Grid rows follow the order of the guest list, so guest 5 is row 5.
    EXPECT_EQ(grid->StringGrid1->currentRow(), 5);

    // A guest removed in the list leaves the grid.
    prompts.queueMessage(ov::mrYes);
    // Removes the guest selected above. The question is asked inside this call, which is why its
    // answer is queued first.
    list->GuestTreeviewFrame()->RemoveSelectedPersons();
    EXPECT_EQ(grid->StringGrid1->rowCount(), ev->GuestList()->count() + 1);
    // The bound leaves out the blank last row. After guest 5 is gone, row 5 has to show what was
    // guest 6, so the rows are compared one by one and not just counted.
    for (int r = 0; r + 1 < grid->StringGrid1->rowCount(); ++r)
        ASSERT_EQ(grid->GuestAt(r), ev->GuestList()->GuestAt(r));
}

TEST_F(GuestWindowsTest, GuestWindowShowsTheListsGuestAndAppliesThroughTheMainWindow)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    w.show();
    w.FormShow(SampleCopy());
    auto* form = dynamic_cast<TGuestFormWindow*>(w.ToolWindow(QStringLiteral("GUESTDATA")));
    auto* list = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(QStringLiteral("GUESTTREE")));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Window().GuestFormWindow(), form);
    TEventDataset* ev = ProgramState()->EventData();
    TOV_Guest* g = ev->GuestList()->GuestAt(4);

    // Selecting in the list shows the guest read-only; the main window's
    // command makes it editable.
    list->GuestTreeviewFrame()->SelectGuest(g, false, true);
    // The form was not touched by the test: it takes its guest from the selection in the list.
    EXPECT_EQ(form->FGuest(), g);
    EXPECT_FALSE(form->FormEnabled());
    QAction* modify = w.Actions().Find(QStringLiteral("MODIFYGUESTDATA"));
    ASSERT_NE(modify, nullptr);
    // The command is enabled while the form shows a guest read-only and disabled once the form is
    // editable, so it is refreshed and checked on both sides of the trigger.
    w.Actions().UpdateAll();
    ASSERT_TRUE(modify->isEnabled());
    modify->trigger();
    EXPECT_TRUE(form->FormEnabled());
    w.Actions().UpdateAll();
    EXPECT_FALSE(modify->isEnabled());

    // Applying renames the guest in the list and the grid.
    auto* first = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")));
    ASSERT_NE(first, nullptr);
    first->setText(QStringLiteral("Zacharias"));
    // Applying is done when trigger returns: the guest object, the tree and the modified flag are
    // checked straight after it.
    form->Frame()->ApplyData()->trigger();
    EXPECT_TRUE(g->GuestName().contains(QStringLiteral("Zacharias"))) << g->GuestName().toStdString();
    // The node is looked up after the apply and turned into a model index, so the check below
    // reads the text the tree would draw, even if the row was rebuilt.
    const QModelIndex row = list->GuestTreeviewFrame()->Model()->IndexOf(list->GuestTreeviewFrame()->NodeOfGuest(g));
    EXPECT_TRUE(row.data().toString().contains(QStringLiteral("Zacharias")));
    EXPECT_TRUE(Doc().Modified());
    // The page command is optional here; without it the panel is still brought up by ShowDockPanel
    // below.
    if (QAction* page = w.Actions().Find(QStringLiteral("GUEST_EDITOR")))
        page->trigger();
    w.ShowDockPanel(form, true, nullptr);
    QApplication::processEvents();
    // A widget counts as visible only when its parents are too, so this also depends on the main
    // window having been shown.
    EXPECT_TRUE(form->isVisible());
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/guestform_mainwindow.png")));
}

TEST_F(GuestWindowsTest, GroupCommandsOfTheMainWindowLeaveTheNewGroupInTheirData)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    TEventDataset* ev = ProgramState()->EventData();
    ASSERT_NE(ev, nullptr);
    // The three commands pass objects through QAction::data(): adding leaves its new group there,
    // while checking and editing take their input from it.
    QAction* add = w.Actions().Find(QStringLiteral("ADDGROUP"));
    QAction* validate = w.Actions().Find(QStringLiteral("NEWGROUPNAME_VALIDATE"));
    QAction* edit = w.Actions().Find(QStringLiteral("EDITGROUP"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(validate, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(w.NEWGROUPNAME_VALIDATE(), validate);

    // The queued form answer stands for OK with these values. A _GROUPMALES of 1 gives the new
    // group one guest, which the count below confirms.
    prompts.queueForm(true, {{"GROUPNAME", "Neighbours"}, {"_GROUPMALES", "1"}});
    add->trigger();
    auto* g = RefTarget<TOV_GuestGroup>(add->data());
    ASSERT_NE(g, nullptr);
    // Looking the group up by its id shows that it is in the event's group list and not merely
    // referred to by the action.
    EXPECT_EQ(ev->GroupList()->GetGroupById(g->EGroupID()), g);
    EXPECT_EQ(g->GuestCount(), 1);
    ASSERT_FALSE(prompts.formPrompts().isEmpty());
    EXPECT_EQ(prompts.formPrompts().last().validateAction, validate);

    // The check the prompt runs before OK: another group's name is refused.
    TGenericDataSet working;
    // The id differs from that of the group just made, so the name belongs to another group. It is
    // written in lower case: "neighbours" clashes with "Neighbours", so case does not matter.
    working.SetField(QStringLiteral("GROUPID"), QStringLiteral("other"));
    working.SetField(QStringLiteral("GROUPNAME"), QStringLiteral("neighbours"));
    validate->setData(RefVariant(&working));
    // The check reports its verdict through the enabled state. It is set to true first, so that
    // false afterwards can only mean a refusal.
    validate->setEnabled(true);
    validate->trigger();
    EXPECT_FALSE(validate->isEnabled());
    // The data refers to the local data set, so it is emptied before that goes out of scope.
    validate->setData(QVariant());

    // A cancelled prompt must also clear the group left in the data by the earlier run, or a
    // caller would take the old group for a new one.
    prompts.queueForm(false);
    add->trigger();
    EXPECT_FALSE(add->data().isValid());

    // Editing takes its group from the data, so this has to be set before the trigger.
    edit->setData(RefVariant(g));
    prompts.queueForm(true, {{"GROUPNAME", "Nachbarn"}});
    edit->trigger();
    EXPECT_EQ(g->GroupName(), "Nachbarn");
}

TEST_F(GuestWindowsTest, ShowSeatBringsTheRoomForwardAndMakesTheSeatBlink)
{
    // The fixture registers the guest windows; the room page is added here, before the event is
    // opened and the page looked up.
    RegisterRoomViewWindows();
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    w.FormShow(SampleCopy());
    w.show();
    auto* room = dynamic_cast<TRoomWindow*>(w.ToolWindow(ovwin::RoomView));
    ASSERT_NE(room, nullptr);
    // A seated guest of the room on that page who has a seated related guest,
    // and a guest without a seat.
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    TOV_Guest* found = nullptr;
    TOV_Guest* related = nullptr;
    TOV_Guest* unseated = nullptr;
    for (int i = 0; i < guests->count(); ++i) {
        TOV_Guest* g = guests->GuestAt(i);
        if (!g->IsSeated()) {
            unseated = unseated ? unseated : g;
            continue;
        }
        // The guest must sit in the room this page shows. Once one is found, later guests are
        // passed over, though the loop goes on looking for an unseated one.
        if (found || g->Seat()->GetParentGroup() != room->Room())
            continue;
        // The related guest needs a seat, but not one in the same room. It stays null until a link
        // fits, so found and related are set from the same guest, and a non-null found means
        // related can be used.
        for (int l = 0; l < g->GuestlinkCount() && !related; ++l)
            if (TOV_Guest* other = g->GetLink(l)->LinkedGuest(); other && other->IsSeated())
                related = other;
        if (related)
            found = g;
    }
    ASSERT_TRUE(found && unseated);
    // Puts another page in front, so that the room page being current later is the command's
    // doing.
    w.PageControl()->setCurrentWidget(w.ToolWindow(ovwin::QuickEntry));
    auto* list = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(ovwin::GuestList));
    ASSERT_NE(list, nullptr);
    TGuestTreeviewFrame* frame = list->GuestTreeviewFrame();
    QAction* show = w.FindAction(QStringLiteral("FINDGUESTSEAT"));
    ASSERT_NE(show, nullptr);

    frame->SelectGuest(unseated, false, true);
    w.Actions().UpdateAll();
    EXPECT_FALSE(show->isEnabled()) << "a guest without a seat has nothing to show";

    frame->SelectGuest(found, false, true);
    w.Actions().UpdateAll();
    ASSERT_TRUE(show->isEnabled());
    show->trigger();
    EXPECT_EQ(w.PageControl()->currentWidget(), room);
    // The blinking is visible in three places that must agree: the canvas's blink object, the seat
    // itself and the seat finder.
    EXPECT_EQ(room->Canvas()->GetBlinkObject(), found->Seat());
    EXPECT_TRUE(found->Seat()->Blinking());
    EXPECT_TRUE(w.SeatFinder()->Blinking());
    const TObjectStates marks = related->ObjStates();
    EXPECT_TRUE(marks.contains(osLinked) || marks.contains(osBlinking)) << "the related guest is marked";

    // Showing another guest's seat in the same room moves the blinking there.
    if (related->Seat()->GetParentGroup() == room->Room()) {
        // This part runs only if the related guest sits in the same room. The command is still
        // enabled from the guest before, so it is not refreshed again.
        frame->SelectGuest(related, false, true);
        show->trigger();
        EXPECT_EQ(room->Canvas()->GetBlinkObject(), related->Seat());
        EXPECT_FALSE(found->Seat()->Blinking());
    }
    // Ends the blinking before the test finishes with this event and its seats.
    w.SeatFinder()->StopBlinking();
}

TEST_F(GuestWindowsTest, UnappliedGuestEditsAreAskedAboutBeforeAnotherEventReplacesTheGuest)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    w.show();
    // Two copies with different file names let the steps below switch back and forth between
    // events.
    const QString sample = SampleCopy();
    const QString other = SampleCopy(QStringLiteral("other.ove"));
    w.FormShow(sample);
    auto* form = dynamic_cast<TGuestFormWindow*>(w.ToolWindow(QStringLiteral("GUESTDATA")));
    ASSERT_NE(form, nullptr);
    // The file the next open takes: the one not open now.
    auto next = [&] { return Doc().ELoadedEventFileName() == other ? sample : other; };
    // A main-window command as its menu item or button runs it.
    auto run = [&w](const char* name) {
        QAction* a = w.FindAction(QString::fromLatin1(name));
        // A failed assert leaves just this lambda, not the test; the name in the message tells
        // which command it was.
        ASSERT_NE(a, nullptr) << name;
        w.Actions().Update(a);
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    };
    auto openRecent = [&](const QString& file) {
        Doc().AddToRecentFiles(file);
        // The entries of the recent-files menu are brought up to date by this update, so it must
        // follow the addition to the list.
        w.Actions().Update(w.FindAction(QStringLiteral("RECENTFILES_SEL")));
        // The file actions are QActions without a meta-object of their own:
        // only a dynamic cast tells them apart.
        for (QAction* a : w.findChildren<QAction*>())
            if (auto* item = dynamic_cast<TOVFilenameAction*>(a);
                item && item->FFileName == file && item->isVisible()) {
                // The loop ends here because opening an event can change the very entries it is
                // walking over.
                item->trigger();
                return;
            }
        ADD_FAILURE() << "no recent-file entry";
    };
    auto dropFile = [&](const QString& file) {
        // sendEvent returns when the event has been handled, so data on the stack outlives both
        // the enter and the drop. They are sent in the order of a real drag.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
    };
    const struct {
        const char* what;
        std::function<void(bool opens)> run;
    } steps[] = {
        {"open",
         [&](bool opens) {
             // On a cancelled run the question about the guest comes before the file prompt, so a
             // file queued then would be left over for later.
             if (opens)
                 prompts.queueFiles(QStringList{next()});
             run("LOADEVENT");
         }},
        {"recent", [&](bool) { openRecent(next()); }},
        {"dropped file", [&](bool) { dropFile(next()); }},
        {"new", [&](bool) { run("NEWEVENT"); }},
    };
    // The steps share one window, and each starts with the event the step before opened. Beginning
    // with the sample, "open" takes the other file, "recent" the sample again, "dropped file" the
    // other, and "new" replaces that one.
    for (const auto& step : steps) {
        TEventDataset* before = ProgramState()->EventData();
        ASSERT_NE(before, nullptr);
        TOV_Guest* g = before->GuestList()->GuestAt(2);
        ASSERT_NE(g, nullptr) << step.what;
        ASSERT_TRUE(form->SetGuest(g, true));
        auto* surname = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("SURNAME")));
        ASSERT_NE(surname, nullptr);
        surname->setText(QStringLiteral("Pending"));
        ASSERT_TRUE(form->IsModified()) << step.what;

        // The question is shown before anything else; Cancel keeps all.
        prompts.clearRecord();
        prompts.queueMessage(ov::mrCancel);
        step.run(false);
        EXPECT_EQ(prompts.messages().size(), 1) << step.what;
        EXPECT_EQ(ProgramState()->EventData(), before) << step.what;
        EXPECT_EQ(form->FGuest(), g) << step.what;
        EXPECT_TRUE(form->IsModified()) << step.what;

        // Yes stores the edit in the guest while it still exists; the
        // changed event is not saved; the next event opens.
        prompts.queueMessage(ov::mrYes);
        prompts.queueMessage(ov::mrNo);
        QString stored;
        // The old guest must not be read after the step, since its event has been replaced. The
        // notice comes while the guest still exists, so the surname is copied at that moment;
        // other guests may be announced too, hence the comparison.
        const QMetaObject::Connection watch = QObject::connect(
            ProgramState()->EventNotices(), &TEventNotifier::guestAboutToBeRemoved, form,
            [&stored, g](TOV_Guest* gone) {
                if (gone == g)
                    stored = g->GuestData()->GetField(QStringLiteral("SURNAME"));
            });
        step.run(true);
        // The lambda refers to a variable of this round, so it must not be called in the next one.
        QObject::disconnect(watch);
        EXPECT_EQ(stored, "Pending") << step.what;
        EXPECT_NE(ProgramState()->EventData(), before) << step.what;
        EXPECT_EQ(form->FGuest(), nullptr) << step.what;
        EXPECT_FALSE(form->IsModified()) << step.what;
        // Nothing left in the queue means that both questions were really asked.
        EXPECT_EQ(prompts.unanswered(), 0) << step.what;
    }
}

TEST_F(GuestWindowsTest, AGuestDroppedIntoAnotherGroupKeepsBothListsAndTheGuestWindowsEdit)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    w.show();
    w.FormShow(SampleCopy());
    auto* form = dynamic_cast<TGuestFormWindow*>(w.ToolWindow(QStringLiteral("GUESTDATA")));
    auto* first = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(QStringLiteral("GUESTTREE")));
    auto* second = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(QStringLiteral("GUESTTREE2")));
    ASSERT_TRUE(form && first && second);
    TEventDataset* ev = ProgramState()->EventData();
    TOV_Guest* g = nullptr;
    TOV_GuestGroup* to = nullptr;
    for (int i = 0; i < ev->GuestList()->count() && !to; ++i) {
        TOV_Guest* c = ev->GuestList()->GuestAt(i);
        // The first guest with a group is the one to move; the first later guest in a different
        // group supplies the target. With guest 0 in no group, guests 1 and 2 in A and guest 3 in
        // B, guest 1 moves to B.
        if (!g && c->Group())
            g = c;
        else if (g && c->Group() && c->Group() != g->Group())
            to = c->Group();
    }
    ASSERT_TRUE(g && to);

    // The guest window edits the guest: a first name typed, not applied.
    first->GuestTreeviewFrame()->SelectGuest(g, false, true);
    ASSERT_EQ(form->FGuest(), g);
    // Selecting shows the guest read-only, so editing has to be switched on before the name is
    // typed.
    form->ModifyGuest();
    auto* name = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Zacharias"));
    ASSERT_TRUE(form->IsModified());

    // The guest's drag dropped on the other group (what a list does with it).
    TGuestDragObject drag(g);
    // The drop is called directly, without mouse events. It must apply the form's pending edit
    // before it moves the guest.
    ASSERT_TRUE(drag.DropOnTreeNode(to));
    ASSERT_EQ(g->Group(), to);

    // The typed name went into the guest first, and the window shows the
    // guest again, with the new group and nothing pending.
    EXPECT_TRUE(g->GuestName().contains(QStringLiteral("Zacharias"))) << g->GuestName().toStdString();
    EXPECT_EQ(form->FGuest(), g);
    EXPECT_FALSE(form->IsModified());
    // The form's own data must carry the new group too, or it would go on showing the old one.
    EXPECT_EQ(form->Frame()->ExternalDataset()->GetField(QStringLiteral("GROUPID")), to->EGroupID());
    EXPECT_EQ(form->Frame()->ExternalDataset()->GetField(QStringLiteral("FIRSTNAME")), "Zacharias");
    // Both lists show it in its new group, under its new name.
    for (TGuestTreeWindow* list : {first, second}) {
        TGuestTreeviewFrame* f = list->GuestTreeviewFrame();
        TTreeNode* row = f->NodeOfGuest(g);
        ASSERT_NE(row, nullptr);
        // The group's node is taken from the same list's model, because the two lists have
        // separate trees.
        EXPECT_EQ(row->parent, f->Model()->NodeOfGroup(to)) << list->IsSecond();
        EXPECT_TRUE(f->Model()->IndexOf(row).data().toString().contains(QStringLiteral("Zacharias")));
    }
}
