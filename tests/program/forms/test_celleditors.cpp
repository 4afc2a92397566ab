// The grids' in-place cell editors (which keys end editing, what reaches
// the cell, where the current cell goes) and the cross grid's repaints.

#include "controls/celleditors.h"
#include "controls/numericedit.h"
#include "controls/ovcrossgrid.h"
#include "controls/ovstringgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Sends key presses straight to a widget and checks how the grids' cell editors and the cross grid
// respond. The editor tests install an editor as a column's delegate, open a cell, press keys and
// then look at the cell's text, the current cell and whether the in-place control still exists.
// After a key that ends editing, settle lets pending events run before the results are read. The
// cross grid test collects painted regions instead, to see which cells an update repaints.
void press(QWidget* w, int key, const QString& text = {})
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

class CellEditorTest : public ::testing::Test {
protected:
    TOVStringGrid grid;
    CellEditorTest()
    {
        grid.setColumnCount(3);
        grid.setRowCount(3);
        grid.resize(400, 200);
        grid.show();
        grid.activateWindow();
        grid.setFocus();
    }
    // Starts editing cell (col, row) and answers the in-place control.
    QWidget* edit(TMetaCellEditor& ed, int col, int row)
    {
        // The delegate must be in place before editing starts, since the grid asks it for the
        // control. Mind the order of arguments: this helper and the grid's SetCell and Cell take
        // the column first, setCurrentCell and index the row.
        grid.setItemDelegateForColumn(col, &ed);
        grid.setCurrentCell(row, col);
        grid.edit(grid.model()->index(row, col));
        return ed.Editor();
    }
    void settle() { QApplication::processEvents(); }
};

TEST_F(CellEditorTest, ComboTakesTheCellsItemAndEnterWritesItBackMovingDown)
{
    TOVComboCellEditor ed;
    ed.SetItems({"Anna", "Berta", "Carl"});
    ed.SetDefaultText("Carl");
    grid.SetCell(1, 0, "Berta");
    auto* combo = qobject_cast<QComboBox*>(edit(ed, 1, 0));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), "Berta");
    combo->setCurrentIndex(0);
    press(combo, Qt::Key_Return);
    settle();
    EXPECT_EQ(grid.Cell(1, 0), "Anna");
    EXPECT_EQ(grid.currentRow(), 1) << "Enter acts as Down";
    // Once editing has ended, the editor no longer hands out its control.
    EXPECT_EQ(ed.Editor(), nullptr);
    // An empty cell starts with the default text; arrows stay in the box.
    combo = qobject_cast<QComboBox*>(edit(ed, 1, 1));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), "Carl");
    EXPECT_EQ(ed.Editor(), combo);
    // Left must not end editing here, unlike in the check box editor.
    press(combo, Qt::Key_Left);
    EXPECT_EQ(ed.Editor(), combo);
    // A refusal by the allow-end-edit handler keeps editing.
    ed.OnAllowEndEdit = [](int&, bool& allow) { allow = false; };
    press(combo, Qt::Key_Return);
    EXPECT_EQ(ed.Editor(), combo);
    // The handler receives the key by reference and may replace it. Enter would move down from row
    // 1, but as Up it moves to row 0.
    ed.OnAllowEndEdit = [](int& key, bool&) { key = Qt::Key_Up; };
    press(combo, Qt::Key_Return);
    settle();
    EXPECT_EQ(grid.Cell(1, 1), "Carl");
    EXPECT_EQ(grid.currentRow(), 0) << "the handler changed the key";
}

TEST_F(CellEditorTest, NumericStartsWithTheTypedCharacterAndSpins)
{
    TOVNumericCellEditor ed;
    ed.SetShowSpinEdit(true);
    ed.SetMinValue(0);
    ed.SetMaxValue(9);
    ed.SetMaxDigits(2);
    grid.setItemDelegateForColumn(2, &ed);
    grid.SetCell(2, 0, "4");
    grid.setCurrentCell(0, 2);
    // The key goes to the grid, not to an open editor. It opens the editor itself, and the typed 7
    // replaces the old 4.
    press(&grid, Qt::Key_7, "7");
    auto* e = ed.Inplace();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text(), "7");
    // The limit is the one given by SetMaxDigits, not the single digit that the largest value 9
    // needs.
    EXPECT_EQ(e->maxLength(), 2);
    press(e, Qt::Key_Enter);
    settle();
    EXPECT_EQ(grid.Cell(2, 0), "7");
    EXPECT_EQ(grid.currentRow(), 1);
    e = qobject_cast<TNumericStaticEdit*>(edit(ed, 2, 0));
    ASSERT_TRUE(e);
    press(e, Qt::Key_Up);
    EXPECT_EQ(e->text(), "8") << "Up steps the spin button";
    press(e, Qt::Key_Up);
    // Starting from 7, three presses of Up would reach 10; the maximum of 9 stops the last one.
    press(e, Qt::Key_Up);
    EXPECT_EQ(e->text(), "9") << "kept inside the range";
    press(e, Qt::Key_Left);
    EXPECT_EQ(ed.Editor(), e) << "Left stays in the edit";
    press(e, Qt::Key_Enter);
    settle();
    EXPECT_EQ(grid.Cell(2, 0), "9");
    EXPECT_EQ(grid.currentRow(), 1);
    // Tab ends editing only when the grid moves by tabs.
    grid.setTabKeyNavigation(true);
    e = qobject_cast<TNumericStaticEdit*>(edit(ed, 2, 1));
    ASSERT_TRUE(e);
    e->setText("3");
    press(e, Qt::Key_Tab);
    settle();
    EXPECT_EQ(grid.Cell(2, 1), "3");
    EXPECT_EQ(grid.currentRow(), 2);
    // Editing was in column 2 of row 1, the last column, so the next cell is column 0 of row 2.
    EXPECT_EQ(grid.currentColumn(), 0) << "Tab from the last column goes to the next row";
}

