/*
 * Shows the event's guests as a tree, with group rows holding their members or as a flat list.
 * Rows are built in full by FillGroupTree, or brought in line piece by piece by syncWithEvent and
 * UpdateGuest when the notifier reports a change. Each node carries a hidden flag that the filter
 * passes set and that the selection and drag code read back. Commands work on SelectedGuests, in
 * which a group row stands for its visible members. Methods that change the event's lists
 * themselves first set FInGuestListModify or FInGroupListModify, so that the resulting
 * notification does not rebuild the rows they are still working on.
 */
#include "guestui/guesttreeframe.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/roleimagedrag.h"
#include "event/seating.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "guestui/guestform.h"
#include "guestui/guestuimenus.h"
#include "guestui/programwindows.h"
#include "guestui/quickentry.h"
#include "guestui/seatfinding.h"
#include "guestui/statepictures.h"
#include "platform/colour.h"
#include "platform/prompts.h"
#include "rooms/dragobjects.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QSize>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace {

// The program's windows are optional: without them this and the next two lookups give null, so the
// result is tested before use.
TGuestFormWindow* guestForm(const IProgramWindows* windows) { return windows ? windows->GuestFormWindow() : nullptr; }
TQuickEntryWindow* quickEntry(const IProgramWindows* windows)
{
    return windows ? windows->QuickEntryWindow() : nullptr;
}
ISeatFinder* seatFinder(const IProgramWindows* windows) { return windows ? windows->SeatFinder() : nullptr; }

// Adjacent literals join into one string, so the comma that ends the first part has to stay, or
// FIRSTNAME's entry and GROUPID would run together.
const QString kDefaultColumns = QStringLiteral(
    "NAME:1:200,EVENTROLE:1:100,CITY:1:100,COUNTRY:1:100,PHONE:1:100,EMAIL:1:100,SURNAME:1:100,FIRSTNAME:1:100,"
    "GROUPID:1:100");

// Null in, null out: callers can pass an empty selection or a missing parent. Code that branches
// on the kind of row relies on a group row giving no guest, and on a guest row or the root giving
// no group.
TOV_Guest* GuestOf(const TTreeNode* n) { return n ? n->Guest() : nullptr; }

TOV_GuestGroup* GroupOf(const TTreeNode* n) { return n ? n->Group() : nullptr; }

// Unlike the two helpers above, this one needs a real node.
bool NodeVisible(const TTreeNode* n) { return n->Visible(); }

// The room is reached through the guest's seat, so this has to run while the guest still sits
// there. A guest without a seat, or with a top group that is no TOV_Group, is skipped.
void InvalidateRoomOf(TOV_Guest* g)
{
    if (g && g->Seat())
        if (auto* room = dynamic_cast<TOV_Group*>(g->Seat()->GetTopGroup()))
            room->InvalidateViews();
}

} // namespace

// FormCreate runs last, when the identifiers, the notifier connections, the commands and the
// filter actions are all in place.
TGuestTreeviewFrame::TGuestTreeviewFrame(TProgramState* state, TOV_FilterSet* filters, QWidget* parent, bool second,
                                         IProgramWindows* windows, TOVMainForm* mainWindow)
    : TBaseTreeviewFrame(state, parent, mainWindow), FFilters(filters), FSecond(second)
{
    FWindows = windows;
    InitIdentifiers();
    Tree()->setObjectName(QStringLiteral("GuestListTreeView"));
    // The find field borrows the caption of the find command. The ampersand that marks a menu
    // shortcut goes, so "&Find" would show as "Find".
    FindEdit->setPlaceholderText(QString(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("FINDGUEST"),
                                                       QStringLiteral("FINDGUEST")))
                                     .remove(QLatin1Char('&')));
    // Without a state or a notifier the frame still works, but then its rows change only through
    // its own commands, drops and fills.
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        connect(notices, &TEventNotifier::guestAboutToBeRemoved, this, &TGuestTreeviewFrame::guestGoing);
        connect(notices, &TEventNotifier::groupAboutToBeRemoved, this, &TGuestTreeviewFrame::groupGoing);
        connect(notices, &TEventNotifier::guestChanged, this, &TGuestTreeviewFrame::guestChanged);
        connect(notices, &TGuestNotifier::guestListChanged, this, &TGuestTreeviewFrame::GuestListChanged);
        connect(notices, &TGuestNotifier::groupListChanged, this, &TGuestTreeviewFrame::GroupListChanged);
        connect(notices, &TGuestNotifier::guestListClearing, this, &TGuestTreeviewFrame::GuestListClearing);
    }
    createFrameActions();
    if (FFilters)
        FFilters->CreateActions(*this);
    FormCreate();
}

// Takes out the single row of a guest who is about to go, while the pointer can still be looked
// up. FRowsRemoved tells the following GuestListChanged that rows have merely vanished, which
// spares the others a new sort and filter pass.
void TGuestTreeviewFrame::guestGoing(TOV_Guest* guest)
{
    if (TTreeNode* n = NodeOfGuest(guest)) {
        // Read before RemoveNode, because the node cannot be asked for its parent afterwards. The
        // group row is then redrawn, since its text holds the member count.
        TTreeNode* group = n->parent;
        Model()->RemoveNode(n);
        Model()->NodeChanged(group);
        FRowsRemoved = true;
    }
}

void TGuestTreeviewFrame::guestChanged(TOV_Guest* guest) { UpdateGuest(guest); }

void TGuestTreeviewFrame::groupGoing(TOV_GuestGroup* group)
{
    // A group has no row in the flat list, and then there is nothing to move. Otherwise the loop
    // takes members from the back until none is left, so members A, B, C end up at the top level
    // as C, B, A.
    TTreeNode* n = groupNode(group);
    if (!n)
        return;
    // The members stay in the event without a group: their rows move to
    // the top level until the list is filled again.
    while (!n->children.empty())
        Model()->MoveNode(n->children.back().get(), nullptr, static_cast<int>(Model()->Root()->children.size()));
    // The row goes only once it has no children, as a group node owns its child nodes and would
    // take them along.
    Model()->RemoveNode(n);
    FRowsRemoved = true;
}

// The model is detached while this class's part of the object still exists: once this destructor
// has ended, NodeData and NodeSortKey can no longer be called.
TGuestTreeviewFrame::~TGuestTreeviewFrame() { DetachModel(); }

// The second guest list gets identifiers of its own, which keeps its settings section and column
// actions apart from the first one's. The column choice key, the default columns and the key
// column are the same for both.
void TGuestTreeviewFrame::InitIdentifiers()
{
    FOwnCaptionID = FSecond ? QStringLiteral("GUESTTREE2") : QStringLiteral("GUESTTREE");
    FOwnIniSectionPrefix = FSecond ? QStringLiteral("GuestTree2") : QStringLiteral("GuestTree");
    FColumnActionPrefix = FSecond ? QStringLiteral("GT2COLUMN") : QStringLiteral("GT1COLUMN");
    FCaptionID = FOwnCaptionID;
    FIniSectionPrefix = FOwnIniSectionPrefix;
    FMenuName = FOwnCaptionID;
    FColumnChoiceKey = QStringLiteral("GUESTLISTCOLUMNS_CHOICE");
    FDefaultColumns = kDefaultColumns;
    FKeyColumn = QStringLiteral("NAME");
}

