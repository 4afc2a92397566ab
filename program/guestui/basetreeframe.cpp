#include "guestui/basetreeframe.h"

#include "event/roleimagedrag.h"
#include "foundation/programstate.h"
#include "roomview/dragpicture.h"

#include "guestui/fieldselection.h"
#include "guestui/guestuimenus.h"

#include "controls/ovdialogs.h"
#include "controls/ovtrees.h"
#include "event/fields.h"
#include "event/filterset.h"
#include "event/reportlist.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/mainform.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "foundation/txtutils.h"
#include "platform/colour.h"
#include "rooms/dragobjects.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomobject.h"
#include "rooms/seat.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

// ---------------------------------------------------------------------------
// The node model

namespace {

// The address of a node's object, for the lookup.
const void* AddressOf(const TTreeNode::TObject& object)
{
    return std::visit(
        [](const auto& o) -> const void* {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<T, TTableRef>)
                return o.table.get();
            else
                return o.get();
        },
        object);
}

} // namespace

TTreeNodeModel::TTreeNodeModel(TBaseTreeviewFrame* frame)
    : QAbstractItemModel(frame), frame_(frame), root_(std::make_unique<TTreeNode>())
{
}

TTreeNodeModel::~TTreeNodeModel() = default;

TTreeNode* TTreeNodeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TTreeNodeModel::IndexOf(const TTreeNode* node, int column) const
{
    if (!node || node == root_.get())
        return {};
    return createIndex(node->row, column, const_cast<TTreeNode*>(node));
}

QModelIndex TTreeNodeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TTreeNode* p = parent.isValid() ? NodeOf(parent) : root_.get();
    if (!p || row < 0 || row >= static_cast<int>(p->children.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, p->children[static_cast<size_t>(row)].get());
}

QModelIndex TTreeNodeModel::parent(const QModelIndex& child) const
{
    const TTreeNode* n = NodeOf(child);
    if (!n || !n->parent || n->parent == root_.get())
        return {};
    return createIndex(n->parent->row, 0, n->parent);
}

int TTreeNodeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TTreeNode* p = parent.isValid() ? NodeOf(parent) : root_.get();
    return p ? static_cast<int>(p->children.size()) : 0;
}

int TTreeNodeModel::columnCount(const QModelIndex&) const { return std::max<int>(1, titles_.size()); }

QVariant TTreeNodeModel::data(const QModelIndex& index, int role) const
{
    TTreeNode* n = NodeOf(index);
    if (!n || !frame_)
        return {};
    if (role == Qt::TextAlignmentRole && index.column() < alignments_.size())
        return alignments_[index.column()];
    return frame_->NodeData(n, index.column(), role);
}

QVariant TTreeNodeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole && section < titles_.size())
        return titles_[section];
    if (role == Qt::TextAlignmentRole && section < alignments_.size())
        return alignments_[section];
    return {};
}

Qt::ItemFlags TTreeNodeModel::flags(const QModelIndex& index) const
{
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
    for (const QModelIndex& i : indexes)
        if (i.column() == 0)
            nodes << NodeOf(i);
    return frame_ ? frame_->CreateDragData(nodes) : nullptr;
}

bool TTreeNodeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    // A drop between rows counts as a drop on the parent's node.
    return frame_ && frame_->CanDropData(data, NodeOf(parent));
}

bool TTreeNodeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const bool dropped = frame_->DropData(data, parent.isValid() ? NodeOf(parent) : nullptr);
    // The frame has moved the nodes itself: a move must not let the view
    // remove anything. A link (a role given to guests) and a copy (a guest
    // out of a form's guest list, which keeps it) remove nothing.
    return dropped && action != Qt::MoveAction;
}

void TTreeNodeModel::BeginFill()
{
    beginResetModel();
    root_->children.clear();
    byData_.clear();
    nodeCount_ = 0;
}

TTreeNode* TTreeNodeModel::attach(TTreeNode* parent, int row, TTreeNode::TObject object)
{
    auto node = std::make_unique<TTreeNode>();
    node->object = object;
    node->key = AddressOf(node->object);
    node->parent = parent;
    TTreeNode* raw = node.get();
    parent->children.insert(parent->children.begin() + row, std::move(node));
    ++nodeCount_;
    if (raw->key)
        byData_.insert(raw->key, raw);
    return raw;
}

TTreeNode* TTreeNodeModel::AddNode(TTreeNode* parent, TTreeNode::TObject object)
{
    TTreeNode* p = parent ? parent : root_.get();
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
    TTreeNode* p = parent ? parent : root_.get();
    row = std::clamp(row, 0, static_cast<int>(p->children.size()));
    beginInsertRows(IndexOf(p), row, row);
    TTreeNode* n = attach(p, row, object);
    renumber(p);
    endInsertRows();
    return n;
}

