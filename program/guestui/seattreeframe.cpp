/*
 * Shows the tables of an event's rooms as a tree with their seats below them, and lets the user
 * filter, search, unseat guests and drag them from seat to seat. The rows hold pointers to the
 * room objects, and the cells are read from these objects when the view asks, so many changes need
 * only a repaint. Notices from the event drive the rest: removals take rows out before the objects
 * go, and a changed seat list goes through syncWithRooms, which patches the rows or leaves a full
 * FillSeatTree to its caller. After a fill or a sync the order is sort, then filter, then status
 * bar. FTableCount and FSeatCount must follow each change of rows. TSeatTreeWindow wraps the frame
 * in a dockable window.
 */
#include "guestui/seattreeframe.h"

#include "controls/mainform.h"
#include "controls/ovdialogs.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/seating.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "guestui/guestuimenus.h"
#include "platform/colour.h"
#include "rooms/dragobjects.h"
#include "rooms/guest.h"
#include "rooms/guestnotifier.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/seat.h"
#include "rooms/table.h"

#include <QAction>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kDefaultColumns = QStringLiteral(
    "NAME:1:200,EVENTROLE:1:100,CITY:1:100,COUNTRY:1:100,PHONE:1:100,EMAIL:1:100,SURNAME:1:100,FIRSTNAME:1:100,"
    "GROUPID:1:100");

// A row stands for a seat or for a table. This and TableOf give nullptr for the other kind and for
// no row, and the code below tells the kinds apart by that.
TOV_Seat* SeatOf(const TTreeNode* n) { return n ? n->Seat() : nullptr; }

TOV_Object* TableOf(const TTreeNode* n) { return n ? n->Table() : nullptr; }

bool NodeVisible(const TTreeNode* n) { return n->Visible(); }

void SeatsOfTable(TOV_Object* table, QList<TOV_Seat*>& seats)
{
    // A plain table is read through its own seat list; any other object that counts as a table,
    // such as a group, collects its seats itself. Both ways append to `seats`.
    if (auto* t = dynamic_cast<TOV_Table*>(table)) {
        for (int i = 0; i < t->SeatListCount(); ++i)
            seats << t->SeatAt(i);
        return;
    }
    table->GetSeats(seats);
}

// The tables of the event's rooms in order, with their seats.
std::vector<std::pair<TOV_Object*, QList<TOV_Seat*>>> TablesOfEvent(TEventDataset* ev)
{
    std::vector<std::pair<TOV_Object*, QList<TOV_Seat*>>> out;
    // Without an event the loop does not run and the result is empty, which the callers treat like
    // an event without tables.
    for (int r = 0; ev && r < ev->RoomList()->Count(); ++r) {
        TOV_Group* room = ev->RoomList()->RoomGroupAt(r);
        if (!room)
            continue;
        QList<TOV_Object*> tables;
        room->GetTables(tables);
        for (TOV_Object* table : tables) {
            // The entry goes in first and its list is filled in place, so a table without seats is
            // kept too.
            out.emplace_back(table, QList<TOV_Seat*>());
            SeatsOfTable(table, out.back().second);
        }
    }
    return out;
}

} // namespace

