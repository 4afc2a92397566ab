/*
 * Shows the event's guests as a tree, with or without their groups, in which tickets are ticked
 * for printing. A search fills FMatchKinds with how each guest was found; that map and the current
 * filter decide which rows applyVisibility shows, while fonts, sort keys and tickable rows follow
 * the map. The ticks are not kept in the tree but on the guests, so they outlive a rebuild, and a
 * group's box is worked out from its visible members. User clicks come through the delegate to
 * UserCheck, bulk commands through derivedCheck. After a rebuild the marks must be made again from
 * FSelString, as SetViewMode and the list notice do.
 */
#include "guestui/ticketseltree.h"

#include "controls/ovdialogs.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "guestui/guestuimenus.h"
#include "guestui/modalguestform.h"
#include "guestui/statepictures.h"
#include "platform/colour.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestlink.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>

#include <set>

namespace {

// The part before an entry's first colon is the field ID, by which LoadColumnSettings finds the
// columns it moves to the front.
const QString kDefaultColumns = QStringLiteral(
    "NAME2:1:200:0,TICKET_NUMBER:1:50:0,TICKET_PRINTCOUNT:1:30:0,TABLEID:1:190,SEATNUMBER:1:100,TICKET_COMMENT:1:100:1");

TOV_Guest* GuestOf(const TTreeNode* n) { return n ? n->Guest() : nullptr; }

TOV_GuestGroup* GroupOf(const TTreeNode* n) { return n ? n->Group() : nullptr; }

// A group's state from its children: none ticked gives unticked, none
// unticked gives ticked, both mixed.
Qt::CheckState Combined(int ticked, int unticked)
{
    // Tested first, so a group without counted children (0 and 0) shows as unticked, not ticked.
    if (ticked == 0)
        return Qt::Unchecked;
    return unticked == 0 ? Qt::Checked : Qt::PartiallyChecked;
}

// The check boxes of the tree: a click on a box or the space key is the
// user's tick, handed to the frame (the model holds no check state).
class TTicketCheckDelegate : public QStyledItemDelegate {
public:
    TTicketCheckDelegate(TTicketSelFrame* frame) : QStyledItemDelegate(frame), frame_(frame) {}

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Cells without a check state are left to the view's normal handling, as is each event for
        // which this method returns false.
        if (index.column() != 0 || !index.data(Qt::CheckStateRole).isValid())
            return false;
        TTreeNode* node = frame_->Model()->NodeOf(index);
        if (!node)
            return false;
        // The tick happens on release. A double click is swallowed here, and the release that
        // follows it toggles again, so two quick clicks cancel each other out.
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton)
                return false;
            QStyleOptionViewItem opt(option);
            initStyleOption(&opt, index);
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            // Asking the style with the same option that painting uses makes the clickable area
            // match the drawn box, also under another style.
            const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
            if (!box.contains(me->position().toPoint()))
                return false;
            if (event->type() == QEvent::MouseButtonDblClick)
                return true; // the second click of a double click is a click of its own
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
        } else {
            return false;
        }
        // A partly ticked group counts as not ticked, so the click asks for ticking. UserCheck
        // heeds this wish for a guest but decides for itself on a group.
        frame_->UserCheck(node, frame_->NodeCheckState(node) != Qt::Checked);
        return true;
    }

private:
    TTicketSelFrame* frame_;
};

} // namespace

TTicketSelFrame::TTicketSelFrame(TProgramState* state, TOV_FilterSet* filters, QWidget* parent, TOVMainForm* mainWindow)
    : TBaseTreeviewFrame(state, parent, mainWindow), FFilters(filters)
{
    FCaptionID = QStringLiteral("TICKET_TREE");
    FIniSectionPrefix = QStringLiteral("TicketSelTree");
    FColumnActionPrefix = QStringLiteral("TCKCOLUMN");
    FMenuName = QStringLiteral("TICKETTREE");
    FColumnChoiceKey = QStringLiteral("TICKETLISTCOLUMNS_CHOICE");
    FDefaultColumns = kDefaultColumns;
    setObjectName(QStringLiteral("TicketSelFrame"));
    Tree()->setObjectName(QStringLiteral("TicketSelTreeView"));
    QFont f = Tree()->font();
    f.setPixelSize(16);
    Tree()->setFont(f);
    Tree()->setItemDelegate(new TTicketCheckDelegate(this));
    // Without a state or notifier the tree is still built, but it doesn't follow later changes of
    // the guest list.
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        // The rebuild comes first, so that the marks and the visibility are then applied to the
        // new nodes. The search text stays in force.
        connect(notices, &TGuestNotifier::guestListChanged, this, [this] {
            buildTree();
            markMatches(FSelString);
        });
        // The marks and nodes go before the guests do, so no node is left pointing at a guest of
        // the cleared list.
        connect(notices, &TGuestNotifier::guestListClearing, this, [this] {
            FMatchKinds.clear();
            Model()->Clear();
        });
    }
    FindEdit->setPlaceholderText(QString(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("FINDGUEST"),
                                                       QStringLiteral("FINDGUEST")))
                                     .remove(QLatin1Char('&')));
    createFrameActions();
    if (FFilters)
        FFilters->CreateActions(*this);
    FormCreate();
    // Every guest matches the empty search.
    FSelString.clear();
    // SetESelString would return at once here, because the text it compares with is already empty;
    // the first marking therefore calls markMatches directly.
    markMatches(QString());
}

