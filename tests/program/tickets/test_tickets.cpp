// Tickets at the entrance, in the real main window with the sample event: the
// user enters ticketing mode, searches a guest by typing, ticks guests in the
// ticket selection tree with the mouse and the space key, and prints their
// tickets (to a PDF file, and through the CUPS PDF queue when there is one);
// the ticket log lists every job.

#include "foundation/programstate.h"
#include "program/shell/shellenv.h"
#include "support/program/cupsqueue.h"

#include "dynforms/dynframe.h"
#include "dynforms/formfield.h"
#include "event/personlist.h"
#include "event/reportlist.h"
#include "foundation/settingsfiles.h"
#include "guestui/guestform.h"
#include "guestui/modalguestform.h"
#include "guestui/ticketseltree.h"
#include "reports/ovlayoutdll.h"
#include "reports/reportdocument.h"
#include "reports/tickets.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "roomview/roomprint.h"
#include "shell/actionregistry.h"
#include "shell/windows_cards.h"
#include "shell/windows_guestui.h"
#include "shell/windows_tickets.h"
#include "support/program/formfield.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

QString Tool(const char* tool, const QStringList& args)
{
    QProcess p;
    p.start(QString::fromLatin1(tool), args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Mean absolute grey difference of two pictures of the same size.
double Difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(int(x.constScanLine(r)[c]) - int(y.constScanLine(r)[c]));
    return sum / (double(x.width()) * x.height());
}

QImage Blank(QSize size)
{
    QImage white(size, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    return white;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The view's own style options of an item (to find its check box).
struct OptionProbe : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

class TicketTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterCardWindows();
        RegisterTicketWindows();
        OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
        // Silent prints go to the program's current printer: a PDF file here.
        QPrinter& printer = CurrentRoomPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(docsDir.filePath(QStringLiteral("tickets.pdf")));
    }
    void TearDown() override
    {
        CurrentRoomPrinter().setOutputFileName(QString());
        CurrentRoomPrinter().setOutputFormat(QPrinter::NativeFormat);
        ShellTest::TearDown();
    }

    // The sample event in ticketing mode.
    void EnterTicketing()
    {
        TOVMainWindow& w = Window();
        w.resize(1100, 760);
        w.show();
        w.FormShow(SampleCopy());
        QAction* ticketing = w.FindAction(QStringLiteral("TICKETING"));
        ASSERT_TRUE(ticketing);
        ticketing->trigger();
        auto* windows = dynamic_cast<TTicketWindows*>(w.ToolWindow(QStringLiteral("TICKETWINDOWS")));
        ASSERT_TRUE(windows && windows->InTicketingMode());
        form = windows->TicketForm();
        ASSERT_TRUE(form && form->isVisible());
        tree = form->TicketTree();
        ASSERT_TRUE(tree);
        QApplication::processEvents();
    }

    TOV_Guest* GuestNamed(const QString& name)
    {
        TPersonList* list = ProgramState()->EventData()->GuestList();
        for (int i = 0; i < list->count(); ++i)
            if (list->GuestAt(i)->GetFieldValue(QStringLiteral("NAME")) == name)
                return list->GuestAt(i);
        return nullptr;
    }
    // A guest with an escort and a group of at least three, another member
    // of that group, and the escort.
    bool FamilyOfThree(TOV_Guest*& a, TOV_Guest*& escort, TOV_Guest*& member)
    {
        TPersonList* list = ProgramState()->EventData()->GuestList();
        for (int i = 0; i < list->count(); ++i) {
            a = list->GuestAt(i);
            escort = a->Escort();
            TOV_GuestGroup* group = a->Group();
            if (!escort || !group || group->GuestCount() < 3)
                continue;
            for (int k = 0; k < group->GuestCount(); ++k) {
                member = group->MemberAt(k);
                if (member != a && member != escort && member->Escort() != a)
                    return true;
            }
        }
        return false;
    }

    QLineEdit* Edit(const char* field)
    {
        TFormField* f = form->DynForm()->GetField(QLatin1String(field));
        QWidget* w = f ? f->GetWinControl() : nullptr;
        auto* edit = qobject_cast<QLineEdit*>(w);
        return edit ? edit : (w ? w->findChild<QLineEdit*>() : nullptr);
    }
    void Search(const QString& name)
    {
        QLineEdit* edit = Edit("NAME");
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, name);
        QApplication::processEvents();
    }
    QRect CheckBox(TTreeNode* node)
    {
        QTreeView* view = tree->Tree();
        const QModelIndex index = tree->Model()->IndexOf(node);
        view->scrollTo(index);
        QStyleOptionViewItem opt;
        opt.initFrom(view->viewport());
        opt.rect = view->visualRect(index);
        opt.widget = view;
        OptionProbe probe;
        probe.initStyleOption(&opt, index);
        return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
    }
    void ClickBox(TOV_Guest* guest) { ClickNodeBox(tree->NodeOfGuest(guest)); }
    void ClickNodeBox(TTreeNode* node)
    {
        ASSERT_TRUE(node);
        const QRect box = CheckBox(node);
        ASSERT_TRUE(box.isValid());
        QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, box.center());
    }
    void ClickButton(const char* field)
    {
        TFormField* f = form->DynForm()->GetField(QLatin1String(field));
        auto* button = f ? qobject_cast<QPushButton*>(f->GetWinControl()) : nullptr;
        ASSERT_TRUE(button) << field;
        // The buttons follow the ticks when the window next goes idle.
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 10000)) << field;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool Asked(const QString& text) const
    {
        for (const ov::MessageRequest& m : prompts.messages())
            if (m.text.contains(text))
                return true;
        return false;
    }
    void SavePicture(const QString& name)
    {
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        Window().grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name + QStringLiteral(".png"), "PNG");
    }

    TOVTicketForm* form = nullptr;
    TTicketSelFrame* tree = nullptr;
};

