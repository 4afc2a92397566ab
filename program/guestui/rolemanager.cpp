/*
 * Shows the event's roles as a tree and, beside it, the selected role's data in a form. The tree
 * model mirrors the member lists of the role configuration, so a role listed by several parents
 * has several nodes. The tree frame turns commands and drops into changes of those lists and then
 * syncs the model, marks the event modified and sends the list notice. The window holds the role
 * on show; its SetRole is the gate that asks about unapplied edits, and a false result means the
 * caller must stop. Notices sent before a role goes make the tree and the form drop it first.
 */
#include "guestui/rolemanager.h"

#include "controls/mainform.h"
#include "dynforms/dynframe.h"
#include "event/eventnotifier.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "event/roleimagedrag.h"
#include "foundation/dataset.h"
#include "foundation/imagelist_named.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "guestui/guestform.h"
#include "guestui/programwindows.h"
#include "guestui/rolewindowparts.h"
#include "rooms/eventservices.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Each entry of this section reads key=value. The order of the entries is the order of the
// columns, and a column is shown only when its value is 1.
const QString kColumnsSection = QStringLiteral("RoleTree Columns");
constexpr int kLeftPanelWidth = 231;
// Deeper member chains than this are not shown (the configuration has no
// cycles; this only bounds what a damaged configuration could do).
constexpr int kMaxTreeDepth = 64;

// The column settings: the user's own when they have any, else the
// program's defaults (never written: the program folder stays as shipped).
QStringList ColumnSettings()
{
    // One section is taken whole and the two sources are not merged, so a user section that held
    // only one key would hide every other column. With neither source the list is empty and the
    // tree has no columns.
    QStringList values;
    if (TUTF8IniFile* user = UserSettingsFile(); user && user->SectionExists(kColumnsSection))
        user->ReadSectionValues(kColumnsSection, values);
    else if (TCustomIniFile* config = ConfigFile())
        config->ReadSectionValues(kColumnsSection, values);
    return values;
}

void WriteColumnSetting(const QString& key, bool visible)
{
    TUTF8IniFile* user = UserSettingsFile();
    if (!user)
        return;
    // The whole set goes to the user's settings at the first change, so the
    // order of the columns stays as configured.
    const QStringList current = ColumnSettings();
    // The current list was read before the first write, because once the user section exists
    // ColumnSettings reads that one, however few keys it holds so far. With defaults A=1 and B=0,
    // hiding A first copies both entries and then overwrites A.
    if (!user->SectionExists(kColumnsSection))
        for (const QString& entry : current) {
            // Without an equals sign indexOf gives -1, and left(-1) returns the whole entry, which
            // is then stored as a key with an empty value.
            const int eq = entry.indexOf(u'=');
            user->WriteString(kColumnsSection, entry.left(eq), eq < 0 ? QString() : entry.mid(eq + 1));
        }
    user->WriteBool(kColumnsSection, key, visible);
    user->UpdateFile();
}

QIcon RoleIcon(int imageIndex)
{
    // The configuration is fetched again on each call, so no pointer to it outlives a change of
    // event. An index outside the list, or no configuration at all, gives an empty icon and the
    // row is drawn without a picture.
    TRoleConfig* roles = ProgramRoleConfig();
    TNamedImageList* images = roles ? roles->SmallRoleImages() : nullptr;
    if (!images || imageIndex < 0 || imageIndex >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->GetImage(imageIndex)));
}

TRoleConfig* Roles() { return ProgramRoleConfig(); }

TOV_Role* RootRole()
{
    // The role with id 0 is the root of the hierarchy. It has no row of its own in the tree; its
    // members are the top-level rows.
    TRoleConfig* roles = Roles();
    return roles ? roles->FindRoleByID(0) : nullptr;
}

void MarkModified() { MarkEventModified(OpenEvent()); }

// A member link of the role hierarchy: the parent role's id and the member's.
using TMemberLink = std::pair<int, int>;

// Whether `role` stands anywhere in the hierarchy below the root role once
// the member links `cut` are gone. A role removed from one parent goes from
// every place that parent stands, so counting the tree's nodes does not
// tell whether a role keeps a place.
bool ReachableWithout(const TOV_Role* role, const QSet<TMemberLink>& cut)
{
    TOV_Role* root = RootRole();
    if (!root || !role)
        return false;
    // Walks the member lists from the root, marking ids as it goes, so a role reached by two ways
    // is opened once and a cycle ends. Say role 5 is a member of 2 and of 3: with the link (2,5)
    // cut it is still found through 3, and with (3,5) cut as well the walk runs out and the result
    // is false.
    QSet<int> seen{root->RoleID()};
    QList<TOV_Role*> open{root};
    while (!open.isEmpty()) {
        TOV_Role* r = open.takeLast();
        if (r == role)
            return true;
        for (TOV_Role* m : r->GetSubRoleList())
            if (m && !cut.contains({r->RoleID(), m->RoleID()}) && !seen.contains(m->RoleID())) {
                seen.insert(m->RoleID());
                open.append(m);
            }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// The tree model

TRoleTreeModel::TRoleTreeModel(QObject* parent) : QAbstractItemModel(parent), FRoot(std::make_unique<TRoleNode>()) {}

TRoleTreeModel::~TRoleTreeModel() = default;

TRoleNode* TRoleTreeModel::NodeOf(const QModelIndex& index) const
{
    // Indexes of another model are turned away because their internal pointer would not be one of
    // these nodes. The pointer returned holds only until the tree next changes; code that changes
    // the tree in between keeps a persistent index instead.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TRoleNode*>(index.internalPointer());
}

QModelIndex TRoleTreeModel::IndexOf(const TRoleNode* node, int column) const
{
    // The invisible root maps to the invalid index, which is how Qt names the top of a model. The
    // other nodes rely on their row field being current, so each insertion or removal must be
    // followed by renumber.
    if (!node || node == FRoot.get())
        return {};
    return createIndex(node->row, column, const_cast<TRoleNode*>(node));
}

QModelIndex TRoleTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TRoleNode* p = parent.isValid() ? NodeOf(parent) : FRoot.get();
    if (!p || row < 0 || row >= static_cast<int>(p->children.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, p->children[static_cast<size_t>(row)].get());
}

QModelIndex TRoleTreeModel::parent(const QModelIndex& child) const
{
    const TRoleNode* node = NodeOf(child);
    return node ? IndexOf(node->parent) : QModelIndex();
}

int TRoleTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only the first column has children, as Qt's tree models expect.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TRoleNode* p = parent.isValid() ? NodeOf(parent) : FRoot.get();
    return p ? static_cast<int>(p->children.size()) : 0;
}

int TRoleTreeModel::columnCount(const QModelIndex&) const { return static_cast<int>(FCaptions.size()); }

QVariant TRoleTreeModel::data(const QModelIndex& index, int itemRole) const
{
    const TRoleNode* node = NodeOf(index);
    const TOV_Role* role = node ? node->role.get() : nullptr;
    if (!role)
        return {};
    switch (itemRole) {
    case Qt::DisplayRole: return role->DisplayName();
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
        // A guest group's role shows the picture of its group, not the one stored in the role.
        if (role->RoleType() == rtGuestGroupRole && role->GuestGroup())
            return RoleIcon(role->GuestGroup()->ImageIndex());
        return RoleIcon(role->ImageIndex());
    case Qt::SizeHintRole: {
        TRoleConfig* roles = ProgramRoleConfig();
        // Rows are one pixel taller than the small role pictures; without a configuration a height
        // of 16 is assumed, giving 17. The width of -1 leaves the width open.
        const int h = roles ? roles->SmallRoleImages()->Height() : 16;
        return QSize(-1, h + 1);
    }
    default: return {};
    }
}

QVariant TRoleTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FCaptions.size())
        return FCaptions[section];
    return {};
}