// Once the base destructor runs, virtual calls no longer reach this class's overrides, so the
// model is detached here.
TTicketSelFrame::~TTicketSelFrame() { DetachModel(); }

TEventDataset* TTicketSelFrame::eventData() const
{
    TProgramState* state = State();
    return state ? state->EventData() : nullptr;
}

void TTicketSelFrame::createFrameActions()
{
    // For commands that need neither an event nor a selection to be enabled.
    auto always = [](QAction* a) { a->setEnabled(true); };
    FCommands.Add({QStringLiteral("FINDGUEST"),
                   [this](QAction*) {
                       ShowFindBar();
                       UpdateFindState();
                   },
                   [this](QAction* a) {
                       TEventDataset* ev = eventData();
                       a->setEnabled(ev && ev->PersonCount() > 0);
                   }});
    // The find dialog, also with the platform's find key in the tree.
    QAction* findDialog = FCommands.Add({QStringLiteral("FIND_GUEST"),
                                         [this](QAction*) {
                                             // White, as the ticket window is.
                                             ShowFindDialog(0x00FFFFFF);
                                         },
                                         [this](QAction* a) {
                                             TEventDataset* ev = eventData();
                                             a->setEnabled(ev && ev->PersonCount() > 0);
                                         }});
    findDialog->setShortcut(QKeySequence::Find);
    findDialog->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // With this shortcut context the key works for the widget that holds the action and for its
    // children, so the action must be added to the frame.
    addAction(findDialog);
    // Both tests are needed: a selected group with one visible member also counts 1, but has no
    // selected guest.
    FCommands.Add({QStringLiteral("MODIFYGUEST"), [this](QAction*) { ModifyGuest(); },
                   [this](QAction* a) { a->setEnabled(SelCount() == 1 && SelectedGuest()); }});
    // The button carries the caption and icon of the current filter; pressing it applies that
    // filter again, for example after guests were edited.
    FCommands.Add({QStringLiteral("PERSONLIST_SHOWFILTER"), [this](QAction*) { ApplyListFilter(); },
                   [this](QAction* a) {
                       a->setEnabled(true);
                       const QString id = FCurrentFilter ? FCurrentFilter->FilterID() : QStringLiteral("FILTER_NONE");
                       a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), id, id));
                       if (FCurrentFilter && FCurrentFilter->Action())
                           a->setIcon(FCurrentFilter->Action()->icon());
                   }});
    // Qt has already toggled the action when this runs, so isChecked tells the mode the user
    // wants, not the old one.
    FCommands.Add({QStringLiteral("SHOWGROUPTREE"),
                   [this](QAction* a) { SetViewMode(a->isChecked() ? tvmShowGroups : tvmHideGroups); },
                   [this](QAction* a) {
                       a->setEnabled(true);
                       a->setChecked(FTreeViewMode == tvmShowGroups);
                   },
                   true});
    FCommands.Add({QStringLiteral("CHECKSELECTED"), [this](QAction*) { CheckSelected(true); },
                   [this](QAction* a) { a->setEnabled(SelCount() > 0); }});
    FCommands.Add({QStringLiteral("UNCHECKSELECTED"), [this](QAction*) { CheckSelected(false); },
                   [this](QAction* a) { a->setEnabled(SelCount() > 0); }});
    FCommands.Add({QStringLiteral("SELECT_ALL_UNPRINTED"), [this](QAction*) { SelectAllUnprinted(); }, always});
    FCommands.Add({QStringLiteral("RESET_TICKETING_DATA"), [this](QAction*) { ResetTicketingData(); },
                   [this](QAction* a) { a->setEnabled(SelCount() > 0); }});
    FCommands.Add({QStringLiteral("TREE_EXPANDALL"), [this](QAction*) { Tree()->expandAll(); },
                   [this](QAction* a) { a->setEnabled(FTreeViewMode == tvmShowGroups); }});
    FCommands.Add({QStringLiteral("TREE_COLLAPSEALL"), [this](QAction*) { Tree()->collapseAll(); },
                   [this](QAction* a) { a->setEnabled(FTreeViewMode == tvmShowGroups); }});
}