// The names, ticket numbers and print counts can be read: their columns are
// as wide as every row shown needs and their captions, also after the
// language changes.
TEST_F(TicketTest, TheNameAndNumberColumnsFitWhatTheyShow)
{
    EnterTicketing();
    const auto check = [&](const char* language) {
        SCOPED_TRACE(language);
        // Another language builds the form, and its tree, anew.
        tree = form->TicketTree();
        ASSERT_TRUE(tree);
        QTreeView* view = tree->Tree();
        QHeaderView* header = view->header();
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "caption of column " << c;
        TPersonList* list = ProgramState()->EventData()->GuestList();
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QModelIndex index = tree->Model()->IndexOf(tree->NodeOfGuest(list->GuestAt(i)));
            // The guest's row below its group: two steps of indentation.
            widest = std::max(widest, view->sizeHintForIndex(index).width() + 2 * view->indentation());
        }
        EXPECT_GE(header->sectionSize(0), widest);
    };
    check("EN");
    SwitchLanguage(QStringLiteral("DE"));
    ProgramState()->SystemData()->SetField(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));
    Window().ApplyLanguage();
    QApplication::processEvents();
    check("DE");
}

TEST_F(TicketTest, TypingANameShowsTheGuestItsEscortAndItsGroup)
{
    EnterTicketing();
    // Before any search every guest shows.
    TPersonList* list = ProgramState()->EventData()->GuestList();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(tree->NodeShown(tree->NodeOfGuest(list->GuestAt(i))));
    TOV_Guest *a = nullptr, *escort = nullptr, *member = nullptr;
    ASSERT_TRUE(FamilyOfThree(a, escort, member));
    const QString name = a->GetFieldValue(QStringLiteral("NAME"));
    Search(name);
    EXPECT_EQ(tree->ESelString(), QStringLiteral("|") + name);
    EXPECT_EQ(tree->MatchKind(a), TTicketSelFrame::mkDirect);
    EXPECT_EQ(tree->MatchKind(escort), TTicketSelFrame::mkEscort);
    EXPECT_EQ(tree->MatchKind(member), TTicketSelFrame::mkGroupMember);
    // Bold, italic, regular.
    const QFont fa = tree->Model()->IndexOf(tree->NodeOfGuest(a)).data(Qt::FontRole).value<QFont>();
    const QFont fe = tree->Model()->IndexOf(tree->NodeOfGuest(escort)).data(Qt::FontRole).value<QFont>();
    EXPECT_TRUE(fa.bold());
    EXPECT_TRUE(fe.italic());
    // Everybody else is hidden, and groups without a shown member.
    int shown = 0;
    for (int i = 0; i < list->count(); ++i) {
        TOV_Guest* g = list->GuestAt(i);
        const bool related = tree->MatchKind(g) != TTicketSelFrame::mkNone;
        EXPECT_EQ(tree->NodeShown(tree->NodeOfGuest(g)), related) << g->GetFieldValue("NAME").toStdString();
        shown += related ? 1 : 0;
    }
    EXPECT_LT(shown, list->count());
    // The match comes first in its group.
    TTreeNode* an = tree->NodeOfGuest(a);
    EXPECT_LT(an->row, tree->NodeOfGuest(member)->row);
    SavePicture(QStringLiteral("ticket_window_EN"));

    // The same search again selects once; an empty search shows all again.
    Search(QString());
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(tree->NodeShown(tree->NodeOfGuest(list->GuestAt(i))));
    SwitchLanguage(QStringLiteral("DE"));
    ProgramState()->SystemData()->SetField(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));
    Window().ApplyLanguage();
    QApplication::processEvents();
    SavePicture(QStringLiteral("ticket_window_DE"));
}

