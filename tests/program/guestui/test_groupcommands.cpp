/*
 * Runs the group commands against the sample event, with scripted prompts standing in for the
 * user. An answer is queued before the command that asks for it, and the requests and messages
 * recorded by the prompts are read back afterwards. The first test follows a group from a
 * cancelled form to a stored one, with and without members; the second feeds id and name pairs to
 * the name check through one shared data set.
 */
#include "guestuienv.h"

#include "event/grouplist.h"
#include "foundation/refvariant.h"
#include "guestui/groupcommands.h"
#include "rooms/guestgroup.h"

namespace {

// Field names match regardless of case and the first match wins. A missing field gives an empty
// string, just like a field that is present but empty.
QString ValueOf(const ov::FormPromptRequest& r, const QString& name)
{
    for (const auto& v : r.values)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0)
            return v.second;
    return {};
}

} // namespace

TEST_F(GuestUiTest, CancelledNewGroupLeavesNothingAndNoGapInTheNumbering)
{
    TEventDataset* ev = openSample();
    const int groups = ev->GroupList()->count();
    const int guests = ev->GuestList()->count();

    prompts.queueForm(false);
    EXPECT_EQ(AddGroupWithPrompt(ev, nullptr, true), nullptr);
    ASSERT_EQ(prompts.formPrompts().size(), 1);
    EXPECT_EQ(prompts.formPrompts()[0].formId, "GROUPDATA");
    // Kept from the cancelled prompt: the next group created must get this same id, which shows
    // that cancelling used up no number.
    const QString firstId = ValueOf(prompts.formPrompts()[0], QStringLiteral("GROUPID"));
    EXPECT_FALSE(firstId.isEmpty());
    EXPECT_EQ(ev->GroupList()->count(), groups);

    // ADDGROUP: the members from the prompt's counts, the counts reset.
    prompts.queueForm(true,
                      {{"GROUPNAME", "Family Berger"},
                       {"_CREATE_GUESTS", "1"},
                       {"_GROUPMALES", "2"},
                       {"_GROUPFEMALES", "1"},
                       {"_GROUPUNDET", "1"}});
    TOV_GuestGroup* g = AddGroupWithPrompt(ev, nullptr, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->EGroupID(), firstId);
    EXPECT_EQ(g->GroupName(), "Family Berger");
    EXPECT_EQ(ev->GroupList()->count(), groups + 1);
    EXPECT_EQ(ev->GroupList()->GetGroupById(firstId), g);
    // 2 males + 1 female + 1 undetermined from the queued answer.
    EXPECT_EQ(g->GuestCount(), 4);
    EXPECT_EQ(ev->GuestList()->count(), guests + 4);
    for (const char* f : {"_GROUPMALES", "_GROUPFEMALES", "_GROUPUNDET", "_CREATE_GUESTS"})
        EXPECT_EQ(g->GroupData()->GetField(QString::fromLatin1(f)), "0") << f;

    // ADDGROUP2 creates no members.
    prompts.queueForm(true, {{"GROUPNAME", "Colleagues"}, {"_GROUPMALES", "3"}});
    TOV_GuestGroup* g2 = AddGroupWithPrompt(ev, nullptr, false);
    ASSERT_NE(g2, nullptr);
    EXPECT_NE(g2->EGroupID(), firstId);
    EXPECT_EQ(g2->GuestCount(), 0);
    EXPECT_EQ(ev->GuestList()->count(), guests + 4);
}

TEST_F(GuestUiTest, GroupNameValidationRefusesBlanksAndOtherGroupsNames)
{
    TEventDataset* ev = openSample();
    ASSERT_GE(ev->GroupList()->count(), 2);
    TOV_GuestGroup* first = ev->GroupList()->GroupAt(0);
    TOV_GuestGroup* second = ev->GroupList()->GroupAt(1);

    TValidateAction action(QStringLiteral("NEWGROUPNAME_VALIDATE"));
    // Without a data set it lets everything pass.
    action.setEnabled(false);
    UpdateNewGroupNameValidate(&action);
    EXPECT_TRUE(action.isEnabled());

    TGenericDataSet ds;
    // The action refers to this one data set, so the fields set in each round below are what the
    // check reads.
    action.setData(RefVariant(&ds));
    // Acceptance and message are separate because blanks are refused silently, while a name taken
    // by another group is refused with one message.
    const struct {
        QString id;
        QString name;
        bool accepted;
        bool message;
    } cases[] = {
        {first->EGroupID(), first->GroupName(), true, false}, // its own name
        {first->EGroupID().toUpper(), QStringLiteral("  ") + first->GroupName(), true, false},
        {second->EGroupID(), first->GroupName().toLower(), false, true}, // another group's
        {QStringLiteral("new99"), first->GroupName(), false, true},
        {first->EGroupID(), QStringLiteral("   "), false, false}, // blanks only
        {QStringLiteral("new99"), QStringLiteral("Nobody has this"), true, false},
    };
    for (const auto& c : cases) {
        prompts.clearRecord();
        ds.SetField(QStringLiteral("GROUPID"), c.id);
        ds.SetField(QStringLiteral("GROUPNAME"), c.name);
        // Enabled afresh, so a refusal in the previous round cannot pass for this one's result.
        action.setEnabled(true);
        ValidateNewGroupName(&action, ev);
        EXPECT_EQ(action.isEnabled(), c.accepted) << c.id.toStdString() << " " << c.name.toStdString();
        EXPECT_EQ(prompts.messages().size(), c.message ? 1 : 0) << c.name.toStdString();
        // The update only looks for a non-blank name: another group's name, just refused above,
        // enables the action again.
        UpdateNewGroupNameValidate(&action);
        EXPECT_EQ(action.isEnabled(), !c.name.trimmed().isEmpty());
    }
}
