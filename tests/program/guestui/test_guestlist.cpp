/*
 * Runs the guest list's tree over sample and hand-made events and checks grouping, filters,
 * sorting, searching, guest states, removal, seating, notices and drag and drop. A test usually
 * prepares the event first and then builds the frame, which fills its tree from the guests already
 * there. It then works the frame through actions, header clicks or mime data and compares the
 * event's own lists with the model's nodes. Answers to questions are queued in prompts before the
 * action that asks them, and UpdateActions is called before an action's checked or enabled state
 * is read.
 */
#include "guestuienv.h"

#include "controls/mainform.h"
#include "event/grouplist.h"
#include "event/role.h"
#include "event/seating.h"
#include "event/seatingprogress.h"
#include "rooms/dragobjects.h"
#include "rooms/seat.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>

#include <cstddef>
#include <new>

namespace {

// The new guest is already in the event's list when it is returned, so callers do not free it.
// UpdateGuestName comes last, when both name fields are set.
TOV_Guest* NamedGuest(TEventDataset* ev, const QString& first, const QString& last)
{
    TOV_Guest* g = ev->AddNewGuest();
    g->GuestData()->SetField(QStringLiteral("FIRSTNAME"), first);
    g->GuestData()->SetField(QStringLiteral("SURNAME"), last);
    g->UpdateGuestName();
    return g;
}

// Keeps the order of AllNodes, which the sorting test compares with its expected names. Group
// nodes have no guest and drop out, and hidden is the model's mark, not the view's state.
QList<TOV_Guest*> ShownGuests(TBaseTreeviewFrame& f)
{
    QList<TOV_Guest*> out;
    for (TTreeNode* n : f.Model()->AllNodes())
        if (n->Guest() && !n->hidden)
            out << n->Guest();
    return out;
}

} // namespace

TEST_F(GuestUiTest, SampleEventShowsGroupsThenUngroupedGuestsAndCountsSelection)
{
    TEventDataset* ev = openSample();
    TGuestTreeviewFrame& f = makeFrame();
    // A reference to the root's live children: after the switch to the flat list below, the same
    // name is read again and shows the new top level.
    const auto& top = f.Model()->Root()->children;
    const int groups = ev->GroupList()->count();
    ASSERT_GT(groups, 0);
    for (int i = 0; i < groups; ++i)
        EXPECT_EQ(top[static_cast<size_t>(i)]->Kind(), TTreeNode::nkGroup) << i;
    int ungrouped = 0;
    // A guest without a group has a top-level row of its own, so 3 groups and 2 such guests would
    // make 5 top rows.
    for (int i = 0; i < ev->GuestList()->count(); ++i)
        ungrouped += ev->GuestList()->GuestAt(i)->Group() ? 0 : 1;
    EXPECT_EQ(static_cast<int>(top.size()), groups + ungrouped);
    EXPECT_EQ(visibleGuestRows(f), ev->GuestList()->count());
    EXPECT_EQ(f.ColumnList().first(), "NAME");
    EXPECT_GE(f.Tree()->columnWidth(0), 200);

    // A selected group counts its members, not itself.
    TTreeNode* firstGroup = top.front().get();
    // Only the group's own node is selected. The person count must therefore come from its
    // members, while the group count is 1.
    f.SelectNode(firstGroup);
    auto* group = firstGroup->Group();
    EXPECT_EQ(f.SelCount(), group->GuestCount());
    EXPECT_EQ(f.GroupSelCount(), 1);
    EXPECT_EQ(f.StatusBar1->text(),
              QString("%1 of %2 persons in %3 groups selected")
                  .arg(group->GuestCount())
                  .arg(ev->GuestList()->count())
                  .arg(groups));
    savePicture(f, "guestlist_sample.png");

    // The flat list holds every person at the top level.
    f.SetViewMode(tvmHideGroups);
    EXPECT_EQ(static_cast<int>(top.size()), ev->GuestList()->count());
    f.UpdateActions();
    EXPECT_FALSE(f.Action("SHOWGROUPTREE")->isChecked());
}

