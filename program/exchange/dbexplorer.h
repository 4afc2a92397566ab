#pragma once
// The database explorer: a tool window with the tree of data sources (each
// with its queries and its mapped tables) on the left and the rows of the
// table or query opened last on the right, one column per database column
// (mapped columns titled with their guest field, in blue). Rows are
// imported as guests or dragged onto the guest lists. Adding a source runs
// a dialog in which the user names it, picks its kind, sets its connection
// and maps at least one table or query before it is accepted.
//
// The window holds its sources, tables and queries by name and handle and
// looks them up when it acts; it never keeps a guest.

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "dynforms/promptform.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TFieldItems;
class TGenericDataSet;
class TOVMainForm;
class TProgramState;

namespace ovexchange {

class TDBManager;
class TDBResultSet;
class TOVDatabase;
class TOVDatabaseDataset;
class TOVDatabaseQuery;
class TOVDatabaseTable;

// The rows of a result as a table: one column per shown column field.
class TDBResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBResultModel(QObject* parent = nullptr);
    ~TDBResultModel() override;
    // The result (not owned; nullptr: none), the shown database columns and
    // the guest field mapped to each (empty when unmapped).
    void SetResult(std::shared_ptr<TDBResultSet> result, const QStringList& columns, const QStringList& mapped);
    TDBResultSet* Result() const { return FResult.get(); }
    const QStringList& Columns() const { return FColumns; }
    // The mapping text rows become guests through.
    QString Mapping;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    void sort(int column, Qt::SortOrder order) override;

    // Guest data sets of `rows` (model rows, in list order) through the
    // mapping; the caller owns them.
    QList<TGenericDataSet*> GuestData(const QList<int>& rows) const;

private:
    std::shared_ptr<TDBResultSet> FResult;
    QStringList FColumns;
    QStringList FMapped;
    std::vector<int> FOrder; // shown row -> record
};

class TFormDBExplorer : public TDockableForm {
    Q_OBJECT
public:
    TFormDBExplorer(TProgramState& state, TOVMainForm& services, QWidget* parent = nullptr);
    ~TFormDBExplorer() override;

    // Rebuilds the tree; `expand` (a source) is expanded and selected.
    void UpdateDatabaseTree(TOVDatabase* expand = nullptr);
    // The source of the selected node (with `onlySource`, only when the
    // node is the source itself), the selected table and query.
    TOVDatabase* SelectedDatabase(bool onlySource = false) const;
    TOVDatabaseTable* SelectedTable() const;
    TOVDatabaseQuery* SelectedQuery() const;
    // Selects the node of a source, or of its table or query `dataset`.
    void SelectNode(TOVDatabase* source, const QString& dataset = QString());
    // Opens the selected table or query: the mapping dialog first when it
    // has no mapping, then its rows when it has one.
    void OpenSelected();
    // Shows the rows of `dataset` (nullptr: none).
    void ShowResult(TOVDatabaseDataset* dataset);
    TOVDatabaseDataset* CurrentDataset() const;
    // The rows selected in the result list, in list order.
    QList<int> SelectedRows() const;

    // The command of that name (case does not matter), nullptr when none.
    QAction* Action(const QString& name) const { return FCommands.Find(name); }
    // The column actions of the header menu (DBCOLUMN_field0 to 7).
    static constexpr int ColumnActionCount = 8;
    // Gives the column actions the first eight column fields (done before
    // the header menu opens).
    void UpdateColumnActions();
    // Shows or hides the column of a database field and stores the choice.
    void SetColumnVisible(const QString& field, bool visible);
    // Rebuilds the result list's columns from the column fields.
    void CreateColumns();
    void UpdateActions();
    void UpdateFormUIL() override;

    QTreeWidget* DatabaseTree = nullptr;
    QTableView* ResultList = nullptr;
    TDBResultModel* Results = nullptr;
    QToolBar* ToolBar = nullptr;
    QMenu* HeaderMenu = nullptr;