Qt::ItemFlags TRoleTreeModel::flags(const QModelIndex& index) const
{
    const TRoleNode* node = NodeOf(index);
    if (!node || !node->role)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TRoleTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(MimeRoles), QString::fromLatin1(MimeRoleImage)};
}

QMimeData* TRoleTreeModel::mimeData(const QModelIndexList& indexes) const
{
    std::unique_ptr<TRoleDragObject> drag = TRoleDragObject::CreateEmpty();
    // The index list may name a node once per column, so nodes already taken are skipped. The
    // persistent index stored with each role lets dropRoles find out later which parent the role
    // was dragged from.
    QList<const TRoleNode*> taken;
    for (const QModelIndex& index : indexes) {
        const TRoleNode* node = NodeOf(index);
        if (!node || !node->role || taken.contains(node))
            continue;
        taken << node;
        drag->AddRoleTreeNode(QPersistentModelIndex(IndexOf(node)), node->role.get(), nullptr);
    }
    // A null result means there is nothing to drag, and startDrag then stops before making a drag.
    if (drag->Roles().isEmpty())
        return nullptr;
    return new TOVDragMimeData(std::move(drag));
}

void TRoleTreeModel::SetColumns(const QStringList& captions)
{
    // A full reset, since the number of columns changes under every row. Views forget expanded and
    // selected nodes with it.
    beginResetModel();
    FCaptions = captions;
    endResetModel();
}

QList<TOV_Role*> TRoleTreeModel::membersShown(const TRoleNode* node, int depth)
{
    TOV_Role* role = node->role.get();
    // The root is at depth 0, so nodes down to depth 64 still list their members and deeper ones
    // list none. The path check below works by role: on the path root, 5, 7, 5 the inner 5 meets
    // the outer 5 while going up and stays without children.
    if (!role || depth > kMaxTreeDepth)
        return {};
    // A member already on the node's own path would repeat the path without
    // end: a node of a role that stands above itself shows no members.
    for (const TRoleNode* up = node->parent; up && up->parent; up = up->parent)
        if (up->role.get() == role)
            return {};
    return role->GetSubRoleList();
}

void TRoleTreeModel::renumber(TRoleNode* parent)
{
    // IndexOf builds indexes from the stored row. A stale number would make Qt address the wrong
    // sibling.
    for (size_t i = 0; i < parent->children.size(); ++i)
        parent->children[i]->row = static_cast<int>(i);
}

void TRoleTreeModel::buildChildren(TRoleNode* node, int depth)
{
    // Sends no model signals, so it may run only inside a reset or an insertion that the caller
    // has opened. The child's parent is set before the recursion because membersShown climbs the
    // parent links to find repeats.
    for (TOV_Role* member : membersShown(node, depth)) {
        auto child = std::make_unique<TRoleNode>();
        child->role = member;
        child->parent = node;
        child->row = static_cast<int>(node->children.size());
        TRoleNode* added = child.get();
        node->children.push_back(std::move(child));
        buildChildren(added, depth + 1);
    }
}

void TRoleTreeModel::Fill(TRoleConfig* roles)
{
    // Rebuilds everything, at the price of the view's expanded and selected nodes. Where the roles
    // are still the same ones, Sync is the gentler choice.
    beginResetModel();
    FRoot->children.clear();
    FRoot->role = roles ? roles->FindRoleByID(0) : nullptr;
    buildChildren(FRoot.get(), 0);
    endResetModel();
}

void TRoleTreeModel::Sync(TRoleConfig* roles)
{
    // The root role stands for the whole configuration: when it is another object, or has gone, no
    // old node can be matched and the tree is filled anew.
    TOV_Role* root = roles ? roles->FindRoleByID(0) : nullptr;
    if (root != FRoot->role.get()) {
        // Other roles altogether (another event's, or none).
        Fill(roles);
        return;
    }
    syncChildren(FRoot.get(), 0);
}

void TRoleTreeModel::removeChild(TRoleNode* parent, int row)
{
    beginRemoveRows(IndexOf(parent), row, row);
    // The node is moved out and kept until the function returns, so its memory and that of its
    // subtree outlive endRemoveRows, while views and persistent indexes may still hold pointers to
    // it.
    std::unique_ptr<TRoleNode> gone = std::move(parent->children[static_cast<size_t>(row)]);
    parent->children.erase(parent->children.begin() + row);
    renumber(parent);
    endRemoveRows();
}

void TRoleTreeModel::insertChild(TRoleNode* parent, int row, TOV_Role* role, int depth)
{
    // The subtree is built between the begin and end calls, so the new row appears complete and
    // its descendants need no insertions of their own. The row field is left to renumber, which
    // also shifts the siblings behind it.
    beginInsertRows(IndexOf(parent), row, row);
    auto child = std::make_unique<TRoleNode>();
    child->role = role;
    child->parent = parent;
    TRoleNode* added = child.get();
    parent->children.insert(parent->children.begin() + row, std::move(child));
    renumber(parent);
    buildChildren(added, depth);
    endInsertRows();
}

void TRoleTreeModel::syncChildren(TRoleNode* node, int depth)
{
    // Compares the rows with the members wanted and corrects them one row at a time through
    // removeChild and insertChild. The loop after it repeats this one level down; a row just
    // inserted is already complete and passes through unchanged.
    SyncRows<TOV_Role>(
        static_cast<int>(node->children.size()),
        [node](int row) -> const TOV_Role* { return node->children[static_cast<size_t>(row)]->role.get(); },
        membersShown(node, depth), [this, node](int row) { removeChild(node, row); },
        [this, node, depth](int row, TOV_Role* role) { insertChild(node, row, role, depth + 1); });
    for (const auto& child : node->children)
        syncChildren(child.get(), depth + 1);
}

