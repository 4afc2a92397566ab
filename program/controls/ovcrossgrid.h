#pragma once
// TOVCrossGrid: the square grid of the relation matrix, a table view over a
// model of rows against columns. Cell coordinates count the header as
// column 0 and row 0 (80 pixels wide and high), so cell (c, r) shows the
// model's (r - 1, c - 1). A change of cell (c, r) repaints its mirror (r, c)
// too.

#include <QTableView>

class TOVCrossGrid : public QTableView {
    Q_OBJECT
public:
    explicit TOVCrossGrid(QWidget* parent = nullptr);

    // The cell (col, row) and its mirror (row, col) are painted again.
    void UpdateCell(int col, int row);
    // The visible cells of `row` are painted again.
    void InvalidateGridRow(int row);
    // The viewport rectangle of cell (col, row); empty for header cells.
    QRect CellRect(int col, int row) const;
};
