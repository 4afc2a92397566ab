// A guest that several windows show is removed in another: every window
// lets go of it and nothing of it is painted or read afterwards (run under
// ASan too).

#include "programenv.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/programstate.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/quickentry.h"
#include "guestui/relmatrixwindow.h"
#include "rooms/guest.h"

#include <QHeaderView>
#include <QTreeView>

namespace {

QPoint RowSpot(TGuestTreeviewFrame* list, TOV_Guest* guest)
{
    const QModelIndex index = list->Model()->IndexOf(list->NodeOfGuest(guest));
    list->Tree()->scrollTo(index);
    return list->Tree()->visualRect(index).center();
}

} // namespace

TEST_F(GuestProgramTest, AGuestTheOtherWindowsShowIsLetGoWhenTheGuestListRemovesIt)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("GUEST_EDITOR")));
    auto* lists = Tool<TGuestTreeWindow>(w, ovwin::GuestList);
    auto* second = Tool<TGuestTreeWindow>(w, ovwin::GuestList2);
    auto* form = Tool<TGuestFormWindow>(w, ovwin::GuestForm);
    auto* quick = Tool<TQuickEntryWindow>(w, ovwin::QuickEntry);
    auto* matrix = Tool<TRelationMatrixWindow>(w, ovwin::RelationMatrix);
    ASSERT_TRUE(lists && second && form && quick && matrix);
    TGuestTreeviewFrame* list = lists->GuestTreeviewFrame();
    ASSERT_TRUE(list->isVisible());
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    TOV_Guest* guest = guests->GuestAt(3);
    const QString key = guest->Key();
    const int count = guests->count();

    // The user clicks the guest in the list: the guest form shows it and the
    // quick entry grid's current row is its row; in the matrix its row is
    // made current by a click on its name.
    QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {}, RowSpot(list, guest));
    QApplication::processEvents();
    ASSERT_EQ(form->FGuest(), guest);
    ASSERT_EQ(quick->GuestAt(quick->StringGrid1->currentRow()), guest);
    ShowTab(w, matrix);
    ASSERT_TRUE(matrix->isVisible());
    QHeaderView* rows = matrix->Grid()->verticalHeader();
    const int row = guest->MatrixRowIndex;
    ASSERT_GE(row, 0);
    QTest::mousePress(rows->viewport(), Qt::LeftButton, {},
                      QPoint(rows->width() / 2, rows->sectionViewportPosition(row) + rows->sectionSize(row) / 2));
    ASSERT_EQ(matrix->Matrix()->GetRowGuest(matrix->Grid()->currentIndex().row()), guest);
    // The windows hold the guest by handles.
    EXPECT_TRUE(guest->IsHeld());

    // Removed from the list by its context menu, answered with Yes.
    prompts.queueMessage(ov::mrYes);
    QMenu* menu = RightClick(list->Tree()->viewport(), RowSpot(list, guest));
    Choose(menu, list->Action(QStringLiteral("REMOVEPERSON")));
    ASSERT_EQ(guests->count(), count - 1);
    EXPECT_EQ(ProgramState()->EventData()->GetGuest(key), nullptr);

    // Every window let go of it.
    EXPECT_EQ(form->FGuest(), nullptr);
    EXPECT_EQ(form->Frame()->UserData.As<TOV_Guest>(), nullptr);
    for (int r = 0; r < quick->Model()->EntryRow(); ++r)
        ASSERT_NE(quick->StringGrid1->Cell(0, r), key) << r;
    EXPECT_EQ(quick->Model()->EntryRow(), guests->count());
    for (int r = 0; r < matrix->Matrix()->RowCount(); ++r)
        ASSERT_NE(matrix->Matrix()->GetRowGuest(r)->Key(), key) << r;
    EXPECT_EQ(matrix->Matrix()->GuestCount(), guests->count());
    EXPECT_EQ(second->GuestTreeviewFrame()->GuestCount(), guests->count());
    // And paints what is left (under ASan nothing freed is read).
    for (QWidget* shown : {static_cast<QWidget*>(matrix), static_cast<QWidget*>(quick), static_cast<QWidget*>(form),
                           static_cast<QWidget*>(second)})
        EXPECT_FALSE(shown->grab().isNull());
    SavePicture(w, QStringLiteral("guest_removed_while_shown.png"));
}
