#pragma once
// The base of every list of guests or seats: a tree view over a node model,
// a tool bar, a header menu that toggles columns, a hidden find bar with
// find-as-you-type, a one-line status bar and the column configuration kept
// in the user's settings file. Concrete frames fill in the hooks; the base
// knows nothing of guests or seats beyond the guest name search.
//
// The model holds one object reference per node and asks the frame for every
// text, picture and sort key on demand; the view never copies the data.

#include "controls/commandtable.h"
#include "foundation/objectref.h"
#include "platform/colour.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class TOV_Filter;
class TOV_FilterSet;
class QAction;
class QLabel;
class QLineEdit;
class QMimeData;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;
class TFieldItem;
class TFieldItems;
class TOVFindDialog;
class TOV_Guest;
class TBaseTreeviewFrame;

class TOV_GuestGroup;
class TOV_Object;
class TOV_Seat;
class TOVMainForm;
class TProgramState;

// A table of a room as a node holds it (any room object that has seats).
struct TTableRef {
    TRef<TOV_Object> table;
};

// One node: the object it stands for (a guest, a group, a table or a seat),
// its children in shown order, hidden by the filter or not. The typed
// accessors give the object when the node is of that kind, else nullptr.
// Nodes hold handles: a node whose object went (its removal notice takes
// the node first) stands for nothing, and no object is found at it.
struct TTreeNode {
    enum TKind { nkNone = 0, nkGuest, nkGroup, nkTable, nkSeat };
    using TObject = std::variant<std::monostate, TRef<TOV_Guest>, TRef<TOV_GuestGroup>, TTableRef, TRef<TOV_Seat>>;

    TObject object;
    bool hidden = false;
    TTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> children;
    int row = 0;

    TKind Kind() const { return static_cast<TKind>(object.index()); }
    TOV_Guest* Guest() const { return get<TOV_Guest>(); }
    TOV_GuestGroup* Group() const { return get<TOV_GuestGroup>(); }
    TOV_Object* Table() const
    {
        const auto* t = std::get_if<TTableRef>(&object);
        return t ? t->table.get() : nullptr;
    }
    TOV_Seat* Seat() const { return get<TOV_Seat>(); }
    bool Visible() const { return !hidden && !(parent && parent->hidden); }

private:
    friend class TTreeNodeModel;
    template <class T>
    T* get() const
    {
        const TRef<T>* p = std::get_if<TRef<T>>(&object);
        return p ? p->get() : nullptr;
    }
    // The object's RefId when the node was made (0 for none): where the
    // model's lookup files the node.
    std::uint64_t key = 0;
};

// A sort key: numbers compare as numbers, texts without regard to case.
struct TSortKey {
    bool numeric = false;
    qint64 number = 0;
    QString text;
};

class TTreeNodeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TTreeNodeModel(TBaseTreeviewFrame* frame);
    ~TTreeNodeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // Guests are moved, database rows copied, roles linked to guests.
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction | Qt::LinkAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    // Filling: Clear, then AddNode (a nullptr parent is the top level), then
    // EndFill; the view sees one reset.
    void BeginFill();
    TTreeNode* AddNode(TTreeNode* parent, TTreeNode::TObject object);
    void EndFill();
    void Clear();
    // Single changes outside a fill.
    TTreeNode* InsertNode(TTreeNode* parent, int row, TTreeNode::TObject object);
    void RemoveNode(TTreeNode* node);
    void MoveNode(TTreeNode* node, TTreeNode* newParent, int row);
    void NodeChanged(TTreeNode* node);

    TTreeNode* Root() const { return FRoot.get(); }
    TTreeNode* NodeOf(const QModelIndex& index) const;
    // The node of an object (nullptr when none shows it).
    TTreeNode* NodeOfGuest(const TOV_Guest* guest) const;
    TTreeNode* NodeOfGroup(const TOV_GuestGroup* group) const;
    TTreeNode* NodeOfTable(const TOV_Object* table) const;
    TTreeNode* NodeOfSeat(const TOV_Seat* seat) const;
    // The node of the object a handle holds (nullptr once it went).
    TTreeNode* NodeOfObject(const TTreeNode::TObject& object) const;
    QModelIndex IndexOf(const TTreeNode* node, int column = 0) const;
    // Every node in tree order (parents before their children).
    std::vector<TTreeNode*> AllNodes() const;
    int NodeCount() const { return FNodeCount; }

    // Sorts every level by the column (-1: the frame's unsorted order);
    // nodes of different kinds keep their places.
    void SortNodes(int column, Qt::SortOrder order);

    void SetColumnTitles(const QStringList& titles, const QList<int>& alignments);
    // The frame is going: nothing is asked of it any more.
    void Detach();

