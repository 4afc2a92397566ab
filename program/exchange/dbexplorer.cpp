/*
 * Shows the configured data sources as a tree beside the rows of one opened table or query, and
 * brings chosen rows into the guest list. Opening a node runs its dataset, wraps the rows in a
 * model and lays the columns out from a list of column fields that is stored with the dataset.
 * Tree items and the shown result refer to sources by handle and to datasets by name, looked up at
 * each use, so rebuilding the tree or removing an object leaves no stale pointer in them. Two
 * dialogs change the sources themselves: one for the connection and name, one for the field
 * mapping and SQL text. Rows must not outlive a change of source or connection, because the import
 * reads them with the mapping they were shown with.
 */
#include "exchange/dbexplorer.h"

#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "event/eventdata.h"
#include "event/fields.h"
#include "event/personlist.h"
#include "exchange/datasources.h"
#include "exchange/exchangedialogs.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "guestui/fieldselection.h"
#include "guestui/groupcommands.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestuimenus.h"
#include "platform/prompts.h"
#include "rooms/dragobjects.h"
#include "roomview/dragpicture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>

namespace ovexchange {

namespace {

// The kind is stored under KindRole and decides which lookups a tree item answers. Each item
// carries the handle of its source under SourceRole; NameRole is filled for queries and tables,
// which are found again by that name.
enum NodeKind { nkSource = 0, nkQueries = 1, nkTables = 2, nkQuery = 3, nkTable = 4, nkError = 5 };
constexpr int KindRole = Qt::UserRole;
constexpr int SourceRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;

// The default is decoded as UTF-8 because some of the defaults below contain curly quotes; the key
// is plain Latin-1.
QString Label(const char* key, const char* def)
{
    return LocalizedText(QStringLiteral("UI_LABELS"), QLatin1String(key), QString::fromUtf8(def));
}

// The id is passed as the default too, so a field without a translation shows its id.
QString FieldText(const QString& id) { return LocalizedText(QStringLiteral("DATA_TEXT"), id, id); }

// Turns the number kept in a tree item back into the source. The lookup takes the handle as eight
// hex digits padded with zeros: 26 becomes 0000001a. The result is null if the object found is not
// a TOVDatabase, so callers must test it.
TOVDatabase* SourceOf(quint32 handle)
{
    return dynamic_cast<TOVDatabase*>(DBDatasourceByHandle(QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0'))));
}

// The result list drags its rows as the program's other lists drag theirs:
// with the picture of one row or of several.
class TDBResultView : public QTableView {
public:
    TDBResultView(const TNamedImageList* dragImages, QWidget* parent) : QTableView(parent), FDragImages(dragImages) {}

protected:
    // Takes the place of the table view's own drag so that the program's drag pictures are used.
    // The model returns null when no row is selected, and then no drag begins. The pictures have
    // to be set before Exec, which runs the drag.
    void startDrag(Qt::DropActions actions) override
    {
        QMimeData* data = model()->mimeData(selectedIndexes());
        if (!data)
            return;
        if (auto* rows = DragObjectAs<TDBEntryDragObject>(data))
            rows->SetDragImages(FDragImages);
        ovdrag::Exec(this, data, actions, Qt::CopyAction);
    }

private:
    // Borrowed from the main form's services; the view does not delete it.
    const TNamedImageList* FDragImages;
};

// Cuts one 16 by 16 icon out of a strip of icons that lie side by side. The strip is loaded at the
// first call and kept for later ones.
QIcon DBIcon(int index)
{
    static QImage strip(DataFolderPath(QStringLiteral("dbicons.png"), QStringLiteral("system")));
    // Icon 4 needs a strip at least (4 + 1) * 16 = 80 pixels wide. A missing file or a shorter
    // strip gives an empty icon, and the node shows its text alone.
    if (strip.isNull() || (index + 1) * 16 > strip.width())
        return {};
    return QIcon(QPixmap::fromImage(strip.copy(index * 16, 0, 16, 16)));
}

} // namespace

// Gives the guest fields that the mapping dialog offers as targets. A list in the configuration
// file goes first; the program's field catalogue is asked when that list is empty or there is no
// configuration. The result can be empty if neither has one.
QString OfferedGuestFields()
{
    QString fields;
    if (ConfigFile())
        fields = ConfigFile()->ReadString(QStringLiteral("Value Sets"), QStringLiteral("COLUMNS_CHOICE"), QString());
    if (fields.isEmpty())
        if (TGuestDatasetFields* catalogue = GuestDatasetFields())
            fields = catalogue->GetFieldNames();
    return fields;
}

// Silent for a null source and for one whose tables have not been read yet, so it has to be called
// after Tables().
void ReportTablesError(TOVDatabase* source)
{
    if (source && source->TablesRead() && !source->TablesError().isEmpty())
        ShowErrorMessage(QStringLiteral("DB_TABLES_FAILED"), {source->Name(), source->TablesError()});
}

// Null is accepted: EditDataset passes it on when a source has neither a table nor a query to
// start with. The order of the tests matters, as the null test guards the ones after it.
void ReportFieldsError(TOVDatabaseDataset* dataset)
{
    // A new query without SQL text has no fields yet, and one the user
    // chose not to run has none to show; that is no error.
    if (!dataset || dataset->FieldsError().isEmpty() || (dataset->IsQuery() && dataset->SQLQuery.trimmed().isEmpty()) ||
        dataset->Database()->LastRunCancelled())
        return;
    ShowErrorMessage(QStringLiteral("DB_FIELDS_FAILED"), {dataset->Name(), dataset->FieldsError()});
}

// ---- Result model ----------------------------------------------------------------------------------------

TDBResultModel::TDBResultModel(QObject* parent) : QAbstractTableModel(parent) {}

TDBResultModel::~TDBResultModel() = default;

// Puts new rows and columns under the view in one model reset, which also drops the selection. The
// model shares the result with its other holders. The two lists run in parallel: mapped[i] is the
// guest field of columns[i], or empty if that column is not mapped.
void TDBResultModel::SetResult(std::shared_ptr<TDBResultSet> result, const QStringList& columns,
                               const QStringList& mapped)
{
    beginResetModel();
    FResult = std::move(result);
    FColumns = FResult ? columns : QStringList();
    FMapped = mapped;
    // FOrder translates a row of the view into a record number of the result. It starts as 0, 1, 2
    // and so on, so an earlier sort does not carry over to a new result or a new column layout.
    FOrder.clear();
    for (int i = 0; FResult && i < FResult->Count(); ++i)
        FOrder.push_back(i);
    endResetModel();
}

// The model is a flat table: only the invisible root has rows, and a valid parent, being a cell,
// has none.
int TDBResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FOrder.size());
}

int TDBResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

// The row goes through FOrder to its record, and the column gives the name of the field to read.
// The tool tip repeats the cell text so that a value too long for its column can be read whole.
QVariant TDBResultModel::data(const QModelIndex& index, int role) const
{
    if (!FResult || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    TGenericDataSet* rec = FResult->RecordAt(FOrder[static_cast<size_t>(index.row())]);
    return rec ? rec->GetField(FColumns.value(index.column())) : QString();
}

// A mapped column is titled in blue with the caption of its guest field, an unmapped one in black
// with its own name. The tool tip gives the database's column name in both cases, so the origin of
// a mapped column can still be seen. Row headers and sections out of range go to the base class.
QVariant TDBResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString mapped = FMapped.value(section);
    if (role == Qt::DisplayRole)
        return mapped.isEmpty() ? FColumns[section] : FieldText(mapped);
    if (role == Qt::ForegroundRole)
        return mapped.isEmpty() ? QColor(Qt::black) : QColor(Qt::blue);
    if (role == Qt::ToolTipRole)
        return FColumns[section];
    return {};
}

Qt::ItemFlags TDBResultModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

QStringList TDBResultModel::mimeTypes() const { return {QString::fromLatin1(MimeDBEntries)}; }

// Turns view rows into new guest data sets by way of the current Mapping. The caller takes charge
// of the objects. Rows out of range and records that give no guest data are left out, so the list
// can be shorter than the rows asked for and must not be matched to them by position.
QList<TGenericDataSet*> TDBResultModel::GuestData(const QList<int>& rows) const
{
    QList<TGenericDataSet*> out;
    if (!FResult)
        return out;
    for (int row : rows)
        if (row >= 0 && row < static_cast<int>(FOrder.size()))
            if (TGenericDataSet* rec = FResult->RecordAt(FOrder[static_cast<size_t>(row)]))
                if (TGenericDataSet* ds = GuestDataFromRecord(rec, Mapping))
                    out << ds;
    return out;
}

// The view passes one index per cell, so the rows are collected without duplicates: two selected
// rows of three columns arrive as six indexes and give two rows. With no index the answer is null,
// which startDrag takes as no drag.
QMimeData* TDBResultModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& i : indexes)
        if (!rows.contains(i.row()))
            rows << i.row();
    // The indexes come in the order of selection; sorting puts the dragged entries in the order
    // seen on the screen.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return nullptr;
    auto drag = std::make_unique<TDBEntryDragObject>();
    for (TGenericDataSet* ds : GuestData(rows))
        drag->AddDBEntry(ds);
    return new TOVDragMimeData(std::move(drag));
}