QList<TRoleNode*> TRoleTreeModel::AllNodes() const
{
    QList<TRoleNode*> nodes;
    // Lists a node before the nodes inside it. RemoveSelectedRoles depends on that order, and
    // RoleGoes uses it to meet an outer node of a role before an inner one.
    std::function<void(TRoleNode*)> walk = [&](TRoleNode* n) {
        for (const auto& child : n->children) {
            nodes << child.get();
            walk(child.get());
        }
    };
    walk(FRoot.get());
    return nodes;
}

QList<TRoleNode*> TRoleTreeModel::NodesOf(const TOV_Role* role) const
{
    QList<TRoleNode*> nodes;
    if (role)
        for (TRoleNode* node : AllNodes())
            if (node->role.get() == role)
                nodes << node;
    return nodes;
}

TRoleNode* TRoleTreeModel::ChildOf(const TRoleNode* parent, const TOV_Role* role) const
{
    // A null parent stands for the invisible root, so a role added at the top is found the same
    // way as one added below a node.
    const TRoleNode* p = parent ? parent : FRoot.get();
    for (const auto& child : p->children)
        if (child->role.get() == role)
            return child.get();
    return nullptr;
}

TOV_Role* TRoleTreeModel::ParentRoleOf(const TRoleNode* node) const
{
    // For a top-level node this is the root role, not null. Null is left for a missing node, the
    // root itself and a parent whose role has gone.
    return node && node->parent ? node->parent->role.get() : nullptr;
}

void TRoleTreeModel::RoleGoes(const TOV_Role* role)
{
    // The root has no row that could be removed, so its going empties the model in one reset. For
    // other roles the nodes are looked up again after each removal, because removing one frees the
    // nodes inside it, and a list taken once could point to those.
    if (role && role == FRoot->role.get()) {
        beginResetModel();
        FRoot->children.clear();
        FRoot->role = nullptr;
        endResetModel();
        return;
    }
    // A node inside another node of the role goes with that one.
    for (QList<TRoleNode*> nodes = NodesOf(role); !nodes.isEmpty(); nodes = NodesOf(role))
        removeChild(nodes.front()->parent, nodes.front()->row);
}

void TRoleTreeModel::RoleChanged(const TOV_Role* role)
{
    // The upper bound keeps the column at 0 when no columns are shown, where the count minus one
    // would be -1.
    const int last = std::max(columnCount() - 1, 0);
    for (const TRoleNode* node : NodesOf(role))
        emit dataChanged(IndexOf(node, 0), IndexOf(node, last));
}

// ---------------------------------------------------------------------------
// Tree view

