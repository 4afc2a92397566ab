#include "guestuienv.h"

#include "event/defaulter.h"
#include "foundation/settingsfiles.h"
#include "guestui/quickentry.h"
#include "rooms/guest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

class QuickEntryTest : public GuestUiTest {
protected:
    void SetUp() override
    {
        GuestUiTest::SetUp();
        for (const char* f : {"config/forms/GUESTGRID_EN.xml", "config/defaulting.xml"})
            WriteFile(program(QString::fromLatin1(f)), ReadAll(SourceFile(QString::fromLatin1(f))));
        defaulter = std::make_unique<TOV_Defaulter>(QStringLiteral("defaulting.xml"));
        mainForm.defaulter = defaulter.get();
    }
    void TearDown() override
    {
        grid.reset();
        mainForm.defaulter = nullptr;
        defaulter.reset();
        GuestUiTest::TearDown();
    }

    TQuickEntryWindow& makeGrid(const QString& columns = {})
    {
        if (!columns.isEmpty())
            UserSettingsFile()->WriteString(QStringLiteral("GuestGrid Config"), QStringLiteral("ColumnFields"),
                                            columns);
        grid = std::make_unique<TQuickEntryWindow>(&mainForm.State());
        grid->resize(900, 500);
        return *grid;
    }
    int columnOf(const QString& fid) const
    {
        for (int c = 1; c < grid->StringGrid1->model()->columnCount(); ++c)
            if (grid->StringGrid1->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == fid)
                return c;
        return -1;
    }
    // Opens the cell's editor as the grid does, lets `change` work on it and
    // commits it.
    template <class Editor, class F>
    void editCell(int col, int row, F change)
    {
        QTableView* t = grid->StringGrid1;
        auto* delegate = static_cast<QStyledItemDelegate*>(t->itemDelegate());
        const QModelIndex index = t->model()->index(row, col);
        std::unique_ptr<QWidget> editor(delegate->createEditor(t->viewport(), QStyleOptionViewItem(), index));
        auto* typed = qobject_cast<Editor*>(editor.get());
        ASSERT_NE(typed, nullptr) << col;
        delegate->setEditorData(typed, index);
        change(typed);
        delegate->setModelData(typed, t->model(), index);
    }

    std::unique_ptr<TOV_Defaulter> defaulter;
    std::unique_ptr<TQuickEntryWindow> grid;
};

} // namespace

TEST_F(QuickEntryTest, EntryRowMakesOneGuestPerFirstValueAndNothingWhenEmpty)
{
    TEventDataset* ev = newEvent();
    TQuickEntryWindow& w = makeGrid();
    TQuickEntryGrid* g = w.StringGrid1;
    // Only the entry row below the header.
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(w.ColumnFields().toString(),
              "SURNAME:1:100,FIRSTNAME:1:100,TITLE:1:100,GENDER:1:100,AGE:1:100,STREET:1:100,CITY:1:100,PHONE:1:100,"
              "EMAIL:1:100");
    const int surname = columnOf(QStringLiteral("SURNAME"));
    const int gender = columnOf(QStringLiteral("GENDER"));
    ASSERT_EQ(surname, 1);

    w.SetEditText(surname, 0, QString());
    EXPECT_EQ(ev->GuestList()->count(), 0);
    EXPECT_EQ(g->rowCount(), 1);

    editCell<QLineEdit>(surname, 0, [](QLineEdit* e) { e->setText(QStringLiteral("Berger")); });
    ASSERT_EQ(ev->GuestList()->count(), 1);
    TOV_Guest* guest = ev->GuestList()->GuestAt(0);
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("SURNAME")), "Berger");
    EXPECT_EQ(w.GuestAt(0), guest);
    EXPECT_EQ(g->Cell(0, 0), guest->Key());
    // The quick entry defaulting ran and its value shows at once.
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("GENDER")), "NOTDEF");
    EXPECT_EQ(g->Cell(gender, 0), "NOTDEF");
    // A new, empty entry row.
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(w.GuestAt(1), nullptr);
    for (int c = 0; c < g->model()->columnCount(); ++c)
        EXPECT_TRUE(g->Cell(c, 1).isEmpty()) << c;

    // Typing on in the guest's row changes that guest only.
    w.SetEditText(columnOf(QStringLiteral("FIRSTNAME")), 0, QStringLiteral("Anna"));
    EXPECT_EQ(ev->GuestList()->count(), 1);
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("FIRSTNAME")), "Anna");

    // A guest removed elsewhere leaves the grid at once.
    guest->Delete();
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(w.GuestAt(0), nullptr);
}