// Reorders FOrder only; the shared result keeps its record order. Values are compared as
// lower-case text by the rules of the locale, not as numbers, so 10 comes before 9 when ascending.
// Nothing happens without a result or for a column out of range, which matters because enabling
// sorting on a view asks for a sort at once.
void TDBResultModel::sort(int column, Qt::SortOrder order)
{
    if (!FResult || column < 0 || column >= FColumns.size())
        return;
    beginResetModel();
    const QString field = FColumns[column];
    // The sort is stable, so rows with equal values keep their order, and sorting by first name
    // and then by last name leaves equal last names ordered by first name. Descending tests c > 0
    // instead of negating the ascending test, because equal rows must compare as not less in both
    // directions.
    std::stable_sort(FOrder.begin(), FOrder.end(), [&](int a, int b) {
        const int c = QString::localeAwareCompare(FResult->RecordAt(a)->GetField(field).toLower(),
                                                  FResult->RecordAt(b)->GetField(field).toLower());
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    endResetModel();
}

// ---- Explorer ------------------------------------------------------------------------------------------------

TFormDBExplorer::TFormDBExplorer(TProgramState& state, TOVMainForm& services, QWidget* parent)
    : TDockableForm(parent), FState(state), FServices(services), FColumns(std::make_unique<TFieldItems>())
{
    setObjectName(QStringLiteral("FormDBExplorer"));
    FCaptionID = QStringLiteral("DB_EXPLORER");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(16, 16));
    layout->addWidget(ToolBar);
    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split, 1);
    DatabaseTree = new QTreeWidget(split);
    DatabaseTree->setObjectName(QStringLiteral("DatabaseTree"));
    DatabaseTree->setHeaderHidden(true);
    DatabaseTree->setContextMenuPolicy(Qt::CustomContextMenu);
    ResultList = new TDBResultView(FServices.DBDragImages(), split);
    ResultList->setObjectName(QStringLiteral("ResultList"));
    Results = new TDBResultModel(this);
    // The model is set before connectViews runs, because the view's selection model, whose signal
    // is connected there, belongs to the model set here.
    ResultList->setModel(Results);
    ResultList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ResultList->setDragEnabled(true);
    ResultList->setDragDropMode(QAbstractItemView::DragOnly);
    ResultList->setDefaultDropAction(Qt::CopyAction);
    ResultList->setSortingEnabled(true);
    ResultList->horizontalHeader()->setSectionsMovable(true);
    ResultList->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    ResultList->verticalHeader()->setDefaultSectionSize(20);
    ResultList->setContextMenuPolicy(Qt::CustomContextMenu);
    split->setStretchFactor(1, 3);
    split->setSizes({220, 600});

    // The order counts: the menus find their actions among the commands, the column switches are
    // added while the menus are built, and the captions are set once the actions exist.
    createCommands();
    createMenus();
    connectViews();
    UpdateFormUIL();
    UpdateDatabaseTree();
}

TFormDBExplorer::~TFormDBExplorer() = default;

// Each command pairs a name and a handler with an optional condition that FCommands.Update()
// evaluates. Changing a source or adding a query works from any node below that source, while
// removal asks for the source's own node, so that Remove on a table or query cannot take the whole
// source with it.
void TFormDBExplorer::createCommands()
{
    // The states follow the selected node and the shown rows.
    FCommands.Add({{QStringLiteral("DB_ADD_DATABASE"), [this] { DB_ADD_DATABASEExecute(); }},
                   {QStringLiteral("DB_MODIFY_DATABASE"), [this] { DB_MODIFY_DATABASEExecute(); },
                    EnabledWhen([this] { return SelectedDatabase() != nullptr; })},
                   {QStringLiteral("DB_REMOVE_DATABASE"), [this] { DB_REMOVE_DATABASEExecute(); },
                    EnabledWhen([this] { return SelectedDatabase(true) != nullptr; })},
                   {QStringLiteral("DB_ADD_QUERY"), [this] { DB_ADD_QUERYExecute(); },
                    EnabledWhen([this] { return SelectedDatabase() != nullptr; })},
                   {QStringLiteral("DB_MODIFY_QUERY"), [this] { DB_MODIFY_QUERYExecute(); },
                    EnabledWhen([this] { return SelectedQuery() != nullptr; })},
                   {QStringLiteral("DB_REMOVE_QUERY"), [this] { DB_REMOVE_QUERYExecute(); },
                    EnabledWhen([this] { return SelectedQuery() != nullptr; })},
                   {QStringLiteral("DB_MODIFY_DATASET"), [this] { DB_MODIFY_DATASETExecute(); },
                    EnabledWhen([this] { return SelectedQuery() || SelectedTable(); })},
                   {QStringLiteral("DBRESULTS_IMPORT"), [this] { DBRESULTS_IMPORTExecute(); }, EnabledWhen([this] {
                        // An import needs shown rows, at least one of them selected, and an open
                        // event to receive the guests.
                        return Results->rowCount() > 0 && !SelectedRows().isEmpty() && FState.EventData();
                    })},
                   {QStringLiteral("DBRESULTS_SELECTALL"), [this] { ResultList->selectAll(); },
                    EnabledWhen([this] { return Results->rowCount() > 0; })},
                   {QStringLiteral("SELECTCOLUMNS"), [this] { SELECTCOLUMNSExecute(); },
                    EnabledWhen([this] { return Results->Result() != nullptr; })},
                   {QStringLiteral("DB_REFRESH"),
                    [this] {
                        if (TOVDatabase* s = SelectedDatabase()) {
                            // Only the table list is dropped here. The rebuilt tree shows the
                            // folder closed with its arrow, and the database is read when the user
                            // opens it.
                            s->ForgetTables();
                            UpdateDatabaseTree(s);
                        }
                    },
                    EnabledWhen([this] { return SelectedDatabase() != nullptr; })}});
}