TSeatTreeviewFrame::TSeatTreeviewFrame(TProgramState* state, TOV_FilterSet* filters, QWidget* parent,
                                       TOVMainForm* mainWindow)
    : TBaseTreeviewFrame(state, parent, mainWindow), FFilters(filters)
{
    FCaptionID = QStringLiteral("SEATTREE");
    FIniSectionPrefix = QStringLiteral("SeatTree");
    FColumnActionPrefix = QStringLiteral("ST1COLUMN");
    FMenuName = FCaptionID;
    FColumnChoiceKey = QStringLiteral("SEATLISTCOLUMNS_CHOICE");
    FDefaultColumns = kDefaultColumns;
    FKeyColumn = QStringLiteral("OBJECTNAME");
    Tree()->setObjectName(QStringLiteral("SeatListTreeView"));
    FSeatImage = QImage(DataFolderPath(QStringLiteral("seatimg.png"), QStringLiteral("system")));
    // Without a program state nothing is connected, and the tree changes only through direct
    // calls.
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        // Rows of tables and seats go before the objects do.
        connect(notices, &TEventNotifier::tableAboutToBeRemoved, this, &TSeatTreeviewFrame::TableRemoving);
        connect(notices, &TEventNotifier::roomObjectAboutToBeRemoved, this, &TSeatTreeviewFrame::ObjectRemoving);
        connect(notices, &TEventNotifier::guestChanged, this, &TSeatTreeviewFrame::guestChanged);
        connect(notices, &TEventNotifier::seatsChanged, this, &TSeatTreeviewFrame::SeatListChanged);
        connect(notices, &TGuestNotifier::seatListChanged, this, &TSeatTreeviewFrame::SeatListChanged);
        connect(notices, &TGuestNotifier::guestListChanged, this, &TSeatTreeviewFrame::GuestListChanged);
        connect(notices, &TGuestNotifier::guestListClearing, this, &TSeatTreeviewFrame::GuestListClearing);
        // Guests changed by a command (seated, unseated, pictures): the rows show them anew.
        connect(notices, &TGuestNotifier::guestsChanged, this, [this] { Tree()->viewport()->update(); });
    }
    // The caption marks its shortcut key with an ampersand, which a placeholder would show as a
    // character: "&Find" becomes "Find".
    FindEdit->setPlaceholderText(QString(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("FINDGUEST"),
                                                       QStringLiteral("FINDGUEST")))
                                     .remove(QLatin1Char('&')));
    createFrameActions();
    if (FFilters)
        FFilters->CreateActions(*this);
    FormCreate();
}

// Runs while this class's members and overrides still exist; the base class is destroyed only
// afterwards.
TSeatTreeviewFrame::~TSeatTreeviewFrame() { DetachModel(); }

void TSeatTreeviewFrame::createFrameActions()
{
    FCommands.Add({QStringLiteral("SEATLIST_SELECTALL"),
                   [this](QAction*) {
                       QItemSelection all;
                       // One range per row, from its first to its last column. Ranges cannot span
                       // different parents, so the rows of several tables cannot be taken as one
                       // block.
                       for (TTreeNode* n : Model()->AllNodes())
                           all.select(Model()->IndexOf(n), Model()->IndexOf(n, Model()->columnCount() - 1));
                       Tree()->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
                   },
                   [](QAction* a) { a->setEnabled(true); }});
    FCommands.Add({QStringLiteral("UNSEATSEATS"), [this](QAction*) { UnseatSelectedSeats(); },
                   // Only while a selected seat, or a seat of a selected table, is taken.
                   [this](QAction* a) {
                       // A table row counts as taken when one of its seats is, including seats the
                       // filter hides, which matches what UnseatSelectedSeats empties.
                       bool taken = false;
                       for (TTreeNode* node : SelectedNodes()) {
                           if (TOV_Seat* seat = SeatOf(node))
                               taken = taken || seat->GetGuest();
                           else if (TableOf(node))
                               for (const auto& c : node->children)
                                   taken = taken || SeatOf(c.get())->GetGuest();
                       }
                       a->setEnabled(taken);
                   }});
    FCommands.Add({QStringLiteral("FINDGUEST"), [this](QAction*) { ShowFindBar(); },
                   [this](QAction* a) {
                       TProgramState* state = State();
                       a->setEnabled(state && state->EventData() && state->EventData()->PersonCount() > 0);
                   }});
    FCommands.Add({QStringLiteral("SEATLIST_SHOWFILTER"), [this](QAction*) { ApplyListFilter(); },
                   [this](QAction* a) {
                       a->setEnabled(true);
                       // The action's caption names the filter in force, or FILTER_NONE when there
                       // is none. The ID is the fallback where no translation exists.
                       const QString id = FCurrentFilter ? FCurrentFilter->FilterID() : QStringLiteral("FILTER_NONE");
                       a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), id, id));
                   }});
    // These names get an entry without a command, and their update keeps them disabled in this
    // frame.
    for (const char* name : {"ADDGROUP", "ADDPERSON", "REMOVEPERSON", "MODIFYSEAT", "SHOWGROUPTREE", "MODIFYGROUP",
                             "REMOVEGROUP", "SEATLIST_COLUMNS"})
        FCommands.Add({QString::fromLatin1(name), {}, [](QAction* a) { a->setEnabled(false); }});
}

