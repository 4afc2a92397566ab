// The event, plan and budget windows with the sample event: typed into,
// applied, saved, read back, built anew from another template, and printed
// as a report.

#include "program/shell/shellenv.h"

#include "controls/numericedit.h"
#include "dynforms/dynframe.h"
#include "dynforms/fieldkinds.h"
#include "event/reportlist.h"
#include "foundation/programstate.h"
#include "guestui/guestform.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxpainter.h"
#include "reports/pgxviewer.h"
#include "reports/reportdocument.h"
#include "reports/reportfiles.h"
#include "shell/actionregistry.h"
#include "shell/planwindow.h"
#include "shell/windows_guestui.h"
#include "shell/workflow.h"
#include "support/program/formfield.h"
#include "support/program/numberhint.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

bool Has(TGenericDataSet* data, const char* field)
{
    bool found = false;
    data->GetField(QLatin1String(field), found);
    return found;
}

} // namespace

class PlanWindows : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterPlanWindows();
    }
    TPlannerForm1* Plan() { return dynamic_cast<TPlannerForm1*>(Window().ToolWindow(ovwin::PlanForm)); }
    TBudgetForm1* Budget() { return dynamic_cast<TBudgetForm1*>(Window().ToolWindow(ovwin::BudgetForm)); }
    TEventForm1* Event() { return dynamic_cast<TEventForm1*>(Window().ToolWindow(ovwin::EventForm)); }

    static QWidget* Control(TPlanFormWindow* w, const char* id)
    {
        TFormField* f = w->Frame()->GetField(QLatin1String(id));
        EXPECT_NE(f, nullptr) << id;
        return f ? f->GetWinControl() : nullptr;
    }
    static QString Shown(TPlanFormWindow* w, const char* id)
    {
        TFormField* f = w->Frame()->GetField(QLatin1String(id));
        return f ? f->GetData() : QStringLiteral("<no field>");
    }
    // Brings the window's page to the front as its command does.
    void Front(const char* command)
    {
        QAction* a = Window().FindAction(QLatin1String(command));
        ASSERT_NE(a, nullptr);
        Window().Actions().Update(a);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
    }
    static void Type(QWidget* control, const QString& text)
    {
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, control->height() / 2));
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
        // Amounts reach the form when the user moves on.
        QTest::keyClick(control, Qt::Key_Tab);
    }
    static void Apply(TPlanFormWindow* w)
    {
        QWidget* button = Control(w, "APPLYBUTTON");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The lines of one block of the event file ("event-plan").
    static QString Block(const QByteArray& file, const QString& name)
    {
        const QString text = QString::fromUtf8(file);
        const qsizetype from = text.indexOf("<" + name + ">");
        const qsizetype to = text.indexOf("</" + name + ">");
        return from < 0 || to < from ? QString() : text.mid(from, to - from);
    }
    static void Picture(QWidget* w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        EXPECT_TRUE(w->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }
};

TEST_F(PlanWindows, PlanAndBudgetAreTypedSavedAndReadBack)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    const QString path = SampleCopy();
    w.FormShow(path);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TPlannerForm1* plan = Plan();
    TBudgetForm1* budget = Budget();
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(budget, nullptr);
    // Each edits its own data set of the event.
    EXPECT_EQ(plan->Frame()->ExternalDataset(), ProgramState()->EventPlanData());
    EXPECT_EQ(budget->Frame()->ExternalDataset(), ProgramState()->EventBudgetData());
    ASSERT_NE(ProgramState()->EventPlanData(), ProgramState()->EventBudgetData());
    EXPECT_EQ(plan->windowTitle(), "Plan");
    // The templates there are, for choice lists.
    EXPECT_TRUE(ProgramState()->SystemData()->GetField("SYS_AVAILABLE_PLANS").contains("wedding_EN.plan|Wedding"));
    EXPECT_TRUE(
        ProgramState()->SystemData()->GetField("SYS_AVAILABLE_BUDGETS").contains("gala_DE.budget|Budget Galadinner"));
    EXPECT_EQ(budget->windowTitle(), "Budget");
    ASSERT_EQ(plan->Frame()->Pages().size(), 2u);
    // The sample's plan shows in the shipped wedding template's fields.
    EXPECT_TRUE(Shown(plan, "PLAN_CEREMONY").startsWith("14:00"));
    EXPECT_TRUE(Shown(plan, "PLAN_NOTES").startsWith("Speeches after the main course"));

    Front("EVENT_PLAN");
    EXPECT_EQ(w.PageControl()->currentWidget(), plan);
    Type(Control(plan, "DAY_CEREMONY_VENUE"), "Town hall & garden");
    Picture(plan, "plans_planwindow.png");
    plan->Frame()->ShowPage("TASKS");
    QWidget* rings = Control(plan, "TASKS_RINGS");
    ASSERT_NE(rings, nullptr);
    QTest::mouseClick(rings, Qt::LeftButton, {}, QPoint(6, rings->height() / 2));
    EXPECT_TRUE(plan->Frame()->IsModified());
    Picture(plan, "plans_planwindow_tasks.png");
    Apply(plan);
    EXPECT_EQ(ProgramState()->EventPlanData()->GetField("DAY_CEREMONY_VENUE"), "Town hall & garden");
    EXPECT_EQ(ProgramState()->EventPlanData()->GetField("TASKS_RINGS"), "1");
    EXPECT_TRUE(Doc().Modified());

    Front("EVENT_BUDGET");
    EXPECT_EQ(w.PageControl()->currentWidget(), budget);
    Type(Control(budget, "BUDGET_VENUE"), "4800");
    Picture(budget, "plans_budgetwindow.png");
    Apply(budget);
    const QString venue = ProgramState()->EventBudgetData()->GetField("BUDGET_VENUE");
    EXPECT_EQ(venue.toDouble(), 4800.0) << venue.toStdString();
    EXPECT_FALSE(Has(ProgramState()->EventPlanData(), "BUDGET_VENUE"));
    EXPECT_EQ(ProgramState()->EventBudgetData()->GetField("BUDGET_FLOWERS").toDouble(), 1200.5);

    ASSERT_TRUE(Doc().Save());
    const QByteArray saved = ReadFile(path);
    const QString planBlock = Block(saved, "event-plan");
    const QString budgetBlock = Block(saved, "event-budget");
    EXPECT_TRUE(planBlock.contains("<DAY_CEREMONY_VENUE>Town hall &amp; garden</DAY_CEREMONY_VENUE>"))
        << planBlock.toStdString();
    EXPECT_TRUE(planBlock.contains("<PLAN_CEREMONY>14:00</PLAN_CEREMONY>")) << planBlock.toStdString();
    EXPECT_TRUE(budgetBlock.contains("<BUDGET_VENUE>")) << budgetBlock.toStdString();
    EXPECT_FALSE(planBlock.contains("BUDGET_VENUE"));
    // Saving again, also after applying an unchanged form, adds nothing.
    plan->Frame()->ApplyData()->trigger();
    w.SetEModified(true);
    ASSERT_TRUE(Doc().Save());
    w.SetEModified(true);
    ASSERT_TRUE(Doc().Save());
    EXPECT_EQ(ReadFile(path), saved);

    // Read back: the windows show the saved values of the new event.
    ASSERT_TRUE(Doc().LoadEventFile(path, false));
    EXPECT_EQ(Plan()->Frame()->ExternalDataset(), ProgramState()->EventPlanData());
    EXPECT_EQ(Budget()->Frame()->ExternalDataset(), ProgramState()->EventBudgetData());
    EXPECT_EQ(Shown(Plan(), "DAY_CEREMONY_VENUE"), "Town hall & garden");
    EXPECT_EQ(Shown(Plan(), "TASKS_RINGS"), "1");
    EXPECT_TRUE(Shown(Plan(), "PLAN_CEREMONY").startsWith("14:00"));
    EXPECT_EQ(ProgramState()->EventBudgetData()->GetField("BUDGET_VENUE").toDouble(), 4800.0);
    EXPECT_FALSE(Plan()->Frame()->IsModified());
    EXPECT_EQ(prompts.totalAsked(), 0);
}