// The tree's toolbar and menus, the result list's menu and the header's
// menu of columns.
void TFormDBExplorer::createMenus()
{
    FTreeMenu = new QMenu(this);
    FResultMenu = new QMenu(this);
    // The explorer's own commands go before those of the main form, so a menu definition can mix
    // both and a name known to both means the explorer's.
    auto lookup = [this](const QString& name) -> QAction* {
        if (QAction* a = Action(name))
            return a;
        return FServices.FindAction(name);
    };
    // The contents of the toolbar and the two menus come from menu definitions; where there is
    // none, the toolbar or menu stays empty.
    if (TOV_MenuItem* def = ListMenuDefinition(QStringLiteral("DATABASETREE_TOOLBAR")))
        def->ConfigureToolbar(ToolBar, lookup);
    if (TOV_MenuItem* def = ListMenuDefinition(QStringLiteral("DATABASETREE_CONTEXTMENU")))
        def->ConfigurePopupMenu(FTreeMenu, lookup);
    if (TOV_MenuItem* def = ListMenuDefinition(QStringLiteral("DATABASERESULTS_CONTEXTMENU")))
        def->ConfigurePopupMenu(FResultMenu, lookup);
    // The states are brought up to date on opening because some of what they depend on, such as
    // whether an event is open, changes without a signal that is connected here.
    connect(FTreeMenu, &QMenu::aboutToShow, this, &TFormDBExplorer::UpdateActions);
    connect(FResultMenu, &QMenu::aboutToShow, this, &TFormDBExplorer::UpdateActions);
    connect(DatabaseTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FTreeMenu->popup(DatabaseTree->viewport()->mapToGlobal(p)); });
    connect(ResultList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The shared commands of the menu act on the guest lists, not on
        // the room or report whose tab was used last.
        FServices.ClearContextTargets();
        FResultMenu->popup(ResultList->viewport()->mapToGlobal(p));
    });
    // The header menu: eight column actions, taken by the first eight
    // columns when it opens, then the column chooser.
    HeaderMenu = new QMenu(this);
    for (int i = 0; i < ColumnActionCount; ++i) {
        // The handler does not know a fixed column. It reads the field id from the action's data,
        // which UpdateColumnActions fills in each time the header menu opens.
        QAction* a = FCommands.Add(
            {QStringLiteral("DBCOLUMN_field%1").arg(i),
             [this](QAction* column) { SetColumnVisible(column->data().toString(), column->isChecked()); },
             {},
             true});
        // Hidden until UpdateColumnActions gives the action a column.
        a->setVisible(false);
        FColumnActions[i] = a;
        HeaderMenu->addAction(a);
    }
    HeaderMenu->addSeparator();
    HeaderMenu->addAction(Action(QStringLiteral("SELECTCOLUMNS")));
    connect(ResultList->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        UpdateColumnActions();
        HeaderMenu->popup(ResultList->horizontalHeader()->mapToGlobal(p));
    });
}

void TFormDBExplorer::connectViews()
{
    // The signal gives the logical section and then the old and new visual positions. The visual
    // ones are passed on, since columnMoved looks its fields up by visible position.
    connect(ResultList->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { columnMoved(from, to); });
    connect(ResultList->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { columnResized(logical, size); });
    // A width reaches dbconfig.ini once the user stops dragging.
    FStoreTimer = new QTimer(this);
    // Starting a running timer begins its 300 ms again, so a drag that resizes at 0, 100 and 200
    // ms is stored once, at 500 ms.
    FStoreTimer->setSingleShot(true);
    FStoreTimer->setInterval(300);
    connect(FStoreTimer, &QTimer::timeout, this, [this] { storeColumns(); });
    connect(DatabaseTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A folder of tables not read yet has no rows the tree would open.
        if (item->data(0, KindRole).toInt() == nkTables && item->childCount() == 0) {
            // Expanding leads to the itemExpanded handler below, which reads the tables.
            // OpenSelected would do nothing for a folder.
            item->setExpanded(true);
            return;
        }
        OpenSelected();
    });
    connect(DatabaseTree, &QTreeWidget::itemSelectionChanged, this, &TFormDBExplorer::UpdateActions);
    // The rows shown belong to one source: once another is chosen they
    // would pass for its rows, and be imported with its mapping.
    connect(DatabaseTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item is null when the tree has no current node, as can happen while it is cleared
        // for a rebuild; the rows shown stay then.
        if (item && FTableSource && item->data(0, SourceRole).toUInt() != FTableSource)
            ShowResult(nullptr);
    });
    // Choosing rows enables their import.
    connect(ResultList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormDBExplorer::UpdateActions);
    connect(DatabaseTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // The tables are read from the database when their folder opens.
        if (item->data(0, KindRole).toInt() != nkTables || item->childCount() > 0)
            return;
        // The tree is rebuilt after the expansion has ended.
        const quint32 handle = item->data(0, SourceRole).toUInt();
        // The call is queued because the rebuild deletes the very item that the view is still
        // expanding. It carries the handle and neither the item nor the source, since both may be
        // gone by the time it runs.
        QMetaObject::invokeMethod(
            this,
            [this, handle] {
                // A source that has been read ends the call here. This also stops a loop: the
                // rebuild below opens the folder again, and a folder left without children,
                // because no table is mapped, can bring a further call.
                TOVDatabase* s = SourceOf(handle);
                if (!s || s->TablesRead())
                    return;
                // Another source is opened: the rows shown are not its.
                if (FTableSource && FTableSource != handle)
                    ShowResult(nullptr);
                // The first call of Tables() does the reading and can take a while. The cursor is
                // restored before the tree is rebuilt and before a message can open, so the user
                // does not face a message box with a wait cursor.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                (void)s->Tables();
                QApplication::restoreOverrideCursor();
                UpdateDatabaseTree(s);
                ReportTablesError(s);
            },
            Qt::QueuedConnection);
    });
}

// Sets the texts in the current language. The tree is rebuilt as well, because the captions of its
// two folders are translated when the nodes are made; open nodes and the selection are lost with
// that.
void TFormDBExplorer::UpdateFormUIL()
{
    setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("DB_EXPLORER"), QStringLiteral("DB_EXPLORER")));
    for (QAction* a : FCommands.Actions()) {
        // A column switch is titled by its column when the header menu opens.
        if (std::find(std::begin(FColumnActions), std::end(FColumnActions), a) != std::end(FColumnActions))
            continue;
        const QString name = a->objectName();
        a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
        // A command without a hint of its own shows its caption as the hint.
        a->setToolTip(LocalizedText(QStringLiteral("ACTION_HINTS"), name, a->text()));
    }
    UpdateDatabaseTree();
}

void TFormDBExplorer::UpdateActions() { FCommands.Update(); }