// Takes over the action. One that is no filter action, names an unknown filter or belongs to
// another kind of list is deleted here, so the caller must not use the pointer afterwards.
void TSeatTreeviewFrame::AddAction(QAction* action)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(action);
    TOV_Filter* f = fa && FFilters ? FFilters->GetFilter(fa->FilterID()) : nullptr;
    if (!f || f->FilterType().compare(QLatin1String("SEATLIST_FILTER"), Qt::CaseInsensitive) != 0) {
        delete action;
        return;
    }
    const QString name = action->objectName();
    action->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
    // The update is left to the action itself, which carries the ID of its filter.
    FCommands.Adopt(action, [fa](QAction*) { fa->Update(); });
}

void TSeatTreeviewFrame::SEATLIST_FILTERExecute(QAction* sender)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(sender);
    // An unknown filter ends up as nullptr, which shows all seats again.
    SetCurrentFilter(fa && FFilters ? FFilters->GetFilter(fa->FilterID()) : nullptr);
}

void TSeatTreeviewFrame::SEATLIST_FILTERUpdate(QAction* sender)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(sender);
    sender->setEnabled(true);
    // Compared by ID and without regard to case, not by pointer; with no filter set, no filter
    // action is checked.
    sender->setChecked(fa && FCurrentFilter &&
                       FCurrentFilter->FilterID().compare(fa->FilterID(), Qt::CaseInsensitive) == 0);
}

void TSeatTreeviewFrame::SetCurrentFilter(TOV_Filter* filter)
{
    // The frame keeps a plain pointer, so the filter must outlive its use here. Null means no
    // filter.
    FCurrentFilter = filter;
    ApplyListFilter();
}

void TSeatTreeviewFrame::CreateColumns()
{
    // The header comes first, as the cells and sort keys look up their field by column.
    BuildHeaderColumns(200);
    FillSeatTree();
}

// ---- Filling ------------------------------------------------------------------------------------

void TSeatTreeviewFrame::FillSeatTree()
{
    TProgramState* program = State();
    TEventDataset* ev = program ? program->EventData() : nullptr;
    // Taken before the rows are dropped; RestoreViewState can put it back only once the new rows
    // exist, after EndFill.
    const TViewState state = SaveViewState();
    Model()->BeginFill();
    FTableCount = 0;
    FSeatCount = 0;
    for (const auto& [table, seats] : TablesOfEvent(ev)) {
        TTreeNode* tn = Model()->AddNode(nullptr, TTableRef{table});
        ++FTableCount;
        for (TOV_Seat* seat : seats)
            Model()->AddNode(tn, seat);
        FSeatCount += static_cast<int>(seats.size());
    }
    Model()->EndFill();
    RestoreViewState(state);
    if (AutoSort() && SortColumn() >= 0)
        SortTree();
    // Comes after sorting because rows are hidden in the view by their number, and sorting changes
    // the numbers. It also updates the status bar with the new counts.
    ApplyListFilter();
}

namespace {

bool SameSeats(const TTreeNode* table, const QList<TOV_Seat*>& seats)
{
    // Compares the seats as sets, since a sorted tree may show them in another order: rows C, A, B
    // match the room's A, B, C. With equal sizes, finding each seat of the room among the rows is
    // enough.
    if (table->children.size() != static_cast<size_t>(seats.size()))
        return false;
    QSet<const TOV_Seat*> shown;
    for (const auto& c : table->children)
        shown.insert(c->Seat());
    for (const TOV_Seat* s : seats)
        if (!shown.contains(s))
            return false;
    return true;
}

} // namespace