void TTicketSelFrame::FindDialogNext()
{
    const QString text = FindDialog()->FindText().trimmed();
    if (text.isEmpty())
        return;
    // The dialog's direction and case choice go along with the text; a beep tells that no further
    // guest was found.
    if (!SelectGuestByName(text, FindDialog()->Down() ? sdBelow : sdAbove, FindDialog()->MatchCase(), true))
        QApplication::beep();
}

void TTicketSelFrame::AddAction(QAction* action) { AdoptGuestFilterAction(action, FFilters); }

void TTicketSelFrame::PERSONLIST_FILTERExecute(QAction* sender) { SetCurrentFilter(FilterOfAction(sender, FFilters)); }

void TTicketSelFrame::PERSONLIST_FILTERUpdate(QAction* sender) { UpdateFilterAction(sender, FCurrentFilter); }

// Takes nullptr for no filter. Changing the filter hides or shows rows but leaves the match kinds
// and ticks alone, so a ticked guest stays ticked while hidden.
void TTicketSelFrame::SetCurrentFilter(TOV_Filter* filter)
{
    FCurrentFilter = filter;
    ApplyListFilter();
}

void TTicketSelFrame::ApplyListFilter()
{
    applyVisibility();
    SelectionChanged();
}

void TTicketSelFrame::ModifyGuest()
{
    TOV_Guest* guest = SelCount() == 1 ? SelectedGuest() : nullptr;
    if (!guest)
        return;
    // The guest may go while its form is open.
    const TRef<TOV_Guest> shown = guest;
    ShowModalGuestForm(State(), guest, this);
    // The node is looked up only now, because a guest list notice during the dialog may have
    // rebuilt the tree and replaced the nodes.
    if (TTreeNode* n = NodeOfGuest(shown.get()))
        Model()->NodeChanged(n);
}

void TTicketSelFrame::LoadColumnSettings()
{
    // Starts from the configured columns and then forces the three fixed ones to the front. A
    // configuration of TABLEID, NAME2 ends as NAME2, TICKET_NUMBER, TICKET_PRINTCOUNT, TABLEID.
    ReadColumnConfig();
    // The name, the ticket number and the print count always show, first.
    const QStringList first = {QStringLiteral("NAME2"), QStringLiteral("TICKET_NUMBER"),
                               QStringLiteral("TICKET_PRINTCOUNT")};
    // The columns are copied out as text because ClearFields empties the list below. `types` runs
    // parallel to `specs`, so each insertion or removal must be done on both.
    QStringList specs;
    QList<TOVDatatype> types;
    for (int i = 0; i < ColumnFields()->Count(); ++i) {
        TFieldItem* f = ColumnFields()->ItemAt(i);
        specs << f->toString();
        types << f->Datatype();
    }
    // Backwards, since each column is put in front of the earlier ones: the last one prepended,
    // NAME2, ends up first.
    for (int k = first.size() - 1; k >= 0; --k) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < specs.size(); ++i)
            if (specs[i].section(u':', 0, 0).compare(first[k], Qt::CaseInsensitive) == 0)
                at = i;
        TFieldItem probe;
        TOVDatatype type = ovUndefined;
        // A fixed column missing from the configuration is made with width 100; its type stays
        // undefined until the list is refilled.
        if (at < 0) {
            probe.SetFieldID(first[k]);
            probe.SetWidth(100);
        } else {
            // The text is parsed back to keep the user's width and enabled flag for the column;
            // only its place and visibility are forced.
            TFieldItems parsed;
            parsed.AddFields(specs[at]);
            if (TFieldItem* p = parsed.ItemAt(0)) {
                probe.SetFieldID(p->FieldID());
                probe.SetWidth(p->Width());
                probe.SetEnabled(p->Enabled());
            }
            type = types[at];
            specs.removeAt(at);
            types.removeAt(at);
        }
        probe.SetVisible(true);
        specs.prepend(probe.toString());
        types.prepend(type);
    }
    ColumnFields()->ClearFields();
    // A known type is put back on the new field; an undefined one is looked up by field ID.
    for (qsizetype i = 0; i < specs.size(); ++i)
        if (TFieldItem* f = ColumnFields()->addField(specs[i]))
            f->SetDatatype(types[i] != ovUndefined ? types[i]
                                                   : GuestFieldType(QStringLiteral("GUESTDATA"), f->FieldID()));
}

void TTicketSelFrame::CreateColumns()
{
    // The columns come before the rows, since the cells are answered through the column fields.
    BuildHeaderColumns(200);
    buildTree();
}

// ---- Building -----------------------------------------------------------------------------------