TEST_F(GuestUiTest, FiltersHideGuestsAndEmptyGroupsAndClearAgain)
{
    TEventDataset* ev = openSample();
    TGuestTreeviewFrame& f = makeFrame();
    // Confirm the members of the first group only.
    TOV_GuestGroup* confirmedGroup = ev->GroupList()->GroupAt(0);
    // The states are set after the frame was built, so the filter has to judge the guests as they
    // are when it is triggered. A guest without a group has a null group, which differs from
    // confirmedGroup, and becomes unconfirmed.
    for (int i = 0; i < ev->GuestList()->count(); ++i) {
        TOV_Guest* g = ev->GuestList()->GuestAt(i);
        g->SetGuestState(g->Group() == confirmedGroup ? csConfirmed : csUnconfirmed);
    }
    QAction* confirmed = f.Action("PERSONLIST_FILTER_CONFIRMED");
    ASSERT_NE(confirmed, nullptr);
    confirmed->trigger();
    EXPECT_EQ(f.CurrentFilter(), filters->GetFilter("PERSONLIST_FILTER_CONFIRMED"));
    f.UpdateActions();
    EXPECT_TRUE(confirmed->isChecked());
    EXPECT_EQ(visibleGuestRows(f), confirmedGroup->GuestCount());
    // Each top row except the confirmed group must be hidden: the other groups have no visible
    // member left, and the guests without a group are unconfirmed.
    for (const auto& n : f.Model()->Root()->children)
        EXPECT_EQ(n->hidden, n->Group() != confirmedGroup) << n->row;
    // The view hides what the model marks.
    for (const auto& n : f.Model()->Root()->children)
        EXPECT_EQ(f.Tree()->isRowHidden(n->row, {}), n->hidden) << n->row;

    // A null filter means no filter, so all guests and groups come back.
    f.SetCurrentFilter(nullptr);
    EXPECT_EQ(visibleGuestRows(f), ev->GuestList()->count());
    for (const auto& n : f.Model()->Root()->children)
        EXPECT_FALSE(f.Tree()->isRowHidden(n->row, {})) << n->row;
}

TEST_F(GuestUiTest, HeaderClicksSortAscendingDescendingThenByListIndexAsNumbers)
{
    TEventDataset* ev = newEvent();
    // Twelve guests take the list indexes to 11. Sorted as text, 10 and 11 would come right after
    // 1 and give Kurt, Anna, Paul, Fritz, Zoe; sorted as numbers, the order is the one written
    // here.
    const QStringList names = {"Kurt", "Anna", "Zoe",  "Bert", "Lena", "Carl",
                               "Mia",  "Dora", "Olaf", "Emil", "Paul", "Fritz"};
    for (const QString& n : names)
        NamedGuest(ev, n, QStringLiteral("Test"));
    TGuestTreeviewFrame& f = makeFrame();
    f.SetViewMode(tvmHideGroups);

    // Reads the model anew at each call, so the same lambda serves after every header click.
    auto firstNames = [&] {
        QStringList out;
        for (TOV_Guest* g : ShownGuests(f))
            out << g->GetFieldValue("FIRSTNAME");
        return out;
    };
    const int firstNameColumn = static_cast<int>(f.ColumnList().indexOf("FIRSTNAME"));
    ASSERT_GE(firstNameColumn, 0);
    // If the list already sorts by first name, the next click on that column would go on to
    // another step of the cycle. A click on column 0 moves the sort away, so the following click
    // starts at ascending.
    if (f.SortColumn() == firstNameColumn)
        f.HeaderClick(0);
    f.HeaderClick(firstNameColumn);
    // The names are plain ASCII with one capital each, so the code-unit order of std::sort is also
    // the alphabetical order expected from the list.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(firstNames(), sorted);
    f.HeaderClick(firstNameColumn);
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(firstNames(), sorted);
    EXPECT_EQ(f.SortDirection(), Qt::DescendingOrder);

    // Third click: unsorted, by list index, where guest 10 follows guest 9.
    f.HeaderClick(firstNameColumn);
    // -1 stands for no sort column, and the settings hold the same value as text. The fallback x
    // differs from it, so a setting that was not written cannot pass.
    EXPECT_EQ(f.SortColumn(), -1);
    EXPECT_EQ(firstNames(), names);
    // The choice is kept in the user's settings.
    EXPECT_EQ(UserSettingsFile()->ReadString("GuestTree Config", "SortColumn", "x"), "-1");
}

