// The quick entry grid in ov: a person typed into the entry row, field by
// field with Tab between them, becomes one guest; Enter goes on at the next
// person's first field and Home never leaves the fields; a number cell
// keeps within its column's range; a guest chosen in the guest list leaves
// the keyboard there; the grid and the list follow a guest edited in the
// guest window and guests imported from a file.

#include "programenv.h"

#include "controls/numericedit.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/programstate.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/quickentry.h"
#include "rooms/guest.h"
#include "support/program/datasetlines.h"
#include "support/program/formfield.h"
#include "support/program/numberhint.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

namespace {

int ColumnOf(TQuickEntryGrid* g, const QString& fid)
{
    for (int c = 1; c < g->model()->columnCount(); ++c)
        if (g->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == fid)
            return c;
    return -1;
}

// Types into the editor that has the focus.
void Type(const QString& text)
{
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    QTest::keyClicks(editor, text);
}

// A key to whatever has the keyboard.
void Press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    QApplication::processEvents();
}

void ClickCell(TQuickEntryGrid* g, int row, int col)
{
    const QModelIndex cell = g->model()->index(row, col);
    g->scrollTo(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    QApplication::processEvents();
}

// The quick entry as the workflow tab shows it, with the guest list beside it.
class QuickEntryInProgram : public GuestProgramTest {
protected:
    static TQuickEntryWindow* ShownQuickEntry(TOVMainWindow& w)
    {
        if (!RunMenuCommand(w, QStringLiteral("GUEST_QUICKENTRY")))
            return nullptr;
        auto* q = Tool<TQuickEntryWindow>(w, ovwin::QuickEntry);
        if (q)
            q->activateWindow();
        return q && q->isVisible() ? q : nullptr;
    }
};

} // namespace