TEST_F(TicketTest, TicksByMouseAndSpaceSelectTicketsWithEscortsAndGroups)
{
    EnterTicketing();
    TOV_Guest *a = nullptr, *escort = nullptr, *member = nullptr;
    ASSERT_TRUE(FamilyOfThree(a, escort, member));
    Search(a->GetFieldValue(QStringLiteral("NAME")));

    // Ticking the match ticks its escort along.
    ClickBox(a);
    EXPECT_TRUE(a->IsSelectedForPrinting());
    EXPECT_TRUE(escort->IsSelectedForPrinting());
    EXPECT_FALSE(member->IsSelectedForPrinting());
    EXPECT_EQ(tree->TicketSelCount(), 2);
    EXPECT_EQ(tree->StatusBar1->text(), QStringLiteral("2 tickets selected for printing."));
    // The space key ticks the current row.
    tree->SelectNode(tree->NodeOfGuest(member));
    tree->Tree()->setFocus();
    QTest::keyClick(tree->Tree(), Qt::Key_Space);
    EXPECT_TRUE(member->IsSelectedForPrinting());

    // The group's box: all its shown members ticked unticks them all, else
    // ticks them all.
    TTreeNode* group = tree->NodeOfGuest(member)->parent;
    ASSERT_TRUE(group && group->Group());
    const Qt::CheckState before = tree->NodeCheckState(group);
    ClickNodeBox(group);
    const bool allTicked = before == Qt::Checked;
    for (const auto& child : group->children) {
        if (!child->hidden) {
            EXPECT_EQ(child->Guest()->IsSelectedForPrinting(), !allTicked);
        }
    }
    ClickNodeBox(group);
    EXPECT_EQ(tree->NodeCheckState(group), allTicked ? Qt::Checked : Qt::Unchecked);

    // A printed ticket is ticked again only when the user says yes.
    for (const auto& child : group->children)
        child->Guest()->SelectForPrinting(false);
    a->TicketPrinted();
    prompts.queueMessage(ov::mrNo);
    ClickBox(a);
    EXPECT_FALSE(a->IsSelectedForPrinting());
    EXPECT_TRUE(Asked(QStringLiteral("has been printed already")));
    prompts.queueMessage(ov::mrYes);
    ClickBox(a);
    EXPECT_TRUE(a->IsSelectedForPrinting());
}

// The buttons that act on ticked tickets wait for one; the window's
// commands are found by name in any case, as the main window's are.
TEST_F(TicketTest, TheTicketCommandsWaitForATickAndAreFoundInAnyCase)
{
    EnterTicketing();
    for (const char* name : {"print_ticketsel", "Prompt_TicketComment", "prompt_ticketinfo", "checkSelected",
                             "find_guest", "select_all_unprinted"}) {
        QAction* a = form->Action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a, form->Action(QString::fromLatin1(name).toUpper())) << name;
    }
    EXPECT_EQ(form->Action(QStringLiteral("NO_SUCH_COMMAND")), nullptr);

    TPersonList* list = ProgramState()->EventData()->GuestList();
    for (int i = 0; i < list->count(); ++i)
        list->GuestAt(i)->SelectForPrinting(false);
    auto buttonOn = [this](const char* field) {
        TFormField* f = form->DynForm()->GetField(QLatin1String(field));
        QWidget* button = f ? f->GetWinControl() : nullptr;
        return button && button->isEnabled();
    };
    const char* const waiting[] = {"PRINT_TICKETSEL", "PROMPT_TICKETCOMMENT", "PROMPT_TICKETINFO"};
    for (const char* field : waiting)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !buttonOn(field); }, 5000)) << field << " is on without a tick";
    EXPECT_TRUE(buttonOn("FIND_GUEST"));
    EXPECT_TRUE(buttonOn("SELECT_ALL_UNPRINTED"));

    TOV_Guest* guest = list->GuestAt(0);
    Search(guest->GetFieldValue(QStringLiteral("NAME")));
    ClickBox(guest);
    ASSERT_TRUE(guest->IsSelectedForPrinting());
    for (const char* field : waiting)
        EXPECT_TRUE(QTest::qWaitFor([&] { return buttonOn(field); }, 5000)) << field << " stays off after a tick";
}