TTreeNode* TTreeNodeModel::find(const void* address, TTreeNode::TKind kind) const
{
    TTreeNode* n = address ? byData_.value(address, nullptr) : nullptr;
    return n && n->Kind() == kind && AddressOf(n->object) == address ? n : nullptr;
}

TTreeNode* TTreeNodeModel::NodeOfObject(const TTreeNode::TObject& object) const
{
    return find(AddressOf(object), static_cast<TTreeNode::TKind>(object.index()));
}

void TTreeNodeModel::forget(const TTreeNode* node)
{
    for (const auto& child : node->children)
        forget(child.get());
    if (node->key && byData_.value(node->key) == node)
        byData_.remove(node->key);
}

void TTreeNodeModel::RemoveNode(TTreeNode* node)
{
    if (!node || !node->parent)
        return;
    TTreeNode* p = node->parent;
    const int row = node->row;
    beginRemoveRows(IndexOf(p), row, row);
    nodeCount_ -= 1 + static_cast<int>(node->children.size());
    forget(node);
    p->children.erase(p->children.begin() + row);
    renumber(p);
    endRemoveRows();
}

void TTreeNodeModel::MoveNode(TTreeNode* node, TTreeNode* newParent, int row)
{
    if (!node || !node->parent)
        return;
    TTreeNode* np = newParent ? newParent : root_.get();
    TTreeNode* op = node->parent;
    row = std::clamp(row, 0, static_cast<int>(np->children.size()));
    if (op == np && (row == node->row || row == node->row + 1))
        return;
    beginMoveRows(IndexOf(op), node->row, node->row, IndexOf(np), row);
    std::unique_ptr<TTreeNode> owned = std::move(op->children[static_cast<size_t>(node->row)]);
    op->children.erase(op->children.begin() + node->row);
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
    if (node && node != root_.get())
        emit dataChanged(IndexOf(node, 0), IndexOf(node, columnCount() - 1));
}

void TTreeNodeModel::AllChanged()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

