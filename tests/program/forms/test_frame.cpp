// The dynamic frame: binding, the modified flag, apply and revert, leaving a
// modified form, conditions, update maps, formulas, exclude links, events
// and the layout of pages.

#include "formstestenv.h"

#include "controls/numericedit.h"
#include "dynforms/fieldkinds.h"
#include "support/program/systemlocale.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

class FrameTest : public FormsTest {
protected:
    // Gives null when the control is not a line edit. The callers use the result unchecked, so the
    // id must belong to an existing field with a line edit.
    static QLineEdit* edit(TdynamicFrame& f, const QString& id)
    {
        return qobject_cast<QLineEdit*>(f.GetField(id)->GetWinControl());
    }
    // Types a text as the user would (textEdited fires too).
    static void type(TdynamicFrame& f, const QString& id, const QString& text)
    {
        QLineEdit* e = edit(f, id);
        // The selection makes insert replace the old text; without it, the new text would be
        // joined to the old.
        e->selectAll();
        e->insert(text);
    }
};

// Shared by several tests below. A and C count towards the modified flag, while Q is marked to
// stay out of it.
const char* kTwoFields = R"(<form><PAGE id="P" description="Page">
    <field id="A" description="A" label-width="60" width="100"/><br/>
    <field id="C" description="C" label-width="60" width="100"/><br/>
    <field id="Q" description="Quiet" label-width="60" width="100" ignore-modify="true"/>
    </PAGE></form>)";

TEST_F(FrameTest, BindingShowsValuesAndLeavesTheFormUnmodified)
{
    auto frame = build(kTwoFields);
    TGenericDataSet data;
    data.SetField("A", "alpha");
    // The form has no field B, and the data no value for C: binding copes with both, and C simply
    // shows empty.
    data.SetField("B", "beta");
    frame->SetDataSet(&data);
    EXPECT_EQ(edit(*frame, "A")->text(), "alpha");
    EXPECT_EQ(edit(*frame, "C")->text(), "");
    EXPECT_FALSE(frame->IsModified());
    EXPECT_FALSE(frame->ApplyData()->isEnabled());
    // Only the private copy changes until apply.
    type(*frame, "A", "changed");
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(frame->LocalFormData()->GetField("A"), "changed");
    EXPECT_EQ(data.GetField("A"), "alpha");
    // Typing the old value back keeps the flag until apply or revert.
    type(*frame, "A", "alpha");
    EXPECT_TRUE(frame->IsModified());
}

TEST_F(FrameTest, ApplyWritesBackAndRevertRestores)
{
    auto frame = build(kTwoFields);
    TGenericDataSet data;
    data.SetField("A", "alpha");
    QStringList changes;
    data.OnDataChange = [&](const QString& f, const QString&, QString& v) { changes << f + "=" + v; };
    int applied = 0;
    QString revertedShows;
    frame->OnApplyData = [&](TdynamicFrame*) { ++applied; };
    // Reads the edit inside the callback, which proves that the old value is back on screen before
    // OnRevertData is called.
    frame->OnRevertData = [&](TdynamicFrame* f) { revertedShows = edit(*f, "A")->text(); };
    frame->SetDataSet(&data);

    type(*frame, "C", "gamma");
    // Refreshes the enabled state of the actions by hand, because the test does not run an event
    // loop between typing and the check.
    frame->UpdateActions();
    ASSERT_TRUE(frame->ApplyData()->isEnabled());
    frame->ApplyData()->trigger();
    EXPECT_EQ(data.GetField("C"), "gamma");
    EXPECT_TRUE(changes.contains("C=gamma"));
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(frame->IsModified());

    type(*frame, "A", "other");
    frame->RevertData()->trigger();
    EXPECT_EQ(edit(*frame, "A")->text(), "alpha");
    EXPECT_EQ(revertedShows, "alpha");
    EXPECT_FALSE(frame->IsModified());
}

