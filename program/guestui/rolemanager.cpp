#include "guestui/rolemanager.h"

#include "dynforms/dynframe.h"
#include "event/eventnotifier.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "event/roleimagedrag.h"
#include "foundation/dataset.h"
#include "foundation/imagelist_named.h"
#include "foundation/inifile.h"
#include "foundation/mainform.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "guestui/guestform.h"
#include "guestui/rolewindowparts.h"
#include "rooms/guestgroup.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kColumnsSection = QStringLiteral("RoleTree Columns");
constexpr int kLeftPanelWidth = 231;
// Deeper member chains than this are not shown (the configuration has no
// cycles; this only bounds what a damaged configuration could do).
constexpr int kMaxTreeDepth = 64;

// The column settings: the user's own when they have any, else the
// program's defaults (never written: the program folder stays as shipped).
QStringList ColumnSettings()
{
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
    if (!user->SectionExists(kColumnsSection))
        for (const QString& entry : current) {
            const int eq = entry.indexOf(u'=');
            user->WriteString(kColumnsSection, entry.left(eq), eq < 0 ? QString() : entry.mid(eq + 1));
        }
    user->WriteBool(kColumnsSection, key, visible);
    user->UpdateFile();
}

QIcon RoleIcon(int imageIndex)
{
    TOVMainForm* mf = MainForm();
    TNamedImageList* images = mf ? mf->SmallRoleImages() : nullptr;
    if (!images || imageIndex < 0 || imageIndex >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->GetImage(imageIndex)));
}

TRoleConfig* Roles() { return ProgramRoleConfig(); }

void MarkModified()
{
    if (TOVMainForm* mf = MainForm())
        mf->SetEModified(true);
}

} // namespace

// ---------------------------------------------------------------------------
// Tree items

TRoleTreeItem::TRoleTreeItem(TOV_Role* r) : QTreeWidgetItem(UserType), role(r)
{
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

QVariant TRoleTreeItem::data(int column, int itemRole) const
{
    if (!role)
        return QTreeWidgetItem::data(column, itemRole);
    switch (itemRole) {
    case Qt::DisplayRole: return role->DisplayName();
    case Qt::DecorationRole:
        if (column != 0)
            return {};
        if (role->RoleType() == rtGuestGroupRole && role->GuestGroup())
            return RoleIcon(role->GuestGroup()->ImageIndex());
        return RoleIcon(role->ImageIndex());
    case Qt::SizeHintRole: {
        TOVMainForm* mf = MainForm();
        const int h = mf && mf->SmallRoleImages() ? mf->SmallRoleImages()->Height() : 16;
        return QSize(-1, h + 1);
    }
    default: return QTreeWidgetItem::data(column, itemRole);
    }
}

// ---------------------------------------------------------------------------
// Tree view

TRoleTreeView::TRoleTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setRootIsDecorated(true);
    setUniformRowHeights(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

TRoleTreeItem* TRoleTreeView::itemAtPoint(const QPoint& viewportPos) const
{
    return static_cast<TRoleTreeItem*>(itemAt(viewportPos));
}

TRoleTreeItem* TRoleTreeView::nodeAt(const QPersistentModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return nullptr;
    return static_cast<TRoleTreeItem*>(itemFromIndex(index));
}

QStringList TRoleTreeView::mimeTypes() const
{
    return {QString::fromLatin1(MimeRoles), QString::fromLatin1(MimeRoleImage)};
}

QMimeData* TRoleTreeView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    std::unique_ptr<TRoleDragObject> drag = TRoleDragObject::CreateEmpty();
    for (QTreeWidgetItem* it : items) {
        auto* node = static_cast<TRoleTreeItem*>(it);
        if (node->kind == TRoleTreeItem::nkRole && node->role)
            drag->AddRoleTreeNode(indexFromItem(node), node->role, nullptr);
        else if (node->kind == TRoleTreeItem::nkGroup && node->group)
            drag->AddRoleTreeNode(indexFromItem(node), nullptr, node->group);
    }
    if (drag->Roles().isEmpty() && drag->GuestGroups().isEmpty())
        return nullptr;
    return new TOVDragMimeData(std::move(drag));
}

void TRoleTreeView::startDrag(Qt::DropActions)
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    QMimeData* data = mimeData(items);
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
    if (DragObjectAs<TRoleDragObject>(e->mimeData()) || DragObjectAs<TRoleImageDragObject>(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TRoleTreeView::dragMoveEvent(QDragMoveEvent* e)
{
    TRoleTreeItem* target = itemAtPoint(e->position().toPoint());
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
    TRoleTreeItem* target = itemAtPoint(e->position().toPoint());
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
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setObjectName(QStringLiteral("ROLETREE_TOOLBAR"));
    layout->addWidget(ToolBar1);
    RoleListTreeView = new TRoleTreeView(this);
    RoleListTreeView->setObjectName(QStringLiteral("RoleListTreeView"));
    layout->addWidget(RoleListTreeView, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    PopupMenu1 = new QMenu(this);
    PopupMenu2 = new QMenu(this);

    createActions();
    RoleListTreeView->canDrop = [this](const QMimeData* d, TRoleTreeItem* t, Qt::KeyboardModifiers m) {
        return canDropData(d, t, m);
    };
    RoleListTreeView->drop = [this](const QMimeData* d, TRoleTreeItem* t, Qt::KeyboardModifiers m) {
        return dropData(d, t, m);
    };
    connect(RoleListTreeView, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Selecting shows the role read-only, unless one is being edited.
        const QList<TRoleTreeItem*> sel = selectedNodes();
        if (sel.size() == 1 && sel.front()->role && !FManager->RoleDataFrame()->FormEnabled())
            FManager->SetRole(sel.front()->role, false);
        UpdateActions();
    });
    connect(RoleListTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) {
        auto* node = static_cast<TRoleTreeItem*>(it);
        if (node && node->role && FManager->SetRole(node->role, true))
            FManager->RoleDataFrame()->Activate();
    });
    connect(RoleListTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdateActions();
        PopupMenu1->popup(RoleListTreeView->viewport()->mapToGlobal(pos));
    });
    RoleListTreeView->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RoleListTreeView->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(RoleListTreeView->header()->mapToGlobal(pos)); });

    if (TEventNotifier* notices = MainForm() ? MainForm()->EventNotices() : nullptr) {
        connect(notices, &TEventNotifier::roleAboutToRemove, this, &TFrameRoleTree::letGoOf);
        for (auto signal : {&TGuestNotifier::groupListChanged, &TGuestNotifier::roleListChanged})
            connect(notices, signal, this, [this] { FillCategoryRoleTree(Roles()); });
    }
    BuildRoleWindowToolBar(ToolBar1, QStringLiteral("ROLETREE_TOOLBAR"), ActionList1);
    BuildRoleWindowMenu(PopupMenu1, QStringLiteral("ROLETREE_CONTEXTMENU"), ActionList1);
    CreateColumns();
}

