#pragma once
// The quick entry grid: one row per guest of the open event and one column
// per chosen guest field, plus an empty last row in which typing makes a new
// guest. A table model over the event's guests (TQuickEntryModel) under a
// table view (TQuickEntryGrid). Which fields are columns, in which order and how wide, is the
// user's column catalogue; how each column is edited (text with completion,
// number, choice, check box, group, role) comes from the column template
// "GUESTGRID" of the current language. Every committed cell goes at once
// into the guest's data set; the window keeps no data of its own.

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "event/fields.h"
#include "foundation/objectref.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class IProgramWindows;
class QAction;
class QMenu;
class TEventDataset;
class TGenericDataSet;
class TOV_Guest;
class TProgramState;
class TQuickEntryWindow;

// How a column is edited: the field kinds of the forms that the grid knows;
// every other kind is edited as text.
enum TGridColumnKind { gcText, gcNumeric, gcDate, gcCombo, gcCheck, gcGroupCombo, gcRoleCombo };
// The kind of a type word of the template (any case).
TGridColumnKind GridColumnKind(const QString& word);

// One column kind of the template.
struct TOVGridColumn {
    QString fid;
    TGridColumnKind ftype = gcText;
    int fwidth = 0;
    QList<QPair<QString, QString>> fOptions; // choice code, display text
    int fMinValue = 0;
    int fMaxValue = 0;
    int fMaxDigits = 1;     // 0: no limit (a column the template does not name)
    bool fDecimals = false; // takes a decimal part (amounts and numbers)
    bool fSpinEdit = false;
    QString fEvent;
    int fSortOrder = 0; // -1 descending, 0 unsorted, 1 ascending

    // The display text of a stored code (empty when no option has it).
    QString DisplayOf(const QString& code) const;
    // The code of the first option shown as `display` exactly (empty when none).
    QString CodeOf(const QString& display) const;
};

class TOVGridColumns {
public:
    // Reads the column template `name` of the current language; a missing
    // or broken file leaves the collection empty.
    void CreateFromTemplate(const QString& name);
    // Reads template text (what CreateFromTemplate does with the file's text).
    void ReadTemplateText(const QByteArray& xml);
    TOVGridColumn* AddColumn(const QString& fid);
    // The last column of that field; a new one (kind from the guest field
    // catalogue, width 100) when there is none.
    TOVGridColumn* FindColumnByName(const QString& fid);
    int Count() const { return static_cast<int>(FColumns.size()); }
    void Clear() { FColumns.clear(); }

private:
    std::vector<std::unique_ptr<TOVGridColumn>> FColumns;
};

// The rows of the grid: the event's guests (in the guest list's order or
// sorted by a column) and the entry row at the end; the columns: the
// guest's key, then the chosen fields. Cells are read from the guests when
// shown; edits go to the window, which writes them into the guests.
class TQuickEntryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TQuickEntryModel(TQuickEntryWindow* window);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Qt::UserRole of a column: its field id.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The fields shown from column 1 on, with their titles.
    void SetColumns(const QStringList& fields, const QStringList& titles);
    QString FieldOf(int col) const;
    // All rows anew, in this order.
    void SetGuests(const QList<TOV_Guest*>& guests);
    // Rows for the guests that have none, before the entry row; false (and
    // nothing done) when the rows hold a guest that is not among them.
    bool AddMissing(const QList<TOV_Guest*>& guests);
    // A guest typed into the entry row: that row becomes the guest's, a new
    // entry row follows it.
    void EntryRowTakes(TOV_Guest* guest);
    void RemoveGuest(const TOV_Guest* guest);
    void GuestChanged(const TOV_Guest* guest);

    int EntryRow() const { return static_cast<int>(FRows.size()); }
    TOV_Guest* GuestAt(int row) const;
    int RowOf(const TOV_Guest* guest) const;
    // A cell's stored text (the key in column 0, a field's raw value).
    QString Cell(int col, int row) const;
    // Orders the guests' rows: `compare` of two rows (negative, zero,
    // positive) times `order`; equal rows keep their order, the entry row
    // stays last.
    void SortRows(const std::function<int(int rowA, int rowB)>& compare, int order);

private:
    TQuickEntryWindow* FWindow;
    // Handles, never a pointer that outlives its guest (the removal notice
    // takes the row before the guest goes).
    std::vector<TRef<TOV_Guest>> FRows;
    QStringList FFields;
    QStringList FTitles;
};

