// The form template language: commands, control marks, variables, value
// expansion and includes, seen through the events a frame receives.

#include "formstestenv.h"

#include "dynforms/formprogram.h"
#include "support/hostileinput.h"

#include <QRegularExpression>

#include <functional>

namespace {

// Records the events as lines: "<name attrs>", "text", "</name>".
class Recorder : public TFormEventSink {
public:
    QStringList events;
    void OVFormsStartElement(const QString& name, const QStringList& attrs) override
    {
        events << "<" + name + (attrs.isEmpty() ? QString() : " " + attrs.join(' ')) + ">";
    }
    void OVFormsCharData(const QString& text) override { events << text; }
    void OVFormsEndElement(const QString& name) override { events << "</" + name + ">"; }
    // Only the texts.
    QStringList texts() const
    {
        QStringList t;
        for (const QString& e : events)
            if (!e.startsWith('<'))
                t << e;
        return t;
    }
};

// A run over the installed state (the fixture's fake main window's).
QStringList run(TOV_Form& form)
{
    Recorder r;
    form.Execute(&r, ProgramState());
    return r.texts();
}

QStringList run(const QString& text)
{
    auto form = TOV_Form::FromText(text);
    return run(*form);
}

class TemplateTest : public FormsTest {};

TEST_F(TemplateTest, ForLoopsCountUpDownAndNotAtAll)
{
    struct Case {
        const char* attrs;
        QStringList expected;
    } cases[] = {
        {R"(start="1" end="3")", {"1", "2", "3"}},
        {R"(start="3" end="1" increment="-1")", {"3", "2", "1"}},
        {R"(start="1" end="3" increment="0")", {}},
        {R"(start="5" end="1")", {}},
        {R"(start="0" end="10" increment="5")", {"0", "5", "10"}},
    };
    for (const Case& c : cases) {
        const QString text = QString(R"(<form><for var="I" %1><STATIC value="@I"/></for></form>)").arg(c.attrs);
        EXPECT_EQ(run(text), c.expected) << c.attrs;
    }
    // The variable lives in LOCAL and outlasts the run.
    EXPECT_EQ(mainForm.State().LocalData()->GetField("I"), "10");
}

TEST_F(TemplateTest, LoopPassesAreCapped)
{
    // Each pass and each element it reports is a step of the run's budget.
    auto form = TOV_Form::FromText(R"(<form><for var="I" start="1" end="2000000000"><x/></for></form>)");
    Recorder r;
    form->Execute(&r, &mainForm.State());
    EXPECT_TRUE(form->Stopped());
    EXPECT_LE(r.events.size(), 2 + TTemplateBudget::kFormSteps);
    EXPECT_GT(r.events.size(), TTemplateBudget::kFormSteps / 2);
    EXPECT_EQ(r.events.count("<x>"), r.events.count("</x>"));
    ASSERT_EQ(form->Errors().size(), 1);
    // An empty loop is bounded as well.
    auto empty = TOV_Form::FromText(R"(<form><for var="I" start="1" end="2000000000"/></form>)");
    Recorder none;
    empty->Execute(&none, &mainForm.State());
    EXPECT_TRUE(empty->Stopped());
}

// Nested loops multiply their passes: every step of a run draws from one
// budget, and a run beyond it stops with a message that names the file, the
// line and the budget; the frame shows it.
TEST_F(TemplateTest, NestedLoopsShareOneBudgetOfPasses)
{
    writeForm("NESTED",
              "<form>\n<PAGE id=\"P\" description=\"P\">\n"
              "<for var=\"I\" start=\"1\" end=\"10000\">\n"
              "  <for var=\"J\" start=\"1\" end=\"10000\">\n"
              "    <for var=\"K\" start=\"1\" end=\"10000\"><STATIC value=\"x\"/></for>\n"
              "  </for>\n</for>\n</PAGE></form>");
    TOV_Form form("NESTED");
    Recorder r;
    form.Execute(&r, &mainForm.State());
    EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
    // The work done, counted in the texts of the innermost passes: the
    // budget stopped it.
    EXPECT_LE(r.texts().size(), TTemplateBudget::kFormSteps);
    // The elements the run opened are closed.
    EXPECT_EQ(r.events.count("<form>"), r.events.count("</form>"));
    EXPECT_EQ(r.events.filter(QRegularExpression("^<PAGE")).size(), r.events.count("</PAGE>"));
    EXPECT_TRUE(form.Stopped());
    EXPECT_TRUE(form.Refusal().contains("NESTED_EN.xml")) << form.Refusal().toStdString();
    EXPECT_TRUE(form.Refusal().contains("line 5")) << form.Refusal().toStdString();
    EXPECT_TRUE(form.Refusal().contains(QString::number(TTemplateBudget::kFormSteps) + " steps"))
        << form.Refusal().toStdString();

    // The frame says so; a loop within the budget says nothing.
    TdynamicFrame frame(&mainForm.State());
    frame.LoadForm2("NESTED");
    frame.BuildForm();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].kind, ov::MessageKind::Error);
    EXPECT_TRUE(prompts.messages()[0].text.contains(QString::number(TTemplateBudget::kFormSteps) + " steps"));
    writeForm("SMALL", R"(<form><for var="I" start="1" end="100"><for var="J" start="1" end="99">
                          <STATIC value="x"/></for></for></form>)");
    frame.LoadForm2("SMALL");
    frame.BuildForm();
    EXPECT_EQ(prompts.messages().size(), 1);
}