// Builds the whole tree anew from the data source manager, so item pointers held from before are
// invalid afterwards. Only the node of `expand` is opened and made current; a caller that wants a
// query selected calls SelectNode afterwards. `expand` is merely compared, so a source the manager
// does not hold yet opens nothing.
void TFormDBExplorer::UpdateDatabaseTree(TOVDatabase* expand)
{
    TDBManager* m = DBManager();
    DatabaseTree->clear();
    if (!m)
        return;
    for (int i = 0; i < m->DatasourceCount(); ++i) {
        TOVDatabase* s = m->DataSourceAt(i);
        auto* node = new QTreeWidgetItem(DatabaseTree, {s->Name()});
        node->setIcon(0, DBIcon(0));
        node->setData(0, KindRole, nkSource);
        node->setData(0, SourceRole, s->Handle());
        auto* queries = new QTreeWidgetItem(node, {Label("DB_NODE_QUERIES", "Queries")});
        queries->setIcon(0, DBIcon(3));
        queries->setData(0, KindRole, nkQueries);
        queries->setData(0, SourceRole, s->Handle());
        for (const auto& q : s->Queries()) {
            auto* item = new QTreeWidgetItem(queries, {q->Name()});
            item->setIcon(0, DBIcon(1));
            item->setData(0, KindRole, nkQuery);
            item->setData(0, SourceRole, s->Handle());
            item->setData(0, NameRole, q->Name());
        }
        auto* tables = new QTreeWidgetItem(node, {Label("DB_NODE_TABLES", "Tables")});
        tables->setIcon(0, DBIcon(4));
        tables->setData(0, KindRole, nkTables);
        tables->setData(0, SourceRole, s->Handle());
        // The folder has three states: a failed read shows its error as a red child, a finished
        // read shows the mapped tables, and an unread one has no children. The error line is cut
        // at the first line break, and the tool tip holds the full text.
        if (s->TablesRead() && !s->TablesError().isEmpty()) {
            // Why the folder stays empty.
            auto* item = new QTreeWidgetItem(tables, {s->TablesError().section(u'\n', 0, 0)});
            item->setForeground(0, QColor(Qt::red));
            item->setToolTip(0, s->TablesError());
            // This kind matches neither a table nor a query, so a double click on the message does
            // nothing, while the stored handle keeps the commands for the source usable.
            item->setData(0, KindRole, nkError);
            item->setData(0, SourceRole, s->Handle());
        } else if (s->TablesRead()) {
            // Only mapped tables are shown.
            for (const auto& t : s->Tables()) {
                if (!t->HasFieldMapping())
                    continue;
                auto* item = new QTreeWidgetItem(tables, {t->Name()});
                item->setIcon(0, DBIcon(2));
                item->setData(0, KindRole, nkTable);
                item->setData(0, SourceRole, s->Handle());
                item->setData(0, NameRole, t->Name());
            }
        } else {
            // Without children the tree would draw no arrow, the user could not open the folder,
            // and its tables would not be read.
            tables->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        if (s == expand) {
            node->setExpanded(true);
            queries->setExpanded(true);
            // The folder opens only after a read. Expanding an unread one would set off the
            // itemExpanded handler and with it a database access that nobody asked for.
            tables->setExpanded(s->TablesRead());
            // Making the node current also runs the currentItemChanged handler, which empties the
            // result list if its rows came from another source.
            DatabaseTree->setCurrentItem(node);
        }
    }
    UpdateActions();
}

// Any node leads to its source, including a folder or an error line. With onlySource the answer is
// null unless the source's own node is current.
TOVDatabase* TFormDBExplorer::SelectedDatabase(bool onlySource) const
{
    QTreeWidgetItem* item = DatabaseTree->currentItem();
    if (!item || (onlySource && item->data(0, KindRole).toInt() != nkSource))
        return nullptr;
    return SourceOf(item->data(0, SourceRole).toUInt());
}

// Null for any other kind of node. The table is looked up by name in its source at each call, so
// the pointer should be used at once and not kept.
TOVDatabaseTable* TFormDBExplorer::SelectedTable() const
{
    QTreeWidgetItem* item = DatabaseTree->currentItem();
    if (!item || item->data(0, KindRole).toInt() != nkTable)
        return nullptr;
    TOVDatabase* s = SourceOf(item->data(0, SourceRole).toUInt());
    return s ? s->GetTableByName(item->data(0, NameRole).toString()) : nullptr;
}

TOVDatabaseQuery* TFormDBExplorer::SelectedQuery() const
{
    QTreeWidgetItem* item = DatabaseTree->currentItem();
    if (!item || item->data(0, KindRole).toInt() != nkQuery)
        return nullptr;
    TOVDatabase* s = SourceOf(item->data(0, SourceRole).toUInt());
    return s ? s->GetQueryByName(item->data(0, NameRole).toString()) : nullptr;
}

// Makes the node of a dataset current, or that of the source itself if the name is empty. The
// first match wins, and since the queries stand before the tables, a query is preferred to a table
// of the same name. If nothing matches, as with an unmapped table the tree does not show, the
// current node stays.
void TFormDBExplorer::SelectNode(TOVDatabase* source, const QString& dataset)
{
    for (QTreeWidgetItemIterator it(DatabaseTree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->data(0, SourceRole).toUInt() != source->Handle())
            continue;
        const int kind = item->data(0, KindRole).toInt();
        if ((dataset.isEmpty() && kind == nkSource) ||
            ((kind == nkQuery || kind == nkTable) && item->data(0, NameRole).toString() == dataset)) {
            // The folder is opened so that the selected item can be seen.
            if (item->parent())
                item->parent()->setExpanded(true);
            DatabaseTree->setCurrentItem(item);
            return;
        }
    }
}

// The dataset whose rows are shown, which need not be the selected node. It is found anew from
// handle and name, and callers handle null because the dataset can have disappeared while its rows
// are still displayed.
TOVDatabaseDataset* TFormDBExplorer::CurrentDataset() const
{
    TOVDatabase* s = SourceOf(FTableSource);
    return s ? s->GetDataset(FTableName) : nullptr;
}

// These are view rows in screen order, not record numbers; GuestData does the translation. Without
// the sort, guests would be imported in the order in which the rows were selected.
QList<int> TFormDBExplorer::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : ResultList->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Runs the selected query or table and shows its rows. A dataset without a mapping first goes
// through the mapping dialog, and the opening continues only if it has one afterwards.
void TFormDBExplorer::OpenSelected()
{
    TOVDatabaseDataset* ds = SelectedQuery();
    if (!ds)
        ds = SelectedTable();
    if (!ds)
        return;
    TOVDatabase* source = ds->Database();
    const QString name = ds->Name();
    if (!ds->HasFieldMapping()) {
        EditDataset(source, ds, QStringLiteral("MODIFYQUERY"));
        // The pointer is not kept across the dialog, which works on the same source; the dataset
        // is fetched again by its name.
        ds = source->GetDataset(name);
    }
    // A table or query without a mapping never runs.
    if (!ds || !ds->HasFieldMapping())
        return;
    QString error;
    // A failed run leaves the rows of an earlier dataset in place if they came from this same
    // source. A cancelled run counts as a failure here but is not reported.
    if (!ds->ExecQuery(&error)) {
        // The list never keeps the rows of another source than the one
        // opened last: they would be taken for its rows and imported.
        if (FTableSource != source->Handle())
            ShowResult(nullptr);
        // A query the user cancelled needs no message.
        if (!source->LastRunCancelled())
            ShowErrorMessage(QStringLiteral("DB_QUERY_FAILED"), {name, error});
        return;
    }
    ShowResult(ds);
    const TDBResultSet* result = ds->ResultSet();
    // Cut values are reported in addition to a cap, while of the two caps only one is named, the
    // byte cap going first. The cap is told in whole megabytes: 33554432 bytes would read as 32.
    if (result && !result->CutColumns().isEmpty())
        ShowInfoMessage(QStringLiteral("DB_VALUES_CUT"),
                        {name, ResultByteCap() / (1024 * 1024), result->CutColumns().join(QStringLiteral(", "))});
    if (result && result->BytesCapped())
        ShowInfoMessage(QStringLiteral("DB_RESULT_BYTES_CAPPED"),
                        {name, result->Count(), ResultByteCap() / (1024 * 1024)});
    else if (result && result->Truncated())
        ShowInfoMessage(QStringLiteral("DB_RESULT_CAPPED"), {name, ResultRowCap()});
}

// Switches the shown dataset, with null meaning an empty list. It sets the identity, the rows, the
// column fields and the mapping together, so use it instead of changing one of them alone.
void TFormDBExplorer::ShowResult(TOVDatabaseDataset* dataset)
{
    // A pending store is stopped first, as storeColumns would otherwise fire after the dataset and
    // the column fields have changed.
    FStoreTimer->stop();
    FTableSource = dataset ? dataset->Database()->Handle() : 0;
    FTableName = dataset ? dataset->Name() : QString();
    // The shared pointer keeps the rows alive for the list even if the dataset lets go of them.
    FResult = dataset ? dataset->SharedResultSet() : nullptr;
    FColumns->ClearFields();
    if (FResult) {
        if (!dataset->ColumnSelection.isEmpty()) {
            // The stored choice in its order (a column moved stays where it
            // was put), then the result's other columns, hidden; a named
            // column the result lacks shows empty cells.
            FColumns->AddFields(dataset->ColumnSelection);
            for (const QString& f : FResult->Fields())
                if (!FColumns->GetByName(f))
                    FColumns->addField(f + QStringLiteral(":0"));
        } else {
            // Only the mapped columns show, before the others.
            TFieldMap map;
            map.SetFieldMapping(dataset->ColumnMapping);
            // The first pass adds the mapped columns as visible, the second the others as hidden.
            // For columns Name, City and Note with only City mapped, this gives City:1, Name:0,
            // Note:0.
            for (int pass = 0; pass < 2; ++pass)
                for (const QString& f : FResult->Fields())
                    if ((map.GetSourceByTarget(f) != nullptr) == (pass == 0))
                        FColumns->addField(f + (pass == 0 ? QStringLiteral(":1") : QStringLiteral(":0")));
        }
    }
    // Set before CreateColumns, which falls back on it when the dataset cannot be found. It is
    // also the mapping that import and drag apply to these rows.
    Results->Mapping = dataset ? dataset->ColumnMapping : QString();
    CreateColumns();
}

// Lays the view out from the column fields. Only visible fields become columns of the model, so
// column n of the model is the nth visible field; columnMoved and columnResized count on this.
void TFormDBExplorer::CreateColumns()
{
    TOVDatabaseDataset* ds = CurrentDataset();
    TFieldMap map;
    map.SetFieldMapping(ds ? ds->ColumnMapping : Results->Mapping);
    FColumns->SetFieldMapping(&map);
    QStringList columns;
    QStringList mapped;
    QList<int> widths;
    // Without a result the lists stay empty, and the view then shows no columns.
    for (int i = 0; FResult && i < FColumns->Count(); ++i) {
        TFieldItem* item = FColumns->ItemAt(i);
        if (!item->Visible())
            continue;
        columns << item->FieldID();
        mapped << item->OVFieldID();
        widths << item->Width();
    }
    // The header shows the columns in the order of the column fields:
    // moves of earlier results are undone, the fields' widths applied.
    FLayingOut = true;
    Results->SetResult(FResult, columns, mapped);
    QHeaderView* h = ResultList->horizontalHeader();
    // Earlier drags can leave columns displayed out of logical order. If the screen shows 2, 0, 1,
    // moving column 0 to the front gives 0, 2, 1, and moving column 1 to the second place gives 0,
    // 1, 2. Going upwards leaves the places already settled untouched.
    for (int logical = 0; logical < h->count(); ++logical) {
        if (h->visualIndex(logical) != logical)
            h->moveSection(h->visualIndex(logical), logical);
        // A missing, zero or negative width becomes 100 pixels, so a column cannot vanish for want
        // of a stored width.
        h->resizeSection(logical, widths.value(logical, 100) > 0 ? widths.value(logical, 100) : 100);
    }
    // While the flag was set, columnMoved and columnResized ignored the signals of the moves and
    // resizes above. Without it the layout would be taken for the user's work, reordering the
    // fields and storing widths.
    FLayingOut = false;
    UpdateActions();
}

// The switches take the first column fields in their order, hidden ones included, since a hidden
// column could not be switched on otherwise. Columns beyond the last switch are reached through
// the column chooser.
void TFormDBExplorer::UpdateColumnActions()
{
    for (int i = 0; i < ColumnActionCount; ++i) {
        QAction* a = FColumnActions[i];
        TFieldItem* item = FResult && i < FColumns->Count() ? FColumns->ItemAt(i) : nullptr;
        a->setVisible(item != nullptr);
        if (!item) {
            a->setData(QString());
            continue;
        }
        a->setData(item->FieldID());
        a->setText(item->OVFieldID().isEmpty() ? item->FieldID() : FieldText(item->OVFieldID()));
        a->setChecked(item->Visible());
        a->setEnabled(item->Enabled());
    }
}

// Called by the switches of the header menu. The choice is stored at once, and the layout is then
// built anew because a hidden field has no column in the model.
void TFormDBExplorer::SetColumnVisible(const QString& field, bool visible)
{
    TFieldItem* item = FColumns->GetByName(field);
    if (!item || !FResult)
        return;
    item->SetVisible(visible);
    storeColumns();
    CreateColumns();
}

// Carries a drag of a column header over to the column fields. The header knows only visible
// columns while the list also holds hidden ones, so both positions are translated into fields
// first.
void TFormDBExplorer::columnMoved(int from, int to)
{
    if (FLayingOut || from == to)
        return;
    // The column field at the old visible position moves to the visible
    // position where it was dropped.
    TFieldItem* moved = FColumns->VisibleItemAt(from);
    TFieldItem* target = FColumns->VisibleItemAt(to);
    if (!moved || !target)
        return;
    QStringList specs;
    int at = 0;
    // The target's index is counted in the full list, the moved field included, which suits both
    // directions. With A, a hidden b, C and D, dragging A onto D gives index 3, and b, C, D
    // becomes b, C, D, A. Dragging D onto A gives index 0 and D, A, b, C.
    for (int i = 0; i < FColumns->Count(); ++i) {
        TFieldItem* item = FColumns->ItemAt(i);
        if (item == target)
            at = i;
        if (item != moved)
            specs << item->toString();
    }
    // The texts are taken before ClearFields empties the list that `moved` and `target` came from;
    // neither pointer may be used after that.
    specs.insert(at, moved->toString());
    FColumns->ClearFields();
    FColumns->AddFields(ListToCommaText(specs));
    storeColumns();
    // The header is laid out again once it has finished the move.
    QMetaObject::invokeMethod(
        this, [this] { CreateColumns(); }, Qt::QueuedConnection);
}

// The new width goes into the field at once, so a layout in the meantime keeps it; only the
// writing waits for the timer.
void TFormDBExplorer::columnResized(int logical, int size)
{
    if (FLayingOut)
        return;
    if (TFieldItem* item = FColumns->VisibleItemAt(logical)) {
        item->SetWidth(size);
        FStoreTimer->start();
    }
}

// Writes the column fields back to the shown dataset, hidden ones included, in the form that
// ShowResult reads at the next opening. Stopping the timer saves a second write when a store is
// made directly. Without a dataset or a result nothing is written.
void TFormDBExplorer::storeColumns()
{
    FStoreTimer->stop();
    TOVDatabaseDataset* ds = CurrentDataset();
    if (!ds || !FResult)
        return;
    ds->ColumnSelection = FColumns->toString();
    ds->SaveColumns();
}

// The dialog works on a copy of the column texts, and any answer but 1 leaves the columns as they
// were. ShowResult then reads the stored choice back and appends, hidden, the columns of the
// result that the choice left out.
void TFormDBExplorer::SELECTCOLUMNSExecute()
{
    TOVDatabaseDataset* ds = CurrentDataset();
    if (!ds)
        return;
    QString specs = FColumns->toString();
    if (ShowFieldSelection(&FState, specs, ds->ColumnMapping) != 1)
        return;
    ds->ColumnSelection = specs;
    ds->SaveColumns();
    ShowResult(ds);
}

// Sends the selected rows through the mapping into the open event. If no row gives guest data, it
// ends without a message; otherwise the user is told the number of guests added, or that there
// were none.
void TFormDBExplorer::DBRESULTS_IMPORTExecute()
{
    TEventDataset* event = FState.EventData();
    if (!event)
        return;
    QList<TGenericDataSet*> entries = Results->GuestData(SelectedRows());
    if (entries.isEmpty())
        return;
    // The guest list tells the windows of its new guests itself, once.
    const int added = ImportDBRows(event, entries);
    qDeleteAll(entries); // what the import left
    // The user hears how many guests came in (names already taken may have
    // been declined).
    if (added > 0)
        ShowInfoMessage(QStringLiteral("IMPORT_INS_RESULT_OK"), {added});
    else
        ShowWarningMessage(QStringLiteral("IMPORT_NOTHING_IMPORTED"));
}

// Opens the mapping dialog for a source, on the given dataset or, with null, on none. Returns
// whether it was closed with OK. False does not mean that nothing changed, since the dialog can
// save and add queries before it is cancelled.
bool TFormDBExplorer::EditDataset(TOVDatabase* source, TOVDatabaseDataset* dataset, const QString& reason)
{
    if (!source)
        return false;
    TGenericDataSet values;
    values.SetField(QStringLiteral("DB_CONFIGDB"), DBDatasourceHandleText(source));
    values.SetField(QStringLiteral("DB_NAME"), source->Name());
    values.SetField(QStringLiteral("OVFIELDNAMES"), OfferedGuestFields());
    values.SetField(QStringLiteral("REASON"), reason);
    if (dataset) {
        values.SetField(QStringLiteral("DB_DATASET_NAME"), dataset->Name());
        values.SetField(QStringLiteral("DB_DATASET_SQL"), dataset->SQLQuery);
        values.SetField(QStringLiteral("DB_DATASET_FIELDMAP"), dataset->ColumnMapping);
        values.SetField(QStringLiteral("DB_DATASET_TYPE"),
                        dataset->IsQuery() ? QStringLiteral("QUERY") : QStringLiteral("TABLE"));
    }
    // The list of names goes into the program's local data, where the form's choice of datasets
    // looks for its options, and not into the form's own values. fillNames writes the same field
    // again when a query is added.
    FState.LocalData()->SetField(QStringLiteral("DB_DATASET_NAMES"), source->DatasetsString());
    TFieldMapForm dialog(QApplication::activeWindow(), FState, source);
    TintExchangeDialog(dialog);
    dialog.Prepare(QStringLiteral("DBTABLE"), &values, nullptr, {});
    // Begin works on the prepared form, so it has to come after Prepare.
    dialog.Begin(dataset, reason);
    // Binding the form listed the fields of the table or query.
    ReportFieldsError(dataset);
    const bool ok = RunExchangeDialog(dialog) == QDialog::Accepted;
    // Done after Cancel too, because mappings applied and queries added in the dialog are already
    // in the source.
    UpdateDatabaseTree(source);
    return ok;
}

void TFormDBExplorer::DB_MODIFY_DATASETExecute()
{
    TOVDatabaseDataset* ds = SelectedQuery();
    if (!ds)
        ds = SelectedTable();
    if (ds)
        EditDataset(ds->Database(), ds, QStringLiteral("MODIFYQUERY"));
}

void TFormDBExplorer::DB_MODIFY_QUERYExecute()
{
    if (TOVDatabaseQuery* q = SelectedQuery()) {
        // The rebuild in EditDataset makes the source's node current, so the name is kept to
        // select the query again.
        const QString name = q->Name();
        TOVDatabase* s = q->Database();
        EditDataset(s, q, QStringLiteral("QUERY"));
        SelectNode(s, name);
    }
}

void TFormDBExplorer::DB_REMOVE_QUERYExecute()
{
    TOVDatabaseQuery* q = SelectedQuery();
    if (!q)
        return;
    if (AskYesNo(QStringLiteral("CONFIRM_DBQUERY_DELETE"), {q->Name()}, 1) != ov::mrYes)
        return;
    // The source is read from the query and the shown rows are compared with it while the query
    // still exists; after RemoveQuery `q` must not be used.
    TOVDatabase* s = q->Database();
    if (CurrentDataset() == q)
        ShowResult(nullptr);
    s->RemoveQuery(q);
    UpdateDatabaseTree(s);
}

// Asks for a name and SQL text, and adds the query only if the prompt was confirmed.
void TFormDBExplorer::DB_ADD_QUERYExecute()
{
    TOVDatabase* s = SelectedDatabase();
    if (!s)
        return;
    TGenericDataSet* values = new TGenericDataSet;
    // Deletes the values on each way out, including a cancelled prompt.
    std::unique_ptr<TGenericDataSet> owner(values);
    values->SetField(QStringLiteral("DB_NAME"), s->Name());
    values->SetField(QStringLiteral("DB_CONFIGDB"), DBDatasourceHandleText(s));
    values->SetField(
        QStringLiteral("DB_QUERY_NAME"),
        LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("DB_NEW_QUERY"), QStringLiteral("New Query")));
    if (!ShowDynamicPrompt(QStringLiteral("ADD_DBQUERY"), values))
        return;
    TOVDatabaseQuery* q = s->AddQuery(values->GetField(QStringLiteral("DB_QUERY_NAME")),
                                      values->GetField(QStringLiteral("DB_DATASET_SQL")));
    UpdateDatabaseTree(s);
    // The name is read back from the query instead of the prompt, since AddQuery may have given it
    // another one to keep names distinct.
    SelectNode(s, q->Name());
}