// Brings the rows in line with the rooms by replacing only the tables that differ, so that the
// others keep their selection and expansion. Returns false, before touching a row, when the caller
// is to fill the tree anew.
bool TSeatTreeviewFrame::syncWithRooms()
{
    TProgramState* state = State();
    const auto tables = TablesOfEvent(state ? state->EventData() : nullptr);
    // Nothing on both sides is already in line. If only one side is empty, all rows come or go and
    // a full fill is simpler.
    if (tables.empty() || Model()->NodeCount() == 0)
        return tables.empty() && Model()->NodeCount() == 0;
    QSet<const TOV_Object*> present;
    std::vector<size_t> changed;
    for (size_t i = 0; i < tables.size(); ++i) {
        present.insert(tables[i].first);
        const TTreeNode* n = Model()->NodeOfTable(tables[i].first);
        if (!n || !SameSeats(n, tables[i].second))
            changed.push_back(i);
    }
    // Collected first and removed later, as removing a row changes the list of children being
    // walked here.
    std::vector<TTreeNode*> gone;
    for (const auto& t : Model()->Root()->children)
        if (!present.contains(t->Table()))
            gone.push_back(t.get());
    const size_t changes = changed.size() + gone.size();
    // Many single changes cost more than a refill. Up to 16 are made one by one; above that they
    // may be at most an eighth of the tables. With 20 changes, 100 tables are refilled (160 >
    // 100), while 200 tables are patched (160 <= 200).
    if (changes > 16 && changes * 8 > tables.size())
        return false;
    for (TTreeNode* n : gone)
        Model()->RemoveNode(n);
    for (size_t i : changed) {
        // A table with other seats, or a new one: its row anew, in the
        // place of the old one or at the end.
        TTreeNode* old = Model()->NodeOfTable(tables[i].first);
        // A new table goes to the end and starts expanded; a replaced one takes over both values
        // from its old row.
        int row = static_cast<int>(Model()->Root()->children.size());
        bool expanded = true;
        if (old) {
            // Row and expansion must be read before RemoveNode, after which `old` is no longer
            // valid.
            row = old->row;
            expanded = Tree()->isExpanded(Model()->IndexOf(old));
            Model()->RemoveNode(old);
        }
        TTreeNode* tn = Model()->InsertNode(nullptr, row, TTableRef{tables[i].first});
        for (TOV_Seat* seat : tables[i].second)
            Model()->InsertNode(tn, static_cast<int>(tn->children.size()), seat);
        Tree()->setExpanded(Model()->IndexOf(tn), expanded);
    }
    // Counted from the rooms rather than adjusted row by row, so the totals do not depend on which
    // rows were replaced.
    FTableCount = static_cast<int>(tables.size());
    FSeatCount = 0;
    for (const auto& t : tables)
        FSeatCount += static_cast<int>(t.second.size());
    return true;
}

void TSeatTreeviewFrame::SeatListChanged()
{
    if (!syncWithRooms()) {
        FillSeatTree();
        return;
    }
    // Guests, roles and names of the seats may have changed throughout.
    if (AutoSort() && SortColumn() >= 0)
        SortTree();
    // Needed after a sync as well: replaced rows have no hidden state or column span yet, and a
    // changed guest may match the filter differently.
    ApplyListFilter();
    Tree()->viewport()->update();
}

// The set of seats is unchanged, so the rows stay and their cells are read again.
void TSeatTreeviewFrame::GuestListChanged() { Tree()->viewport()->update(); }

void TSeatTreeviewFrame::GuestListClearing() { ClearSeatTree(); }

void TSeatTreeviewFrame::guestChanged(TOV_Guest* guest)
{
    // The guest's seat row and its table's counts; a seat the guest left
    // shows empty at the next paint.
    if (TTreeNode* n = Model()->NodeOfSeat(guest ? guest->Seat() : nullptr)) {
        Model()->NodeChanged(n);
        Model()->NodeChanged(n->parent);
    }
    Tree()->viewport()->update();
}

void TSeatTreeviewFrame::ClearSeatTree()
{
    Model()->Clear();
    FTableCount = 0;
    FSeatCount = 0;
}

void TSeatTreeviewFrame::TableRemoving(TOV_Object* table)
{
    TTreeNode* n = Model()->NodeOfTable(table);
    // A table without a row, such as one already taken out, leaves the counts as they are.
    if (!n)
        return;
    // The seats leave with their table's row, so they must be counted while the row still exists.
    FSeatCount -= static_cast<int>(n->children.size());
    --FTableCount;
    Model()->RemoveNode(n);
    updateStatusBar();
}

