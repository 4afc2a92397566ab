#pragma once
// The relation matrix: every guest of the event in a square table of small
// relation values, mirrored from the guests' link fields, and the guests that
// the row and the column selection show (each filtered and optionally
// sorted). A relation value is what the row guest feels towards the column
// guest: 1 to 5 a liking, -1 to -5 a dislike, 11 to 15 an escort with a
// liking of value - 10 (-11 to -15 an escort with a dislike, only read from
// stored links), 0 none.
//
// TRelationMatrix is the plain model (no widgets); TRelationMatrixModel
// shows it to a table view without copying it.

#include "foundation/objectref.h"

#include <QAbstractTableModel>
#include <QList>

#include <cstdint>
#include <vector>

class TOV_Filter;
class TOV_Guest;
class TOV_Sorter;
class TPersonList;
class TProgramState;

// The picture index (RelationImage) of a relation value; -1 for none.
int RelationImageIndex(int value);

class TRelationMatrix {
public:
    // The guests' scores recomputed after a load are those of the event of
    // `state` (nullptr: none).
    explicit TRelationMatrix(TProgramState* state) : FState(state) {}

    // Rebuilds the guest lists and the table from the event's guest list
    // (nullptr: empty).
    void Update(TPersonList* guestlist);

    // Filters and sorters (not owned; nullptr: all guests, list order). They
    // take effect at the next Update.
    void SetRows_Filter(TOV_Filter* filter) { FCurrentFilter_Rows = filter; }
    void SetCols_Filter(TOV_Filter* filter) { FCurrentFilter_Cols = filter; }
    void SetRows_Sorter(TOV_Sorter* sorter) { FCurrentSorter_Rows = sorter; }
    void SetCols_Sorter(TOV_Sorter* sorter) { FCurrentSorter_Cols = sorter; }
    TOV_Filter* Rows_Filter() const { return FCurrentFilter_Rows; }
    TOV_Filter* Cols_Filter() const { return FCurrentFilter_Cols; }
    TOV_Sorter* Rows_Sorter() const { return FCurrentSorter_Rows; }
    TOV_Sorter* Cols_Sorter() const { return FCurrentSorter_Cols; }

    // Sorts the shown rows / columns with the current sorter and renumbers
    // them; nothing without a sorter.
    void SortRows();
    void SortColumns();

    int GuestCount() const { return static_cast<int>(FGuests.size()); }
    // The guest is one of the matrix's guests.
    bool Holds(const TOV_Guest* guest) const { return index(guest) >= 0; }
    int RowCount() const { return static_cast<int>(FGuestsRows.size()); }
    int ColCount() const { return static_cast<int>(FGuestsCols.size()); }
    TOV_Guest* GetRowGuest(int row) const;
    TOV_Guest* GetColGuest(int col) const;

    // The relation of guest1 towards guest2 (0 when either is not in the
    // table).
    int GetRelation(const TOV_Guest* guest1, const TOV_Guest* guest2) const;
    // The relation of the row's guest towards the column's guest, and the
    // other way round; 0 outside the shown guests.
    int GetRelationFromMatrix(int row, int col) const;
    int GetInverseRelationFromMatrix(int row, int col) const;
    // The row of the column's guest and the column of the row's guest (-1
    // when that guest is not shown there).
    int GetInverseRow(int col) const;
    int GetInverseColumn(int row) const;
    // A relation can be set in the cell: both show a guest, and not the same.
    bool CanRelate(int row, int col) const;

    // Refills the table from the guests' links and has the guests' scores
    // recomputed.
    void LoadRelations();
    // Writes one relation into the row guest's link fields (value as
    // above) and refills the table. The guest link operations rebuild the
    // matrix window at most once for it.
    void SetRelation(int row, int col, int value);

    // How often the table was refilled (tests and SetRelation read it).
    quint64 LoadCount() const { return FLoadCount; }

private:
    int index(const TOV_Guest* g) const;
    void renumberRows();
    void renumberCols();

    // Handles: the window empties the matrix when a guest is announced to
    // go; a guest that went without notice reads as none.
    using TGuestRefs = std::vector<TRef<TOV_Guest>>;
    static TOV_Guest* at(const TGuestRefs& list, int i);
    static void sortWith(TOV_Sorter* sorter, TGuestRefs& list);

    TProgramState* FState;
    TGuestRefs FGuests;
    TGuestRefs FGuestsRows;
    TGuestRefs FGuestsCols;
    TOV_Filter* FCurrentFilter_Rows = nullptr;
    TOV_Filter* FCurrentFilter_Cols = nullptr;
    TOV_Sorter* FCurrentSorter_Rows = nullptr;
    TOV_Sorter* FCurrentSorter_Cols = nullptr;
    std::vector<std::int8_t> FMatrix; // FGuests.size() squared, row-major
    quint64 FLoadCount = 0;
};

// The matrix as a table: one row per shown row guest, one column per shown
// column guest, at least one of each (an empty selection shows one blank
// cell). Headers give the guests' display names.
class TRelationMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { RelationRole = Qt::UserRole + 1, InverseRelationRole, GuestRole };

    explicit TRelationMatrixModel(TRelationMatrix* matrix, QObject* parent = nullptr);
    TRelationMatrix* Matrix() const { return FMatrix; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The matrix was rebuilt: the view starts over.
    void Reset();
    // Relations changed, the guests stayed: every cell is repainted.
    void RelationsChanged();

private:
    TRelationMatrix* FMatrix;
};