// The view of the grid: rows and columns by number, as the window and the
// users' keys move in it; a click on a field's header sorts its rows.
class TQuickEntryGrid : public QTableView {
    Q_OBJECT
public:
    explicit TQuickEntryGrid(QWidget* parent = nullptr);

    TQuickEntryModel* Model() const;
    int rowCount() const;
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    // Makes the cell current (-1: none).
    void setCurrentCell(int row, int col);
    QString Cell(int col, int row) const;
    // A header click on `col`, as a click by the user does it (column 0
    // never sorts).
    void HeaderClicked(int col);
    // What a header click does: the window's sort of the column.
    std::function<void(int col)> OnHeaderClicked;

    // Enter: the cell below, in the column where the last run of Tabs began
    // (a person typed field by field goes on at the next person's first
    // field); without such a run, the cell below.
    void NextRow();

signals:
    void currentCellChanged(int row, int col, int previousRow, int previousCol);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int FTabStart = -1;           // the column the run of Tabs began in
    QPersistentModelIndex FTabTo; // the cell a Tab is moving to
};

class TQuickEntryWindow : public TDockableForm {
    Q_OBJECT
public:
    // `windows` (nullptr: a window on its own) reaches the guest list;
    // `mainWindow` (nullptr: none) adds the groups its group column offers;
    // `state`: the program's state whose guests it edits (nullptr: none).
    explicit TQuickEntryWindow(TProgramState* state, QWidget* parent = nullptr, IProgramWindows* windows = nullptr,
                               TOVMainForm* mainWindow = nullptr);
    ~TQuickEntryWindow() override;
    TProgramState* State() const { return FState; }

    TQuickEntryGrid* StringGrid1 = nullptr;
    TQuickEntryModel* Model() const { return FModel; }
    QMenu* PopupMenu2 = nullptr;

    void FillGuestGrid();
    // The list messages: rows for new guests, the rows gone on clearing.
    void GuestListChanged();
    void GuestListClearing();
    void UpdateGuest(TOV_Guest* guest);
    void SelectRowByGuest(TOV_Guest* guest);
    void CreateColumns();
    void UpdateFormUIL() override;
    void UpdateFormColors() override {}
    QAction* FindAction(const QString& name) const;

    // The text an editor starts with (a choice's display text for a COMBO
    // column); rebuilds the suggestions from the column's other rows.
    QString EditText(int col, int row);
    // Commits an edited text into the cell and the row's guest; in the
    // entry row a non-empty value makes a new guest. False, and the cell
    // keeps its value, for a number its column does not take (out of its
    // range, or no number).
    bool SetEditText(int col, int row, const QString& text);
    // Whether a number column takes `text` (empty text clears the cell).
    static bool NumberFits(const TOVGridColumn& column, const QString& text);
    // The hint of a number column's range, as the form fields give it.
    static QString RangeHint(const TOVGridColumn& column);
    // The text completion offers for `typed` (empty when none or several
    // suggestions fit), after EditText.
    QString Completion(const QString& typed) const;

    TOVGridColumn* ColumnOf(int col) const;
    TOV_Guest* GuestAt(int row) const;
    TFieldItems& ColumnFields() { return FColumnFields; }
    TOVGridColumns& GridColDefs() { return FGridColDefs; }
    const QStringList& SuggestionList() const { return FSuggestionList; }
    // Writes the catalogue to the user's settings.
    void SaveColumnFields();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void createActions();
    void buildHeaderMenu();
    TProgramState* FState;
    IProgramWindows* FWindows = nullptr;
    // Removal notice: the guest's row goes before the guest.
    void guestGoing(TOV_Guest* guest);
    // Change notice: the guest's row shows its data.
    void guestChanged(TOV_Guest* guest);
    // A header click: ascending, descending, the guest list's order.
    void sortByColumn(int col);
    QList<TOV_Guest*> eventGuests() const;
    void runColumnEvent(TOVGridColumn* column, TOV_Guest* guest);
    void cellSelected(int row);
    void columnMoved(int from, int to);
    void columnResized(int col, int width);
    TEventDataset* eventData() const;

    TQuickEntryModel* FModel = nullptr;
    TOVGridColumns FGridColDefs;
    TFieldItems FColumnFields;
    QStringList Guestcolumnlist;
    QStringList FSuggestionList;
    // The commands of the form's fields and the header menu's columns.
    TCommandTable FCommands{this, {}};
    QList<TOVGridColumn*> FGridColumns; // per grid column from 1
    QString FCurrentEventField;
    TRef<TGenericDataSet> FCurrentGuestData;
    bool FSelectFromGrid = false;
    bool FBuilding = false;
    bool FInGuestListModify = false;
};