// Unapplied edits are asked about before the page is left or another event
// comes: Cancel stays, Yes applies, No drops them.
TEST_F(PlanWindows, UnappliedEditsAreAskedAbout)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    const QString path = SampleCopy();
    w.FormShow(path);
    w.show();
    Front("EVENT_PLAN");
    TPlannerForm1* plan = Plan();
    Type(Control(plan, "DAY_CEREMONY_VENUE"), "Chapel");
    prompts.queueMessage(ov::mrCancel);
    EXPECT_FALSE(w.CentralTabs().CanLeaveCurrentPage());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].text, "The plan was changed. Apply the changes?");
    EXPECT_FALSE(Has(ProgramState()->EventPlanData(), "DAY_CEREMONY_VENUE"));
    prompts.queueMessage(ov::mrYes);
    EXPECT_TRUE(w.CentralTabs().CanLeaveCurrentPage());
    EXPECT_EQ(ProgramState()->EventPlanData()->GetField("DAY_CEREMONY_VENUE"), "Chapel");

    // Another event while the budget holds edits: No drops them, the new
    // event is shown.
    Front("EVENT_BUDGET");
    Type(Control(Budget(), "BUDGET_MUSIC"), "900");
    prompts.queueMessage(ov::mrNo); // the budget's edits
    prompts.queueMessage(ov::mrNo); // the event's changes are not saved
    ASSERT_TRUE(Doc().LoadEventFile(SampleCopy("other.ove"), false));
    EXPECT_FALSE(Has(ProgramState()->EventBudgetData(), "BUDGET_MUSIC"));
    EXPECT_EQ(Shown(Plan(), "DAY_CEREMONY_VENUE"), "");
    EXPECT_EQ(Budget()->Frame()->ExternalDataset(), ProgramState()->EventBudgetData());
}

