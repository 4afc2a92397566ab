// The main window's commands as a user reaches them in the program as ov
// builds it: the tool windows shown and hidden from the View menu, the
// workflow tabs, the program's printer, the ticks of the working steps, the
// tabs of forms without pages, the colours of new groups after New and
// Open, and texts in the user's language.

#include "program/shell/shellenv.h"

#include "controls/ovcontrols.h"
#include "dynforms/dynframe.h"
#include "event/eventdata.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/relationeditor.h"
#include "platform/colour.h"
#include "reports/tickets.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomgroup.h"
#include "shell/planwindow.h"
#include "shell/workflow.h"
#include "support/program/formfield.h"

#include <QDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class ProgramCommands : public ProgramTest {
protected:
    bool TabShown(QWidget* window)
    {
        const int index = Window().PageControl()->indexOf(window);
        return index >= 0 && Window().PageControl()->isTabVisible(index);
    }
    // The tool button of `window` that runs the command `name`.
    static QToolButton* ToolButton(QWidget* window, const QString& name)
    {
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->objectName() == name && b->isVisible())
                return b;
        return nullptr;
    }
    QList<ov::TColor> GroupColours()
    {
        QList<ov::TColor> colours;
        TGroupList* groups = ProgramState()->EventData()->GroupList();
        for (int i = 0; i < groups->count(); ++i)
            colours << groups->GroupAt(i)->GroupColor();
        return colours;
    }
};

const char* const kSteps[] = {"EVENT_EDITOR", "ROOM_DESIGNER", "GUEST_QUICKENTRY", "GUEST_EDITOR", "GUEST_PLACEMENT"};

// The lists' commands of the View menu hide a window where it is and show
// it again in front; each is ticked exactly while its window shows.
TEST_F(ProgramCommands, TheViewMenuShowsAndHidesTheLists)
{
    TOVMainWindow& w = OvWithSample();
    const struct {
        const char* command;
        const QString& window;
    } lists[] = {{"WINDOW_RELATIONMATRIX", ovwin::RelationMatrix},
                 {"WINDOW_GUESTLIST2", ovwin::GuestList2},
                 {"WINDOW_QUICKENTRY", ovwin::QuickEntry},
                 {"WINDOW_SEATLIST", ovwin::SeatList}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.command);
        QWidget* tool = w.ToolWindow(list.window);
        ASSERT_NE(tool, nullptr);
        QAction* entry = MenuEntry(QLatin1String(list.command));
        ASSERT_NE(entry, nullptr) << "not in the menus";
        ASSERT_TRUE(entry->isEnabled());
        ASSERT_TRUE(entry->isCheckable());
        if (!entry->isChecked()) {
            ASSERT_TRUE(ChooseMenuEntry(QLatin1String(list.command)));
            ASSERT_TRUE(MenuEntry(QLatin1String(list.command))->isChecked());
        }
        ASSERT_TRUE(w.ToolWindowShown(tool));
        const bool onTab = w.PageControl()->indexOf(tool) >= 0;

        ASSERT_TRUE(ChooseMenuEntry(QLatin1String(list.command)));
        EXPECT_FALSE(w.ToolWindowShown(tool));
        EXPECT_FALSE(MenuEntry(QLatin1String(list.command))->isChecked());
        if (onTab) {
            EXPECT_FALSE(TabShown(tool)) << "its tab goes";
        }

        ASSERT_TRUE(ChooseMenuEntry(QLatin1String(list.command)));
        EXPECT_TRUE(w.ToolWindowShown(tool));
        EXPECT_TRUE(MenuEntry(QLatin1String(list.command))->isChecked());
        EXPECT_TRUE(tool->isVisible()) << "in front";
        if (onTab) {
            EXPECT_EQ(w.PageControl()->currentWidget(), tool);
        }
    }

    // The workflow tabs show while their command is ticked.
    QAction* tabs = MenuEntry("TOGGLE_WORKFLOW");
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->isChecked());
    ASSERT_TRUE(ChooseMenuEntry("TOGGLE_WORKFLOW"));
    EXPECT_FALSE(w.WorkflowTabs()->isVisible());
    ASSERT_TRUE(ChooseMenuEntry("TOGGLE_WORKFLOW"));
    EXPECT_TRUE(w.WorkflowTabs()->isVisible());
}