// Asked anew on each call and not kept in a field, so a change of dataset is noticed at once. Null
// means no event, which the callers treat as an empty list or as nothing to do.
TEventDataset* TGuestTreeviewFrame::eventData() const
{
    TProgramState* state = State();
    return state ? state->EventData() : nullptr;
}

// ---- Actions ------------------------------------------------------------------------------------

void TGuestTreeviewFrame::createFrameActions()
{
    // A command is made of a name, a function that runs it and a function that updates its action.
    // Those whose update sets a check mark also pass a final true.
    auto always = [](QAction* a) { a->setEnabled(true); };
    // SelCount counts guests, not rows: a selected group with three visible members counts as 3,
    // an empty group as 0.
    auto anySelected = [this](QAction* a) { a->setEnabled(SelCount() > 0); };
    FCommands.Add({QStringLiteral("ADDPERSON"), [this](QAction*) { AddNewGuest(); }, always});
    // The first selected row has to be a guest as well. A selected group alone would pass the
    // SelCount test through its members, yet RemoveSelectedPersons deletes guest rows only.
    FCommands.Add({QStringLiteral("REMOVEPERSON"), [this](QAction*) { RemoveSelectedPersons(); },
                   [this](QAction* a) { a->setEnabled(SelCount() > 0 && GuestOf(FirstSelectedNode())); }});
    // A group with one visible member also gives a SelCount of 1. The test of the first row keeps
    // the command disabled for it.
    FCommands.Add({QStringLiteral("MODIFYGUEST"), [this](QAction*) { OpenSelected(); },
                   [this](QAction* a) { a->setEnabled(SelCount() == 1 && GuestOf(FirstSelectedNode())); }});
    FCommands.Add({QStringLiteral("INVITEGUEST"), [this](QAction*) { InviteSelectedGuests(); }, anySelected});
    FCommands.Add({QStringLiteral("UNINVITEGUEST"), [this](QAction*) { UninviteSelectedGuests(); }, anySelected});
    const struct {
        const char* name;
        TGroupGuestState state;
    } states[] = {{"CONFIRMGUEST", csConfirmed}, {"UNCONFIRMGUEST", csUnconfirmed}, {"CANCELGUEST", csCancelled}};
    for (const auto& s : states) {
        // Copied for the two lambdas, which are called long after the loop variable and the local
        // table are gone.
        const TGroupGuestState state = s.state;
        FCommands.Add({QString::fromLatin1(s.name), [this, state](QAction*) { SetSelectedGuestsState(state); },
                       [this, state](QAction* a) {
                           a->setEnabled(SelCount() > 0);
                           // The check mark follows the first selected row alone: with a confirmed
                           // guest first and a cancelled one second, CONFIRMGUEST is the checked
                           // one. A group row answers with the group's own state.
                           TTreeNode* first = FirstSelectedNode();
                           bool checked = false;
                           if (TOV_Guest* g = GuestOf(first))
                               checked = g->GuestState() == state;
                           else if (TOV_GuestGroup* grp = GroupOf(first))
                               checked = grp->GuestState() == state;
                           a->setChecked(checked);
                       },
                       true});
    }
    FCommands.Add({QStringLiteral("FINDGUESTSEAT"),
                   [this](QAction*) {
                       // Tested here as well as in the update function, so running the command
                       // with a group row or several guests selected does nothing.
                       TOV_Guest* g = SelCount() == 1 ? GuestOf(FirstSelectedNode()) : nullptr;
                       if (ISeatFinder* finder = g ? seatFinder(FWindows) : nullptr)
                           finder->FindGuestSeat(g);
                   },
                   [this](QAction* a) {
                       TOV_Guest* g = SelCount() == 1 ? GuestOf(FirstSelectedNode()) : nullptr;
                       a->setEnabled(g && g->IsSeated());
                   }});
    FCommands.Add({QStringLiteral("SEATGUEST_AUTOROOM"), [this](QAction* a) { SEATGUESTExecute(a); }, anySelected});
    FCommands.Add({QStringLiteral("UNSEATGUESTS"), [this](QAction*) { UnseatSelectedGuests(); },
                   [this](QAction* a) { a->setEnabled(SelSeatCount() > 0); }});
    FCommands.Add({QStringLiteral("UNSEATGUEST"), {}, [](QAction* a) { a->setEnabled(false); }});
    FCommands.Add({QStringLiteral("PERSONLIST_COLUMNS"), {}, [](QAction* a) { a->setEnabled(false); }});
    // Running the command applies the current filter again, which picks up guests whose data has
    // changed since. Its caption is that of the filter in force, or of FILTER_NONE when there is
    // none.
    FCommands.Add({QStringLiteral("PERSONLIST_SHOWFILTER"), [this](QAction*) { ApplyListFilter(); },
                   [this](QAction* a) {
                       a->setEnabled(true);
                       const QString id = FCurrentFilter ? FCurrentFilter->FilterID() : QStringLiteral("FILTER_NONE");
                       a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), id, id));
                   }});
    FCommands.Add({QStringLiteral("FINDGUEST"), [this](QAction*) { ShowFindBar(); },
                   [this](QAction* a) { a->setEnabled(GuestCount() > 0); }});
    // The action's check state at the time of the call picks the mode, and the update function
    // sets it back from FTreeViewMode, which holds the truth.
    FCommands.Add({QStringLiteral("SHOWGROUPTREE"),
                   [this](QAction* a) { SetViewMode(a->isChecked() ? tvmShowGroups : tvmHideGroups); },
                   [this](QAction* a) {
                       a->setEnabled(true);
                       a->setChecked(FTreeViewMode == tvmShowGroups);
                   },
                   true});
    FCommands.Add({QStringLiteral("GUESTLIST_SELECTALL"), [this](QAction*) { SelectAll(); }, always});
    FCommands.Add({QStringLiteral("MODIFYGROUP"),
                   [this](QAction*) {
                       // The name check comes from the main window. Without one the group's dialog
                       // gets null in its place.
                       if (TOV_GuestGroup* g = SelectedGroup())
                           g->ShowGroupProperties(MainWindow() ? MainWindow()->NEWGROUPNAME_VALIDATE() : nullptr);
                   },
                   [this](QAction* a) { a->setEnabled(GroupSelCount() == 1); }});
    FCommands.Add({QStringLiteral("REMOVEGROUP"), [this](QAction*) { RemoveSelectedGroups(); },
                   [this](QAction* a) { a->setEnabled(GroupSelCount() > 0); }});
}

// Filter actions are taken in here, and the next two methods serve them: one maps the action back
// to its filter and puts that in force, the other updates the action against the current filter.
void TGuestTreeviewFrame::AddAction(QAction* action) { AdoptGuestFilterAction(action, FFilters); }

void TGuestTreeviewFrame::PERSONLIST_FILTERExecute(QAction* sender)
{
    SetCurrentFilter(FilterOfAction(sender, FFilters));
}

void TGuestTreeviewFrame::PERSONLIST_FILTERUpdate(QAction* sender) { UpdateFilterAction(sender, FCurrentFilter); }

// Null means no filter and shows all rows. Just the pointer is kept, so the filter has to live for
// as long as it is the current one.
void TGuestTreeviewFrame::SetCurrentFilter(TOV_Filter* filter)
{
    FCurrentFilter = filter;
    ApplyListFilter();
}