void TTicketSelFrame::buildTree()
{
    TEventDataset* ev = eventData();
    Model()->BeginFill();
    if (ev) {
        // The indexes are renewed before the nodes are made; NodeSortKey uses a guest's index as
        // the event's order when no column is sorted.
        ev->GroupList()->ReIndex();
        ev->GuestList()->ReIndex();
        // Groups come first with their members below them. An empty group gets a node too, which
        // applyVisibility then hides.
        if (FTreeViewMode == tvmShowGroups) {
            TGroupList* groups = ev->GroupList();
            for (int i = 0; i < groups->count(); ++i) {
                TOV_GuestGroup* g = groups->GroupAt(i);
                TTreeNode* gn = Model()->AddNode(nullptr, g);
                for (int m = 0; m < g->GuestCount(); ++m)
                    Model()->AddNode(gn, g->MemberAt(m));
            }
        }
        // The flat view takes each guest at the top level; the group view adds here just those
        // without a group, as the others already stand under theirs.
        TPersonList* persons = ev->GuestList();
        for (int i = 0; i < persons->count(); ++i)
            if (TOV_Guest* guest = persons->GuestAt(i); FTreeViewMode == tvmHideGroups || !guest->Group())
                Model()->AddNode(nullptr, guest);
    }
    Model()->EndFill();
    Tree()->expandAll();
    // New nodes know nothing of the search, so their hidden flags are set from the marks still in
    // FMatchKinds.
    applyVisibility();
}

void TTicketSelFrame::SetViewMode(TTreeViewMode mode)
{
    // The mode must be set before buildTree reads it. The search is then run again, which also
    // refreshes the status bar.
    FTreeViewMode = mode;
    buildTree();
    UpdateSelection();
}

// ---- Matching -----------------------------------------------------------------------------------

void TTicketSelFrame::SetESelString(const QString& selection)
{
    // The same text again does nothing; UpdateSelection is the way to repeat a search after the
    // guests have changed.
    if (selection == FSelString)
        return;
    // Marking goes before sorting, because the sort keys begin with the match kind.
    markMatches(selection);
    // A search sorts by name within the match kinds. Clearing it clicks the sorted header until no
    // column is sorted, which relies on the header's click cycle passing through that state.
    if (!selection.isEmpty())
        sortByFirstColumn();
    else if (SortColumn() >= 0) {
        // The search gone: back to the event's order.
        while (SortColumn() >= 0)
            HeaderClick(SortColumn());
    }
    FSelString = selection;
}

void TTicketSelFrame::UpdateSelection() { markMatches(FSelString); }

void TTicketSelFrame::markMatches(const QString& selection)
{
    TEventDataset* ev = eventData();
    QList<TOV_Guest*> guests;
    if (ev) {
        QString group, name;
        SplitTicketSelection(selection, group, name);
        // Without an event the list stays empty, and FillResultTree then just clears the old
        // marks.
        ev->GuestList()->SelectGuestsByName(group, name, guests);
    }
    FillResultTree(guests);
}

void TTicketSelFrame::sortByFirstColumn()
{
    // The order is already set, but the match kinds in the keys have changed, so the rows are
    // sorted anew without touching the header.
    if (SortColumn() == 0 && SortDirection() == Qt::AscendingOrder) {
        SortTree();
        return;
    }
    // Goes through the header's own click handling until the first column sorts ascending; the
    // loop ends only because clicks cycle through the directions.
    while (SortColumn() != 0 || SortDirection() != Qt::AscendingOrder)
        HeaderClick(0);
}

