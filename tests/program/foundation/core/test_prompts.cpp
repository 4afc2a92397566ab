/*
 * Drives the message, query and form prompts against a scripted prompt service held by the test
 * environment. A test queues an answer, calls the prompt, then inspects the request that the
 * service recorded. Requests pile up in call order for the length of a test, so an index counts
 * the calls made since it began. Texts and captions come from the German file written in SetUp, or
 * from defaults where it has no entry.
 */
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovprompts.h"

#include "support/program/datasetlines.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

struct PromptTest : ::testing::Test {
    FoundationTestEnv env;
    void SetUp() override
    {
        // BROKEN expects a number but will be given a string, and PERCENT holds bare percent signs
        // to show which prompts treat their text as a format.
        FoundationTestEnv::write(
            env.program("config/ovlang_DE.ini"),
            "[BUTTON_CAPTIONS]\nYes_BUTTON=&Ja\nNo_BUTTON=&Nein\nDoNotAskAgain_BUTTON=Nicht mehr\\nfragen\n"
            "[PROMPT_TEXTS]\nCONFIRM_PERSON_DELETE_SINGLE=%s wirklich löschen?\\nEndgültig.\n"
            "BROKEN=%d wirklich löschen?\nPERCENT=100%% sicher, 50% fertig\n"
            "[PROMPT_CAPTIONS]\nCONFIRM_PERSON_DELETE_SINGLE=Gast löschen\n");
        SwitchLanguage("DE");
    }
};

} // namespace

TEST_F(PromptTest, MessageDialogTakesButtonCaptionsFromTheLanguageFiles)
{
    env.prompts.queueMessage(ov::mrYes);
    EXPECT_EQ(
        ShowMessageDialog("Text", "Titel", ov::MessageKind::Confirmation, 0, 1, ov::mbYes | ov::mbNo | ov::mbCancel),
        ov::mrYes);
    // Captions sit at a fixed place for each button, not in the order requested: Cancel is the
    // third button asked for but is found at index 3, and index 2 stays empty.
    const ov::MessageRequest& r = env.prompts.messages().at(0);
    EXPECT_EQ(r.buttonCaptions.at(0), "&Ja");
    EXPECT_EQ(r.buttonCaptions.at(1), "&Nein");
    EXPECT_EQ(r.buttonCaptions.at(3), "Cancel"); // missing: the name, and recorded
    EXPECT_EQ(r.buttonCaptions.at(2), "");       // not requested
    EXPECT_EQ(r.defaultButton, 1);
    EXPECT_EQ(r.background, env.mainForm.colorMapColor);
    TUTF8IniFile missing(env.user("config/ovlang_DE.ini"));
    EXPECT_EQ(missing.ReadString("BUTTON_CAPTIONS", "Cancel_BUTTON", ""), "Cancel");
}

TEST_F(PromptTest, CheckBoxIsFoldedIntoTheResult)
{
    struct Case {
        unsigned buttons;
        int pressed;
        bool ticked;
        int result;
    };
    // The tick changes Yes to YesToAll, No to NoToAll and OK to Close, but Cancel stays Cancel. A
    // caller that offers the check box must therefore expect both forms of an answer.
    const Case cases[] = {
        {ov::mbYes | ov::mbNo | ov::mbDoNotAskAgain, ov::mrYes, true, ov::mrYesToAll},
        {ov::mbYes | ov::mbNo | ov::mbDoNotAskAgain, ov::mrYes, false, ov::mrYes},
        {ov::mbYes | ov::mbNo | ov::mbDoNotAskAgain, ov::mrNo, true, ov::mrNoToAll},
        {ov::mbOK | ov::mbDoNotShowAgain, ov::mrOk, true, ov::mrClose},
        {ov::mbOK | ov::mbDoNotShowAgain, ov::mrOk, false, ov::mrOk},
        {ov::mbOK | ov::mbCancel | ov::mbDoNotShowAgain, ov::mrCancel, true, ov::mrCancel},
    };
    for (const auto& c : cases) {
        env.prompts.queueMessage(c.pressed, c.ticked);
        EXPECT_EQ(ShowMessageDialog("t", "c", ov::MessageKind::Confirmation, 0, 0, c.buttons), c.result);
    }
    // The escaped break in the file reaches the dialog as CR LF. Index 3 is the first row with the
    // other check box, which has no German caption and shows its English default.
    EXPECT_EQ(env.prompts.messages().at(0).checkBoxCaption, "Nicht mehr\r\nfragen");
    EXPECT_EQ(env.prompts.messages().at(3).checkBoxCaption, "Do not show again");
}