std::vector<TTreeNode*> TTreeNodeModel::AllNodes() const
{
    std::vector<TTreeNode*> out;
    out.reserve(static_cast<size_t>(nodeCount_));
    for (const auto& top : root_->children) {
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
    const QModelIndexList before = persistentIndexList();
    QList<TTreeNode*> nodes;
    nodes.reserve(before.size());
    for (const QModelIndex& i : before)
        nodes << NodeOf(i);
    sortChildren(root_.get(), column, order);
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
    while (start < c.size()) {
        size_t end = start + 1;
        while (end < c.size() && c[end]->Kind() == c[start]->Kind())
            ++end;
        if (end - start > 1) {
            std::vector<std::pair<TSortKey, std::unique_ptr<TTreeNode>>> keyed;
            keyed.reserve(end - start);
            for (size_t i = start; i < end; ++i)
                keyed.emplace_back(frame_ ? frame_->NodeSortKey(c[i].get(), column) : TSortKey{}, std::move(c[i]));
            auto less = [](const TSortKey& a, const TSortKey& b) {
                if (a.numeric && b.numeric)
                    return a.number < b.number;
                return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
            };
            std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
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

void TTreeNodeModel::Detach() { frame_ = nullptr; }

void TTreeNodeModel::SetColumnTitles(const QStringList& titles, const QList<int>& alignments)
{
    beginResetModel();
    titles_ = titles;
    alignments_ = alignments;
    endResetModel();
}

// ---------------------------------------------------------------------------
// The frame

namespace {

void TranslateFrameAction(QAction* action)
{
    const QString name = action->objectName();
    if (name.isEmpty() || action->property("ovColumnAction").toBool())
        return;
    action->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
    const QString hint = LocalizedText(QStringLiteral("ACTION_HINTS"), name, QString());
    action->setStatusTip(hint);
    action->setToolTip(hint.isEmpty() ? QString(action->text()).remove(QLatin1Char('&')) : hint);
}

// Rewrites a configuration with `id` moved to position `to`.
void MoveConfiguredField(TFieldItems& fields, const QString& id, int to)
{
    QStringList specs;
    QList<TOVDatatype> types;
    int from = -1;
    for (int i = 0; i < fields.Count(); ++i) {
        specs << fields.ItemAt(i)->toString();
        types << fields.ItemAt(i)->Datatype();
        if (fields.ItemAt(i)->FieldID().compare(id, Qt::CaseInsensitive) == 0)
            from = i;
    }
    if (from < 0 || from == to)
        return;
    to = std::clamp(to, 0, static_cast<int>(specs.size()) - 1);
    specs.move(from, to);
    types.move(from, to);
    fields.ClearFields();
    for (int i = 0; i < specs.size(); ++i)
        if (TFieldItem* item = fields.addField(specs[i]))
            item->SetDatatype(types[i]);
}

} // namespace

namespace {

// The frame's tree: its drags carry the frame's drag object, shown by the
// drag object's picture and cursors.
class TFrameTree : public TOVVirtualStringTree {
public:
    using TOVVirtualStringTree::TOVVirtualStringTree;

protected:
    void startDrag(Qt::DropActions supportedActions) override
    {
        QModelIndexList rows;
        for (const QModelIndex& i : selectedIndexes())
            if (i.column() == 0)
                rows << i;
        if (rows.isEmpty() || !model())
            return;
        QMimeData* data = model()->mimeData(rows);
        if (!data)
            return;
        if (!DragObjectOf(data)) {
            delete data;
            QTreeView::startDrag(supportedActions);
            return;
        }
        ovdrag::Exec(this, data, supportedActions, Qt::MoveAction);
    }
};

} // namespace

TBaseTreeviewFrame::TBaseTreeviewFrame(QWidget* parent)
    : QWidget(parent), columnFields_(std::make_unique<TFieldItems>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar1"));
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(FToolBar);

    tree_ = new TFrameTree(this);
    tree_->setObjectName(QStringLiteral("GuestListTreeView"));
    model_ = new TTreeNodeModel(this);
    tree_->setModel(model_);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setUniformRowHeights(false);
    tree_->setDragEnabled(true);
    tree_->setAcceptDrops(true);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_->setAutoScroll(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->header()->setSectionsMovable(true);
    tree_->header()->setSectionsClickable(true);
    tree_->header()->setSortIndicatorShown(true);
    tree_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setMinimumHeight(20);
    layout->addWidget(tree_, 1);

    SearchPanel = new QWidget(this);
    SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    auto* find = new QHBoxLayout(SearchPanel);
    find->setContentsMargins(2, 2, 2, 2);
    FindEdit = new QLineEdit(SearchPanel);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->installEventFilter(this);
    find->addWidget(FindEdit, 1);
    UpButton = new QToolButton(SearchPanel);
    UpButton->setArrowType(Qt::UpArrow);
    UpButton->setAutoRaise(true);
    DownButton = new QToolButton(SearchPanel);
    DownButton->setArrowType(Qt::DownArrow);
    DownButton->setAutoRaise(true);
    SpeedButton1 = new QToolButton(SearchPanel);
    SpeedButton1->setText(QStringLiteral("Aa"));
    SpeedButton1->setCheckable(true);
    SpeedButton1->setAutoRaise(true);
    find->addWidget(UpButton);
    find->addWidget(DownButton);
    find->addWidget(SpeedButton1);
    SearchPanel->hide();
    layout->addWidget(SearchPanel);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(StatusBar1);

    FNodeMenu = new QMenu(this);
    PopupMenu2 = new QMenu(this);
    connect(FNodeMenu, &QMenu::aboutToShow, this, &TBaseTreeviewFrame::UpdateActions);
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] {
        relabelColumnActions();
        UpdateActions();
    });

    connect(FindEdit, &QLineEdit::textChanged, this, &TBaseTreeviewFrame::findEditChanged);
    connect(tree_->header(), &QHeaderView::sectionClicked, this, &TBaseTreeviewFrame::HeaderClick);
    connect(tree_->header(), &QHeaderView::sectionResized, this, &TBaseTreeviewFrame::columnResized);
    connect(tree_->header(), &QHeaderView::sectionMoved, this, &TBaseTreeviewFrame::columnMoved);
    connect(tree_->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(tree_->header()->mapToGlobal(p)); });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The shared commands of the menu act on this list, not on the room
        // or report whose tab was used last.
        if (TOVMainForm* mf = MainForm())
            mf->ClearContextTargets();
        FNodeMenu->popup(tree_->viewport()->mapToGlobal(p));
    });
    connect(tree_, &QAbstractItemView::doubleClicked, this, [this] { OpenSelected(); });
}

void TBaseTreeviewFrame::DetachModel()
{
    model_->Detach();
    tree_->setModel(nullptr);
}

TBaseTreeviewFrame::~TBaseTreeviewFrame() { DetachModel(); }

QAction* TBaseTreeviewFrame::Action(const QString& name) const { return FCommands.Find(name); }