TEST_F(GuestUiTest, FindBarFindsByNameFoldedNameAndPattern)
{
    TEventDataset* ev = newEvent();
    NamedGuest(ev, "Anna", "Schmidt");
    TOV_Guest* mueller = NamedGuest(ev, QString::fromUtf8("Jürgen"), QString::fromUtf8("Müller"));
    NamedGuest(ev, "Otto", "Meier");
    TGuestTreeviewFrame& f = makeFrame();
    f.UpdateActions();
    EXPECT_FALSE(f.Action("FINDGUEST_NEXT")->isEnabled());

    // The texts are UTF-8 and are decoded in the loop. Without matching case, mul has to hit the
    // name with its umlaut folded to u; with matching case, MUL has to miss. In M?ller the
    // question mark takes the umlaut, while M?ler fails because ller is left where the pattern
    // wants ler.
    struct Case {
        const char* text;
        bool matchcase;
        bool found;
    } cases[] = {
        {"mul", false, true},         // the ASCII name
        {"MUL", true, false},         // matched as typed
        {"m\xc3\xbcl*", false, true}, // folded pattern
        {"M?ller", false, true},      // ? is one character
        {"M?ler", false, false},      {"*", false, true}, {"xyz", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.FindGuestByName(QString::fromUtf8(c.text), TBaseTreeviewFrame::sdBelow, c.matchcase, true), c.found)
            << c.text;

    f.Action("FINDGUEST")->trigger();
    EXPECT_FALSE(f.SearchPanel->isHidden());
    // The text alone does not show in the action: UpdateActions has to run before the next-match
    // command is read as enabled.
    f.FindEdit->setText("mul");
    f.UpdateActions();
    EXPECT_TRUE(f.Action("FINDGUEST_NEXT")->isEnabled());
    f.Action("FINDGUEST_NEXT")->trigger();
    EXPECT_EQ(f.SelectedGuest(), mueller);
    // The only match is the selected node itself: wrap-around tests it last.
    EXPECT_TRUE(f.SelectGuestByName("mul", TBaseTreeviewFrame::sdBelow, false, true));
    EXPECT_EQ(f.SelectedGuest(), mueller);
    // Without wrap-around the search stops at the end.
    f.SelectNode(f.NodeOfGuest(ev->GuestList()->GuestAt(2)));
    EXPECT_FALSE(f.FindGuestByName("anna", TBaseTreeviewFrame::sdBelow, false, false));

    // Setting a text without a match turns the field red at once, with no search command
    // triggered. Both search directions are then disabled by UpdateActions.
    f.FindEdit->setText("nobody");
    EXPECT_EQ(f.FindEdit->palette().color(QPalette::Base), QColor(255, 0, 0));
    f.UpdateActions();
    EXPECT_FALSE(f.Action("FINDGUEST_NEXT")->isEnabled());
    EXPECT_FALSE(f.Action("FINDGUEST_PREVIOUS")->isEnabled());
    savePicture(f, "guestlist_findbar.png");
}

TEST_F(GuestUiTest, StateCommandsActOnSelectedGuestsAndGroupMembers)
{
    TEventDataset* ev = openSample();
    TGuestTreeviewFrame& f = makeFrame();
    TTreeNode* groupNode = f.Model()->Root()->children.front().get();
    auto* group = groupNode->Group();
    // The group's node is the whole selection, so each command below has to reach the members
    // through it.
    f.SelectNode(groupNode);

    f.Action("UNINVITEGUEST")->trigger();
    for (int i = 0; i < group->GuestCount(); ++i)
        EXPECT_FALSE(group->MemberAt(i)->Invited());
    f.Action("INVITEGUEST")->trigger();
    f.Action("CONFIRMGUEST")->trigger();
    for (int i = 0; i < group->GuestCount(); ++i) {
        EXPECT_TRUE(group->MemberAt(i)->Invited());
        EXPECT_EQ(group->MemberAt(i)->GuestState(), csConfirmed);
    }
    f.UpdateActions();
    EXPECT_TRUE(f.Action("CONFIRMGUEST")->isChecked());
    EXPECT_FALSE(f.Action("CANCELGUEST")->isChecked());
    f.Action("CANCELGUEST")->trigger();
    // Cancelling does two things to a member: it sets the state and takes the guest off any seat.
    for (int i = 0; i < group->GuestCount(); ++i) {
        EXPECT_EQ(group->MemberAt(i)->GuestState(), csCancelled);
        EXPECT_FALSE(group->MemberAt(i)->IsSeated());
    }
    // Other guests stay as they were.
    const TOV_Guest* outside = ev->GroupList()->GroupAt(1)->MemberAt(0);
    // Only the cancelled state is ruled out, because the state this guest had in the sample is not
    // recorded beforehand.
    EXPECT_NE(outside->GuestState(), csCancelled);
}

TEST_F(GuestUiTest, RemovingPersonsAsksAndKeepsEverythingOnNo)
{
    TEventDataset* ev = newEvent();
    TOV_Guest* a = NamedGuest(ev, "Anna", "Schmidt");
    NamedGuest(ev, "Otto", "Meier");
    TGuestTreeviewFrame& f = makeFrame();
    f.SelectNode(f.NodeOfGuest(a));

    // The answer must be waiting before the trigger, since the question is asked while the action
    // runs.
    prompts.queueMessage(ov::mrNo);
    f.Action("REMOVEPERSON")->trigger();
    EXPECT_EQ(ev->GuestList()->count(), 2);
    EXPECT_EQ(f.Model()->NodeCount(), 2);

    // A handle to Anna's row object finds no row once she went.
    const TTreeNode::TObject anna = f.NodeOfGuest(a)->object;
    prompts.queueMessage(ov::mrYes);
    f.Action("REMOVEPERSON")->trigger();
    EXPECT_EQ(ev->GuestList()->count(), 1);
    EXPECT_EQ(f.Model()->NodeCount(), 1);
    EXPECT_EQ(ShownGuests(f).first()->GetFieldValue("FIRSTNAME"), "Otto");
    EXPECT_EQ(std::get<TRef<TOV_Guest>>(anna).get(), nullptr);
    EXPECT_EQ(f.Model()->NodeOfObject(anna), nullptr);
}

// The nodes are found by their objects' identity, not by where the
// objects lie: a node left of a guest that went is not the node of a new
// guest made in its place, and taking the left node out leaves the new
// guest's node found.
TEST_F(GuestUiTest, ANodeOfAGuestThatWentIsNotTheNodeOfANewGuestInItsPlace)
{
    TEventDataset* ev = newEvent();
    TTreeNodeModel model(nullptr);
    // Raw storage lets two guests live one after the other at the same address, which two heap
    // allocations would not guarantee. Guests placed here are ended by calling the destructor,
    // never by delete.
    alignas(TOV_Guest) std::byte place[sizeof(TOV_Guest)];
    auto* gone = new (place) TOV_Guest(nullptr, *ev);
    TTreeNode* goneNode = model.InsertNode(nullptr, 0, gone);
    ASSERT_EQ(model.NodeOfGuest(gone), goneNode);
    gone->~TOV_Guest();

    auto* fresh = new (place) TOV_Guest(nullptr, *ev);
    // The rest of the test means something only if both guests had the same address. A lookup by
    // bare address would now return goneNode for the new guest.
    ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(place));
    EXPECT_EQ(goneNode->Guest(), nullptr);
    EXPECT_EQ(model.NodeOfGuest(fresh), nullptr);
    TTreeNode* freshNode = model.InsertNode(nullptr, 1, fresh);
    EXPECT_EQ(model.NodeOfGuest(fresh), freshNode);
    // goneNode was entered under the address that fresh now has, so its removal must not take the
    // entry of freshNode with it.
    model.RemoveNode(goneNode);
    EXPECT_EQ(model.NodeOfGuest(fresh), freshNode);
    EXPECT_EQ(model.NodeOfObject(TRef<TOV_Guest>(fresh)), freshNode);
    EXPECT_EQ(model.NodeOfGroup(nullptr), nullptr);

    // Taken out but not freed: its node stands for nothing any more.
    fresh->ReleaseHolders();
    EXPECT_EQ(model.NodeOfGuest(fresh), nullptr);
    // Ended by hand as well, because the byte array does not run a guest's destructor.
    fresh->~TOV_Guest();
}