private:
    void renumber(TTreeNode* parent);
    void sortChildren(TTreeNode* parent, int column, Qt::SortOrder order);

    void forget(const TTreeNode* node);
    // The node that stands for the object of that RefId: its handle must
    // still read that object (a node left of an object that was released
    // stands for nothing).
    TTreeNode* find(std::uint64_t id, TTreeNode::TKind kind) const;
    TTreeNode* attach(TTreeNode* parent, int row, TTreeNode::TObject object);

    TBaseTreeviewFrame* FFrame;
    std::unique_ptr<TTreeNode> FRoot;
    // The nodes by the RefId of their object.
    QHash<std::uint64_t, TTreeNode*> FByData;
    QStringList FTitles;
    QList<int> FAlignments;
    int FNodeCount = 0;
};

class TBaseTreeviewFrame : public QWidget {
    Q_OBJECT
public:
    enum TSearchDirection { sdAbove = 2, sdBelow = 3 };

    // `mainWindow`: the main window's services whose actions the menus and
    // tool bar also take and whose context targets the node menu clears
    // (nullptr: a list on its own); it outlives the frame. `state`: the
    // program's state whose event the list shows (nullptr: none).
    explicit TBaseTreeviewFrame(TProgramState* state, QWidget* parent = nullptr, TOVMainForm* mainWindow = nullptr);
    ~TBaseTreeviewFrame() override;

    // The main window's services handed to the frame, or nullptr.
    TOVMainForm* MainWindow() const { return FMainWindow; }
    TProgramState* State() const { return FState; }

    QTreeView* Tree() const { return FTree; }
    TTreeNodeModel* Model() const { return FModel; }
    QToolBar* FToolBar = nullptr;
    QWidget* SearchPanel = nullptr;
    QLineEdit* FindEdit = nullptr;
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
    QToolButton* SpeedButton1 = nullptr; // match case
    QLabel* StatusBar1 = nullptr;
    QMenu* FNodeMenu = nullptr;  // node menu
    QMenu* PopupMenu2 = nullptr; // header menu

    // The frame's own actions by name (column, find, filter actions ...).
    QAction* Action(const QString& name) const;
    const QList<QAction*>& Actions() const { return FCommands.Actions(); }
    // Runs every action's update handler (the idle update of the program).
    void UpdateActions();
    // Runs one action's update handler.
    void UpdateAction(QAction* action);

    QString FIniSectionPrefix;
    QString FColumnActionPrefix;
    QString FCaptionID;
    // Set by concrete frames before FormCreate: the value set of the
    // column choices and the default columns (the column configuration is
    // read and written by the base), the column that always shows, first
    // (none when empty), and the name of the frame's tool bar and context
    // menu in the menu file (NAME_TOOLBAR, NAME_CONTEXTMENU; none when empty).
    QString FColumnChoiceKey;
    QString FDefaultColumns;
    QString FKeyColumn;
    QString FMenuName;
    QString Caption() const { return FCaption; }

    // The column configuration and the shown columns (field ids).
    TFieldItems* ColumnFields() const { return FColumnFields.get(); }
    const QStringList& ColumnList() const { return FColumnlist; }
    TFieldItem* ColumnField(int column) const;
    bool IsColumnVisible(const QString& fieldname) const;
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortDirection() const { return FSortOrder; }
    bool AutoSort() const { return FAutoSort; }
    // A left click on the header of a column (3 states: ascending,
    // descending, unsorted).
    void HeaderClick(int column);
    // Applies the current sort to the model.
    void SortTree();

    // The find dialog (not modal, made on first use), nullptr before.
    TOVFindDialog* FindDialog() const { return FindDialog1; }

    // Find bar.
    void ShowFindBar();
    bool HasNextResult() const { return FHasNextResult; }
    bool HasPrevResult() const { return FHasPrevResult; }
    void UpdateFindState();
    bool FindGuestByName(const QString& findname, TSearchDirection direction, bool matchcase, bool wraparound);
    bool SelectGuestByName(const QString& findname, TSearchDirection direction, bool matchcase, bool wraparound);
    // Whether the guest's names match the search text (the guest name search).
    static bool GuestMatches(TOV_Guest* guest, const QString& findname, bool matchcase);