TEST_F(GuestProgramTest, APersonTypedIntoTheEntryRowFieldByFieldIsOneGuest)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("GUEST_QUICKENTRY")));
    auto* q = Tool<TQuickEntryWindow>(w, ovwin::QuickEntry);
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(q->isVisible());
    q->activateWindow();
    TQuickEntryGrid* g = q->StringGrid1;
    const int surname = ColumnOf(g, QStringLiteral("SURNAME"));
    ASSERT_EQ(ColumnOf(g, QStringLiteral("FIRSTNAME")), surname + 1) << "the shipped columns";
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    const int before = guests->count();

    // A click into the entry row's surname, the surname, Tab, the first
    // name, Tab: the cursor stays on the new person's row.
    const int entry = g->Model()->EntryRow();
    g->scrollTo(g->model()->index(entry, surname));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(entry, surname)).center());
    QApplication::processEvents();
    Type(QStringLiteral("Neumann"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(g->currentRow(), entry);
    EXPECT_EQ(g->currentColumn(), surname + 1);
    Type(QStringLiteral("Paula"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();

    ASSERT_EQ(guests->count(), before + 1);
    TOV_Guest* paula = guests->GuestAt(before);
    EXPECT_EQ(paula->GetFieldValue(QStringLiteral("SURNAME")), "Neumann");
    EXPECT_EQ(paula->GetFieldValue(QStringLiteral("FIRSTNAME")), "Paula");
    EXPECT_EQ(q->GuestAt(entry), paula);
    // A new, empty entry row below it.
    EXPECT_EQ(g->Model()->EntryRow(), entry + 1);
    EXPECT_EQ(g->Cell(surname, entry + 1), QString());
    EXPECT_EQ(g->Cell(surname + 1, entry + 1), QString());
    SavePicture(w, QStringLiteral("quickentry_newperson.png"));
}

// Enter after a person's fields goes on at the first field of the next
// person (where the Tabs began); Home goes to the first field of the row,
// never into the marker column, where typed text would vanish.
TEST_F(QuickEntryInProgram, EnterAndHomeKeepTypedTextInThePersonsFields)
{
    TOVMainWindow& w = OvWithSample();
    TQuickEntryWindow* q = ShownQuickEntry(w);
    ASSERT_NE(q, nullptr);
    TQuickEntryGrid* g = q->StringGrid1;
    const int surname = ColumnOf(g, QStringLiteral("SURNAME"));
    const int firstname = ColumnOf(g, QStringLiteral("FIRSTNAME"));
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    const int before = guests->count();
    const int entry = g->Model()->EntryRow();

    ClickCell(g, entry, surname);
    const struct {
        const char* surname;
        const char* firstname;
    } people[] = {{"Neumann", "Paula"}, {"Otto", "Lisa"}};
    for (const auto& p : people) {
        Type(QString::fromLatin1(p.surname));
        Press(Qt::Key_Tab);
        Type(QString::fromLatin1(p.firstname));
        Press(Qt::Key_Return);
        EXPECT_EQ(g->currentColumn(), surname) << p.surname;
    }
    ASSERT_EQ(guests->count(), before + 2);
    EXPECT_EQ(guests->GuestAt(before + 1)->GetFieldValue(QStringLiteral("SURNAME")), "Otto");
    EXPECT_EQ(guests->GuestAt(before + 1)->GetFieldValue(QStringLiteral("FIRSTNAME")), "Lisa");
    // Down a column without Tabs, Enter stays in the column.
    ClickCell(g, 0, firstname);
    Press(Qt::Key_Return);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), firstname);

    // From the new entry row's first name, its editor closed: Home, then
    // the surname typed.
    ClickCell(g, entry + 2, firstname);
    Press(Qt::Key_Escape);
    Press(Qt::Key_Home);
    EXPECT_EQ(g->currentColumn(), surname);
    Type(QStringLiteral("Zoe"));
    Press(Qt::Key_Return);
    ASSERT_EQ(guests->count(), before + 3);
    EXPECT_EQ(guests->GuestAt(before + 2)->GetFieldValue(QStringLiteral("SURNAME")), "Zoe");
}

// A number cell takes what its column allows (AGE: 0 to 130): the digit
// that leaves the range is not taken, and the hint names the range as the
// form fields do.
TEST_F(QuickEntryInProgram, ANumberCellKeepsItsColumnsRangeAndSaysIt)
{
    TOVMainWindow& w = OvWithSample();
    TQuickEntryWindow* q = ShownQuickEntry(w);
    ASSERT_NE(q, nullptr);
    TQuickEntryGrid* g = q->StringGrid1;
    const int age = ColumnOf(g, QStringLiteral("AGE"));
    ASSERT_GT(age, 0);
    TOV_Guest* guest = ProgramState()->EventData()->GuestList()->GuestAt(0);

    ClickCell(g, 0, age);
    Type(QStringLiteral("999"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "99");
    EXPECT_EQ(NumberHintShown(), "Only numbers from 0 to 130 are allowed here.");
    Press(Qt::Key_Return);
    EXPECT_EQ(guest->GetFieldValue(QStringLiteral("AGE")), "99");
}

// A guest clicked in the guest list becomes the grid's current row, and
// the keyboard stays with the list: nothing typed there reaches the guest.
TEST_F(QuickEntryInProgram, AGuestChosenInTheListLeavesTheKeyboardThere)
{
    TOVMainWindow& w = OvWithSample();
    TQuickEntryWindow* q = ShownQuickEntry(w);
    ASSERT_NE(q, nullptr);
    TGuestTreeviewFrame* list = Tool<TGuestTreeWindow>(w, ovwin::GuestList)->GuestTreeviewFrame();
    ASSERT_TRUE(list->isVisible());
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    auto snapshot = [guests] {
        QStringList out;
        for (int i = 0; i < guests->count(); ++i)
            out << DataSetLines(*guests->GuestAt(i)->GuestData());
        return out;
    };
    // First the grid has the keyboard, as after typing there.
    ClickCell(q->StringGrid1, 0, ColumnOf(q->StringGrid1, QStringLiteral("TITLE")));
    Press(Qt::Key_Escape);
    const QStringList before = snapshot();

    for (int i : {2, 3, 4}) {
        TOV_Guest* guest = guests->GuestAt(i);
        const QModelIndex row = list->Model()->IndexOf(list->NodeOfGuest(guest));
        list->Tree()->scrollTo(row);
        QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {}, list->Tree()->visualRect(row).center());
        QApplication::processEvents();
        EXPECT_EQ(q->GuestAt(q->StringGrid1->currentRow()), guest) << i;
        EXPECT_TRUE(list->isAncestorOf(QApplication::focusWidget())) << i;
        Press(Qt::Key_Q);
    }
    EXPECT_EQ(snapshot(), before);
}

// The grid and the guest list follow what other windows change: a guest
// edited in the guest window, and guests read from a file.
TEST_F(QuickEntryInProgram, FollowsAGuestEditedInTheGuestWindowAndGuestsImportedFromAFile)
{
    TOVMainWindow& w = OvWithSample();
    TQuickEntryWindow* q = ShownQuickEntry(w);
    ASSERT_NE(q, nullptr);
    TQuickEntryGrid* grid = q->StringGrid1;
    const int firstName = ColumnOf(grid, QStringLiteral("FIRSTNAME"));
    ASSERT_GT(firstName, 0);
    TGuestTreeviewFrame* list = Tool<TGuestTreeWindow>(w, ovwin::GuestList)->GuestTreeviewFrame();
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    auto gridRow = [q, grid](TOV_Guest* guest) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (q->GuestAt(r) == guest)
                return r;
        return -1;
    };
    auto listText = [list](TOV_Guest* guest) {
        TTreeNode* n = list->NodeOfGuest(guest);
        return n ? list->Model()->IndexOf(n).data().toString() : QString();
    };

    // A first name typed in the guest window and applied.
    TOV_Guest* guest = guests->GuestAt(3);
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("GUEST_EDITOR")));
    list->SelectGuest(guest, false, true);
    QApplication::processEvents();
    TGuestFormWindow* form = w.GuestFormWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->FGuest(), guest);
    QAction* modify = w.Actions().Find(QStringLiteral("MODIFYGUESTDATA"));
    ASSERT_NE(modify, nullptr);
    w.Actions().UpdateAll();
    ASSERT_TRUE(modify->isEnabled());
    modify->trigger();
    auto* edit = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Zacharias"));
    form->Frame()->ApplyData()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(guest->GetFieldValue(QStringLiteral("FIRSTNAME")), "Zacharias");
    ASSERT_GE(gridRow(guest), 0);
    EXPECT_EQ(grid->Cell(firstName, gridRow(guest)), "Zacharias");
    EXPECT_TRUE(listText(guest).contains(QStringLiteral("Zacharias"))) << listText(guest).toStdString();

    // Two guests from a file through the import command and its dialog.
    ProgramState()->ImportData()->SetField(QStringLiteral("IMP_COLMAPPING"), QStringLiteral("FIRSTNAME,SURNAME"));
    ProgramState()->ImportData()->SetField(QStringLiteral("IMP_IGNOREFIRST"), QStringLiteral("1"));
    prompts.queueFiles(
        QStringList{WriteFile(QStringLiteral("two.csv"), "first,last\r\nQuirin,Imhof\r\nRosa,Imhof\r\n")});
    prompts.queueDialog([](QDialog& d) {
        for (QAction* a : d.findChildren<QAction*>())
            if (a->objectName() == QLatin1String("CLOSE_OK"))
                a->trigger();
        return d.result();
    });
    const int before = guests->count();
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("IMPORTGUESTLIST_FILE")));
    ASSERT_EQ(guests->count(), before + 2);
    EXPECT_EQ(grid->rowCount(), guests->count() + 1) << "one row per guest and the entry row";
    for (int i : {before, before + 1}) {
        TOV_Guest* added = guests->GuestAt(i);
        ASSERT_GE(gridRow(added), 0) << i;
        EXPECT_EQ(grid->Cell(firstName, gridRow(added)), added->GetFieldValue(QStringLiteral("FIRSTNAME")));
        EXPECT_TRUE(listText(added).contains(QStringLiteral("Imhof"))) << listText(added).toStdString();
    }
}