TEST_F(GuestUiTest, AddingAPersonBesideAGroupMemberPutsItIntoTheGroup)
{
    TEventDataset* ev = openSample();
    TGuestTreeviewFrame& f = makeFrame();
    TTreeNode* groupNode = f.Model()->Root()->children.front().get();
    auto* group = groupNode->Group();
    const int members = group->GuestCount();
    // A member's row is selected, not the group's: the new person has to take the group from the
    // person beside it.
    f.SelectNode(groupNode->children.front().get());
    f.Action("ADDPERSON")->trigger();
    EXPECT_EQ(group->GuestCount(), members + 1);
    ASSERT_EQ(static_cast<int>(groupNode->children.size()), members + 1);
    // The new member is appended, so the old count is its index: with 4 members before, it is
    // MemberAt(4). It becomes the selected guest and is also the last one in the event's list.
    EXPECT_EQ(f.SelectedGuest(), group->MemberAt(members));
    EXPECT_EQ(f.SelectedGuest()->Group(), group);
    EXPECT_EQ(ev->GuestList()->IndexOf(f.SelectedGuest()), ev->GuestList()->count() - 1);
}

namespace {

// Counts the passes the engine shows.
struct CountingProgress : ISeatingProgress {
    // Goes up at each StartTime call. Stopped and Aborted stay false, so the engine is never told
    // to end early and the counts of two runs can be compared.
    int starts = 0;
    void SetEMessageText(const QString&) override {}
    void SetEMinValue(int) override {}
    void SetEMaxValue(int) override {}
    void SetEPosition(int) override {}
    void StartTime() override { ++starts; }
    void UpdateTime() override {}
    bool Stopped() const override { return false; }
    bool Aborted() const override { return false; }
    bool IsShown() const override { return false; }
};

} // namespace