TEST_F(TicketTest, TickedGuestsPrintAsCardsAndTheLogListsThem)
{
    EnterTicketing();
    TOV_Guest *a = nullptr, *escort = nullptr, *member = nullptr;
    ASSERT_TRUE(FamilyOfThree(a, escort, member));
    escort->GuestData()->SetField(QStringLiteral("PERINF"), QStringLiteral("Wheelchair"));
    a->GuestData()->SetField(QStringLiteral("TICKET_COMMENT"), QStringLiteral("VIP "));
    Search(a->GetFieldValue(QStringLiteral("NAME")));
    ClickBox(a);
    ASSERT_EQ(tree->TicketSelCount(), 2);

    // No card layout yet: the settings come first.
    prompts.queueForm(true, {{"RPT_CARDLAYOUT_SEL", "Name badge"}});
    prompts.queueMessage(ov::mrOk);                             // print 2 tickets?
    prompts.queueForm(true, {{"QUERYRESULT", "late arrival"}}); // the comment
    prompts.queueMessage(ov::mrOk);                             // the note
    const QString log = TicketLogFileName(Window().State(), QStringLiteral("TICKETING"));
    EXPECT_TRUE(log.endsWith(QStringLiteral("/logs/TICKETING_wedding.log"))) << log.toStdString();
    ClickButton("PRINT_TICKETSEL");

    ASSERT_GE(prompts.formPrompts().size(), 2);
    EXPECT_EQ(prompts.formPrompts()[0].formId, QStringLiteral("TCK_CONFIG"));
    EXPECT_EQ(prompts.formPrompts()[1].formId, QStringLiteral("TICKET_COMMENT"));
    EXPECT_TRUE(Asked(QStringLiteral("Print 2 tickets")));
    EXPECT_TRUE(Asked(QStringLiteral("Wheelchair")));
    for (TOV_Guest* g : {a, escort}) {
        EXPECT_TRUE(g->TicketHasBeenPrinted());
        EXPECT_FALSE(g->IsSelectedForPrinting());
        EXPECT_EQ(g->TicketPrintCount(), 1);
        EXPECT_GT(g->TicketNumber(), 0);
    }
    EXPECT_EQ(a->GuestData()->GetField(QStringLiteral("TICKET_COMMENT")), QStringLiteral("VIP\nlate arrival"));
    EXPECT_EQ(tree->TicketSelCount(), 0);
    EXPECT_EQ(
        UserSettingsFile()->ReadString(QStringLiteral("Ticketing Settings"), QStringLiteral("TicketCardLayout"), {}),
        QStringLiteral("Name badge"));

    const QString text = Tool("pdftotext", {docsDir.filePath(QStringLiteral("tickets.pdf")), "-"});
    EXPECT_TRUE(text.contains(a->GetFieldValue(QStringLiteral("FIRSTNAME")))) << text.toStdString();
    EXPECT_TRUE(text.contains(escort->GetFieldValue(QStringLiteral("FIRSTNAME")))) << text.toStdString();
    EXPECT_FALSE(text.contains(member->GetFieldValue(QStringLiteral("FIRSTNAME")) + QLatin1Char('\n')) &&
                 member->GetFieldValue(QStringLiteral("FIRSTNAME")) != a->GetFieldValue(QStringLiteral("FIRSTNAME")) &&
                 member->GetFieldValue(QStringLiteral("FIRSTNAME")) !=
                     escort->GetFieldValue(QStringLiteral("FIRSTNAME")));

    const QString lines = ReadText(log);
    EXPECT_TRUE(lines.contains(QStringLiteral(" - Ticket Print Job started (2 Tickets)"))) << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("was sent to printer")), 2) << lines.toStdString();
    EXPECT_TRUE(lines.contains(a->GetFieldValue(QStringLiteral("TICKET_ID"))));
    EXPECT_TRUE(lines.contains(QStringLiteral("Ticket Print Job finished. 2 tickets have been printed.")));
    EXPECT_TRUE(Doc().Modified());

    // Printed again: the number stays, the count grows.
    const int number = a->TicketNumber();
    prompts.queueMessage(ov::mrYes); // print it again?
    ClickBox(a);
    EXPECT_FALSE(escort->IsSelectedForPrinting()); // a printed escort is not ticked along
    prompts.queueMessage(ov::mrOk);
    prompts.queueForm(false); // no comment
    ClickButton("PRINT_TICKETSEL");
    EXPECT_EQ(a->TicketNumber(), number);
    EXPECT_EQ(a->TicketPrintCount(), 2);
}

