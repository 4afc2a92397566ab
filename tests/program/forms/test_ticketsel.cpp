// The ticket selection field hands its search text to the registered
// ticket tree, once per new text.

#include "formstestenv.h"

#include "dynforms/ticketselfield.h"

namespace {

// Widget and control interface are one object here, so Widget() can return this. Each text that
// reaches SetESelString is appended to searches, repeats included, which is what lets the test
// count the calls.
class FakeTicketTree : public QWidget, public TTicketSelControl {
public:
    using QWidget::QWidget;
    QStringList searches;
    QString current;
    QWidget* Widget() override { return this; }
    QString ESelString() const override { return current; }
    void SetESelString(const QString& s) override
    {
        current = s;
        searches << s;
    }
};

using TicketSelTest = FormsTest;

TEST_F(TicketSelTest, TheTreeSearchesOncePerNewText)
{
    FakeTicketTree* tree = nullptr;
    // The factory keeps a reference to the local `tree`, so it has to be unregistered before this
    // test returns.
    RegisterTicketSelFactory([&](TProgramState*, QWidget* parent) { return tree = new FakeTicketTree(parent); });
    auto frame = build(R"(<form><PAGE id="P" description="P">
        <field id="GROUP" description="Group" label-width="80" width="150"/><br/>
        <field id="SELTICKETS" type="TICKETSEL" description="Tickets" label-width="80" width="300" height="150"/>
        </PAGE></form>)");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->geometry().size(), QSize(300, 150));
    TGenericDataSet data;
    data.SetField("SELTICKETS", "Meier | Anna");
    frame->SetDataSet(&data);
    // The second pass brings the same text and must leave searches at one entry.
    frame->SetDataSet(&data);
    EXPECT_EQ(tree->searches, QStringList({"Meier | Anna"}));
    EXPECT_EQ(frame->GetField("SELTICKETS")->GetData(), "");
    data.SetField("SELTICKETS", "Anna");
    frame->SetDataSet(&data);
    EXPECT_EQ(tree->searches.size(), 2);
    // With no factory the next form builds its field without a tree, and the reference to `tree`
    // is given up.
    RegisterTicketSelFactory(nullptr);

    // Without a tree the field is an empty panel and takes its value quietly.
    auto bare = build(R"(<form><PAGE id="P" description="P">
        <field id="SELTICKETS" type="TICKETSEL" width="200" height="100"/></PAGE></form>)");
    ASSERT_TRUE(bare->GetField("SELTICKETS")->GetWinControl());
    bare->SetDataSet(&data);

    // The text splits at the first bar and both halves are trimmed: "a|b|c" gives group "a" and
    // name "b|c". Without a bar the whole text is the name.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Meier | Anna", "Meier", "Anna"}, {"  Anna ", "", "Anna"}, {"|", "", ""}, {"a|b|c", "a", "b|c"}};
    for (const auto& [text, group, name] : cases) {
        QString g, n;
        SplitTicketSelection(text, g, n);
        EXPECT_EQ(g, group) << text;
        EXPECT_EQ(n, name) << text;
    }
}

} // namespace