// The dialog builds the new source by itself; the manager receives it only after OK, so Cancel
// leaves the list of sources as it was.
void TFormDBExplorer::DB_ADD_DATABASEExecute()
{
    TDBManager* m = DBManager();
    if (!m)
        return;
    TGenericDataSet values;
    values.SetField(QStringLiteral("DB_REASON"), QStringLiteral("NEW_DB"));
    values.SetField(QStringLiteral("DB_TYPE"), QStringLiteral("SQLITE"));
    values.SetField(QStringLiteral("DB_CONFIGDB"), QStringLiteral("00000000"));
    TDataSourceForm dialog(QApplication::activeWindow(), FState, this, nullptr, true);
    TintExchangeDialog(dialog);
    dialog.Prepare(QStringLiteral("ADD_DATABASE"), &values, dialog.ADD_DATABASE_VALIDATION, {});
    if (RunExchangeDialog(dialog) != QDialog::Accepted)
        return;
    // Ownership passes from the dialog to this method and then to the manager. The raw pointer is
    // needed because the unique pointer is empty after the move.
    std::unique_ptr<TOVDatabase> source = dialog.TakeSource();
    if (!source)
        return;
    // The name as the dialog holds it: it may have changed after the kind
    // was chosen.
    TOVDatabase* raw = source.get();
    // Renamed before it is added and saved, so that it is stored under its final name.
    raw->Rename(dialog.SourceName());
    m->AddDataSource(std::move(source));
    (void)raw->SaveDatasource();
    UpdateDatabaseTree(raw);
}