TEST_F(QuickEntryTest, CellEditorsFollowTheTemplateAndStoreRawValues)
{
    TEventDataset* ev = openSample();
    TQuickEntryWindow& w = makeGrid(QStringLiteral(
        "SURNAME:1:100,FIRSTNAME:1:100,GENDER:1:100,AGE:1:300,INVITED:1:60,EVENTROLE:1:140,GROUPID:1:140,BIRTHDAY:1:90,"
        "MENUE:1:100"));
    TQuickEntryGrid* g = w.StringGrid1;
    ASSERT_EQ(g->rowCount(), ev->GuestList()->count() + 1);
    TOV_Guest* guest = ev->GuestList()->GuestAt(0);
    event->SetModified(false);

    // The choice column shows display texts and stores codes.
    const int gender = columnOf(QStringLiteral("GENDER"));
    const bool wasFemale = guest->GuestData()->GetField(QStringLiteral("GENDER")) == QLatin1String("FEMALE");
    editCell<QComboBox>(gender, 0, [wasFemale](QComboBox* c) {
        EXPECT_EQ(c->count(), 3);
        EXPECT_EQ(c->itemText(1), "female");
        EXPECT_EQ(c->currentIndex(), wasFemale ? 1 : 0);
        c->setCurrentIndex(wasFemale ? 0 : 1);
    });
    const QString code = wasFemale ? QStringLiteral("MALE") : QStringLiteral("FEMALE");
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("GENDER")), code);
    EXPECT_EQ(g->Cell(gender, 0), code);
    EXPECT_EQ(w.EditText(gender, 0), wasFemale ? "male" : "female");
    EXPECT_TRUE(event->Modified());
    const int menu = columnOf(QStringLiteral("MENUE"));
    editCell<QComboBox>(menu, 0, [](QComboBox* c) { c->setCurrentIndex(c->findText(QStringLiteral("Fish"))); });
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("MENUE")), "FISH");
    EXPECT_EQ(w.EditText(menu, 0), "Fish");
    w.SetEditText(menu, 0, QStringLiteral("no such choice"));
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("MENUE")), "");

    // The numeric column: limits from the template, and its template width
    // whatever the catalogue says.
    const int age = columnOf(QStringLiteral("AGE"));
    EXPECT_EQ(g->columnWidth(age), 60);
    editCell<QLineEdit>(age, 0, [](QLineEdit* e) {
        EXPECT_EQ(e->maxLength(), 3);
        e->setText(QStringLiteral("42"));
    });
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("AGE")), "42");

    // The check box column.
    const int invited = columnOf(QStringLiteral("INVITED"));
    editCell<QCheckBox>(invited, 0, [](QCheckBox* c) { c->setChecked(false); });
    EXPECT_NE(guest->GuestData()->GetField(QStringLiteral("INVITED")), "1");
    editCell<QCheckBox>(invited, 0, [](QCheckBox* c) { c->setChecked(true); });
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("INVITED")), "1");

    // The role column: no role first, then the roles by name; stores ids.
    const int role = columnOf(QStringLiteral("EVENTROLE"));
    QString roleId;
    editCell<QComboBox>(role, 0, [&roleId](QComboBox* c) {
        ASSERT_GT(c->count(), 2);
        EXPECT_EQ(c->itemText(0), "<no role>");
        EXPECT_LE(QString::localeAwareCompare(c->itemText(1).toLower(), c->itemText(2).toLower()), 0);
        c->setCurrentIndex(2);
        roleId = c->itemData(2).toString();
    });
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("EVENTROLE")), roleId);
    editCell<QComboBox>(role, 0, [&roleId](QComboBox* c) {
        EXPECT_EQ(c->currentIndex(), 2);
        c->setCurrentIndex(0);
    });
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("EVENTROLE")), "");

    // The group column offers the event's groups and stores the group id.
    const int group = columnOf(QStringLiteral("GROUPID"));
    TOV_GuestGroup* target = ev->GroupList()->GroupAt(ev->GroupList()->count() - 1);
    editCell<QComboBox>(group, 0, [target](QComboBox* c) { c->setCurrentIndex(c->findData(target->EGroupID())); });
    EXPECT_EQ(guest->Group(), target);
    EXPECT_EQ(g->Cell(group, 0), target->EGroupID());

    // A date field not in the template is edited as text.
    editCell<QLineEdit>(columnOf(QStringLiteral("BIRTHDAY")), 0,
                        [](QLineEdit* e) { e->setText(QStringLiteral("1.2.1980")); });
    EXPECT_EQ(guest->GuestData()->GetField(QStringLiteral("BIRTHDAY")), "1.2.1980");

    savePicture(w, QStringLiteral("quickentry_sample.png"));
}