void TTicketSelFrame::FillResultTree(const QList<TOV_Guest*>& guests)
{
    // Kinds are rebuilt from nothing for each search and stored under the guest's key, not in the
    // nodes, so they don't depend on how the tree is built.
    FMatchKinds.clear();
    TEventDataset* ev = eventData();
    if (ev) {
        TPersonList* persons = ev->GuestList();
        // Who names a guest as escort.
        for (int i = 0; i < persons->count(); ++i) {
            // A guest knows whom it names as escort but not who names it. This pass collects that
            // reverse direction in temporary lists, so that the matches below can be followed both
            // ways.
            TOV_Guest* g = persons->GuestAt(i);
            if (TOV_Guest* e = g->Escort())
                e->AddTmpEscort(g);
            for (int k = 0; k < g->EscortLinkCount(); ++k)
                if (TOV_Guest* e = g->GetEscortLinkAt(k)->LinkedGuest())
                    e->AddTmpEscort(g);
        }
        auto escort = [this](TOV_Guest* g) {
            if (!g)
                return;
            // An escort mark replaces none or a group member mark, but never a direct match, so
            // the outcome doesn't depend on the order of the matches.
            const int kind = MatchKind(g);
            if (kind == mkNone || kind == mkGroupMember)
                FMatchKinds.insert(g->Key(), mkEscort);
        };
        for (TOV_Guest* m : guests) {
            // Overwrites a weaker mark left by an earlier match: a guest first marked as someone's
            // escort becomes direct when its own turn comes.
            FMatchKinds.insert(m->Key(), mkDirect);
            escort(m->Escort());
            for (int k = 0; k < m->EscortLinkCount(); ++k)
                escort(m->GetEscortLinkAt(k)->LinkedGuest());
            // Fellow members get the weakest mark, and just those without one, so escorts and
            // direct matches keep theirs.
            if (TOV_GuestGroup* group = m->Group())
                for (int k = 0; k < group->GuestCount(); ++k)
                    if (TOV_Guest* member = group->MemberAt(k); !FMatchKinds.contains(member->Key()))
                        FMatchKinds.insert(member->Key(), mkGroupMember);
            for (TOV_Guest* e : m->TmpEscortList())
                escort(e);
        }
        // The reverse lists serve this one search; left filled, they would carry old escorts into
        // the next.
        for (int i = 0; i < persons->count(); ++i)
            persons->GuestAt(i)->ClearTmpEscortlist();
    }
    applyVisibility();
    SelectionChanged();
    Tree()->viewport()->update();
}

void TTicketSelFrame::setNodeHidden(TTreeNode* node, bool hidden)
{
    // Ticks, counts and NodeShown read this flag rather than asking the view, so rows must be
    // hidden through this method to keep both in step.
    node->hidden = hidden;
    const QModelIndex parent = Model()->IndexOf(node->parent);
    if (Tree()->isRowHidden(node->row, parent) != hidden)
        Tree()->setRowHidden(node->row, parent, hidden);
}

bool TTicketSelFrame::guestShown(TOV_Guest* guest) const
{
    // A guest shows when the search marked it and the filter takes it.
    if (!guest || MatchKind(guest) == mkNone)
        return false;
    // The filter can only narrow the search result; it doesn't bring back a guest that the search
    // left unmarked.
    return !FCurrentFilter || FCurrentFilter->EvaluateFilter(guest->GuestData(), guest);
}

void TTicketSelFrame::applyVisibility()
{
    for (const auto& top : Model()->Root()->children) {
        if (TOV_Guest* g = GuestOf(top.get())) {
            setNodeHidden(top.get(), !guestShown(g));
            continue;
        }
        // A group shows as long as one member does. The loop must not stop at the first shown
        // member, since each child's own hidden flag has to be set.
        bool any = false;
        for (const auto& child : top->children) {
            const bool hidden = !guestShown(GuestOf(child.get()));
            setNodeHidden(child.get(), hidden);
            any = any || !hidden;
        }
        setNodeHidden(top.get(), !any);
        // A group's caption runs across the columns.
        if (!Tree()->isFirstColumnSpanned(top->row, {}))
            Tree()->setFirstColumnSpanned(top->row, {}, true);
    }
}

bool TTicketSelFrame::NodeShown(const TTreeNode* node) const
{
    // A child can have a clear flag of its own and still be invisible below a hidden group, so the
    // parent is checked as well.
    return node && !node->hidden && !(node->parent && node->parent->hidden);
}

// ---- Ticks --------------------------------------------------------------------------------------

Qt::CheckState TTicketSelFrame::NodeCheckState(TTreeNode* node) const
{
    // The guest's print selection is the tick itself, so there is no second state to keep in line.
    if (TOV_Guest* g = GuestOf(node))
        return g->IsSelectedForPrinting() ? Qt::Checked : Qt::Unchecked;
    // Hidden members don't count: with three visible members, two of them ticked, the box is
    // partly ticked whatever the hidden ones hold.
    int ticked = 0, unticked = 0;
    for (const auto& child : node->children) {
        if (child->hidden)
            continue;
        TOV_Guest* g = GuestOf(child.get());
        (g && g->IsSelectedForPrinting() ? ticked : unticked)++;
    }
    return Combined(ticked, unticked);
}

void TTicketSelFrame::derivedCheck(TOV_Guest* guest, bool ticked)
{
    if (!guest)
        return;
    if (ticked && guest->TicketHasBeenPrinted() && !guest->IsSelectedForPrinting())
        return; // a printed ticket is not selected again this way
    // Calls the guest only on a real change. With the test above, following an escort or ticking
    // in bulk doesn't try to select an already printed ticket.
    if (ticked != guest->IsSelectedForPrinting())
        guest->SelectForPrinting(ticked);
}