// What the print run must not do: print after a cancelled settings dialog,
// mark guests printed that the printer did not take, lose a log line
// silently, or skip the comment prompt by default.
TEST_F(TicketTest, PrintRunFailuresAreNotPassedOffAsPrinted)
{
    EnterTicketing();
    TOV_Guest *a = nullptr, *escort = nullptr, *member = nullptr;
    ASSERT_TRUE(FamilyOfThree(a, escort, member));
    const QString log = TicketLogFileName(Window().State(), QStringLiteral("TICKETING"));
    tree->SetAutoSelectEscort(false);
    Search(a->GetFieldValue(QStringLiteral("NAME")));
    ClickBox(a);

    // The card-layout settings cancelled: nothing printed or logged.
    prompts.queueForm(false);
    ClickButton("PRINT_TICKETSEL");
    ASSERT_EQ(prompts.formPrompts().size(), 1);
    EXPECT_EQ(prompts.formPrompts()[0].formId, QStringLiteral("TCK_CONFIG"));
    EXPECT_EQ(prompts.messages().size(), 0);
    EXPECT_TRUE(a->IsSelectedForPrinting());
    EXPECT_FALSE(a->TicketHasBeenPrinted());
    EXPECT_FALSE(QFile::exists(log));

    // The printer does not take the job: said, logged as cancelled, and the
    // ticket stays unprinted and ticked.
    form->ReportData()->SetField(QStringLiteral("RPT_CARDLAYOUT_SEL"), QStringLiteral("Name badge"));
    form->ReportData()->SetField(QStringLiteral("TCK_SHOWCOMMENTPROMPT"), QString()); // the default: asked
    CurrentRoomPrinter().setOutputFileName(docsDir.filePath(QStringLiteral("missing/folder/tickets.pdf")));
    prompts.clearRecord();
    prompts.queueMessage(ov::mrOk);
    prompts.queueForm(false);
    ClickButton("PRINT_TICKETSEL");
    ASSERT_EQ(prompts.formPrompts().size(), 1);
    EXPECT_EQ(prompts.formPrompts()[0].formId, QStringLiteral("TICKET_COMMENT"));
    EXPECT_TRUE(Asked(QStringLiteral("The tickets were not printed")));
    EXPECT_FALSE(a->TicketHasBeenPrinted());
    EXPECT_EQ(a->TicketPrintCount(), 0);
    EXPECT_TRUE(a->IsSelectedForPrinting());
    EXPECT_TRUE(ReadText(log).contains(QStringLiteral("Ticket Print Job cancelled. 0 tickets have been printed.")));

    // The log cannot be written: the tickets print, and the user is told once.
    QFile::remove(log);
    ASSERT_TRUE(QDir().mkpath(log)); // a folder where the file should be
    CurrentRoomPrinter().setOutputFileName(docsDir.filePath(QStringLiteral("tickets.pdf")));
    form->ReportData()->SetField(QStringLiteral("TCK_SHOWCOMMENTPROMPT"), QStringLiteral("0"));
    prompts.clearRecord();
    prompts.queueMessage(ov::mrOk);
    ClickButton("PRINT_TICKETSEL");
    EXPECT_TRUE(a->TicketHasBeenPrinted());
    int told = 0;
    for (const ov::MessageRequest& m : prompts.messages())
        told += m.text.contains(QStringLiteral("cannot be written")) ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(AppendLogLine(Window().State(), QStringLiteral("TICKETING"), QStringLiteral("x")));
}

TEST_F(TicketTest, OneJobPerTicketStopsAtACancelledPrintDialog)
{
    EnterTicketing();
    TOV_Guest *a = nullptr, *escort = nullptr, *member = nullptr;
    ASSERT_TRUE(FamilyOfThree(a, escort, member));
    TGenericDataSet* data = form->ReportData();
    data->SetField(QStringLiteral("RPT_CARDLAYOUT_SEL"), QStringLiteral("Name badge"));
    data->SetField(QStringLiteral("TCK_MULTIPLE_PRINTJOBS"), QStringLiteral("1"));
    data->SetField(QStringLiteral("TCK_SHOWPRINTDIALOG"), QStringLiteral("1"));
    escort->GuestData()->SetField(QStringLiteral("PERINF"), QStringLiteral("Wheelchair"));
    Search(a->GetFieldValue(QStringLiteral("NAME")));
    ClickBox(a);
    prompts.queueMessage(ov::mrOk);
    prompts.queuePrint(false);
    ClickButton("PRINT_TICKETSEL");
    EXPECT_EQ(prompts.printDialogs().size(), 1);
    EXPECT_TRUE(prompts.formPrompts().isEmpty()); // no comment, no notes in this mode
    EXPECT_FALSE(Asked(QStringLiteral("Wheelchair")));
    EXPECT_FALSE(a->TicketHasBeenPrinted());
    EXPECT_TRUE(ReadText(TicketLogFileName(Window().State(), QStringLiteral("TICKETING")))
                    .contains(QStringLiteral("Ticket Print Job cancelled. 0 tickets have been printed.")));

    // Confirmed: the dialog once, then every ticket in a job of its own.
    prompts.clearRecord();
    prompts.queueMessage(ov::mrOk);
    prompts.queuePrint(true);
    ClickButton("PRINT_TICKETSEL");
    EXPECT_EQ(prompts.printDialogs().size(), 1);
    EXPECT_TRUE(a->TicketHasBeenPrinted());
    EXPECT_TRUE(escort->TicketHasBeenPrinted());
    EXPECT_NE(a->TicketNumber(), escort->TicketNumber());
}

