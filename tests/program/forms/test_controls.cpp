// The program's number edits and grids: the character filter, the unit text
// and spin button, amounts in the user's locale, the header sort and the
// grid frame's columns.

#include "foundation/controls/numericedit.h"
#include "foundation/controls/ovstringgrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Typed characters and keys, as the keyboard sends them.
void keyClicks(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &e);
    }
}

void keyClick(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

class LocaleScope {
public:
    explicit LocaleScope(QLocale::Language l, QLocale::Territory t) : old_(QLocale()) { QLocale::setDefault({l, t}); }
    ~LocaleScope() { QLocale::setDefault(old_); }

private:
    QLocale old_;
};

TEST(NumericEdit, FiltersTheCharactersOfANumber)
{
    LocaleScope de(QLocale::German, QLocale::Germany);
    TNumericEdit e;
    keyClicks(&e, "1.5x");
    EXPECT_EQ(e.text(), "1,5");
    // A second separator, in either spelling, is refused.
    keyClicks(&e, ",.2");
    EXPECT_EQ(e.text(), "1,52");
    keyClicks(&e, "-+");
    EXPECT_EQ(e.text(), "1,52-+");
    e.SetTypeValue(teInteger);
    e.clear();
    keyClicks(&e, "12,3-");
    EXPECT_EQ(e.text(), "123-");
    // Editing keys pass.
    keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), "123");
}

TEST(NumericEdit, UnitTextAndSpinButton)
{
    TNumericStaticEdit e;
    e.resize(120, 22);
    e.SetStaticText("cm");
    e.SetStaticTextWidth(20);
    ASSERT_NE(e.StaticTextLabel(), nullptr);
    EXPECT_EQ(e.StaticTextLabel()->text(), "cm");
    EXPECT_EQ(e.RightMargin(), 20);
    e.SetShowSpinEdit(true);
    ASSERT_NE(e.SpinEdit(), nullptr);
    EXPECT_EQ(e.RightMargin(), 20 + e.SpinEdit()->width());
    e.SetStaticTextWidth(0);
    EXPECT_EQ(e.StaticTextLabel(), nullptr);
    EXPECT_EQ(e.RightMargin(), e.SpinEdit()->width());

    // A range from 0 up refuses the minus sign; Up and Down step, Shift by 10.
    keyClicks(&e, "-7");
    EXPECT_EQ(e.text(), "7");
    int changes = 0;
    QObject::connect(&e, &TNumericStaticEdit::valueChanged, [&] { ++changes; });
    keyClick(&e, Qt::Key_Up, Qt::ShiftModifier);
    keyClick(&e, Qt::Key_Up);
    EXPECT_EQ(e.text(), "11");
    EXPECT_EQ(changes, 0) << "typing and spinning do not report a change";
    keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(changes, 1);
    // The range holds.
    for (int i = 0; i < 20; ++i)
        keyClick(&e, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(e.text(), "0");
}

TEST(NumericEdit, SpinPositionsAndRefusedChanges)
{
    TUpDown32 ud;
    ud.SetMin(-100000);
    ud.SetMax(100000);
    ud.SetDecScale(100);
    ASSERT_TRUE(ud.SetPosition(1234));
    EXPECT_EQ(ud.PositionText(true), "12.34");
    TUpDownDirection seen = updNone;
    ud.OnChanging = [&](TUpDownDirection d, int v) {
        seen = d;
        return v < 1300;
    };
    EXPECT_TRUE(ud.Step(10));
    EXPECT_EQ(seen, updUp);
    EXPECT_FALSE(ud.SetPosition(1400));
    EXPECT_EQ(ud.Position(), 1244);
    ud.SetDecScale(0);
    EXPECT_EQ(ud.PositionText(), "1244");
}

TEST(NumericEdit, AmountsInTheUsersLocale)
{
    LocaleScope de(QLocale::German, QLocale::Germany);
    TAmountStaticEdit e;
    EXPECT_EQ(e.StaticText(), "€");
    e.SetAmountValue(1234.5);
    EXPECT_EQ(e.Amount(), 12345000);
    EXPECT_EQ(e.text(), "1.234,50");
    e.show();
    e.setFocus();
    QCoreApplication::processEvents();
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&e, &in);
    EXPECT_EQ(e.text(), "1234,50");
    // Typed text becomes the amount; text that is no number keeps the last
    // amount; an empty text is 0.
    e.selectAll();
    keyClicks(&e, "99,95");
    EXPECT_EQ(e.Amount(), 999500);
    e.selectAll();
    keyClicks(&e, "+-");
    EXPECT_EQ(e.Amount(), 999500);
    e.selectAll();
    keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.Amount(), 0);
}

// A grid of the given rows, one text per column.
void fillGrid(TOVStringGrid& g, const std::vector<std::vector<QString>>& rows)
{
    g.setColumnCount(int(rows.front().size()));
    g.setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c)
            g.SetCell(c, r, rows[r][c]);
}

QStringList gridColumn(TOVStringGrid& g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.Cell(c, r);
    return out;
}

TEST(StringGrid, HeaderClicksSort)
{
    TOVStringGrid g;
    fillGrid(g, {{"3", "Berta"}, {"1", ""}, {"10", "Anna"}, {"2", "Carl"}});
    int order = 1;
    g.OnGetSortOrder = [&](int) { return order; };
    g.HeaderClicked(1);
    EXPECT_EQ(gridColumn(g, 1), QStringList({"Anna", "Berta", "Carl", ""})) << "empty cells last";
    EXPECT_EQ(gridColumn(g, 0), QStringList({"10", "3", "2", "1"})) << "rows move whole";
    order = -1;
    g.HeaderClicked(1);
    EXPECT_EQ(gridColumn(g, 1), QStringList({"", "Carl", "Berta", "Anna"}));
    // Column 0 never sorts by a click.
    g.HeaderClicked(0);
    EXPECT_EQ(gridColumn(g, 1), QStringList({"", "Carl", "Berta", "Anna"}));
    // No sort order: the natural order, column 0 as numbers.
    order = 0;
    g.HeaderClicked(1);
    EXPECT_EQ(gridColumn(g, 0), QStringList({"1", "2", "3", "10"}));
    g.OnGetSortOrder = nullptr;
    bool restored = false;
    g.OnRestoreNaturalOrder = [&] { restored = true; };
    g.HeaderClicked(1);
    EXPECT_TRUE(restored);
}

TEST(StringGrid, GridFrameFillsColumnsFromCommaLists)
{
    TGridFrame f;
    f.SetData(0, "a,b,\"c d\"");
    EXPECT_EQ(f.StringGrid1->rowCount(), 3);
    EXPECT_EQ(f.StringGrid1->Cell(0, 2), "c d");
    f.SetData(4, "x");
    EXPECT_EQ(f.StringGrid1->columnCount(), 5);
    EXPECT_EQ(f.ColumnData(4), "x") << "trailing empty cells are no data";
    EXPECT_EQ(f.ColumnData(0), "a,b,\"c d\"");
    f.SetData(0, "");
    EXPECT_EQ(f.StringGrid1->rowCount(), 1);
    // Column 0 shows its texts translated and keeps the keys.
    f.TranslateText = [](const QString& k) { return k.toLower(); };
    f.SetData(0, "MALE");
    EXPECT_EQ(f.StringGrid1->Cell(0, 0), "male");
    EXPECT_EQ(f.ColumnData(0), "MALE");
}

} // namespace