// Unlike adding, this edits the live source: the dialog changes its connection at once, and OK
// only adds the new name and the saving.
void TFormDBExplorer::DB_MODIFY_DATABASEExecute()
{
    TOVDatabase* s = SelectedDatabase();
    if (!s)
        return;
    TGenericDataSet values;
    values.SetField(QStringLiteral("DB_NAME"), s->Name());
    values.SetField(QStringLiteral("DB_CONNECTSTRING"), s->ConnectString());
    values.SetField(QStringLiteral("DB_CONFIGDB"), DBDatasourceHandleText(s));
    // Taken before the dialog exists. It serves both to undo on Cancel and to find out after OK
    // whether the connection has really changed.
    const TOVDatabase::TConnectionState before = s->SaveConnection();
    TDataSourceForm dialog(QApplication::activeWindow(), FState, this, s, false);
    TintExchangeDialog(dialog);
    dialog.Prepare(QStringLiteral("MODIFY_DATABASE"), &values, dialog.ADD_DATABASE_VALIDATION, {});
    if (RunExchangeDialog(dialog) != QDialog::Accepted) {
        // A connection changed in the dialog goes back with Cancel.
        s->RestoreConnection(before);
        // The tree is rebuilt after Cancel as well, because the dialog may have dropped or reread
        // the tables, or changed the datasets.
        UpdateDatabaseTree(s);
        return;
    }
    // The changed source is written to dbconfig.ini, under its new name.
    // Rows it gave over another connection are not its rows any more.
    if (FTableSource == s->Handle() && s->ConnectString() != before.connect)
        ShowResult(nullptr);
    s->Rename(dialog.SourceName());
    (void)s->SaveDatasource();
    UpdateDatabaseTree(s);
}

// The shown rows go first, while the source can still be asked for its handle. RemoveDatasource
// hands back the ownership, and the source is destroyed here before the tree is built without it.
void TFormDBExplorer::DB_REMOVE_DATABASEExecute()
{
    TOVDatabase* s = SelectedDatabase(true);
    if (!s)
        return;
    if (AskYesNo(QStringLiteral("CONFIRM_DATABASE_DELETE"), {s->Name()}, 1) != ov::mrYes)
        return;
    if (FTableSource == s->Handle())
        ShowResult(nullptr);
    s->Delete();
    std::unique_ptr<TOVDatabase> gone = DBManager()->RemoveDatasource(s);
    gone.reset();
    UpdateDatabaseTree();
}

// ---- Data source dialog ---------------------------------------------------------------------------------

TDataSourceForm::TDataSourceForm(QWidget* parent, TProgramState& state, TFormDBExplorer* explorer, TOVDatabase* source,
                                 bool adding)
    : TDynamicPromptForm(&state, parent), FExplorer(explorer), FSource(source), FAdding(adding)
{
    SELECT_DATASOURCE = NewDialogAction(this, "SELECT_DATASOURCE", [this] { SELECT_DATASOURCEExecute(); });
    CONFIG_DATASOURCE = NewDialogAction(this, "CONFIG_DATASOURCE", [this] { CONFIG_DATASOURCEExecute(); });
    CONFIG_DATASET = NewDialogAction(this, "CONFIG_DATASET", [this] { CONFIG_DATASETExecute(); });
    auto* validate = new TValidateAction(QStringLiteral("ADD_DATABASE_VALIDATION"), this);
    // OK follows the form: the same update that sets its state also puts the first missing item
    // into the form.
    validate->OnUpdate = [this](QAction* a) {
        a->setEnabled(Validate());
        // A grey OK says why.
        const QString missing = Missing();
        // Written only when the text differs, so an update that finds nothing new leaves the
        // form's data alone.
        if (fdynform->LocalFormData()->GetField(QStringLiteral("DB_MISSING")) != missing)
            SetValue(QStringLiteral("DB_MISSING"), missing);
    };
    // OK runs it: a name that another source has keeps the dialog open.
    connect(validate, &QAction::triggered, this, [this, validate] {
        // The action's state after the run is its answer. A taken name disables it for the moment;
        // the next update enables it again, because Validate does not look at other sources'
        // names.
        bool ok = Validate();
        if (ok && NameTaken()) {
            ShowInfoMessage(QStringLiteral("DATASOURCENAME_ALREADY_EXISTS"), {SourceName()});
            ok = false;
        }
        validate->setEnabled(ok);
    });
    ADD_DATABASE_VALIDATION = validate;
}