TEST_F(FrameTest, ADataSetFreedWhileShownIsLetGoAndNothingIsWrittenToIt)
{
    auto frame = build(kTwoFields);
    // Held by a pointer, so that the test can free the data set while the frame is still bound to
    // it.
    auto data = std::make_unique<TGenericDataSet>();
    data->SetField("A", "alpha");
    int applied = 0;
    frame->OnApplyData = [&](TdynamicFrame*) { ++applied; };
    frame->SetDataSet(data.get());
    type(*frame, "A", "typed");
    frame->UpdateActions();
    ASSERT_TRUE(frame->ApplyData()->isEnabled());

    // Its owner frees it while the form still shows it.
    data.reset();
    EXPECT_EQ(frame->ExternalDataset(), nullptr);
    // With no data set bound, apply neither calls the handler nor throws away what was typed: the
    // text stays in the private copy.
    frame->ApplyData()->trigger();
    EXPECT_EQ(applied, 0) << "nowhere to write";
    EXPECT_EQ(frame->LocalFormData()->GetField("A"), "typed");
    // There is nothing left to restore from, so revert empties the field instead of bringing back
    // "alpha".
    frame->RevertData()->trigger();
    EXPECT_EQ(edit(*frame, "A")->text(), "");
}

TEST_F(FrameTest, IgnoreModifyChangesDataButNotTheFlag)
{
    auto frame = build(kTwoFields);
    TGenericDataSet data;
    frame->SetDataSet(&data);
    // The attribute concerns the flag alone; the typed value still reaches the private copy.
    type(*frame, "Q", "quiet");
    EXPECT_EQ(frame->LocalFormData()->GetField("Q"), "quiet");
    EXPECT_FALSE(frame->IsModified());
}

TEST_F(FrameTest, LeaveFormCheckAsksOnlyWhenModified)
{
    auto frame = build(kTwoFields);
    TGenericDataSet data;
    data.SetField("A", "alpha");
    frame->SetDataSet(&data);
    EXPECT_TRUE(frame->LeaveFormCheck("CONFIRM_SAVE"));
    EXPECT_EQ(prompts.totalAsked(), 0);

    // One row for each answer. Yes stores "typed" and leaves, No leaves with "alpha" still stored,
    // and Cancel stays on the form with the change still pending.
    struct Case {
        int answer;
        bool leaves;
        const char* stored;
        bool modifiedAfter;
    } cases[] = {
        {ov::mrYes, true, "typed", false}, {ov::mrNo, true, "alpha", false}, {ov::mrCancel, false, "alpha", true}};
    for (const Case& c : cases) {
        // Each round needs a fresh start: the Yes round leaves "typed" in the data set. Binding
        // again also clears the modified flag.
        data.SetField("A", "alpha");
        frame->SetDataSet(&data);
        type(*frame, "A", "typed");
        // The answer must be queued before the check, which asks and returns within one call.
        prompts.queueMessage(c.answer);
        EXPECT_EQ(frame->LeaveFormCheck("CONFIRM_SAVE"), c.leaves) << c.answer;
        EXPECT_EQ(data.GetField("A"), c.stored) << c.answer;
        EXPECT_EQ(frame->IsModified(), c.modifiedAfter) << c.answer;
    }
    EXPECT_EQ(prompts.messages().last().buttons, unsigned(ov::mbYes | ov::mbNo | ov::mbCancel));
}