TEST_F(GuestUiTest, SeatingWithoutARoomRunsTheEngineOnceOverAllRooms)
{
    TEventDataset* ev = openSample();
    // With a single room, one run per room and one run over all rooms would look the same.
    ASSERT_GE(ev->RoomList()->Count(), 2);
    CountingProgress progress;
    // Both callbacks that return a window give the same local object, so all starts add up in one
    // counter. They refer to a variable of this test, which is why empty callbacks are set at its
    // end.
    SetSeatingProgressWindow(
        {[&]() -> ISeatingProgress* { return &progress; }, [&]() -> ISeatingProgress* { return &progress; }, [] {}});

    // What one run over all rooms shows, on a copy of the event.
    for (int i = 0; i < ev->GuestList()->count(); ++i)
        ev->GuestList()->GuestAt(i)->Unseat();
    QList<TOV_Guest*> all;
    ev->GuestList()->GetGuests(all);
    QList<TOV_Group*> rooms;
    for (int i = 0; i < ev->RoomList()->Count(); ++i)
        rooms << ev->RoomList()->RoomGroupAt(i);
    SeatGuestsInRooms(rooms, all, true, true);
    // The reference for the action below: if this run shows 3 passes, the action has to show 3 as
    // well. It must be above 0, or an engine that never ran would match.
    const int oneRun = progress.starts;
    ASSERT_GT(oneRun, 0);
    // Everyone is unseated again so that the action starts from the same state as the reference
    // run.
    for (int i = 0; i < ev->GuestList()->count(); ++i)
        ev->GuestList()->GuestAt(i)->Unseat();

    progress.starts = 0;
    TGuestTreeviewFrame& f = makeFrame();
    f.SetViewMode(tvmHideGroups);
    // In the flat list, selecting all rows selects every person directly, the same set as passed
    // to the reference run.
    f.SelectAll();
    f.Action("SEATGUEST_AUTOROOM")->trigger();
    EXPECT_EQ(progress.starts, oneRun);
    EXPECT_GT(ev->GuestList()->SeatedCount(), 0);
    f.UpdateActions();
    EXPECT_TRUE(f.Action("UNSEATGUESTS")->isEnabled());
    f.Action("UNSEATGUESTS")->trigger();
    EXPECT_EQ(ev->GuestList()->SeatedCount(), 0);

    // A room without a seat: the user is told why nothing happens, once, and
    // the seating does not run.
    TOV_Group* empty = ev->RoomList()->AddRoom(QStringLiteral("Empty"));
    ASSERT_TRUE(empty && empty->SeatCount() == 0);
    // Counter and message record are cleared together, so what is checked next comes from this one
    // call.
    progress.starts = 0;
    prompts.clearRecord();
    f.SeatSelectedGuests(empty);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].kind, ov::MessageKind::Information);
    EXPECT_TRUE(prompts.messages()[0].text.contains("no seats")) << prompts.messages()[0].text.toStdString();
    EXPECT_EQ(progress.starts, 0);
    EXPECT_EQ(ev->GuestList()->SeatedCount(), 0);
    // Lets go of the callbacks before the local progress object goes out of scope.
    SetSeatingProgressWindow({});
}

TEST_F(GuestUiTest, ListMessagesRefillTheTree)
{
    TEventDataset* ev = newEvent();
    NamedGuest(ev, "Anna", "Schmidt");
    TGuestTreeviewFrame& f = makeFrame();
    EXPECT_EQ(f.Model()->NodeCount(), 1);
    NamedGuest(ev, "Otto", "Meier");
    // The refill replaces the old nodes instead of adding to them: two guests give two nodes, with
    // Anna's row not doubled.
    notices.AnnounceList(TGuestNotifier::lnGuestListChanged);
    EXPECT_EQ(f.Model()->NodeCount(), 2);
    // The event still holds both guests here, so the empty tree comes from the message alone.
    notices.AnnounceList(TGuestNotifier::lnGuestListClearing);
    EXPECT_EQ(f.Model()->NodeCount(), 0);
}

