// The tree frame's node model: the nodes over the event's objects, found
// again by the object they show, and the drags and drops the frame handles.

#include "guestui/basetreeframe.h"

#include "event/roleimagedrag.h"
#include "rooms/dragobjects.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomobject.h"
#include "rooms/seat.h"

#include <QMimeData>

#include <algorithm>
#include <cstdint>
#include <type_traits>

// ---------------------------------------------------------------------------
// The node model

namespace {

// The identity of a node's object (0 for none, or once it went), for the
// lookup.
std::uint64_t IdOf(const TTreeNode::TObject& object)
{
    // The object is a variant, so each alternative gives its own id. The table alternative keeps
    // its reference in a member and needs its own branch; `if constexpr` drops the branches that
    // would not compile for a type.
    return std::visit(
        [](const auto& o) -> std::uint64_t {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<T, TTableRef>)
                return o.table.RefId();
            else
                return o.RefId();
        },
        object);
}

std::uint64_t IdOf(const TRefTarget* object) { return object ? object->RefId() : 0; }

} // namespace

// The frame is both the Qt parent, which deletes the model, and the source of cell data, drags and
// sort keys. FRoot is an invisible node that holds the top-level nodes and is never given out as
// an index.
TTreeNodeModel::TTreeNodeModel(TBaseTreeviewFrame* frame)
    : QAbstractItemModel(frame), FFrame(frame), FRoot(std::make_unique<TTreeNode>())
{
}

TTreeNodeModel::~TTreeNodeModel() = default;

TTreeNode* TTreeNodeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TTreeNodeModel::IndexOf(const TTreeNode* node, int column) const
{
    // The root maps to the invalid index, which is how Qt names the parent of top-level rows. The
    // begin...Rows calls below rely on this when they pass the root.
    if (!node || node == FRoot.get())
        return {};
    // The row comes from the node itself, so node->row must match its place among its siblings;
    // renumber() restores that after each change. The index holds a raw pointer and must not be
    // used once the node is gone.
    return createIndex(node->row, column, const_cast<TTreeNode*>(node));
}

QModelIndex TTreeNodeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TTreeNode* p = parent.isValid() ? NodeOf(parent) : FRoot.get();
    if (!p || row < 0 || row >= static_cast<int>(p->children.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, p->children[static_cast<size_t>(row)].get());
}

QModelIndex TTreeNodeModel::parent(const QModelIndex& child) const
{
    const TTreeNode* n = NodeOf(child);
    if (!n || !n->parent || n->parent == FRoot.get())
        return {};
    // Children hang from column 0 only, so a parent index has column 0 whatever the child's column
    // is. rowCount() keeps the same rule.
    return createIndex(n->parent->row, 0, n->parent);
}

int TTreeNodeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TTreeNode* p = parent.isValid() ? NodeOf(parent) : FRoot.get();
    return p ? static_cast<int>(p->children.size()) : 0;
}

// At least one column is reported even before titles are set; with none, index() would refuse each
// row.
int TTreeNodeModel::columnCount(const QModelIndex&) const { return std::max<int>(1, FTitles.size()); }

QVariant TTreeNodeModel::data(const QModelIndex& index, int role) const
{
    TTreeNode* n = NodeOf(index);
    // FFrame is null after Detach(); a view that still asks then gets empty values.
    if (!n || !FFrame)
        return {};
    if (role == Qt::TextAlignmentRole && index.column() < FAlignments.size())
        return FAlignments[index.column()];
    return FFrame->NodeData(n, index.column(), role);
}

QVariant TTreeNodeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole && section < FTitles.size())
        return FTitles[section];
    if (role == Qt::TextAlignmentRole && section < FAlignments.size())
        return FAlignments[section];
    return {};
}

Qt::ItemFlags TTreeNodeModel::flags(const QModelIndex& index) const
{
    // The empty area below the rows takes drops too; such a drop reaches the frame with a null
    // node.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TTreeNodeModel::mimeTypes() const
{
    return {QString::fromLatin1(MimeGuests), QString::fromLatin1(MimeDBEntries), QString::fromLatin1(MimeRoles),
            QString::fromLatin1(MimeRoleImage)};
}

QMimeData* TTreeNodeModel::mimeData(const QModelIndexList& indexes) const
{
    QList<TTreeNode*> nodes;
    // A selected row comes with one index per column, so only column 0 is taken and each node is
    // dragged once.
    for (const QModelIndex& i : indexes)
        if (i.column() == 0)
            nodes << NodeOf(i);
    return FFrame ? FFrame->CreateDragData(nodes) : nullptr;
}

bool TTreeNodeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    // A drop between rows counts as a drop on the parent's node.
    return FFrame && FFrame->CanDropData(data, NodeOf(parent));
}