void TSeatTreeviewFrame::ObjectRemoving(TOV_Object* obj)
{
    // The tables and seats that go with the object (a room, a group, the
    // seats a table is rebuilt without), deepest rows first.
    const std::vector<TTreeNode*> nodes = Model()->AllNodes();
    bool any = false;
    // The list has a table before its seats, so walking it backwards meets the seats first. The
    // other way round, removing a table would leave pointers to its freed seat rows still to be
    // visited.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        TTreeNode* n = *it;
        TOV_Object* held = n->Seat() ? static_cast<TOV_Object*>(n->Seat()) : n->Table();
        if (!RemovedWith(held, obj))
            continue;
        if (n->Seat()) {
            // A seat under a table that goes too leaves with its table.
            TOV_Object* table = n->parent ? n->parent->Table() : nullptr;
            // Counted once only, with the table: when a room goes with a table of 8 seats, the 8
            // seat rows are passed over here and the table's row then takes 8 off FSeatCount.
            if (table && RemovedWith(table, obj))
                continue;
            --FSeatCount;
        } else {
            FSeatCount -= static_cast<int>(n->children.size());
            --FTableCount;
        }
        Model()->RemoveNode(n);
        any = true;
    }
    if (any)
        updateStatusBar();
}

void TSeatTreeviewFrame::ApplyListFilter()
{
    TOV_Filter* f = FCurrentFilter;
    for (const auto& t : Model()->Root()->children) {
        const QModelIndex parent = Model()->IndexOf(t.get());
        for (const auto& s : t->children) {
            // The filter judges seats only; a table's row stays even when all its seats are
            // hidden. The result is kept in the node as well, because counting, searching and
            // dragging read it there.
            s->hidden = f && !f->EvaluateSeatFilter(SeatOf(s.get()));
            // The view is told only about rows whose state differs, which spares it needless
            // layout work.
            if (Tree()->isRowHidden(s->row, parent) != s->hidden)
                Tree()->setRowHidden(s->row, parent, s->hidden);
        }
        // A table's line runs across all columns. The span belongs to the view's row, so rows that
        // are new since the last call get it here.
        if (!Tree()->isFirstColumnSpanned(t->row, {}))
            Tree()->setFirstColumnSpanned(t->row, {}, true);
    }
    updateStatusBar();
}

// ---- Counts and selection -------------------------------------------------------------------------

int TSeatTreeviewFrame::SelCount() const
{
    int n = 0;
    for (TTreeNode* node : SelectedNodes()) {
        // A selected table counts with the seats the filter shows: 8 seats with 3 of them hidden
        // add 5.
        if (TableOf(node)) {
            for (const auto& c : node->children)
                n += c->hidden ? 0 : 1;
        } else {
            ++n;
        }
    }
    return n;
}

int TSeatTreeviewFrame::GroupSelCount() const
{
    const QList<TTreeNode*> nodes = SelectedNodes();
    // The first selected row decides: if it is a table, the number of selected rows is returned,
    // otherwise 0. An empty selection gives 0 too.
    return !nodes.isEmpty() && TableOf(nodes.first()) ? static_cast<int>(nodes.size()) : 0;
}

TOV_Seat* TSeatTreeviewFrame::SelectedSeat() const { return SeatOf(FirstSelectedNode()); }

TOV_Object* TSeatTreeviewFrame::SelectedTable() const
{
    TTreeNode* n = FirstSelectedNode();
    // A seat row answers with the seat itself, not with the table it belongs to.
    return n ? (n->Seat() ? static_cast<TOV_Object*>(n->Seat()) : n->Table()) : nullptr;
}

QString TSeatTreeviewFrame::StatusText() const
{
    return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("TXT_SEATS_TABLES_SELECTED"),
                            QStringLiteral("%d of %d seats at %d tables selected"),
                            {SelCount(), FSeatCount, FTableCount});
}

void TSeatTreeviewFrame::updateStatusBar() { StatusBar1->setText(StatusText()); }

void TSeatTreeviewFrame::SelectionChanged()
{
    updateStatusBar();
    UpdateActions();
}

QString TSeatTreeviewFrame::emptySeatText() const
{
    return LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("EMPTY_SEAT"), QStringLiteral("Empty Seat"));
}

// ---- Cells ------------------------------------------------------------------------------------------

