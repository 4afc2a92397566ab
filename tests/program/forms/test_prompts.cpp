// Prompt dialogs built from form definitions, and the message routines,
// answered by the scripted prompt service or driven through their actions.

#include "formstestenv.h"

#include "dynforms/fieldkinds.h"
#include "dynforms/promptform.h"
#include "foundation/ovprompts.h"
#include "foundation/refvariant.h"
#include "rooms/guest.h"
#include "support/prompts/scriptedprompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture with a small form of one text field and the buttons OK and Cancel. Tests of the dialog
// follow the same path: PrepareFormPrompt() fills it from the request, the test acts on its
// fields, and FinishFormPrompt() takes the values back if it was accepted.
class PromptsTest : public FormsTest {
protected:
    void SetUp() override
    {
        writeForm("QUERY_TEST", R"(<form caption="Name"><PAGE id="P">
            <field id="QUERYRESULT" description="Name" label-width="60" width="150"/><br/>
            <HORZ_SPACE amount="60"/><field id="OK_BUTTON" type="BUTTON" description="OK" width="70" default="1"/>
            <field id="CANCEL_BUTTON" type="BUTTON" description="Cancel" width="70"/></PAGE></form>)");
    }
};

TEST_F(PromptsTest, QueryDialogEditsItsValueAndOkTakesItOver)
{
    ov::FormPromptRequest request;
    request.formId = "QUERY_TEST";
    request.values = {{"QUERYRESULT", "old name"}};
    TDynamicPromptForm dialog(&mainForm.State());
    TGenericDataSet values;
    // Loads the form named in the request and puts the request's values into its fields. `values`
    // has to live as long as the prompt is in use.
    PrepareFormPrompt(dialog, values, request);
    EXPECT_EQ(dialog.windowTitle(), "Name");
    // A field without a type is a text field, which this unchecked cast depends on.
    auto* edit = static_cast<TFormField_Text*>(dialog.fdynform->GetField("QUERYRESULT"))->fControl;
    EXPECT_EQ(edit->text(), "old name");
    edit->setText("new name");
    // click() runs the button's action directly, so the dialog needs neither showing nor an event
    // loop, and its result is set when the call returns.
    static_cast<TFormField_Button*>(dialog.fdynform->GetField("OK_BUTTON"))->fControl->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    FinishFormPrompt(dialog, request);
    // The two buttons are fields of the form as well, but they add no values to the request.
    ASSERT_EQ(request.values.size(), 1);
    EXPECT_EQ(request.values[0].second, "new name");
}