TFrameRoleTree::~TFrameRoleTree() = default;

void TFrameRoleTree::createActions()
{
    auto add = [this](const char* name, std::function<void()> run) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run] { RunRoleWindowCommand(run); });
        ActionList1 << a;
        addAction(a);
        return a;
    };
    QAction* remove = add("REMOVE_ROLE", [this] { RemoveSelectedRoles(); });
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    add("ADD_ROLE", [this] { AddNewRole(); });
    // Present for the menu definitions; roles are copied by dragging.
    add("CUT_ROLE", {});
    add("COPY_ROLE", {});
    add("PASTE_ROLE", {});
    add("EDIT_ROLE", [this] { ModifySelectedRole(); });
    add("RESET_ROLES", [this] { ResetRoles(); });
    add("SAVE_ROLES", [this] { SaveRoles(); });
    add("LOAD_ROLES", [this] { LoadRoles(); });
    TranslateRoleWindowActions(ActionList1);

    // One checkable column action per configured key.
    for (const QString& entry : ColumnSettings()) {
        const int eq = entry.indexOf(u'=');
        const QString key = eq < 0 ? entry : entry.left(eq);
        auto* a = new QAction(this);
        a->setObjectName(QStringLiteral("COLUMN_") + key);
        a->setData(key);
        a->setCheckable(true);
        a->setText(LocalizedText(QStringLiteral("DATA_TEXT"), key, key));
        connect(a, &QAction::triggered, this, [this, a] { columnToggled(a); });
        FColumnActions << a;
        PopupMenu2->addAction(a);
    }
}

QAction* TFrameRoleTree::Action(const QString& name) const
{
    for (QAction* a : ActionList1 + FColumnActions)
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

void TFrameRoleTree::CreateColumns()
{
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
        widths << (i == 0 ? 200 : 100);
    }
    RoleListTreeView->clear();
    RoleListTreeView->setColumnCount(static_cast<int>(captions.size()));
    RoleListTreeView->setHeaderLabels(captions);
    RoleListTreeView->setHeaderHidden(captions.isEmpty());
    for (int i = 0; i < widths.size(); ++i)
        RoleListTreeView->setColumnWidth(i, widths[i]);
    FillCategoryRoleTree(Roles());
}