QVariant TSeatTreeviewFrame::NodeData(TTreeNode* node, int column, int role) const
{
    if (TOV_Object* table = TableOf(node)) {
        switch (role) {
        case Qt::DisplayRole: {
            // The text of a table spans the whole row, so the other columns have none.
            if (column != 0)
                return {};
            int total = 0;
            int occupied = 0;
            // Asked of the table at each paint, so the numbers follow the seating without being
            // stored here. A table of 8 seats with 5 taken reads 8, 5 and 3.
            table->CalcSeatCount(total, occupied);
            return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("TABLE_ADDINFOMASK"),
                                    QStringLiteral("Table '%s' (%d Seats, %d occupied, %d unoccupied)"),
                                    {table->ETableID(), total, occupied, total - occupied});
        }
        case Qt::FontRole: {
            QFont f = Tree()->font();
            f.setBold(true);
            return f;
        }
        // Only the height is set; table rows are 32 high and seat rows 26.
        case Qt::SizeHintRole: return QSize(-1, 32);
        case Qt::BackgroundRole: return QColor(0xE7, 0xE7, 0xF5);
        default: return {};
        }
    }
    TOV_Seat* seat = SeatOf(node);
    if (!seat)
        return {};
    TOV_Guest* guest = seat->GetGuest();
    switch (role) {
    case Qt::DisplayRole: {
        TFieldItem* f = ColumnField(column);
        // A column without a known field gives an empty cell.
        if (!f)
            return {};
        // The key column does not show the field's own value but who sits there: the guest's name
        // in square brackets, or the text for an empty seat.
        if (f->FieldID().compare(QLatin1String("OBJECTNAME"), Qt::CaseInsensitive) == 0)
            return guest ? QStringLiteral("[") + guest->GetFieldValue(QStringLiteral("NAME")) + QStringLiteral("]")
                         : emptySeatText();
        QString value = seat->GetFieldValue(f->FieldID());
        // For these types the stored value is itself the key of the text, and is shown as it is
        // when no translation exists. A boolean shows a check mark when true and nothing when
        // false or unreadable.
        if (f->Datatype() == ovStringTranslate || f->Datatype() == ovRole)
            value = LocalizedText(QStringLiteral("DATA_TEXT"), value, value);
        else if (f->Datatype() == ovBoolean)
            value = StrToBoolDefault(value, false) ? QStringLiteral("\u2714") : QString();
        return value;
    }
    case Qt::SizeHintRole: return QSize(-1, 26);
    case Qt::DecorationRole: {
        if (column != 0)
            return {};
        TRoleConfig* roles = ProgramRoleConfig();
        // The seat, and over it the guest's small role picture.
        QImage picture = FSeatImage.isNull() ? QImage(20, 20, QImage::Format_ARGB32_Premultiplied)
                                             : FSeatImage.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A new QImage has undefined pixels, so it must be cleared before the role picture is
        // painted on it.
        if (FSeatImage.isNull())
            picture.fill(Qt::transparent);
        if (guest && roles) {
            const QImage role = roles->SmallRoleImages()->GetImage(guest->ImageIndex());
            if (!role.isNull()) {
                // The inner block ends the painter before the picture is turned into a pixmap
                // below.
                QPainter p(&picture);
                p.drawImage(QRect(QPoint(0, 0), picture.size()), role);
            }
        }
        return QPixmap::fromImage(picture);
    }
    default: return {};
    }
}

TSortKey TSeatTreeviewFrame::NodeSortKey(TTreeNode* node, int column) const
{
    TSortKey key;
    if (TOV_Seat* seat = SeatOf(node)) {
        // Sorts by the stored field value, so translated columns are ordered by their untranslated
        // value. The first column sorts by the guest's name without the brackets, and empty seats
        // go together under their common text.
        if (column > 0) {
            if (TFieldItem* f = ColumnField(column))
                key.text = seat->GetFieldValue(f->FieldID());
        } else {
            key.text = seat->GetGuest() ? seat->GetGuest()->GetFieldValue(QStringLiteral("NAME")) : emptySeatText();
        }
    } else if (TOV_Object* table = TableOf(node)) {
        if (column == 0) {
            key.text = table->ETableSortID();
        } else {
            // Tables have no value in the other columns. Their key is their present row, so an
            // ascending sort by such a column leaves the tables in place and reorders only the
            // seats.
            key.numeric = true;
            key.number = node->row;
        }
    }
    return key;
}

TOV_Guest* TSeatTreeviewFrame::SearchCandidate(TTreeNode* node) const
{
    // Table rows and empty seats give nullptr, which a search passes over.
    TOV_Seat* seat = SeatOf(node);
    return seat ? seat->GetGuest() : nullptr;
}