// A prompt whose form gives no position opens centred on the window that
// opened it (the report settings), not at its corner.
TEST_F(PromptsTest, PromptOpensCentredOnItsWindow)
{
    QWidget main;
    main.setGeometry(200, 150, 900, 700);
    main.show();
    ov::FormPromptRequest request;
    request.formId = "QUERY_TEST";
    // The second argument makes `main` the window that the prompt is centred on.
    TDynamicPromptForm dialog(&mainForm.State(), &main);
    TGenericDataSet values;
    PrepareFormPrompt(dialog, values, request);
    dialog.show();
    // The distance is the sum of the horizontal and the vertical offset. A few pixels are allowed,
    // since halving odd sizes rounds and window frames differ.
    EXPECT_LE((dialog.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 4)
        << dialog.frameGeometry().center().x() << "," << dialog.frameGeometry().center().y();
    dialog.hide();
}

TEST_F(PromptsTest, CancelLeavesTheValuesAlone)
{
    ov::FormPromptRequest request;
    request.formId = "QUERY_TEST";
    request.values = {{"QUERYRESULT", "kept"}};
    TDynamicPromptForm dialog(&mainForm.State());
    TGenericDataSet values;
    PrepareFormPrompt(dialog, values, request);
    static_cast<TFormField_Text*>(dialog.fdynform->GetField("QUERYRESULT"))->fControl->setText("typed");
    static_cast<TFormField_Button*>(dialog.fdynform->GetField("CANCEL_BUTTON"))->fControl->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Called after a cancel too. It goes by the dialog's result, so the typed text is dropped and
    // the request keeps its value.
    FinishFormPrompt(dialog, request);
    EXPECT_EQ(request.values[0].second, "kept");
}

TEST_F(PromptsTest, AValidateActionThatDisablesItselfKeepsTheDialogOpen)
{
    QAction validate;
    bool accept = false;
    TGenericDataSet* seen = nullptr;
    // The action answers through its own enabled state: staying enabled lets the dialog close,
    // disabling itself keeps it open. `accept` is captured by reference, so changing it later
    // changes the next answer.
    QObject::connect(&validate, &QAction::triggered, [&] {
        // The dialog passes its local form data in the action's data, where the routine finds the
        // values that are being typed.
        seen = RefTarget<TGenericDataSet>(validate.data());
        validate.setEnabled(accept);
    });
    ov::FormPromptRequest request;
    request.formId = "QUERY_TEST";
    request.validateAction = &validate;
    TDynamicPromptForm dialog(&mainForm.State());
    TGenericDataSet values;
    PrepareFormPrompt(dialog, values, request);
    dialog.OK_BUTTON->trigger();
    // Zero is the result of a dialog that has not been closed yet.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(seen, dialog.fdynform->LocalFormData());
    // The OK action follows the validate action, which disabled itself in the run before.
    dialog.OK_BUTTONUpdate();
    EXPECT_FALSE(dialog.OK_BUTTON->isEnabled());
    accept = true;
    // Called directly, because trigger() does nothing on a disabled QAction and OK was disabled
    // just above.
    dialog.OK_BUTTONExecute(); // OK enables the validate action before running it
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    FinishFormPrompt(dialog, request);
    // Finishing also takes the reference to the form data out of the action, which lives longer
    // than the prompt.
    EXPECT_FALSE(validate.data().isValid());
}

TEST_F(PromptsTest, AValidateActionReadsNothingOfAPromptThatWent)
{
    QAction validate;
    ov::FormPromptRequest request;
    request.formId = "QUERY_TEST";
    request.validateAction = &validate;
    // Declared outside the block so that it outlives the dialog. What disappears at the closing
    // brace is the dialog's own form data, the object the action refers to.
    TGenericDataSet values;
    {
        TDynamicPromptForm dialog(&mainForm.State());
        PrepareFormPrompt(dialog, values, request);
        EXPECT_EQ(RefTarget<TGenericDataSet>(validate.data()), dialog.fdynform->LocalFormData());
        EXPECT_EQ(RefTarget<TOV_Guest>(validate.data()), nullptr) << "only the kind of object asked for";
    }
    // Freed without being finished: the values it held are not read.
    EXPECT_EQ(RefTarget<TGenericDataSet>(validate.data()), nullptr);
}

TEST_F(PromptsTest, ScriptedAnswersReachTheCallers)
{
    QString value = "before";
    // An answer is queued before the call that uses it. The first argument says whether the form
    // is accepted, and a refused one must leave `value` as it was.
    prompts.queueForm(false);
    EXPECT_FALSE(ShowQueryDialog("QUERY_TEST", value));
    EXPECT_EQ(value, "before");
    prompts.queueForm(true, {{"QUERYRESULT", "after"}});
    EXPECT_TRUE(ShowQueryDialog("QUERY_TEST", value));
    EXPECT_EQ(value, "after");

    // Starting from null makes the call create the data set. It then belongs to the caller, who
    // deletes it below.
    TGenericDataSet* created = nullptr;
    prompts.queueForm(true, {{"NAME", "x"}});
    EXPECT_TRUE(ShowDynamicPrompt("QUERY_TEST", created));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetField("NAME"), "x");
    delete created;

    struct Case {
        int answer;
        bool ticked;
        int expected;
    } remember[] = {{ov::mrYes, true, ov::mrYesToAll}, {ov::mrNo, true, ov::mrNoToAll}, {ov::mrYes, false, ov::mrYes}};
    for (const Case& c : remember) {
        prompts.queueMessage(c.answer, c.ticked);
        EXPECT_EQ(AskYesNoRemember("Q", {}, 0), c.expected);
    }
    prompts.queueMessage(ov::mrOk, true);
    // With the box ticked the answer is mrClose, not the mrOk that was queued.
    EXPECT_EQ(ShowInfoOnce("I"), ov::mrClose);
    prompts.queueMessage(ov::mrCancel);
    // A key without a text in the language file is shown as it stands, as the message and as the
    // caption.
    EXPECT_EQ(AskOkCancel("MISSING_KEY"), ov::mrCancel);
    EXPECT_EQ(prompts.messages().last().text, "MISSING_KEY");
    EXPECT_EQ(prompts.messages().last().caption, "MISSING_KEY");
    EXPECT_EQ(prompts.messages().last().buttons, unsigned(ov::mbOK | ov::mbCancel));
}