TDataSourceForm::~TDataSourceForm() = default;

QList<QAction*> TDataSourceForm::DialogActions()
{
    return {OK_BUTTON, CANCEL_BUTTON, SELECT_DATASOURCE, CONFIG_DATASOURCE, CONFIG_DATASET};
}

// When adding, this is the source made by the last choice, and null until one has been made. When
// modifying, it is the live source of the program, so changes to it take effect immediately.
TOVDatabase* TDataSourceForm::Source() const { return FAdding ? FConfigDB.get() : FSource; }

// Empties the dialog's pointer, so Source() is null afterwards when adding; call it once, after
// OK.
std::unique_ptr<TOVDatabase> TDataSourceForm::TakeSource() { return std::move(FConfigDB); }

QString TDataSourceForm::SourceName() const
{
    return fdynform->LocalFormData()->GetField(QStringLiteral("DB_NAME")).trimmed();
}

// A source being modified may keep its own name. When adding there is no such source, so any match
// counts as taken.
bool TDataSourceForm::NameTaken() const
{
    TOVDatabase* other = DBManager() ? DBManager()->FindByName(SourceName()) : nullptr;
    return other && other != FSource;
}

// A refused connection blocks OK in both modes. A source being modified then needs only a name,
// while a new one also needs a connection, a type and at least one mapped dataset. The conditions
// must stay in step with Missing, or OK would be grey without a reason.
bool TDataSourceForm::Validate() const
{
    TGenericDataSet* local = fdynform->LocalFormData();
    TOVDatabase* s = Source();
    if (s && !s->ConnectRefusal().isEmpty())
        return false;
    if (!FAdding)
        return !SourceName().isEmpty();
    return s && !SourceName().isEmpty() && !local->GetField(QStringLiteral("DB_CONNECTSTRING")).trimmed().isEmpty() &&
        !local->GetField(QStringLiteral("DB_TYPE")).trimmed().isEmpty() && s->HasMappedDatasets();
}

// Gives the first obstacle only, in the order in which the user can remove them: name, refused
// connection, source, mapping. Empty text means that nothing is missing.
QString TDataSourceForm::Missing() const
{
    if (SourceName().isEmpty())
        return Label("DB_MISSING_NAME", "OK needs a name for the data source.");
    TOVDatabase* s = Source();
    if (s && !s->ConnectRefusal().isEmpty())
        return s->ConnectRefusal();
    if (!FAdding)
        return {};
    TGenericDataSet* local = fdynform->LocalFormData();
    if (!s || local->GetField(QStringLiteral("DB_CONNECTSTRING")).trimmed().isEmpty() ||
        local->GetField(QStringLiteral("DB_TYPE")).trimmed().isEmpty())
        return Label("DB_MISSING_SOURCE", "OK needs the source: \u201cChoose the source...\u201d.");
    if (!s->HasMappedDatasets())
        return Label("DB_MISSING_MAPPING",
                     "OK needs mapped fields of a table or query: \u201cTables and fields...\u201d.");
    return {};
}

// Makes the new source from a chosen file or a typed connection. It needs a name and a type and
// ends silently without them. A cancelled chooser or prompt keeps the source chosen before.
void TDataSourceForm::SELECT_DATASOURCEExecute()
{
    TGenericDataSet* local = fdynform->LocalFormData();
    const QString name = local->GetField(QStringLiteral("DB_NAME")).trimmed();
    const QString type = local->GetField(QStringLiteral("DB_TYPE")).trimmed();
    if (name.isEmpty() || type.isEmpty())
        return;
    if (DBManager() && DBManager()->FindByName(name)) {
        ShowInfoMessage(QStringLiteral("DATASOURCENAME_ALREADY_EXISTS"), {name});
        return;
    }
    QString connect;
    const int kind = DataSourceTypeFromText(type);
    // The branches show the kinds: 7 is an SQLite file and 1 an Access file, both picked in a file
    // chooser. Other kinds ask for a connection string, with 4 starting from a PostgreSQL
    // template.
    if (kind == 7 || kind == 1) {
        ov::FileChooserRequest request;
        request.mode = ov::FileChooserRequest::Mode::Open;
        request.filter = LocalizedText(QStringLiteral("FILE_FILTERS"),
                                       QStringLiteral("DB_FILEFILTER_") + type.toUpper(),
                                       kind == 7 ? QStringLiteral("SQLite files (*.sqlite *.sqlite3 *.db)")
                                                 : QStringLiteral("Access files (*.mdb)")) +
            (kind == 7 ? QStringLiteral(";;*.sqlite *.sqlite3 *.db") : QStringLiteral(";;*.mdb *.MDB"));
        const auto files = ov::Prompts().chooseFiles(request);
        if (!files || files->isEmpty())
            return;
        // The prefix names the way to open the file: guests.db becomes QSQLITE:guests.db, and
        // guests.mdb becomes MDB:guests.mdb.
        connect = (kind == 7 ? QStringLiteral("QSQLITE:") : QStringLiteral("MDB:")) + files->first();
    } else {
        ov::TextPromptRequest request;
        request.caption = LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("DB_CONNECTSTRING"),
                                        QStringLiteral("Connection"));
        request.label = LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("DB_CONNECTSTRING_") + type,
                                      QStringLiteral("Connection string:"));
        request.value = kind == 4
            ? QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432;DATABASE=;UID=")
            : QStringLiteral("QODBC:DSN=");
        const auto text = ov::Prompts().promptText(request);
        if (!text || text->trimmed().isEmpty())
            return;
        // The PostgreSQL template begins with DRIVER= and lacks the prefix, so it is added here.
        // For other kinds the suggested text already contains QODBC:, and the user's text is taken
        // as it stands.
        connect = kind == 4 ? QStringLiteral("QODBC:") + text->trimmed() : text->trimmed();
    }
    // Replaces a source chosen earlier, along with the mappings made for it. The form then shows
    // the connection string as the source reports it and not as it was typed.
    FConfigDB = std::make_unique<TOVDatabase>(nullptr, connect, name);
    SetValue(QStringLiteral("DB_CONNECTSTRING"), FConfigDB->ConnectString());
    SetValue(QStringLiteral("DB_CONFIGDB"), DBDatasourceHandleText(FConfigDB.get()));
    tellRefusal(FConfigDB.get());
}

// Only informs; the refused string stays in the source for the user to correct. Whether OK is
// possible is decided by ConnectRefusal in Validate.
void TDataSourceForm::tellRefusal(TOVDatabase* source)
{
    const QString key = RefusedConnectKey(source->ConnectString(), QString());
    if (!key.isEmpty())
        ShowErrorMessage(QStringLiteral("DB_CONNECT_KEY_REFUSED"), {source->Name(), key});
}

// Changes the connection of the source in place. For a source being modified,
// DB_MODIFY_DATABASEExecute restores the old connection from its copy if the dialog is cancelled.
void TDataSourceForm::CONFIG_DATASOURCEExecute()
{
    TOVDatabase* s = Source();
    if (!s)
        return;
    ov::TextPromptRequest request;
    request.caption = LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("DB_CONNECTSTRING"),
                                    QStringLiteral("Connection"));
    request.label = LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("DB_CONNECTSTRING"),
                                  QStringLiteral("Connection string:"));
    request.value = s->ConnectString();
    const auto text = ov::Prompts().promptText(request);
    if (!text || text->trimmed().isEmpty())
        return;
    s->SetConnectString(*text);
    // The tables read so far belong to the old connection.
    s->ForgetTables();
    SetValue(QStringLiteral("DB_CONNECTSTRING"), s->ConnectString());
    tellRefusal(s);
}