void TTicketSelFrame::UserCheck(TTreeNode* node, bool ticked)
{
    if (TOV_Guest* guest = GuestOf(node)) {
        const int kind = MatchKind(guest);
        // A guest outside the search result can't be ticked, even if an event reaches its row.
        if (kind == mkNone)
            return;
        // Selecting a printed ticket asks first; No leaves it unticked.
        guest->SelectForPrinting(ticked);
        // Read back rather than taken from `ticked`, because the user may have refused; the
        // escorts follow what the guest really became.
        const bool now = guest->IsSelectedForPrinting();
        if (kind == mkDirect && FAutoSelectEscort) {
            // Two guests are linked when either has the other as its escort, or when an escort
            // link of `other` leads to `guest`. The guest itself is left out, having been handled
            // above.
            auto linked = [guest](TOV_Guest* other) {
                if (other == guest)
                    return false;
                if (guest->Escort() == other || other->Escort() == guest)
                    return true;
                for (int k = 0; k < other->EscortLinkCount(); ++k)
                    if (other->GetEscortLinkAt(k)->LinkedGuest() == guest)
                        return true;
                return false;
            };
            // The search mark is tested here, not the row's visibility, so a linked guest hidden
            // by the filter follows along too.
            for (TTreeNode* n : Model()->AllNodes())
                if (TOV_Guest* other = GuestOf(n); other && MatchKind(other) != mkNone && linked(other))
                    derivedCheck(other, now);
        }
    } else if (GroupOf(node)) {
        // Decides afresh between ticking and unticking, without using the requested state.
        // Printed, unticked members are not selectable, as derivedCheck would refuse them and the
        // box could never reach the untick step.
        int ticked = 0, selectable = 0;
        for (const auto& child : node->children) {
            TOV_Guest* g = GuestOf(child.get());
            if (child->hidden || !g)
                continue;
            if (g->IsSelectedForPrinting())
                ++ticked;
            if (!g->TicketHasBeenPrinted() || g->IsSelectedForPrinting())
                ++selectable;
        }
        // Four visible members, one printed and unticked, two ticked, one open: 2 of 3, so the
        // click ticks. The next finds 3 of 3 and unticks.
        const bool tick = ticked != selectable;
        for (const auto& child : node->children)
            if (!child->hidden)
                derivedCheck(GuestOf(child.get()), tick);
    }
    MarkEventModified(OpenEvent());
    SelectionChanged();
    Tree()->viewport()->update();
}

void TTicketSelFrame::CheckSelected(bool ticked)
{
    // A selected group stands for its visible members. A member selected together with its group
    // is no problem, since the second call finds the state already set.
    for (TTreeNode* n : SelectedNodes()) {
        if (TOV_Guest* g = GuestOf(n))
            derivedCheck(g, ticked);
        else
            for (const auto& child : n->children)
                if (!child->hidden)
                    derivedCheck(GuestOf(child.get()), ticked);
    }
    SelectionChanged();
    Tree()->viewport()->update();
}

void TTicketSelFrame::SelectAllUnprinted()
{
    if (AskYesNo(QStringLiteral("SEL_UNPRINTED_TICKETS"), {}, 1) == ov::mrYes) {
        // Goes through the nodes without regard to search or filter, so guests whose rows are
        // hidden are selected as well. A print count of exactly 0 is required.
        for (TTreeNode* n : Model()->AllNodes())
            if (TOV_Guest* g = GuestOf(n); g && g->TicketPrintCount() == 0 && !g->IsSelectedForPrinting())
                g->SelectForPrinting(true);
    }
    Tree()->viewport()->update();
    SelectionChanged();
}

void TTicketSelFrame::ResetTicketingData()
{
    TEventDataset* ev = eventData();
    if (!ev || AskYesNo(QStringLiteral("RESET_TICKETINGDATA"), {}, 1) != ov::mrYes)
        return;
    // Remembers the guests already reset, so one selected both by itself and through its group is
    // reset once.
    std::set<TOV_Guest*> done;
    for (TTreeNode* n : SelectedNodes()) {
        QList<TOV_Guest*> guests;
        // Unlike the bulk ticking, a selected group here takes its hidden members along.
        if (TOV_Guest* g = GuestOf(n))
            guests << g;
        else
            for (const auto& child : n->children)
                guests << GuestOf(child.get());
        for (TOV_Guest* g : guests)
            if (g && done.insert(g).second)
                g->ResetTicketingData();
    }
    const int n = ev->ResetTicketNumber();
    MarkEventModified(OpenEvent());
    ShowInfoMessage(QStringLiteral("TICKETINGDATA_RESET"), {n + 1});
    Tree()->viewport()->update();
    SelectionChanged();
}