void TFrameRoleTree::columnToggled(QAction* action)
{
    WriteColumnSetting(action->data().toString(), action->isChecked());
    CreateColumns();
}

void TFrameRoleTree::FillCategoryRoleTree(TRoleConfig* roles)
{
    RoleListTreeView->setUpdatesEnabled(false);
    RoleListTreeView->clear();
    if (TOV_Role* root = roles ? roles->FindRoleByID(0) : nullptr)
        for (TOV_Role* member : root->GetSubRoleList())
            addRoleNode(nullptr, member);
    RoleListTreeView->setUpdatesEnabled(true);
    UpdateActions();
}

TRoleTreeItem* TFrameRoleTree::addRoleNode(QTreeWidgetItem* parent, TOV_Role* role)
{
    auto* node = new TRoleTreeItem(role);
    if (parent)
        parent->addChild(node);
    else
        RoleListTreeView->addTopLevelItem(node);
    addMemberNodes(node);
    return node;
}

void TFrameRoleTree::addMemberNodes(TRoleTreeItem* node)
{
    // A member already on the node's own path would repeat the path without
    // end; it is left out (and so is anything beyond the depth limit).
    int depth = 0;
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent()) {
        if (static_cast<TRoleTreeItem*>(up)->role == node->role || ++depth > kMaxTreeDepth)
            return;
    }
    for (TOV_Role* member : node->role->GetSubRoleList())
        addRoleNode(node, member);
}

void TFrameRoleTree::refreshNode(TRoleTreeItem* node)
{
    const bool expanded = node->isExpanded();
    qDeleteAll(node->takeChildren());
    addMemberNodes(node);
    node->setExpanded(expanded);
}

QList<TRoleTreeItem*> TFrameRoleTree::NodesOf(const TOV_Role* role) const
{
    QList<TRoleTreeItem*> nodes;
    for (QTreeWidgetItemIterator it(RoleListTreeView); *it; ++it) {
        auto* node = static_cast<TRoleTreeItem*>(*it);
        if (node->role == role)
            nodes << node;
    }
    return nodes;
}

void TFrameRoleTree::UpdateTreeRoleNodes(TOV_Role* role, QTreeWidgetItem* excludenode)
{
    RoleListTreeView->setUpdatesEnabled(false);
    for (TRoleTreeItem* node : NodesOf(role))
        if (node != excludenode)
            refreshNode(node);
    RoleListTreeView->setUpdatesEnabled(true);
    RoleListTreeView->viewport()->update();
}

void TFrameRoleTree::UpdateRole(TOV_Role* role) { UpdateTreeRoleNodes(role, nullptr); }

QList<TRoleTreeItem*> TFrameRoleTree::selectedNodes() const
{
    QList<TRoleTreeItem*> nodes;
    for (QTreeWidgetItem* it : RoleListTreeView->selectedItems())
        nodes << static_cast<TRoleTreeItem*>(it);
    return nodes;
}

TOV_Role* TFrameRoleTree::parentRoleOf(QTreeWidgetItem* node) const
{
    if (auto* parent = static_cast<TRoleTreeItem*>(node ? node->parent() : nullptr))
        return parent->role;
    TRoleConfig* roles = Roles();
    return roles ? roles->FindRoleByID(0) : nullptr;
}

void TFrameRoleTree::letGoOf(TOV_Role* role)
{
    // The role goes: its nodes (and what stands below them) go first.
    for (TRoleTreeItem* node : NodesOf(role)) {
        // A node inside another node of the role went with that one.
        if (!NodesOf(role).contains(node))
            continue;
        delete node;
    }
}

void TFrameRoleTree::AddNewRole()
{
    TRoleConfig* roles = Roles();
    if (!roles)
        return;
    const QList<TRoleTreeItem*> sel = selectedNodes();
    TRoleTreeItem* parentNode = sel.size() == 1 ? sel.front() : nullptr;
    TOV_Role* parentRole = parentNode ? parentNode->role : nullptr;
    if (parentRole && parentRole->RoleType() == rtGuestGroupRole)
        return;
    TOV_Role* role = roles->AddNewRole(parentRole);
    if (!role)
        return;
    TRoleTreeItem* node = addRoleNode(parentNode, role);
    if (parentRole)
        UpdateTreeRoleNodes(parentRole, parentNode);
    RoleListTreeView->clearSelection();
    RoleListTreeView->scrollToItem(node);
    RoleListTreeView->setCurrentItem(node);
    node->setSelected(true);
    MarkModified();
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
    const QList<TRoleTreeItem*> sel = selectedNodes();
    if (sel.size() != 1 || !sel.front()->role || sel.front()->role->RoleType() == rtGuestGroupRole)
        return;
    if (FManager->SetRole(sel.front()->role, true))
        FManager->RoleDataFrame()->Activate();
}