TEST_F(GuestUiTest, ReReadingAnEventsLinksRebuildsTheRelationMatrixOnce)
{
    TEventDataset* ev = openSample();
    int linked = 0;
    for (int i = 0; i < ev->GuestList()->count(); ++i)
        linked += ev->GuestList()->GuestAt(i)->GuestlinkCount() > 0 ? 1 : 0;
    // With only one linked guest, a rebuild for each guest would also count 1 and the test could
    // not tell the difference.
    ASSERT_GT(linked, 1);
    int rebuilds = 0;
    // Declared after the counter and so destroyed before it. This ends the connection while the
    // counter that the lambda writes to still exists.
    QObject context;
    QObject::connect(&notices, &TGuestNotifier::guestLinksChanged, &context, [&rebuilds] { ++rebuilds; });
    ev->GuestList()->UpdateGuestLinks();
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(GuestUiTest, DraggingAGroupCarriesItsVisibleMembersAndADropMovesThemIntoAnotherGroup)
{
    openSample();
    TGuestTreeviewFrame& f = makeFrame();
    const auto& top = f.Model()->Root()->children;
    TTreeNode* from = top[0].get();
    TTreeNode* to = top[1].get();
    auto* source = from->Group();
    auto* target = to->Group();
    // Both sizes are read before the drop, which changes them: 4 members moved to a group of 3
    // must leave 7 there.
    const int moved = source->GuestCount();
    const int before = target->GuestCount();

    // mimeData returns a new object that belongs to the caller. Only the group's index is passed
    // in, so the guests found in the drag come from its visible members.
    std::unique_ptr<QMimeData> data(f.Model()->mimeData({f.Model()->IndexOf(from)}));
    ASSERT_NE(data, nullptr);
    auto* drag = DragObjectAs<TGuestDragObject>(data.get());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->Guests().size(), moved);
    EXPECT_TRUE(data->hasFormat(MimeGuests));

    // Foreign data is refused; ours is taken on a group node.
    QMimeData foreign;
    foreign.setText("x");
    // In Qt, row and column -1 with a valid parent index mean a drop on that item itself, not
    // between its children.
    EXPECT_FALSE(f.Model()->canDropMimeData(&foreign, Qt::MoveAction, -1, -1, f.Model()->IndexOf(to)));
    EXPECT_TRUE(f.Model()->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, f.Model()->IndexOf(to)));
    f.Model()->dropMimeData(data.get(), Qt::MoveAction, -1, -1, f.Model()->IndexOf(to));
    EXPECT_EQ(target->GuestCount(), before + moved);
    EXPECT_EQ(static_cast<int>(to->children.size()), before + moved);
    // The emptied group keeps its node, which is why from can still be read after the drop.
    EXPECT_TRUE(from->children.empty());
}