// A number column the template does not name (the price, an amount) takes
// the whole number as typed, with its decimals (it kept one digit), as far
// as 32 bits hold it; a column the template names keeps to its range.
TEST_F(QuickEntryTest, NumberColumnsTheTemplateDoesNotNameKeepWhatIsTyped)
{
    TEventDataset* ev = openSample();
    TQuickEntryWindow& w = makeGrid(QStringLiteral("SURNAME:1:100,PRICE:1:100,NUM_OF_AUTOESCORTS:1:80,AGE:1:60"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TQuickEntryGrid* g = w.StringGrid1;
    TOV_Guest* guest = ev->GuestList()->GuestAt(1);
    // Types into the cell as a user does: a double click opens its editor,
    // the keys go into it and Enter commits.
    const auto type = [&](const QString& fid, const QString& keys) {
        const int col = columnOf(fid);
        ASSERT_GT(col, 0) << qPrintable(fid);
        const QRect cell = g->visualRect(g->model()->index(1, col));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << qPrintable(fid);
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid commits the editor's text once the key was handled.
        QCoreApplication::processEvents();
    };
    const struct {
        const char* field;
        const char* keys;
        const char* stored;
    } cases[] = {
        {"PRICE", "25.50", "25.50"},
        {"PRICE", "1234,5", "1234.5"},
        {"PRICE", "-12.x5", "-12.5"},
        {"NUM_OF_AUTOESCORTS", "1217", "1217"},
        {"NUM_OF_AUTOESCORTS", "3.5", "35"},
        {"NUM_OF_AUTOESCORTS", "12345678901234567890", "1234567890"},
        {"AGE", "130", "130"},
        {"AGE", "999", "99"},
    };
    for (const auto& c : cases) {
        type(c.field, c.keys);
        EXPECT_EQ(guest->GuestData()->GetField(c.field), QString(c.stored)) << c.field << " " << c.keys;
        EXPECT_EQ(g->Cell(columnOf(c.field), 1), QString(c.stored)) << c.field;
    }
    // A commit out of the range keeps the last value.
    EXPECT_FALSE(w.SetEditText(columnOf(QStringLiteral("AGE")), 1, QStringLiteral("131")));
    EXPECT_EQ(guest->GuestData()->GetField("AGE"), "99");
}

TEST_F(QuickEntryTest, SortingCompletionColumnEventsAndTheHeaderMenu)
{
    TEventDataset* ev = newEvent();
    TQuickEntryWindow& w = makeGrid(QStringLiteral("SURNAME:1:100,FIRSTNAME:1:100,AGE:1:100,EMAIL:1:100"));
    const int surname = columnOf(QStringLiteral("SURNAME"));
    const int age = columnOf(QStringLiteral("AGE"));
    const struct {
        const char* name;
        const char* age;
    } people[] = {{"Albers", "30"}, {"Brandt", ""}, {"Albrecht", "9"}, {"Conrad", "100"}};
    for (const auto& p : people) {
        const int row = w.StringGrid1->rowCount() - 1;
        w.SetEditText(surname, row, QString::fromLatin1(p.name));
        w.SetEditText(age, row, QString::fromLatin1(p.age));
    }
    ASSERT_EQ(ev->GuestList()->count(), 4);
    auto column = [&w](int col) {
        QStringList out;
        for (int r = 0; r < w.StringGrid1->rowCount(); ++r)
            out << w.StringGrid1->Cell(col, r);
        return out.join(QLatin1Char('|'));
    };
    // Ascending, descending (numbers, the empty cell after the filled ones,
    // the entry row last), then the guest list's order again.
    w.StringGrid1->HeaderClicked(age);
    EXPECT_EQ(column(age), "9|30|100||");
    w.StringGrid1->HeaderClicked(age);
    EXPECT_EQ(column(age), "100|30|9||");
    EXPECT_EQ(w.StringGrid1->Cell(surname, 3), "Brandt");
    w.StringGrid1->HeaderClicked(age);
    EXPECT_EQ(column(surname), "Albers|Brandt|Albrecht|Conrad|");

    // Completion from the column's other rows, ignoring case.
    w.EditText(surname, 4);
    EXPECT_EQ(w.Completion(QStringLiteral("al")), "");
    EXPECT_EQ(w.Completion(QStringLiteral("alb")), "");
    EXPECT_EQ(w.Completion(QStringLiteral("albr")), "echt");
    EXPECT_EQ(w.Completion(QStringLiteral("b")), "randt");
    w.EditText(surname, 1);
    EXPECT_EQ(w.Completion(QStringLiteral("b")), "");

    // A column event: the first name's defaulting runs and the row shows its
    // result, even when the value stays the same.
    TOV_Guest* albers = ev->GuestList()->GuestAt(0);
    albers->GuestData()->SetField(QStringLiteral("GENDER"), QStringLiteral("NOTDEF"));
    event->SetModified(false);
    w.SetEditText(columnOf(QStringLiteral("FIRSTNAME")), 0, albers->GuestData()->GetField(QStringLiteral("FIRSTNAME")));
    EXPECT_FALSE(event->Modified());
    EXPECT_EQ(albers->GuestData()->GetField(QStringLiteral("GENDER")), "");

    // The header menu shows and hides columns and keeps the choice.
    QAction* first = w.FindAction(QStringLiteral("QE_COLUMN_FIRSTNAME"));
    ASSERT_NE(first, nullptr);
    emit w.PopupMenu2->aboutToShow();
    EXPECT_TRUE(first->isChecked());
    first->trigger();
    EXPECT_EQ(columnOf(QStringLiteral("FIRSTNAME")), -1);
    EXPECT_EQ(w.StringGrid1->rowCount(), 5);
    EXPECT_EQ(UserSettingsFile()->ReadString(QStringLiteral("GuestGrid Config"), QStringLiteral("ColumnFields"), {}),
              "SURNAME:1:100,FIRSTNAME:0:100,AGE:1:100,EMAIL:1:100");
    // A menu field the catalogue lacks stays unchecked and changes nothing.
    QAction* gender = w.FindAction(QStringLiteral("QE_COLUMN_GENDER"));
    ASSERT_NE(gender, nullptr);
    emit w.PopupMenu2->aboutToShow();
    EXPECT_FALSE(gender->isChecked());
    gender->trigger();
    EXPECT_EQ(columnOf(QStringLiteral("GENDER")), -1);
}

TEST_F(QuickEntryTest, TemplateAttributesFallBackToTheirDefaults)
{
    TOVGridColumns cols;
    cols.ReadTemplateText(R"(<gridcolumns>
        <option choice="LOST"/>
        <column id="A" type="numeric" width="x" min-value="-5" max-value="y" spin-edit="TRUE"/>
        <Column ID="B" Type="Combo"><option choice="TROUT"/><option choice="X" display="Ex"/></Column>
        <column id="C" type="nonsense" width="70"/>
        <column id="D" type="NUMERIC" spin-edit="0"/>
    </gridcolumns>)");
    ASSERT_EQ(cols.Count(), 4);
    TOVGridColumn* a = cols.FindColumnByName(QStringLiteral("a"));
    EXPECT_EQ(a->ftype, gcNumeric);
    EXPECT_EQ(a->fwidth, 0);
    EXPECT_EQ(a->fMinValue, -5);
    EXPECT_EQ(a->fMaxValue, 0);
    EXPECT_EQ(a->fMaxDigits, 1);
    EXPECT_TRUE(a->fSpinEdit);
    TOVGridColumn* b = cols.FindColumnByName(QStringLiteral("B"));
    EXPECT_EQ(b->ftype, gcCombo);
    ASSERT_EQ(b->fOptions.size(), 2);
    EXPECT_EQ(b->DisplayOf(QStringLiteral("trout")), "TROUT");
    EXPECT_EQ(b->CodeOf(QStringLiteral("Ex")), "X");
    EXPECT_EQ(cols.FindColumnByName(QStringLiteral("C"))->ftype, gcText);
    EXPECT_FALSE(cols.FindColumnByName(QStringLiteral("D"))->fSpinEdit);
    EXPECT_EQ(cols.Count(), 4);
    // A field the template does not name: a column by its field's type.
    TOVGridColumn* invited = cols.FindColumnByName(QStringLiteral("INVITED"));
    EXPECT_EQ(cols.Count(), 5);
    EXPECT_EQ(invited->ftype, gcCheck);
    EXPECT_EQ(invited->fwidth, 100);
}

TEST_F(QuickEntryTest, EnterAndDownMoveToTheSameColumnOfTheNextRow)
{
    TEventDataset* ev = newEvent();
    TQuickEntryWindow& w = makeGrid();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TQuickEntryGrid* g = w.StringGrid1;
    const int firstname = columnOf(QStringLiteral("FIRSTNAME"));
    const int city = columnOf(QStringLiteral("CITY"));
    ASSERT_GT(firstname, 1);
    // Opens the cell's editor with a double click and types into it.
    const auto typeInto = [&](int row, int col, const QString& keys, int key) {
        const QRect cell = g->visualRect(g->model()->index(row, col));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << row << " " << col;
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key(key));
        QCoreApplication::processEvents();
    };
    const struct {
        int key;
        int col;
    } cases[] = {{Qt::Key_Return, firstname}, {Qt::Key_Down, city}, {Qt::Key_Enter, firstname}};
    for (const auto& c : cases) {
        const int row = g->rowCount() - 1; // the entry row
        const int guests = ev->GuestList()->count();
        typeInto(row, c.col, QStringLiteral("Anna"), c.key);
        EXPECT_EQ(ev->GuestList()->count(), guests + 1);
        EXPECT_EQ(g->currentRow(), row + 1) << c.key;
        EXPECT_EQ(g->currentColumn(), c.col) << c.key << ": the editor stays in the column typed into";
    }
    // In a guest's row too.
    typeInto(0, city, QStringLiteral("Graz"), Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), city);
}