// A dialog class of its own, as the card designer brings one.
class TCardLikeForm : public TDynamicPromptForm {
public:
    using TDynamicPromptForm::TDynamicPromptForm;
    int built = 0;
};

TEST_F(PromptsTest, EditDataSetInDialogOfAGivenClass)
{
    TCardLikeForm* made = nullptr;
    // Creates the dialog and keeps its address in `made`, so that the runner can check that it was
    // given this very object and not one of the standard class.
    auto cls = [this, &made](QWidget* parent) { return made = new TCardLikeForm(&mainForm.State(), parent); };
    int changes = 0;
    TGenericDataSet data;
    data.SetField("QUERYRESULT", "old");
    // Counts the writes to the caller's data. One field is edited and taken over once on OK, so
    // the count must end at 1.
    data.OnDataChange = [&](const QString&, const QString&, QString&) { ++changes; };
    // The runner takes the place of showing the dialog and waiting for the user. It gets the
    // prepared dialog, acts in it and returns the result.
    SetPromptDialogRunner([&](TDynamicPromptForm& d) {
        EXPECT_EQ(&d, made);
        EXPECT_EQ(d.palette().color(QPalette::Window), QColor(226, 226, 240));
        static_cast<TFormField_Text*>(d.fdynform->GetField("QUERYRESULT"))->fControl->setText("new");
        EXPECT_EQ(data.GetField("QUERYRESULT"), "old") << "the caller's data waits for OK";
        static_cast<TFormField_Button*>(d.fdynform->GetField("OK_BUTTON"))->fControl->click();
        return d.result();
    });
    // The call takes the pointer itself, since it may have to fill it in, so a variable is needed
    // instead of the address of `data`.
    TGenericDataSet* p = &data;
    EXPECT_TRUE(EditDataSetInDialog(&mainForm.State(), cls, "QUERY_TEST", p));
    EXPECT_EQ(data.GetField("QUERYRESULT"), "new");
    EXPECT_EQ(changes, 1);

    // Cancelled: unchanged.
    SetPromptDialogRunner([](TDynamicPromptForm& d) {
        static_cast<TFormField_Text*>(d.fdynform->GetField("QUERYRESULT"))->fControl->setText("other");
        // No button is pressed here. The value returned by the runner is enough to count as a
        // cancel.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(EditDataSetInDialog(&mainForm.State(), cls, "QUERY_TEST", p));
    EXPECT_EQ(data.GetField("QUERYRESULT"), "new");

    // Without a data set the caller gets a new one; offscreen without a
    // runner nothing can answer, so the dialog counts as cancelled.
    SetPromptDialogRunner(nullptr);
    TGenericDataSet* fresh = nullptr;
    EXPECT_FALSE(EditDataSetInDialog(&mainForm.State(), nullptr, "QUERY_TEST", fresh));
    // The new data set is handed over even though the dialog was cancelled, so the caller has to
    // delete it in that case too.
    ASSERT_NE(fresh, nullptr);
    delete fresh;
}

} // namespace

TEST_F(PromptsTest, AFormWhoseTemplateIsMissingDoesNotOpenAndSaysWhichFileIsMissing)
{
    // The text must be in the file before SwitchLanguage() reads the language. The missing file's
    // name takes the place of %s.
    writeConfig("ovlang_EN.ini", "[PROMPT_TEXTS]\nFORM_TEMPLATE_MISSING=Missing: %s\n");
    SwitchLanguage("EN");
    writeForm("HALF", R"(<form caption="Half"><PAGE id="P">
        <field id="QUERYRESULT" description="Name" width="150"/><br/>
        <include template="GONE"/>
        <field id="OK_BUTTON" type="BUTTON" description="OK" width="70"/></PAGE></form>)");
    ov::FormPromptRequest request;
    request.formId = "HALF";
    request.values = {{"QUERYRESULT", "kept"}};
    // The form is refused as a whole, although its fields before and after the include could be
    // built. The request keeps its values and one error message is shown.
    EXPECT_FALSE(RunFormPrompt(&mainForm.State(), request));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().first().kind, ov::MessageKind::Error);
    EXPECT_TRUE(prompts.messages().first().text.startsWith("Missing: "))
        << prompts.messages().first().text.toStdString();
    // The file name is made from the template's name and the current language, so GONE with EN
    // gives GONE_EN.xml.
    EXPECT_TRUE(prompts.messages().first().text.contains("GONE_EN.xml"));
    EXPECT_EQ(request.values, (QList<QPair<QString, QString>>{{"QUERYRESULT", "kept"}}));

    // Once the template is there the same form opens whole.
    writeForm("GONE", "<form-pages>here</form-pages>");
    TDynamicPromptForm dialog(&mainForm.State());
    TGenericDataSet values;
    PrepareFormPrompt(dialog, values, request);
    EXPECT_FALSE(dialog.fdynform->BuildEnded());
    EXPECT_NE(dialog.fdynform->GetField("OK_BUTTON"), nullptr);
    // Still the one message from the first attempt, so this build reported nothing new.
    EXPECT_EQ(prompts.messages().size(), 1);
}