// ---- Menus ---------------------------------------------------------------------------------------

// ---- Columns ---------------------------------------------------------------------------------------

void TGuestTreeviewFrame::CreateColumns()
{
    // The header comes first, because the fill may sort by a column and the sort keys look up
    // their field through it.
    BuildHeaderColumns(200);
    FillGroupTree();
}

// ---- Filling ---------------------------------------------------------------------------------------

TTreeNode* TGuestTreeviewFrame::addGuestNode(TTreeNode* parent, TOV_Guest* guest)
{
    return Model()->AddNode(parent, guest);
}

void TGuestTreeviewFrame::FillGroupTree()
{
    // Both modes can be filled from here: callers need not know which one is on, as the flat list
    // is handed to FillGuestList.
    if (FTreeViewMode == tvmHideGroups) {
        FillGuestList();
        return;
    }
    TEventDataset* ev = eventData();
    // Taken before BeginFill, while the old rows still exist, and put back after EndFill, when
    // there are rows again to apply it to.
    const TViewState state = SaveViewState();
    Model()->BeginFill();
    if (ev) {
        // Done before the rows are made, since NodeSortKey orders by Index() when no column is
        // chosen.
        ev->GroupList()->ReIndex();
        ev->GuestList()->ReIndex();
        TGroupList* groups = ev->GroupList();
        // Group rows with their members come first, then the guests without a group. With 5
        // guests, 3 of them in one group, that makes one group row holding 3 rows, and 2 more rows
        // at the top level.
        for (int i = 0; i < groups->count(); ++i) {
            TOV_GuestGroup* g = groups->GroupAt(i);
            TTreeNode* gn = Model()->AddNode(nullptr, g);
            for (int m = 0; m < g->GuestCount(); ++m)
                addGuestNode(gn, g->MemberAt(m));
        }
        TPersonList* persons = ev->GuestList();
        // Guests with a group are left out here, as they already have a row under it and the code
        // counts on one row for each guest.
        for (int i = 0; i < persons->count(); ++i)
            if (TOV_Guest* guest = persons->GuestAt(i); !guest->Group())
                addGuestNode(nullptr, guest);
    }
    Model()->EndFill();
    // The tree now matches the event, so removals noted earlier no longer matter. A flag left over
    // would mislead the next GuestListChanged.
    FRowsRemoved = false;
    RestoreViewState(state);
    if (AutoSort() && SortColumn() >= 0)
        SortTree();
    // Needed after each fill: the nodes are new and carry no filter result, and new group rows
    // have yet to be spanned across the columns. It also renews the status bar.
    ApplyListFilter();
    UpdateFindState();
}

// The flat counterpart of FillGroupTree: each guest gets a top-level row, with or without a group.
// It has to be reached with the mode at tvmHideGroups, because UpdateGuest and syncWithEvent
// decide by that mode whether a guest's parent row is right.
void TGuestTreeviewFrame::FillGuestList()
{
    TEventDataset* ev = eventData();
    const TViewState state = SaveViewState();
    Model()->BeginFill();
    if (ev) {
        ev->GuestList()->ReIndex();
        TPersonList* persons = ev->GuestList();
        for (int i = 0; i < persons->count(); ++i)
            addGuestNode(nullptr, persons->GuestAt(i));
    }
    Model()->EndFill();
    FRowsRemoved = false;
    RestoreViewState(state);
    if (AutoSort() && SortColumn() >= 0)
        SortTree();
    ApplyListFilter();
    UpdateFindState();
}

void TGuestTreeviewFrame::SetViewMode(TTreeViewMode mode)
{
    // Set before the fill, which branches on it. The rows are rebuilt even when the mode stays the
    // same.
    FTreeViewMode = mode;
    FillGroupTree();
}

// Null comes back for a null guest as well as for one without a row, so callers have one case to
// test.
TTreeNode* TGuestTreeviewFrame::NodeOfGuest(TOV_Guest* guest) const
{
    if (!guest)
        return nullptr;
    return Model()->NodeOfGuest(guest);
}

TTreeNode* TGuestTreeviewFrame::groupNode(TOV_GuestGroup* group) const { return Model()->NodeOfGroup(group); }

// Finds the group's row or makes it, so asking twice gives no second row. Null comes back while
// the program is loading, in the flat list and for a null group.
TTreeNode* TGuestTreeviewFrame::AddGroupNode(TOV_GuestGroup* group)
{
    TProgramState* state = State();
    if ((state && state->Loading()) || FTreeViewMode == tvmHideGroups || !group)
        return nullptr;
    if (TTreeNode* n = groupNode(group))
        return n;
    // The new row goes right behind the last group row. With groups in rows 0 and 1 and guests
    // from row 2 on, it becomes row 2 and the guests move down; with no group yet it becomes row
    // 0.
    int row = 0;
    for (const auto& n : Model()->Root()->children)
        if (n->Group())
            row = n->row + 1;
    return Model()->InsertNode(nullptr, row, group);
}

// Brings one row in line with its guest after a change: first its place, then its text, then its
// filter state. Sorting is put off to scheduleSort. Returns the row, or null if the guest has
// none.
TTreeNode* TGuestTreeviewFrame::UpdateGuest(TOV_Guest* guest)
{
    TTreeNode* n = NodeOfGuest(guest);
    if (!n)
        return nullptr;
    // Remembered before a move, since the group that was left has to be redrawn too.
    TTreeNode* from = n->parent;
    if (FTreeViewMode == tvmShowGroups) {
        // A top-level row's parent is the root, which has no group, so "have" is null there just
        // as "want" is for a guest without a group. Equal values mean that the row is already in
        // its place.
        TOV_GuestGroup* want = guest->Group();
        TOV_GuestGroup* have = GroupOf(n->parent);
        if (want != have) {
            if (want) {
                TTreeNode* gn = AddGroupNode(want);
                // The guest goes behind the members already there; the sort scheduled below then
                // puts the row in order if automatic sorting is on.
                Model()->MoveNode(n, gn, static_cast<int>(gn->children.size()));
                // Opened so that the guest does not vanish from sight inside a collapsed group.
                Tree()->expand(Model()->IndexOf(gn));
            } else {
                Model()->MoveNode(n, nullptr, static_cast<int>(Model()->Root()->children.size()));
            }
        }
    }
    // Group rows count their members and show their state.
    Model()->NodeChanged(from);
    if (n->parent != from)
        Model()->NodeChanged(n->parent);
    Model()->NodeChanged(n);
    // Has to follow the move, as it hides by the row's present parent and position and then judges
    // the group the guest is in now.
    filterGuestNode(n);
    scheduleSort();
    return n;
}

// Joins many requests into one sort. A drop of 50 guests calls UpdateGuest 50 times, but
// FSortPending lets the first call alone start a timer, and the sort runs once control is back in
// the event loop. The delay also keeps rows from moving while a caller is still walking through
// them.
void TGuestTreeviewFrame::scheduleSort()
{
    if (!AutoSort() || SortColumn() < 0 || FSortPending)
        return;
    FSortPending = true;
    // Bound to this frame, so the call is dropped if the frame is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before sorting, so that a change made during the sort can ask for another one.
        // The sort settings are tested again because they may have changed since the request.
        FSortPending = false;
        if (AutoSort() && SortColumn() >= 0)
            SortTree();
    });
}

