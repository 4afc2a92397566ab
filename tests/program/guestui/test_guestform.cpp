#include "guestuienv.h"

#include "guestui/guestform.h"
#include "guestui/relationeditor.h"
#include "rooms/dragobjects.h"
#include "rooms/guest.h"
#include "rooms/guestlink.h"
#include "roomview/roomwindows.h"
#include "support/program/formfield.h"
#include "support/program/guestdrags.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

class GuestFormTest : public GuestUiTest {
protected:
    void SetUp() override
    {
        GuestUiTest::SetUp();
        InstallRelationsGrid();
        WriteFile(program(QStringLiteral("config/forms/GUESTDATA_EN.xml")),
                  ReadAll(SourceFile(QStringLiteral("config/forms/GUESTDATA_EN.xml"))));
        // What the windows showing guests hear, recorded.
        QObject::connect(&notices, &TEventNotifier::guestChanged, &notices, [this](TOV_Guest* g) { changes << g; });
    }
    void TearDown() override
    {
        form.reset();
        SetRelationsControlFactory({});
        GuestUiTest::TearDown();
    }
    // The list reaches the guest window as the shell's window service
    // lets it.
    struct TFormWindows : IProgramWindows {
        GuestFormTest* test;
        explicit TFormWindows(GuestFormTest* t) : test(t), rooms(t->mainForm.State()) {}
        TGuestTreeWindow* GuestListWindow(bool) const override { return nullptr; }
        TGuestFormWindow* GuestFormWindow() const override { return test->form.get(); }
        TQuickEntryWindow* QuickEntryWindow() const override { return nullptr; }
        TRoomWindow* ContextRoomWindow() const override { return nullptr; }
        TRoomWindows& RoomWindows() const override { return rooms; }
        ISeatFinder* SeatFinder() const override { return nullptr; }
        mutable TRoomWindows rooms;
    } windows{this};
    TGuestTreeviewFrame& makeFrame() { return GuestUiTest::makeFrame(&windows); }
    TGuestFormWindow& makeForm()
    {
        form = std::make_unique<TGuestFormWindow>(&mainForm.State());
        form->resize(600, 500);
        QObject::connect(form.get(), &TGuestFormWindow::guestApplied, form.get(), [this] { ++applied; });
        return *form;
    }
    QLineEdit* edit(const char* field) const
    {
        return qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QString::fromLatin1(field)));
    }
    QString local(const char* field) const
    {
        return form->Frame()->LocalFormData()->GetField(QString::fromLatin1(field));
    }
    static QString surname(TOV_Guest* g) { return g->GuestData()->GetField(QStringLiteral("SURNAME")); }

    std::unique_ptr<TGuestFormWindow> form;
    // True when the guests' notices since the last clear named `g` and no
    // other guest.
    bool heardOnly(TOV_Guest* g) const { return !changes.isEmpty() && changes.count(g) == changes.size(); }

    QList<TOV_Guest*> changes;
    int applied = 0;
};

} // namespace

