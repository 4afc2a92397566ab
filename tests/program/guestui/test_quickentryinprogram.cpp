// The quick entry grid in ov: a person typed into the entry row, field by
// field with Tab between them, becomes one guest.

#include "programenv.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/programstate.h"
#include "guestui/quickentry.h"
#include "rooms/guest.h"

#include <QHeaderView>
#include <QLineEdit>

namespace {

int ColumnOf(TQuickEntryGrid* g, const QString& fid)
{
    for (int c = 1; c < g->columnCount(); ++c)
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