// Does for one guest what ApplyListFilter does for all: sets the guest's row, then decides anew
// whether its group still has something to show.
void TGuestTreeviewFrame::filterGuestNode(TTreeNode* n)
{
    TOV_Guest* g = GuestOf(n);
    if (!g)
        return;
    auto show = [this](TTreeNode* node, bool visible) {
        node->hidden = !visible;
        const QModelIndex parent = Model()->IndexOf(node->parent);
        // The flag on the node and the view's own row state are kept equal. The view is touched
        // only where they differ, which spares needless layout work.
        if (Tree()->isRowHidden(node->row, parent) != node->hidden)
            Tree()->setRowHidden(node->row, parent, node->hidden);
    };
    TOV_Filter* f = FCurrentFilter;
    show(n, !f || f->EvaluateFilter(g->GuestData(), g));
    if (TTreeNode* group = n->parent; group && group->Group()) {
        // Read after the guest's own flag has been set. If a filter hides two of three members and
        // the third now fails it too, no child is left and the group row is hidden with them.
        bool any = !f;
        for (const auto& c : group->children)
            any = any || !c->hidden;
        show(group, any);
    }
}

// Adds and moves rows until the tree matches the event, and returns true. False means that the
// caller has to call FillGroupTree: there are rows whose guest or group is gone, or too many
// changes. It never removes a row itself. Without an event, just an empty tree counts as matching.
bool TGuestTreeviewFrame::syncWithEvent()
{
    TEventDataset* ev = eventData();
    if (!ev)
        return Model()->NodeCount() == 0;
    const bool groups = FTreeViewMode == tvmShowGroups;
    TPersonList* persons = ev->GuestList();
    TGroupList* grouplist = ev->GroupList();
    // What differs: guests and groups without rows, guests under another
    // group's row.
    QList<TOV_GuestGroup*> newGroups;
    // Stays 0 in the flat list, which has no group rows to take off the node count below.
    int groupRows = 0;
    if (groups) {
        for (int i = 0; i < grouplist->count(); ++i)
            if (!groupNode(grouplist->GroupAt(i)))
                newGroups << grouplist->GroupAt(i);
        for (const auto& top : Model()->Root()->children)
            groupRows += top->Group() ? 1 : 0;
        // More rows than groups means that a row outlived its group. With 4 group rows, 1 group
        // without a row and 4 groups in the list, 4 + 1 is not 4, so a rebuild is needed.
        if (groupRows + newGroups.size() != grouplist->count())
            return false;
    }
    QList<TOV_Guest*> newGuests;
    QList<TTreeNode*> moved;
    // This pass only collects. A false return further down therefore leaves the tree as it was.
    for (int i = 0; i < persons->count(); ++i) {
        TOV_Guest* g = persons->GuestAt(i);
        TTreeNode* n = NodeOfGuest(g);
        if (!n)
            newGuests << g;
        else if (groups && GroupOf(n->parent) != g->Group())
            moved << n;
    }
    // The same test for guests: 20 nodes with 3 group rows leave 17 guest rows. With 2 new guests
    // that makes 19, and a list of 18 shows that one row has no guest any more.
    const int guestRows = Model()->NodeCount() - groupRows;
    if (guestRows + newGuests.size() != persons->count())
        return false;
    // Many changes at once: one rebuild costs less than many single ones.
    const int changes = static_cast<int>(newGroups.size() + newGuests.size() + moved.size());
    // Up to 64 changes are made singly, whatever the size of the list. Above that the share
    // decides: among 1000 guests 100 changes are still made singly (800 is not over 1000), while
    // 130 lead to a rebuild (1040 is).
    if (changes > 64 && changes * 8 > persons->count())
        return false;
    // Groups come before guests, so that the rows of new guests find their parent.
    for (TOV_GuestGroup* g : newGroups)
        AddGroupNode(g);
    for (TOV_Guest* g : newGuests) {
        TTreeNode* parent = groups ? groupNode(g->Group()) : nullptr;
        // InsertNode takes null for the top level, but the position at its end has to be counted
        // on the root's children.
        TTreeNode* p = parent ? parent : Model()->Root();
        Model()->InsertNode(parent, static_cast<int>(p->children.size()), g);
        if (parent) {
            Model()->NodeChanged(parent);
            Tree()->expand(Model()->IndexOf(parent));
        }
    }
    // Last, when the rows of the new groups exist for these guests to move under.
    for (TTreeNode* n : moved)
        UpdateGuest(GuestOf(n));
    return true;
}

void TGuestTreeviewFrame::GuestListChanged()
{
    // The command that set the flag adds or removes the rows itself. Without this test
    // AddNewGuest's guest would get a row here and a second one there.
    if (FInGuestListModify)
        return;
    // Read and cleared in one go: the flag counts for this notification alone.
    const bool removed = FRowsRemoved;
    FRowsRemoved = false;
    TEventDataset* ev = eventData();
    // Counted before the sync, to tell afterwards whether it has added rows.
    const int before = Model()->NodeCount();
    if (!syncWithEvent()) {
        FillGroupTree();
        return;
    }
    if (ev && removed && Model()->NodeCount() == before) {
        // Only rows that went: the others keep their places and filter.
        updateStatusBar();
        UpdateFindState();
        return;
    }
    // New rows, or the guests' data changed as a whole (names, an import).
    if (AutoSort() && SortColumn() >= 0)
        SortTree();
    ApplyListFilter();
    Tree()->viewport()->update();
    UpdateFindState();
}

// The nodes hold pointers to guests, so all rows go before the list gives its guests up.
void TGuestTreeviewFrame::GuestListClearing() { Model()->Clear(); }

void TGuestTreeviewFrame::GroupListChanged()
{
    // RemoveSelectedGroups sets this while it walks its list of nodes. A rebuild in the middle
    // would leave that list pointing at nodes that no longer exist.
    if (FInGroupListModify)
        return;
    // Group names and colours show anew; new groups get their rows.
    FRowsRemoved = false;
    if (!syncWithEvent()) {
        FillGroupTree();
        return;
    }
    if (AutoSort() && SortColumn() >= 0)
        SortTree();
    // Also spans the text of newly added group rows across the columns.
    ApplyListFilter();
    Tree()->viewport()->update();
}

// ---- Filtering ---------------------------------------------------------------------------------------

void TGuestTreeviewFrame::ApplyListFilter()
{
    // Walks the two levels of the tree and sets the hidden flag on nodes and view rows. Members
    // are judged before their group, which shows if there is no filter or at least one of them
    // passes. An empty group is thus visible only without a filter. Rows under a group have to be
    // guest rows, as their guest is used without a test.
    TOV_Filter* f = FCurrentFilter;
    QTreeView* tree = Tree();
    auto show = [&](TTreeNode* n, bool visible) {
        n->hidden = !visible;
        const QModelIndex parent = Model()->IndexOf(n->parent);
        if (tree->isRowHidden(n->row, parent) != n->hidden)
            tree->setRowHidden(n->row, parent, n->hidden);
    };
    const auto& top = Model()->Root()->children;
    for (const auto& n : top) {
        if (n->Group()) {
            bool any = false;
            for (const auto& c : n->children) {
                TOV_Guest* g = GuestOf(c.get());
                const bool v = !f || f->EvaluateFilter(g->GuestData(), g);
                show(c.get(), v);
                any = any || v;
            }
            show(n.get(), !f || any);
            // A group's text spans its row: its other cells are empty.
            if (!tree->isFirstColumnSpanned(n->row, {}))
                tree->setFirstColumnSpanned(n->row, {}, true);
        } else if (TOV_Guest* g = GuestOf(n.get())) {
            show(n.get(), !f || f->EvaluateFilter(g->GuestData(), g));
        }
    }
    updateStatusBar();
}