TEST_F(GuestFormTest, ShowsReadOnlyThenModifiesAppliesAndReverts)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    EXPECT_EQ(w.windowTitle(), "Guest");
    EXPECT_FALSE(w.FormEnabled());
    TOV_Guest* g = ev->GuestList()->GuestAt(1);
    const QString before = surname(g);

    ASSERT_TRUE(w.SetGuest(g, false));
    EXPECT_EQ(w.FGuest(), g);
    EXPECT_EQ(w.Frame()->UserData.As<TOV_Guest>(), g);
    ASSERT_NE(edit("SURNAME"), nullptr);
    EXPECT_EQ(edit("SURNAME")->text(), before);
    EXPECT_FALSE(w.FormEnabled());
    EXPECT_TRUE(edit("SURNAME")->isReadOnly());
    QAction* modify = w.FindAction(QStringLiteral("MODIFYBUTTON"));
    ASSERT_NE(modify, nullptr);
    EXPECT_TRUE(modify->isEnabled());

    modify->trigger();
    EXPECT_TRUE(w.FormEnabled());
    EXPECT_FALSE(edit("SURNAME")->isReadOnly());
    EXPECT_FALSE(modify->isEnabled());

    // Reverting brings the guest's values back; nothing reached the guest.
    edit("SURNAME")->setText(QStringLiteral("Neumann"));
    EXPECT_TRUE(w.IsModified());
    EXPECT_EQ(surname(g), before);
    w.RevertAction()->trigger();
    EXPECT_FALSE(w.IsModified());
    EXPECT_EQ(edit("SURNAME")->text(), before);
    EXPECT_TRUE(changes.isEmpty());

    // Applying stores the edits, says so on the event's notices and once to
    // whoever waits for the apply, and stays editing.
    edit("SURNAME")->setText(QStringLiteral("Neumann"));
    ev->SetEModified(false);
    w.Frame()->ApplyData()->trigger();
    EXPECT_EQ(surname(g), "Neumann");
    EXPECT_TRUE(heardOnly(g));
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(ev->Modified());
    EXPECT_TRUE(w.FormEnabled());
    EXPECT_FALSE(w.IsModified());

    // Showing the guest read-only ends editing.
    ASSERT_TRUE(w.SetGuest(g, false));
    EXPECT_FALSE(w.FormEnabled());
    EXPECT_EQ(prompts.totalAsked(), 0);

    // The picture: a guest of the sample with relations, on its relations
    // page, being edited.
    auto links = [](TOV_Guest* guest) { return guest->GuestData()->GetField(QStringLiteral("GUESTLINKS")); };
    TOV_Guest* related = nullptr;
    for (int i = 0; i < ev->GuestList()->count() && !related; ++i)
        if (links(ev->GuestList()->GuestAt(i)).count(u'|') >= 1)
            related = ev->GuestList()->GuestAt(i);
    ASSERT_NE(related, nullptr);
    ASSERT_TRUE(w.SetGuest(related, true));
    ASSERT_TRUE(w.Frame()->ShowPage(QStringLiteral("RELATIONS")));
    auto* grid = dynamic_cast<TRelationsGrid*>(FieldWidget(w.Frame(), QStringLiteral("GUESTLINKS")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetControlData().count(u'|'), links(related).count(u'|'));
    savePicture(w, QStringLiteral("guestform_sample.png"));
}

TEST_F(GuestFormTest, ItsModifyButtonSwitchesTheShownGuestToEditing)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    w.show();
    auto* button = qobject_cast<QAbstractButton*>(FieldWidget(w.Frame(), QStringLiteral("MODIFYBUTTON")));
    ASSERT_NE(button, nullptr) << "the guest form has no modify button";
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(w.SetGuest(ev->GuestList()->GuestAt(0), false));
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(w.FormEnabled());
    EXPECT_FALSE(edit("SURNAME")->isReadOnly());
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(GuestFormTest, PendingEditsAreAskedAboutOnceWhenAnotherGuestIsShown)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    TOV_Guest* a = ev->GuestList()->GuestAt(1);
    TOV_Guest* b = ev->GuestList()->GuestAt(2);
    const QString aBefore = surname(a);
    const struct {
        int answer;
        bool shown;  // SetGuest's result and b shown
        bool stored; // the edit reached a
    } cases[] = {{ov::mrCancel, false, false}, {ov::mrNo, true, false}, {ov::mrYes, true, true}};
    for (const auto& c : cases) {
        a->GuestData()->SetField(QStringLiteral("SURNAME"), aBefore);
        ASSERT_TRUE(w.SetGuest(a, true));
        edit("SURNAME")->setText(QStringLiteral("Edited"));
        prompts.clearRecord();
        changes.clear();
        prompts.queueMessage(c.answer);
        EXPECT_EQ(w.SetGuest(b, false), c.shown) << c.answer;
        EXPECT_EQ(prompts.messages().size(), 1);
        EXPECT_EQ(w.FGuest(), c.shown ? b : a);
        EXPECT_EQ(surname(a), c.stored ? "Edited" : aBefore);
        EXPECT_EQ(heardOnly(a), c.stored);
        if (!c.shown) {
            // Cancel keeps the edits and the editing state.
            EXPECT_TRUE(w.FormEnabled());
            EXPECT_EQ(edit("SURNAME")->text(), "Edited");
            prompts.queueMessage(ov::mrNo);
            ASSERT_TRUE(w.SetGuest(nullptr, false));
        } else {
            EXPECT_EQ(edit("SURNAME")->text(), surname(b));
        }
        ASSERT_TRUE(w.SetGuest(nullptr, false));
    }
}

