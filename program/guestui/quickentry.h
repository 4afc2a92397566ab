#pragma once
// The quick entry grid: one row per guest of the open event and one column
// per chosen guest field, plus an empty last row in which typing makes a new
// guest. Which fields are columns, in which order and how wide, is the
// user's column catalogue; how each column is edited (text with completion,
// number, choice, check box, group, role) comes from the column template
// "GUESTGRID" of the current language. Every committed cell goes at once
// into the guest's data set; the window keeps no data of its own.

#include "event/fields.h"
#include "foundation/dockform.h"
#include "rooms/viewservices.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class TEventDataset;
class TGenericDataSet;
class TOVStringGrid;
class TOV_Guest;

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

class TQuickEntryWindow : public TDockableForm {
    Q_OBJECT
public:
    explicit TQuickEntryWindow(QWidget* parent = nullptr);
    ~TQuickEntryWindow() override;

    TOVStringGrid* StringGrid1 = nullptr;
    QMenu* PopupMenu2 = nullptr;

    void FillGuestGrid();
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
    // entry row a non-empty value makes a new guest.
    void SetEditText(int col, int row, const QString& text);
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
    // Removal notice: the guest's row goes before the guest.
    void guestGoing(TOV_Guest* guest);
    void readRow(int row, TOV_Guest* guest);
    void runColumnEvent(TOVGridColumn* column, TOV_Guest* guest);
    void cellSelected(int row);
    void columnMoved(int from, int to);
    void columnResized(int col, int width);
    TEventDataset* eventData() const;

    TOVGridColumns FGridColDefs;
    TFieldItems FColumnFields;
    QStringList Guestcolumnlist;
    QStringList FSuggestionList;
    QList<QAction*> GuestGridActions;
    QList<TOVGridColumn*> FGridColumns; // per grid column from 1
    QString FCurrentEventField;
    TGenericDataSet* FCurrentGuestData = nullptr;
    bool FSelectFromGrid = false;
    bool FBuilding = false;
    bool FInGuestListModify = false;
};

// The quick entry window of the program (nullptr when none).
TQuickEntryWindow* QuickEntryWindow();