QList<TOV_Guest*> TTicketSelFrame::GetTicketGuests() const
{
    // Keeps the tree's order. The search mark must be there, but the filter isn't asked, so a
    // ticked guest hidden by it is still returned.
    QList<TOV_Guest*> out;
    for (TTreeNode* n : Model()->AllNodes())
        if (TOV_Guest* g = GuestOf(n); g && MatchKind(g) != mkNone && g->IsSelectedForPrinting() && !out.contains(g))
            out << g;
    return out;
}

void TTicketSelFrame::ShowOnlyTicketGuests()
{
    // Uses the same test as GetTicketGuests in place of the filter. The view stays like this until
    // applyVisibility next sets the hidden flags again.
    for (const auto& top : Model()->Root()->children) {
        if (TOV_Guest* g = GuestOf(top.get())) {
            setNodeHidden(top.get(), MatchKind(g) == mkNone || !g->IsSelectedForPrinting());
            continue;
        }
        bool any = false;
        for (const auto& child : top->children) {
            TOV_Guest* g = GuestOf(child.get());
            const bool shown = g && MatchKind(g) != mkNone && g->IsSelectedForPrinting();
            setNodeHidden(child.get(), !shown);
            any = any || shown;
        }
        setNodeHidden(top.get(), !any);
    }
    Tree()->viewport()->update();
}

void TTicketSelFrame::UncheckAllPrinted()
{
    // Ticks show the guests' selection, which a printed ticket has lost:
    // only the picture changes.
    Tree()->viewport()->update();
    SelectionChanged();
}

int TTicketSelFrame::TicketSelCount() const
{
    TEventDataset* ev = eventData();
    if (!ev)
        return 0;
    int n = 0;
    // Counts over the event's guest list, not the rows, so the number can be higher than that of
    // GetTicketGuests while a search is active.
    for (int i = 0; i < ev->GuestList()->count(); ++i)
        if (ev->GuestList()->GuestAt(i)->IsSelectedForPrinting())
            ++n;
    return n;
}

int TTicketSelFrame::SelCount() const
{
    // Counts guests, not rows: a selected group adds its visible members and nothing for itself.
    int n = 0;
    for (TTreeNode* node : SelectedNodes()) {
        if (GroupOf(node)) {
            for (const auto& child : node->children)
                if (!child->hidden)
                    ++n;
        } else {
            ++n;
        }
    }
    return n;
}

int TTicketSelFrame::TicketStateIndex(const TOV_Guest* guest) const
{
    // Index 8 has no picture, so an unmarked guest shows without a ticket in front.
    if (!guest || MatchKind(guest) == mkNone)
        return 8;
    // The leading colons are needed: inside the class the method of the same name hides the free
    // function.
    return ::TicketStateIndex(guest->IsSelectedForPrinting(), guest->TicketPrintCount());
}

int TTicketSelFrame::MatchKind(const TOV_Guest* guest) const
{
    // A guest missing from the map reads as mkNone, so the map needs no entries for unmatched
    // guests.
    return guest ? FMatchKinds.value(guest->Key(), mkNone) : mkNone;
}

// Gives nullptr when nothing is selected or when the first selected node is a group.
TOV_Guest* TTicketSelFrame::SelectedGuest() const { return GuestOf(FirstSelectedNode()); }

TTreeNode* TTicketSelFrame::NodeOfGuest(TOV_Guest* guest) const { return Model()->NodeOfGuest(guest); }

QString TTicketSelFrame::StatusText() const
{
    return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("TXT_TICKETS_SELECTED"),
                            QStringLiteral("%d tickets selected for printing."), {TicketSelCount()});
}

void TTicketSelFrame::updateStatusBar() { StatusBar1->setText(StatusText()); }

void TTicketSelFrame::SelectionChanged()
{
    // The status text holds the number of ticked tickets, so this is also called after ticks
    // change, not just after the selection does.
    updateStatusBar();
    UpdateFindState();
}

// Groups and hidden rows give nullptr, which keeps the find functions on guests the user can see.
TOV_Guest* TTicketSelFrame::SearchCandidate(TTreeNode* node) const { return NodeShown(node) ? GuestOf(node) : nullptr; }

// ---- What the view shows ------------------------------------------------------------------------

