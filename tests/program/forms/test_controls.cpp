// The program's number edits and grids: the character filter, the unit text
// and spin button, amounts in the user's locale, the header sort and the
// grid frame's columns.

#include "controls/amhelper.h"
#include "controls/numericedit.h"
#include "controls/ovstringgrid.h"
#include "controls/ovtrees.h"
#include "foundation/dataset.h"
#include "foundation/ovexceptions.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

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

    // A range from 0 up refuses the minus sign; Up and Down step from the
    // typed number, Shift by 10.
    keyClicks(&e, "-7");
    EXPECT_EQ(e.text(), "7");
    int changes = 0;
    QObject::connect(&e, &TNumericStaticEdit::valueChanged, [&] { ++changes; });
    keyClick(&e, Qt::Key_Up, Qt::ShiftModifier);
    keyClick(&e, Qt::Key_Up);
    EXPECT_EQ(e.text(), "18");
    EXPECT_EQ(changes, 0) << "typing and spinning do not report a change";
    keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(changes, 1);
    // The range holds.
    for (int i = 0; i < 20; ++i)
        keyClick(&e, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(e.text(), "0");
}

// The spin button reads the number the user typed before it steps, by
// mouse or by key, and leaving the field keeps the typed number (inside the
// range).
TEST(NumericEdit, SpinButtonStepsFromTheTypedNumber)
{
    QWidget form;
    auto* e = new TNumericStaticEdit(&form);
    e->setGeometry(10, 10, 120, 24);
    e->SetShowSpinEdit(true);
    TUpDown32* spin = e->SpinEdit();
    spin->SetMin(0);
    spin->SetMax(500);
    form.show();
    int changes = 0;
    QObject::connect(e, &TNumericStaticEdit::valueChanged, [&] { ++changes; });

    e->setFocus();
    keyClicks(e, "42");
    QToolButton* up = spin->findChild<QToolButton*>("SpinUp");
    ASSERT_NE(up, nullptr);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(e->text(), "43");
    EXPECT_EQ(spin->Position(), 43);
    EXPECT_EQ(changes, 1) << "a click on the spin button reports the change";

    auto leave = [e] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(e, &out);
    };
    e->selectAll();
    keyClicks(e, "999");
    leave(); // leaving the field: the number kept inside the range
    EXPECT_EQ(e->text(), "500");
    EXPECT_EQ(changes, 2);
    e->selectAll();
    keyClicks(e, "120");
    leave();
    EXPECT_EQ(e->text(), "120") << "the typed number survives leaving the field";
    EXPECT_EQ(spin->Position(), 120);
}

// A button held down steps by the increment for four seconds, by ten
// increments after that.
TEST(NumericEdit, HeldSpinButtonSpeedsUp)
{
    qint64 now = 1000;
    const auto saved = TUpDown32::Clock();
    TUpDown32::Clock() = [&now] { return now; };
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* ud = new TUpDown32(&form);
    ud->setObjectName("Spin");
    ud->SetMax(1000);
    ud->SetIncrement(2);
    ud->SetAssociate(edit);
    EXPECT_EQ(edit->text(), "0") << "an associated edit shows the position";
    QToolButton* up = ud->findChild<QToolButton*>("SpinUp");
    QTest::mousePress(up, Qt::LeftButton);
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(ud->Position(), 2);
    QTest::mousePress(up, Qt::LeftButton);
    now += 4500; // still held
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(ud->Position(), 22);
    EXPECT_EQ(edit->text(), "22");
    // Arrow keys in the buddy step too, from what is typed there.
    edit->setText("100");
    keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "98");
    TUpDown32::Clock() = saved;
}

// A control is linked to one up-down only; a second one says so, naming
// both, in the user's language.
TEST(NumericEdit, ASecondSpinButtonOnTheSameEditIsRefused)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setObjectName("WidthEdit");
    auto* first = new TUpDown32(&form);
    first->setObjectName("UpDown1");
    auto* second = new TUpDown32(&form);
    second->setObjectName("UpDown2");
    first->SetAssociate(edit);
    try {
        second->SetAssociate(edit);
        FAIL() << "no error";
    } catch (const EOvError& e) {
        EXPECT_TRUE(e.message().contains("WidthEdit")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("UpDown1")) << e.message().toStdString();
    }
    EXPECT_EQ(second->Associate(), nullptr);
    // Controls elsewhere, other up-downs and list views are not taken.
    QWidget elsewhere;
    auto* far = new QLineEdit(&elsewhere);
    second->SetAssociate(far);
    EXPECT_EQ(second->Associate(), nullptr);
    second->SetAssociate(first);
    EXPECT_EQ(second->Associate(), nullptr);
    // Once the first lets go, the second may take the edit.
    first->SetAssociate(nullptr);
    second->SetAssociate(edit);
    EXPECT_EQ(second->Associate(), edit);
    delete edit;
    EXPECT_EQ(second->Associate(), nullptr) << "a freed buddy is let go";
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
    e.SetAmount(12345000);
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

// ---- Trees, list views of data, menu bar entries -------------------------------------------

