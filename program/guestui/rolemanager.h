#pragma once
// The role manager: the tree of the program's roles (which roles are members
// of which) on the left, the shown role's data on the form "ROLEDATA" on the
// right. A role stands in the tree once under every role it is a member of.
// Roles are added, removed, given pictures (a role picture dropped on a
// node), rearranged by dragging them onto other roles (Shift moves, else the
// role becomes a member of one more role), and dragged onto guests, seats
// and tables; role files are saved, loaded and reset.
//
// The tree's items hold the role they stand for and read its name and
// picture when they are painted; the role configuration's removal notice
// takes an item out before its role goes.

#include "foundation/dockform.h"

#include <QAction>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

#include <memory>

class QSplitter;
class QStatusBar;
class QToolBar;
class QMenu;
class TdynamicFrame;
class TGenericDataSet;
class TOV_GuestGroup;
class TOV_Role;
class TRoleConfig;
class TRoleDragObject;
class TRoleImageDragObject;
class TRoleManagerWindow;

// One node of the role tree: a role (kind 0) or a guest group (kind 1).
class TRoleTreeItem : public QTreeWidgetItem {
public:
    enum Kind { nkRole = 0, nkGroup = 1 };
    TRoleTreeItem(TOV_Role* role);
    QVariant data(int column, int role) const override;

    Kind kind = nkRole;
    TOV_Role* role = nullptr;
    TOV_GuestGroup* group = nullptr;
};

// The tree view: starts role drags and takes roles and role pictures.
class TRoleTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TRoleTreeView(QWidget* parent = nullptr);
    TRoleTreeItem* itemAtPoint(const QPoint& viewportPos) const;
    // The node of a model index of this tree, nullptr for another tree's.
    TRoleTreeItem* nodeAt(const QPersistentModelIndex& index) const;
    // The drag data of the selected nodes (as a drag starts it).
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

    std::function<bool(const QMimeData*, TRoleTreeItem*, Qt::KeyboardModifiers)> canDrop;
    std::function<bool(const QMimeData*, TRoleTreeItem*, Qt::KeyboardModifiers)> drop;

protected:
    QStringList mimeTypes() const override;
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
    QToolBar* ToolBar() const { return ToolBar1; }
    QAction* Action(const QString& name) const;
    const QStringList& RoleColumnList() const { return FRoleColumnList; }

    void FillCategoryRoleTree(TRoleConfig* roles);
    void CreateColumns();
    void AddNewRole();
    void ModifySelectedRole();
    bool RemoveSelectedRoles();
    void UpdateRole(TOV_Role* role);
    void UpdateTreeRoleNodes(TOV_Role* role, QTreeWidgetItem* excludenode);
    // Every node of the role, in tree order.
    QList<TRoleTreeItem*> NodesOf(const TOV_Role* role) const;
    void UpdateActions();
    void UpdateFormUIL();

    void SaveRoles();
    void LoadRoles();
    void ResetRoles();

private:
    TRoleTreeItem* addRoleNode(QTreeWidgetItem* parent, TOV_Role* role);
    void addMemberNodes(TRoleTreeItem* node);
    void refreshNode(TRoleTreeItem* node);
    QList<TRoleTreeItem*> selectedNodes() const;
    TOV_Role* parentRoleOf(QTreeWidgetItem* node) const;
    bool canDropData(const QMimeData* data, TRoleTreeItem* target, Qt::KeyboardModifiers mods) const;
    bool dropData(const QMimeData* data, TRoleTreeItem* target, Qt::KeyboardModifiers mods);
    void dropRoles(TRoleDragObject* drag, TRoleTreeItem* target, bool move);
    void letGoOf(TOV_Role* role);
    void columnToggled(QAction* action);
    void createActions();
    void updateStatus();
    QString roleFilesFilter() const;

    TRoleManagerWindow* FManager;
    QToolBar* ToolBar1;
    TRoleTreeView* RoleListTreeView;
    QStatusBar* StatusBar1;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QList<QAction*> ActionList1;
    QList<QAction*> FColumnActions;
    QStringList FRoleColumnList;
};

class TRoleManagerWindow : public TDockableForm {
    Q_OBJECT
public:
    explicit TRoleManagerWindow(QWidget* parent = nullptr);
    ~TRoleManagerWindow() override;

    TdynamicFrame* RoleDataFrame() const { return fRoleDataFrame; }
    TFrameRoleTree* RoleTreeFrame() const { return fRoleTreeFrame; }

    // Shows a role (or none), editable only when `enableForm` and the role
    // is a system or user role. False only when the user cancels at the
    // question about unapplied edits; then nothing changed.
    bool SetRole(TOV_Role* role, bool enableForm);
    // The role shown read-only (asking about edits).
    bool SetRole(TOV_Role* role) { return SetRole(role, false); }
    TOV_Role* CurrentRole() const { return FRole; }
    void RepaintRoleTree();

    void ModifyRole();
    void UpdateFormUIL() override;
    void UpdateFormColors() override {}

protected:
    void showEvent(QShowEvent* e) override;

private:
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
    QList<QAction*> RoleFormActions;
    TOV_Role* FRole = nullptr;
    // The role let go of while roles change, and how deep the changes nest.
    TOV_Role* FHeldRole = nullptr;
    int FChanging = 0;
    // A group role shows a copy of its data with the group's name and image.
    std::unique_ptr<TGenericDataSet> FGroupRoleCopy;
};
