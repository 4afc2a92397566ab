/*
 * Exercises the replaceable prompt service that Prompts() returns. Constructing a scripted service
 * installs it and destroying it brings back the previous one, so each test keeps its service in a
 * local variable. Answers are queued by kind before the code under test asks, and every request is
 * recorded for checking afterwards. The remaining tests cover empty queues, running without an
 * application, and the button tables.
 */
#include "platform/prompts.h"
#include "support/prompts/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace ov;

TEST(ScriptedPromptService, AnswersFromQueuesAndRecordsWhatWasAsked)
{
    ScriptedPromptService prompts;
    EXPECT_EQ(&Prompts(), &prompts);
    prompts.queueMessage(mrNo, true);
    prompts.queueText(QString("Saal 2"));
    prompts.queueForm(true, {{"QUERYRESULT", "neu"}});
    prompts.queueFiles(QStringList{"/tmp/a.ove"});
    // An empty optional plays a user who cancels the folder dialog.
    prompts.queueFolder(std::nullopt);

    MessageRequest m;
    m.caption = "Frage";
    m.buttons = mbYes | mbNo;
    const MessageAnswer a = Prompts().message(m);
    EXPECT_EQ(a.result, mrNo);
    EXPECT_TRUE(a.checked);
    EXPECT_EQ(Prompts().promptText({"Name", "Raum", "Saal"}), QString("Saal 2"));
    FormPromptRequest f;
    f.formId = "RENAME_OBJECT";
    f.values = {{"QUERYRESULT", "alt"}, {"OTHER", "x"}};
    EXPECT_TRUE(Prompts().promptForm(f));
    // The queued form answer is merged by key into the caller's values: QUERYRESULT changes, while
    // OTHER, which the answer does not mention, stays.
    EXPECT_EQ(f.values, (QList<QPair<QString, QString>>{{"QUERYRESULT", "neu"}, {"OTHER", "x"}}));
    EXPECT_EQ(Prompts().chooseFiles({}), QStringList{"/tmp/a.ove"});
    EXPECT_FALSE(Prompts().chooseFolder({}).has_value());

    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].caption, "Frage");
    EXPECT_EQ(prompts.formPrompts()[0].values[0].second, "alt"); // recorded as asked
    EXPECT_EQ(prompts.totalAsked(), 5);
    EXPECT_EQ(prompts.unanswered(), 0);
}

TEST(ScriptedPromptService, EmptyQueueAnswersDefaultButtonOrCancel)
{
    ScriptedPromptService prompts;
    MessageRequest m;
    m.buttons = mbYes | mbNo | mbCancel;
    m.defaultButton = 1;
    EXPECT_EQ(Prompts().message(m).result, mrNo);
    FormPromptRequest f;
    EXPECT_FALSE(Prompts().promptForm(f));
    EXPECT_FALSE(Prompts().promptText({}).has_value());
    // The message counts as unanswered too, although its default button gave it a usable result.
    EXPECT_EQ(prompts.unanswered(), 3);
}

TEST(ScriptedPromptService, NestedServicesRestoreThePreviousOne)
{
    ScriptedPromptService outer;
    {
        // Scope order matters here: the inner service must be destroyed before the outer one is
        // expected back.
        ScriptedPromptService inner;
        EXPECT_EQ(&Prompts(), &inner);
    }
    EXPECT_EQ(&Prompts(), &outer);
}

TEST(PromptService, WithoutApplicationNothingWaits)
{
    // No service installed and no application: answered at once.
    MessageRequest m;
    m.buttons = mbOK | mbCancel;
    m.defaultButton = 3;
    EXPECT_EQ(Prompts().message(m).result, mrCancel);
    EXPECT_FALSE(Prompts().chooseFolder({}).has_value());
}

TEST(MessageButtons, NamesAndResults)
{
    EXPECT_EQ(MessageButtonName(0), "Yes");
    EXPECT_EQ(MessageButtonName(9), "YesToAll");
    EXPECT_EQ(MessageButtonName(12), "DoNotShowAgain");
    EXPECT_EQ(MessageButtonResult(2), mrOk);
    EXPECT_EQ(MessageButtonResult(8), mrNoToAll);
    // Button 10 has no result of its own, so mrNone comes back.
    EXPECT_EQ(MessageButtonResult(10), mrNone);
}