bool TFrameRoleTree::RemoveSelectedRoles()
{
    TRoleConfig* roles = Roles();
    if (!roles)
        return true;
    if (TGuestFormWindow* form = GuestFormWindow(); form && !form->SetGuest(nullptr, false))
        return false;
    if (!FManager->SetRole(nullptr, false))
        return false;
    QList<TRoleTreeItem*> nodes;
    for (TRoleTreeItem* n : selectedNodes())
        if (n->role)
            nodes << n;
    // Which parents to refresh, by role: nodes come and go while removing.
    QList<TOV_Role*> parents;
    bool removed = false;
    for (TRoleTreeItem* node : nodes) {
        // A node under a node removed before went with it.
        if (!NodesOf(node->role).contains(node))
            continue;
        TOV_Role* role = node->role;
        if (role->RoleType() == rtGuestGroupRole && !node->parent())
            continue;
        if (role->RefCount() <= 1 &&
            AskYesNo(QStringLiteral("CONFIRM_ROLE_DELETE_SINGLE"), {role->DisplayName()}, 1) != ov::mrYes)
            continue;
        TOV_Role* parent = parentRoleOf(node);
        if (parent)
            parent->RemoveMemberRole(role->RoleID());
        delete node;
        if (parent && !parents.contains(parent))
            parents << parent;
        removed = true;
    }
    if (!removed)
        return true;
    for (TOV_Role* parent : parents)
        UpdateTreeRoleNodes(parent, nullptr);
    roles->RoleList()->UpdateParentRoles();
    roles->RoleList()->UpdateCompatRoles();
    // Roles no role lists any more are freed (and leave seats and guests).
    roles->Cleanup();
    StampRoleChange();
    MarkModified();
    roles->RoleList()->NotifyRoleListChange();
    updateStatus();
    return true;
}

bool TFrameRoleTree::canDropData(const QMimeData* data, TRoleTreeItem* target, Qt::KeyboardModifiers) const
{
    if (DragObjectAs<TRoleImageDragObject>(data))
        return target && target->role && target->role->RoleType() != rtGuestGroupRole;
    auto* drag = DragObjectAs<TRoleDragObject>(data);
    if (!drag || drag->Roles().isEmpty())
        return false;
    TOV_Role* onto = target ? target->role : parentRoleOf(nullptr);
    if (!onto || onto->RoleType() == rtGuestGroupRole)
        return false;
    if (!target)
        return true;
    for (TOV_Role* r : drag->Roles())
        if (!onto->CanAddRole(r->RoleID()))
            return false;
    return true;
}

bool TFrameRoleTree::dropData(const QMimeData* data, TRoleTreeItem* target, Qt::KeyboardModifiers mods)
{
    if (!canDropData(data, target, mods))
        return false;
    if (auto* image = DragObjectAs<TRoleImageDragObject>(data)) {
        const bool done = image->DropOnRole(target->role);
        RoleListTreeView->viewport()->update();
        return done;
    }
    dropRoles(DragObjectAs<TRoleDragObject>(data), target, mods & Qt::ShiftModifier);
    return true;
}

