#pragma once
// The role manager: the tree of the program's roles (which roles are members
// of which) on the left, the shown role's data on the form "ROLEDATA" on the
// right. A role stands in the tree once under every role it is a member of.
// Roles are added, removed, given pictures (a role picture dropped on a
// node), rearranged by dragging them onto other roles (Shift moves, else the
// role becomes a member of one more role), and dragged onto guests, seats
// and tables; role files are saved, loaded and reset.
//
// The tree is a model over the role configuration (TRoleTreeModel): its
// nodes hold their roles through handles, follow the member lists whenever
// roles change (keeping the nodes that stay, and with them what the user
// expanded), and drop a role's nodes when the configuration announces that
// the role goes.

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "foundation/objectref.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

class IProgramWindows;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class TdynamicFrame;
class TGenericDataSet;
class TOV_Role;
class TProgramState;
class TRoleConfig;
class TRoleDragObject;
class TRoleManagerWindow;

// One node of the role tree: a place of a role below its parent's role.
struct TRoleNode {
    TRef<TOV_Role> role;
    TRoleNode* parent = nullptr;
    std::vector<std::unique_ptr<TRoleNode>> children;
    int row = 0;
};

class TRoleTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TRoleTreeModel(QObject* parent = nullptr);
    ~TRoleTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The drag of the roles of the nodes (each with its node).
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction; }

    // The column captions; every column shows the role's name.
    void SetColumns(const QStringList& captions);
    // Builds the tree anew from the root role (id 0) of `roles`.
    void Fill(TRoleConfig* roles);
    // Brings the tree in line with the member lists of `roles`: nodes of
    // roles that left a member list go, nodes of new members come in their
    // place (ascending id), the others stay as they are.
    void Sync(TRoleConfig* roles);
    // The role goes: its nodes (and what stands below them) leave the tree.
    void RoleGoes(const TOV_Role* role);
    // The role's name or picture changed: its nodes are shown anew.
    void RoleChanged(const TOV_Role* role);

    TRoleNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TRoleNode* node, int column = 0) const;
    // Every node in tree order (parents before their children).
    QList<TRoleNode*> AllNodes() const;
    // Every node of the role, in tree order.
    QList<TRoleNode*> NodesOf(const TOV_Role* role) const;
    bool IsTopLevel(const TRoleNode* node) const { return node && node->parent == FRoot.get(); }
    // The child of `parent` (nullptr: the top level) that stands for `role`.
    TRoleNode* ChildOf(const TRoleNode* parent, const TOV_Role* role) const;
    // The role a node stands below: its parent's, the root role for a node
    // at the top level.
    TOV_Role* ParentRoleOf(const TRoleNode* node) const;
    TOV_Role* RootRole() const { return FRoot->role.get(); }

private:
    void buildChildren(TRoleNode* node, int depth);
    void syncChildren(TRoleNode* node, int depth);
    void removeChild(TRoleNode* parent, int row);
    void insertChild(TRoleNode* parent, int row, TOV_Role* role, int depth);
    static void renumber(TRoleNode* parent);
    // The members shown below `node`: none where the member lists would
    // repeat the node's own path or go deeper than any real hierarchy.
    static QList<TOV_Role*> membersShown(const TRoleNode* node, int depth);

    std::unique_ptr<TRoleNode> FRoot;
    QStringList FCaptions;
};

// The tree view: starts role drags and takes roles and role pictures.
class TRoleTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TRoleTreeView(QWidget* parent = nullptr);
    TRoleTreeModel* RoleModel() const;
    // The node under a point of the viewport, nullptr over empty space.
    TRoleNode* NodeAtPoint(const QPoint& viewportPos) const;

    std::function<bool(const QMimeData*, TRoleNode*, Qt::KeyboardModifiers)> canDrop;
    std::function<bool(const QMimeData*, TRoleNode*, Qt::KeyboardModifiers)> drop;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

class TFrameRoleTree : public QWidget {
    Q_OBJECT
public:
    explicit TFrameRoleTree(TRoleManagerWindow* manager, QWidget* parent = nullptr);
    ~TFrameRoleTree() override;