void TBaseTreeviewFrame::ShowFindDialog(ov::TColor background)
{
    if (!FindDialog1) {
        FindDialog1 = new TOVFindDialog(this);
        FindDialog1->setWindowFlag(Qt::Window);
        FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
        FindDialog1->setModal(false);
        connect(FindDialog1, &TOVFindDialog::findNext, this, [this] { FindDialogNext(); });
    }
    FindDialog1->SetBackgroundColor(background);
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

void TBaseTreeviewFrame::AdoptGuestFilterAction(QAction* action, TOV_FilterSet* filters)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(action);
    TOV_Filter* f = FilterOfAction(action, filters);
    if (!f || f->FilterType().compare(QLatin1String("PERSONLIST_FILTER"), Qt::CaseInsensitive) != 0) {
        delete action;
        return;
    }
    const QString name = action->objectName();
    action->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
    FCommands.Adopt(action, [fa](QAction*) { fa->Update(); });
}

TOV_Filter* TBaseTreeviewFrame::FilterOfAction(QAction* sender, TOV_FilterSet* filters)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(sender);
    return fa && filters ? filters->GetFilter(fa->FilterID()) : nullptr;
}

void TBaseTreeviewFrame::UpdateFilterAction(QAction* sender, const TOV_Filter* current)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(sender);
    sender->setEnabled(true);
    sender->setChecked(fa && current && current->FilterID().compare(fa->FilterID(), Qt::CaseInsensitive) == 0);
}

void TBaseTreeviewFrame::UpdateAction(QAction* action) { FCommands.Update(action); }

void TBaseTreeviewFrame::UpdateActions() { FCommands.Update(); }

void TBaseTreeviewFrame::FormCreate()
{
    QPalette pal = palette();
    if (MainForm())
        pal.setColor(QPalette::Window, ov::ColorToQColor(ProgramState()->ColorMapColor()));
    setPalette(pal);
    setAutoFillBackground(true);
    caption_ = FCaptionID.isEmpty() ? QString()
                                    : LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID);

    FCommands.Add({{QStringLiteral("SELECTCOLUMNS"), [this] { SelectColumns(); },
                    [this](QAction* a) { a->setEnabled(columnFields_->Count() > 0); }},
                   {QStringLiteral("TREE_COLLAPSEALL"), [this] { tree_->collapseAll(); },
                    [this](QAction* a) { a->setEnabled(HasTreeLevels()); }},
                   {QStringLiteral("TREE_EXPANDALL"), [this] { tree_->expandAll(); },
                    [this](QAction* a) { a->setEnabled(HasTreeLevels()); }}});
    QAction* prev = FCommands.Add(
        {QStringLiteral("FINDGUEST_PREVIOUS"),
         [this] { SelectGuestByName(FindEdit->text(), sdAbove, SpeedButton1->isChecked(), true); },
         [this](QAction* a) { a->setEnabled(FHasPrevResult); }});
    QAction* next = FCommands.Add(
        {QStringLiteral("FINDGUEST_NEXT"),
         [this] { SelectGuestByName(FindEdit->text(), sdBelow, SpeedButton1->isChecked(), true); },
         [this](QAction* a) { a->setEnabled(FHasNextResult); }});
    FCommands.Add({QStringLiteral("FIND_MATCHCASE"), [this] { UpdateFindState(); }});
    connect(UpButton, &QToolButton::clicked, prev, &QAction::trigger);
    connect(DownButton, &QToolButton::clicked, next, &QAction::trigger);
    connect(SpeedButton1, &QToolButton::toggled, this, [this] { UpdateFindState(); });

    AfterCreateHook();
    StyleToolbar();
    LoadColumnSettings();
    CreateColumnActions();
    for (QAction* a : FCommands.Actions())
        TranslateFrameAction(a);
    CreateColumns();
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        SelectionChanged();
        UpdateFindState();
    });
    UpdateActions();
    // The tool bar's buttons follow the state while the list is shown (a
    // chosen filter names itself, finding needs guests).
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        if (isVisible())
            UpdateActions();
    });
    idle->start(250);
}

void TBaseTreeviewFrame::StyleToolbar()
{
    QPalette pal = FToolBar->palette();
    if (MainForm())
        pal.setColor(QPalette::Window, ov::ColorToQColor(ProgramState()->ColorMapColor()));
    FToolBar->setPalette(pal);
    if (FMenuName.isEmpty())
        return;
    FToolBar->clear();
    BuildGuestUiToolBar(FToolBar, FMenuName + QStringLiteral("_TOOLBAR"), this);
}

void TBaseTreeviewFrame::AfterCreateHook()
{
    if (FMenuName.isEmpty())
        return;
    FNodeMenu->clear();
    BuildGuestUiMenu(FNodeMenu, FMenuName + QStringLiteral("_CONTEXTMENU"), this);
}

void TBaseTreeviewFrame::UpdateFormUIL()
{
    caption_ = FCaptionID.isEmpty() ? QString()
                                    : LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID);
    for (QAction* a : FCommands.Actions())
        TranslateFrameAction(a);
    CreateColumns();
}