TEST_F(FrameTest, ConditionsShowHideAndEnableFieldsAndTabs)
{
    // Several conditions in one attribute are joined by "and": BOTH needs MODE to differ from
    // "off" and to be non-empty. The escaped &lt;&gt; is the operator <>, here with an empty value
    // to compare with.
    auto frame = build(R"(<form>
        <PAGE id="MAIN" description="Main">
          <field id="MODE" description="Mode" label-width="60" width="100"/><br/>
          <field id="EN" description="Enabled" label-width="60" width="100" enabled="MODE==on"/><br/>
          <field id="VIS" description="Visible" label-width="60" width="100" visible="MODE*=a|b|ON"/><br/>
          <field id="BOTH" description="Both" label-width="60" width="100" enabled="MODE!=off MODE&lt;&gt;"/>
          <field id="OFF" description="Off" label-width="60" width="100" enabled="FALSE"/>
        </PAGE>
        <PAGE id="EXTRA" description="Extra" tab-visible="MODE==on" tab-enabled="MODE!=b"><field id="X" description="X"/></PAGE>
        </form>)");
    // isVisible is false for a child of a window that is not shown, so the visibility checks need
    // the form on screen.
    frame->show();
    TGenericDataSet data;
    frame->SetDataSet(&data);
    // A disabled field shows up here as a read-only edit, not as a disabled widget.
    auto enabled = [&](const char* id) { return !edit(*frame, id)->isReadOnly(); };
    auto visible = [&](const char* id) { return edit(*frame, id)->isVisible(); };
    QTabWidget* tabs = frame->PageControl();

    EXPECT_FALSE(enabled("EN"));
    EXPECT_FALSE(visible("VIS"));
    EXPECT_FALSE(enabled("BOTH")); // MODE is empty: "MODE<>" fails
    EXPECT_FALSE(enabled("OFF"));
    EXPECT_FALSE(tabs->isTabVisible(1));

    type(*frame, "MODE", "ON ");
    EXPECT_TRUE(enabled("EN"));   // trailing blanks do not count for ==
    EXPECT_FALSE(visible("VIS")); // but do for *=
    EXPECT_TRUE(enabled("BOTH"));
    // Without the blank, "on" matches the entry "ON" of the list a|b|ON, so *= ignores case too.
    type(*frame, "MODE", "on");
    EXPECT_TRUE(visible("VIS"));
    EXPECT_TRUE(tabs->isTabVisible(1));
    EXPECT_TRUE(tabs->isTabEnabled(1));

    // The value b is in the list of VIS, but it fails both conditions of the second tab: it is not
    // "on", and it is the very value that tab-enabled excludes.
    type(*frame, "MODE", "b");
    EXPECT_FALSE(enabled("EN"));
    EXPECT_TRUE(visible("VIS"));
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_FALSE(tabs->isTabEnabled(1));

    type(*frame, "MODE", "off");
    // MODE is not empty now, so one of the two conditions holds; the other, MODE!=off, fails and
    // decides.
    EXPECT_FALSE(enabled("BOTH"));
    EXPECT_FALSE(enabled("OFF"));

    // A disabled form disables every field.
    type(*frame, "MODE", "on");
    // At this moment MODE==on holds for EN, so the switch for the whole form outweighs a field's
    // own condition.
    frame->SetFormEnabled(false);
    EXPECT_FALSE(enabled("MODE"));
    EXPECT_FALSE(enabled("EN"));
}

TEST_F(FrameTest, ConditionParsing)
{
    // A text is split into field, operator and value. Both != and <> give coNotEqual, a dotted
    // name stays whole in the field part, and "==x", having no field name, falls back to coAny
    // with its value dropped.
    struct Case {
        const char* text;
        TConditionOp op;
        const char* field;
        const char* value;
    } cases[] = {
        {"ANY", coAny, "", ""},         {"any", coAny, "", ""},
        {"A==x", coEqual, "A", "x"},    {"A!=x", coNotEqual, "A", "x"},
        {"A<>x", coNotEqual, "A", "x"}, {"A*=x|y", coIn, "A", "x|y"},
        {"==x", coAny, "", ""},         {"EVENTDATA.K==1", coEqual, "EVENTDATA.K", "1"},
    };
    for (const Case& c : cases) {
        TFieldCondition cond(c.text);
        EXPECT_EQ(cond.FOperator, c.op) << c.text;
        EXPECT_EQ(cond.FFieldName, c.field) << c.text;
        EXPECT_EQ(cond.FFieldValue, c.value) << c.text;
    }
    // The form has no fields at all: conditions read the bound data, not the controls.
    auto frame = build("<form/>");
    TGenericDataSet data;
    data.SetField("A", "word  ");
    data.SetField("B", " word");
    frame->SetDataSet(&data);
    EXPECT_TRUE(TFieldCondition("A==WORD").Evaluate(frame.get()));
    // Blanks in front do count, unlike those at the end: " word" is not "word". The same blank
    // makes B!=word true two lines further down.
    EXPECT_FALSE(TFieldCondition("B==word").Evaluate(frame.get()));
    // An empty list matches no entry for a field that holds a word.
    EXPECT_FALSE(TFieldCondition("A*=").Evaluate(frame.get()));
    // Conditions may be separated by a comma or, as in the next check, by a blank; either way each
    // one has to hold.
    EXPECT_TRUE(TFieldConditions("A==word, B!=word").Evaluate(frame.get()));
    EXPECT_FALSE(TFieldConditions("A==word B==word").Evaluate(frame.get()));
    // The prefix IMPORTDATA. leads the lookup to the program state's import data instead of the
    // data bound to the form.
    mainForm.State().ImportData()->SetField("K", "1");
    EXPECT_TRUE(TFieldCondition("IMPORTDATA.K==1").Evaluate(frame.get()));
}