bool TTreeNodeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const bool dropped = FFrame->DropData(data, parent.isValid() ? NodeOf(parent) : nullptr);
    // The frame has moved the nodes itself: a move must not let the view
    // remove anything. A link (a role given to guests) and a copy (a guest
    // out of a form's guest list, which keeps it) remove nothing.
    return dropped && action != Qt::MoveAction;
}

// Starts a refill: all nodes are destroyed, so node pointers from before are dead. Add nodes with
// AddNode() and finish with EndFill(), as the views wait in the reset until then.
void TTreeNodeModel::BeginFill()
{
    beginResetModel();
    FRoot->children.clear();
    FByData.clear();
    FNodeCount = 0;
}

// Shared by AddNode() and InsertNode(). It sends no signals and does not set the row, so the
// caller must do both where needed. An object without an id gets a node but no lookup entry.
TTreeNode* TTreeNodeModel::attach(TTreeNode* parent, int row, TTreeNode::TObject object)
{
    auto node = std::make_unique<TTreeNode>();
    node->object = object;
    node->key = IdOf(node->object);
    node->parent = parent;
    TTreeNode* raw = node.get();
    parent->children.insert(parent->children.begin() + row, std::move(node));
    ++FNodeCount;
    if (raw->key)
        FByData.insert(raw->key, raw);
    return raw;
}

// Appends without row signals, so it belongs between BeginFill() and EndFill(); InsertNode() is
// for a tree already on show. Appending moves no sibling, so setting this one row is enough.
TTreeNode* TTreeNodeModel::AddNode(TTreeNode* parent, TTreeNode::TObject object)
{
    TTreeNode* p = parent ? parent : FRoot.get();
    TTreeNode* n = attach(p, static_cast<int>(p->children.size()), object);
    n->row = static_cast<int>(p->children.size()) - 1;
    return n;
}

void TTreeNodeModel::EndFill() { endResetModel(); }

void TTreeNodeModel::Clear()
{
    BeginFill();
    EndFill();
}

TTreeNode* TTreeNodeModel::InsertNode(TTreeNode* parent, int row, TTreeNode::TObject object)
{
    TTreeNode* p = parent ? parent : FRoot.get();
    // A negative row inserts at the front, one past the end appends.
    row = std::clamp(row, 0, static_cast<int>(p->children.size()));
    beginInsertRows(IndexOf(p), row, row);
    TTreeNode* n = attach(p, row, object);
    // Rows must be right before endInsertRows(), because views ask for indexes as soon as it
    // signals.
    renumber(p);
    endInsertRows();
    return n;
}

TTreeNode* TTreeNodeModel::find(std::uint64_t id, TTreeNode::TKind kind) const
{
    TTreeNode* n = id ? FByData.value(id, nullptr) : nullptr;
    // The id is read again from the object: once the object has gone it is 0, so a leftover entry
    // no longer matches. The kind must fit too.
    return n && n->Kind() == kind && IdOf(n->object) == id ? n : nullptr;
}

TTreeNode* TTreeNodeModel::NodeOfGuest(const TOV_Guest* guest) const { return find(IdOf(guest), TTreeNode::nkGuest); }

TTreeNode* TTreeNodeModel::NodeOfGroup(const TOV_GuestGroup* group) const
{
    return find(IdOf(group), TTreeNode::nkGroup);
}

TTreeNode* TTreeNodeModel::NodeOfTable(const TOV_Object* table) const { return find(IdOf(table), TTreeNode::nkTable); }

TTreeNode* TTreeNodeModel::NodeOfSeat(const TOV_Seat* seat) const { return find(IdOf(seat), TTreeNode::nkSeat); }

TTreeNode* TTreeNodeModel::NodeOfObject(const TTreeNode::TObject& object) const
{
    // The variant's index serves as the kind, so the order of TObject's alternatives must match
    // the values of TKind.
    return find(IdOf(object), static_cast<TTreeNode::TKind>(object.index()));
}

void TTreeNodeModel::forget(const TTreeNode* node)
{
    for (const auto& child : node->children)
        forget(child.get());
    // Only an entry that points at this very node is dropped; one held by another node with the
    // same id stays.
    if (node->key && FByData.value(node->key) == node)
        FByData.remove(node->key);
}

void TTreeNodeModel::RemoveNode(TTreeNode* node)
{
    // The root has no parent and so can't be removed.
    if (!node || !node->parent)
        return;
    TTreeNode* p = node->parent;
    const int row = node->row;
    beginRemoveRows(IndexOf(p), row, row);
    // Counts the node and its direct children: a group with three guests takes off 4. Like
    // AllNodes(), this reckons with two levels.
    FNodeCount -= 1 + static_cast<int>(node->children.size());
    // Must come before the erase, which destroys the node and its children.
    forget(node);
    p->children.erase(p->children.begin() + row);
    renumber(p);
    endRemoveRows();
}