TEST_F(GuestFormTest, RemovedGuestIsLetGoBeforeItsDataGo)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    TGuestTreeviewFrame& f = makeFrame();
    TOV_Guest* g = ev->GuestList()->GuestAt(3);
    const int count = ev->GuestList()->count();

    // Removed from the list with unapplied edits: Cancel at the form's
    // question keeps the guest.
    f.SelectGuest(g, false, true);
    ASSERT_EQ(w.FGuest(), g);
    w.ModifyGuest();
    edit("SURNAME")->setText(QStringLiteral("Pending"));
    prompts.queueMessage(ov::mrYes);    // remove?
    prompts.queueMessage(ov::mrCancel); // apply the edits?
    f.RemoveSelectedPersons();
    EXPECT_EQ(ev->GuestList()->count(), count);
    EXPECT_EQ(w.FGuest(), g);

    // No: the form shows nothing and holds no data set before the guest goes.
    prompts.queueMessage(ov::mrYes);
    prompts.queueMessage(ov::mrNo);
    f.RemoveSelectedPersons();
    EXPECT_EQ(ev->GuestList()->count(), count - 1);
    EXPECT_EQ(w.FGuest(), nullptr);
    EXPECT_EQ(w.Frame()->ExternalDataset(), nullptr);
    EXPECT_EQ(w.Frame()->UserData.As<TOV_Guest>(), nullptr);
    // Applying now writes nowhere.
    w.Frame()->ApplyData()->trigger();

    // A guest removed elsewhere is let go too.
    TOV_Guest* other = ev->GuestList()->GuestAt(0);
    ASSERT_TRUE(w.SetGuest(other, true));
    other->Delete();
    EXPECT_EQ(w.FGuest(), nullptr);
    EXPECT_EQ(w.Frame()->ExternalDataset(), nullptr);
    // And every guest when the event closes.
    ASSERT_TRUE(w.SetGuest(ev->GuestList()->GuestAt(0), false));
    closeEvent();
    EXPECT_EQ(w.FGuest(), nullptr);
    EXPECT_EQ(w.Frame()->ExternalDataset(), nullptr);
}

