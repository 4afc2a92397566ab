// The guest window in ov follows the guest list's current guest: a click
// on another guest shows that guest, also after the shown guest's edits
// were applied; unapplied edits are asked about first (Yes stores them, No
// drops them, Cancel stays on the guest with its edits, and the list goes
// back to it).

#include "programenv.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/programstate.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "rooms/guest.h"
#include "support/program/formfield.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTreeView>

namespace {

class GuestWindowInProgram : public GuestProgramTest {
protected:
    void SetUp() override
    {
        GuestProgramTest::SetUp();
        TOVMainWindow& w = OvWithSample();
        ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("GUEST_EDITOR")));
        form = Tool<TGuestFormWindow>(w, ovwin::GuestForm);
        list = Tool<TGuestTreeWindow>(w, ovwin::GuestList)->GuestTreeviewFrame();
        ASSERT_TRUE(form && list->isVisible());
        guests = ProgramState()->EventData()->GuestList();
    }
    // A single click on the guest's row of the list.
    void Click(TOV_Guest* guest)
    {
        const QModelIndex row = list->Model()->IndexOf(list->NodeOfGuest(guest));
        list->Tree()->scrollTo(row);
        QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {}, list->Tree()->visualRect(row).center());
        QApplication::processEvents();
    }
    void ClickButton(const char* id)
    {
        auto* button = qobject_cast<QAbstractButton*>(FieldWidget(form->Frame(), QString::fromLatin1(id)));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    bool ButtonEnabled(const char* id) const
    {
        auto* button = qobject_cast<QAbstractButton*>(FieldWidget(form->Frame(), QString::fromLatin1(id)));
        return button && button->isEnabled();
    }
    // The surname typed over what the field holds.
    void TypeSurname(const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("SURNAME")));
        ASSERT_NE(edit, nullptr);
        QTest::mouseDClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QApplication::processEvents();
    }
    QString Shown(const char* field) const
    {
        return form->Frame()->LocalFormData()->GetField(QString::fromLatin1(field));
    }
    static QString Surname(TOV_Guest* g) { return g->GetFieldValue(QStringLiteral("SURNAME")); }
    TOV_Guest* ListGuest() const { return list->SelCount() == 1 ? list->SelectedGuest() : nullptr; }

    TGuestFormWindow* form = nullptr;
    TGuestTreeviewFrame* list = nullptr;
    TPersonList* guests = nullptr;
};

} // namespace

TEST_F(GuestWindowInProgram, AfterApplyAClickOnAnotherGuestShowsThatGuest)
{
    TOV_Guest* a = guests->GuestAt(1);
    TOV_Guest* b = guests->GuestAt(4);
    TOV_Guest* c = guests->GuestAt(6);
    Click(a);
    ASSERT_EQ(form->FGuest(), a);
    ClickButton("MODIFYBUTTON");
    TypeSurname(QStringLiteral("Angewandt"));
    ClickButton("APPLYBUTTON");
    ASSERT_EQ(Surname(a), "Angewandt");
    ASSERT_TRUE(ButtonEnabled("CANCELBUTTON")) << "still editing after Apply";

    // A click on b: b's data, read-only, without a question.
    Click(b);
    EXPECT_EQ(form->FGuest(), b);
    EXPECT_EQ(Shown("SURNAME"), Surname(b));
    EXPECT_FALSE(form->FormEnabled());
    EXPECT_FALSE(ButtonEnabled("CANCELBUTTON"));
    EXPECT_EQ(prompts.totalAsked(), 0);
    // The arrow keys of the list go on to the next guest.
    QTest::keyClick(list->Tree(), Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_NE(ListGuest(), nullptr);
    EXPECT_EQ(form->FGuest(), ListGuest());

    // Editing c, unapplied: a click on b asks first.
    Click(c);
    ClickButton("MODIFYBUTTON");
    const QString cBefore = Surname(c);
    const QString bBefore = Surname(b);
    TypeSurname(QStringLiteral("Offen"));
    ASSERT_TRUE(form->IsModified());
    const struct {
        int answer;
        TOV_Guest* shown; // the guest the window then shows, and the list too
        const char* cSurname;
    } answers[] = {
        {ov::mrCancel, c, nullptr}, // c, its edits kept and not stored
        {ov::mrNo, b, nullptr},     // b; c's edits dropped
    };
    for (const auto& step : answers) {
        prompts.clearRecord();
        prompts.queueMessage(step.answer);
        Click(b);
        ASSERT_EQ(prompts.messages().size(), 1) << step.answer;
        EXPECT_EQ(prompts.messages().at(0).text, "The guest's data were changed. Apply the changes?");
        EXPECT_EQ(form->FGuest(), step.shown) << step.answer;
        EXPECT_EQ(ListGuest(), step.shown) << step.answer;
        EXPECT_EQ(Surname(c), cBefore) << step.answer;
    }
    EXPECT_EQ(Shown("SURNAME"), bBefore);
    EXPECT_FALSE(form->FormEnabled());

    // Yes stores the edits, then shows the guest clicked.
    ClickButton("MODIFYBUTTON");
    TypeSurname(QStringLiteral("Gespeichert"));
    prompts.clearRecord();
    prompts.queueMessage(ov::mrYes);
    Click(c);
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(Surname(b), "Gespeichert");
    EXPECT_EQ(form->FGuest(), c);
    EXPECT_EQ(Shown("SURNAME"), cBefore);
}