TEST_F(TicketTest, TicketsPrintThroughTheCupsQueue)
{
    OV_CUPS_QUEUE_OR_SKIP(cups);
    EnterTicketing();
    QPrinter& printer = CurrentRoomPrinter();
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(cups.name);
    TOV_Guest *a = nullptr, *escort = nullptr, *member = nullptr;
    ASSERT_TRUE(FamilyOfThree(a, escort, member));
    form->ReportData()->SetField(QStringLiteral("RPT_CARDLAYOUT_SEL"), QStringLiteral("Name badge"));
    form->ReportData()->SetField(QStringLiteral("TCK_SHOWCOMMENTPROMPT"), QStringLiteral("0"));
    Search(a->GetFieldValue(QStringLiteral("NAME")));
    ClickBox(a);
    cups.Mark();
    prompts.queueMessage(ov::mrOk);
    ClickButton("PRINT_TICKETSEL");
    EXPECT_TRUE(a->TicketHasBeenPrinted());
    const QString written = cups.WaitForNewPdf();
    ASSERT_FALSE(written.isEmpty()) << cups.NoPdfMessage();
    EXPECT_EQ(CupsPdfQueue::WaitForPages(written, 1), 1);
    // cups-pdf distils the job again and its fonts lose their text mapping,
    // so the sheet is read back as a picture: it is the sheet of the same
    // tickets written straight to PDF, whose text names the two guests.
    const QString direct = docsDir.filePath(QStringLiteral("direct.pdf"));
    TOV_Document document(&Window().State(), form->TicketReport(), form->TicketReport()->TemplateName());
    ASSERT_TRUE(document.OutputToPDF(direct));
    const QString text = Tool("pdftotext", {direct, "-"});
    EXPECT_TRUE(text.contains(a->GetFieldValue(QStringLiteral("FIRSTNAME")))) << text.toStdString();
    EXPECT_TRUE(text.contains(escort->GetFieldValue(QStringLiteral("FIRSTNAME")))) << text.toStdString();
    Tool("pdftoppm", {"-r", "30", "-png", "-singlefile", written, docsDir.filePath(QStringLiteral("printed"))});
    Tool("pdftoppm", {"-r", "30", "-png", "-singlefile", direct, docsDir.filePath(QStringLiteral("direct"))});
    const QImage printed(docsDir.filePath(QStringLiteral("printed.png")));
    const QImage wanted(docsDir.filePath(QStringLiteral("direct.png")));
    ASSERT_FALSE(printed.isNull());
    ASSERT_FALSE(wanted.isNull());
    EXPECT_LT(Difference(printed.scaled(wanted.size()), wanted), 6.0);
    EXPECT_GT(Difference(printed.scaled(wanted.size()), Blank(wanted.size())), 0.5); // not an empty sheet
    const QString lines = ReadText(TicketLogFileName(Window().State(), QStringLiteral("TICKETING")));
    EXPECT_TRUE(lines.contains(QStringLiteral("was sent to printer ") + cups.name)) << lines.toStdString();
    QFile::remove(written);
}

TEST_F(TicketTest, LeavingTicketingBringsTheMainAreaBack)
{
    EnterTicketing();
    auto* pages = Window().centralWidget()->findChild<QWidget*>(QStringLiteral("PageControl1"));
    ASSERT_TRUE(pages);
    EXPECT_FALSE(pages->isVisible());
    Window().FindAction(QStringLiteral("TICKETING_EXIT_ACTION"))->trigger();
    EXPECT_TRUE(pages->isVisible());
    EXPECT_FALSE(form->isVisible());
}

} // namespace

namespace {

TEST_F(TicketTest, ANewEventLogsUnderTheNewEventsName)
{
    Window().show();
    Window().FormShow(QString());
    const QString log = TicketLogFileName(Window().State(), QStringLiteral("TICKETING"));
    EXPECT_TRUE(log.endsWith(QStringLiteral("/logs/TICKETING_NewEvent.log"))) << log.toStdString();
    EXPECT_TRUE(TicketLogFileName(Window().State(), QString()).isEmpty());
    EXPECT_TRUE(AppendLogLine(Window().State(), QStringLiteral("TICKETING"), QStringLiteral("first")));
    EXPECT_TRUE(AppendLogLine(Window().State(), QStringLiteral("TICKETING"), QStringLiteral("second")));
    const QStringList lines = ReadText(log).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - first")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - second")));
}