void TFrameRoleTree::dropRoles(TRoleDragObject* drag, TRoleTreeItem* target, bool move)
{
    TRoleConfig* roles = Roles();
    TOV_Role* root = roles ? roles->FindRoleByID(0) : nullptr;
    TOV_Role* onto = target ? target->role : root;
    if (!onto)
        return;
    // Where each dragged role came from, taken before anything changes.
    QList<TOV_Role*> oldParents;
    QList<QPersistentModelIndex> oldNodes;
    for (int i = 0; i < drag->Roles().size(); ++i) {
        TRoleTreeItem* node = i < drag->DraggedNodes().size() ? RoleListTreeView->nodeAt(drag->DraggedNodes()[i])
                                                              : nullptr;
        oldParents << (node ? parentRoleOf(node) : nullptr);
        oldNodes << (node ? drag->DraggedNodes()[i] : QPersistentModelIndex());
    }
    for (int i = 0; i < drag->Roles().size(); ++i) {
        TOV_Role* role = drag->Roles()[i];
        if (!onto->CanAddRole(role->RoleID()))
            continue;
        onto->AddMemberRole(role->RoleID());
        if (onto == root)
            addRoleNode(nullptr, role);
        else
            UpdateTreeRoleNodes(onto, nullptr);
        TOV_Role* oldParent = oldParents[i];
        if (!move || !oldParent)
            continue;
        const bool groupAtTop = role->RoleType() == rtGuestGroupRole && oldParent == root;
        if (!groupAtTop)
            oldParent->RemoveMemberRole(role->RoleID());
        if (oldParent == root) {
            if (!groupAtTop)
                delete RoleListTreeView->nodeAt(oldNodes[i]);
        } else {
            UpdateTreeRoleNodes(oldParent, nullptr);
        }
    }
    if (roles) {
        roles->RoleList()->UpdateParentRoles();
        roles->RoleList()->UpdateCompatRoles();
    }
    StampRoleChange();
    updateStatus();
}

void TFrameRoleTree::UpdateActions()
{
    const QList<TRoleTreeItem*> sel = selectedNodes();
    auto isGroupRole = [](const TRoleTreeItem* n) { return n->role && n->role->RoleType() == rtGuestGroupRole; };
    if (QAction* a = Action(QStringLiteral("ADD_ROLE")))
        a->setEnabled(sel.size() < 2 && (sel.isEmpty() || !isGroupRole(sel.front())));
    if (QAction* a = Action(QStringLiteral("EDIT_ROLE")))
        a->setEnabled(sel.size() == 1 && sel.front()->role && !isGroupRole(sel.front()));
    if (QAction* a = Action(QStringLiteral("REMOVE_ROLE"))) {
        bool ok = !sel.isEmpty();
        for (const TRoleTreeItem* n : sel)
            if (isGroupRole(n) && !n->parent())
                ok = false;
        a->setEnabled(ok);
    }
    updateStatus();
}

void TFrameRoleTree::updateStatus()
{
    TRoleConfig* roles = Roles();
    const int count = roles ? roles->RoleList()->count() : 0;
    StatusBar1->showMessage(LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("ROLETREE_STATUS"),
                                             QStringLiteral("%d"), {count}));
}

void TFrameRoleTree::UpdateFormUIL()
{
    TranslateRoleWindowActions(ActionList1);
    for (QAction* a : FColumnActions)
        a->setText(LocalizedText(QStringLiteral("DATA_TEXT"), a->data().toString(), a->data().toString()));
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
        QString error;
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
    roles->ResetRoleConfig();
    roles->UpdateUIL();
    StampRoleChange();
    MarkModified();
    FillCategoryRoleTree(roles);
    roles->RoleList()->NotifyRoleListChange();
}

// ---------------------------------------------------------------------------
// The window