TRoleTreeView::TRoleTreeView(QWidget* parent) : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Whole rows must be selected, because selectedRows(0), used by startDrag and by the frame's
    // selectedNodes, returns only rows selected in all their columns.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setRootIsDecorated(true);
    setUniformRowHeights(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

TRoleTreeModel* TRoleTreeView::RoleModel() const { return qobject_cast<TRoleTreeModel*>(model()); }

TRoleNode* TRoleTreeView::NodeAtPoint(const QPoint& viewportPos) const
{
    // Over empty space the result is null, which the drop rules read as the root role for dragged
    // roles and as no target for a picture.
    TRoleTreeModel* m = RoleModel();
    return m ? m->NodeOf(indexAt(viewportPos)) : nullptr;
}

void TRoleTreeView::startDrag(Qt::DropActions)
{
    // Takes the place of Qt's own drag start, which removes the dragged rows after a move. Here
    // the result of exec is ignored, and the model changes only through the drop handler and the
    // sync after it.
    QMimeData* data = model() ? model()->mimeData(selectionModel()->selectedRows(0)) : nullptr;
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (TDragObjectEx* obj = DragObjectOf(data)) {
        const QImage img = obj->GetDragImage();
        if (!img.isNull())
            drag->setPixmap(QPixmap::fromImage(img));
    }
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void TRoleTreeView::dragEnterEvent(QDragEnterEvent* e)
{
    // Only the kind of data is tested here. Whether the role under the mouse takes it is settled
    // anew in dragMoveEvent as the mouse moves.
    if (DragObjectAs<TRoleDragObject>(e->mimeData()) || DragObjectAs<TRoleImageDragObject>(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TRoleTreeView::dragMoveEvent(QDragMoveEvent* e)
{
    TRoleNode* target = NodeAtPoint(e->position().toPoint());
    // Without a canDrop function everything is refused. The action set here is feedback for the
    // user: link for a picture, move with Shift held, copy otherwise.
    if (canDrop && canDrop(e->mimeData(), target, e->modifiers())) {
        const bool image = DragObjectAs<TRoleImageDragObject>(e->mimeData()) != nullptr;
        e->setDropAction(image                                      ? Qt::LinkAction
                             : (e->modifiers() & Qt::ShiftModifier) ? Qt::MoveAction
                                                                    : Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void TRoleTreeView::dropEvent(QDropEvent* e)
{
    TRoleNode* target = NodeAtPoint(e->position().toPoint());
    if (drop && drop(e->mimeData(), target, e->modifiers())) {
        const bool image = DragObjectAs<TRoleImageDragObject>(e->mimeData()) != nullptr;
        // Never Qt's move: the source must not delete anything afterwards.
        e->setDropAction(image ? Qt::LinkAction : Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

// ---------------------------------------------------------------------------
// The tree frame

TFrameRoleTree::TFrameRoleTree(TRoleManagerWindow* manager, QWidget* parent) : QWidget(parent), FManager(manager)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FToolBar->setObjectName(QStringLiteral("ROLETREE_TOOLBAR"));
    layout->addWidget(FToolBar);
    RoleListTreeView = new TRoleTreeView(this);
    RoleListTreeView->setObjectName(QStringLiteral("RoleListTreeView"));
    FModel = new TRoleTreeModel(this);
    RoleListTreeView->setModel(FModel);
    layout->addWidget(RoleListTreeView, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    FRoleMenu = new QMenu(this);
    PopupMenu2 = new QMenu(this);

    // Needs the model, the view and PopupMenu2 made above, and must itself come before
    // CreateColumns, which sets the check marks of the column actions, and before the tool bar and
    // menu are built from the commands.
    createActions();
    RoleListTreeView->canDrop = [this](const QMimeData* d, TRoleNode* t, Qt::KeyboardModifiers m) {
        return canDropData(d, t, m);
    };
    RoleListTreeView->drop = [this](const QMimeData* d, TRoleNode* t, Qt::KeyboardModifiers m) {
        return dropData(d, t, m);
    };
    connect(RoleListTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Selecting shows the role read-only, unless one is being edited.
        const QModelIndex current = RoleListTreeView->currentIndex();
        // The current index can stay on a row that was just deselected, for instance with Ctrl and
        // a click, so it counts only while it is selected.
        TRoleNode* node = RoleListTreeView->selectionModel()->isSelected(current) ? FModel->NodeOf(current) : nullptr;
        if (node && node->role && !FManager->RoleDataFrame()->FormEnabled())
            FManager->SetRole(node->role.get(), false);
        UpdateActions();
    });
    connect(RoleListTreeView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        TRoleNode* node = FModel->NodeOf(index);
        // Opens the role for editing. SetRole gives false when the user cancels the question about
        // unapplied edits, and the form then does not take the focus.
        if (node && node->role && FManager->SetRole(node->role.get(), true))
            FManager->RoleDataFrame()->Activate();
    });
    connect(RoleListTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdateActions();
        FRoleMenu->popup(RoleListTreeView->viewport()->mapToGlobal(pos));
    });
    RoleListTreeView->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RoleListTreeView->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(RoleListTreeView->header()->mapToGlobal(pos)); });

    // Without a program state there are no notices, and the tree is brought up to date only by
    // this frame's own commands.
    TProgramState* state = FManager->State();
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        // A role that goes leaves the tree at once, with what stands below
        // its nodes; any other change of the roles brings the tree in line.
        connect(notices, &TEventNotifier::roleAboutToBeRemoved, this, [this](TOV_Role* role) {
            FModel->RoleGoes(role);
            UpdateActions();
        });
        for (auto signal : {&TGuestNotifier::groupListChanged, &TGuestNotifier::roleListChanged})
            connect(notices, signal, this, [this] {
                FModel->Sync(Roles());
                UpdateActions();
            });
    }
    BuildRoleWindowToolBar(FToolBar, QStringLiteral("ROLETREE_TOOLBAR"), FCommands, FManager->MainWindow());
    BuildRoleWindowMenu(FRoleMenu, QStringLiteral("ROLETREE_CONTEXTMENU"), FCommands, FManager->MainWindow());
    CreateColumns();
}

TFrameRoleTree::~TFrameRoleTree() = default;

void TFrameRoleTree::createActions()
{
    auto isGroupRole = [](const TRoleNode* n) { return n->role && n->role->RoleType() == rtGuestGroupRole; };
    QAction* remove = FCommands.Add(
        {QStringLiteral("REMOVE_ROLE"), RoleWindowCommand([this] { RemoveSelectedRoles(); }),
         [this, isGroupRole](QAction* a) {
             const QList<TRoleNode*> sel = selectedNodes();
             // Enabled when something is selected and none of it is a group's role at the top
             // level. A group's role listed below another role can be removed from there.
             a->setEnabled(!sel.isEmpty() && std::none_of(sel.begin(), sel.end(), [&](const TRoleNode* n) {
                 return isGroupRole(n) && FModel->IsTopLevel(n);
             }));
         }});
    remove->setShortcut(QKeySequence::Delete);
    // Delete acts only while the focus is within this frame, so pressing it in a text field of the
    // form beside the tree still deletes text.
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FCommands.Add(
        {QStringLiteral("ADD_ROLE"), RoleWindowCommand([this] { AddNewRole(); }), [this, isGroupRole](QAction* a) {
             const QList<TRoleNode*> sel = selectedNodes();
             // With nothing selected the new role gets no parent node and is looked for at the top
             // level. With one node it goes below that one, unless that is a group's role.
             a->setEnabled(sel.size() < 2 && (sel.isEmpty() || !isGroupRole(sel.front())));
         }});
    // Roles are copied and moved by dragging them onto other roles; there
    // are no cut, copy and paste commands for them.
    FCommands.Add({QStringLiteral("EDIT_ROLE"), RoleWindowCommand([this] { ModifySelectedRole(); }),
                   [this, isGroupRole](QAction* a) {
                       const QList<TRoleNode*> sel = selectedNodes();
                       a->setEnabled(sel.size() == 1 && sel.front()->role && !isGroupRole(sel.front()));
                   }});
    FCommands.Add({{QStringLiteral("RESET_ROLES"), RoleWindowCommand([this] { ResetRoles(); })},
                   {QStringLiteral("SAVE_ROLES"), RoleWindowCommand([this] { SaveRoles(); })},
                   {QStringLiteral("LOAD_ROLES"), RoleWindowCommand([this] { LoadRoles(); })}});
    // Their shortcut (Delete) works in the window.
    addActions(FCommands.Actions());
    TranslateRoleWindowActions(FCommands.Actions());

    // One checkable column action per configured key, named by its key.
    for (const QString& entry : ColumnSettings()) {
        const int eq = entry.indexOf(u'=');
        const QString key = eq < 0 ? entry : entry.left(eq);
        QAction* a = FCommands.Add(
            {QStringLiteral("COLUMN_") + key, [this](QAction* column) { columnToggled(column); }, {}, true});
        // The stored key is also the mark of a column action: UpdateFormUIL treats an action
        // without data as a command and translates it by other means.
        a->setData(key);
        a->setText(LocalizedText(QStringLiteral("DATA_TEXT"), key, key));
        PopupMenu2->addAction(a);
    }
    FCommands.AddUpdate([this] { updateStatus(); });
}

QAction* TFrameRoleTree::Action(const QString& name) const { return FCommands.Find(name); }

void TFrameRoleTree::CreateColumns()
{
    // Reads the settings again from scratch and brings the check marks, captions and rows in line
    // with them. Besides the constructor, columnToggled and UpdateFormUIL call it, the latter to
    // fetch the captions in the new language.
    FRoleColumnList.clear();
    QStringList captions;
    QList<int> widths;
    const QStringList entries = ColumnSettings();
    for (int i = 0; i < entries.size(); ++i) {
        const int eq = entries[i].indexOf(u'=');
        const QString key = eq < 0 ? entries[i] : entries[i].left(eq);
        const QString value = eq < 0 ? QString() : entries[i].mid(eq + 1).trimmed();
        if (QAction* a = Action(QStringLiteral("COLUMN_") + key))
            a->setChecked(value == QStringLiteral("1"));
        if (value != QStringLiteral("1"))
            continue;
        FRoleColumnList << key;
        captions << LocalizedText(QStringLiteral("DATA_TEXT"), key, key);
        // The counter runs over the configured entries, hidden ones included. With A=1, B=0 and
        // C=1 the widths are 200 for A and 100 for C.
        widths << (i == 0 ? 200 : 100);
    }
    // The columns must exist in the model before their widths can be set in the view.
    FModel->SetColumns(captions);
    RoleListTreeView->setHeaderHidden(captions.isEmpty());
    for (int i = 0; i < widths.size(); ++i)
        RoleListTreeView->setColumnWidth(i, widths[i]);
    FillCategoryRoleTree(Roles());
}

void TFrameRoleTree::columnToggled(QAction* action)
{
    // Written first, because CreateColumns takes its columns from the settings, not from the
    // action.
    WriteColumnSetting(action->data().toString(), action->isChecked());
    CreateColumns();
}

void TFrameRoleTree::FillCategoryRoleTree(TRoleConfig* roles)
{
    // Resetting a model clears the selection without a selectionChanged signal, so the commands
    // have to be updated by hand here.
    FModel->Fill(roles);
    UpdateActions();
}

void TFrameRoleTree::UpdateRole(TOV_Role* role)
{
    // Sync brings the rows in line with the member lists; RoleChanged then has each node of the
    // role drawn again, for a change of name or picture that moves no row.
    FModel->Sync(Roles());
    FModel->RoleChanged(role);
}

QList<TRoleNode*> TFrameRoleTree::selectedNodes() const
{
    QList<TRoleNode*> nodes;
    // The pointers hold until the model next changes. A caller that asks the user something or
    // edits the roles must turn them into persistent indexes or role references first.
    for (const QModelIndex& index : RoleListTreeView->selectionModel()->selectedRows(0))
        if (TRoleNode* node = FModel->NodeOf(index))
            nodes << node;
    return nodes;
}

void TFrameRoleTree::selectNode(TRoleNode* node)
{
    // A null node, or the root, gives an invalid index and nothing is selected. Otherwise the
    // ancestors are opened first, since a row inside a closed branch cannot be scrolled to or
    // seen.
    const QModelIndex index = FModel->IndexOf(node);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        RoleListTreeView->expand(up);
    RoleListTreeView->scrollTo(index);
    RoleListTreeView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFrameRoleTree::AddNewRole()
{
    TRoleConfig* roles = Roles();
    if (!roles)
        return;
    const QList<TRoleNode*> sel = selectedNodes();
    TRoleNode* parentNode = sel.size() == 1 ? sel.front() : nullptr;
    TOV_Role* parentRole = parentNode ? parentNode->role.get() : nullptr;
    if (parentNode && (!parentRole || parentRole->RoleType() == rtGuestGroupRole))
        return;
    // Adding the role and syncing can insert and remove nodes, so the parent is found again
    // through this index and not through parentNode. With no parent selected the index is invalid,
    // which leads back to the top level.
    const QPersistentModelIndex parentIndex(FModel->IndexOf(parentNode));
    TOV_Role* role = roles->AddNewRole(parentRole);
    if (!role)
        return;
    // The new role stands below every node of its parent; the one below the
    // selected node is selected.
    FModel->Sync(roles);
    selectNode(FModel->ChildOf(parentNode ? FModel->NodeOf(parentIndex) : nullptr, role));
    StampRoleChange();
    MarkModified();
    roles->RoleList()->NotifyRoleListChange();
    // Selecting the node above may already have shown the role read-only, in which case this call
    // only enables the form. If another role is being edited the user is asked first, and on
    // cancel the new role stays in the tree without being opened.
    if (FManager->SetRole(role, true)) {
        FManager->RoleDataFrame()->Activate();
        // The generated name is there to be typed over.
        if (TFormField* name = FManager->RoleDataFrame()->GetField(QStringLiteral("ROLENAME")))
            if (auto* edit = qobject_cast<QLineEdit*>(name->GetWinControl())) {
                edit->setFocus();
                edit->selectAll();
            }
    }
    updateStatus();
}

void TFrameRoleTree::ModifySelectedRole()
{
    const QList<TRoleNode*> sel = selectedNodes();
    TOV_Role* role = sel.size() == 1 ? sel.front()->role.get() : nullptr;
    if (!role || role->RoleType() == rtGuestGroupRole)
        return;
    if (FManager->SetRole(role, true))
        FManager->RoleDataFrame()->Activate();
}

bool TFrameRoleTree::RemoveSelectedRoles()
{
    TRoleConfig* roles = Roles();
    if (!roles)
        return true;
    // A false result means the user kept a guest or role window from letting go; nothing has been
    // changed by then. Having nothing to remove, or a refused question about a role, still gives
    // true.
    if (TGuestFormWindow* form = FManager->Windows() ? FManager->Windows()->GuestFormWindow() : nullptr;
        form && !form->SetGuest(nullptr, false))
        return false;
    if (!FManager->SetRole(nullptr, false))
        return false;

    // What goes is settled first, every question answered, before anything
    // changes. A node inside a node that goes goes with it. A role is asked
    // about once, when after the removal it would stand nowhere in the
    // tree. The nodes are held by persistent indexes across the questions.
    QList<QPersistentModelIndex> candidates;
    // The selected nodes are collected in tree order, not in the order they were clicked. An outer
    // node is thus decided before the nodes inside it, as goesWith needs when it looks for an
    // ancestor already on the list.
    const QList<TRoleNode*> selected = selectedNodes();
    for (TRoleNode* node : FModel->AllNodes())
        if (selected.contains(node))
            candidates << QPersistentModelIndex(FModel->IndexOf(node));
    QList<QPersistentModelIndex> going;
    auto goesWith = [&going](QModelIndex index) {
        for (; index.isValid(); index = index.parent())
            if (going.contains(QPersistentModelIndex(index)))
                return true;
        return false;
    };
    TRefList<TOV_Role> confirmed;
    TRefList<TOV_Role> kept;
    QSet<TMemberLink> cut;
    for (const QPersistentModelIndex& index : candidates) {
        const TRoleNode* node = FModel->NodeOf(index);
        TOV_Role* role = node ? node->role.get() : nullptr;
        if (!role || kept.contains(role) || goesWith(index.parent()))
            continue;
        if (role->RoleType() == rtGuestGroupRole && FModel->IsTopLevel(node))
            continue;
        const TOV_Role* parent = FModel->ParentRoleOf(node);
        const TMemberLink link{parent ? parent->RoleID() : 0, role->RoleID()};
        if (!confirmed.contains(role)) {
            // Say role 5 is selected below 2 and below 3. Cutting (2,5) leaves it reachable
            // through 3, so nothing is asked; cutting (3,5) too would leave it nowhere, so the
            // question comes then. On no, the second place is kept and only the first goes. The
            // trial copy keeps a refused link out of the cuts used for later roles.
            QSet<TMemberLink> after = cut;
            after.insert(link);
            if (!ReachableWithout(role, after)) {
                if (AskYesNo(QStringLiteral("CONFIRM_ROLE_DELETE_SINGLE"), {role->DisplayName()}, 1) != ov::mrYes) {
                    kept.append(role);
                    continue;
                }
                confirmed.append(role);
            }
        }
        cut.insert(link);
        going << index;
    }

    // Each place taken out of its parent's member list; the tree follows.
    std::vector<std::pair<TRef<TOV_Role>, TRef<TOV_Role>>> places;
    // Roles and parents are taken from the nodes before the first removal, as references that can
    // be tested for null, so the loop below does not depend on the tree staying as it is.
    for (const QPersistentModelIndex& index : going)
        if (const TRoleNode* node = FModel->NodeOf(index))
            places.emplace_back(node->role.get(), FModel->ParentRoleOf(node));
    if (places.empty())
        return true;
    for (const auto& [role, parent] : places)
        if (role && parent)
            parent->RemoveMemberRole(role->RoleID());
    // Roles no role lists any more are freed (and leave seats and guests).
    membersChanged(true);
    return true;
}

bool TFrameRoleTree::canDropData(const QMimeData* data, TRoleNode* target, Qt::KeyboardModifiers) const
{
    // A picture needs a role to land on, so empty space refuses it, and so does a group's role,
    // whose picture comes from its group.
    if (DragObjectAs<TRoleImageDragObject>(data))
        return target && target->role && target->role->RoleType() != rtGuestGroupRole;
    auto* drag = DragObjectAs<TRoleDragObject>(data);
    if (!drag || drag->Roles().isEmpty())
        return false;
    // Over empty space a drop goes to the root role.
    const TOV_Role* onto = target ? target->role.get() : RootRole();
    if (!onto || onto->RoleType() == rtGuestGroupRole)
        return false;
    // Over empty space no dragged role is tested here; dropRoles tests each one and passes over
    // those the root cannot take. Over a node, a single role that does not fit refuses the whole
    // drop.
    if (!target)
        return true;
    const QList<TOV_Role*> dragged = drag->Roles();
    return std::all_of(dragged.begin(), dragged.end(),
                       [onto](const TOV_Role* r) { return onto->CanAddRole(r->RoleID()); });
}

bool TFrameRoleTree::dropData(const QMimeData* data, TRoleNode* target, Qt::KeyboardModifiers mods)
{
    if (!canDropData(data, target, mods))
        return false;
    if (auto* image = DragObjectAs<TRoleImageDragObject>(data)) {
        // Held as a reference because the drop may change the roles and the tree, after which the
        // target node need not exist any more.
        const TRef<TOV_Role> role = target->role.get();
        const bool done = image->DropOnRole(role.get());
        FModel->RoleChanged(role.get());
        return done;
    }
    dropRoles(*DragObjectAs<TRoleDragObject>(data), target, mods & Qt::ShiftModifier);
    return true;
}

void TFrameRoleTree::dropRoles(const TRoleDragObject& drag, TRoleNode* target, bool move)
{
    TOV_Role* root = RootRole();
    const TRef<TOV_Role> onto = target ? target->role.get() : root;
    if (!onto)
        return;
    // Where each dragged role came from, taken before anything changes.
    std::vector<std::pair<TRef<TOV_Role>, TRef<TOV_Role>>> dragged;
    for (const TRoleDragObject::TDraggedRole& d : drag.DraggedRoles()) {
        // A role dragged from another window has no node in this model. Its old parent stays null,
        // and even with Shift it is only added, never taken away anywhere.
        const TRoleNode* node = d.node.model() == FModel ? FModel->NodeOf(d.node) : nullptr;
        dragged.emplace_back(d.role, node ? FModel->ParentRoleOf(node) : nullptr);
    }
    bool changed = false;
    for (const auto& [role, oldParent] : dragged) {
        // Tested again for each role, since one added a moment ago can change what the target may
        // still take.
        if (!role || !onto->CanAddRole(role->RoleID()))
            continue;
        // Added to the new parent before being taken from the old one, so a moved role is in a
        // member list at every moment. With Shift, role 5 dragged from 2 onto 3 is first listed by
        // both and then by 3 alone.
        onto->AddMemberRole(role->RoleID());
        changed = true;
        // A move takes the role away from where it was dragged from; a
        // group's role always stays at the top.
        if (!move || !oldParent || (role->RoleType() == rtGuestGroupRole && oldParent == root))
            continue;
        oldParent->RemoveMemberRole(role->RoleID());
    }
    if (changed)
        membersChanged(false);
}

void TFrameRoleTree::membersChanged(bool freeUnlisted)
{
    TRoleConfig* roles = Roles();
    if (!roles)
        return;
    // The order counts: the derived parent and compatibility data follow the new member lists, the
    // tree drops its nodes, and only then does Cleanup free roles, so no row is left for a freed
    // one. Listeners are told last, when the new state is complete. A drop passes false, so it
    // does not run Cleanup.
    roles->RoleList()->UpdateParentRoles();
    roles->RoleList()->UpdateCompatRoles();
    FModel->Sync(roles);
    if (freeUnlisted)
        roles->Cleanup();
    StampRoleChange();
    // The new hierarchy is part of the event: closing asks to save it.
    MarkModified();
    roles->RoleList()->NotifyRoleListChange();
    UpdateActions();
}

void TFrameRoleTree::UpdateActions() { FCommands.Update(); }

void TFrameRoleTree::updateStatus()
{
    TRoleConfig* roles = Roles();
    // Counts the role list, not the nodes of the tree, so a role standing in several places does
    // not raise the number.
    const int count = roles ? roles->RoleList()->count() : 0;
    StatusBar1->showMessage(LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("ROLETREE_STATUS"),
                                             QStringLiteral("%d"), {count}));
}

void TFrameRoleTree::UpdateFormUIL()
{
    for (QAction* a : FCommands.Actions()) {
        if (!a->data().isValid()) {
            TranslateRoleWindowActions({a});
            continue;
        }
        const QString column = a->data().toString();
        a->setText(LocalizedText(QStringLiteral("DATA_TEXT"), column, column));
    }
    CreateColumns();
}

QString TFrameRoleTree::roleFilesFilter() const
{
    return LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("ROLE_FILES"),
                         QStringLiteral("Role Definition (*.rol)"));
}

void TFrameRoleTree::SaveRoles()
{
    TRoleConfig* roles = Roles();
    if (!roles)
        return;
    ov::FileChooserRequest request;
    request.mode = ov::FileChooserRequest::Mode::Save;
    request.caption = LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("SAVE_ROLES"),
                                    QStringLiteral("SAVE_ROLES"));
    // The file name x is only there so that absolutePath yields the roles folder. The folder is
    // created before the chooser opens in it.
    request.folder = QFileInfo(UserConfigFilePath(QStringLiteral("roles/x"))).absolutePath();
    QDir().mkpath(request.folder);
    request.filter = roleFilesFilter();
    request.defaultSuffix = QStringLiteral("rol");
    const std::optional<QStringList> files = ov::Prompts().chooseFiles(request);
    if (!files || files->isEmpty())
        return;
    try {
        roles->SaveRoleConfig(files->front());
    } catch (const EOvError& e) {
        ShowErrorMessage(QStringLiteral("ROLE_FILE_NOT_SAVED"), {files->front(), e.message()});
    }
}

void TFrameRoleTree::LoadRoles()
{
    TRoleConfig* roles = Roles();
    // The form must let go of its role before the file replaces the roles. If the user cancels the
    // question about edits, no file is asked for.
    if (!roles || !FManager->SetRole(nullptr, false))
        return;
    ov::FileChooserRequest request;
    request.mode = ov::FileChooserRequest::Mode::Open;
    request.caption = LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("LOAD_ROLES"),
                                    QStringLiteral("LOAD_ROLES"));
    request.folder = QFileInfo(ConfigFilePath(QStringLiteral("roles_pro.xml"))).absolutePath();
    request.filter = roleFilesFilter();
    const std::optional<QStringList> files = ov::Prompts().chooseFiles(request);
    if (files && !files->isEmpty()) {
        // Guests may lose roles the file does not have: the guest window
        // takes its edits into its guest first and shows it again after.
        const TGuestChangeScope change(GuestNoticesOf(OpenEvent()));
        QString error;
        // A refused file leaves the event unmarked and its reason is shown. The change scope
        // closes with this block, before the pictures and the tree are refreshed below.
        if (roles->LoadRoleConfig(files->front(), &error)) {
            StampRoleChange();
            MarkModified();
        } else {
            ShowErrorMessage(QStringLiteral("ROLE_FILE_REFUSED"), {files->front(), error});
        }
    }
    // Whether or not a file was read, the pictures and the tree are shown anew.
    roles->RoleImageList()->NotifyRoleImageListChange();
    FillCategoryRoleTree(roles);
    roles->RoleList()->NotifyRoleListChange();
}

void TFrameRoleTree::ResetRoles()
{
    TRoleConfig* roles = Roles();
    if (!roles || !FManager->SetRole(nullptr, false))
        return;
    if (AskYesNo(QStringLiteral("CONFIRM_RESET_ROLES"), {}, 1) == ov::mrNo)
        return;
    {
        // The inner braces end this scope before the tree is filled again, so guests are shown
        // anew right after the roles and their texts have been reset.
        const TGuestChangeScope change(GuestNoticesOf(OpenEvent()));
        roles->ResetRoleConfig();
        roles->UpdateUIL();
    }
    StampRoleChange();
    MarkModified();
    FillCategoryRoleTree(roles);
    roles->RoleList()->NotifyRoleListChange();
}

// ---------------------------------------------------------------------------
// The window

TRoleManagerWindow::TRoleManagerWindow(TProgramState* state, QWidget* parent, IProgramWindows* windows,
                                       TOVMainForm* mainWindow)
    : TDockableForm(parent), FState(state), FWindows(windows)
{
    // Comes first because the tree frame made below takes the main window from here for its tool
    // bar and menu.
    SetMainWindow(mainWindow);
    FCaptionID = QStringLiteral("ROLE_MANAGER");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("ROLE_MANAGER"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setHandleWidth(4);
    FSplitter->setOpaqueResize(true);
    layout->addWidget(FSplitter);

    FCommands.Add({QStringLiteral("MODIFYBUTTON"), RoleWindowCommand([this] { ModifyRole(); }), [this](QAction* a) {
                       a->setEnabled(FRole && FRole->RoleType() != rtGuestGroupRole && !fRoleDataFrame->FormEnabled());
                   }});
    TranslateRoleWindowActions(FCommands.Actions());

    // The form frame does not exist yet at this point, so the constructor of the tree frame may
    // use the manager's state and main window but not its RoleDataFrame.
    fRoleTreeFrame = new TFrameRoleTree(this, FSplitter);
    fRoleTreeFrame->setMinimumWidth(120);
    auto* right = new QScrollArea(FSplitter);
    right->setFrameShape(QFrame::NoFrame);
    // The form keeps the size loadForm gives it and is scrolled when the window is smaller.
    right->setWidgetResizable(false);
    fRoleDataFrame = new TdynamicFrame(state);
    right->setWidget(fRoleDataFrame);
    fRoleDataFrame->SetMainWindow([this] { return MainWindow(); });
    fRoleDataFrame->CustomActions = FCommands.Actions();
    fRoleDataFrame->OnApplyData = [this](TdynamicFrame*) { roleDataApplied(); };
    FSplitter->addWidget(fRoleTreeFrame);
    FSplitter->addWidget(right);
    FSplitter->setStretchFactor(1, 1);
    loadForm();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    resize(527, 341);
    // No role is held yet, so this only disables the form and updates the modify button.
    SetRole(nullptr, false);
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        // The form lets go of the role's data before the role goes.
        connect(notices, &TEventNotifier::roleAboutToBeRemoved, this, [this](TOV_Role* r) {
            if (r == FRole.get())
                letGo();
        });
        connect(notices, &TGuestNotifier::rolesAboutToChange, this, &TRoleManagerWindow::rolesAboutToChange);
        connect(notices, &TGuestNotifier::rolesChanged, this, &TRoleManagerWindow::rolesChanged);
    }
}

// The form lives until the base class deletes the child widgets, after this window's own members
// are gone. It must let go of its data set here, as that can be the group copy owned by this
// window.
TRoleManagerWindow::~TRoleManagerWindow() { fRoleDataFrame->SetDataSet(nullptr); }

void TRoleManagerWindow::rolesAboutToChange()
{
    // Changes can be nested, and only the outermost one acts. The count goes up even when no role
    // is shown, so that it matches the decrease in rolesChanged.
    if (FChanging++ > 0 || !FRole)
        return;
    // Nothing the user typed is lost: it goes into the role first.
    if (fRoleDataFrame->FormEnabled() && fRoleDataFrame->IsModified())
        applyEdits();
    // Kept as a reference: if the change frees the role, it reads as null in rolesChanged and
    // nothing is shown again.
    FHeldRole = FRole;
    letGo();
}

void TRoleManagerWindow::rolesChanged()
{
    // Also sent alone (a group's or the roles' pictures changed).
    if (FChanging > 0 && --FChanging == 0) {
        // With two nested changes the count goes 1, 2, 1, 0, and the held role comes back only at
        // 0. It returns read-only, and only if no other role has been shown in the meantime.
        TOV_Role* role = FHeldRole.get();
        FHeldRole = nullptr;
        if (role && !FRole)
            SetRole(role, false);
    }
    RepaintRoleTree();
}

void TRoleManagerWindow::applyEdits()
{
    QAction* apply = fRoleDataFrame->ApplyData();
    // A disabled action ignores trigger(), so it is enabled first. The form then applies its data
    // as if the user had pressed the button, and roleDataApplied runs through OnApplyData.
    apply->setEnabled(true);
    apply->trigger();
}

void TRoleManagerWindow::loadForm()
{
    fRoleDataFrame->LoadForm2(QStringLiteral("ROLEDATA"));
    fRoleDataFrame->BuildForm();
    fRoleDataFrame->FitSize();
    // The form is made large enough for its full content and is never shrunk below the size it
    // already has.
    fRoleDataFrame->resize(fRoleDataFrame->MaxSize().expandedTo(fRoleDataFrame->size()));
}

void TRoleManagerWindow::showEvent(QShowEvent* e)
{
    TDockableForm::showEvent(e);
    const QSize form = fRoleDataFrame->MaxSize().expandedTo(fRoleDataFrame->size());
    FSplitter->setSizes({kLeftPanelWidth, form.width() + 4});
    // With a form 400 wide the window needs 231 + 4 + 400 + 4 = 639 pixels, so the initial 527
    // grows to that. A window the user made larger keeps its size.
    resize(std::max(width(), kLeftPanelWidth + FSplitter->handleWidth() + form.width() + 4),
           std::max(height(), form.height()));
}

bool TRoleManagerWindow::SetRole(TOV_Role* role, bool enableForm)
{
    // A group's role stays read-only even when the caller asks for editing.
    const bool editable = role && role->RoleType() != rtGuestGroupRole;
    if (role != FRole.get()) {
        if (FRole && fRoleDataFrame->FormEnabled() && fRoleDataFrame->IsModified()) {
            // Held across the question: a role that went meanwhile is not shown.
            const TRef<TOV_Role> wanted = role;
            const int answer = AskYesNoCancel(QStringLiteral("ROLEDATA_MODIFIED_APPLY"));
            // False leaves the old role and its edits in place. A wanted role that was freed while
            // the question was open counts as a cancel, because the raw pointer would no longer be
            // usable.
            if (answer == ov::mrCancel || (role && !wanted))
                return false;
            // Applying ends in roleDataApplied, which shows the old role again read-only; the
            // lines below then replace it with the new one. On no, the typed values are dropped
            // with the change of data set.
            if (answer == ov::mrYes)
                applyEdits();
        }
        FRole = role;
        FGroupRoleCopy.reset();
        fRoleDataFrame->UserData = role;
        if (!role) {
            fRoleDataFrame->SetDataSet(nullptr);
        } else if (role->RoleType() == rtGuestGroupRole) {
            // Never edited: a copy that shows the group's name and picture.
            FGroupRoleCopy = std::make_unique<TGenericDataSet>();
            FGroupRoleCopy->Assign(role->RoleData());
            FGroupRoleCopy->SetFieldInternal(QStringLiteral("ROLENAME"), role->DisplayName());
            if (TOV_GuestGroup* g = role->GuestGroup())
                FGroupRoleCopy->SetFieldInternal(QStringLiteral("IMAGE"),
                                                 g->GroupData()->GetField(QStringLiteral("IMAGE")));
            fRoleDataFrame->SetDataSet(FGroupRoleCopy.get());
        } else {
            fRoleDataFrame->SetDataSet(role->RoleData());
        }
        fRoleDataFrame->SetFormEnabled(editable && enableForm);
    } else if (!(fRoleDataFrame->FormEnabled() && fRoleDataFrame->IsModified())) {
        // The role shown: only whether it can be edited changes. A role
        // being edited keeps what the user typed, and the mark that asks
        // about it before it is left.
        fRoleDataFrame->SetFormEnabled(editable && enableForm);
    }
    updateModifyButton();
    return true;
}

void TRoleManagerWindow::letGo()
{
    // The role goes: nothing is asked, nothing applied.
    FRole = nullptr;
    FGroupRoleCopy.reset();
    fRoleDataFrame->UserData = nullptr;
    fRoleDataFrame->SetDataSet(nullptr);
    fRoleDataFrame->SetFormEnabled(false);
    updateModifyButton();
}

void TRoleManagerWindow::updateModifyButton() { FCommands.Update(); }

void TRoleManagerWindow::ModifyRole()
{
    if (!FRole || FRole->RoleType() == rtGuestGroupRole || fRoleDataFrame->FormEnabled())
        return;
    // The role is already shown, so SetRole takes its second branch and only enables the form,
    // without asking anything.
    SetRole(FRole.get(), true);
    fRoleDataFrame->Activate();
}

void TRoleManagerWindow::roleDataApplied()
{
    MarkModified();
    TOV_Role* role = FRole.get();
    if (!role)
        return;
    // A name another role has was refused: the role kept its own.
    if (role->RoleData()->GetField(QStringLiteral("ROLENAME")) != role->DisplayName())
        role->RoleData()->SetFieldInternal(QStringLiteral("ROLENAME"), role->DisplayName());
    fRoleTreeFrame->UpdateRole(role);
    // Setting the same role again would only touch the enabled state. Going through null binds the
    // data set anew, so the form shows the values the role really kept, and leaves it read-only.
    SetRole(nullptr, false);
    SetRole(role, false);
}

// Repaints the visible rows without a model signal, enough when only the pictures changed and no
// row did.
void TRoleManagerWindow::RepaintRoleTree() { fRoleTreeFrame->Tree()->viewport()->update(); }

void TRoleManagerWindow::UpdateFormUIL()
{
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    TranslateRoleWindowActions(FCommands.Actions());
    TOV_Role* role = FRole.get();
    // Role and editing state are read before letGo, which clears both. The form then has no data
    // while loadForm rebuilds it, and afterwards the same role is shown in the same state.
    const bool enabled = fRoleDataFrame->FormEnabled();
    letGo();
    loadForm();
    SetRole(role, enabled);
    fRoleTreeFrame->UpdateFormUIL();
}