TEST_F(CellEditorTest, CheckBoxTakesItsStateFromTheOwnerAndArrowsEndEditing)
{
    TCheckBoxCellEditor ed;
    grid.SetCell(1, 1, "yes");
    // The editor does not interpret the cell's text itself. This handler turns "yes" into a
    // checked box, and OnSetText below turns the state back into text when editing ends.
    ed.OnSetState = [this](TCheckBoxCellEditor* s) { s->SetState(grid.Cell(1, 1) == "yes" ? cbChecked : cbUnchecked); };
    ed.OnSetText = [](TCheckBoxCellEditor* s, QString& text) { text = s->State() == cbChecked ? "yes" : "no"; };
    int clicks = 0;
    ed.OnClick = [&](TCheckBoxCellEditor*) { ++clicks; };
    auto* box = qobject_cast<QCheckBox*>(edit(ed, 1, 1));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isChecked());
    // Space toggles the box once: yes becomes no, with a single click reported.
    press(box, Qt::Key_Space, " ");
    EXPECT_FALSE(box->isChecked()) << "a typed character clicks the box";
    EXPECT_EQ(clicks, 1);
    press(box, Qt::Key_Return);
    EXPECT_EQ(ed.Editor(), box) << "Enter does not end editing";
    press(box, Qt::Key_Left);
    settle();
    EXPECT_EQ(ed.Editor(), nullptr);
    EXPECT_EQ(grid.Cell(1, 1), "no");
    EXPECT_EQ(grid.currentColumn(), 0) << "Left moves to the cell on the left";
    // The control is already destroyed here, so the state must be kept by the editor object.
    EXPECT_EQ(ed.State(), cbUnchecked) << "the state outlives the control";
}

// Records the region of every paint of the viewport.
class RecordingCrossGrid : public TOVCrossGrid {
public:
    QRegion painted;
    bool viewportEvent(QEvent* e) override
    {
        // Regions are added up, because one update may arrive as several paint events. The event
        // is still passed on so that the grid really paints.
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return TOVCrossGrid::viewportEvent(e);
    }
};

TEST(CrossGrid, UpdateCellRepaintsTheCellAndItsMirror)
{
    QStandardItemModel model(6, 6);
    RecordingCrossGrid g;
    g.setModel(&model);
    for (int i = 0; i < 6; ++i) {
        g.setColumnWidth(i, 30);
        g.setRowHeight(i, 20);
    }
    g.resize(400, 300);
    g.show();
    QApplication::processEvents();
    // Showing the grid has painted all visible cells. The record is cleared after that first
    // round, so that it holds just what UpdateCell causes.
    g.painted = QRegion();
    g.UpdateCell(2, 5);
    QApplication::processEvents();
    EXPECT_TRUE(g.painted.contains(g.CellRect(2, 5).center()));
    EXPECT_TRUE(g.painted.contains(g.CellRect(5, 2).center()));
    // A cell that is neither the updated one nor its mirror proves that the whole viewport was not
    // repainted.
    EXPECT_FALSE(g.painted.contains(g.CellRect(3, 3).center()));
    g.painted = QRegion();
    g.InvalidateGridRow(4);
    QApplication::processEvents();
    EXPECT_TRUE(g.painted.contains(g.CellRect(1, 4).center()));
    // Columns 1 and 6 show that the row is repainted across its width, while the row above it
    // stays untouched.
    EXPECT_TRUE(g.painted.contains(g.CellRect(6, 4).center()));
    EXPECT_FALSE(g.painted.contains(g.CellRect(1, 3).center()));
}

} // namespace