// ---- Counts and selection ------------------------------------------------------------------------

int TGuestTreeviewFrame::GuestCount() const
{
    // Counted in the event and not in the tree, so guests hidden by the filter are included.
    TEventDataset* ev = eventData();
    return ev ? ev->GuestList()->count() : 0;
}

int TGuestTreeviewFrame::GroupCount() const
{
    TEventDataset* ev = eventData();
    return ev ? ev->GroupList()->count() : 0;
}

// A group row stands for those of its members that the filter leaves visible. "seen" keeps a guest
// from coming twice: with a group of A and B selected together with A's own row, and B hidden, the
// result is A, once. The order is that of the selected rows.
QList<TOV_Guest*> TGuestTreeviewFrame::SelectedGuests() const
{
    QList<TOV_Guest*> out;
    QSet<TOV_Guest*> seen;
    for (TTreeNode* n : SelectedNodes()) {
        if (TOV_Guest* g = GuestOf(n)) {
            if (!seen.contains(g)) {
                seen.insert(g);
                out << g;
            }
        } else if (GroupOf(n)) {
            for (const auto& c : n->children)
                if (TOV_Guest* g = GuestOf(c.get()); g && !c->hidden && !seen.contains(g)) {
                    seen.insert(g);
                    out << g;
                }
        }
    }
    return out;
}

int TGuestTreeviewFrame::SelCount() const { return static_cast<int>(SelectedGuests().size()); }

int TGuestTreeviewFrame::SelSeatCount() const
{
    int n = 0;
    for (TOV_Guest* g : SelectedGuests())
        n += g->IsSeated() ? 1 : 0;
    return n;
}

int TGuestTreeviewFrame::GroupSelCount() const
{
    const QList<TTreeNode*> nodes = SelectedNodes();
    return !nodes.isEmpty() && GroupOf(nodes.first()) ? static_cast<int>(nodes.size()) : 0;
}

TOV_Guest* TGuestTreeviewFrame::SelectedGuest() const { return GuestOf(FirstSelectedNode()); }
TOV_GuestGroup* TGuestTreeviewFrame::SelectedGroup() const { return GroupOf(FirstSelectedNode()); }

QString TGuestTreeviewFrame::StatusText() const
{
    // The values fill the text in this order: selected guests, all guests, all groups. Selecting
    // the row of a group with 5 visible members and nothing else reads as 5 persons selected.
    return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("TXT_PERSONS_GROUPS_SELECTED"),
                            QStringLiteral("%d of %d persons in %d groups selected"),
                            {SelCount(), GuestCount(), GroupCount()});
}

void TGuestTreeviewFrame::updateStatusBar() { StatusBar1->setText(StatusText()); }

// Carries the selection over to the room views: seated guests that are selected get osSelected and
// their rooms are redrawn, and guests linked to them are marked.
void TGuestTreeviewFrame::UpdateSelectionData()
{
    TEventDataset* ev = eventData();
    if (!ev)
        return;
    // Done first, so that the marks of the previous selection do not stay beside the new ones.
    ev->GuestList()->ResetGuestObjectStates();
    bool marked = false;
    for (TOV_Guest* g : SelectedGuests()) {
        if (!g->IsSeated())
            continue;
        // The set is changed as a local copy and takes effect only when it is written back.
        TObjectStates s = g->ObjStates();
        s.include(osSelected);
        g->SetObjStates(s);
        InvalidateRoomOf(g);
        // The call stands left of the "or" on purpose: the other way round, it would be skipped
        // for all guests after the first one that returned true.
        marked = g->MarkLinkedGuests() || marked;
    }
    // The unsatisfied relations of the selection blink.
    if (ISeatFinder* finder = seatFinder(FWindows)) {
        if (marked)
            finder->StartBlinking();
        else
            finder->StopBlinking();
    }
}

// Marks, status bar and actions follow the selection in both guest lists. Only the first list also
// leads the quick entry and the guest window to the chosen guest, and only when the selection
// comes to a single guest row.
void TGuestTreeviewFrame::SelectionChanged()
{
    UpdateSelectionData();
    updateStatusBar();
    UpdateActions();
    TOV_Guest* g = SelCount() == 1 ? GuestOf(FirstSelectedNode()) : nullptr;
    if (g && !FSecond) {
        if (TQuickEntryWindow* q = quickEntry(FWindows))
            q->SelectRowByGuest(g);
        showInGuestForm(g);
    }
}

// Catches up on what showInGuestForm put off while the button was down. If the guest is already
// shown, the call ends at once.
void TGuestTreeviewFrame::ClickEnded()
{
    TOV_Guest* g = SelCount() == 1 ? GuestOf(FirstSelectedNode()) : nullptr;
    if (g && !FSecond)
        showInGuestForm(g);
}

void TGuestTreeviewFrame::showInGuestForm(TOV_Guest* guest)
{
    TGuestFormWindow* form = guestForm(FWindows);
    if (!form || form->FGuest() == guest)
        return;
    // A guest being edited stays while the button that chose another one
    // is down: the press may start a drag of that guest into the edited
    // guest's fields (its relations). A click shows the guest once the
    // button is released (ClickEnded).
    if (form->FormEnabled() && TreePressed())
        return;
    // Kept with its unapplied edits: the list shows again whose data the
    // window holds.
    if (!form->SetGuest(guest, false))
        if (TOV_Guest* kept = form->FGuest())
            SelectNode(NodeOfGuest(kept), true);
}

// Works on the guest's whole row. With "exclusive" the old selection goes first, even if the guest
// turns out to have no row; since the row is then unselected, "toggle" can no longer deselect it.
void TGuestTreeviewFrame::SelectGuest(TOV_Guest* guest, bool toggle, bool exclusive)
{
    if (exclusive)
        Tree()->selectionModel()->clearSelection();
    TTreeNode* n = NodeOfGuest(guest);
    if (!n)
        return;
    const QModelIndex i = Model()->IndexOf(n);
    const bool selected = Tree()->selectionModel()->isSelected(i);
    auto flags = QItemSelectionModel::Rows |
        (toggle && selected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select);
    Tree()->selectionModel()->select(i, flags);
    // Asked again after the change, so that a row just deselected does not make the tree scroll.
    if (Tree()->selectionModel()->isSelected(i))
        Tree()->scrollTo(i);
}