// A definition whose entities would expand beyond the reader's bounds is
// refused whole, with its file, line and reason.
TEST_F(TemplateTest, DefinitionsBeyondTheReadersBoundsAreRefused)
{
    // A bomb of `n` uses of the entity.
    const auto bomb = [](int n) {
        QString text = "<!DOCTYPE form [<!ENTITY x \"" + QString(4000, 'x') + "\">]>\n<form>\n";
        for (int i = 0; i < n; ++i)
            text += "<STATIC value=\"&x;\"/>\n";
        return text + "</form>";
    };
    writeForm("BOMB", bomb(2000));
    writeForm("BOMBTWICE", bomb(4000));
    TOV_Form form("BOMB");
    EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
    // Twice the bomb takes at most about twice the time to refuse: the
    // expansion is stopped at its bound, not carried out.
    const double growth = ovtest::DoublingGrowth(
        [](int n) {
            TOV_Form twice(n == 2000 ? "BOMB" : "BOMBTWICE");
            EXPECT_EQ(twice.Root(), nullptr);
        },
        2000);
    EXPECT_LT(growth, ovtest::kLinearGrowth);
    EXPECT_EQ(form.Root(), nullptr);
    EXPECT_TRUE(form.Refusal().contains("BOMB_EN.xml")) << form.Refusal().toStdString();
    EXPECT_TRUE(form.Refusal().contains("line ")) << form.Refusal().toStdString();
    EXPECT_TRUE(form.Refusal().contains("entities expand")) << form.Refusal().toStdString();
}