// The plan report comes out of the report road with the typed values.
TEST_F(PlanWindows, ThePlanReportPrintsThePlan)
{
    OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    ProgramState()->EventPlanData()->SetField("DAY_CEREMONY_VENUE", "Town hall & garden");
    ProgramState()->EventPlanData()->SetField("TASKS_RINGS", "1");
    ProgramState()->EventBudgetData()->SetField("BUDGET_VENUE", "4800");
    static const QRegularExpression textRecord(QStringLiteral("^T -?\\d+ -?\\d+ (.*)$"));
    struct Case {
        const char* type;
        QStringList texts;
    } cases[] = {{"PLAN",
                  {"Plan of the wedding", "The day", "Ceremony begins", "14:00", "Town hall & garden", "To do",
                   "Rings collected"}},
                 {"BUDGET", {"Budget of the wedding", "Total budget", "25,000.00", "Venue", "4,800.00", "1,200.50"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TOV_Report report(QString(), QStringLiteral("Plan"));
        report.FReportData()->SetField("RPT_TYPE", c.type);
        auto doc = CreateReportDocument(&Window().State(), &report);
        ASSERT_NE(doc, nullptr);
        QStringList texts;
        for (const QString& line : doc->Execute())
            if (const auto m = textRecord.match(line); m.hasMatch())
                texts << m.captured(1);
        const QString all = texts.join('|');
        for (const QString& t : c.texts)
            EXPECT_TRUE(all.contains(t)) << t.toStdString() << " in " << all.toStdString();
        EXPECT_TRUE(doc->Errors().isEmpty()) << doc->Errors().join('\n').toStdString();
    }
    // A template name that leaves the plans folder is named in the run's
    // messages, and nothing of it is printed.
    ProgramState()->EventDataSet()->SetField("EVT_PLAN", "../ovplan.ini");
    TOV_Report report(QString(), QStringLiteral("Plan"));
    report.FReportData()->SetField("RPT_TYPE", "PLAN");
    auto doc = CreateReportDocument(&Window().State(), &report);
    const QStringList pgx = doc->Execute();
    EXPECT_TRUE(doc->Errors().join('\n').contains("not a file of the plans folder"))
        << doc->Errors().join('\n').toStdString();
    EXPECT_FALSE(pgx.join('\n').contains("PlanFormGen"));
}

// A budget form without any page hides the budget window's tab; closing a
// window keeps it.
TEST_F(PlanWindows, AFormWithoutPagesHidesItsWindow)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    w.show();
    auto tabShown = [&w](QWidget* window) { return w.PageControl()->isTabVisible(w.PageControl()->indexOf(window)); };
    ProgramState()->EventDataSet()->SetField("EVT_BUDGET", "missing.budget");
    Budget()->UpdatePlan();
    EXPECT_TRUE(Budget()->Frame()->Pages().empty());
    EXPECT_FALSE(Budget()->HasPages());
    EXPECT_FALSE(tabShown(Budget()));
    ProgramState()->EventDataSet()->SetField("EVT_BUDGET", "gala_EN.budget");
    Budget()->UpdatePlan();
    EXPECT_TRUE(Budget()->HasPages());
    EXPECT_TRUE(tabShown(Budget()));
    EXPECT_NE(Budget()->Frame()->GetField("INCOME_TICKETS"), nullptr);
    Front("EVENT_PLAN");
    EXPECT_FALSE(Plan()->close());
    EXPECT_EQ(w.PageControl()->currentWidget(), Plan());
}

// Another language builds the forms anew in it, bound to the same data.
TEST_F(PlanWindows, TheLanguageSwitchRebuildsTheForms)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    ASSERT_EQ(Plan()->Frame()->Pages().size(), 2u);
    EXPECT_EQ(Plan()->Frame()->Pages()[0]->Description(), "The day");
    QAction* german = w.FindAction(QStringLiteral("LANGUAGE_DE"));
    ASSERT_NE(german, nullptr);
    german->trigger();
    EXPECT_EQ(Plan()->windowTitle(), "Ablauf");
    ASSERT_EQ(Plan()->Frame()->Pages().size(), 2u);
    EXPECT_EQ(Plan()->Frame()->Pages()[0]->Description(), "Der Tag");
    EXPECT_EQ(Plan()->Frame()->ExternalDataset(), ProgramState()->EventPlanData());
    EXPECT_TRUE(Shown(Plan(), "PLAN_CEREMONY").startsWith("14:00"));
    EXPECT_EQ(Budget()->Frame()->Pages()[1]->Description(), "Bezahlt");
}