// A group is edited through the main window's EDITGROUP action, a guest in the guest window. With
// nothing selected neither branch applies.
void TGuestTreeviewFrame::OpenSelected()
{
    TTreeNode* n = FirstSelectedNode();
    if (TOV_GuestGroup* g = GroupOf(n)) {
        if (TOVMainForm* mf = MainWindow())
            if (QAction* edit = mf->FindAction(QStringLiteral("EDITGROUP"))) {
                // The action learns which group is meant from its data. That is taken back once
                // trigger() returns, so a later use of the action does not find this group there.
                edit->setData(RefVariant(g));
                edit->trigger();
                edit->setData(QVariant());
            }
        Model()->NodeChanged(n);
    } else if (TOV_Guest* guest = GuestOf(n)) {
        // The guest window shows the guest, editable, and comes to the
        // front with its workflow step.
        if (guestForm(FWindows) && guestForm(FWindows)->SetGuest(guest, true)) {
            if (QWidget* form = guestForm(FWindows)) {
                if (TOVMainForm* mf = MainWindow())
                    mf->ShowDockPanel(nullptr, true, form);
                form->activateWindow();
                form->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

// ---- Cells ----------------------------------------------------------------------------------------

QVariant TGuestTreeviewFrame::NodeData(TTreeNode* node, int column, int role) const
{
    // Group rows are answered first, then guest rows; an empty value leaves the view to its
    // default. The role configuration may be missing, and then the pictures show the state without
    // a role image.
    TRoleConfig* roles = ProgramRoleConfig();
    if (TOV_GuestGroup* grp = GroupOf(node)) {
        switch (role) {
        case Qt::DisplayRole:
            // The text spans the whole row, so the other columns stay empty.
            if (column != 0)
                return {};
            return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("GROUP_ADDINFOMASK"),
                                    QStringLiteral("Group '%s' (%d Members)"), {grp->GroupName(), grp->GuestCount()});
        case Qt::FontRole: {
            QFont f = Tree()->font();
            f.setBold(true);
            return f;
        }
        // Group rows are taller than guest rows, 32 against 21. The width of -1 names no width.
        case Qt::SizeHintRole: return QSize(-1, 32);
        case Qt::BackgroundRole: return ov::ColorToQColor(grp->GroupColor());
        case Qt::DecorationRole:
            if (column == 0)
                return WithStatePicture(GroupStatePicture(grp->GetStateIndex()),
                                        roles ? QPixmap::fromImage(roles->RoleImages()->GetImage(grp->ImageIndex()))
                                              : QPixmap());
            return {};
        default: return {};
        }
    }
    TOV_Guest* g = GuestOf(node);
    if (!g)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        TFieldItem* f = ColumnField(column);
        if (!f)
            return {};
        QString value = g->GetFieldValue(f->FieldID());
        // The stored value is both the key and the fallback, so a value without a translation
        // shows as it is stored.
        if (f->Datatype() == ovStringTranslate || f->Datatype() == ovRole)
            value = LocalizedText(QStringLiteral("DATA_TEXT"), value, value);
        else if (f->Datatype() == ovBoolean)
            value = StrToBoolDefault(value, false) ? QStringLiteral("\u2714") : QString();
        return value;
    }
    case Qt::SizeHintRole: return QSize(-1, 21);
    case Qt::BackgroundRole:
        // Members carry their group's entry colour in the flat list too, where no group row shows
        // where they belong.
        if (TOV_GuestGroup* grp = g->Group())
            return ov::ColorToQColor(grp->GroupEntryColor());
        return {};
    case Qt::DecorationRole: {
        TFieldItem* f = ColumnField(column);
        // The first column always gets the state picture, even if it holds EVENTROLE: this test
        // comes first.
        if (column == 0)
            return WithStatePicture(GuestStatePicture(g->GetStateIndex()),
                                    roles ? QPixmap::fromImage(roles->SmallRoleImages()->GetImage(g->ImageIndex()))
                                          : QPixmap());
        if (f && f->FieldID().compare(QLatin1String("EVENTROLE"), Qt::CaseInsensitive) == 0 && roles)
            return QPixmap::fromImage(roles->TinyRoleImages()->GetImage(g->RoleImageIndex()));
        return {};
    }
    default: return {};
    }
}

// Without a column (below 0) rows compare by their number in the event's lists, otherwise guests
// compare by the field's text. A column without a field leaves the key empty.
TSortKey TGuestTreeviewFrame::NodeSortKey(TTreeNode* node, int column) const
{
    TSortKey key;
    if (TOV_Guest* g = GuestOf(node)) {
        if (column < 0) {
            // The list index compares as a number: guest 10 after guest 9.
            key.numeric = true;
            key.number = g->Index();
        } else if (TFieldItem* f = ColumnField(column)) {
            key.text = g->GetFieldValue(f->FieldID());
        }
    } else if (TOV_GuestGroup* grp = GroupOf(node)) {
        if (column < 0) {
            key.numeric = true;
            key.number = grp->Index();
        } else if (column == 0) {
            // The underscore sets group keys apart from guest names: a group "Miller" sorts as
            // "_Miller", a guest of that name as "Miller".
            key.text = QStringLiteral("_") + grp->GroupName();
        } else {
            // Groups keep their order in other columns.
            key.numeric = true;
            key.number = node->row;
        }
    }
    return key;
}

// The search looks at guests alone; for a group row it gets null.
TOV_Guest* TGuestTreeviewFrame::SearchCandidate(TTreeNode* node) const { return GuestOf(node); }

// Packs the dragged guests, with a group row standing for its visible members. Null comes back if
// that leaves nobody, for example for an empty group. The drag object passes to the mime data,
// which passes to the caller.
QMimeData* TGuestTreeviewFrame::CreateDragData(const QList<TTreeNode*>& nodes) const
{
    std::unique_ptr<TGuestDragObject> drag = TGuestDragObject::CreateEmpty();
    for (TTreeNode* n : nodes) {
        if (TOV_Guest* g = GuestOf(n)) {
            drag->AddGuestTreeNode(Model()->IndexOf(n), g);
        } else if (GroupOf(n)) {
            for (const auto& c : n->children)
                if (TOV_Guest* g = GuestOf(c.get()); g && NodeVisible(c.get()))
                    drag->AddGuestTreeNode(Model()->IndexOf(c.get()), g);
        }
    }
    if (drag->Guests().isEmpty())
        return nullptr;
    return new TOVDragMimeData(std::move(drag));
}

namespace {

// The role of a role drag that a guest takes: the drag must carry exactly
// one role, and not the role of a guest group.
TOV_Role* DroppableRole(const TRoleDragObject* drag)
{
    TOV_Role* role = drag ? drag->Role() : nullptr;
    return role && role->RoleType() != rtGuestGroupRole && !role->GuestGroup() ? role : nullptr;
}

} // namespace

// The answer depends on the kind of data. A role picture needs a guest or group row and a role
// needs a guest row, while guests and database rows are taken without a target row as well.
bool TGuestTreeviewFrame::CanDropData(const QMimeData* data, TTreeNode* target) const
{
    // A role picture goes onto the guest or group it is dropped on.
    if (DragObjectAs<TRoleImageDragObject>(data))
        return GuestOf(target) || GroupOf(target);
    if (auto* roles = DragObjectAs<TRoleDragObject>(data))
        return DroppableRole(roles) && GuestOf(target);
    // Database rows become guests wherever they are dropped.
    return DragObjectAs<TGuestDragObject>(data) != nullptr || DragObjectAs<TDBEntryDragObject>(data) != nullptr;
}

// Tests the kinds of data one after the other and returns true only if the drop was carried out.
// Each branch that changes guests then brings their rows up to date.
bool TGuestTreeviewFrame::DropData(const QMimeData* data, TTreeNode* target)
{
    if (auto* image = DragObjectAs<TRoleImageDragObject>(data)) {
        if (TOV_GuestGroup* group = GroupOf(target)) {
            if (!image->DropOnGroup(group))
                return false;
            repaintTree();
            return true;
        }
        TOV_Guest* guest = GuestOf(target);
        // Read once, before the drop, so that the update below covers the same guests the drop was
        // given.
        const QList<TOV_Guest*> selected = SelectedGuests();
        if (!guest || !image->DropOnGuests(guest, selected))
            return false;
        // With A, B and C selected, a drop on B updates all three rows, while a drop on D updates
        // D's row alone.
        for (TOV_Guest* g : selected.contains(guest) ? selected : QList<TOV_Guest*>{guest})
            UpdateGuest(g);
        repaintTree();
        return true;
    }
    if (auto* roles = DragObjectAs<TRoleDragObject>(data)) {
        TOV_Guest* guest = GuestOf(target);
        if (!DroppableRole(roles) || !guest)
            return false;
        // The role goes to the selected guests when the guest dropped on is
        // one of them, else to that guest alone.
        const QList<TOV_Guest*> selected = SelectedGuests();
        if (!roles->DropOnGuests(guest, selected))
            return false;
        for (TOV_Guest* g : selected.contains(guest) ? selected : QList<TOV_Guest*>{guest})
            UpdateGuest(g);
        updateStatusBar();
        return true;
    }
    if (auto* rows = DragObjectAs<TDBEntryDragObject>(data))
        return DropDBEntries(rows);
    auto* drag = DragObjectAs<TGuestDragObject>(data);
    if (!drag)
        return false;
    // Stays null when there is no target row; the drag object is then told so by the null.
    TOV_GuestBase* onto = nullptr;
    if (TOV_Guest* g = GuestOf(target))
        onto = g;
    else if (TOV_GuestGroup* grp = GroupOf(target))
        onto = grp;
    if (!drag->DropOnTreeNode(onto))
        return false;
    const QList<TOV_Guest*> guests = drag->Guests();
    // The drop may have given the guests another group, and UpdateGuest moves their rows there.
    // The sorts it asks for are joined into one.
    for (TOV_Guest* g : guests)
        UpdateGuest(g);
    updateStatusBar();
    return true;
}

// The guest list's import of database rows takes copies: the drag keeps
// its own until it ends. The list announces the new guests itself.
bool TGuestTreeviewFrame::DropDBEntries(TDBEntryDragObject* rows)
{
    TEventDataset* ev = eventData();
    if (!ev || rows->Entries().isEmpty())
        return false;
    QList<TGenericDataSet*> entries;
    for (TGenericDataSet* row : rows->Entries()) {
        // Owned by this method until the qDeleteAll below, which has to wait until the import has
        // finished reading.
        auto* copy = new TGenericDataSet;
        copy->Assign(row);
        entries << copy;
    }
    ImportDBRows(ev, entries);
    qDeleteAll(entries);
    updateStatusBar();
    return true;
}

// Returns how many guests were added, measured by the length of the list: 10 rows that take it
// from 40 to 48 guests give 8. No event or no rows gives 0. The entries stay with the caller, who
// has to free them.
int ImportDBRows(TEventDataset* event, QList<TGenericDataSet*>& entries)
{
    if (!event || entries.isEmpty())
        return 0;
    const int before = event->GuestList()->count();
    QProgressDialog progress(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("IMPORT_PROGRESS"),
                                           QStringLiteral("Importing guests...")),
                             QString(), 0, static_cast<int>(entries.size()), QApplication::activeWindow());
    progress.setObjectName(QStringLiteral("ImportProgress"));
    // For a modal dialog setValue also processes pending events. That keeps the display alive,
    // while the modality keeps input away from the window behind it during the import.
    progress.setWindowModality(Qt::WindowModal);
    // There is no way to stop halfway, so no button offers one.
    progress.setCancelButton(nullptr);
    // In milliseconds: an import expected to be quicker than that shows no dialog.
    progress.setMinimumDuration(250);
    event->GuestList()->ImportDBEntries(entries, [&progress](int done, int) { progress.setValue(done); });
    // Closes the dialog even if the last reported step was below the maximum.
    progress.reset();
    return event->GuestList()->count() - before;
}