// ---- Columns ---------------------------------------------------------------------------------

TFieldItem* TBaseTreeviewFrame::ColumnField(int column) const
{
    if (column < 0 || column >= columnlist_.size())
        return nullptr;
    return columnFields_->GetByName(columnlist_[column]);
}

bool TBaseTreeviewFrame::IsColumnVisible(const QString& fieldname) const
{
    TFieldItem* f = columnFields_->GetByName(fieldname);
    return f && f->Visible();
}

void TBaseTreeviewFrame::SetColumnVisible(const QString& fieldname, bool visible)
{
    if (!FKeyColumn.isEmpty() && fieldname.compare(FKeyColumn, Qt::CaseInsensitive) == 0)
        visible = true;
    if (TFieldItem* f = columnFields_->GetByName(fieldname)) {
        f->SetVisible(visible);
        WriteColumnConfig();
    }
}

void TBaseTreeviewFrame::ReadColumnConfig()
{
    if (!FColumnChoiceKey.isEmpty())
        ReadColumnConfigFrom(FColumnChoiceKey, FDefaultColumns);
}

void TBaseTreeviewFrame::WriteColumnConfig() { WriteColumnConfigTo(); }

void TBaseTreeviewFrame::LoadColumnSettings()
{
    ReadColumnConfig();
    if (FKeyColumn.isEmpty())
        return;
    columnFields_->addField(FKeyColumn + QStringLiteral(":1"));
    // The key column first: the list rebuilt with it in front.
    QStringList specs;
    QList<TOVDatatype> types;
    for (int i = 0; i < columnFields_->Count(); ++i) {
        TFieldItem* f = columnFields_->ItemAt(i);
        const bool key = f->FieldID().compare(FKeyColumn, Qt::CaseInsensitive) == 0;
        specs.insert(key ? 0 : specs.size(), f->toString());
        types.insert(key ? 0 : types.size(), f->Datatype());
    }
    columnFields_->ClearFields();
    for (int i = 0; i < specs.size(); ++i)
        if (TFieldItem* f = columnFields_->addField(specs[i]))
            f->SetDatatype(types[i]);
}

void TBaseTreeviewFrame::ReadColumnConfigFrom(const QString& choiceKey, const QString& defaultFields)
{
    const QString section = FIniSectionPrefix + QStringLiteral(" Config");
    TUTF8IniFile* user = UserSettingsFile();
    TUTF8ConfigFile* config = ConfigFile();
    QString spec = user ? user->ReadString(section, QStringLiteral("ColumnFields"), QString()) : QString();
    if (spec.trimmed().isEmpty())
        spec = config ? config->ReadString(section, QStringLiteral("ColumnFields"), defaultFields) : defaultFields;
    if (spec.trimmed().isEmpty())
        spec = defaultFields;
    columnFields_ = std::make_unique<TFieldItems>();
    if (config)
        columnFields_->AddFields(config->ReadString(QStringLiteral("Value Sets"), choiceKey, QString()));
    columnFields_->AddFields(spec);
    for (int i = 0; i < columnFields_->Count(); ++i) {
        TFieldItem* f = columnFields_->ItemAt(i);
        if (f->Datatype() == ovUndefined)
            f->SetDatatype(GuestFieldType(QStringLiteral("GUESTDATA"), f->FieldID()));
    }
    if (user) {
        sortColumn_ = user->ReadInteger(section, QStringLiteral("SortColumn"), 0);
        sortOrder_ = user->ReadInteger(section, QStringLiteral("SortDirection"), 0) == 1 ? Qt::DescendingOrder
                                                                                         : Qt::AscendingOrder;
        autoSort_ = user->ReadBool(section, QStringLiteral("AutoSort"), true);
    }
}

void TBaseTreeviewFrame::WriteColumnConfigTo()
{
    TUTF8IniFile* user = UserSettingsFile();
    if (FIniSectionPrefix.isEmpty() || !user)
        return;
    const QString section = FIniSectionPrefix + QStringLiteral(" Config");
    user->WriteString(section, QStringLiteral("ColumnFields"), columnFields_->toString());
    user->WriteString(section, QStringLiteral("SortColumn"), QString::number(sortColumn_));
    user->WriteString(section, QStringLiteral("SortDirection"),
                      QString::number(sortOrder_ == Qt::DescendingOrder ? 1 : 0));
    user->WriteString(section, QStringLiteral("AutoSort"), autoSort_ ? QStringLiteral("1") : QStringLiteral("0"));
}

