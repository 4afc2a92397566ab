/*
 * Repaints parts of a table whose callers count the headers as row and column 0. CellRect turns
 * such coordinates into model indexes, and UpdateCell builds on it for a cell and its mirror.
 */
#include "controls/ovcrossgrid.h"

#include <QHeaderView>

TOVCrossGrid::TOVCrossGrid(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(80);
    verticalHeader()->setFixedWidth(80);
}

QRect TOVCrossGrid::CellRect(int col, int row) const
{
    // Only the lower bounds are tested; past the model's end the index is invalid and visualRect
    // returns an empty rectangle.
    if (!model() || col < 1 || row < 1)
        return {};
    return visualRect(model()->index(row - 1, col - 1));
}

void TOVCrossGrid::UpdateCell(int col, int row)
{
    // A header cell repaints its whole header, and the corner (0, 0) repaints nothing.
    auto updateOne = [this](int c, int r) {
        if (c == 0 && r > 0)
            verticalHeader()->viewport()->update();
        else if (r == 0 && c > 0)
            horizontalHeader()->viewport()->update();
        else if (const QRect rect = CellRect(c, r); !rect.isEmpty())
            viewport()->update(rect);
    };
    updateOne(col, row);
    updateOne(row, col);
}

void TOVCrossGrid::InvalidateGridRow(int row)
{
    if (!model() || row < 1 || row > model()->rowCount())
        return;
    const int first = columnAt(0);
    int last = columnAt(viewport()->width() - 1);
    if (first < 0)
        return;
    // No column lies at the right edge when the columns end before it, so the last one is taken.
    if (last < 0)
        last = model()->columnCount() - 1;
    const QRect a = visualRect(model()->index(row - 1, first));
    const QRect b = visualRect(model()->index(row - 1, last));
    viewport()->update(a.united(b));
}
