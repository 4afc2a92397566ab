// The ticket selection tree in ov as a user reaches it: ticketing mode from
// the View menu; the ticket state pictures of its rows, its find dialog
// (Ctrl+F), and the commands that tick every unprinted ticket and reset the
// ticket data of the selected guests.

#include "programenv.h"

#include "controls/ovdialogs.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/programstate.h"
#include "guestui/basetreeframe.h"
#include "guestui/ticketseltree.h"
#include "reports/tickets.h"
#include "rooms/guest.h"
#include "shell/windows_tickets.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

class TicketTreeInProgram : public GuestProgramTest {
protected:
    // The sample in ticketing mode, entered from the View menu.
    void EnterTicketing()
    {
        TOVMainWindow& w = OvWithSample();
        ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("TICKETING")));
        auto* windows = dynamic_cast<TTicketWindows*>(w.ToolWindow(QStringLiteral("TICKETWINDOWS")));
        ASSERT_TRUE(windows && windows->InTicketingMode());
        tree = windows->TicketForm()->TicketTree();
        ASSERT_TRUE(tree && tree->isVisible());
        guests = ProgramState()->EventData()->GuestList();
    }
    QModelIndex IndexOf(TOV_Guest* g) const { return tree->Model()->IndexOf(tree->NodeOfGuest(g)); }
    int StateOf(TOV_Guest* g) const { return IndexOf(g).data(TTicketSelFrame::StateImageRole).toInt(); }
    QImage PictureOf(TOV_Guest* g) const { return IndexOf(g).data(Qt::DecorationRole).value<QPixmap>().toImage(); }
    QPoint Spot(TOV_Guest* g) const
    {
        tree->Tree()->scrollTo(IndexOf(g));
        return tree->Tree()->visualRect(IndexOf(g)).center();
    }
    void Click(TOV_Guest* g, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, mods, Spot(g));
        QApplication::processEvents();
    }
    // The guests the tree shows, in its order.
    QList<TOV_Guest*> ShownGuests() const
    {
        QList<TOV_Guest*> out;
        for (TTreeNode* n : tree->Model()->AllNodes())
            if (TOV_Guest* g = tree->SearchCandidate(n))
                out << g;
        return out;
    }
    TTicketSelFrame* tree = nullptr;
    TPersonList* guests = nullptr;
};

} // namespace

// The picture in front of a guest says whether its ticket waits to be
// printed and how often it was printed.
TEST_F(TicketTreeInProgram, RowsShowTheTicketsSelectionAndPrintCount)
{
    EnterTicketing();
    ASSERT_GE(guests->count(), 6);
    TOV_Guest* fresh = guests->GuestAt(0);
    TOV_Guest* once = guests->GuestAt(1);
    TOV_Guest* thrice = guests->GuestAt(2);
    TOV_Guest* again = guests->GuestAt(3);
    once->SetTicketNumber(1);
    once->TicketPrinted();
    thrice->SetTicketNumber(2);
    for (int i = 0; i < 3; ++i)
        thrice->TicketPrinted();
    again->SetTicketNumber(3);
    again->TicketPrinted();
    tree->Tree()->viewport()->update();

    EXPECT_EQ(StateOf(fresh), 9);
    EXPECT_EQ(StateOf(once), 10);
    EXPECT_EQ(StateOf(thrice), 11);
    // Ticked by the user: waiting to be printed (a printed one after Yes).
    tree->UserCheck(tree->NodeOfGuest(fresh), true);
    prompts.queueMessage(ov::mrYes);
    tree->UserCheck(tree->NodeOfGuest(again), true);
    EXPECT_EQ(StateOf(fresh), 12);
    EXPECT_EQ(StateOf(again), 13);
    // Four states, four pictures.
    const QList<QImage> pictures{PictureOf(fresh), PictureOf(once), PictureOf(thrice), PictureOf(again)};
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        EXPECT_FALSE(pictures[i].isNull()) << i;
        for (qsizetype k = i + 1; k < pictures.size(); ++k)
            EXPECT_NE(pictures[i], pictures[k]) << i << " " << k;
    }
    SavePicture(Window(), QStringLiteral("tickets_statepictures.png"));
}