// The event window (the first workflow tab): the event's data typed,
// applied, saved and read back.
TEST_F(PlanWindows, TheEventWindowEditsTheEventsData)
{
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    const QString path = SampleCopy();
    w.FormShow(path);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TEventForm1* event = Event();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Frame()->ExternalDataset(), ProgramState()->EventDataSet());
    EXPECT_EQ(event->windowTitle(), "Event");
    EXPECT_EQ(Shown(event, "EVT_LOCATION"), "Gut Rosenhof <Festsaal>");
    EXPECT_EQ(Shown(event, "EVT_TITLE"), "Wedding of Anna & Jonas");
    // The template choices list the templates by their descriptions.
    auto* plans = qobject_cast<QComboBox*>(Control(event, "EVT_PLAN"));
    ASSERT_NE(plans, nullptr);
    EXPECT_GE(plans->findText("Gala dinner"), 0);
    EXPECT_EQ(plans->itemData(plans->findText("Gala dinner")).toString(), "gala_EN.plan");

    Front("EVENT_EDITOR");
    EXPECT_EQ(w.PageControl()->currentWidget(), event);
    EXPECT_TRUE(event->isVisible());
    Type(Control(event, "EVT_TITLE"), "Summer ball & dinner");
    Picture(event, "plans_eventwindow.png");
    EXPECT_TRUE(event->Frame()->IsModified());
    Apply(event);
    EXPECT_EQ(ProgramState()->EventDataSet()->GetField("EVT_TITLE"), "Summer ball & dinner");
    EXPECT_TRUE(Doc().Modified());

    ASSERT_TRUE(Doc().Save());
    EXPECT_TRUE(QString::fromUtf8(ReadFile(path)).contains("<EVT_TITLE>Summer ball &amp; dinner</EVT_TITLE>"));
    ASSERT_TRUE(Doc().LoadEventFile(path, false));
    EXPECT_EQ(Event()->Frame()->ExternalDataset(), ProgramState()->EventDataSet());
    EXPECT_EQ(Shown(Event(), "EVT_TITLE"), "Summer ball & dinner");
    EXPECT_FALSE(Event()->Frame()->IsModified());
    EXPECT_EQ(prompts.totalAsked(), 0);
}