// Values nested thousands deep expand in one pass over their text; what a
// run reports to the frame has a bound, beyond which the run stops with its
// file, line and the bound.
TEST_F(TemplateTest, DeepValuesExpandInLinearTimeAndTheOutputIsBounded)
{
    // Each body at `scale` 1 is the one tested; larger scales make more of
    // what it holds, for how the time of the run grows.
    const auto dollars = [](int scale) { return QString(30000 * scale, '$'); };
    const auto indexes = [](int scale) {
        QString text;
        for (int i = 0; i < 10000 * scale; ++i)
            text += "@X[";
        return text + "2" + QString(10000 * scale, ']');
    };
    const struct {
        const char* what;
        std::function<QString(int scale)> body;
        QStringList texts; // what the frame receives, when the run goes to its end
        int line;          // the line a stopped run names, or 0
    } cases[] = {
        {"thousands of $", [&](int scale) { return "<STATIC value=\"" + dollars(scale) + "key\"/>"; }, {"key"}, 0},
        {"indexes nested deep",
         [&](int scale) { return "<set var=\"X\" value=\"1,2\"/><STATIC value=\"" + indexes(scale) + "\"/>"; },
         {"2"},
         0},
        {"a long text in a long loop",
         [](int scale) {
             return QString("<for var=\"I\" start=\"1\" end=\"%1\">\n<STATIC value=\"").arg(50000 * scale) +
                 QString(16384, 'x') + "\"/></for>";
         },
         {},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeForm("DEEP", "<form>\n" + c.body(1) + "\n</form>");
        writeForm("DEEPTWICE", "<form>\n" + c.body(2) + "\n</form>");
        // Twice the input takes at most about twice the time: an expansion
        // is linear, the bound stops the run however far the loop would go.
        const double growth = ovtest::DoublingGrowth(
            [&](int scale) {
                TOV_Form measured(scale == 1 ? "DEEP" : "DEEPTWICE");
                run(measured);
            },
            1);
        EXPECT_LT(growth, ovtest::kLinearGrowth);
        TOV_Form form("DEEP");
        const QStringList texts = run(form);
        EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
        EXPECT_EQ(form.Stopped(), c.line != 0);
        if (!c.line) {
            EXPECT_EQ(texts, c.texts);
            continue;
        }
        EXPECT_TRUE(form.Refusal().contains("DEEP_EN.xml")) << form.Refusal().toStdString();
        EXPECT_TRUE(form.Refusal().contains(QString("line %1").arg(c.line))) << form.Refusal().toStdString();
        EXPECT_TRUE(form.Refusal().contains(QString("more than %1 characters").arg(TTemplateBudget::kFormOutputChars)))
            << form.Refusal().toStdString();
    }
}

TEST_F(TemplateTest, BreakAndContinueTakeEffectWhenControlReturnsToTheLoopOrCase)
{
    // The "if" runs its remaining children; the loop ends after it.
    EXPECT_EQ(run(R"(<form><for var="I" start="1" end="5"><STATIC value="@I"/>
                     <if select="LOCAL.I" value="2"><break/><STATIC value="x"/></if>
                     <STATIC value="y"/></for></form>)"),
              (QStringList{"1", "y", "2", "x"}));
    // "continue" stops its case, the select goes on; "break" ends the select.
    mainForm.State().LocalData()->SetField("V", "a");
    EXPECT_EQ(run(R"(<form><select value="@V">
                       <case value="a">A1<continue/>A2</case>
                       <case value="b">B</case>
                       <case value="a">A3<break/>A4</case>
                       <case value="a">A5</case></select>after</form>)"),
              (QStringList{"A1", "A3", "after"}));
}

TEST_F(TemplateTest, IfHoldsOnlyForQualifiedFieldsEqualWithoutCase)
{
    mainForm.State().LocalData()->SetField("MODE", "Room");
    EXPECT_EQ(run(R"(<form><if select="LOCAL.MODE" value="ROOM">yes</if><if select="MODE" value="Room">plain</if>
                     <if select="LOCAL.MODE" value="@MODE">expanded</if></form>)"),
              QStringList{"yes"});
}

TEST_F(TemplateTest, ValueExpansion)
{
    writeConfig("ovlang_EN.ini", "[DATA_TEXT]\nKEY=Translated\nOTHER=KEY\n");
    SwitchLanguage("EN");
    TGenericDataSet* local = mainForm.State().LocalData();
    local->SetField("L", "x,y,z");
    local->SetField("Q", R"("a b",c)");
    local->SetField("N", "2");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"$KEY", "Translated"},
        {"$$OTHER", "Translated"},
        {"$MISSING", "MISSING"},
        {"@L", "x,y,z"},
        {"@L[2]", "y"},
        {"@L[@N]", "y"},
        {"@L[0]", ""},
        {"@L[4]", ""},
        {"=count(L)", "3"},
        {"=count(Q)", "2"},
        {"=count(NONE)", "0"},
        {"=other(L)", ""},
        {"@LOCAL.N", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandFormValue(&mainForm.State(), c.in), QString(c.out)) << c.in;
}

TEST_F(TemplateTest, ElementsReachTheFrameWithSortedAttributesAndTrimmedTexts)
{
    auto form = TOV_Form::FromText(R"(<form caption="C"><PAGE id="P1" description="One">
        <field type="TEXT" id="NAME"/>  some text  <br/></PAGE><form-title a="1">  The title </form-title>
        <set var="T" value="v"/><GENERAL><STATIC value="s"/></GENERAL></form>)");
    Recorder r;
    form->Execute(&r, &mainForm.State());
    EXPECT_EQ(r.events,
              (QStringList{"<form @caption=C>", "<PAGE @description=One @id=P1>", "<field @id=NAME @type=TEXT>",
                           "</field>", "some text", "<br>", "</br>", "</PAGE>", "<form-title @a=1 title=The title>",
                           "</form-title>", "<GENERAL>", "s", "</GENERAL>", "</form>"}));
    EXPECT_EQ(mainForm.State().LocalData()->GetField("T"), "v");
}

TEST_F(TemplateTest, IncludesLoadOncePerNameAndReplaceOnChange)
{
    writeForm("TPL_A", "<form-pages>A</form-pages>");
    writeForm("TPL_B", "<form-pages>B</form-pages>");
    TGenericDataSet* local = mainForm.State().LocalData();
    local->SetField("WHICH", "TPL_A");
    auto form = TOV_Form::FromText(R"(<form><include template="@WHICH"/></form>)");
    EXPECT_EQ(run(*form), QStringList{"A"});
    EXPECT_EQ(run(*form), QStringList{"A"}); // not duplicated
    local->SetField("WHICH", "TPL_B");
    EXPECT_EQ(run(*form), QStringList{"B"}); // replaced, not appended
    EXPECT_TRUE(form->Errors().isEmpty());
}