// Opens the mapping dialog from within the source dialog, where a new source gets the mapped
// dataset that Validate asks for.
void TDataSourceForm::CONFIG_DATASETExecute()
{
    TOVDatabase* s = Source();
    if (!s || fdynform->LocalFormData()->GetField(QStringLiteral("DB_CONNECTSTRING")).trimmed().isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto& tables = s->Tables();
    QApplication::restoreOverrideCursor();
    ReportTablesError(s);
    // Gives up only if there is nothing to work on and the reading failed, which has been reported
    // by then. A source that is merely empty still opens the dialog, where a query can be added.
    if (tables.empty() && s->Queries().empty() && !s->TablesError().isEmpty())
        return;
    TOVDatabaseDataset* first = nullptr;
    // The dialog starts on the first table, or on the first query if there are no tables; `first`
    // stays null if there are neither.
    if (!tables.empty())
        first = tables.front().get();
    else if (!s->Queries().empty())
        first = s->Queries().front().get();
    FExplorer->EditDataset(s, first, QStringLiteral("MODIFYQUERY"));
}

// ---- Mapping dialog --------------------------------------------------------------------------------------

TFieldMapForm::TFieldMapForm(QWidget* parent, TProgramState& state, TOVDatabase* source)
    : TDynamicPromptForm(&state, parent), FLocal(state.LocalData()), FCurrentDatasource(source)
{
    DB_DATASET_CHANGE = NewDialogAction(this, "DB_DATASET_CHANGE", [this] { DB_DATASET_CHANGEExecute(); });
    DB_ADD_QUERY = NewDialogAction(this, "DB_ADD_QUERY", [this] { DB_ADD_QUERYExecute(); });
    APPLY_BUTTON = NewDialogAction(this, "APPLY_BUTTON", [this] { APPLY_BUTTONExecute(); });
    DB_TEST_QUERY = NewDialogAction(this, "DB_TEST_QUERY", [this] { DB_TEST_QUERYExecute(); });
    // OK applies what the dialog holds.
    OK_BUTTON->disconnect(this);
    connect(OK_BUTTON, &QAction::triggered, this, [this] {
        APPLY_BUTTONExecute();
        done(QDialog::Accepted);
    });
    // Drops the edits made since the last save and nothing more: mappings already applied and
    // queries already added remain in the source.
    CANCEL_BUTTON->disconnect(this);
    connect(CANCEL_BUTTON, &QAction::triggered, this, [this] {
        fdynform->SetModified(false);
        done(QDialog::Rejected);
    });
}

QList<QAction*> TFieldMapForm::DialogActions()
{
    return {OK_BUTTON, CANCEL_BUTTON, DB_DATASET_CHANGE, DB_ADD_QUERY, APPLY_BUTTON, DB_TEST_QUERY};
}

// The dataset whose values the form holds. While the user is switching, the form's DB_DATASET_NAME
// is already the new choice and FCurrentDataset still the old one, and saving relies on that
// difference.
TOVDatabaseDataset* TFieldMapForm::CurrentDataset() const
{
    return FCurrentDatasource ? FCurrentDatasource->GetDataset(FCurrentDataset) : nullptr;
}

// Binds the prepared form to a dataset; null leaves it without one until the user chooses. The
// modified mark is cleared last, so filling the form does not count as an edit.
void TFieldMapForm::Begin(TOVDatabaseDataset* dataset, const QString& reason)
{
    FCurrentDataset = dataset ? dataset->Name() : QString();
    fillNames();
    if (!reason.isEmpty())
        fdynform->ShowPage(reason);
    fdynform->SetModified(false);
}

// The options are read from the local data, so the field has to be set before the form is told to
// refresh its list.
void TFieldMapForm::fillNames()
{
    if (FLocal)
        FLocal->SetField(QStringLiteral("DB_DATASET_NAMES"),
                         FCurrentDatasource ? FCurrentDatasource->DatasetsString() : QString());
    fdynform->UpdateFieldOptions(QStringLiteral("DB_DATASET_NAME"));
}

// Saves the form into the current dataset, if anything was edited. A table has no SQL text of its
// own to save, so only its mapping is written.
void TFieldMapForm::APPLY_BUTTONExecute()
{
    TOVDatabaseDataset* ds = CurrentDataset();
    if (!fdynform->IsModified() || !ds)
        return;
    TGenericDataSet* local = fdynform->LocalFormData();
    ds->ColumnMapping = local->GetField(QStringLiteral("DB_DATASET_FIELDMAP"));
    if (ds->IsQuery()) {
        ds->SQLQuery = local->GetField(QStringLiteral("DB_DATASET_SQL"));
        ds->SaveQuery();
    }
    ds->SaveMapping();
    fdynform->SetModified(false);
}

// Moves the form from one dataset to another. If Guests is shown with edits and Orders is chosen,
// Yes saves them to Guests, No drops them, and Cancel puts Guests back as the choice. Only then
// are the values of Orders loaded.
void TFieldMapForm::DB_DATASET_CHANGEExecute()
{
    // Setting a value in the form can run this action again, and the flag ends such a nested call.
    // It is static, so each way out has to reset it, or no later change would be handled.
    static bool busy = false;
    if (busy || !FCurrentDatasource)
        return;
    busy = true;
    TGenericDataSet* local = fdynform->LocalFormData();
    const QString chosen = local->GetField(QStringLiteral("DB_DATASET_NAME"));
    if (chosen == FCurrentDataset) {
        busy = false;
        return;
    }
    if (fdynform->IsModified()) {
        const int answer = AskYesNoCancel(QStringLiteral("DBDATASET_MODIFIED_APPLY"), {FCurrentDataset});
        if (answer == ov::mrCancel) {
            SetValue(QStringLiteral("DB_DATASET_NAME"), FCurrentDataset);
            busy = false;
            return;
        }
        if (answer == ov::mrYes) {
            // The values still belong to the previous table or query.
            TOVDatabaseDataset* previous = CurrentDataset();
            if (previous) {
                previous->ColumnMapping = local->GetField(QStringLiteral("DB_DATASET_FIELDMAP"));
                if (previous->IsQuery()) {
                    previous->SQLQuery = local->GetField(QStringLiteral("DB_DATASET_SQL"));
                    previous->SaveQuery();
                }
                previous->SaveMapping();
            }
        }
    }
    // Changed only after the saving above, since CurrentDataset() finds its dataset by this name.
    FCurrentDataset = chosen;
    SetValue(QStringLiteral("DB_NAME"), FCurrentDatasource->Name());
    if (TOVDatabaseDataset* ds = CurrentDataset()) {
        SetValue(QStringLiteral("DB_DATASET_SQL"), ds->SQLQuery);
        SetValue(QStringLiteral("DB_DATASET_TYPE"), ds->IsQuery() ? QStringLiteral("QUERY") : QStringLiteral("TABLE"));
        SetValue(QStringLiteral("DB_DATASET_FIELDMAP"), ds->ColumnMapping);
        ReportFieldsError(ds);
    }
    // The values just loaded are the stored ones, so they must not count as edits at the next
    // change or Apply.
    fdynform->SetModified(false);
    busy = false;
}

// The query joins the source at once with empty SQL text, before anything is applied. It is then
// chosen as if the user had picked it, so unsaved edits of the previous dataset are asked about;
// Cancel there returns to that dataset but keeps the new query.
void TFieldMapForm::DB_ADD_QUERYExecute()
{
    if (!FCurrentDatasource)
        return;
    // A second new query gets a name of its own.
    TOVDatabaseQuery* q = FCurrentDatasource->AddQuery(
        LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("DB_NEW_QUERY"), QStringLiteral("New Query")),
        QString());
    fillNames();
    SetValue(QStringLiteral("DB_DATASET_NAME"), q->Name());
    // If setting the value has already run the change, this call finds the name unchanged and
    // returns.
    DB_DATASET_CHANGEExecute();
}

// Runs the SQL text as it stands in the form, saved or not, and shows the outcome there; blank
// text is not run.
void TFieldMapForm::DB_TEST_QUERYExecute()
{
    if (!FCurrentDatasource)
        return;
    const QString sql = fdynform->LocalFormData()->GetField(QStringLiteral("DB_DATASET_SQL")).trimmed();
    if (sql.isEmpty())
        return;
    // Writing the result into the form would mark it as modified. The earlier state is put back,
    // so a test neither creates edits nor hides existing ones.
    const bool modified = fdynform->IsModified();
    SetValue(QStringLiteral("DB_DATASET_SQL_RESULT"), FCurrentDatasource->TestQuery(sql));
    fdynform->SetModified(modified);
}

} // namespace ovexchange