TEST_F(GuestUiTest, OneRoleDropsOnAGuestAndOtherRoleDragsAreRefused)
{
    TEventDataset* ev = openSample();
    TGuestTreeviewFrame& f = makeFrame();
    f.SetViewMode(tvmHideGroups);
    // The list is shown and its events are processed so that rows have real positions for the
    // simulated drag.
    f.show();
    QApplication::processEvents();
    // Two roles of their own and a guest group's role.
    TOV_RoleList* roles = ProgramRoleConfig()->RoleList();
    // Takes the first two roles that do not belong to a guest group and have an ID above 0. The
    // guests start at 0 below, so a dropped role always shows as a change.
    QList<TOV_Role*> own;
    for (int i = 0; i < roles->count() && own.size() < 2; ++i)
        if (roles->RoleAt(i)->RoleType() != rtGuestGroupRole && roles->RoleAt(i)->RoleID() > 0)
            own << roles->RoleAt(i);
    ASSERT_EQ(own.size(), 2);
    TOV_Role* groupRole = ProgramRoleConfig()->AddGroupRole(ev->GroupList()->GroupAt(0));
    ASSERT_NE(groupRole, nullptr);
    TOV_Guest* a = ev->GuestList()->GuestAt(0);
    TOV_Guest* b = ev->GuestList()->GuestAt(1);
    TOV_Guest* c = ev->GuestList()->GuestAt(2);
    for (TOV_Guest* g : {a, b, c})
        g->SetRoleWithImageDefaulting(0);

    // A role drag as Qt delivers it to the list at a node's row: whether it
    // was accepted and dropped.
    auto dropOnNode = [&](std::unique_ptr<TRoleDragObject> obj, TTreeNode* node) {
        TOVDragMimeData mime(std::move(obj));
        QTreeView* tree = f.Tree();
        tree->scrollTo(f.Model()->IndexOf(node));
        const QPoint pt = tree->visualRect(f.Model()->IndexOf(node)).center();
        // Enter, move and drop are sent in the order of a real drag, all at the middle of the row.
        // The result pairs the move's acceptance with the drop's, so a refusal has to show in
        // both.
        QDragEnterEvent enter(pt, Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(pt, Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent d(QPointF(pt), Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &d);
        return std::make_pair(move.isAccepted(), d.isAccepted());
    };
    auto drop = [&](std::unique_ptr<TRoleDragObject> obj, TOV_Guest* on) {
        return dropOnNode(std::move(obj), f.NodeOfGuest(on));
    };
    // Reads the three guests at each call, in the order a, b, c.
    auto rolesOf = [&] { return QList<int>{a->ERole(), b->ERole(), c->ERole()}; };
    const std::pair<bool, bool> refused{false, false};

    // Refused: two roles, none, a guest group's role.
    std::unique_ptr<TRoleDragObject> two = TRoleDragObject::CreateEmpty();
    two->AddRole(own[0]);
    two->AddRole(own[1]);
    EXPECT_EQ(drop(std::move(two), a), refused);
    EXPECT_EQ(drop(TRoleDragObject::CreateEmpty(), a), refused);
    EXPECT_EQ(drop(std::make_unique<TRoleDragObject>(groupRole), a), refused);
    EXPECT_EQ(rolesOf(), (QList<int>{0, 0, 0}));

    // One role on a guest outside the selection: that guest alone.
    f.SelectGuest(b, false, true);
    f.SelectGuest(c, false, false);
    EXPECT_EQ(drop(std::make_unique<TRoleDragObject>(own[0]), a), std::make_pair(true, true));
    EXPECT_EQ(rolesOf(), (QList<int>{own[0]->RoleID(), 0, 0}));
    // On a selected guest: every selected guest.
    EXPECT_EQ(drop(std::make_unique<TRoleDragObject>(own[1]), c), std::make_pair(true, true));
    EXPECT_EQ(rolesOf(), (QList<int>{own[0]->RoleID(), own[1]->RoleID(), own[1]->RoleID()}));

    // A group's row takes no role.
    f.SetViewMode(tvmShowGroups);
    TTreeNode* groupNode = nullptr;
    // Takes the first group node the model lists; any group would do.
    for (TTreeNode* n : f.Model()->AllNodes())
        if (n->Group() && !groupNode)
            groupNode = n;
    ASSERT_NE(groupNode, nullptr);
    EXPECT_EQ(dropOnNode(std::make_unique<TRoleDragObject>(own[0]), groupNode), refused);
}

TEST_F(GuestUiTest, DatabaseRowsDroppedOnTheListBecomeGuestsAndDuplicatesAreAsked)
{
    openSample();
    TGuestTreeviewFrame& f = makeFrame();
    const int before = event->GuestList()->count();
    auto drag = std::make_unique<TDBEntryDragObject>();
    // The rows are made with new and handed to the drag; nothing in this test deletes them.
    auto* row = new TGenericDataSet;
    row->SetField("FIRSTNAME", "Dora");
    row->SetField("SURNAME", "Database");
    drag->AddDBEntry(row);
    // A row with the fields of a guest of the list: its name is taken.
    row = new TGenericDataSet;
    row->Assign(event->GuestList()->GuestAt(0)->GuestData());
    drag->AddDBEntry(row);
    // The drag object moves into the mime data, so drag is null from here on and the object is
    // reached through DragObjectAs.
    TOVDragMimeData data(std::move(drag));
    // An empty parent index is a drop on the list itself rather than on one of its rows.
    ASSERT_TRUE(f.Model()->canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    prompts.queueMessage(ov::mrNo); // the second row's name is taken: not imported
    f.Model()->dropMimeData(&data, Qt::CopyAction, -1, -1, {});
    EXPECT_EQ(event->GuestList()->count(), before + 1);
    // The old count is the index of the first guest added, so this is the imported row. The single
    // message shows that the row with a free name raised no question.
    EXPECT_EQ(event->GuestList()->GuestAt(before)->GuestData()->GetField("SURNAME"), "Database");
    EXPECT_EQ(prompts.messages().size(), 1);
    // The drag keeps its own rows until it ends.
    EXPECT_EQ(DragObjectAs<TDBEntryDragObject>(&data)->Entries().size(), 2);
}

// Two guest lists over one event follow the model's notices row by row:
// the rows they hold stay the same objects (no rebuild), a changed guest
// shows its data and moves to its new group, a removed guest's row goes,
// a new guest gets a row; the selection and a collapsed group stay.
TEST_F(GuestUiTest, BothGuestListsFollowAChangedMovedRemovedAndAddedGuestRowByRow)
{
    TEventDataset* ev = openSample();
    TGuestTreeviewFrame& one = makeFrame();
    // Built by hand on the same state and filters as the first frame, so both follow one event.
    TGuestTreeviewFrame two(&mainForm.State(), filters.get(), nullptr, true);
    two.resize(800, 600);
    one.show();
    two.show();
    QApplication::processEvents();
    TGroupList* groups = ev->GroupList();
    ASSERT_GT(groups->count(), 3);
    TOV_GuestGroup* from = groups->GroupAt(0);
    TOV_GuestGroup* to = groups->GroupAt(1);
    TOV_GuestGroup* folded = groups->GroupAt(2);
    // The first group needs two members: one is moved out of it later, the other is deleted.
    ASSERT_GT(from->GuestCount(), 1);
    TOV_Guest* guest = from->MemberAt(0);
    TOV_Guest* other = from->MemberAt(1);
    TGuestTreeviewFrame* frames[] = {&one, &two};
    // Pairs a row's object with the node that stood for it. Finding the same node again by its
    // object shows that the row was kept and not rebuilt. ofOther is noted now, as the object no
    // longer leads to the guest after its deletion.
    struct Row {
        TTreeNode* node;
        TTreeNode::TObject object;
        bool ofOther;
    };
    std::vector<Row> before[2];
    for (int i = 0; i < 2; ++i) {
        TGuestTreeviewFrame* f = frames[i];
        f->SelectGuest(guest, false, true);
        f->Tree()->collapse(f->Model()->IndexOf(f->Model()->NodeOfGroup(folded)));
        for (TTreeNode* n : f->Model()->AllNodes())
            before[i].push_back({n, n->object, n->Guest() == other});
    }
    const int cityColumn = static_cast<int>(one.ColumnList().indexOf(QStringLiteral("CITY")));
    ASSERT_GE(cityColumn, 0);
    const int rows = one.Model()->NodeCount();
    // Holds only if each recorded row still has its node, the guest is still selected and the
    // folded group is still collapsed. Rows of other are left out throughout, because that guest
    // is deleted on the way.
    const auto same = [&](int i) {
        // Every row still there is the row it was.
        TGuestTreeviewFrame* f = frames[i];
        for (const Row& r : before[i])
            if (!r.ofOther && f->Model()->NodeOfObject(r.object) != r.node) {
                ADD_FAILURE() << "row " << r.node->row << " kind " << r.node->Kind() << " replaced";
                return false;
            }
        return f->SelectedGuest() == guest &&
            !f->Tree()->isExpanded(f->Model()->IndexOf(f->Model()->NodeOfGroup(folded)));
    };
    // Reads the text as the view would, through an index made from the node's row and its parent.
    // A guest without a node gives an empty string, which fails the comparison.
    const auto cityShown = [&](TGuestTreeviewFrame* f, TOV_Guest* g) {
        TTreeNode* n = f->Model()->NodeOfGuest(g);
        return n ? f->Model()->index(n->row, cityColumn, f->Model()->IndexOf(n->parent)).data().toString() : QString();
    };

    // Nothing is announced by the test: setting the field has to be enough for both lists to show
    // it.
    guest->GuestData()->SetField(QStringLiteral("CITY"), QStringLiteral("Trondheim"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cityShown(frames[i], guest), "Trondheim") << i;
        EXPECT_TRUE(same(i)) << i;
    }

    // The group changes through the data field alone. The row count must stay the same, since the
    // guest's node moves to the other parent and none is added.
    guest->GuestData()->SetField(QStringLiteral("GROUPID"), to->EGroupID());
    QApplication::processEvents(); // the sort that follows
    for (int i = 0; i < 2; ++i) {
        TTreeNode* n = frames[i]->Model()->NodeOfGuest(guest);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->parent->Group(), to) << i;
        EXPECT_EQ(n->parent->Guest(), nullptr);
        EXPECT_TRUE(same(i)) << i;
        EXPECT_EQ(frames[i]->Model()->NodeCount(), rows);
    }

    other->Delete();
    for (int i = 0; i < 2; ++i) {
        // No row is left standing for nothing.
        for (const TTreeNode* n : frames[i]->Model()->AllNodes())
            EXPECT_TRUE(n->Guest() || n->Group()) << i;
        EXPECT_EQ(frames[i]->Model()->NodeCount(), rows - 1);
        EXPECT_TRUE(same(i)) << i;
    }

    TOV_Guest* added = NamedGuest(ev, "Ida", "Neumann");
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(frames[i]->Model()->NodeOfGuest(added), nullptr) << i;
        // One row went with other and one came with the new guest, so the count is back at its
        // first value.
        EXPECT_EQ(frames[i]->Model()->NodeCount(), rows);
        EXPECT_TRUE(same(i)) << i;
        EXPECT_EQ(
            frames[i]->StatusText(),
            QStringLiteral("1 of %1 persons in %2 groups selected").arg(ev->GuestList()->count()).arg(groups->count()));
    }
    // A list-wide message changes no row either.
    mainForm.State().EventNotices()->AnnounceList(TGuestNotifier::lnGuestListChanged);
    // The refill message comes after the event and the rows already agree, so nodes, selection and
    // collapsed group must all survive it.
    EXPECT_TRUE(same(0));
}