// Check handlers tell the user's clicks from changes made by code.
TEST(OVTrees, CheckNodeIsTheNodeTheUserChanges)
{
    QStandardItemModel model;
    for (const char* name : {"Anna", "Ben"}) {
        auto* item = new QStandardItem(QString::fromLatin1(name));
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        model.appendRow(item);
    }
    TOVVirtualStringTree tree;
    tree.setModel(&model);
    tree.resize(200, 120);
    tree.show();
    QList<bool> byUser;
    QObject::connect(&model, &QStandardItemModel::itemChanged,
                     [&](QStandardItem* item) { byUser << (tree.CheckNode() == item->index()); });
    model.item(1)->setCheckState(Qt::Checked); // by code
    const QRect row = tree.visualRect(model.index(0, 0));
    QStyleOptionViewItem option;
    option.rect = row;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(model.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(byUser, (QList<bool>{false, true}));
    EXPECT_FALSE(tree.CheckNode().isValid());
}

// The owner handles the edit commands first; unhandled, the tree selects
// all rows or copies them.
TEST(OVTrees, EditCommandsGoToTheOwnerFirst)
{
    QStandardItemModel model;
    for (const char* name : {"Anna", "Ben", "Cleo"})
        model.appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem("x")});
    TOVVirtualStringTree tree;
    tree.setModel(&model);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList asked;
    bool handle = true;
    tree.OnExecuteAction = [&](TOVVirtualStringTree*, const QString& action, bool& handled) {
        asked << action;
        handled = handle;
    };
    keyClick(&tree, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{"EditSelectAll"});
    EXPECT_TRUE(tree.selectionModel()->selectedRows().isEmpty()) << "the owner handled it";
    handle = false;
    keyClick(&tree, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(tree.selectionModel()->selectedRows().size(), 3);
    keyClick(&tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(asked.last(), "EditCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), "Anna\tx\nBen\tx\nCleo\tx");
}

// A double click shows the item's data in the details prompt; a confirmed
// edit is reported, an item without data shows nothing.
TEST(OVTrees, DataListViewShowsTheDetailsOfAnItem)
{
    TGenericDataSet row;
    row.SetField("NAME", "Anna");
    TDataListView view;
    view.setColumnCount(1);
    new TDataListItem(&view, {"Anna"}, &row);
    new TDataListItem(&view, {"nobody"});
    view.resize(200, 100);
    view.show();
    QStringList shown;
    bool confirm = true;
    const auto saved = TDataListView::DetailsPrompt();
    TDataListView::DetailsPrompt() = [&](const QString& form, TGenericDataSet* data) {
        shown << form + ":" + data->GetField("NAME");
        data->SetField("NAME", "Anna Berg");
        return confirm;
    };
    int changes = 0;
    view.OnChange = [&](TDataListView*) { ++changes; };
    auto doubleClick = [&](int i) {
        const QPoint at = view.visualItemRect(view.topLevelItem(i)).center();
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(0);
    EXPECT_TRUE(shown.isEmpty()) << "no prompt named";
    view.SetDetailsPromptID("PERSON");
    doubleClick(0);
    EXPECT_EQ(shown, QStringList{"PERSON:Anna"});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(row.GetField("NAME"), "Anna Berg");
    doubleClick(1);
    EXPECT_EQ(shown.size(), 1) << "an item without data";
    confirm = false;
    view.setCurrentItem(view.topLevelItem(0));
    EXPECT_FALSE(view.ExecuteDetailsPrompt());
    EXPECT_EQ(changes, 1);
    bool own = false;
    view.OnDblClick = [&](TDataListView*) { own = true; };
    doubleClick(0);
    EXPECT_TRUE(own);
    EXPECT_EQ(shown.size(), 2);
    TDataListView::DetailsPrompt() = saved;
}

TEST(OVTrees, ActionManagerHelperEditsTheMenuBar)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu("&File");
    QAction open("&Open"), save("&Save"), print("Print"), preview("Preview");
    file->addAction(&open);
    QMenu* recent = file->addMenu("Recent");
    recent->addAction(&save);
    print.setProperty("category", "Printing");
    preview.setProperty("category", "PRINTING");

    TActionManagerHelper helper(&bar);
    EXPECT_EQ(helper.FindItemByAction(&save), &save);
    EXPECT_EQ(helper.FindItemByCaption("recent"), recent->menuAction());
    EXPECT_EQ(helper.FindItemByCaption("OPEN"), &open) << "letter case and & marks ignored";
    EXPECT_EQ(helper.FindItemByCaption("none"), nullptr);

    helper.AddSeparator(&open, true);
    QAction* category = helper.AddCategory("printing", {&print, &preview, &open}, &open, false);
    ASSERT_NE(category, nullptr);
    ASSERT_EQ(file->actions().size(), 4);
    EXPECT_EQ(file->actions()[0], category);
    EXPECT_EQ(category->menu()->actions(), (QList<QAction*>{&print, &preview}));
    EXPECT_TRUE(file->actions()[2]->isSeparator());
    helper.DeleteActionItems({&save});
    EXPECT_TRUE(recent->actions().isEmpty());
    helper.DeleteItem("Recent");
    EXPECT_EQ(file->actions().size(), 3);

    TActionManagerHelper none;
    EXPECT_EQ(none.FindItemByAction(&open), nullptr);
    EXPECT_EQ(none.AddSeparator(&open, false), nullptr);
}