// The tree's tool bar picks a guest filter from its filter menu: guests the
// filter does not take are hidden beside the search; the context menu opens
// the clicked guest in the modal guest form.
TEST_F(TicketTest, FilterMenuHidesGuestsAndModifyGuestOpensTheGuestForm)
{
    EnterTicketing();
    TPersonList* list = ProgramState()->EventData()->GuestList();
    // The filter button of the tool bar and the menu it drops down.
    QMenu* filterMenu = nullptr;
    for (QToolButton* b : tree->FToolBar->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("PERSONLIST_SHOWFILTER"))
            filterMenu = b->menu() ? b->menu() : b->defaultAction()->menu();
    ASSERT_TRUE(filterMenu);
    auto pick = [&](const char* id) {
        for (QAction* a : filterMenu->actions())
            if (a->objectName() == QLatin1String(id)) {
                emit filterMenu->aboutToShow();
                a->trigger();
                QApplication::processEvents();
                return true;
            }
        return false;
    };
    auto shown = [&](TOV_Guest* g) { return tree->NodeShown(tree->NodeOfGuest(g)); };

    ASSERT_TRUE(pick("PERSONLIST_FILTER_SEATED"));
    ASSERT_TRUE(tree->CurrentFilter());
    int seated = 0, unseated = 0;
    for (int i = 0; i < list->count(); ++i) {
        TOV_Guest* g = list->GuestAt(i);
        EXPECT_EQ(shown(g), g->IsSeated()) << g->GuestName().toStdString();
        (g->IsSeated() ? seated : unseated)++;
    }
    EXPECT_GT(seated, 0);
    EXPECT_GT(unseated, 0);
    EXPECT_TRUE(tree->Action(QStringLiteral("PERSONLIST_FILTER_SEATED"))->isChecked());
    EXPECT_NE(tree->Action(QStringLiteral("PERSONLIST_SHOWFILTER"))->text(), QStringLiteral("FILTER_NONE"));
    SavePicture(QStringLiteral("tickets_filtered"));

    // The search still narrows the filtered guests: an unseated match stays hidden.
    TOV_Guest* unseatedGuest = nullptr;
    for (int i = 0; i < list->count() && !unseatedGuest; ++i)
        if (!list->GuestAt(i)->IsSeated())
            unseatedGuest = list->GuestAt(i);
    ASSERT_TRUE(unseatedGuest);
    Search(unseatedGuest->GetFieldValue(QStringLiteral("NAME")));
    EXPECT_EQ(tree->MatchKind(unseatedGuest), TTicketSelFrame::mkDirect);
    EXPECT_FALSE(shown(unseatedGuest));
    // Every guest again: the match shows.
    ASSERT_TRUE(pick("PERSONLIST_FILTER_ALL"));
    EXPECT_TRUE(shown(unseatedGuest));

    // A click on the guest's row, then "modify guest" from the context menu.
    QTreeView* view = tree->Tree();
    const QModelIndex index = tree->Model()->IndexOf(tree->NodeOfGuest(unseatedGuest));
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    EXPECT_EQ(tree->SelectedGuest(), unseatedGuest);
    QAction* modify = nullptr;
    for (QAction* a : tree->FNodeMenu->actions())
        if (a->objectName() == QLatin1String("MODIFYGUEST"))
            modify = a;
    ASSERT_TRUE(modify);
    emit tree->FNodeMenu->aboutToShow();
    ASSERT_TRUE(QTest::qWaitFor([modify] { return modify->isEnabled(); }, 10000)) << "it follows the selection";
    prompts.queueDialog([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "ModalGuestForm1");
        auto* form = static_cast<TModalGuestForm1&>(d).Form();
        EXPECT_EQ(form->FGuest(), unseatedGuest);
        auto* first = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")));
        EXPECT_TRUE(first);
        if (first) {
            first->selectAll();
            QTest::keyClicks(first, QStringLiteral("Zacharias"));
            QTest::keyClick(first, Qt::Key_Tab);
        }
        form->Frame()->ApplyData()->trigger();
        return d.result();
    });
    modify->trigger();
    EXPECT_TRUE(unseatedGuest->GuestName().contains(QStringLiteral("Zacharias")))
        << unseatedGuest->GuestName().toStdString();

    // Nothing selected: nothing to modify.
    view->clearSelection();
    emit tree->FNodeMenu->aboutToShow();
    EXPECT_TRUE(QTest::qWaitFor([modify] { return !modify->isEnabled(); }, 10000));
}

