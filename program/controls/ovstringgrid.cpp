/*
 * Sorts a table's rows on a header click and moves column data between comma lists and a grid. A
 * click reaches HeaderClicked, which asks the owner's handlers for a compare routine and an order
 * and passes both to SortRows. TGridFrame keeps the raw value under Qt::UserRole beside the shown
 * text, so ColumnData returns raw values even where column 0 shows a translation. SetData on
 * column 0 sets the row count, so that column has to be filled before the others.
 */
#include "controls/ovstringgrid.h"

#include <QCollator>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// Comma text: items separated by commas, double quotes around items that
// hold commas, spaces or quotes ("" inside).
QStringList readCommaText(const QString& text)
{
    QStringList out;
    // Empty text means no items at all, whereas "a," gives two, the second empty.
    if (text.isEmpty())
        return out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes stands for one quote character; the second is
                // stepped over so that it does not end the quoted part.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cur += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last item has no comma after it, so it is added here.
    out.append(cur);
    return out;
}

QString writeCommaText(const QStringList& items)
{
    QStringList parts;
    for (const QString& s : items) {
        // Quotes only where reading needs them or a blank occurs: a,b becomes "a,b", and each
        // inner quote is doubled.
        if (s.contains(u',') || s.contains(u' ') || s.contains(u'"'))
            parts.append(u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"');
        else
            parts.append(s);
    }
    return parts.join(u',');
}

} // namespace

TOVStringGrid::TOVStringGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMouseTracking(true);
    // The mouse events of a scroll area arrive at its viewport, so the filter has to sit there and
    // not on the header itself.
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) { HeaderClicked(col); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int) {
        if (OnColumnSized)
            OnColumnSized(col);
    });
}

QString TOVStringGrid::Cell(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TOVStringGrid::SetCell(int col, int row, const QString& text)
{
    if (QTableWidgetItem* it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
}

int TOVStringGrid::TextCompare(TOVStringGrid* grid, int col, int a, int b)
{
    const QString ta = grid->Cell(col, a);
    const QString tb = grid->Cell(col, b);
    // Built once and kept, since a sort calls this routine for many pairs of rows.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    if (ta == tb)
        return 0;
    if (ta.isEmpty())
        return 1;
    if (tb.isEmpty())
        return -1;
    const int r = collator.compare(ta, tb);
    // Texts that differ but collate as equal are ordered by their character codes, so only
    // identical texts return 0.
    return r != 0 ? r : (ta < tb ? -1 : 1);
}

int TOVStringGrid::NaturalCompare(TOVStringGrid* grid, int col, int a, int b)
{
    const QString ta = grid->Cell(col, a);
    const QString tb = grid->Cell(col, b);
    // Compared as numbers, 9 comes before 10, which a text compare would reverse.
    const qint64 na = ta.trimmed().toLongLong();
    const qint64 nb = tb.trimmed().toLongLong();
    if (na == nb)
        return 0;
    if (ta.isEmpty())
        return 1;
    if (tb.isEmpty())
        return -1;
    return na < nb ? -1 : 1;
}

// perm[r] is the old row that moves to row r: ascending, the texts b, a, c give 1, 0, 2. An order
// of -1 flips the sign of every compare result.
void TOVStringGrid::SortRows(int col, int order, const CompareProc& proc)
{
    const int rows = rowCount();
    std::vector<int> perm(rows);
    std::iota(perm.begin(), perm.end(), 0);
    // The compare routine sees the rows where they stand now; ties keep the
    // order, so a stable sort of the indices gives the new order.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return proc(this, col, a, b) * order < 0; });
    const int cols = columnCount();
    // All items are taken out before any is put back, because setItem deletes an item it replaces.
    // Moving whole items also carries their user data along.
    std::vector<std::vector<QTableWidgetItem*>> taken(rows, std::vector<QTableWidgetItem*>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            taken[r][c] = takeItem(r, c);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (taken[perm[r]][c])
                setItem(r, c, taken[perm[r]][c]);
}

void TOVStringGrid::HeaderClicked(int col)
{
    // Column 0 is left out here, as is a negative index for "no column".
    if (col <= 0)
        return;
    // The handler gets this by reference and may leave it, so text compare is the default.
    CompareProc proc = &TOVStringGrid::TextCompare;
    if (OnGetCompareProc)
        OnGetCompareProc(col, proc);
    const int order = OnGetSortOrder ? OnGetSortOrder(col) : 0;
    if (order != 0)
        SortRows(col, order, proc);
    else if (OnRestoreNaturalOrder)
        OnRestoreNaturalOrder();
    else
        SortRows(0, 1, &TOVStringGrid::NaturalCompare);
}

bool TOVStringGrid::eventFilter(QObject* o, QEvent* e)
{
    if (o == horizontalHeader()->viewport()) {
        if (e->type() == QEvent::MouseMove) {
            // Past the last column the index is -1, which clears the hover.
            const int col = horizontalHeader()->logicalIndexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (col != FHeaderHoverColumn) {
                FHeaderHoverColumn = col;
                horizontalHeader()->viewport()->update();
            }
        } else if (e->type() == QEvent::Leave || e->type() == QEvent::MouseButtonPress) {
            FHeaderHoverColumn = -1;
            horizontalHeader()->viewport()->update();
        }
    }
    // The event is always passed on, so the header still handles its own clicks and resizing.
    return QTableWidget::eventFilter(o, e);
}

// ---- TGridFrame ---------------------------------------------------------------------------------

TGridFrame::TGridFrame(QWidget* parent) : QWidget(parent), StringGrid1(new TOVStringGrid(this))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(StringGrid1);
    StringGrid1->setColumnCount(3);
    StringGrid1->setRowCount(1);
    StringGrid1->verticalHeader()->hide();
    // The hidden vertical header still determines the row height.
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < StringGrid1->rowCount() && OnRowDetails)
            OnRowDetails(row);
    });
}

void TGridFrame::SetData(int colidx, const QString& dataval)
{
    if (colidx < 0)
        return;
    const QStringList items = readCommaText(dataval);
    if (colidx == 0)
        StringGrid1->setRowCount(std::max<int>(1, int(items.size())));
    if (colidx >= StringGrid1->columnCount())
        StringGrid1->setColumnCount(colidx + 1);
    // Rows beyond the list are emptied, so no old values remain; items beyond the row count are
    // dropped.
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        SetCellValue(colidx, r, r < items.size() ? items.at(r) : QString());
}

// The column and row must lie inside the grid, since the cell's item is used right after SetCell
// has created or updated it.
void TGridFrame::SetCellValue(int col, int row, const QString& value)
{
    QString shown = value;
    if (col == 0 && TranslateText && !value.isEmpty())
        shown = TranslateText(value);
    StringGrid1->SetCell(col, row, shown);
    // The value stays with the cell; column 0 shows its translation.
    StringGrid1->item(row, col)->setData(Qt::UserRole, value);
}

QString TGridFrame::CellValue(int col, int row) const
{
    const QTableWidgetItem* it = StringGrid1->item(row, col);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

QString TGridFrame::ColumnData(int colidx) const
{
    QStringList items;
    // Stays -1 when all cells are empty, which makes the result an empty text. Cells x, empty, y,
    // empty give "x,,y": gaps inside are kept.
    int last = -1;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QString v = CellValue(colidx, r);
        items.append(v);
        if (!v.isEmpty())
            last = r;
    }
    // Trailing empty cells are rows of a longer column, not data.
    items = items.mid(0, last + 1);
    return writeCommaText(items);
}