void TBaseTreeviewFrame::SelectColumns()
{
    QString fields = columnFields_->toString();
    if (ShowFieldSelection(fields) != 1)
        return;
    // The fields keep their types; new ones take the guest field's.
    QHash<QString, TOVDatatype> types;
    for (int i = 0; i < columnFields_->Count(); ++i)
        types.insert(columnFields_->ItemAt(i)->FieldID().toUpper(), columnFields_->ItemAt(i)->Datatype());
    columnFields_->ClearFields();
    columnFields_->AddFields(fields);
    for (int i = 0; i < columnFields_->Count(); ++i) {
        TFieldItem* f = columnFields_->ItemAt(i);
        const TOVDatatype t = types.value(f->FieldID().toUpper(), ovUndefined);
        f->SetDatatype(t != ovUndefined ? t : GuestFieldType(QStringLiteral("GUESTDATA"), f->FieldID()));
    }
    CreateColumns();
    WriteColumnConfig();
}

void TBaseTreeviewFrame::CreateColumnActions()
{
    for (int i = 0; i < 8; ++i) {
        const QString field = QStringLiteral("field") + QString::number(i);
        QAction* a = FCommands.Add(
            {FColumnActionPrefix + QStringLiteral("_") + field,
             [this](QAction* column) {
                 SetColumnVisible(column->property("ovFieldName").toString(), column->isChecked());
                 CreateColumns();
             },
             [this](QAction* column) {
                 const QString name = column->property("ovFieldName").toString();
                 TFieldItem* f = columnFields_->GetByName(name);
                 if (!f) {
                     column->setEnabled(false);
                     column->setChecked(false);
                     return;
                 }
                 column->setChecked(f->Visible());
                 column->setEnabled(f->Enabled() && name.compare(QLatin1String("NAME"), Qt::CaseInsensitive) != 0 &&
                                    name.compare(QLatin1String("NAME2"), Qt::CaseInsensitive) != 0);
             },
             true});
        TranslateFrameAction(a);
        a->setProperty("ovColumnAction", true);
        a->setProperty("ovFieldName", field);
        a->setText(field);
        a->setVisible(false);
        PopupMenu2->addAction(a);
    }
    // The column chooser below the columns.
    PopupMenu2->addSeparator();
    if (QAction* select = Action(QStringLiteral("SELECTCOLUMNS")))
        PopupMenu2->addAction(select);
}

void TBaseTreeviewFrame::relabelColumnActions()
{
    const int n = std::min(8, columnFields_->Count());
    for (int i = 0; i < 8; ++i) {
        QAction* a = Action(FColumnActionPrefix + QStringLiteral("_field") + QString::number(i));
        if (!a)
            continue;
        if (i >= n) {
            a->setVisible(false);
            continue;
        }
        const QString id = columnFields_->ItemAt(i)->FieldID();
        a->setProperty("ovFieldName", id);
        a->setText(LocalizedTextCRLF(QStringLiteral("DATA_TEXT"), id, id));
        a->setVisible(true);
        a->setChecked(IsColumnVisible(id));
    }
}

void TBaseTreeviewFrame::BuildHeaderColumns(int firstMinWidth)
{
    rebuildingHeader_ = true;
    columnlist_.clear();
    QStringList titles;
    QList<int> aligns;
    QList<int> widths;
    for (int i = 0; i < columnFields_->Count(); ++i) {
        TFieldItem* f = columnFields_->ItemAt(i);
        if (!f->Visible())
            continue;
        columnlist_ << f->FieldID();
        titles << LocalizedText(QStringLiteral("DATA_TEXT"), f->FieldID(), f->FieldID());
        int align = Qt::AlignLeft | Qt::AlignVCenter;
        if (f->Datatype() == ovBoolean)
            align = Qt::AlignCenter;
        else if (f->Datatype() == ovInteger)
            align = Qt::AlignRight | Qt::AlignVCenter;
        aligns << align;
        int w = f->Width() > 0 ? f->Width() : 100;
        if (columnlist_.size() == 1)
            w = std::max(w, firstMinWidth);
        widths << w;
    }
    // The header's own order is reset: the configuration holds the order.
    QHeaderView* h = tree_->header();
    for (int v = 0; v < h->count(); ++v)
        if (h->logicalIndex(v) != v) {
            h->moveSection(h->visualIndex(v), v);
            v = -1;
        }
    model_->SetColumnTitles(titles, aligns);
    for (int i = 0; i < widths.size(); ++i)
        tree_->setColumnWidth(i, widths[i]);
    h->setSortIndicator(sortColumn_ < columnlist_.size() ? sortColumn_ : -1, sortOrder_);
    rebuildingHeader_ = false;
}

void TBaseTreeviewFrame::columnResized(int logicalIndex, int, int newSize)
{
    if (rebuildingHeader_)
        return;
    if (TFieldItem* f = ColumnField(logicalIndex)) {
        f->SetWidth(newSize);
        WriteColumnConfig();
    }
}