// Ctrl+F opens the find dialog: Find Next selects the next shown guest whose
// names hold the text, with or without letter case, from the last guest to
// the first again.
TEST_F(TicketTreeInProgram, TheFindDialogFindsWithOrWithoutCase)
{
    EnterTicketing();
    // Two guests of one surname.
    const QList<TOV_Guest*> shown = ShownGuests();
    TOV_Guest* first = nullptr;
    TOV_Guest* second = nullptr;
    QString surname;
    for (qsizetype i = 0; i < shown.size() && !second; ++i)
        for (qsizetype k = i + 1; k < shown.size() && !second; ++k) {
            const QString s = shown[i]->GetFieldValue(QStringLiteral("SURNAME"));
            if (s.size() > 2 && s == shown[k]->GetFieldValue(QStringLiteral("SURNAME")) && s != s.toLower()) {
                first = shown[i];
                second = shown[k];
                surname = s;
            }
        }
    ASSERT_TRUE(second) << "two guests of one surname in the sample";
    // What Find Next should select from a guest on: the next guest in the
    // direction (wrapping) whose names hold the text.
    auto expected = [&](TOV_Guest* from, const QString& text, bool down, bool matchCase) -> TOV_Guest* {
        const qsizetype at = shown.indexOf(from);
        for (qsizetype step = 1; step <= shown.size(); ++step) {
            const qsizetype i = (at + (down ? step : -step) + shown.size() * 2) % shown.size();
            if (TBaseTreeviewFrame::GuestMatches(shown[i], text, matchCase))
                return shown[i];
        }
        return nullptr;
    };

    Click(first);
    ASSERT_EQ(tree->SelectedGuest(), first);
    tree->Tree()->setFocus();
    QTest::keyClick(tree->Tree(), Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    TOVFindDialog* dialog = tree->FindDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto* edit = dialog->findChild<QLineEdit*>();
    auto* matchCase = dialog->findChild<QCheckBox*>();
    QPushButton* findNext = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isDefault())
            findNext = b;
    ASSERT_TRUE(edit && matchCase && findNext);
    QTest::keyClicks(edit, surname);

    // Down.
    TOV_Guest* want = expected(first, surname, true, false);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(tree->SelectedGuest(), want);
    // The lower-case name with match case finds nothing: the selection
    // stays; without match case it is found.
    TOV_Guest* from = tree->SelectedGuest();
    edit->selectAll();
    QTest::keyClicks(edit, surname.toLower());
    QTest::mouseClick(matchCase, Qt::LeftButton);
    ASSERT_EQ(expected(from, surname.toLower(), true, true), nullptr);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(tree->SelectedGuest(), from);
    QTest::mouseClick(matchCase, Qt::LeftButton);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(tree->SelectedGuest(), expected(from, surname.toLower(), true, false));
}

// The Ticketing menu ticks every guest whose ticket was never printed, after
// asking; No changes nothing.
TEST_F(TicketTreeInProgram, TickingAllUnprintedAsksAndLeavesPrintedTicketsAlone)
{
    EnterTicketing();
    TOV_Guest* printed = guests->GuestAt(0);
    printed->SetTicketNumber(1);
    printed->TicketPrinted();
    TOVMainWindow& w = Window();
    w.Actions().UpdateAll();
    QAction* all = MenuCommand(w, QStringLiteral("TICKET_SELALL_UNPRINTED"));
    ASSERT_TRUE(all && all->isEnabled());

    prompts.queueMessage(ov::mrNo);
    all->trigger();
    EXPECT_EQ(tree->TicketSelCount(), 0);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().back().text.startsWith(QLatin1String("Tick every guest")));

    prompts.queueMessage(ov::mrYes);
    all->trigger();
    EXPECT_EQ(tree->TicketSelCount(), guests->count() - 1);
    EXPECT_FALSE(printed->IsSelectedForPrinting());
    for (int i = 1; i < guests->count(); ++i)
        EXPECT_EQ(tree->NodeCheckState(tree->NodeOfGuest(guests->GuestAt(i))), Qt::Checked) << i;
    EXPECT_EQ(tree->StatusBar1->text(), QStringLiteral("%1 tickets selected for printing.").arg(guests->count() - 1));
}

// The context menu's reset takes the ticket data of the selected guests,
// after asking, and says which number the next ticket gets.
TEST_F(TicketTreeInProgram, ResettingTheTicketDataOfSelectedGuestsSaysTheNextNumber)
{
    EnterTicketing();
    const QList<TOV_Guest*> shown = ShownGuests();
    ASSERT_GE(shown.size(), 3);
    TOV_Guest* a = shown[0];
    TOV_Guest* b = shown[1];
    TOV_Guest* kept = shown[2];
    int number = 0;
    for (TOV_Guest* g : {a, b, kept}) {
        g->SetTicketNumber(++number * 10);
        g->TicketPrinted();
        g->GuestData()->SetField(QStringLiteral("TICKET_COMMENT"), QStringLiteral("late"));
    }
    Click(a);
    Click(b, Qt::ControlModifier);
    ASSERT_EQ(tree->SelCount(), 2);

    // No keeps everything.
    prompts.queueMessage(ov::mrNo);
    Choose(RightClick(tree->Tree()->viewport(), Spot(b)), tree->Action(QStringLiteral("RESET_TICKETING_DATA")));
    EXPECT_EQ(a->TicketNumber(), 10);

    prompts.queueMessage(ov::mrYes);
    prompts.queueMessage(ov::mrOk);
    Choose(RightClick(tree->Tree()->viewport(), Spot(b)), tree->Action(QStringLiteral("RESET_TICKETING_DATA")));
    for (TOV_Guest* g : {a, b}) {
        EXPECT_EQ(g->TicketNumber(), 0);
        EXPECT_EQ(g->TicketPrintCount(), 0);
        EXPECT_TRUE(g->GetFieldValue(QStringLiteral("TICKET_COMMENT")).isEmpty());
        EXPECT_EQ(StateOf(g), 9);
    }
    EXPECT_EQ(kept->TicketNumber(), 30);
    EXPECT_EQ(kept->TicketPrintCount(), 1);
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_EQ(prompts.messages().back().text, "The ticket data was reset. The next ticket gets the number 31.");
}