// The grid is a view of the event's guests: keys typed into the entry row
// make a guest whose row the model shows, changes made elsewhere show in
// its row at once (the model reads the guests), and a sorted grid keeps
// its order when guests come and go.
TEST_F(QuickEntryTest, TypingGoesThroughTheModelAndRowsFollowTheGuests)
{
    TEventDataset* ev = newEvent();
    TQuickEntryWindow& w = makeGrid(QStringLiteral("SURNAME:1:100,CITY:1:100"));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TQuickEntryGrid* g = w.StringGrid1;
    TQuickEntryModel* model = w.Model();
    ASSERT_EQ(g->model(), model);
    const int surname = columnOf(QStringLiteral("SURNAME"));
    const int city = columnOf(QStringLiteral("CITY"));
    // F2 on the current cell starts its editor; Enter commits and goes down.
    for (const char* name : {"Weber", "Adler", "Maurer"}) {
        g->setFocus();
        g->setCurrentCell(model->EntryRow(), surname);
        const QString typed = QString::fromLatin1(name);
        QTest::keyClick(g, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << name;
        QTest::keyClicks(editor, typed);
        EXPECT_EQ(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(ev->GuestList()->count(), 3);
    EXPECT_EQ(model->rowCount(), 4);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(model->GuestAt(r), ev->GuestList()->GuestAt(r)) << r;
        EXPECT_EQ(model->index(r, 0).data().toString(), ev->GuestList()->GuestAt(r)->Key());
    }
    EXPECT_EQ(model->index(1, surname).data().toString(), "Adler");
    EXPECT_EQ(model->GuestAt(3), nullptr);

    // A change made elsewhere shows in the row, announced to the view.
    TOV_Guest* adler = model->GuestAt(1);
    int changedRow = -1;
    QObject::connect(model, &QAbstractItemModel::dataChanged, &w,
                     [&changedRow](const QModelIndex& from, const QModelIndex&) { changedRow = from.row(); });
    adler->GuestData()->SetField(QStringLiteral("CITY"), QStringLiteral("Lienz"));
    EXPECT_EQ(changedRow, 1);
    EXPECT_EQ(g->Cell(city, 1), "Lienz");

    // Sorted by name: a guest added elsewhere comes before the entry row,
    // a removed one leaves, the others keep their order and the current
    // cell stays on its guest.
    g->HeaderClicked(surname);
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->Cell(surname, r);
        return out.join(QLatin1Char('|'));
    };
    EXPECT_EQ(names(), "Adler|Maurer|Weber|");
    g->setCurrentCell(2, city);
    TOV_Guest* added = ev->AddNewGuest();
    added->GuestData()->SetField(QStringLiteral("SURNAME"), QStringLiteral("Berg"));
    EXPECT_EQ(names(), "Adler|Maurer|Weber|Berg|");
    adler->Delete();
    EXPECT_EQ(names(), "Maurer|Weber|Berg|");
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(w.GuestAt(g->currentRow())->GuestData()->GetField(QStringLiteral("SURNAME")), "Weber");
}