namespace {

// A price column beside the names, as a user chooses it; each case of the
// sort runs in one language of the program.
class QuickEntryNumberSort : public QuickEntryInProgram, public ::testing::WithParamInterface<const char*> {};

} // namespace

// A click on a number column's header sorts its cells by their value, also
// those with decimals: stored values as they are stored (a decimal point,
// or a comma), and values typed into the grid in the program's language.
TEST_P(QuickEntryNumberSort, ANumberColumnSortsDecimalsByTheirValue)
{
    UseLanguage(QString::fromLatin1(GetParam()));
    UserSettingsFile()->WriteString(QStringLiteral("GuestGrid Config"), QStringLiteral("ColumnFields"),
                                    QStringLiteral("SURNAME:1:100,FIRSTNAME:1:100,PRICE:1:100"));
    TOVMainWindow& w = OvWithSample();
    TQuickEntryWindow* q = ShownQuickEntry(w);
    ASSERT_NE(q, nullptr);
    TQuickEntryGrid* g = q->StringGrid1;
    const int price = ColumnOf(g, QStringLiteral("PRICE"));
    ASSERT_GT(price, 0);
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    ASSERT_GE(guests->count(), 6);
    // Stored values (as a file or an import brings them) ...
    const char* stored[] = {"1234.5", "9", "100.25", "0.5"};
    for (int i = 0; i < 4; ++i)
        guests->GuestAt(i)->GuestData()->SetField(QStringLiteral("PRICE"), QString::fromLatin1(stored[i]));
    for (int i = 6; i < guests->count(); ++i)
        guests->GuestAt(i)->GuestData()->SetField(QStringLiteral("PRICE"), QString());
    // ... and two typed into the grid with the decimal separator the
    // program's language writes.
    const QString sep = QLocale(QString::fromLatin1(GetParam()).toLower()).decimalPoint();
    for (const auto& [row, typed] : {std::pair{5, QStringLiteral("-3") + sep + QStringLiteral("12")},
                                     std::pair{4, QStringLiteral("25") + sep + QStringLiteral("50")}}) {
        ClickCell(g, row, price);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        Type(typed);
        Press(Qt::Key_Return);
    }
    ASSERT_EQ(guests->GuestAt(4)->GetFieldValue(QStringLiteral("PRICE")).toDouble(), 25.5);

    QHeaderView* header = g->horizontalHeader();
    const QPoint onPrice(header->sectionViewportPosition(price) + header->sectionSize(price) / 2, header->height() / 2);
    auto prices = [g, price, q] {
        QStringList out;
        for (int r = 0; r < g->rowCount() && q->GuestAt(r); ++r)
            if (!g->Cell(price, r).isEmpty())
                out << g->Cell(price, r);
        return out.join(QLatin1Char(' '));
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPrice);
    QApplication::processEvents();
    EXPECT_EQ(prices(), "-3.12 0.5 9 25.50 100.25 1234.5");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPrice);
    QApplication::processEvents();
    EXPECT_EQ(prices(), "1234.5 100.25 25.50 9 0.5 -3.12");
    // The empty cells stay below the filled ones either way.
    EXPECT_EQ(g->Cell(price, 5), "-3.12");
    EXPECT_EQ(g->Cell(price, 6), QString());
}