QVariant TTicketSelFrame::NodeData(TTreeNode* node, int column, int role) const
{
    // A group row spans the columns, so its caption and box come from column 0 alone; the font,
    // height and colour are given for each column.
    if (TOV_GuestGroup* group = GroupOf(node)) {
        switch (role) {
        case Qt::DisplayRole:
            if (column != 0)
                return {};
            return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("GROUP_ADDINFOMASK"),
                                    QStringLiteral("Group '%s' (%d Members)"),
                                    {group->GroupName(), group->GuestCount()});
        case Qt::CheckStateRole: return column == 0 ? QVariant(NodeCheckState(node)) : QVariant();
        case Qt::FontRole: {
            QFont f = Tree()->font();
            f.setPointSize(11);
            f.setBold(true);
            return f;
        }
        case Qt::SizeHintRole: return QSize(-1, 32);
        case Qt::BackgroundRole: return ov::ColorToQColor(group->GroupColor());
        default: return {};
        }
    }
    TOV_Guest* guest = GuestOf(node);
    if (!guest)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        TFieldItem* f = ColumnField(column);
        if (!f)
            return {};
        QString value = guest->GetFieldValue(f->FieldID());
        // The stored value serves as the key of a translated text and is shown itself when there
        // is none. A backslash followed by n in the text becomes a real line break.
        if (f->Datatype() == ovStringTranslate)
            value = LocalizedText(QStringLiteral("DATA_TEXT"), value, value)
                        .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        else if (f->Datatype() == ovBoolean)
            value = StrToBoolDefault(value, false) ? QStringLiteral("\u2714") : QString();
        return value;
    }
    case Qt::CheckStateRole: return column == 0 ? QVariant(NodeCheckState(node)) : QVariant();
    case Qt::FontRole: {
        QFont f = Tree()->font();
        const int kind = MatchKind(guest);
        // The name's font tells the match kind: direct matches are larger and bold, escorts
        // italic, group members plain.
        if (column == 0) {
            f.setPointSize(kind == mkDirect ? 12 : 11);
            f.setBold(kind == mkDirect);
            f.setItalic(kind == mkEscort);
        } else {
            f.setPointSize(10);
        }
        return f;
    }
    case Qt::TextAlignmentRole: {
        TFieldItem* f = ColumnField(column);
        if (f && f->Datatype() == ovBoolean)
            return int(Qt::AlignCenter);
        if (f && f->Datatype() == ovInteger)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    case Qt::SizeHintRole: return QSize(-1, 26);
    case Qt::BackgroundRole:
        if (TOV_GuestGroup* g = guest->Group())
            return ov::ColorToQColor(g->GroupEntryColor());
        return {};
    // The bare index, for callers that want the number; the decoration below turns the same index
    // into a picture.
    case StateImageRole: return column == 0 ? QVariant(TicketStateIndex(guest)) : QVariant();
    case Qt::DecorationRole: {
        if (column != 0)
            return {};
        // The ticket's state in front of the guest's picture.
        TRoleConfig* roles = ProgramRoleConfig();
        const QImage role = roles ? roles->SmallRoleImages()->GetImage(guest->ImageIndex()) : QImage();
        // An unmarked guest has an empty state picture, so the role image comes back unchanged.
        // With neither picture the cell gets no decoration at all.
        const QPixmap shown = WithStatePicture(TicketStatePicture(TicketStateIndex(guest)), QPixmap::fromImage(role));
        return shown.isNull() ? QVariant() : QVariant(shown);
    }
    case Qt::ToolTipRole:
        // The ticket ID is offered once the ticket has been printed at least once.
        if (column == 0 && guest->TicketPrintCount() > 0)
            return guest->GetFieldValue(QStringLiteral("TICKET_ID"));
        return {};
    default: return {};
    }
}

TSortKey TTicketSelFrame::NodeSortKey(TTreeNode* node, int column) const
{
    TSortKey key;
    if (TOV_Guest* guest = GuestOf(node)) {
        TFieldItem* f = column >= 0 ? ColumnField(column) : nullptr;
        // No sorted column, or one without a field, falls back to the event's order through the
        // index that buildTree renewed.
        if (!f) {
            key.numeric = true;
            key.number = guest->Index();
            return key;
        }
        // Direct matches first, then escorts, then group members.
        key.text = QString::number(MatchKind(guest)) + guest->GetFieldValue(f->FieldID());
    } else if (TOV_GuestGroup* group = GroupOf(node)) {
        // Without a sorted column the groups go by their row, with column 0 by name. Other columns
        // leave the key empty, so they don't tell one group from another.
        if (column < 0) {
            key.numeric = true;
            key.number = node->row;
        } else if (column == 0) {
            key.text = QStringLiteral("_") + group->GroupName();
        }
    }
    return key;
}

void RegisterTicketSelTree(std::function<TOV_FilterSet*()> filters, std::function<TOVMainForm*()> mainWindow)
{
    // Both functions are called when a frame is made, not at registration, so the filters and the
    // main window may come into being later. An empty function counts as nullptr.
    RegisterTicketSelFactory([filters, mainWindow](TProgramState* state, QWidget* parent) -> TTicketSelControl* {
        return new TTicketSelFrame(state, filters ? filters() : nullptr, parent, mainWindow ? mainWindow() : nullptr);
    });
}