TEST_F(GuestFormTest, FieldEventsKeepNameAgeImageAndEscortConsistent)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    ASSERT_TRUE(w.SetGuest(ev->GuestList()->GuestAt(0), true));
    TGenericDataSet* d = w.Frame()->LocalFormData();
    auto run = [&w](const char* action) {
        QAction* a = w.FindAction(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    };

    // The display name.
    const struct {
        const char* title2;
        const char* first;
        const char* second;
        const char* last;
        bool withTitle;
        const char* name;
    } names[] = {
        {"", " Anna ", "", " Berger", false, "Anna Berger"},
        {"Dr.", "Anna", "Maria", "Berger", false, "Anna Maria Berger"},
        {"Dr.", "Anna", "", "Berger", true, "Dr. Anna Berger"},
        {"", "Anna", "", "Berger", true, "Anna Berger"},
        {"", "", "", "Berger", false, " Berger"},
    };
    for (const auto& n : names) {
        mainForm.State().SystemData()->SetField(QStringLiteral("SYS_INCLUDETITLE2INNAME"), n.withTitle ? "1" : "0");
        d->SetField(QStringLiteral("TITLE2"), QString::fromUtf8(n.title2));
        d->SetField(QStringLiteral("FIRSTNAME"), QString::fromUtf8(n.first));
        d->SetField(QStringLiteral("SECONDNAME"), QString::fromUtf8(n.second));
        d->SetField(QStringLiteral("SURNAME"), QString::fromUtf8(n.last));
        run("BUILD_NAME");
        EXPECT_EQ(local("NAME"), QString::fromUtf8(n.name));
    }

    // The age from the birth date.
    const QDate today = QDate::currentDate();
    const QString fmt = QLocale().dateFormat(QLocale::ShortFormat);
    const QDate dayAfter = today.addDays(1).addYears(-30);
    d->SetField(QStringLiteral("BTHDAT"), dayAfter.toString(fmt));
    run("CALC_AGE");
    EXPECT_EQ(local("AGE"), today.addDays(1).year() == today.year() ? "29" : "30");
    d->SetField(QStringLiteral("BTHDAT"), today.addYears(-30).toString(fmt));
    run("CALC_AGE");
    EXPECT_EQ(local("AGE"), "30");
    d->SetField(QStringLiteral("BTHDAT"), today.addYears(1).toString(fmt));
    run("CALC_AGE");
    EXPECT_EQ(local("AGE"), "30");
    d->SetField(QStringLiteral("BTHDAT"), QString());
    run("CALC_AGE");
    EXPECT_EQ(local("AGE"), "0");

    // The role's picture, unless one was chosen by hand.
    d->SetField(QStringLiteral("OWN_IMAGE"), QString());
    d->SetField(QStringLiteral("IMAGE"), QString());
    d->SetField(QStringLiteral("EVENTROLE"), QStringLiteral("11"));
    run("ROLE_UPDATE");
    EXPECT_EQ(local("IMAGE"), "2");
    d->SetField(QStringLiteral("IMAGE"), QStringLiteral("7"));
    run("IMAGESEL_UPDATE");
    EXPECT_EQ(local("OWN_IMAGE"), "1");
    d->SetField(QStringLiteral("EVENTROLE"), QStringLiteral("1"));
    run("ROLE_UPDATE");
    EXPECT_EQ(local("IMAGE"), "7");

    // Escort and escort link follow each other.
    d->SetField(QStringLiteral("ESCORT"), QStringLiteral(" G12 "));
    run("ESCORT_UPDATE");
    EXPECT_EQ(local("ESCORTLINK"), "G12:L5");
    d->SetField(QStringLiteral("ESCORT"), QStringLiteral("  "));
    run("ESCORT_UPDATE");
    EXPECT_EQ(local("ESCORTLINK"), "");
    d->SetField(QStringLiteral("ESCORTLINK"), QStringLiteral(" G7 :L3"));
    run("ESCORTLINK_UPDATE");
    EXPECT_EQ(local("ESCORT"), "G7");
    d->SetField(QStringLiteral("ESCORTLINK"), QStringLiteral("G7"));
    run("ESCORTLINK_UPDATE");
    EXPECT_EQ(local("ESCORT"), "");
}

TEST_F(GuestFormTest, RelationsAreEditedInTheShippedFormAndReachTheGuestOnApply)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    TOV_Guest* g = ev->GuestList()->GuestAt(0);
    TOV_Guest* other = ev->GuestList()->GuestAt(1);
    g->GuestData()->SetField(QStringLiteral("GUESTLINKS"), other->Key() + QStringLiteral(":L5"));
    // The strength the guest holds towards other (0 when none).
    auto strength = [g, other] {
        for (int i = 0; i < g->GuestlinkCount(); ++i)
            if (g->GetLink(i)->LinkedGuest() == other)
                return int(g->GetLink(i)->Preference());
        return 0;
    };
    ASSERT_EQ(strength(), 5);

    ASSERT_TRUE(w.SetGuest(g, false));
    auto* grid = dynamic_cast<TRelationsGrid*>(FieldWidget(w.Frame(), QStringLiteral("GUESTLINKS")));
    ASSERT_NE(grid, nullptr) << "the guest form's relations are not in the relation editor";
    EXPECT_EQ(grid->ECurrentGuest(), g);
    EXPECT_EQ(grid->Row(0)->EGuest(), other);
    EXPECT_EQ(grid->Row(0)->ERelationIndex(), 5);
    EXPECT_FALSE(grid->Row(0)->ComboBox2->isEnabled()) << "read-only";

    w.FindAction(QStringLiteral("MODIFYBUTTON"))->trigger();
    QComboBox* relation = grid->Row(0)->ComboBox2;
    ASSERT_TRUE(relation->isEnabled());
    const int h3 = relation->findData(243);
    ASSERT_GE(h3, 0);
    relation->setCurrentIndex(h3);
    emit relation->activated(h3);
    EXPECT_TRUE(w.IsModified());
    w.Frame()->ApplyData()->trigger();
    EXPECT_EQ(strength(), -3);
}