void TBaseTreeviewFrame::columnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    if (rebuildingHeader_)
        return;
    QHeaderView* h = tree_->header();
    if (oldVisualIndex == 0 || newVisualIndex == 0) {
        // The first column stays first.
        rebuildingHeader_ = true;
        h->moveSection(newVisualIndex, oldVisualIndex);
        rebuildingHeader_ = false;
        return;
    }
    TFieldItem* moved = ColumnField(logicalIndex);
    TFieldItem* target = columnFields_->VisibleItemAt(newVisualIndex);
    if (!moved || !target)
        return;
    int to = 0;
    for (int i = 0; i < columnFields_->Count(); ++i)
        if (columnFields_->ItemAt(i) == target)
            to = i;
    MoveConfiguredField(*columnFields_, moved->FieldID(), to);
    WriteColumnConfig();
    QTimer::singleShot(0, this, [this] { CreateColumns(); });
}

void TBaseTreeviewFrame::HeaderClick(int column)
{
    if (column == sortColumn_ && sortOrder_ == Qt::DescendingOrder) {
        sortColumn_ = -1;
        sortOrder_ = Qt::AscendingOrder;
    } else if (column != sortColumn_) {
        sortColumn_ = column;
        sortOrder_ = Qt::AscendingOrder;
    } else {
        sortOrder_ = Qt::DescendingOrder;
    }
    tree_->header()->setSortIndicator(sortColumn_, sortOrder_);
    SortTree();
    WriteColumnConfig();
}

void TBaseTreeviewFrame::SortTree()
{
    model_->SortNodes(sortColumn_ < columnlist_.size() ? sortColumn_ : -1, sortOrder_);
    for (TTreeNode* n : model_->AllNodes())
        tree_->setRowHidden(n->row, model_->IndexOf(n->parent), n->hidden);
}

// ---- Selection -------------------------------------------------------------------------------

QList<TTreeNode*> TBaseTreeviewFrame::SelectedNodes() const
{
    QList<TTreeNode*> out;
    const QModelIndexList rows = tree_->selectionModel()->selectedRows();
    for (const QModelIndex& i : rows)
        out << model_->NodeOf(i);
    std::sort(out.begin(), out.end(), [](const TTreeNode* a, const TTreeNode* b) {
        auto key = [](const TTreeNode* n) {
            return n->parent && n->parent->parent ? std::pair(n->parent->row, n->row + 1) : std::pair(n->row, 0);
        };
        return key(a) < key(b);
    });
    return out;
}

TBaseTreeviewFrame::TViewState TBaseTreeviewFrame::SaveViewState() const
{
    TViewState state;
    auto ref = [](const TTreeNode* n) { return n->object; };
    for (const QModelIndex& i : tree_->selectionModel()->selectedRows())
        if (TTreeNode* n = model_->NodeOf(i))
            state.selected << ref(n);
    if (TTreeNode* n = model_->NodeOf(tree_->selectionModel()->currentIndex()))
        state.current = ref(n);
    for (const auto& top : model_->Root()->children)
        if (!top->children.empty() && !tree_->isExpanded(model_->IndexOf(top.get())))
            state.collapsed << ref(top.get());
    return state;
}

