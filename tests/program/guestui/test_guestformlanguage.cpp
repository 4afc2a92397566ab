// The guest window in ov after the user switches the language from the
// menu: its role box names the roles in the new language.

#include "programenv.h"

#include "dynforms/dynframe.h"
#include "dynforms/formfield.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/programstate.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "rooms/guest.h"

#include <QComboBox>
#include <QTreeView>

namespace {

QStringList Items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Gives null both when the form has no EVENTROLE field and when that field's control is not a
// combo box, so each use is followed by a check for null.
QComboBox* RoleBox(TGuestFormWindow* form)
{
    TFormField* field = form->Frame()->GetField(QStringLiteral("EVENTROLE"));
    return field ? qobject_cast<QComboBox*>(field->GetWinControl()) : nullptr;
}

} // namespace

TEST_F(GuestProgramTest, TheGuestWindowsRoleBoxFollowsALanguageSwitch)
{
    // German is set before the window opens, so the later switch has a known state to leave.
    UseLanguage(QStringLiteral("DE"));
    TOVMainWindow& w = OvWithSample();
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("GUEST_EDITOR")));
    auto* form = Tool<TGuestFormWindow>(w, ovwin::GuestForm);
    TGuestTreeviewFrame* list = Tool<TGuestTreeWindow>(w, ovwin::GuestList)->GuestTreeviewFrame();
    ASSERT_TRUE(form && list->isVisible());
    TOV_Guest* guest = ProgramState()->EventData()->GuestList()->GuestAt(0);
    const QModelIndex row = list->Model()->IndexOf(list->NodeOfGuest(guest));
    list->Tree()->scrollTo(row);
    // An item view takes its mouse events on the viewport, and visualRect uses viewport
    // coordinates. The row is scrolled into view first, as the click must land on a visible spot.
    QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {}, list->Tree()->visualRect(row).center());
    QApplication::processEvents();
    ASSERT_EQ(form->FGuest(), guest);
    QComboBox* roles = RoleBox(form);
    ASSERT_NE(roles, nullptr);
    ASSERT_TRUE(Items(roles).contains(QStringLiteral("Braut")));

    // English, chosen in the language menu.
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("LANGUAGE_EN")));

    // The box is looked up again instead of reusing the pointer from before the switch, so the
    // test holds whether or not the form replaced its controls.
    roles = RoleBox(form);
    ASSERT_NE(roles, nullptr);
    const QStringList shown = Items(roles);
    EXPECT_TRUE(shown.contains(QStringLiteral("Bride"))) << shown.join(u',').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Braut"))) << shown.join(u',').toStdString();
    // value(0) gives an empty string for an empty list, so a box without items fails here instead
    // of reading out of range.
    EXPECT_EQ(shown.value(0), QStringLiteral("<no role>"));
    // The guest's own role is still the one chosen.
    EXPECT_EQ(form->FGuest(), guest);
    EXPECT_EQ(form->Frame()->GetField(QStringLiteral("EVENTROLE"))->GetData(),
              guest->GetRawFieldValue(QStringLiteral("EVENTROLE")).trimmed());
}