// Moves a node with its children; the node object lives on, so pointers to it, its lookup entry
// and the node count stay valid. `row` is the place to insert before, counted while the node is
// still in its old place.
void TTreeNodeModel::MoveNode(TTreeNode* node, TTreeNode* newParent, int row)
{
    if (!node || !node->parent)
        return;
    TTreeNode* np = newParent ? newParent : FRoot.get();
    TTreeNode* op = node->parent;
    row = std::clamp(row, 0, static_cast<int>(np->children.size()));
    // Before itself or before its next sibling is where the node already stands; beginMoveRows()
    // rejects such a move.
    if (op == np && (row == node->row || row == node->row + 1))
        return;
    beginMoveRows(IndexOf(op), node->row, node->row, IndexOf(np), row);
    std::unique_ptr<TTreeNode> owned = std::move(op->children[static_cast<size_t>(node->row)]);
    op->children.erase(op->children.begin() + node->row);
    // Taking the node out shifts later siblings up by one. In A, B, C, D, moving B (row 1) to row
    // 3 inserts at 2 and gives A, C, B, D. node->row still holds the old row here, until
    // renumber().
    if (op == np && row > node->row)
        --row;
    owned->parent = np;
    np->children.insert(np->children.begin() + row, std::move(owned));
    renumber(op);
    renumber(np);
    endMoveRows();
}

void TTreeNodeModel::NodeChanged(TTreeNode* node)
{
    if (node && node != FRoot.get())
        emit dataChanged(IndexOf(node, 0), IndexOf(node, columnCount() - 1));
}

// Tree order: each top-level node, followed by its children.
std::vector<TTreeNode*> TTreeNodeModel::AllNodes() const
{
    std::vector<TTreeNode*> out;
    out.reserve(static_cast<size_t>(FNodeCount));
    for (const auto& top : FRoot->children) {
        out.push_back(top.get());
        for (const auto& child : top->children)
            out.push_back(child.get());
    }
    return out;
}

void TTreeNodeModel::renumber(TTreeNode* parent)
{
    int r = 0;
    for (auto& c : parent->children)
        c->row = r++;
}

void TTreeNodeModel::SortNodes(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    // Persistent indexes (selection, expanded nodes) hold old rows. The nodes survive the sort, so
    // they are noted now and their indexes rebuilt from the new rows afterwards.
    const QModelIndexList before = persistentIndexList();
    QList<TTreeNode*> nodes;
    nodes.reserve(before.size());
    for (const QModelIndex& i : before)
        nodes << NodeOf(i);
    sortChildren(FRoot.get(), column, order);
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after << IndexOf(nodes[i], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TTreeNodeModel::sortChildren(TTreeNode* parent, int column, Qt::SortOrder order)
{
    auto& c = parent->children;
    // Runs of one kind are sorted apart: a guest and a group never compare.
    size_t start = 0;
    // Guest, guest, group, guest makes three runs: only the first two guests are sorted against
    // each other, and the group keeps its place.
    while (start < c.size()) {
        size_t end = start + 1;
        while (end < c.size() && c[end]->Kind() == c[start]->Kind())
            ++end;
        if (end - start > 1) {
            std::vector<std::pair<TSortKey, std::unique_ptr<TTreeNode>>> keyed;
            keyed.reserve(end - start);
            // Each key is fetched once, not per comparison. Moving a node out leaves a null slot
            // in the parent until the write-back, so NodeSortKey() must not walk a node's
            // siblings.
            for (size_t i = start; i < end; ++i)
                keyed.emplace_back(FFrame ? FFrame->NodeSortKey(c[i].get(), column) : TSortKey{}, std::move(c[i]));
            auto less = [](const TSortKey& a, const TSortKey& b) {
                // Two numeric keys compare as numbers, putting 9 before 10, where text would put
                // 10 first.
                if (a.numeric && b.numeric)
                    return a.number < b.number;
                return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
            };
            std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
                // Descending swaps the arguments instead of negating the result, so equal keys
                // remain equal and keep their order in both directions.
                return order == Qt::AscendingOrder ? less(a.first, b.first) : less(b.first, a.first);
            });
            for (size_t i = start; i < end; ++i)
                c[i] = std::move(keyed[i - start].second);
        }
        start = end;
    }
    renumber(parent);
    for (auto& child : c)
        if (!child->children.empty())
            sortChildren(child.get(), column, order);
}

// The model, as a child of the frame, is deleted only in the frame's QObject destructor, when the
// frame's own part is already gone. After this call the model no longer reaches into it.
void TTreeNodeModel::Detach() { FFrame = nullptr; }

// The number of titles sets the column count, hence the full reset; the nodes stay, but views drop
// their selection and expansion.
void TTreeNodeModel::SetColumnTitles(const QStringList& titles, const QList<int>& alignments)
{
    beginResetModel();
    FTitles = titles;
    FAlignments = alignments;
    endResetModel();
}