// The printer set-up of the File menu shows the page set-up of the
// program's printer in the main colour; the ticket window finds the
// command.
TEST_F(ProgramCommands, ThePrinterIsSetUpFromTheFileMenu)
{
    TOVMainWindow& w = OvWithSample();
    QColor background;
    bool setup = false;
    prompts.queueDialog([&](QDialog& dialog) {
        setup = qobject_cast<QPageSetupDialog*>(&dialog) != nullptr;
        background = dialog.palette().color(QPalette::Window);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(ChooseMenuEntry("PRINT_CONFIG"));
    EXPECT_TRUE(setup);
    EXPECT_EQ(background, ov::ColorToQColor(ProgramState()->ColorMapColor()));

    ASSERT_TRUE(ChooseMenuEntry("TICKETING"));
    auto* tickets = w.findChild<TOVTicketForm*>();
    ASSERT_NE(tickets, nullptr);
    EXPECT_TRUE(tickets->DynForm()->ExternalCustomActions.contains(w.FindAction("PRINT_CONFIG")));
}

// The View menu ticks the working step the workflow tabs show, and only
// that one, also after the language changed.
TEST_F(ProgramCommands, TheViewMenuTicksTheCurrentStepOnly)
{
    OvWithSample();
    auto ticked = [this] {
        QStringList steps;
        for (const char* step : kSteps)
            if (QAction* entry = MenuEntry(QLatin1String(step)); entry && entry->isChecked())
                steps << QLatin1String(step);
        return steps;
    };
    for (const char* step : {"GUEST_EDITOR", "ROOM_DESIGNER", "GUEST_PLACEMENT", "EVENT_EDITOR"}) {
        ASSERT_TRUE(ChooseMenuEntry(QLatin1String(step))) << step;
        EXPECT_EQ(ticked(), QStringList{QLatin1String(step)});
    }
    ASSERT_TRUE(ChooseMenuEntry("GUEST_EDITOR"));
    ASSERT_TRUE(ChooseMenuEntry("LANGUAGE_DE"));
    ASSERT_EQ(CurrentLanguageCode(), QStringLiteral("DE"));
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("GUEST_EDITOR")});
}

// An event whose budget template is none has no budget form: the budget
// window has no tab (no empty page to open) until an event with a budget is
// opened.
TEST_F(ProgramCommands, AFormWithoutPagesHasNoTab)
{
    QByteArray text = ReadFile(SampleCopy());
    text.replace("<event-data>", "<event-data>\n<EVT_BUDGET>none</EVT_BUDGET>");
    TOVMainWindow& w = Ov(WriteFile(QStringLiteral("nobudget.ove"), text));
    auto* budget = dynamic_cast<TPlanFormWindow*>(w.ToolWindow(ovwin::BudgetForm));
    ASSERT_NE(budget, nullptr);
    ASSERT_FALSE(budget->HasPages());
    EXPECT_FALSE(TabShown(budget));
    EXPECT_FALSE(MenuEntry("EVENT_BUDGET")->isEnabled()) << "nothing to show";
    EXPECT_TRUE(TabShown(w.ToolWindow(ovwin::PlanForm)));

    prompts.queueFiles(QStringList{SampleCopy(QStringLiteral("withbudget.ove"))});
    ASSERT_TRUE(ChooseMenuEntry("LOADEVENT"));
    ASSERT_TRUE(budget->HasPages());
    EXPECT_TRUE(TabShown(budget));
    ASSERT_TRUE(ChooseMenuEntry("EVENT_BUDGET"));
    EXPECT_EQ(w.PageControl()->currentWidget(), budget);
}