INSTANTIATE_TEST_SUITE_P(Languages, QuickEntryNumberSort, ::testing::Values("EN", "DE"));

// Ctrl+End goes to the last field of the entry row, whose editor the grid
// opens; Home from there, with nothing typed, goes to the row's first
// field, so the next person's surname lands in the surname.
TEST_F(QuickEntryInProgram, HomeAfterCtrlEndGoesToTheRowsFirstField)
{
    TOVMainWindow& w = OvWithSample();
    TQuickEntryWindow* q = ShownQuickEntry(w);
    ASSERT_NE(q, nullptr);
    TQuickEntryGrid* g = q->StringGrid1;
    const int surname = ColumnOf(g, QStringLiteral("SURNAME"));
    const int email = ColumnOf(g, QStringLiteral("EMAIL"));
    ASSERT_EQ(email, g->model()->columnCount() - 1) << "the shipped columns end with the e-mail";
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    const int before = guests->count();

    ClickCell(g, 1, ColumnOf(g, QStringLiteral("CITY")));
    Press(Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(g->currentRow(), g->Model()->EntryRow());
    EXPECT_EQ(g->currentColumn(), email);
    Press(Qt::Key_Home);
    EXPECT_EQ(g->currentRow(), g->Model()->EntryRow());
    EXPECT_EQ(g->currentColumn(), surname);
    Type(QStringLiteral("Neumann"));
    Press(Qt::Key_Return);
    ASSERT_EQ(guests->count(), before + 1);
    EXPECT_EQ(guests->GuestAt(before)->GetFieldValue(QStringLiteral("SURNAME")), "Neumann");
    EXPECT_EQ(guests->GuestAt(before)->GetFieldValue(QStringLiteral("EMAIL")), QString());

    // Once text is typed, Home is the editor's own: it goes to the start of
    // the text, and what is typed then goes before it.
    ClickCell(g, 0, email);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    Type(QStringLiteral("example.org"));
    Press(Qt::Key_Home);
    EXPECT_EQ(g->currentColumn(), email);
    Type(QStringLiteral("info@"));
    Press(Qt::Key_Return);
    EXPECT_EQ(guests->GuestAt(0)->GetFieldValue(QStringLiteral("EMAIL")), "info@example.org");
}