    // What the view shows beyond the nodes, by handles to their objects:
    // the selected and the current one and the collapsed parents. Kept
    // across a whole rebuild of the nodes (objects that are gone are
    // skipped).
    struct TViewState {
        QList<TTreeNode::TObject> selected;
        TTreeNode::TObject current;
        QList<TTreeNode::TObject> collapsed;
    };
    TViewState SaveViewState() const;
    // Expands every parent but the collapsed ones and selects again.
    void RestoreViewState(const TViewState& state);

    void SelectAll();
    // The left button is down on the tree and no drag has started from it.
    bool TreePressed() const;
    QList<TTreeNode*> SelectedNodes() const;
    TTreeNode* FirstSelectedNode() const;
    void SelectNode(TTreeNode* node, bool exclusive = true);

    // ---- Hooks -------------------------------------------------------------------------------
    virtual void ApplyListFilter() {}
    virtual void SetColumnVisible(const QString& fieldname, bool visible);
    virtual void SelectionChanged() {}
    // A click on the tree with the left button has ended (released without
    // starting a drag), after the selection followed it.
    virtual void ClickEnded() {}
    virtual void OpenSelected() {}
    // Whether the list has nodes below nodes (collapse all, expand all).
    virtual bool HasTreeLevels() const { return true; }
    virtual void WriteColumnConfig();
    // SELECTCOLUMNS: the columns chosen in the column chooser.
    void SelectColumns();
    virtual void ReadColumnConfig();
    // Reads the configuration and puts the key column first.
    virtual void LoadColumnSettings();
    virtual void CreateColumnActions();
    virtual void AfterCreateHook();
    virtual void StyleToolbar();
    virtual void CreateColumns() {}
    virtual void UpdateFormUIL();
    // The guest a node stands for in the guest name search, nullptr when the
    // node is no candidate.
    virtual TOV_Guest* SearchCandidate(TTreeNode*) const { return nullptr; }

    // ---- What the model asks ------------------------------------------------------------------
    virtual QVariant NodeData(TTreeNode* node, int column, int role) const = 0;
    virtual TSortKey NodeSortKey(TTreeNode* node, int column) const = 0;
    // The drag of the selected nodes (nullptr: no drag starts) and drops on
    // a node (nullptr: below the last node).
    virtual QMimeData* CreateDragData(const QList<TTreeNode*>&) const { return nullptr; }
    virtual bool CanDropData(const QMimeData*, TTreeNode*) const { return false; }
    virtual bool DropData(const QMimeData*, TTreeNode*) { return false; }

protected:
    // The creation sequence; concrete frames set their identity first.
    void FormCreate();
    // Column configuration helpers: section, choice key and default list.
    void ReadColumnConfigFrom(const QString& choiceKey, const QString& defaultFields);
    void WriteColumnConfigTo();
    // Rebuilds the header from the visible fields (first field at least
    // `firstMinWidth` wide) and fills the column list.
    void BuildHeaderColumns(int firstMinWidth);
    // Concrete frames call it first in their destructor: the view stops
    // asking the frame while it is taken apart.
    void DetachModel();
    // A filter action that a filter set makes for every filter and sorter
    // it holds: the guest-list filters become the frame's, any other is
    // deleted.
    void AdoptGuestFilterAction(QAction* action, TOV_FilterSet* filters);
    // The filter a filter action stands for, nullptr without one.
    static TOV_Filter* FilterOfAction(QAction* sender, TOV_FilterSet* filters);
    // A filter action is checked while its filter is the current one.
    static void UpdateFilterAction(QAction* sender, const TOV_Filter* current);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the find dialog in front in `background` (the platform colour
    // value); its Find Next runs FindDialogNext.
    void ShowFindDialog(ov::TColor background);
    virtual void FindDialogNext() {}

    bool FInGuestListModify = false;
    bool FInGroupListModify = false;
    QString FFindText;
    bool FHasNextResult = false;
    bool FHasPrevResult = false;
    // The frame's commands: the base's (columns, finding), the concrete
    // frame's and the filter actions it adopts.
    TCommandTable FCommands{this, {}};

private:
    TOVMainForm* FMainWindow = nullptr;
    TProgramState* FState = nullptr;
    void findEditChanged(const QString& text);
    void relabelColumnActions();
    void columnResized(int logicalIndex, int oldSize, int newSize);
    void columnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    bool searchNodes(const QString& findname, TSearchDirection direction, bool matchcase, bool wraparound, bool select);

    QTreeView* FTree = nullptr;
    TTreeNodeModel* FModel = nullptr;
    std::unique_ptr<TFieldItems> FColumnFields;
    QStringList FColumnlist;
    QString FCaption;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    bool FAutoSort = true;
    bool FRebuildingHeader = false;
    TOVFindDialog* FindDialog1 = nullptr;
};
