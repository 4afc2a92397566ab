#pragma once
// TOVStringGrid: a table of texts whose column headers sort the rows on
// click (column 0 never sorts by a click; without a sort order the natural
// order, column 0 read as numbers, comes back), with a hover highlight of
// the header. TGridFrame: the grid of a dynamic form's grid field, filled
// column by column from comma lists; a double click on a row asks its owner
// to edit the row.

#include <QTableWidget>

#include <functional>

class TOVStringGrid : public QTableWidget {
    Q_OBJECT
public:
    // Negative, zero or positive, as row a sorts before, with or after row b.
    using CompareProc = std::function<int(TOVStringGrid* grid, int col, int rowA, int rowB)>;

    explicit TOVStringGrid(QWidget* parent = nullptr);

    // 1 ascending, -1 descending, 0 no sort (the natural order comes back).
    std::function<int(int col)> OnGetSortOrder;
    std::function<void(int col, CompareProc& proc)> OnGetCompareProc;
    std::function<void()> OnRestoreNaturalOrder;
    std::function<void(int col)> OnColumnSized;

    // The header column under the mouse, -1 when none.
    int HeaderHoverColumn() const { return FHeaderHoverColumn; }
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);

    // A header click on `col`, as a click by the user does it.
    void HeaderClicked(int col);
    // Sorts every row by `proc` on `col`, times `order`; rows that compare
    // equal (0) keep their order.
    void SortRows(int col, int order, const CompareProc& proc);

    // Locale text compare; empty cells sort last.
    static int TextCompare(TOVStringGrid* grid, int col, int a, int b);
    // The cells read as integers (0 when no number); empty cells last.
    static int NaturalCompare(TOVStringGrid* grid, int col, int a, int b);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int FHeaderHoverColumn = -1;
};

class TFormField;

class TGridFrame : public QWidget {
    Q_OBJECT
public:
    explicit TGridFrame(QWidget* parent = nullptr);

    TOVStringGrid* StringGrid1;

    // The field that owns the frame (a grid field of a dynamic form).
    void SetOwnerField(TFormField* field) { FOwnerField = field; }
    TFormField* OwnerField() const { return FOwnerField; }
    // The comma list `dataval` into column `colidx`, one item per row; for
    // column 0 the row count becomes the number of items (at least one).
    void SetData(int colidx, const QString& dataval);
    // One cell's value (column 0 shows its translation).
    void SetCellValue(int col, int row, const QString& value);
    QString CellValue(int col, int row) const;
    // The cells of a column as a comma list (up to the row count).
    QString ColumnData(int colidx) const;
    // Translates the texts of column 0 (section "DATA_TEXT").
    std::function<QString(const QString&)> TranslateText;
    // A double click on a data row.
    std::function<void(int row)> OnRowDetails;

private:
    TFormField* FOwnerField = nullptr;
};