TEST_F(FrameTest, SumFormulaAddsMatchingFieldsExactly)
{
    // The raw string needs the delimiter X because the formula attribute contains a closing
    // bracket followed by a quote, which would end a plain R"( string early.
    auto frame = build(R"X(<form><PAGE id="P" description="P">
        <field id="AMOUNT_1_EUR" type="AMOUNT" description="1" label-width="60" width="100"/><br/>
        <field id="AMOUNT_2_EUR" type="AMOUNT" description="2" label-width="60" width="100"/><br/>
        <field id="AMOUNT_3_USD" type="AMOUNT" description="3" label-width="60" width="100"/><br/>
        <field id="AMOUNT_SUM_EUR" type="AMOUNT" description="Sum" label-width="60" width="100"
               formula="SUM(AMOUNT_,_EUR)"/></PAGE></form>)X");
    TGenericDataSet data;
    // The USD amount lacks the suffix _EUR. If it were added, the sum would come to 100.30 instead
    // of 0.30.
    data.SetField("AMOUNT_3_USD", "100");
    frame->SetDataSet(&data);
    auto* sum = static_cast<TFormField_Amount*>(frame->GetField("AMOUNT_SUM_EUR"));
    // Three ids start with AMOUNT_ and end with _EUR, but the sum field is one of them and must
    // not add itself, which leaves two operands.
    ASSERT_EQ(sum->Formula()->FOperandFields.size(), 2u);
    // The form learns of an amount as it is typed.
    type(*frame, "AMOUNT_1_EUR", "0.10");
    EXPECT_EQ(frame->LocalFormData()->GetField("AMOUNT_SUM_EUR"), "0.10");
    emit edit(*frame, "AMOUNT_1_EUR")->editingFinished();
    type(*frame, "AMOUNT_2_EUR", "0.20");
    emit edit(*frame, "AMOUNT_2_EUR")->editingFinished();
    // The sum must be exact: added as binary floating-point numbers, 0.1 and 0.2 give slightly
    // more than 0.3.
    EXPECT_EQ(frame->LocalFormData()->GetField("AMOUNT_SUM_EUR"), "0.30");
    // AmountText takes the amount in ten-thousandths, so 3000 stands for 0.30. The control shows
    // this display text, while the data holds the plain "0.30".
    EXPECT_EQ(sum->fControl->text(), AmountText(3000));
    EXPECT_TRUE(frame->IsModified());
}

// What the user reads follows the program's language, not the desktop's:
// the sum, the amounts it adds and a number field show the same separator.
TEST_F(FrameTest, SumAndNumberFieldsShowTheProgramsLanguageOnAnyDesktop)
{
    // Each row sets the program's language against a desktop with the other separator. The first
    // amount is typed with the language's own separator and the second with the foreign one, so
    // both must be understood, while the sum is shown in the language's way.
    const struct {
        const char* language;
        QLocale desktop;
        const char* cDesktop;
        const char* typed1;
        const char* typed2;
        const char* sum;
        const char* number;
    } cases[] = {
        {"DE", QLocale(QLocale::English, QLocale::UnitedStates), "en_US.UTF-8", "0,10", "0.20", "0,30", "12,50"},
        {"EN", QLocale(QLocale::German, QLocale::Germany), "de_DE.UTF-8", "0.10", "0,20", "0.30", "12.50"},
    };
    for (const auto& c : cases) {
        // Declared before the frame, so it is destroyed after it, and the desktop locale stays in
        // force for the whole life of the form.
        TSystemLocaleGuard desktop(c.desktop, c.cDesktop);
        // Set before the form is built and bound, so that the fields take this language from the
        // start.
        mainForm.State().SystemData()->SetField("LANGUAGE", c.language);
        auto frame = build(R"X(<form><PAGE id="P" description="P">
            <field id="EVT_DJ_PRICE" type="AMOUNT" description="1" label-width="60" width="100"/><br/>
            <field id="EVT_PHO_PRICE" type="AMOUNT" description="2" label-width="60" width="100"/><br/>
            <field id="EVT_SUM_PRICE" type="AMOUNT" description="Sum" label-width="60" width="100"
                   formula="SUM(EVT_,_PRICE)"/><br/>
            <field id="N" type="NUMERIC" description="N" label-width="60" width="100" decpos="2"/></PAGE></form>)X");
        TGenericDataSet data;
        data.SetField("N", "12.5");
        frame->SetDataSet(&data);
        frame->show();
        frame->activateWindow();
        // The clicks and keys below depend on keyboard focus, which the fields get only in an
        // active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        for (auto [id, keys] : {std::pair{"EVT_DJ_PRICE", c.typed1}, std::pair{"EVT_PHO_PRICE", c.typed2}}) {
            QLineEdit* e = edit(*frame, id);
            QTest::mouseClick(e, Qt::LeftButton);
            // Selects the old text, so that the typed keys replace it.
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, keys);
            // Tab moves the focus away, which ends the editing as it would for a user.
            QTest::keyClick(e, Qt::Key_Tab);
        }
        // The stored value keeps the point in both rounds; the language changes what is shown, not
        // what is saved.
        EXPECT_EQ(frame->LocalFormData()->GetField("EVT_SUM_PRICE"), "0.30") << c.language;
        EXPECT_EQ(edit(*frame, "EVT_SUM_PRICE")->text(), c.sum) << c.language;
        // The bound "12.5" gains a second decimal from decpos="2", and the separator comes from
        // the language.
        EXPECT_EQ(edit(*frame, "N")->text(), c.number) << c.language;
    }
}