// Groups that keep no colour in the file take the colour sequence's, which
// starts over with every new and every opened event: the same file opened
// again shows the same colours.
TEST_F(ProgramCommands, TheGroupColoursStartOverWithNewAndOpen)
{
    QString text = QString::fromUtf8(ReadFile(SampleCopy()));
    text.remove(QRegularExpression(QStringLiteral(R"( group(entry)?color="[^"]*")")));
    const QString file = WriteFile(QStringLiteral("nocolours.ove"), text.toUtf8());
    Ov(file);
    const QList<ov::TColor> first = GroupColours();
    ASSERT_GE(first.size(), 2);
    ASSERT_NE(first[0], first[1]);

    ASSERT_TRUE(ChooseMenuEntry("NEWEVENT"));
    EXPECT_EQ(TOV_GuestGroup::ColorCounter(), ProgramState()->EventData()->GroupList()->count())
        << "a new group takes the first colour after the new event's";
    prompts.queueFiles(QStringList{file});
    ASSERT_TRUE(ChooseMenuEntry("LOADEVENT"));
    EXPECT_EQ(GroupColours(), first);
    prompts.queueFiles(QStringList{file});
    ASSERT_TRUE(ChooseMenuEntry("LOADEVENT"));
    EXPECT_EQ(GroupColours(), first);
}

// In the German program: the question of Remove room has German buttons,
// and a new person of the guest list is a "NeuerGast".
TEST_F(ProgramCommands, GermanTextsOfRoomsAndNewGuests)
{
    UseLanguage(QStringLiteral("DE"));
    TOVMainWindow& w = OvWithSample();
    const QString room = ProgramState()->EventData()->RoomList()->RoomNameAt(0);
    prompts.queueMessage(ov::mrNo);
    ASSERT_TRUE(ChooseSubMenuEntry("REMOVEROOM_SEL", room));
    ASSERT_FALSE(prompts.messages().isEmpty());
    const ov::MessageRequest& ask = prompts.messages().last();
    EXPECT_EQ(ask.buttons, unsigned(ov::mbYes | ov::mbNo));
    ASSERT_GE(ask.buttonCaptions.size(), 2);
    EXPECT_EQ(ask.buttonCaptions[0], QStringLiteral("&Ja"));
    EXPECT_EQ(ask.buttonCaptions[1], QStringLiteral("&Nein"));
    EXPECT_EQ(ask.defaultButton, 1);
    EXPECT_EQ(ProgramState()->EventData()->RoomList()->RoomNameAt(0), room) << "No keeps the room";

    ASSERT_TRUE(ChooseMenuEntry("GUEST_EDITOR"));
    QWidget* list = w.ToolWindow(ovwin::GuestList);
    QToolButton* add = ToolButton(list, QStringLiteral("ADDPERSON"));
    ASSERT_NE(add, nullptr);
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    const int before = guests->count();
    QTest::mouseClick(add, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(guests->count(), before + 1);
    TOV_Guest* added = guests->GuestAt(before);
    EXPECT_EQ(added->GetRawFieldValue(QStringLiteral("FIRSTNAME")), QStringLiteral("NeuerGast"));
}

// The main window's status bar in the main colour, its workflow tabs bound
// to their commands, and an event file dropped on the window opens it.
TEST_F(ProgramCommands, TheMainWindowsBarsAndDroppedFiles)
{
    TOVMainWindow& w = OvWithSample();
    auto* status = qobject_cast<TOVColoredStatusBar*>(w.statusBar());
    ASSERT_NE(status, nullptr);
    const QColor main = ov::ColorToQColor(ProgramState()->ColorMapColor());
    EXPECT_EQ(status->grab().toImage().pixelColor(2, status->height() / 2), main);
    auto* steps = qobject_cast<TActionTabControl*>(w.WorkflowTabs());
    ASSERT_NE(steps, nullptr);
    for (int i = 0; i < steps->count(); ++i)
        EXPECT_EQ(steps->TabAction(i), w.FindAction(QLatin1String(kSteps[i])));

    const QString other = SampleCopy(QStringLiteral("dropped.ove"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(other)});
    const QPoint at = w.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    QApplication::processEvents();
    EXPECT_EQ(Doc().ELoadedEventFileName(), QFileInfo(other).absoluteFilePath());
}

// A guest shown read-only in the guest window: its relation rows are off,
// and the names of the related guests stay black, readable.
TEST_F(ProgramCommands, RelationRowsThatAreOffKeepTheirNamesReadable)
{
    OvWithSample();
    TPersonList* guests = ProgramState()->EventData()->GuestList();
    TOV_Guest* related = nullptr;
    for (int i = 0; i < guests->count() && !related; ++i)
        if (!guests->GuestAt(i)->GuestData()->GetField(QStringLiteral("GUESTLINKS")).isEmpty())
            related = guests->GuestAt(i);
    ASSERT_NE(related, nullptr);
    ASSERT_TRUE(ChooseMenuEntry("GUEST_EDITOR"));
    // Chosen in the guest list, the guest shows in the guest window.
    Window().GuestListWindow(false)->GuestTreeviewFrame()->SelectGuest(related, false, true);
    QApplication::processEvents();
    TGuestFormWindow* form = Window().GuestFormWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->FGuest(), related);
    ASSERT_FALSE(form->FormEnabled());
    ASSERT_TRUE(form->Frame()->ShowPage(QStringLiteral("RELATIONS")));
    auto* grid = dynamic_cast<TRelationsGrid*>(FieldWidget(form->Frame(), QStringLiteral("GUESTLINKS")));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->RowCount(), 0);
    TRelationsFrame* row = grid->Row(0);
    ASSERT_NE(row->EGuest(), nullptr);
    EXPECT_FALSE(row->FGuestCombo->isEnabled());
    EXPECT_EQ(row->FGuestCombo->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(row->FGuestCombo->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
}

} // namespace