// The page P is tied to all four sides and grows with the dialog. In it, WIDE is tied left and
// right and stretches, MOVED is tied to the right and shifts, and KEPT has no anchors given and
// stays.
TEST_F(PromptsTest, AnchoredFieldsFollowTheDialogWhenItIsResized)
{
    writeForm("ANCHORS", R"(<form caption="Anchors">
        <PAGE id="P" description="P" anchors="left,top,right,bottom">
        <field id="WIDE" description="Wide" label-width="60" width="100" anchors="left,top,right"/><br/>
        <field id="MOVED" description="Moved" label-width="60" width="100" anchors="top,right"/><br/>
        <field id="KEPT" description="Kept" label-width="60" width="100"/></PAGE>
        <PAGE id="Q" description="Q"><field id="FIXED" description="Fixed" width="100" anchors="left,right"/></PAGE>
        </form>)");
    ov::FormPromptRequest request;
    request.formId = "ANCHORS";
    TDynamicPromptForm dialog(&mainForm.State());
    TGenericDataSet values;
    PrepareFormPrompt(dialog, values, request);
    dialog.show();
    // Lets the pending show and layout events run before the positions are recorded as the
    // starting point.
    QCoreApplication::processEvents();
    auto control = [&](const char* id) { return dialog.fdynform->GetField(id)->GetWinControl(); };
    const QRect wide = control("WIDE")->geometry(), moved = control("MOVED")->geometry(),
                kept = control("KEPT")->geometry(), fixed = control("FIXED")->geometry();
    dialog.resize(dialog.width() + 120, dialog.height() + 40);
    QCoreApplication::processEvents();
    // A dialog wider by 120 moves the right edge of WIDE by 120. The 40 added to the height change
    // nothing, as none of these fields is tied to the bottom.
    EXPECT_EQ(control("WIDE")->geometry(), wide.adjusted(0, 0, 120, 0));
    EXPECT_EQ(control("MOVED")->geometry(), moved.translated(120, 0));
    EXPECT_EQ(control("KEPT")->geometry(), kept);
    SaveFormPicture(dialog, "prompt_anchors");
    // A page anchored left and top keeps its size, so its fields stay too.
    dialog.fdynform->ShowPage("Q");
    QCoreApplication::processEvents();
    EXPECT_EQ(control("FIXED")->geometry(), fixed);
    // Back to the first size, back to the first places.
    dialog.fdynform->ShowPage("P");
    dialog.resize(dialog.width() - 120, dialog.height() - 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(control("WIDE")->geometry(), wide);
    EXPECT_EQ(control("MOVED")->geometry(), moved);
}

namespace {

// Builds the real dialog for a form prompt, lets the test act in it, then
// answers OK.
class BuildingPrompts : public ov::ScriptedPromptService {
public:
    // Run while the dialog is open and its events are processed. When it is empty the prompt is
    // accepted as it was filled.
    std::function<void(TDynamicPromptForm&)> act;
    bool promptForm(ov::FormPromptRequest& request) override
    {
        // As the program's form runner: over the installed state (the
        // fixture's fake main window's).
        TDynamicPromptForm dialog(ProgramState());
        TGenericDataSet values;
        PrepareFormPrompt(dialog, values, request);
        dialog.show();
        QCoreApplication::processEvents();
        if (act)
            act(dialog);
        // Closing comes before finishing, because FinishFormPrompt() takes the values over only
        // from an accepted dialog.
        dialog.done(QDialog::Accepted);
        FinishFormPrompt(dialog, request);
        return true;
    }
};

} // namespace

TEST_F(PromptsTest, ShowDynamicPromptHandsItsPaintRoutinesToTheRenderAreas)
{
    // COLOUR names SWATCH as the field to update, so typing a colour repaints the area. The other
    // three areas differ in background colour and height and get no routine.
    writeForm("PREVIEW", R"(<form caption="Preview"><PAGE id="P">
        <field id="COLOUR" description="Colour" label-width="60" width="100" update-field="SWATCH"/><br/>
        <field id="SWATCH" type="RENDERAREA" description="" width="80" height="60"/>
        <field id="PLAIN" type="RENDERAREA" description="" width="40" height="5" background-color="clYellow"/>
        <field id="ODD" type="RENDERAREA" description="" width="40" background-color="nocolour"/>
        <field id="DARK" type="RENDERAREA" description="" width="40" height="30"/></PAGE></form>)");
    BuildingPrompts building;
    QStringList asked;
    // The routine draws the colour the user is typing, read from the form.
    ov::RenderProcSupplier supplier = [&](const QString& id) -> ov::RenderAreaPaint {
        asked << id;
        if (id.compare("swatch", Qt::CaseInsensitive) != 0)
            return {};
        return [](QPainter& p, const QRect& r, QWidget* area) {
            // The area gives access to the form's current values, so the routine sees a colour
            // before OK is pressed.
            TGenericDataSet* values = static_cast<TRenderArea*>(area)->GetFormDataset();
            p.fillRect(r.adjusted(2, 2, -2, -2), QColor(values->GetField("COLOUR")));
        };
    };
    building.act = [&](TDynamicPromptForm& dialog) {
        auto area = [&](const char* id) {
            return static_cast<TRenderArea*>(dialog.fdynform->GetField(id)->GetWinControl());
        };
        // Draws the area into an image and reads its middle pixel, which lies well inside the two
        // pixels of margin that the routine leaves.
        auto centre = [&](const char* id) {
            return area(id)->grab().toImage().pixelColor(area(id)->width() / 2, area(id)->height() / 2);
        };
        EXPECT_EQ(centre("SWATCH"), QColor("red"));
        auto* edit = qobject_cast<QLineEdit*>(dialog.fdynform->GetField("COLOUR")->GetWinControl());
        // With the old text selected, the first key replaces it, so the field ends as blue and not
        // as redblue.
        edit->selectAll();
        QTest::keyClicks(edit, "blue");
        QCoreApplication::processEvents();
        EXPECT_EQ(centre("SWATCH"), QColor("blue"));
        SaveFormPicture(dialog, "prompt_renderarea");
        EXPECT_EQ(centre("PLAIN"), QColor(Qt::yellow));
        EXPECT_EQ(area("PLAIN")->height(), 20); // never below 20 pixels
        // A background colour that cannot be read gives white, while DARK, which names none, is
        // black.
        EXPECT_EQ(centre("ODD"), QColor(Qt::white));
        EXPECT_EQ(centre("DARK"), QColor(Qt::black));
        // A render area only displays, so it must refuse the focus.
        EXPECT_FALSE(dialog.fdynform->GetField("SWATCH")->SetFocus());
    };
    TGenericDataSet given;
    given.SetField("COLOUR", "red");
    TGenericDataSet* values = &given;
    ASSERT_TRUE(ShowDynamicPrompt("PREVIEW", values, nullptr, {}, supplier));
    EXPECT_EQ(given.GetField("COLOUR"), "blue");
    // The supplier is asked once for each area in the order of the form. The text field COLOUR is
    // not asked for.
    EXPECT_EQ(asked, (QStringList{"SWATCH", "PLAIN", "ODD", "DARK"}));
}