TEST_F(PromptTest, PromptShortcutsFormatTheirTextsChecked)
{
    env.prompts.queueMessage(ov::mrNo);
    EXPECT_EQ(AskYesNo("CONFIRM_PERSON_DELETE_SINGLE", {"Anna Schmidt"}, 1), ov::mrNo);
    const ov::MessageRequest& r = env.prompts.messages().at(0);
    // The break in a prompt text becomes a single LF, unlike the CR LF of the check box caption.
    EXPECT_EQ(r.text, QString::fromUtf8("Anna Schmidt wirklich löschen?\nEndgültig."));
    EXPECT_EQ(r.caption, QString::fromUtf8("Gast löschen"));
    EXPECT_EQ(r.kind, ov::MessageKind::Confirmation);
    EXPECT_EQ(r.buttons, ov::mbYes | ov::mbNo);
    EXPECT_EQ(r.defaultButton, 1);

    // A translation whose placeholder does not fit: the key is shown.
    AskYesNoToAll("BROKEN", {"text"}, 0);
    EXPECT_EQ(env.prompts.messages().at(1).text, "BROKEN");
    EXPECT_EQ(env.prompts.messages().at(1).buttons, 779u);

    ShowInfoMessage("TE_SAVE_CONTAINS_TABLES");
    ShowWarningMessage("IMPORT_WARN", {3});
    ShowPrompt("SIMPLE");
    ShowPrompt("PERCENT");
    ShowPromptFmt("FMT", ov::MessageKind::Error, {1});
    const auto& m = env.prompts.messages();
    EXPECT_EQ(m.at(2).kind, ov::MessageKind::Information);
    EXPECT_EQ(m.at(2).caption, "TE_SAVE_CONTAINS_TABLES");
    EXPECT_EQ(m.at(3).kind, ov::MessageKind::Warning);
    EXPECT_EQ(m.at(4).kind, ov::MessageKind::Custom);
    EXPECT_EQ(m.at(4).buttons, unsigned(ov::mbOK));
    // ShowPrompt takes no arguments and leaves the text alone, so the doubled percent sign is not
    // reduced to one.
    EXPECT_EQ(m.at(5).text, "100%% sicher, 50% fertig"); // not a format
    EXPECT_EQ(m.at(6).kind, ov::MessageKind::Error);
}

TEST_F(PromptTest, QueryDialogsAndDynamicPromptsPassValuesThroughTheService)
{
    QString name = "Tisch 1";
    // The first argument says whether the form is accepted, and the pairs are the values it sends
    // back. The old name travels in as the field's starting value and is replaced only on
    // acceptance.
    env.prompts.queueForm(true, {{"QUERYRESULT", "Tisch 2"}});
    EXPECT_TRUE(ShowQueryDialog("RENAME_OBJECT", name));
    EXPECT_EQ(name, "Tisch 2");
    EXPECT_EQ(env.prompts.formPrompts().at(0).formId, "RENAME_OBJECT");
    EXPECT_EQ(env.prompts.formPrompts().at(0).values.at(0).second, "Tisch 1");
    env.prompts.queueForm(false);
    EXPECT_FALSE(ShowQueryDialog("RENAME_OBJECT", name));
    EXPECT_EQ(name, "Tisch 2");

    QString a = "n", b = "d", c = "h";
    // Nothing is sent back for the second field, so b keeps d. The nullptr argument does not shift
    // the numbering: c after it still receives QUERYRESULT3.
    env.prompts.queueForm(true, {{"QUERYRESULT1", "N"}, {"QUERYRESULT3", "H"}});
    EXPECT_TRUE(ShowQueryDialog3("SAVE_OBJECT", a, b, nullptr, c));
    EXPECT_EQ(QStringList({a, b, c}), QStringList({"N", "d", "H"}));

    TGenericDataSet group;
    group.SetField("GROUPNAME", "Familie");
    group.SetField("COLOR", "1");
    QStringList changes;
    // Set after the fields are filled, so the list holds just the changes made through the
    // prompts.
    group.OnDataChange = [&](const QString& f, const QString&, QString&) { changes << f; };
    TGenericDataSet* p = &group;
    // The form carries a changed name but is refused, so X must not reach the data set.
    env.prompts.queueForm(false, {{"GROUPNAME", "X"}});
    EXPECT_FALSE(ShowDynamicPrompt("GROUPDATA", p, env.mainForm.NEWGROUPNAME_VALIDATE()));
    EXPECT_EQ(group.GetField("GROUPNAME"), "Familie");
    EXPECT_EQ(env.prompts.formPrompts().last().validateAction, env.mainForm.NEWGROUPNAME_VALIDATE());
    env.prompts.queueForm(true, {{"GROUPNAME", "Freunde"}});
    EXPECT_TRUE(ShowDynamicPrompt("GROUPDATA", p));
    // COLOR was not among the returned values and keeps both its value and its place.
    EXPECT_EQ(DataSetLines(group), (QStringList{"GROUPNAME=Freunde", "COLOR=1"}));
    EXPECT_TRUE(changes.contains("GROUPNAME"));

    // With a null pointer, an accepted prompt creates the data set and hands it back through this
    // variable. The caller owns it, hence the delete at the end.
    TGenericDataSet* created = nullptr;
    env.prompts.queueForm(true, {{"A", "1"}});
    EXPECT_TRUE(ShowDynamicPrompt("NEW", created));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetField("A"), "1");
    delete created;
}