TRoleManagerWindow::TRoleManagerWindow(QWidget* parent) : TDockableForm(parent)
{
    FCaptionID = QStringLiteral("ROLE_MANAGER");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("ROLE_MANAGER"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setHandleWidth(4);
    FSplitter->setOpaqueResize(true);
    layout->addWidget(FSplitter);

    auto* modify = new QAction(this);
    modify->setObjectName(QStringLiteral("MODIFYBUTTON"));
    connect(modify, &QAction::triggered, this, [this] { RunRoleWindowCommand([this] { ModifyRole(); }); });
    RoleFormActions << modify;
    TranslateRoleWindowActions(RoleFormActions);

    fRoleTreeFrame = new TFrameRoleTree(this, FSplitter);
    fRoleTreeFrame->setMinimumWidth(120);
    auto* right = new QScrollArea(FSplitter);
    right->setFrameShape(QFrame::NoFrame);
    right->setWidgetResizable(false);
    fRoleDataFrame = new TdynamicFrame;
    right->setWidget(fRoleDataFrame);
    fRoleDataFrame->CustomActions = RoleFormActions;
    fRoleDataFrame->OnApplyData = [this](TdynamicFrame*) { roleDataApplied(); };
    FSplitter->addWidget(fRoleTreeFrame);
    FSplitter->addWidget(right);
    FSplitter->setStretchFactor(1, 1);
    loadForm();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    resize(527, 341);
    SetRole(nullptr, false);
    if (TEventNotifier* notices = MainForm() ? MainForm()->EventNotices() : nullptr) {
        connect(notices, &TEventNotifier::roleAboutToRemove, this, [this](TOV_Role* r) {
            if (r == FHeldRole)
                FHeldRole = nullptr;
            if (r == FRole)
                letGo();
        });
        connect(notices, &TGuestNotifier::rolesAboutToChange, this, &TRoleManagerWindow::rolesAboutToChange);
        connect(notices, &TGuestNotifier::rolesChanged, this, &TRoleManagerWindow::rolesChanged);
    }
}

TRoleManagerWindow::~TRoleManagerWindow() { fRoleDataFrame->SetDataSet(nullptr); }

void TRoleManagerWindow::rolesAboutToChange()
{
    if (FChanging++ > 0 || !FRole)
        return;
    // Nothing the user typed is lost: it goes into the role first.
    if (fRoleDataFrame->FormEnabled() && fRoleDataFrame->IsModified())
        applyEdits();
    FHeldRole = FRole;
    letGo();
}

void TRoleManagerWindow::rolesChanged()
{
    // Also sent alone (a group's or the roles' pictures changed).
    if (FChanging > 0 && --FChanging == 0) {
        TOV_Role* role = FHeldRole;
        FHeldRole = nullptr;
        if (role && !FRole)
            SetRole(role, false);
    }
    RepaintRoleTree();
}

void TRoleManagerWindow::applyEdits()
{
    QAction* apply = fRoleDataFrame->ApplyData();
    apply->setEnabled(true);
    apply->trigger();
}

void TRoleManagerWindow::loadForm()
{
    fRoleDataFrame->LoadForm2(QStringLiteral("ROLEDATA"));
    fRoleDataFrame->BuildForm();
    fRoleDataFrame->FitSize();
    fRoleDataFrame->resize(fRoleDataFrame->MaxSize().expandedTo(fRoleDataFrame->size()));
}

void TRoleManagerWindow::showEvent(QShowEvent* e)
{
    TDockableForm::showEvent(e);
    const QSize form = fRoleDataFrame->MaxSize().expandedTo(fRoleDataFrame->size());
    FSplitter->setSizes({kLeftPanelWidth, form.width() + 4});
    resize(std::max(width(), kLeftPanelWidth + FSplitter->handleWidth() + form.width() + 4),
           std::max(height(), form.height()));
}

bool TRoleManagerWindow::SetRole(TOV_Role* role, bool enableForm)
{
    if (role != FRole) {
        if (FRole && fRoleDataFrame->FormEnabled() && fRoleDataFrame->IsModified()) {
            const int answer = AskYesNoCancel(QStringLiteral("ROLEDATA_MODIFIED_APPLY"));
            if (answer == ov::mrCancel)
                return false;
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
    }
    fRoleDataFrame->SetFormEnabled(role && role->RoleType() != rtGuestGroupRole && enableForm);
    fRoleDataFrame->SetModified(false);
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

void TRoleManagerWindow::updateModifyButton()
{
    if (!RoleFormActions.isEmpty())
        RoleFormActions.front()->setEnabled(FRole && FRole->RoleType() != rtGuestGroupRole &&
                                            !fRoleDataFrame->FormEnabled());
}

void TRoleManagerWindow::ModifyRole()
{
    if (!FRole || FRole->RoleType() == rtGuestGroupRole || fRoleDataFrame->FormEnabled())
        return;
    SetRole(FRole, true);
    fRoleDataFrame->Activate();
}

void TRoleManagerWindow::roleDataApplied()
{
    MarkModified();
    TOV_Role* role = FRole;
    if (!role)
        return;
    // A name another role has was refused: the role kept its own.
    if (role->RoleData()->GetField(QStringLiteral("ROLENAME")) != role->DisplayName())
        role->RoleData()->SetFieldInternal(QStringLiteral("ROLENAME"), role->DisplayName());
    fRoleTreeFrame->UpdateRole(role);
    fRoleTreeFrame->Tree()->viewport()->update();
    SetRole(nullptr, false);
    SetRole(role, false);
}

void TRoleManagerWindow::RepaintRoleTree() { fRoleTreeFrame->Tree()->viewport()->update(); }

void TRoleManagerWindow::UpdateFormUIL()
{
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    TranslateRoleWindowActions(RoleFormActions);
    TOV_Role* role = FRole;
    const bool enabled = fRoleDataFrame->FormEnabled();
    letGo();
    loadForm();
    SetRole(role, enabled);
    fRoleTreeFrame->UpdateFormUIL();
}
