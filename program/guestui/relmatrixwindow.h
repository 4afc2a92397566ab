#pragma once
// The relation matrix window: the matrix of the open event's guests as a
// cross table (row guests down, column guests across, names reading upwards)
// whose cells show and set the row guest's relation towards the column guest
// from a context menu or the keyboard (Delete, 1 to 5, Ctrl for a dislike,
// Shift for an escort, Space for the menu). The corner holds the mirror
// button, which exchanges the row and the column selection, and the filter
// and sort menus of both axes. The window follows the open event's notices
// (guest list changed or clearing, guest links changed, a guest removed).

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "guestui/relmatrix.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QTableView>

class IProgramWindows;
class QLabel;
class QMenu;
class QToolButton;
class TOV_FilterSet;
class TProgramState;
class TOV_Filter;
class TOV_Sorter;
class TRelationMatrixWindow;

// The pictures of the relation values and signs (index as
// RelationImageIndex; 0 no relation, 1 and 2 the small dislike and liking
// signs, 3 the escort menu without escort), 16 by 16, made once.
const QImage& RelationImage(int index);

// A relation command of the menu: its value is the relation, plus 10 for an
// escort with a liking, minus 10 for one with a dislike.
class TRelationAction : public QAction {
    Q_OBJECT
public:
    TRelationAction(const QString& name, int relation, bool escort, QObject* parent);
    int Value() const { return FEscort ? (FRelation >= 0 ? FRelation + 10 : FRelation - 10) : FRelation; }

private:
    int FRelation;
    bool FEscort;
};

// The cross grid: keys and the context menu request go to the window.
class TRelationGridView : public QTableView {
    Q_OBJECT
public:
    explicit TRelationGridView(TRelationMatrixWindow* window);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    TRelationMatrixWindow* FWindow;
};

class TRelationMatrixWindow : public TDockableForm {
    Q_OBJECT
public:
    // The all-persons selections the window starts with; the guest commands'
    // filter cycling names the same ids.
    static const QString AllPersonsColumnFilter; // "MATCOLFILTER_ALLPERSONS"
    static const QString AllPersonsRowFilter;    // "MATROWFILTER_ALLPERSONS"

    // `filters` (not owned, may be nullptr) gives the axes' filters and sorters.
    // `windows` (nullptr: a window on its own) reaches the guest list;
    // `mainWindow` (nullptr: none) gives the pictures of its commands;
    // `state`: the program's state whose event it shows (nullptr: none).
    explicit TRelationMatrixWindow(TProgramState* state, TOV_FilterSet* filters, QWidget* parent = nullptr,
                                   IProgramWindows* windows = nullptr, TOVMainForm* mainWindow = nullptr);
    ~TRelationMatrixWindow() override;

    TRelationMatrix* Matrix() { return &FRelationMatrix; }
    TProgramState* State() const { return FState; }
    TRelationGridView* Grid() const { return OVRelGrid; }
    QMenu* RelationMenu() const { return FRelationMenu; }
    // The window's command of that name (case does not matter), or nullptr.
    QAction* Action(const QString& name) const;
    QList<TRelationAction*> RelationActions() const;

    // Rebuilds the matrix from the open event and refills the grid.
    void UpdateRelationMatrix();
    void RebuildGrid();
    // Filters and sorters of the axes; setting them does not rebuild.
    TOV_Filter* CurrentRowFilter() const { return FRelationMatrix.Rows_Filter(); }
    TOV_Filter* CurrentColumnFilter() const { return FRelationMatrix.Cols_Filter(); }
    TOV_Sorter* CurrentRowSorter() const { return FRelationMatrix.Rows_Sorter(); }
    TOV_Sorter* CurrentColumnSorter() const { return FRelationMatrix.Cols_Sorter(); }
    void SetCurrentRowFilter(TOV_Filter* f) { FRelationMatrix.SetRows_Filter(f); }
    void SetCurrentColumnFilter(TOV_Filter* f) { FRelationMatrix.SetCols_Filter(f); }
    void SetCurrentRowSorter(TOV_Sorter* s) { FRelationMatrix.SetRows_Sorter(s); }
    void SetCurrentColumnSorter(TOV_Sorter* s) { FRelationMatrix.SetCols_Sorter(s); }
    void SortRows();
    void SortColumns();
    // Makes the filter (nullptr: none) the column or row filter and rebuilds,
    // or the sorter (nullptr: unsorted) the column or row order and re-sorts;
    // the corner menus and the main window's matrix commands come here.
    void ApplyAxisFilter(bool columns, TOV_Filter* f);
    void ApplyAxisSorter(bool columns, TOV_Sorter* s);
    // The same by id, looked up in the window's filters (unknown: none).
    void ApplyAxisFilter(bool columns, const QString& filterid) { ApplyAxisFilter(columns, filterById(filterid)); }
    void ApplyAxisSorter(bool columns, const QString& sorterid) { ApplyAxisSorter(columns, sorterById(sorterid)); }
    // Exchanges the row and the column selection (RELMAT_MIRROR).
    void Mirror();
    // The command of an axis's filter or sorter button
    // (RELMATRIX_H_SHOWFILTER, RELMATRIX_V_SHOWSORT, ...): a click runs the
    // next entry of its menu; its caption and picture are the current
    // entry's.
    static QString AxisShowCommand(bool columns, bool sorter);

    // The cell (model row and column) shows two different guests.
    bool CanRelate(int row, int col) const { return FRelationMatrix.CanRelate(row, col); }
    // Sets the relation of the current cell, repaints, marks the event modified.
    void ApplyRelation(int value);
    // Opens the relation menu at a cell (false when the cell refuses it).
    bool OpenRelationMenu(int row, int col);
    // The current cell changed: status text and the guest list's selection.
    void CellSelected(const QModelIndex& current);

    void UpdateFormUIL() override;
    void UpdateFormColors() override;

private:
    // Empties the matrix (its guests go).
    void forgetGuests();
    IProgramWindows* FWindows = nullptr;
    void createActions();
    void buildRelationMenu();
    QToolButton* axisButton(bool columns, bool sorter);
    void fillAxisMenu(QMenu* menu, bool columns, bool sorter);
    // The id of the current entry of an axis's filter or sorter menu (the
    // all-persons or unsorted entry when none is set).
    QString currentAxisEntry(bool columns, bool sorter) const;
    // A show command: the next entry of the axis's menu runs.
    void cycleAxis(bool columns, bool sorter);
    QIcon axisEntryPicture(const QString& id, bool sorter) const;
    // The show commands name and picture the axes' current entries.
    void updateAxisButtons();
    TOV_Filter* filterById(const QString& id) const;
    TOV_Sorter* sorterById(const QString& id) const;
    void updateRelationActions();

    TProgramState* FState;
    TOV_FilterSet* FFilters;
    TRelationMatrix FRelationMatrix;
    TRelationMatrixModel* FModel = nullptr;
    TRelationGridView* OVRelGrid = nullptr;
    QMenu* FRelationMenu = nullptr;
    QLabel* StatusBar1 = nullptr;
    QToolButton* FMirrorButton = nullptr;
    QList<QToolButton*> FAxisButtons;
    // The mirror, unsorted and axis show commands, then the relation
    // commands of the cell menu.
    TCommandTable FCommands{this, {}};
    QAction* FEscortSubmenu = nullptr;
    // A new current cell selects its row guest in the guest list (not when
    // the window itself moves it, nor when the view makes a cell current
    // on getting the keyboard).
    bool FFollowingList = true;
    friend class TRelationGridView;
};