// Another plan or budget template chosen in the event window (floating
// beside the plan and budget pages): its button builds the window anew from
// it, and what was typed into the window before stays in the event.
TEST_F(PlanWindows, ChoosingAnotherTemplateRebuildsItsWindow)
{
    TOVMainWindow& w = Window();
    w.resize(1000, 700);
    w.FormShow(SampleCopy());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect beside(w.geometry().right() + 20, w.geometry().top(), 700, 600);
    w.Docking().DockDrop(Event(), beside.center() + QPoint(2000, 0), beside);
    ASSERT_TRUE(w.Docking().IsFloating(Event()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Event()->window()));
    struct Case {
        const char* choice;
        const char* button;
        const char* file;
        const char* command;
        const char* typedField;
        const char* newField;
    } cases[] = {{"EVT_PLAN", "REBUILD_PLANFORM", "gala_EN.plan", "EVENT_PLAN", "DAY_CEREMONY_VENUE", "EVENING_AWARDS"},
                 {"EVT_BUDGET", "REBUILD_BUDGETFORM", "gala_EN.budget", "EVENT_BUDGET", nullptr, "INCOME_TICKETS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const bool plan = QLatin1String(c.choice) == QLatin1String("EVT_PLAN");
        TPlanFormWindow* target = plan ? static_cast<TPlanFormWindow*>(Plan()) : Budget();
        TGenericDataSet* data = plan ? ProgramState()->EventPlanData() : ProgramState()->EventBudgetData();
        ASSERT_EQ(target->Frame()->GetField(QLatin1String(c.newField)), nullptr);
        const auto pages = [target] {
            QStringList names;
            for (const auto& page : target->Frame()->Pages())
                names << page->Description();
            return names;
        };
        const QStringList before = pages();
        Front(c.command);
        if (c.typedField) {
            // Typed into the window, not applied (the user's click there
            // makes the main window the active one again).
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            Type(Control(target, c.typedField), "1234");
            ASSERT_TRUE(target->Frame()->IsModified());
        }

        auto* combo = qobject_cast<QComboBox*>(Control(Event(), c.choice));
        ASSERT_NE(combo, nullptr);
        const int wanted = combo->findData(QLatin1String(c.file));
        ASSERT_GE(wanted, 0);
        combo->setFocus();
        for (int i = 0; i < combo->count() && combo->currentIndex() != wanted; ++i)
            QTest::keyClick(combo, combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(combo->currentIndex(), wanted);
        if (plan)
            Picture(Event(), "plans_eventwindow_templates.png");
        // The button builds with the template chosen, applied or not.
        QTest::mouseClick(Control(Event(), c.button), Qt::LeftButton);
        EXPECT_EQ(ProgramState()->EventDataSet()->GetField(QLatin1String(c.choice)), c.file);
        EXPECT_NE(target->Frame()->GetField(QLatin1String(c.newField)), nullptr);
        EXPECT_NE(pages(), before);
        EXPECT_TRUE(target->HasPages());
        EXPECT_EQ(target->Frame()->ExternalDataset(), data);
        if (c.typedField) {
            EXPECT_EQ(data->GetField(QLatin1String(c.typedField)), "1234");
        }
        EXPECT_FALSE(target->Frame()->IsModified());
        EXPECT_TRUE(Doc().Modified());
        EXPECT_EQ(w.PageControl()->currentWidget(), target);
    }
    EXPECT_EQ(prompts.totalAsked(), 0);
}

// The event window's "rebuild guest form" button builds the guest window's
// form anew: the same guest shows again, as editable as before, and
// unapplied edits of the guest are asked about first.
TEST_F(PlanWindows, TheEventWindowRebuildsTheGuestForm)
{
    RegisterGuestUIWindows();
    TOVMainWindow& w = Window();
    w.resize(1200, 800);
    w.FormShow(SampleCopy());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* form = dynamic_cast<TGuestFormWindow*>(w.ToolWindow(ovwin::GuestForm));
    ASSERT_NE(form, nullptr);
    TOV_Guest* guest = ProgramState()->EventData()->GuestList()->GuestAt(1);
    ASSERT_NE(guest, nullptr);
    Front("EVENT_EDITOR");
    QWidget* button = Control(Event(), "REBUILD_GUESTFORM");
    ASSERT_NE(button, nullptr);
    Picture(Event(), "plans_eventwindow_guestform.png");
    struct Case {
        TOV_Guest* guest;
        bool enabled;
    } cases[] = {{guest, true}, {guest, false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        ASSERT_TRUE(form->SetGuest(c.guest, c.enabled));
        const QWidget* before = FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME"));
        ASSERT_NE(before, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(form->FGuest(), c.guest);
        EXPECT_EQ(form->FormEnabled(), c.enabled);
        // A form built anew has controls of its own.
        EXPECT_NE(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")), before);
        if (c.guest) {
            EXPECT_EQ(form->Frame()->LocalFormData()->GetField("FIRSTNAME"),
                      guest->GetFieldValue(QStringLiteral("FIRSTNAME")));
        }
    }
    EXPECT_EQ(prompts.totalAsked(), 0);

    // Unapplied edits: Cancel keeps the form as it was, edits and all.
    ASSERT_TRUE(form->SetGuest(guest, true));
    auto* first = qobject_cast<QLineEdit*>(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")));
    ASSERT_NE(first, nullptr);
    first->selectAll();
    QTest::keyClicks(first, QStringLiteral("Zacharias"));
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(form->IsModified());
    prompts.queueMessage(ov::mrCancel);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prompts.totalAsked(), 1);
    EXPECT_EQ(FieldWidget(form->Frame(), QStringLiteral("FIRSTNAME")), first);
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(form->FGuest(), guest);
}

// Money typed into a floating window marks its form changed at once, so
// Apply is offered before the field is left, and Save keeps the amount.
TEST_F(PlanWindows, MoneyTypedIntoAFloatingWindowMarksItsFormChanged)
{
    struct Case {
        const char* command;
        const char* page;
        const char* field;
        const char* block;
    } cases[] = {{"EVENT_EDITOR", "COSTS", "EVT_DJ_PRICE", "event-data"},
                 {"EVENT_BUDGET", nullptr, "BUDGET_VENUE", "event-budget"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each window floats beside a main window of its own.
        window.reset();
        TOVMainWindow& w = Window();
        w.resize(1000, 700);
        const QString path = SampleCopy();
        w.FormShow(path);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        Front(c.command);
        auto* form = qobject_cast<TPlanFormWindow*>(w.PageControl()->currentWidget());
        ASSERT_NE(form, nullptr);
        const QRect beside(w.geometry().right() + 20, w.geometry().top(), 700, 600);
        w.Docking().DockDrop(form, beside.center() + QPoint(2000, 0), beside);
        ASSERT_TRUE(w.Docking().IsFloating(form));
        form->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->window()));
        if (c.page)
            form->Frame()->ShowPage(QLatin1String(c.page));
        QWidget* money = Control(form, c.field);
        ASSERT_NE(money, nullptr);
        QTest::mouseClick(money, Qt::LeftButton, {}, QPoint(5, money->height() / 2));
        QTest::keyClick(money, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(money, QStringLiteral("4321"));
        EXPECT_TRUE(form->Frame()->IsModified());
        Picture(form, QStringLiteral("plans_floating_%1.png").arg(QString::fromLatin1(c.field).toLower()));
        Apply(form);
        EXPECT_FALSE(form->Frame()->IsModified());
        EXPECT_EQ(form->Frame()->ExternalDataset()->GetField(QLatin1String(c.field)).toDouble(), 4321.0);
        ASSERT_TRUE(Doc().Save());
        const QString block = Block(ReadFile(path), QLatin1String(c.block));
        EXPECT_TRUE(block.contains(QStringLiteral("<%1>4321.00</%1>").arg(QLatin1String(c.field))))
            << block.toStdString();
    }
}

// The plan report's tasks carry ticked and empty boxes: the shipped
// pictures show in the report's preview and go into its PDF.
TEST_F(PlanWindows, ThePlanReportShowsItsTaskBoxes)
{
    OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    ProgramState()->EventPlanData()->SetField("TASKS_RINGS", "1");
    if (OVLayoutDLL().OnInitialize)
        OVLayoutDLL().OnInitialize(&OVLayoutDLL());
    QHash<QString, QString> found;
    const auto saved = TPgxPainterDriver::ImageLookupHook();
    TPgxPainterDriver::ImageLookupHook() = [&](const QString& partition, const QString& name) {
        const QString path = saved(partition, name);
        found.insert(name, path);
        return path;
    };
    TOV_Report report(QString(), QStringLiteral("Plan"));
    report.FReportData()->SetField("RPT_TYPE", "PLAN");
    {
        TPgxViewer viewer(Window().State());
        viewer.resize(900, 1000);
        viewer.SetEReport(&report);
        ASSERT_TRUE(viewer.ExecuteReport());
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        Picture(&viewer, "plans_planreport_preview.png");
    }
    TPgxPainterDriver::ImageLookupHook() = saved;
    for (const char* name : {"checked.bmp", "unchecked.bmp"}) {
        ASSERT_TRUE(found.contains(QLatin1String(name))) << name;
        const QImage picture(found.value(QLatin1String(name)));
        EXPECT_FALSE(picture.isNull()) << name;
    }
    // The PDF holds the two boxes' pictures.
    auto doc = CreateReportDocument(&Window().State(), &report);
    ASSERT_NE(doc, nullptr);
    const QString pdf = QDir(docsDir.path()).filePath("plan.pdf");
    QString why;
    ASSERT_TRUE(doc->OutputToPDF(pdf, &why)) << why.toStdString();
    QProcess images;
    images.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(images.waitForFinished(30000));
    const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    int boxes = 0;
    for (const QString& row : rows.mid(2))
        boxes += row.simplified().split(' ').value(3) == "48" ? 1 : 0;
    EXPECT_GE(boxes, 2) << rows.join('\n').toStdString();
}

// The budget window of the German program with the sample event, opened by
// its menu entry.
class GermanBudget : public ProgramTest {
protected:
    TBudgetForm1* Open()
    {
        UseLanguage("DE");
        TOVMainWindow& w = OvWithSample();
        w.activateWindow();
        EXPECT_TRUE(ChooseMenuEntry("EVENT_BUDGET"));
        return dynamic_cast<TBudgetForm1*>(w.ToolWindow(ovwin::BudgetForm));
    }
};

// The budget of the German program: amounts shown and read as German users
// write them, in the window and in its report; what cannot be an amount
// (a letter, a sign, a number too large) is refused with the field's hint.
TEST_F(GermanBudget, ShowsAndTakesAmountsInTheUsersLanguage)
{
    OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
    TBudgetForm1* budget = Open();
    ASSERT_NE(budget, nullptr);
    TOVMainWindow& w = Window();
    ASSERT_EQ(w.PageControl()->currentWidget(), budget);
    auto edit = [budget](const char* id) {
        TFormField* f = budget->Frame()->GetField(QLatin1String(id));
        return f ? qobject_cast<QLineEdit*>(f->GetWinControl()) : nullptr;
    };
    ASSERT_NE(edit("BUDGET_TOTAL"), nullptr);
    EXPECT_EQ(edit("BUDGET_TOTAL")->text(), "25.000,00");
    EXPECT_EQ(edit("BUDGET_FLOWERS")->text(), "1.200,50");

    const QString hint = QStringLiteral("Hier sind nur Beträge von 0,00 bis 100.000.000.000.000,00 erlaubt.");
    struct Case {
        const char* input;
        bool paste;
        const char* shown; // after the field is left
        const char* stored;
        bool hint;
    } cases[] = {
        {"4800,5", false, "4.800,50", "4800.50", false},
        {"4800.5", false, "4.800,50", "4800.50", false}, // a typed full stop is the decimal comma
        {"1.234,5", true, "1.234,50", "1234.50", false},
        {"1e30", false, "130,00", "130.00", true}, // the letter is refused, the digits are typed
        {"-250", false, "250,00", "250.00", true}, // a cost is never below 0
        {"1e30", true, "4.800,00", "4800.00", true},
        {"-250", true, "4.800,00", "4800.00", true},
        {"1234.50", true, "4.800,00", "4800.00", true}, // no amount in German
        {"123456789012345678", false, "12.345.678.901.234,00", "12345678901234.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        QLineEdit* venue = edit("BUDGET_VENUE");
        ASSERT_NE(venue, nullptr);
        QTest::mouseClick(venue, Qt::LeftButton, {}, QPoint(5, venue->height() / 2));
        QTest::keyClick(venue, Qt::Key_A, Qt::ControlModifier);
        // Whether the hint showed after any key.
        bool hinted = false;
        auto key = [&](auto&&... args) {
            QTest::keyClick(venue, args...);
            hinted = hinted || NumberHintShown() == hint;
        };
        if (c.paste) {
            QTest::keyClicks(venue, "4800");
            QTest::keyClick(venue, Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText(QString::fromUtf8(c.input));
            key(Qt::Key_V, Qt::ControlModifier);
        } else {
            for (const char* ch = c.input; *ch; ++ch)
                key(*ch);
        }
        EXPECT_EQ(hinted, c.hint);
        QTest::keyClick(venue, Qt::Key_Tab);
        EXPECT_EQ(venue->text(), QString::fromUtf8(c.shown));
        QWidget* apply = budget->Frame()->GetField("APPLYBUTTON")->GetWinControl();
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(ProgramState()->EventBudgetData()->GetField("BUDGET_VENUE"), QString::fromUtf8(c.stored));
    }

    // The budget's report prints the amounts as German users read them.
    TOV_Report report(QString(), QStringLiteral("Budget"));
    report.FReportData()->SetField("RPT_TYPE", "BUDGET");
    auto doc = CreateReportDocument(&Window().State(), &report);
    ASSERT_NE(doc, nullptr);
    const QString pgx = doc->Execute().join('\n');
    for (const char* amount : {"25.000,00", "12.345.678.901.234,00", "1.200,50"})
        EXPECT_TRUE(pgx.contains(QLatin1String(amount))) << amount;
    EXPECT_FALSE(pgx.contains("25,000.00"));
}

// A key the budget's amount refuses is not dropped in silence: the hint says
// why and stays in view (the key let go, the mouse moved, other events
// handled) until the user presses the next key; text pasted with a refused
// character leaves the amount as it was.
TEST_F(GermanBudget, SaysWhyAKeyIsRefusedUntilTheNextKey)
{
    TBudgetForm1* budget = Open();
    ASSERT_NE(budget, nullptr);
    TFormField* field = budget->Frame()->GetField("BUDGET_VENUE");
    ASSERT_NE(field, nullptr);
    auto* venue = qobject_cast<QLineEdit*>(field->GetWinControl());
    ASSERT_NE(venue, nullptr);
    QLineEdit* other = qobject_cast<QLineEdit*>(budget->Frame()->GetField("BUDGET_FLOWERS")->GetWinControl());
    ASSERT_NE(other, nullptr);
    const QString hint = QStringLiteral("Hier sind nur Beträge von 0,00 bis 100.000.000.000.000,00 erlaubt.");

    for (const char refused : {'-', 'e', '+', 'x'}) {
        SCOPED_TRACE(refused);
        QTest::mouseClick(venue, Qt::LeftButton, {}, QPoint(5, venue->height() / 2));
        QCoreApplication::processEvents(); // the text selected on entry
        QTest::keyClick(venue, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(venue, "12");
        EXPECT_TRUE(NumberHintShown().isEmpty());
        QTest::keyClick(venue, refused); // pressed and let go
        EXPECT_EQ(venue->text(), "12");
        EXPECT_EQ(NumberHintShown(), hint);
        QTest::mouseMove(other);
        QTest::mouseMove(venue);
        QCoreApplication::processEvents();
        EXPECT_EQ(NumberHintShown(), hint);
        QTest::keyClick(venue, Qt::Key_Shift); // a modifier alone is no key typed
        EXPECT_EQ(NumberHintShown(), hint);
        QTest::keyClick(venue, '3');
        EXPECT_TRUE(NumberHintShown().isEmpty());
        EXPECT_EQ(venue->text(), "123");
    }

    // Pasted text with one refused character is refused whole, and said so.
    for (const char* pasted : {"-300", "1e30", "12a", "3 000"}) {
        SCOPED_TRACE(pasted);
        QTest::mouseClick(venue, Qt::LeftButton, {}, QPoint(5, venue->height() / 2));
        QTest::keyClick(venue, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(venue, "4800");
        QTest::keyClick(venue, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(QString::fromUtf8(pasted));
        QTest::keyClick(venue, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(venue->text(), "4800");
        EXPECT_EQ(NumberHintShown(), hint);
        QTest::keyClick(venue, Qt::Key_Tab);
        EXPECT_EQ(venue->text(), "4.800,00");
        EXPECT_EQ(field->GetData(), "4800.00");
    }
}