// In ticketing mode the main window's PRINT prints the ticked tickets and
// FINDGUEST runs the ticket window's search instead of the guest list's.
TEST_F(TicketTest, MainPrintAndFindGuestFollowTicketingMode)
{
    RegisterGuestUIWindows(); // the main window's FINDGUEST
    EnterTicketing();
    TOVMainWindow& w = Window();
    QAction* print = w.FindAction(QStringLiteral("PRINT"));
    QAction* find = w.FindAction(QStringLiteral("FINDGUEST"));
    ASSERT_TRUE(print && find);
    auto updated = [&](QAction* a) {
        w.Actions().Update(a);
        return a->isEnabled();
    };
    // Nothing ticked: nothing to print.
    EXPECT_FALSE(updated(print));
    TOV_Guest *a = nullptr, *escort = nullptr, *member = nullptr;
    ASSERT_TRUE(FamilyOfThree(a, escort, member));
    Search(a->GetFieldValue(QStringLiteral("NAME")));
    ClickBox(a);
    ASSERT_GT(tree->TicketSelCount(), 0);
    EXPECT_TRUE(updated(print));

    // PRINT asks for the ticket run (settings first: no card layout yet);
    // Cancel on the question prints nothing.
    prompts.queueForm(true, {{"RPT_CARDLAYOUT_SEL", "Name badge"}});
    prompts.queueMessage(ov::mrCancel);
    print->trigger();
    QApplication::processEvents();
    ASSERT_GE(prompts.formPrompts().size(), 1);
    EXPECT_EQ(prompts.formPrompts()[0].formId, QStringLiteral("TCK_CONFIG"));
    EXPECT_TRUE(Asked(QStringLiteral("now?")));
    EXPECT_EQ(a->TicketPrintCount(), 0);
    EXPECT_TRUE(a->IsSelectedForPrinting());

    // FINDGUEST takes the search fields into the tree again.
    tree->SetESelString(QStringLiteral("|no such guest at all"));
    EXPECT_FALSE(tree->NodeShown(tree->NodeOfGuest(a)));
    EXPECT_TRUE(updated(find));
    find->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(tree->ESelString().endsWith(a->GetFieldValue(QStringLiteral("NAME"))))
        << tree->ESelString().toStdString();
    EXPECT_TRUE(tree->NodeShown(tree->NodeOfGuest(a)));

    // Back in the normal mode PRINT follows the active page again.
    w.FindAction(QStringLiteral("TICKETING_EXIT_ACTION"))->trigger();
    EXPECT_EQ(TicketingCommand(QStringLiteral("PRINT")), nullptr);
}

// Each ticketing setting starts from the value the ticket report's settings
// hold (the Default column when none), and the user's stored choice wins.
TEST_F(TicketTest, TicketingSettingsStartFromTheReportThenTheUsersChoice)
{
    EnterTicketing();
    TGenericDataSet* data = form->ReportData();
    ASSERT_TRUE(data);
    const struct {
        const char* field;
        const char* key;
        const char* reportValue; // nullptr: the report holds none
        const char* stored;      // nullptr: the user stored none
        const char* expected;
    } cases[] = {
        {"TCK_SHOWCOMMENTPROMPT", "ShowCommentPrompt", "0", nullptr, "0"},
        {"TCK_SHOWPRINTCONFIRMATION", "ShowPrintConfirmation", nullptr, nullptr, "1"},
        {"TCK_MULTIPLE_PRINTJOBS", "MultiplePrintJobs", "not a yes or no", nullptr, "0"},
        {"TCK_SHOWPRINTDIALOG", "ShowPrintDialog", "1", "0", "0"},
        {"TCK_AUTOSELECT_ESCORT", "AutoSelectEscort", "0", nullptr, "0"},
        {"CARD_PRINTERORIENT", "TicketPrintOrient", "LANDSCAPE", nullptr, "LANDSCAPE"},
        {"RPT_CARDLAYOUT_SEL", "TicketCardLayout", "Name badge", "Place card", "Place card"},
    };
    TUTF8IniFile* user = UserSettingsFile();
    ASSERT_TRUE(user);
    for (const auto& c : cases) {
        data->SetField(QLatin1String(c.field), c.reportValue ? QString::fromUtf8(c.reportValue) : QString());
        if (c.stored)
            user->WriteString(QStringLiteral("Ticketing Settings"), QLatin1String(c.key), QLatin1String(c.stored));
        else
            user->DeleteKey(QStringLiteral("Ticketing Settings"), QLatin1String(c.key));
    }
    form->LoadTicketingSettings();
    for (const auto& c : cases)
        EXPECT_EQ(data->GetField(QLatin1String(c.field)), QLatin1String(c.expected)) << c.field;
    EXPECT_FALSE(form->EAutoSelectEscort());
    EXPECT_FALSE(tree->AutoSelectEscort());
}

} // namespace