TEST_F(FrameTest, ExcludeLinksRemoveItemsAndEventsFireOnRealChanges)
{
    // Both lists name the same group, L1|L2, and an item may stand in one of them at a time.
    // Typing a|c into L1 therefore takes c out of b|c|d in L2.
    auto frame = build(R"(<form><PAGE id="P" description="P">
        <field id="L1" description="1" label-width="40" width="100" exclude-link="L1|L2" event="onL1"/><br/>
        <field id="L2" description="2" label-width="40" width="100" exclude-link="L1|L2"/><br/>
        <field id="N" description="N" event="unknownAction"/></PAGE></form>)");
    QAction action(nullptr);
    // The form asks for "onL1", so the match with the object name has to ignore case.
    action.setObjectName("ONL1");
    QStringList fired;
    // The field is noted while the action runs, because the frame clears CurrentEventField
    // afterwards.
    QObject::connect(&action, &QAction::triggered, [&] { fired << frame->CurrentEventField(); });
    frame->CustomActions = {&action};
    TGenericDataSet data;
    data.SetField("L1", "a");
    data.SetField("L2", "b|c|d");
    frame->SetDataSet(&data);
    type(*frame, "L1", "a|c");
    EXPECT_EQ(frame->LocalFormData()->GetField("L2"), "b|d");
    EXPECT_EQ(edit(*frame, "L2")->text(), "b|d");
    // Exactly one entry: binding the data has fired nothing, and typing has fired once.
    EXPECT_EQ(fired, QStringList{"L1"});
    EXPECT_TRUE(frame->CurrentEventField().isEmpty());
    // An unknown action changes the value and fires nothing.
    type(*frame, "N", "x");
    EXPECT_EQ(frame->LocalFormData()->GetField("N"), "x");
}

TEST_F(FrameTest, ActionsByNameUpdateFieldsAndClearing)
{
    auto frame = build(kTwoFields);
    EXPECT_EQ(frame->FindAction("applybutton"), frame->ApplyData());
    EXPECT_EQ(frame->FindAction("CLEARBUTTON"), frame->ClearData());
    EXPECT_EQ(frame->FindAction("NOTHING"), nullptr);
    QAction own(nullptr);
    own.setObjectName("APPLYBUTTON");
    // Actions handed in from outside are searched before the frame's own, so one with the same
    // name takes the place of the built-in apply action.
    frame->ExternalCustomActions = {&own};
    EXPECT_EQ(frame->FindAction("ApplyButton"), &own);

    TGenericDataSet data;
    data.SetField("A", "alpha");
    frame->SetDataSet(&data);
    frame->LocalFormData()->SetField("A", "one");
    frame->LocalFormData()->SetField("C", "two");
    // Values written straight into the private copy do not move the controls by themselves. This
    // entry lists the fields that UpdateFields is to show again.
    frame->LocalFormData()->SetField("_UPDATEFIELDS_", "A,C");
    frame->UpdateFields();
    EXPECT_EQ(edit(*frame, "A")->text(), "one");
    EXPECT_EQ(edit(*frame, "C")->text(), "two");

    // Clearing asks first. The answers are queued in the order they are used: Cancel leaves the
    // fields as they are, OK empties them.
    prompts.queueMessage(ov::mrCancel);
    frame->ClearData()->trigger();
    EXPECT_EQ(edit(*frame, "A")->text(), "one");
    prompts.queueMessage(ov::mrOk);
    frame->ClearData()->trigger();
    EXPECT_EQ(edit(*frame, "A")->text(), "");
    EXPECT_TRUE(frame->LocalFormData()->IsEmpty());
    // Clearing counts as a change by the user.
    EXPECT_TRUE(frame->IsModified());
}