    // The actions.
    void DB_ADD_DATABASEExecute();
    void DB_MODIFY_DATABASEExecute();
    void DB_REMOVE_DATABASEExecute();
    void DB_ADD_QUERYExecute();
    void DB_MODIFY_QUERYExecute();
    void DB_REMOVE_QUERYExecute();
    void DB_MODIFY_DATASETExecute();
    void DBRESULTS_IMPORTExecute();
    void SELECTCOLUMNSExecute();
    // The mapping dialog (form DBTABLE) for `dataset` of `source`; the page
    // `reason` ("MODIFYQUERY" or "QUERY"). True on OK.
    bool EditDataset(TOVDatabase* source, TOVDatabaseDataset* dataset, const QString& reason);

private:
    // The constructor's steps, after the widgets are made.
    void createCommands();
    void createMenus();
    void connectViews();
    void storeColumns();
    void columnMoved(int from, int to);
    void columnResized(int logical, int size);
    TProgramState& FState;
    TOVMainForm& FServices;
    // The tree's and the result list's commands, then the column switches
    // of the header menu.
    TCommandTable FCommands{this, {}};
    QMenu* FTreeMenu = nullptr;
    QMenu* FResultMenu = nullptr;
    // The shown table or query, by source handle and name.
    quint32 FTableSource = 0;
    QString FTableName;
    std::unique_ptr<TFieldItems> FColumns;
    std::shared_ptr<TDBResultSet> FResult;
    QAction* FColumnActions[ColumnActionCount] = {};
    QTimer* FStoreTimer = nullptr;
    bool FLayingOut = false; // the columns are being built, not moved or sized by the user
};

// The data source dialogs (ADD_DATABASE, MODIFY_DATABASE): the kind, the
// connection and the mapping of a source being configured.
class TDataSourceForm : public TDynamicPromptForm {
    Q_OBJECT
public:
    TDataSourceForm(QWidget* parent, TProgramState& state, TFormDBExplorer* explorer, TOVDatabase* source, bool adding);
    ~TDataSourceForm() override;
    QList<QAction*> DialogActions() override;
    // The source the dialog configures (owned while adding).
    TOVDatabase* Source() const;
    std::unique_ptr<TOVDatabase> TakeSource();
    // The name typed into the dialog, and whether another source has it.
    QString SourceName() const;
    bool NameTaken() const;
    // What OK still needs, in the user's words (empty when nothing); the
    // dialog shows it under DB_MISSING.
    QString Missing() const;

    void SELECT_DATASOURCEExecute();
    void CONFIG_DATASOURCEExecute();
    void CONFIG_DATASETExecute();
    // Tells the user at once when `source` names a key its driver is not
    // given (OK stays grey then).
    static void tellRefusal(TOVDatabase* source);
    bool Validate() const;

    QAction* SELECT_DATASOURCE;
    QAction* CONFIG_DATASOURCE;
    QAction* CONFIG_DATASET;
    QAction* ADD_DATABASE_VALIDATION;

private:
    TFormDBExplorer* FExplorer;
    std::unique_ptr<TOVDatabase> FConfigDB; // while adding
    TOVDatabase* FSource;
    bool FAdding;
};

// The mapping dialog (form DBTABLE): SQL text and field mapping of one
// table or query of a source.
class TFieldMapForm : public TDynamicPromptForm {
    Q_OBJECT
public:
    // The state's local data takes the names of the source's tables and
    // queries that the form offers.
    TFieldMapForm(QWidget* parent, TProgramState& state, TOVDatabase* source);
    QList<QAction*> DialogActions() override;
    void Begin(TOVDatabaseDataset* dataset, const QString& reason);

    void DB_DATASET_CHANGEExecute();
    void DB_ADD_QUERYExecute();
    void APPLY_BUTTONExecute();
    void DB_TEST_QUERYExecute();
    TOVDatabaseDataset* CurrentDataset() const;

    QAction* DB_DATASET_CHANGE;
    QAction* DB_ADD_QUERY;
    QAction* APPLY_BUTTON;
    QAction* DB_TEST_QUERY;

private:
    void fillNames();
    TGenericDataSet* FLocal;
    TOVDatabase* FCurrentDatasource;
    QString FCurrentDataset;
};

// Shows why the tables of `source` (the fields of `dataset`) could not be
// listed, when they could not.
void ReportTablesError(TOVDatabase* source);
void ReportFieldsError(TOVDatabaseDataset* dataset);

// The guest fields offered for mapping ("Value Sets" / COLUMNS_CHOICE, or
// the guest field catalogue).
QString OfferedGuestFields();

} // namespace ovexchange