void TBaseTreeviewFrame::RestoreViewState(const TViewState& state)
{
    tree_->expandAll();
    for (const auto& c : state.collapsed)
        if (TTreeNode* n = model_->NodeOfObject(c))
            tree_->collapse(model_->IndexOf(n));
    if (state.selected.isEmpty() && std::holds_alternative<std::monostate>(state.current))
        return;
    QItemSelection sel;
    for (const auto& s : state.selected)
        if (TTreeNode* n = model_->NodeOfObject(s))
            sel.select(model_->IndexOf(n), model_->IndexOf(n, model_->columnCount() - 1));
    if (TTreeNode* n = model_->NodeOfObject(state.current))
        tree_->selectionModel()->setCurrentIndex(model_->IndexOf(n), QItemSelectionModel::NoUpdate);
    tree_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

TTreeNode* TBaseTreeviewFrame::FirstSelectedNode() const
{
    const QList<TTreeNode*> nodes = SelectedNodes();
    return nodes.isEmpty() ? nullptr : nodes.first();
}

void TBaseTreeviewFrame::SelectAll()
{
    QItemSelection all;
    for (TTreeNode* n : model_->AllNodes())
        if (!n->hidden && !(n->parent && n->parent->hidden))
            all.select(model_->IndexOf(n), model_->IndexOf(n, model_->columnCount() - 1));
    tree_->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void TBaseTreeviewFrame::SelectNode(TTreeNode* node, bool exclusive)
{
    if (!node)
        return;
    const QModelIndex i = model_->IndexOf(node);
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (exclusive)
        flags |= QItemSelectionModel::Clear;
    tree_->selectionModel()->setCurrentIndex(i, flags);
    tree_->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// ---- Find bar ---------------------------------------------------------------------------------

void TBaseTreeviewFrame::ShowFindBar()
{
    SearchPanel->show();
    UpdateFindState();
    FindEdit->setFocus();
}

void TBaseTreeviewFrame::SetFindText(const QString& text) { FindEdit->setText(text); }

void TBaseTreeviewFrame::findEditChanged(const QString& text)
{
    FFindText = text;
    UpdateFindState();
}

void TBaseTreeviewFrame::UpdateFindState()
{
    if (!FFindText.isEmpty() && !SearchPanel->isHidden()) {
        FHasNextResult = FindGuestByName(FFindText, sdBelow, SpeedButton1->isChecked(), true);
        FHasPrevResult = FindGuestByName(FFindText, sdAbove, SpeedButton1->isChecked(), true);
    } else {
        FHasNextResult = FHasPrevResult = false;
    }
    QPalette pal = FindEdit->palette();
    if (FHasNextResult || FHasPrevResult || FFindText.isEmpty()) {
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
    } else {
        pal.setColor(QPalette::Base, QColor(255, 0, 0));
        pal.setColor(QPalette::Text, Qt::white);
    }
    FindEdit->setPalette(pal);
    UpdateActions();
}

bool TBaseTreeviewFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FindEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            SearchPanel->hide();
            tree_->setFocus();
            UpdateFindState();
            return true;
        case Qt::Key_Down: DownButton->click(); return true;
        case Qt::Key_Up: UpButton->click(); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TBaseTreeviewFrame::GuestMatches(TOV_Guest* guest, const QString& findname, bool matchcase)
{
    if (!guest)
        return false;
    QString s = findname.trimmed();
    const bool pattern = s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
    auto prep = [matchcase](const QString& t) { return matchcase ? t : t.toUpper(); };
    if (pattern) {
        const QString rx = WildcardToRegex(QStringLiteral("*") + FoldToAscii(s) + QStringLiteral("*"));
        const TIcuRegex re(rx, !matchcase);
        if (re.IsValid()) {
            const QString first = guest->GuestNameFirst();
            const QString last = guest->GuestNameLast();
            for (const QString& t :
                 {guest->GuestName(), last, first, guest->GuestASCIIName(), FoldToAscii(first), FoldToAscii(last)})
                if (re.Match(t))
                    return true;
            return false;
        }
        s = rx;
    }
    const QString needle = prep(s);
    return prep(guest->GuestName()).contains(needle) || prep(guest->GuestName2()).contains(needle) ||
        prep(guest->GuestASCIIName()).contains(needle);
}

bool TBaseTreeviewFrame::searchNodes(const QString& findname, TSearchDirection direction, bool matchcase,
                                     bool wraparound, bool select)
{
    const std::vector<TTreeNode*> nodes = model_->AllNodes();
    const int n = static_cast<int>(nodes.size());
    if (n == 0 || findname.trimmed().isEmpty())
        return false;
    const bool below = direction != sdAbove;
    int start = 0;
    int cur = 0;
    if (TTreeNode* first = FirstSelectedNode()) {
        start = static_cast<int>(std::find(nodes.begin(), nodes.end(), first) - nodes.begin());
        cur = below ? start + 1 : start - 1;
    } else {
        start = below ? 0 : n - 1;
        cur = below ? 1 : n - 2;
    }
    if (cur < 0 || cur >= n) {
        if (!wraparound)
            return false;
        cur = below ? 0 : n - 1;
    }
    for (int steps = 0; steps <= n; ++steps) {
        TTreeNode* node = nodes[static_cast<size_t>(cur)];
        const bool visible = !node->hidden && !(node->parent && node->parent->hidden);
        if (visible && GuestMatches(SearchCandidate(node), findname, matchcase)) {
            if (select)
                SelectNode(node, true);
            return true;
        }
        if (wraparound && cur == start)
            return false;
        cur += below ? 1 : -1;
        if (cur < 0 || cur >= n) {
            if (!wraparound)
                return false;
            cur = below ? 0 : n - 1;
        }
    }
    return false;
}

bool TBaseTreeviewFrame::FindGuestByName(const QString& findname, TSearchDirection direction, bool matchcase,
                                         bool wraparound)
{
    return searchNodes(findname, direction, matchcase, wraparound, false);
}

bool TBaseTreeviewFrame::SelectGuestByName(const QString& findname, TSearchDirection direction, bool matchcase,
                                           bool wraparound)
{
    return searchNodes(findname, direction, matchcase, wraparound, true);
}