TEST_F(TemplateTest, AMissingTemplateEndsTheRunAndASelfIncludingOneStops)
{
    // Even from inside a loop and a select the run ends at the include.
    auto missing = TOV_Form::FromText(R"(<form>before<for var="I" start="1" end="3"><select value="1">
        <case value="1">in<include template="NOPE"/>not</case></select></for>after</form>)");
    EXPECT_EQ(run(*missing), (QStringList{"before", "in"}));
    ASSERT_EQ(missing->Errors().size(), 1);
    EXPECT_TRUE(missing->MissingTemplate().endsWith("NOPE_EN.xml"));
    // The next run tries the template again and goes to the end once it is there.
    writeForm("NOPE", "<form-pages>found</form-pages>");
    EXPECT_EQ(run(*missing),
              (QStringList{"before", "in", "found", "not", "in", "found", "not", "in", "found", "not", "after"}));
    EXPECT_TRUE(missing->MissingTemplate().isEmpty());

    writeForm("LOOP", R"(<form-pages>x<include template="LOOP"/></form-pages>)");
    auto loop = TOV_Form::FromText(R"(<form><include template="LOOP"/></form>)");
    EXPECT_EQ(run(*loop), QStringList{"x"});
    EXPECT_FALSE(loop->Errors().isEmpty());
    EXPECT_TRUE(loop->Refusal().contains("LOOP includes itself")) << loop->Refusal().toStdString();
}

// A form template past the size cap is not read, whether a form or an
// include names it; one at the cap is.
TEST_F(TemplateTest, TemplatesPastTheSizeCapAreNotRead)
{
    constexpr qsizetype cap = 16 * 1024 * 1024;
    const auto padded = [](const QString& text, qsizetype size) { return text + QString(size - text.size(), u' '); };
    writeForm("ATCAP", padded("<form>big</form>", cap));
    writeForm("PAST", padded("<form>big</form>", cap + 1));
    writeForm("PASTPAGES", padded("<form-pages>big</form-pages>", cap + 1));
    TOV_Form atCap("ATCAP");
    EXPECT_EQ(run(atCap), QStringList{"big"});
    TOV_Form past("PAST");
    EXPECT_EQ(run(past), QStringList{});
    auto including = TOV_Form::FromText(R"(<form>a<include template="PASTPAGES"/>b</form>)");
    EXPECT_EQ(run(*including), QStringList{"a"});
    EXPECT_TRUE(including->MissingTemplate().endsWith("PASTPAGES_EN.xml"))
        << including->MissingTemplate().toStdString();
}

// Templates that include themselves twice, or fan out over other templates,
// would run a form's content millions of times: the run includes no
// template inside itself, stops when its budget is spent, and says which
// template it stopped in.
TEST_F(TemplateTest, IncludesThatFanOutOrReturnAreBounded)
{
    writeForm("TWICE", R"(<form-pages>x<include template="TWICE"/><include template="TWICE"/></form-pages>)");
    for (int level = 1; level <= 7; ++level) {
        QString body = "<form-pages>";
        for (int i = 0; i < 10; ++i)
            body += level < 7 ? QString("<include template=\"FAN%1\"/>").arg(level + 1)
                              : QString("<STATIC value=\"x\"/>");
        writeForm(QString("FAN%1").arg(level), body + "</form-pages>");
    }
    const struct {
        const char* top;
        const char* named;
    } cases[] = {{"TWICE", "TWICE includes itself"}, {"FAN1", "_EN.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        auto form = TOV_Form::FromText(QString(R"(<form><include template="%1"/></form>)").arg(c.top));
        Recorder r;
        form->Execute(&r, &mainForm.State());
        EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
        // The work done, counted in the texts put out: the budget stopped it.
        EXPECT_LE(r.texts().size(), TTemplateBudget::kFormSteps);
        EXPECT_TRUE(form->Refusal().contains(QString::fromLatin1(c.named))) << form->Refusal().toStdString();
    }
}

TEST_F(TemplateTest, DefinitionsAreFoundByFormIdAndLanguage)
{
    writeForm("NAME_PRINTAREA", R"(<form caption="Name">text</form>)");
    TOV_Form form("NAME_PRINTAREA");
    EXPECT_EQ(run(form), QStringList{"text"});
    TOV_Form none("NO_SUCH_FORM");
    EXPECT_EQ(none.Root(), nullptr);
    // Malformed XML keeps what was read before the fault.
    EXPECT_EQ(run(R"(<form>one<a>two</b></form>)"), (QStringList{"one", "two"}));
}

} // namespace