TEST_F(GuestFormTest, AGuestWithMoreRelationsThanRowsKeepsThemAllOnApply)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    TOV_Guest* g = ev->GuestList()->GuestAt(0);
    // Eleven relations; the shipped form shows eight rows.
    QStringList links;
    for (int i = 1; i <= 11; ++i)
        links << FormatLinkEntry(ev->GuestList()->GuestAt(i)->Key(), i % 2 ? 1 + i % 5 : -1 - i % 5);
    g->GuestData()->SetField(QStringLiteral("GUESTLINKS"), links.join(u'|'));
    const int count = g->GuestlinkCount();
    ASSERT_GE(count, 11);

    ASSERT_TRUE(w.SetGuest(g, true));
    auto* grid = dynamic_cast<TRelationsGrid*>(FieldWidget(w.Frame(), QStringLiteral("GUESTLINKS")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->height(), 8 * 23) << "the form's height; the rows scroll";
    EXPECT_EQ(grid->GetControlData(), links.join(u'|'));
    // The last relation changed to a liking of 2; the other ten stay.
    QComboBox* last = grid->Row(10)->ComboBox2;
    ASSERT_TRUE(last->isEnabled());
    const int l2 = last->findData(2);
    last->setCurrentIndex(l2);
    emit last->activated(l2);
    w.Frame()->ApplyData()->trigger();
    links.last() = FormatLinkEntry(ev->GuestList()->GuestAt(11)->Key(), 2);
    EXPECT_EQ(g->GuestData()->GetField(QStringLiteral("GUESTLINKS")), links.join(u'|'));
    EXPECT_EQ(g->GuestlinkCount(), count);
}

TEST_F(GuestFormTest, GuestsDroppedOnTheRelationGridAreInvitedAndRelated)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    TOV_Guest* a = ev->GuestList()->GuestAt(0);
    TOV_Guest* b = ev->GuestList()->GuestAt(3);
    TOV_Guest* c = ev->GuestList()->GuestAt(4);
    TOV_Guest* d = ev->GuestList()->GuestAt(5);
    const QString first = FormatLinkEntry(ev->GuestList()->GuestAt(1)->Key(), -2);
    a->GuestData()->SetField(QStringLiteral("GUESTLINKS"), first);
    for (TOV_Guest* g : {b, c, d})
        g->SetInvited(false);
    QMimeData foreign;
    foreign.setText(b->Key());

    ASSERT_TRUE(w.SetGuest(a, false));
    auto* grid = dynamic_cast<TRelationsGrid*>(FieldWidget(w.Frame(), QStringLiteral("GUESTLINKS")));
    ASSERT_NE(grid, nullptr);
    // Read-only: no drop, and no row can be removed.
    EXPECT_FALSE(grid->Row(0)->Button1->isEnabled());
    EXPECT_FALSE(grid->Row(0)->FGuestCombo->isEnabled());
    EXPECT_EQ(SendDragAndDrop(grid->Row(0)->FGuestCombo, *GuestDragMime({b})), std::make_pair(false, false));
    EXPECT_FALSE(b->Invited());

    w.FindAction(QStringLiteral("MODIFYBUTTON"))->trigger();
    // The edited guest itself and foreign data are refused, on any row.
    EXPECT_EQ(SendDragAndDrop(grid->Row(2)->ComboBox2, *GuestDragMime({a})), std::make_pair(false, false));
    EXPECT_EQ(SendDragAndDrop(grid->Row(2), foreign), std::make_pair(false, false));
    EXPECT_FALSE(w.IsModified());
    // Another guest goes to the first empty row with a liking of 5, invited.
    EXPECT_EQ(SendDragAndDrop(grid->Row(4)->FGuestCombo, *GuestDragMime({b})), std::make_pair(true, true));
    EXPECT_TRUE(b->Invited());
    EXPECT_EQ(grid->Row(1)->EGuest(), b);
    EXPECT_EQ(grid->Row(1)->ERelationIndex(), 5);
    // The row after the dropped guest opens for the next choice, and only it.
    EXPECT_TRUE(grid->Row(1)->Button1->isEnabled());
    EXPECT_TRUE(grid->Row(2)->FGuestCombo->isEnabled());
    EXPECT_FALSE(grid->Row(3)->FGuestCombo->isEnabled());
    // Several at once, each related.
    EXPECT_EQ(SendDragAndDrop(grid->Row(0)->ComboBox2, *GuestDragMime({c, d})), std::make_pair(true, true));
    EXPECT_TRUE(c->Invited() && d->Invited());
    EXPECT_TRUE(grid->Row(4)->FGuestCombo->isEnabled());
    EXPECT_FALSE(grid->Row(5)->FGuestCombo->isEnabled());
    const QString related = first + "|" + FormatLinkEntry(b->Key(), 5) + "|" + FormatLinkEntry(c->Key(), 5) + "|" +
        FormatLinkEntry(d->Key(), 5);
    EXPECT_EQ(local("GUESTLINKS"), related);
    EXPECT_TRUE(w.IsModified());
    w.Frame()->ApplyData()->trigger();
    EXPECT_EQ(a->GuestData()->GetField(QStringLiteral("GUESTLINKS")), related);
}