    TRoleTreeView* Tree() const { return RoleListTreeView; }
    TRoleTreeModel* Model() const { return FModel; }
    QToolBar* ToolBar() const { return FToolBar; }
    QMenu* ContextMenu() const { return FRoleMenu; }
    QAction* Action(const QString& name) const;
    const QStringList& RoleColumnList() const { return FRoleColumnList; }

    void FillCategoryRoleTree(TRoleConfig* roles);
    void CreateColumns();
    void AddNewRole();
    void ModifySelectedRole();
    bool RemoveSelectedRoles();
    void UpdateRole(TOV_Role* role);
    void UpdateActions();
    void UpdateFormUIL();

    void SaveRoles();
    void LoadRoles();
    void ResetRoles();

private:
    QList<TRoleNode*> selectedNodes() const;
    void selectNode(TRoleNode* node);
    bool canDropData(const QMimeData* data, TRoleNode* target, Qt::KeyboardModifiers mods) const;
    bool dropData(const QMimeData* data, TRoleNode* target, Qt::KeyboardModifiers mods);
    void dropRoles(const TRoleDragObject& drag, TRoleNode* target, bool move);
    // After member lists changed here: the sets recomputed, the tree in
    // line, roles no role lists any more freed (when asked), the event
    // modified, the other windows told.
    void membersChanged(bool freeUnlisted);
    void columnToggled(QAction* action);
    void createActions();
    void updateStatus();
    QString roleFilesFilter() const;

    TRoleManagerWindow* FManager;
    QToolBar* FToolBar;
    TRoleTreeView* RoleListTreeView;
    TRoleTreeModel* FModel;
    QStatusBar* StatusBar1;
    QMenu* FRoleMenu;
    QMenu* PopupMenu2;
    // The role commands and one switch per column (its key in its data).
    TCommandTable FCommands{this, {}};
    QStringList FRoleColumnList;
};

class TRoleManagerWindow : public TDockableForm {
    Q_OBJECT
public:
    // `windows` (nullptr: a window on its own) reaches the guest window,
    // which lets go of its guest before roles go; the tool bar and menu also
    // take the actions of `mainWindow` (nullptr: none). `state`: the
    // program's state whose roles it edits (nullptr: none).
    explicit TRoleManagerWindow(TProgramState* state, QWidget* parent = nullptr, IProgramWindows* windows = nullptr,
                                TOVMainForm* mainWindow = nullptr);
    ~TRoleManagerWindow() override;
    IProgramWindows* Windows() const { return FWindows; }
    TProgramState* State() const { return FState; }

    TdynamicFrame* RoleDataFrame() const { return fRoleDataFrame; }
    TFrameRoleTree* RoleTreeFrame() const { return fRoleTreeFrame; }

    // Shows a role (or none), editable only when `enableForm` and the role
    // is a system or user role. False only when the user cancels at the
    // question about unapplied edits; then nothing changed. The role shown
    // already keeps what the user typed.
    bool SetRole(TOV_Role* role, bool enableForm);
    // The role shown read-only (asking about edits).
    bool SetRole(TOV_Role* role) { return SetRole(role, false); }
    TOV_Role* CurrentRole() const { return FRole.get(); }
    void RepaintRoleTree();

    void ModifyRole();
    void UpdateFormUIL() override;
    void UpdateFormColors() override {}

protected:
    void showEvent(QShowEvent* e) override;

private:
    TProgramState* FState;
    IProgramWindows* FWindows = nullptr;
    void loadForm();
    void roleDataApplied();
    void letGo();
    // A command changes roles (rooms/guestnotifier.h): the edits go into the
    // role, which is shown again once the change is done.
    void rolesAboutToChange();
    void rolesChanged();
    // Writes the user's edits into the role (the form's apply).
    void applyEdits();
    void updateModifyButton();

    TdynamicFrame* fRoleDataFrame = nullptr;
    TFrameRoleTree* fRoleTreeFrame = nullptr;
    QSplitter* FSplitter = nullptr;
    // MODIFYBUTTON of the role form.
    TCommandTable FCommands{this, {}};
    TRef<TOV_Role> FRole;
    // The role let go of while roles change, and how deep the changes nest.
    TRef<TOV_Role> FHeldRole;
    int FChanging = 0;
    // A group role shows a copy of its data with the group's name and image.
    std::unique_ptr<TGenericDataSet> FGroupRoleCopy;
};