// ---- Commands ----------------------------------------------------------------------------------------

void TGuestTreeviewFrame::repaintTree()
{
    // Draws the visible cells anew without touching the rows: neither filter nor order is worked
    // out again.
    Tree()->viewport()->update();
    updateStatusBar();
}

// The new guest joins the group of the one selected row, whether that is the group's own or a
// member's. With no row or several selected it gets no group. The guest's row is then selected and
// opened for editing.
void TGuestTreeviewFrame::AddNewGuest()
{
    TEventDataset* ev = eventData();
    if (!ev)
        return;
    TOV_GuestGroup* group = nullptr;
    TTreeNode* parent = nullptr;
    const QList<TTreeNode*> sel = SelectedNodes();
    if (sel.size() == 1) {
        if (TOV_GuestGroup* g = GroupOf(sel.first())) {
            group = g;
            parent = sel.first();
        } else if (TOV_Guest* guest = GuestOf(sel.first())) {
            group = guest->Group();
            // Null stands for the top level here as in InsertNode, so the root itself is not
            // passed on.
            parent = sel.first()->parent == Model()->Root() ? nullptr : sel.first()->parent;
        }
    }
    // Keeps GuestListChanged from adding a row for the guest, as it is inserted below. The flag is
    // lowered before the null test, so a failed attempt does not leave the list deaf to changes.
    FInGuestListModify = true;
    TOV_Guest* guest = ev->AddNewGuestInGroup(group);
    FInGuestListModify = false;
    if (!guest)
        return;
    if (FTreeViewMode == tvmHideGroups)
        parent = nullptr;
    TTreeNode* p = parent ? parent : Model()->Root();
    TTreeNode* n = Model()->InsertNode(parent, static_cast<int>(p->children.size()), guest);
    // The guest belongs to a group but was put at the top level, because no parent row was known.
    // UpdateGuest finds or makes the group's row and moves the guest there.
    if (FTreeViewMode == tvmShowGroups && guest->Group() && !parent)
        n = UpdateGuest(guest);
    if (parent)
        Tree()->expand(Model()->IndexOf(parent));
    // Refilled before the guest is selected, because SelectionChanged looks for the guest's row in
    // that grid.
    if (TQuickEntryWindow* q = quickEntry(FWindows))
        q->FillGuestGrid();
    SelectNode(n, true);
    OpenSelected();
}