TEST_F(GuestFormTest, AGuestBeingEditedStaysWhileTheListsButtonIsDownForADrag)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    TGuestTreeviewFrame& list = makeFrame();
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    TOV_Guest* a = ev->GuestList()->GuestAt(0);
    TOV_Guest* b = ev->GuestList()->GuestAt(3);
    a->GuestData()->SetField(QStringLiteral("GUESTLINKS"), QString());
    auto rowOf = [&list](TOV_Guest* g) {
        const QModelIndex row = list.Model()->IndexOf(list.NodeOfGuest(g));
        list.Tree()->scrollTo(row);
        return list.Tree()->visualRect(row).center();
    };

    // Read-only, the window follows the list.
    list.SelectGuest(a, false, true);
    EXPECT_EQ(w.FGuest(), a);
    w.FindAction(QStringLiteral("MODIFYBUTTON"))->trigger();
    edit("SURNAME")->setText(QStringLiteral("Edited"));

    // Editing: b pressed in the list (a press that may start a drag)
    // changes nothing and asks nothing; b dropped on a's relations is
    // related.
    QTest::mousePress(list.Tree()->viewport(), Qt::LeftButton, {}, rowOf(b));
    EXPECT_EQ(list.SelectedGuest(), b);
    EXPECT_EQ(w.FGuest(), a);
    EXPECT_TRUE(w.FormEnabled());
    EXPECT_TRUE(w.IsModified());
    EXPECT_EQ(prompts.totalAsked(), 0);
    auto* grid = dynamic_cast<TRelationsGrid*>(FieldWidget(w.Frame(), QStringLiteral("GUESTLINKS")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(SendDragAndDrop(grid->Row(0)->FGuestCombo, *GuestDragMime({b})), std::make_pair(true, true));
    w.Frame()->ApplyData()->trigger();
    EXPECT_EQ(a->GuestData()->GetField(QStringLiteral("GUESTLINKS")), FormatLinkEntry(b->Key(), 5));
    EXPECT_EQ(surname(a), "Edited");
    // Applied, the guest is still being edited.
    EXPECT_TRUE(w.FormEnabled());
    EXPECT_FALSE(w.IsModified());

    // The button released without a drag, the press was a click: the
    // window shows b, read-only (nothing to ask: the edits were applied).
    QTest::mouseRelease(list.Tree()->viewport(), Qt::LeftButton, {}, rowOf(b));
    EXPECT_EQ(w.FGuest(), b);
    EXPECT_FALSE(w.FormEnabled());
    EXPECT_EQ(prompts.totalAsked(), 0);

    // The discard button shows the edited guest read-only again, its edits
    // dropped, and never reaches the guest.
    w.FindAction(QStringLiteral("MODIFYBUTTON"))->trigger();
    auto* discard = qobject_cast<QAbstractButton*>(FieldWidget(w.Frame(), QStringLiteral("CANCELBUTTON")));
    ASSERT_NE(discard, nullptr);
    ASSERT_TRUE(discard->isEnabled());
    const QString before = surname(b);
    edit("SURNAME")->setText(QStringLiteral("Dropped"));
    discard->click();
    EXPECT_FALSE(w.FormEnabled());
    EXPECT_FALSE(discard->isEnabled());
    EXPECT_TRUE(w.FindAction(QStringLiteral("MODIFYBUTTON"))->isEnabled());
    EXPECT_EQ(w.FGuest(), b);
    EXPECT_EQ(edit("SURNAME")->text(), before);
    EXPECT_EQ(surname(b), before);
    EXPECT_EQ(prompts.totalAsked(), 0);
}

namespace {

// Typing into a field as the keyboard does, after selecting what it holds.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

} // namespace

TEST_F(GuestFormTest, ApplyWritesOnlyTheUsersFieldsAndChangesMadeElsewhereShow)
{
    TEventDataset* ev = openSample();
    TGuestFormWindow& w = makeForm();
    w.show();
    TGuestTreeviewFrame& f = makeFrame();
    TOV_Guest* g = ev->GuestList()->GuestAt(4);
    g->SetInvited(true);
    g->SetGuestState(csUnconfirmed);
    auto field = [g](const char* name) { return g->GuestData()->GetField(QString::fromLatin1(name)); };

    // Read-only, the window shows a change made elsewhere at once.
    ASSERT_TRUE(w.SetGuest(g, false));
    g->GuestData()->SetField(QStringLiteral("CITY"), QStringLiteral("Bonn"));
    EXPECT_EQ(edit("CITY")->text(), "Bonn");

    // Editing: the user types a surname; meanwhile the quick entry grid
    // stores a city and the guest is cancelled. Both show where the user
    // changed nothing, and Apply leaves them as they are.
    w.ModifyGuest();
    typeInto(edit("SURNAME"), QStringLiteral("Neumann"));
    EXPECT_TRUE(w.IsModified());
    g->GuestData()->SetField(QStringLiteral("CITY"), QStringLiteral("Köln"));
    g->SetGuestState(csCancelled);
    EXPECT_EQ(edit("CITY")->text(), "Köln");
    EXPECT_EQ(edit("SURNAME")->text(), "Neumann");
    changes.clear();
    w.Frame()->ApplyData()->trigger();
    EXPECT_EQ(field("SURNAME"), "Neumann");
    EXPECT_EQ(field("CITY"), "Köln");
    EXPECT_EQ(g->GuestState(), csCancelled);
    EXPECT_TRUE(g->Invited());
    EXPECT_TRUE(heardOnly(g));

    // A field the user changed keeps the user's value over one changed
    // elsewhere meanwhile.
    typeInto(edit("CITY"), QStringLiteral("Mainz"));
    g->GuestData()->SetField(QStringLiteral("CITY"), QStringLiteral("Trier"));
    EXPECT_EQ(edit("CITY")->text(), "Mainz");
    w.Frame()->ApplyData()->trigger();
    EXPECT_EQ(field("CITY"), "Mainz");

    // The guest list's state commands release the window and show the guest
    // again, read-only, in its new state.
    ASSERT_TRUE(w.SetGuest(g, false));
    f.SelectGuest(g, false, true);
    f.SetSelectedGuestsState(csConfirmed);
    EXPECT_EQ(w.FGuest(), g);
    EXPECT_FALSE(w.FormEnabled());
    EXPECT_EQ(g->GuestState(), csConfirmed);
    EXPECT_EQ(w.Frame()->LocalFormData()->GetField(QStringLiteral("CONFIRMED")), "1");
    // With unapplied edits they ask first; Cancel changes nothing.
    w.ModifyGuest();
    typeInto(edit("SURNAME"), QStringLiteral("Pending"));
    prompts.clearRecord();
    prompts.queueMessage(ov::mrCancel);
    f.UninviteSelectedGuests();
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(g->Invited());
    EXPECT_TRUE(w.FormEnabled());
    EXPECT_EQ(edit("SURNAME")->text(), "Pending");
    // Yes stores the edits, then the state changes.
    prompts.queueMessage(ov::mrYes);
    f.UninviteSelectedGuests();
    EXPECT_FALSE(g->Invited());
    EXPECT_EQ(field("SURNAME"), "Pending");
    EXPECT_EQ(w.FGuest(), g);
    EXPECT_FALSE(w.FormEnabled());
}