// ---- Commands ------------------------------------------------------------------------------------------

bool TSeatTreeviewFrame::SelectSeatByGuestName(const QString& text, bool below)
{
    // Both sides are compared in upper case, which makes the search ignore case; blanks around the
    // text do not count.
    const QString needle = text.trimmed().toUpper();
    if (needle.isEmpty())
        return false;
    const std::vector<TTreeNode*> nodes = Model()->AllNodes();
    const int n = static_cast<int>(nodes.size());
    // Without a selection the search starts at the end it moves away from: the top when going
    // down, the bottom when going up.
    int cur = below ? 0 : n - 1;
    if (TTreeNode* first = FirstSelectedNode()) {
        const int at = static_cast<int>(std::find(nodes.begin(), nodes.end(), first) - nodes.begin());
        // Starts beside the selected row so that a repeated search moves on: from row 4 it goes to
        // 5 downwards or to 3 upwards.
        cur = below ? at + 1 : at - 1;
    }
    // Does not wrap round; reaching either end without a match returns false and leaves the
    // selection alone.
    for (; cur >= 0 && cur < n; cur += below ? 1 : -1) {
        TTreeNode* node = nodes[static_cast<size_t>(cur)];
        TOV_Guest* g = SearchCandidate(node);
        // A guest matches by either of the two names, and seats hidden by the filter are skipped.
        if (g && NodeVisible(node) &&
            (g->GuestName().toUpper().contains(needle) || g->GuestName2().toUpper().contains(needle))) {
            SelectNode(node, true);
            return true;
        }
    }
    return false;
}

void TSeatTreeviewFrame::FINDSEATBYGUESTExecute()
{
    TProgramState* state = State();
    // Without a program state the dialog takes the ordinary button colour.
    ShowFindDialog(state ? state->ColorMapColor() : clBtnFaceColor);
}

void TSeatTreeviewFrame::FindDialogNext()
{
    const QString text = FindDialog()->FindText();
    // A text of blanks only does not start a search.
    if (!text.trimmed().isEmpty())
        SelectSeatByGuestName(text, FindDialog()->Down());
}

void TSeatTreeviewFrame::FINDSEATBYGUESTUpdate(QAction* action)
{
    TProgramState* state = State();
    action->setEnabled(state && state->EventData() && state->EventData()->PersonCount() > 0);
}

void TSeatTreeviewFrame::UnseatSelectedSeats()
{
    for (TTreeNode* node : SelectedNodes()) {
        if (TOV_Seat* seat = SeatOf(node)) {
            // Empty seats are passed over, so selecting them along with taken ones does no harm.
            if (TOV_Guest* g = seat->GetGuest())
                g->Unseat();
        } else if (TableOf(node)) {
            // Every seat of the table, hidden ones too.
            for (const auto& c : node->children)
                if (TOV_Guest* g = SeatOf(c.get())->GetGuest())
                    g->Unseat();
        }
    }
    Tree()->viewport()->update();
    updateStatusBar();
}

QMimeData* TSeatTreeviewFrame::CreateDragData(const QList<TTreeNode*>& nodes) const
{
    if (nodes.isEmpty())
        return nullptr;
    // Only a seat that holds a guest starts a drag.
    TOV_Seat* first = SeatOf(nodes.first());
    // The first of the dragged rows decides, so a drag that begins with a table row is refused
    // although tables further down the list are accepted.
    if (!first || !first->GetGuest())
        return nullptr;
    std::unique_ptr<TGuestDragObject> drag = TGuestDragObject::CreateEmpty();
    for (TTreeNode* n : nodes) {
        if (TOV_Seat* seat = SeatOf(n)) {
            drag->AddSeatTreeNode(seat);
        } else if (TableOf(n)) {
            // A table adds only the seats the filter shows, unlike unseating, which reaches the
            // hidden ones too.
            for (const auto& c : n->children)
                if (NodeVisible(c.get()))
                    drag->AddSeatTreeNode(SeatOf(c.get()));
        }
    }
    if (drag->Guests().isEmpty())
        return nullptr;
    // The drag object now belongs to the mime data; `drag` is empty from here on.
    return new TOVDragMimeData(std::move(drag));
}