TEST_F(FrameTest, FlowLayoutPlacesFieldsRowsAndCells)
{
    auto frame = build(R"(<form left-margin="10" top-margin="10"><PAGE id="P" description="P">
        <field id="F1" description="1" width="100" label-width="80"/>
        <field id="F2" description="2" width="100" label-width="80"/>
        <field id="F3" description="3" width="100" label-width="80"/><br/>
        <field id="F4" description="4" width="100" label-width="80"/>
        <tr><td><field id="T1" description="t1" width="50" label-width="20"/></td>
            <td><field id="T2" description="t2" width="50" label-width="20"/></td></tr>
        <tr><td><field id="T3" description="t3" width="50" label-width="20"/></td></tr>
        <POSITION y="300"/><field id="POS" description="p" width="50"/>
        </PAGE></form>)");
    auto pos = [&](const char* id) { return frame->GetField(id)->Pos(); };
    // A field is as wide as its label and its edit together, 80 + 100 = 180, so the fields of the
    // first row start at 10, 190 and 370.
    EXPECT_EQ(pos("F1"), QPoint(10, 10));
    EXPECT_EQ(pos("F2"), QPoint(190, 10));
    EXPECT_EQ(pos("F3"), QPoint(370, 10));
    const int h = frame->GetField("F1")->CalcSize().height();
    // A row starts 3 pixels below the one before. The height is asked from the field, so the check
    // does not depend on a fixed number.
    EXPECT_EQ(pos("F4"), QPoint(10, 10 + h + 3));
    // The second cell follows the first directly: label 20 plus edit 50 gives 70.
    EXPECT_EQ(pos("T2").x(), pos("T1").x() + 70);
    // The second row starts at the same left margin as the first.
    EXPECT_EQ(pos("T3").x(), pos("T1").x());
    EXPECT_EQ(pos("POS").y(), 300);
    // F3 begins at 370 and is 180 wide, so the form must reach at least 550.
    EXPECT_GE(frame->FormWidth(), 370 + 180);
    EXPECT_TRUE(frame->BuildErrors().isEmpty());
}

TEST_F(FrameTest, BadPageColourFallsBackAndEmptyFormsBuild)
{
    auto frame = build(
        R"(<form><PAGE id="P" description="P" bkgcolor="notacolour"><field id="A" description="A"/></PAGE>
        <PAGE id="Q" description="" bkgcolor="clWhite"/></form>)");
    ASSERT_EQ(frame->Pages().size(), 2u);
    EXPECT_EQ(frame->Pages()[0]->FColor, ov::ColorToQColor(mainForm.colorMapColor));
    EXPECT_EQ(frame->Pages()[1]->FColor, QColor(Qt::white));
    // Just the unknown colour is reported; the empty caption of the second page is no error.
    EXPECT_EQ(frame->BuildErrors().size(), 1);
    // A page without a caption gets no visible tab next to others, yet ShowPage can still reach it
    // by its id, in either case.
    EXPECT_FALSE(frame->PageControl()->isTabVisible(1));
    EXPECT_TRUE(frame->ShowPage("q"));
    // A form whose only page has no caption shows that page without tabs.
    auto single = build(R"(<form><PAGE id="ONLY"><field id="A" description="A"/></PAGE></form>)");
    single->show();
    EXPECT_FALSE(single->PageControl()->tabBar()->isVisible());
    EXPECT_TRUE(single->GetField("A")->GetWinControl()->isVisible());
    EXPECT_FALSE(frame->ShowPage("none"));

    TdynamicFrame empty(&mainForm.State());
    // An unknown form id must leave a frame that can still be built and fitted: it has no pages,
    // but a definite small size.
    empty.LoadForm2("NO_SUCH_FORM");
    empty.BuildForm();
    empty.FitSize();
    EXPECT_TRUE(empty.Pages().empty());
    EXPECT_EQ(empty.size(), QSize(4, 9));
}

TEST_F(FrameTest, BuildingAgainReplacesEverything)
{
    auto frame = build(kTwoFields);
    // The helper has already built the form once. If the old parts stayed, there would be two
    // pages and two tabs.
    frame->BuildForm();
    EXPECT_EQ(frame->Pages().size(), 1u);
    EXPECT_EQ(frame->Pages()[0]->Fields().size(), 3u);
    EXPECT_EQ(frame->PageControl()->count(), 1);
}

} // namespace