// Deletes the guests whose own rows are selected. Selected group rows are passed over, so their
// members stay unless they are selected themselves.
void TGuestTreeviewFrame::RemoveSelectedPersons()
{
    QList<TTreeNode*> nodes;
    for (TTreeNode* n : SelectedNodes())
        if (GuestOf(n))
            nodes << n;
    if (nodes.isEmpty())
        return;
    const int answer = nodes.size() == 1
        ? AskYesNo(QStringLiteral("CONFIRM_PERSON_DELETE_SINGLE"), {GuestOf(nodes.first())->GuestName()}, 1)
        : AskYesNo(QStringLiteral("CONFIRM_PERSON_DELETE_MULTI"), {static_cast<int>(nodes.size())}, 1);
    if (answer != ov::mrYes)
        return;
    // The guest form lets go of a guest's data before the guest goes (and a
    // cancel at its question about unsaved edits stops the removal).
    if (guestForm(FWindows)) {
        for (TTreeNode* n : nodes)
            if (guestForm(FWindows)->FGuest() == GuestOf(n)) {
                // Returning here is still harmless: nothing has been removed and the modify flag
                // is not yet set. The form holds one guest at most, hence the break after the
                // first match.
                if (!guestForm(FWindows)->SetGuest(nullptr, false))
                    return;
                break;
            }
    }
    // A rebuild set off by one deletion would destroy the nodes still waiting in the list.
    FInGuestListModify = true;
    // Deepest and last rows first, so that rows left to remove keep their places.
    std::reverse(nodes.begin(), nodes.end());
    for (TTreeNode* n : nodes) {
        // Fetched before the node goes. The row is removed ahead of the guest, so that the tree
        // never holds a row for a deleted guest.
        TOV_Guest* g = GuestOf(n);
        Model()->RemoveNode(n);
        g->Delete();
    }
    FInGuestListModify = false;
    if (TQuickEntryWindow* q = quickEntry(FWindows))
        q->FillGuestGrid();
    if (Model()->NodeCount() == 0)
        StatusBar1->clear();
    else
        updateStatusBar();
    UpdateFindState();
}

// Removes the groups but not their members, which groupGoing moves to the top level.
void TGuestTreeviewFrame::RemoveSelectedGroups()
{
    QList<TTreeNode*> nodes;
    for (TTreeNode* n : SelectedNodes())
        if (GroupOf(n))
            nodes << n;
    TEventDataset* ev = eventData();
    if (nodes.isEmpty() || !ev)
        return;
    const int answer = nodes.size() == 1
        ? AskYesNo(QStringLiteral("CONFIRM_GROUP_DELETE_SINGLE"), {GroupOf(nodes.first())->GroupName()}, 1)
        : AskYesNo(QStringLiteral("CONFIRM_GROUP_DELETE_MULTI"), {static_cast<int>(nodes.size())}, 1);
    if (answer != ov::mrYes)
        return;
    // Holds back GroupListChanged, and with it a rebuild, while nodes are still being read from
    // the list.
    FInGroupListModify = true;
    for (TTreeNode* n : nodes)
        ev->GroupList()->RemoveGroup(GroupOf(n));
    FInGroupListModify = false;
    // One rebuild for all removed groups puts the former members in their regular order and clears
    // FRowsRemoved.
    FillGroupTree();
    if (Model()->NodeCount() == 0)
        StatusBar1->clear();
}

bool TGuestTreeviewFrame::changeSelectedGuests(const std::function<void(TOV_Guest*)>& change)
{
    // The guest window lets go of its guest first (asking about unapplied
    // edits when it edits one) and shows it again afterwards, read-only,
    // with the new state.
    TOV_Guest* shown = guestForm(FWindows) ? guestForm(FWindows)->FGuest() : nullptr;
    // If the window keeps its guest, no guest is changed at all and the caller gets false.
    if (shown && !guestForm(FWindows)->SetGuest(nullptr, false))
        return false;
    // The list is complete before the first change, so a change that moves or hides rows cannot
    // disturb the walk.
    for (TOV_Guest* g : SelectedGuests())
        change(g);
    repaintTree();
    if (shown && guestForm(FWindows))
        guestForm(FWindows)->SetGuest(shown, false);
    return true;
}

void TGuestTreeviewFrame::setSelectedInvited(bool invited)
{
    changeSelectedGuests([invited](TOV_Guest* g) { g->SetInvited(invited); });
}

// The commands pass a TGroupGuestState and the cast makes a TGuestState of it, so the numbers of
// the two enumerations have to agree for the states used.
void TGuestTreeviewFrame::SetSelectedGuestsState(int state)
{
    changeSelectedGuests([state](TOV_Guest* g) { g->SetGuestState(static_cast<TGuestState>(state)); });
}

void TGuestTreeviewFrame::UnseatSelectedGuests()
{
    for (TOV_Guest* g : SelectedGuests()) {
        // Comes before Unseat: afterwards the guest has no seat left to find the room by.
        InvalidateRoomOf(g);
        g->Unseat();
    }
    repaintTree();
}

namespace {

// Guests to seat and not one seat for them: the seating would end without a
// word, so the user learns why nothing happens.
bool tellWhenNoSeats(int seats)
{
    // True tells the caller to stop, as the user has already been informed.
    if (seats > 0)
        return false;
    ShowInfoMessage(QStringLiteral("NO_SEATS_TO_SEAT_GUESTS"));
    return true;
}

} // namespace

void TGuestTreeviewFrame::SeatSelectedGuests(TOV_Object* room)
{
    QList<TOV_Guest*> guests = SelectedGuests();
    // The order matters: with no room or nobody selected the method ends silently, and the message
    // appears only if there are guests to seat.
    if (!room || guests.isEmpty() || tellWhenNoSeats(room->SeatCount()))
        return;
    // Override cursors are stacked, so each one set needs its restore. A return added in between
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SeatGuestsInRoom(room, guests, true, true);
    // The score is worked out anew before the views are told to redraw. An object that is no
    // TOV_Group gets neither step.
    if (auto* group = dynamic_cast<TOV_Group*>(room)) {
        group->CalculateScore();
        group->InvalidateViews();
    }
    QApplication::restoreOverrideCursor();
    repaintTree();
}

void TGuestTreeviewFrame::SeatSelectedGuests(const QList<TOV_Group*>& rooms)
{
    QList<TOV_Guest*> guests = SelectedGuests();
    if (rooms.isEmpty() || guests.isEmpty())
        return;
    // The seats of all rooms count together: one room with none and another with 8 gives 8, and
    // the seating goes ahead.
    int seats = 0;
    for (TOV_Group* room : rooms)
        seats += room->SeatCount();
    if (tellWhenNoSeats(seats))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SeatGuestsInRooms(rooms, guests, true, true);
    // All the given rooms are treated, not just those that received guests.
    for (TOV_Group* room : rooms) {
        room->CalculateScore();
        room->InvalidateViews();
    }
    QApplication::restoreOverrideCursor();
    repaintTree();
}

// Serves both the plain command and the actions that carry a room. A null sender, or a seat action
// without a room, ends in the run over all rooms.
void TGuestTreeviewFrame::SEATGUESTExecute(QAction* sender)
{
    if (auto* seat = dynamic_cast<TOVSeatGuestAction*>(sender)) {
        if (TOV_Group* room = seat->Room()) {
            SeatSelectedGuests(room);
            return;
        }
    }
    // No room chosen: one run of the engine over all rooms together.
    TEventDataset* ev = eventData();
    if (!ev)
        return;
    QList<TOV_Group*> rooms;
    // Entries of the room list that give no room group are left out, since SeatSelectedGuests uses
    // each room without a test.
    for (int i = 0; i < ev->RoomList()->Count(); ++i)
        if (TOV_Group* g = ev->RoomList()->RoomGroupAt(i))
            rooms << g;
    SeatSelectedGuests(rooms);
}