bool TSeatTreeviewFrame::CanDropData(const QMimeData* data, TTreeNode* target) const
{
    auto* drag = DragObjectAs<TGuestDragObject>(data);
    if (!drag || !target)
        return false;
    TOV_Seat* seat = SeatOf(target);
    // Only a seat with a role above 0 checks the guest here. Tables and other seats accept the
    // drop, and what becomes of the guests is settled in DropGuests.
    if (seat && seat->ESeatRole() > 0 && drag->guest())
        return seat->CanSeatGuest(drag->guest());
    return true;
}

bool TSeatTreeviewFrame::DropData(const QMimeData* data, TTreeNode* target)
{
    auto* drag = DragObjectAs<TGuestDragObject>(data);
    return drag && DropGuests(drag->Guests(), target);
}

bool TSeatTreeviewFrame::DropGuests(const QList<TOV_Guest*>& guests, TTreeNode* target)
{
    if (guests.isEmpty() || !target)
        return false;
    TOV_Seat* seat = SeatOf(target);
    // One guest goes to exactly the seat or table dropped on; several are spread from there over
    // the outermost table.
    if (guests.size() == 1) {
        TOV_Guest* guest = guests.first();
        if (TOV_Object* table = TableOf(target)) {
            if (auto* t = dynamic_cast<TOV_Table*>(table))
                t->SetGuest(guest);
            else if (auto* og = dynamic_cast<TOV_ObjectGroup*>(table))
                og->SetGuest(guest);
        } else if (seat && seat->GetGuest() != guest) {
            // Must be read before SetGuest, which changes the guest's seat. If A from seat 3 is
            // dropped on seat 7 where B sits, A gets 7 and B gets 3, provided seat 3 can take B.
            // If A had no seat, there is none to offer B.
            TOV_Seat* oldSeat = guest->Seat();
            TOV_Guest* displaced = seat->SetGuest(guest);
            // The two guests swap when the seat took the dragged guest.
            if (displaced && displaced != guest && oldSeat && seat->GetGuest() == guest &&
                oldSeat->CanSeatGuest(displaced))
                oldSeat->SetGuest(displaced);
            SelectNode(target, true);
        }
    } else {
        TOV_Object* obj = seat ? static_cast<TOV_Object*>(seat) : TableOf(target);
        // Climbs from the seat or table to the outermost one, so a drop on part of a group uses
        // the seats of the whole group.
        TOV_Object* table = TOV_Object::FindOutermostTable(obj);
        if (seat && table) {
            // With several guests there is no swap: whoever holds the target seat loses it, and
            // the first guest of the list takes it.
            if (TOV_Guest* previous = seat->GetGuest())
                previous->Unseat();
            seat->SetGuest(guests.first());
        }
        if (table) {
            // The seating call gets its own copy, as `guests` is const. The first guest is still
            // in it.
            QList<TOV_Guest*> list = guests;
            SeatGuestsInRoom(table, list, false, false);
        }
    }
    // Scored once after all moves. The list was checked above, so a first guest exists; its event
    // stands for all of them.
    UpdateEventScores(guests.first()->Event());
    Tree()->viewport()->update();
    updateStatusBar();
    return true;
}

// ---------------------------------------------------------------------------
// The window

TSeatTreeWindow::TSeatTreeWindow(TProgramState* state, TOV_FilterSet* filters, QWidget* parent, TOVMainForm* mainWindow)
    : TDockableForm(parent)
{
    SetMainWindow(mainWindow);
    FCaptionID = QStringLiteral("SEATTREE");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is the frame's parent and so deletes it; FFrame is valid as long as the window.
    FFrame = new TSeatTreeviewFrame(state, filters, this, mainWindow);
    layout->addWidget(FFrame);
    QPalette pal = palette();
    // Without a program state the default window colour stays.
    if (state)
        pal.setColor(QPalette::Window, ov::ColorToQColor(state->ColorMapColor()));
    setPalette(pal);
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
}

TSeatTreeWindow::~TSeatTreeWindow() = default;

void TSeatTreeWindow::UpdateFormUIL()
{
    // The frame renews its own texts; the title belongs to the window and is looked up separately.
    FFrame->UpdateFormUIL();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
}

// Repaints the visible cells only, which suits changed guests or seats. Tables or seats that came
// or went need the frame's SeatListChanged.
void TSeatTreeWindow::Update() { FFrame->Tree()->viewport()->update(); }
