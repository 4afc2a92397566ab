// Filters and sorters: selection conditions on guests and seats, the
// command nodes and their control flow, value expressions, sorting, the
// actions, bad script files, and the shipped filters.xml.

#include "scripttestenv.h"

#include "foundation/ovlangini.h"

#include <QAction>
#include <QSet>

namespace {

// Wraps short script bodies in a FILTER element, runs them on guests and seats from the shared
// test environment, and checks the verdict together with the traces a script leaves behind.
// Selection conditions decide the verdict, while `set` nodes write to the LOCAL data set, where
// Local reads them back. That split lets a test tell which branches ran even when the verdict is
// true. GoogleTest constructs a new fixture for each test, so the environment is set up anew each
// time.
class FilterTest : public ::testing::Test {
protected:
    // The one language text here backs the `$MALE` expression in the value expression test, which
    // must resolve to "man".
    ScriptTestEnv env{"[DATA_TEXT]\nMALE=man\n"};

    // Whether `g` passes a filter of the given script body.
    bool Passes(const QByteArray& script, TOV_Guest* g)
    {
        // The set stays in a local variable until the evaluation returns, because GetFilter hands
        // out a raw pointer to a filter inside it.
        auto set = FilterSetFrom("<FILTER id=\"F\" type=\"PERSONLIST_FILTER\">" + script + "</FILTER>");
        return set->GetFilter("F")->EvaluateFilter(g->GuestData(), g);
    }
    bool SeatPasses(const QByteArray& script, TOV_Seat* s)
    {
        // The seat call takes no guest: the filter finds the occupant itself and decides whether
        // guest or seat answers the condition.
        auto set = FilterSetFrom("<FILTER id=\"F\" type=\"SEATLIST_FILTER\">" + script + "</FILTER>");
        return set->GetFilter("F")->EvaluateSeatFilter(s);
    }
    static QByteArray Condition(const QString& c)
    {
        // Escaping is needed for operators such as `<>`: `CITY<>Paris` becomes
        // `CITY&lt;&gt;Paris`, since a raw `<` within an attribute value is malformed XML.
        return "<sel-condition value=\"" + c.toHtmlEscaped().toUtf8() + "\"/>";
    }
    // Reads what a script stored with `set var="LOCAL...."`. A field that was never set reads as
    // an empty string, which is how the tests detect commands that did not run.
    QString Local(const char* field) { return env.mainForm.State().LocalData()->GetField(field); }
};

} // namespace

// Checks the parser alone, without evaluating anything. Text that holds no usable operator and is
// no keyword falls back to coAny with empty field and value, so a misspelt condition lets
// everybody pass instead of raising an error.
TEST_F(FilterTest, SelectionConditionsParseIntoFieldOperatorAndValue)
{
    using namespace ovscripts;
    struct Case {
        const char* text;
        TConditionOp op;
        const char* field;
        const char* value;
    } cases[] = {
        {"ANY", coAny, "", ""},
        {"SEATED", coSeated, "", ""},
        {"!SEATED", coNotSeated, "", ""},
        {"CONFIRMED", coConfirmed, "", ""},
        {"!CONFIRMED", coNotConfirmed, "", ""},
        {"CANCELLED", coCancelled, "", ""},
        {"seated", coAny, "", ""}, // keywords are case-sensitive
        {"CITY==Paris", coEqual, "CITY", "Paris"},
        {"CITY!=Paris", coNotEqual, "CITY", "Paris"},
        {"CITY<>Paris", coNotEqual, "CITY", "Paris"},
        {"CITY*=Berlin,Paris", coIn, "CITY", "Berlin,Paris"},
        {"CITY!*=Berlin,Paris", coNotIn, "CITY", "Berlin,Paris"},
        {"GROUPID==", coEqual, "GROUPID", ""},
        {"A==B!=C", coNotEqual, "A==B", "C"}, // "!=" is searched first
        {"==x", coAny, "", ""},               // an operator at the start does not count
        {"CITY", coAny, "", ""},
    };
    for (const Case& c : cases) {
        // Parsing needs neither of the two objects passed as null here, so the condition can be
        // built from its text alone.
        TOV_FilterCondition cond(nullptr, nullptr, c.text);
        EXPECT_EQ(cond.Operator(), c.op) << c.text;
        EXPECT_EQ(cond.FieldName(), c.field) << c.text;
        EXPECT_EQ(cond.FieldValue(), c.value) << c.text;
    }
}

// Three guests that differ in city, state and seat let each row show both whom a condition admits
// and whom it keeps out. Paris is confirmed and seated, Berlin is cancelled, and Rome keeps its
// initial state and has no seat.
TEST_F(FilterTest, GuestConditionsDecideByFieldsStateAndSeat)
{
    TOV_Guest* paris = env.guest("1", {{"CITY", "Paris"}, {"GENDER", "MALE"}});
    // The two trailing blanks are deliberate: both `CITY==Berlin` and the list form
    // `CITY*=Berlin,Paris,Rome` must still match this value.
    TOV_Guest* berlin = env.guest("2", {{"CITY", "Berlin  "}});
    TOV_Guest* rome = env.guest("3", {{"CITY", "Rome"}});
    paris->SetGuestState(csConfirmed);
    berlin->SetGuestState(csCancelled);
    // Seating the guest is what makes SEATED true; no field is set for it by hand.
    env.seat("1")->SetGuest(paris);

    struct Case {
        const char* condition;
        bool paris, berlin, rome;
    } cases[] = {
        {"ANY", true, true, true},
        {"CITY==paris", true, false, false},  // without regard to case
        {"CITY==Berlin", false, true, false}, // trailing blanks do not count
        {"CITY!=Paris", false, true, true},
        {"CITY<>Paris", false, true, true},
        // Every item of the list counts, the first one too.
        {"CITY*=Berlin,Paris,Rome", true, true, true},
        {"CITY*=Paris,Rome", true, false, true},
        {"CITY!*=Berlin,Paris,Rome", false, false, false},
        {"CITY!*=Berlin,Paris", false, false, true},
        {"SEATED", true, false, false},
        {"!SEATED", false, true, true},
        {"CONFIRMED", true, false, false},
        {"!CONFIRMED", false, false, true}, // a cancelled guest does not pass
        {"CANCELLED", false, true, false},
        {"GENDER==MALE", true, false, false},
        {"NOFIELD==", true, true, true}, // a missing field reads empty
    };
    // Each check parses a fresh filter, so no result can depend on an earlier row. For
    // `CITY!*=Berlin,Paris` the first two guests are in the list and fail, and Rome is the one
    // that passes.
    for (const Case& c : cases) {
        EXPECT_EQ(Passes(Condition(c.condition), paris), c.paris) << c.condition;
        EXPECT_EQ(Passes(Condition(c.condition), berlin), c.berlin) << c.condition;
        EXPECT_EQ(Passes(Condition(c.condition), rome), c.rome) << c.condition;
    }
    // Conditions are combined by "and".
    EXPECT_TRUE(Passes(Condition("SEATED") + Condition("CONFIRMED"), paris));
    // The failing condition is tried in both positions. Here CONFIRMED passes first and CITY==Rome
    // then turns the verdict to false.
    EXPECT_FALSE(Passes(Condition("CONFIRMED") + Condition("CITY==Rome"), paris));
    // In this order the failure comes first, and the CONFIRMED that follows must not turn the
    // verdict back to true.
    EXPECT_FALSE(Passes(Condition("CITY==Rome") + Condition("CONFIRMED"), paris));
    EXPECT_TRUE(Passes("", rome)); // no condition lets everything pass
}

// The same condition text can read from two sources. With an occupant the guest's fields and state
// answer; without one the seat's own fields do, and conditions on a guest's state let the empty
// seat pass.
TEST_F(FilterTest, SeatConditionsAskTheGuestOfAnOccupiedSeatAndTheSeatOfAnEmptyOne)
{
    TOV_Seat* empty = env.seat("12");
    TOV_Seat* taken = env.seat("7");
    TOV_Guest* g = env.guest("1", {{"CITY", "Rome"}});
    // Seating also gives the guest its seat number: the guest was created with a CITY alone, yet
    // `SEATNUMBER==7` passes for the taken seat.
    taken->SetGuest(g);

    struct Case {
        const char* condition;
        bool empty, taken;
    } cases[] = {
        {"SEATED", false, true},           {"!SEATED", true, false},
        {"SEATNUMBER==12", true, false}, // the seat's own field
        {"SEATNUMBER==7", false, true},  // the guest's field: its seat number
        {"SEATNUMBER*=3,12", true, false}, {"SEATNUMBER!*=12", false, true},
        {"CITY==Rome", false, true},       {"CONFIRMED", true, false}, // only a guest can answer: the empty seat passes
        {"CANCELLED", true, false},
    };
    // For `SEATNUMBER*=3,12` the empty seat 12 is in the list and passes, while the guest on seat
    // 7 is not. The negated list `SEATNUMBER!*=12` gives the opposite pair.
    for (const Case& c : cases) {
        EXPECT_EQ(SeatPasses(Condition(c.condition), empty), c.empty) << c.condition;
        EXPECT_EQ(SeatPasses(Condition(c.condition), taken), c.taken) << c.condition;
    }
}

// A select is no switch that stops at its first hit: cases are tried in order and all equal ones
// run, so A and B are both set. The break must travel up through the `if` and the case to the
// select, skipping C and D, and must be used up there so that E still runs.
TEST_F(FilterTest, SelectRunsEveryMatchingCaseUntilABreak)
{
    TOV_Guest* g = env.guest("1", {{"CITY", "Paris"}});
    // The break is wrapped in an `if` that always holds, so the test covers a break raised below
    // the level of the case itself.
    const QByteArray script = R"(
      <select value="@CITY">
        <case value="Rome"><set var="LOCAL.R" value="rome"/></case>
        <case value="Paris"><set var="LOCAL.A" value="first"/></case>
        <case value="Paris">
          <set var="LOCAL.B" value="second"/>
          <if lvalue="x" operator="==" rvalue="x"><break/></if>
          <set var="LOCAL.C" value="not reached"/>
        </case>
        <case value="Paris"><set var="LOCAL.D" value="not reached"/></case>
      </select>
      <set var="LOCAL.E" value="after"/>)";
    // The script has no selection condition, so the verdict stays true; leaving a select by break
    // does not count as a rejection.
    EXPECT_TRUE(Passes(script, g));
    EXPECT_EQ(Local("R"), "");
    EXPECT_EQ(Local("A"), "first");
    EXPECT_EQ(Local("B"), "second");
    EXPECT_EQ(Local("C"), "");
    EXPECT_EQ(Local("D"), "");
    EXPECT_EQ(Local("E"), "after");
}

// Continue ends less than break does: it skips the rest of its own case, even from within a nested
// block, and the select goes on with the next case. Thus A stays empty while B and C are set.
TEST_F(FilterTest, ContinueEndsItsCaseAndBreakOutsideASelectEndsTheScript)
{
    TOV_Guest* g = env.guest("1", {{"CITY", "Paris"}});
    EXPECT_TRUE(Passes(R"(
      <select value="Paris">
        <case value="Paris"><block><continue/></block><set var="LOCAL.A" value="no"/></case>
        <case value="Paris"><set var="LOCAL.B" value="yes"/></case>
      </select>
      <set var="LOCAL.C" value="yes"/>)",
                       g));
    EXPECT_EQ(Local("A"), "");
    EXPECT_EQ(Local("B"), "yes");
    EXPECT_EQ(Local("C"), "yes");

    // A break without select reaches the filter's own block, which stops:
    // the condition after it is never evaluated.
    EXPECT_TRUE(Passes("<break/>" + Condition("CITY==Rome"), g));
    // Without a select around it, continue stops the filter's block just as break does. The guest
    // lives in Paris, so a true verdict proves that the CITY==Rome condition was skipped.
    EXPECT_TRUE(Passes("<continue/>" + Condition("CITY==Rome"), g));
    // A root element runs every child whatever the flags say.
    EXPECT_FALSE(Passes("<root><break/>" + Condition("CITY==Rome") + "</root>", g));
}

// The `if` is observed through its body, a condition this guest cannot meet. When the comparison
// holds, the body runs and the filter rejects the guest; when it does not, no condition is
// evaluated and the guest passes.
TEST_F(FilterTest, IfComparesByItsOperator)
{
    TOV_Guest* g = env.guest("1", {{"CITY", "Paris"}, {"TAGS", "a,b,c"}});
    // Mind the direction of `*=`: in an `if` the list stands on the left and the single item on
    // the right, so `a,b,c` contains `a`. In a selection condition the list stands on the right.
    struct Case {
        const char* lvalue;
        const char* op;
        const char* rvalue;
        bool holds;
    } cases[] = {
        {"@CITY", "==", "PARIS ", true}, {"@CITY", "!=", "Paris", false}, {"@CITY", "<>", "Rome", true},
        {"@TAGS", "*=", "a", true},      {"@TAGS", "*=", "c", true},      {"@TAGS", "*=", "d", false},
        {"@TAGS", "!*=", "a", false},    {"@TAGS", "!*=", "d", true},     {"@CITY", "~", "paris", true},
        {"@CITY", "lt", "Rome", false}, // not an operator of filters: equality
    };
    for (const Case& c : cases) {
        // The operator is escaped because `<>` would break the attribute. The body goes in
        // unescaped, as Condition already returns finished markup.
        const QByteArray script = QString(R"(<if lvalue="%1" operator="%2" rvalue="%3">%4</if>)")
                                      .arg(c.lvalue, QString(c.op).toHtmlEscaped(), c.rvalue,
                                           QString::fromUtf8(Condition("CITY==nowhere")))
                                      .toUtf8();
        // The expectation is inverted: for `@CITY == "PARIS "` the comparison holds, CITY==nowhere
        // is evaluated and fails, and Passes returns false.
        EXPECT_EQ(Passes(script, g), !c.holds) << c.lvalue << c.op << c.rvalue;
    }
}

// The first character picks the kind of expression: `@` reads a field, `$` looks up a language
// text, `=` calls a function, and anything else is literal text. List positions count from 1, so
// `@TAGS[2]` of `a,b,c` is `b`, and a position past the end reads empty.
TEST_F(FilterTest, ValueExpressionsReadTheEvaluatedGuest)
{
    TOV_Guest* g = env.guest("1", {{"FIRSTNAME", "Anna"}, {"SURNAME", "Berg"}, {"TAGS", "a,b,c"}});
    // This value sits in a data set of its own, not in the guest, so reading "export" later proves
    // that the EXPORTDATA prefix led there.
    env.mainForm.State().ExportData()->SetField("X", "export");
    // The raw string needs its own delimiter S, because the script contains `)"` after the
    // function calls, which would end a plain raw string early.
    auto set = FilterSetFrom(R"S(<FILTER id="F">
        <set var="LOCAL.NAME" value="@GUESTDATA.NAME"/>
        <set var="LOCAL.PLAIN" value="@guestdata.FIRSTNAME"/>
        <set var="LOCAL.COUNT" value="=count(GUESTDATA.TAGS)"/>
        <set var="LOCAL.SECOND" value="@TAGS[2]"/>
        <set var="LOCAL.FIFTH" value="@TAGS[5]"/>
        <set var="LOCAL.EXPORT" value="@EXPORTDATA.X"/>
        <set var="LOCAL.TEXT" value="$MALE"/>
        <set var="LOCAL.CONCAT" value="=concat(ab,cd)"/>
        <set var="LOCAL.OWN" value="text"/>
        <set var="MARK" value="set"/>
      </FILTER>)S");
    // The FILTER has no type attribute, which evaluation does not need.
    EXPECT_TRUE(set->GetFilter("F")->EvaluateFilter(g->GuestData(), g));
    // NAME was not set on the guest; the value is formed from FIRSTNAME and SURNAME.
    EXPECT_EQ(Local("NAME"), "Anna Berg");
    EXPECT_EQ(Local("PLAIN"), "Anna");
    EXPECT_EQ(Local("COUNT"), "3");
    EXPECT_EQ(Local("SECOND"), "b");
    EXPECT_EQ(Local("FIFTH"), "");
    EXPECT_EQ(Local("EXPORT"), "export"); // only the GUESTDATA prefix is removed
    EXPECT_EQ(Local("TEXT"), "man");
    EXPECT_EQ(Local("CONCAT"), "abcd");
    EXPECT_EQ(Local("OWN"), "text");
    EXPECT_EQ(g->GuestData()->GetField("MARK"), "set"); // a plain name is a field of the guest

    // An empty seat has no data set: plain fields read empty, a set of one stores nothing.
    TOV_Seat* s = env.seat("1");
    // The plain `set` has no guest to write to and must be ignored without stopping the script, so
    // that the LOCAL assignment after it still runs.
    auto seatSet = FilterSetFrom(R"(<FILTER id="S">
        <set var="FIELD" value="x"/>
        <set var="LOCAL.READ" value="@FIRSTNAME"/>
      </FILTER>)");
    EXPECT_TRUE(seatSet->GetFilter("S")->EvaluateSeatFilter(s));
    EXPECT_EQ(Local("READ"), "");
}

// Values come from script files, so malformed or very deep expressions must end in some defined
// text instead of a crash or an endless loop.
TEST_F(FilterTest, SelfReferringExpressionsEndWithoutHarm)
{
    TGenericDataSet ds;
    ds.SetField("A", "1,2,3");
    // The index is an expression itself: the inner `@A[2]` gives "2", which then selects the
    // second item of `1,2,3`, again "2".
    EXPECT_EQ(EvaluateScriptValue("@A[@A[2]]", &ds, {}), "2");
    // A chain of 100000 lookup signs must end in an empty result; following such a chain by
    // unbounded recursion could exhaust the stack.
    const QString dollars = QString(100000, u'$') + "MALE";
    EXPECT_EQ(EvaluateScriptValue(dollars, &ds, {}), "");
    QString nested = "1";
    // Since `@A[1]` is "1", evaluating all 5000 levels would give "1" again. The empty result
    // therefore shows that nesting this deep is cut off, not worked through.
    for (int i = 0; i < 5000; ++i)
        nested = "@A[" + nested + "]";
    EXPECT_EQ(EvaluateScriptValue(nested, &ds, {}), "");
    // Unclosed calls and indexes differ in their results: the index reads empty, count gives "0",
    // and concat returns its own text behind an ERROR mark.
    EXPECT_EQ(EvaluateScriptValue("@A[", &ds, {}), "");
    EXPECT_EQ(EvaluateScriptValue("=count(", &ds, {}), "0");
    EXPECT_EQ(EvaluateScriptValue("=concat(", &ds, {}), "ERROR: =concat(");
    EXPECT_EQ(EvaluateScriptValue("#note", &ds, {}), "");
    // An unknown function yields an empty string, not its source text.
    EXPECT_EQ(EvaluateScriptValue("=other()", &ds, {}), "");
}

// A filter object remembers the guest it is working on, so a nested run of the same object has to
// put the outer guest back when it ends.
TEST_F(FilterTest, ANestedEvaluationKeepsTheOuterGuest)
{
    // A `set` whose change re-applies the same filter to another guest (as
    // the guest list does for the room filter) must not change the verdict
    // on the guest under evaluation.
    TOV_Guest* paris = env.guest("1", {{"CITY", "Paris"}});
    TOV_Guest* rome = env.guest("2", {{"CITY", "Rome"}});
    auto set = FilterSetFrom(
        R"(<FILTER id="F"><set var="MARK" value="x"/><sel-condition value="CITY==Paris"/></FILTER>)");
    TOV_Filter* f = set->GetFilter("F");
    // Starts as true so that the later false can only come from the handler having run.
    bool nested = true;
    // The handler already installed is kept, called first from the new one, and put back at the
    // end, because the new one refers to local variables of this test.
    auto previous = paris->GuestData()->OnDataChange;
    paris->GuestData()->OnDataChange = [&](const QString& field, const QString& o, QString& n) {
        if (previous)
            previous(field, o, n);
        // Setting MARK on paris lands here before the outer script reaches its condition. The
        // inner run sets MARK on rome and fails on CITY==Paris; back outside, the same condition
        // must read paris again and pass. Rome's own handler is not replaced, so the nesting ends
        // after one level.
        nested = f->EvaluateFilter(rome->GuestData(), rome);
    };
    EXPECT_TRUE(f->EvaluateFilter(paris->GuestData(), paris));
    EXPECT_FALSE(nested);
    EXPECT_EQ(rome->GuestData()->GetField("MARK"), "x");
    paris->GuestData()->OnDataChange = previous;
    EXPECT_EQ(f->Guest(), nullptr); // nothing dangling after the run
}

// The direction applies to the field alone. Guests with equal values follow in ascending key order
// both ways, which keeps the order the same on repeated sorting.
TEST_F(FilterTest, SortersOrderByFieldThenByAscendingKey)
{
    // `berlin` and `Berlin` count as equal, so the keys 3 and 4 decide between those two guests.
    QList<TOV_Guest*> guests{env.guest("3", {{"CITY", "berlin"}}), env.guest("1", {{"CITY", "Rome"}}),
                             env.guest("4", {{"CITY", "Berlin"}}), env.guest("2", {{"CITY", "Athens"}})};
    // Captures the list by reference, so each call reports the order left by the latest sort.
    auto keys = [&] {
        QStringList k;
        for (TOV_Guest* g : guests)
            k << g->Key();
        return k.join(',');
    };
    TOV_Sorter up("S", "RELMATRIX_H_SORTER", "CITY", 1);
    up.DoSort(guests);
    // Athens (2), the two Berlins (3, 4), Rome (1).
    EXPECT_EQ(keys(), "2,3,4,1");
    TOV_Sorter down("S", "RELMATRIX_H_SORTER", "CITY", -1);
    down.DoSort(guests);
    EXPECT_EQ(keys(), "1,3,4,2"); // equal cities keep ascending keys
}

// Lookup by id ignores case, and filters are found below unknown elements too. Duplicate ids are
// kept in the list, yet GetFilter returns the earliest, so a later duplicate can be reached by
// position but not by name.
TEST_F(FilterTest, ScriptFileReadsFiltersAndSortersByIdWithoutRegardToCase)
{
    auto set = FilterSetFrom(R"(
      <FILTER id="One" type="PERSONLIST_FILTER"><sel-condition value="SEATED"/></FILTER>
      <something><FILTER id="Two" type="SEATLIST_FILTER"/></something>
      <FILTER id="ONE" type="ROOMVIEW_FILTER"/>
      <SORTER id="S1" type="RELMATRIX_H_SORTER" fieldname="NAME2"/>
      <SORTER id="S2" type="RELMATRIX_V_SORTER" fieldname="CITY" order="-1"/>
      <SORTER id="S3" type="X" fieldname="CITY" order="junk"/>
      <SORTER id="S4" type="X" fieldname="CITY" order="1000"/>)");
    // Three, because the duplicate `ONE` and the filter nested in `something` both count.
    ASSERT_EQ(set->FilterCount(), 3);
    EXPECT_EQ(set->GetFilter("one"), set->FilterAt(0)); // the first of duplicates
    EXPECT_EQ(set->GetFilter("one")->FilterType(), "PERSONLIST_FILTER");
    EXPECT_EQ(set->GetFilter("two")->FilterType(), "SEATLIST_FILTER");
    // An unknown id gives null, not an exception, so callers have to test the result.
    EXPECT_EQ(set->GetFilter("three"), nullptr);
    EXPECT_EQ(set->GetSorter("s1")->SortOrder(), 1);
    EXPECT_EQ(set->GetSorter("S1")->SortByFieldName(), "NAME2");
    EXPECT_EQ(set->GetSorter("S2")->SortOrder(), -1);
    // Text that is no number falls back to ascending, the same as a missing order attribute; the
    // next sorter's 1000 is capped at 127.
    EXPECT_EQ(set->GetSorter("S3")->SortOrder(), 1);
    EXPECT_EQ(set->GetSorter("S4")->SortOrder(), 127);
    EXPECT_EQ(set->GetSorter("S5"), nullptr);
}

namespace {

// Action list that poses as a window of a chosen kind and records which handlers ran. The owner
// kind is what CreateActions goes by when it decides which filter types to bind.
class FrameActions : public TFilterActionList {
public:
    explicit FrameActions(TOwnerKind kind) : kind_(kind) {}
    TOwnerKind OwnerKind() const override { return kind_; }
    // Takes ownership of the raw pointer. Clearing the vector therefore deletes the actions, which
    // the last part of the action test depends on.
    void AddAction(QAction* action) override { actions.emplace_back(action); }
    void PERSONLIST_FILTERExecute(QAction* a) override { calls << "person:" + a->objectName(); }
    void PERSONLIST_FILTERUpdate(QAction* a) override { calls << "personupdate:" + a->objectName(); }
    void SEATLIST_FILTERExecute(QAction* a) override { calls << "seat:" + a->objectName(); }
    void SEATLIST_FILTERUpdate(QAction* a) override { calls << "seatupdate:" + a->objectName(); }
    // Filled in creation order, so tests can address an action by the position of its element in
    // the script.
    std::vector<std::unique_ptr<QAction>> actions;
    QStringList calls;

private:
    TOwnerKind kind_;
};

// The order matters, as tests use positions: filters take 0 to 5 and sorters 6 to 8. The id P
// occurs twice, at 0 and 5, with different types.
const QByteArray kActionScript = R"(
  <FILTER id="P" type="PERSONLIST_FILTER"/>
  <FILTER id="S" type="SEATLIST_FILTER"/>
  <FILTER id="R" type="ROOMVIEW_FILTER"/>
  <FILTER id="H" type="RELMATRIX_H_FILTER"/>
  <FILTER id="V" type="RELMATRIX_V_FILTER"/>
  <FILTER id="P" type="OTHER"/>
  <SORTER id="SH" type="RELMATRIX_H_SORTER"/>
  <SORTER id="SV" type="RELMATRIX_V_SORTER"/>
  <SORTER id="SX" type="OTHER"/>)";

// Runs each action once and then its update, so a bound filter leaves a pair of records such as
// "person:P", "personupdate:P".
void TriggerAll(const std::vector<std::unique_ptr<QAction>>& actions)
{
    for (const auto& a : actions) {
        a->trigger();
        // The vector holds plain QAction pointers, and Update belongs to the derived types, so a
        // cast has to find out which of the two an action is.
        if (auto* f = dynamic_cast<TGuestFilterAction*>(a.get()))
            f->Update();
        if (auto* s = dynamic_cast<TGuestSortAction*>(a.get()))
            s->Update();
    }
}

} // namespace

// One parsed set can serve several windows in turn. Each CreateActions call makes a complete new
// set of nine actions, but the owner kind decides which of them get handlers.
TEST_F(FilterTest, ActionsAreNamedByIdAndBoundByTypeAndOwner)
{
    auto set = FilterSetFrom(kActionScript);

    FrameActions guestTree(TFilterActionList::okGuestTreeFrame);
    set->CreateActions(guestTree);
    ASSERT_EQ(guestTree.actions.size(), 9u); // every duplicate gets its action
    EXPECT_EQ(guestTree.actions[0]->objectName(), "P");
    EXPECT_EQ(guestTree.actions[0]->property("groupIndex").toInt(), 85);
    // Position 6 is the first sorter, as six FILTER elements come before it; sorters have a group
    // index different from that of the filters.
    EXPECT_EQ(guestTree.actions[6]->property("groupIndex").toInt(), 86);
    EXPECT_EQ(static_cast<TGuestFilterAction*>(guestTree.actions[0].get())->FilterID(), "P");
    EXPECT_EQ(static_cast<TGuestSortAction*>(guestTree.actions[6].get())->SorterID(), "SH");
    // The filter remembers the action made for it; a later CreateActions for another owner
    // replaces that link, as the main window part below shows.
    EXPECT_EQ(set->GetFilter("R")->Action(), guestTree.actions[2].get());
    TriggerAll(guestTree.actions);
    // Two pairs appear although one filter has the person list type: the action at position 5
    // shares the id P and is bound in the same way.
    EXPECT_EQ(guestTree.calls, QStringList({"person:P", "personupdate:P", "person:P", "personupdate:P"}));
    // The room and matrix filters and the sorters are left to the windows
    // they choose for: unbound here, and nothing reaches the main window.
    for (std::size_t i : {2u, 3u, 4u, 6u, 7u, 8u}) {
        const auto* f = dynamic_cast<TGuestFilterAction*>(guestTree.actions[i].get());
        const auto* s = dynamic_cast<TGuestSortAction*>(guestTree.actions[i].get());
        // One of the two casts succeeds for each position, and the test on f picks the pointer
        // that may be used.
        EXPECT_FALSE(f ? bool(f->OnExecute) || bool(f->OnUpdate) : bool(s->OnExecute) || bool(s->OnUpdate)) << i;
    }
    EXPECT_TRUE(env.mainForm.calls.isEmpty());

    env.mainForm.calls.clear();
    FrameActions seatTree(TFilterActionList::okSeatTreeFrame);
    set->CreateActions(seatTree);
    TriggerAll(seatTree.actions);
    // The seat tree binds the seat filter alone; the same P actions that answered in the guest
    // tree stay silent here.
    EXPECT_EQ(seatTree.calls, QStringList({"seat:S", "seatupdate:S"}));

    // A ticket frame binds the same person list filters as the guest tree.
    FrameActions ticket(TFilterActionList::okTicketFrame);
    set->CreateActions(ticket);
    TriggerAll(ticket.actions);
    EXPECT_EQ(ticket.calls, QStringList({"person:P", "personupdate:P", "person:P", "personupdate:P"}));

    // The main window's action manager takes them.
    TMainFormFilterActionList main;
    // Here the main form owns the actions, so they are checked through its list and by name
    // instead of through a local vector.
    set->CreateActions(main);
    ASSERT_EQ(env.mainForm.actions().size(), 9u);
    EXPECT_EQ(env.mainForm.FindAction("SV"), env.mainForm.actions()[7].get());
    EXPECT_EQ(set->GetFilter("S")->Action(), env.mainForm.actions()[1].get());
    // A freed action is not kept.
    FrameActions gone(TFilterActionList::okOther);
    set->CreateActions(gone);
    // Deletes the actions while the set lives on. Filters and sorters must notice this and report
    // null instead of a dangling pointer.
    gone.actions.clear();
    EXPECT_EQ(set->GetFilter("S")->Action(), nullptr);
    EXPECT_EQ(set->GetSorter("SX")->Action(), nullptr);
}

// Input that cannot be parsed raises one exception type, whatever the cause, while well-formed
// nonsense is accepted and evaluates to true.
TEST_F(FilterTest, BadScriptFilesAreRefusedWithLineAndColumn)
{
    try {
        FilterSetFrom("<FILTER id=\"F\">\n  <sel-condition value=\"A\">\n</FILTER>");
        FAIL() << "not refused";
    } catch (const EScriptFileError& e) {
        EXPECT_EQ(e.Line(), 3);
        EXPECT_GT(e.Column(), 0);
        EXPECT_EQ(e.FileName(), "test.xml");
        EXPECT_TRUE(e.message().contains("test.xml")) << e.message().toStdString();
    }
    // A missing file and empty content raise the same exception as a syntax error, so one handler
    // covers them.
    EXPECT_THROW(TOV_FilterSet(env.program("config/missing.xml")), EScriptFileError);
    EXPECT_THROW(TOV_FilterSet(QByteArray(), "empty.xml"), EScriptFileError);

    // Opens 2000 nested elements and closes none; the parser has to answer with its exception
    // instead of running out of stack.
    QByteArray deep = "<FILTER id=\"F\">";
    for (int i = 0; i < 2000; ++i)
        deep += "<if lvalue=\"a\" rvalue=\"a\">";
    EXPECT_THROW(FilterSetFrom(deep), EScriptFileError);

    // Nonsense that parses is harmless: odd nesting, missing attributes.
    auto set = FilterSetFrom(R"(
      <FILTER id="F"><sel-condition><if/></sel-condition><case/><select><break/><continue/></select>
        <FILTER id="G"/><SORTER/><sel-condition value="SEATED"/></FILTER>
      <FILTER/>)");
    TOV_Guest* g = env.guest("1");
    // The guest has no seat, so the true verdict of the first filter means that its closing SEATED
    // condition was not reached.
    for (int i = 0; i < set->FilterCount(); ++i)
        EXPECT_TRUE(set->FilterAt(i)->EvaluateFilter(g->GuestData(), g));
    // A null seat and a null guest are both accepted and end in a true verdict here.
    EXPECT_TRUE(set->FilterAt(0)->EvaluateSeatFilter(nullptr));
    EXPECT_TRUE(set->FilterAt(0)->EvaluateFilter(nullptr, nullptr));
}

// The event code reaches scripts through global service hooks. They are looked up at the time of
// the call, which is why the defaulter can be attached after InstallScriptServices.
TEST_F(FilterTest, TheRoomModelReachesTheDefaulterAndTheRoomWindowsFilter)
{
    InstallScriptServices();
    EXPECT_EQ(DefaulterService(), nullptr);
    auto set = FilterSetFrom(R"(<FILTER id="F"><sel-condition value="CITY==Rome"/></FILTER>)");
    auto defaulter = DefaulterFrom("<GUESTDATA><CITY>Rome</CITY></GUESTDATA>");
    // The form gets a plain pointer; the local `defaulter` keeps the object alive until the end of
    // the test.
    env.mainForm.defaulter = defaulter.get();
    ASSERT_NE(DefaulterService(), nullptr);
    // The room windows install their current filter; filter sets and
    // defaulting rules made later leave it in place.
    const auto previous = EventServices().currentRoomFilter;
    TOV_Filter* current = set->GetFilter("F");
    // The hook reads the local variable `current` when called, so it has to be replaced before
    // this test returns; the saved hook goes back at the end.
    EventServices().currentRoomFilter = [&current]() -> IGuestFilter* { return current; };
    auto later = FilterSetFrom(R"(<FILTER id="G"/>)");
    auto laterRules = DefaulterFrom("<GUESTDATA/>");
    ASSERT_EQ(CurrentRoomFilterService(), set->GetFilter("F"));

    // The guest starts without a CITY and is therefore unselected. The defaulter then fills in
    // Rome, and applying the filter again turns the stored state to selected.
    TOV_Guest* g = env.guest("1");
    g->ApplyFilter(CurrentRoomFilterService());
    EXPECT_EQ(g->FilterState(), fsUnselected);
    DefaulterService()->DefaultGuestData(g->GuestData(), "NEW_GUEST");
    g->ApplyFilter(CurrentRoomFilterService());
    EXPECT_EQ(g->FilterState(), fsSelected);
    EventServices().currentRoomFilter = previous;
}

// ---------------------------------------------------------------------------
// The shipped filters.xml

TEST_F(FilterTest, ShippedFiltersSelectGuestsAndSeatsAsTheirNamesSay)
{
    TOV_FilterSet set("filters.xml");
    ASSERT_GT(set.FilterCount(), 20);
    ASSERT_GE(set.SorterCount(), 6);
    const QStringList types{"PERSONLIST_FILTER", "SEATLIST_FILTER", "ROOMVIEW_FILTER", "RELMATRIX_H_FILTER",
                            "RELMATRIX_V_FILTER"};
    // Filter and sorter ids go into one list, because both become action names and must not
    // collide. Upper case makes ids that differ merely in case collide as well.
    QStringList ids;
    for (int i = 0; i < set.FilterCount(); ++i) {
        TOV_Filter* f = set.FilterAt(i);
        EXPECT_TRUE(types.contains(f->FilterType())) << f->FilterID().toStdString();
        // Ids in the shipped file start with their type, as in PERSONLIST_FILTER_ALL.
        EXPECT_TRUE(f->FilterID().startsWith(f->FilterType())) << f->FilterID().toStdString();
        ids << f->FilterID().toUpper();
    }
    for (int i = 0; i < set.SorterCount(); ++i) {
        TOV_Sorter* s = set.SorterAt(i);
        EXPECT_TRUE(s->SorterType() == "RELMATRIX_H_SORTER" || s->SorterType() == "RELMATRIX_V_SORTER");
        ids << s->SorterID().toUpper();
    }
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "ids are action names: unique";
    // Every id has a caption in both languages.
    for (const char* lang : {"ovlang_DE.ini", "ovlang_EN.ini"}) {
        // A new object per language, so a caption found in the German file cannot hide a gap in
        // the English one.
        TOVLangInifile texts;
        texts.AddInifile(ShippedConfig(lang), ovlMain);
        for (const QString& id : ids)
            EXPECT_NE(texts.GetString("ACTION_CAPTIONS", id, "<none>"), "<none>") << lang << " " << id.toStdString();
    }

    // A small party: uninvited, invited without answer, confirmed and
    // seated, confirmed without seat, cancelled.
    TOV_Guest* uninvited = env.guest("1", {{"FIRSTNAME", "Udo"}, {"SURNAME", "Zahn"}, {"GENDER", "MALE"}});
    TOV_Guest* open = env.guest("2", {{"FIRSTNAME", "Olga"}, {"SURNAME", "Arndt"}, {"GENDER", "FEMALE"}});
    TOV_Guest* seated = env.guest("3", {{"FIRSTNAME", "Sven"}, {"SURNAME", "Berg"}, {"GROUPID", "family"}});
    TOV_Guest* toSeat = env.guest("4", {{"FIRSTNAME", "Tina"}, {"SURNAME", "Lang"}});
    TOV_Guest* cancelled = env.guest("5", {{"FIRSTNAME", "Carl"}, {"SURNAME", "Moor"}});
    for (TOV_Guest* g : {open, seated, toSeat, cancelled})
        g->SetInvited(true);
    seated->SetGuestState(csConfirmed);
    toSeat->SetGuestState(csConfirmed);
    cancelled->SetGuestState(csCancelled);
    TOV_Seat* taken = env.seat("1");
    TOV_Seat* free = env.seat("2");
    taken->SetGuest(seated);
    // Listed in key order, so the joined results below read in ascending keys.
    const QList<TOV_Guest*> all{uninvited, open, seated, toSeat, cancelled};

    // Returns the keys of the guests that pass, joined by commas. EXPECT_NE does not end the test,
    // so `f` is checked again before use, and an unknown id gives an empty string.
    auto passing = [&](const char* id) {
        TOV_Filter* f = set.GetFilter(id);
        EXPECT_NE(f, nullptr) << id;
        QStringList keys;
        for (TOV_Guest* g : all)
            if (f && f->EvaluateFilter(g->GuestData(), g))
                keys << g->Key();
        return keys.join(',');
    };
    EXPECT_EQ(passing("PERSONLIST_FILTER_ALL"), "1,2,3,4,5");
    EXPECT_EQ(passing("PERSONLIST_FILTER_INVITED"), "2,3,4,5");
    EXPECT_EQ(passing("PERSONLIST_FILTER_NOTINVITED"), "1");
    // Open means invited without an answer: guest 1 has no answer either but was never invited, so
    // it must not appear.
    EXPECT_EQ(passing("PERSONLIST_FILTER_OPEN"), "2");
    EXPECT_EQ(passing("PERSONLIST_FILTER_CONFIRMED"), "3,4");
    EXPECT_EQ(passing("PERSONLIST_FILTER_CANCELLED"), "5");
    EXPECT_EQ(passing("PERSONLIST_FILTER_NOTCANCELLED"), "1,2,3,4");
    EXPECT_EQ(passing("PERSONLIST_FILTER_SEATED"), "3");
    EXPECT_EQ(passing("PERSONLIST_FILTER_UNSEATED"), "1,2,4,5");
    // Guest 3 is confirmed too but already has a seat, so guest 4 alone remains to be seated.
    EXPECT_EQ(passing("PERSONLIST_FILTER_TOSEAT"), "4");
    EXPECT_EQ(passing("PERSONLIST_FILTER_INGROUP"), "3");
    EXPECT_EQ(passing("PERSONLIST_FILTER_NOGROUP"), "1,2,4,5");
    // Guests 3 to 5 have no GENDER and appear in neither the male nor the female list.
    EXPECT_EQ(passing("PERSONLIST_FILTER_MALE"), "1");
    EXPECT_EQ(passing("PERSONLIST_FILTER_FEMALE"), "2");
    EXPECT_EQ(passing("ROOMVIEW_FILTER_OPEN"), "2");
    EXPECT_EQ(passing("ROOMVIEW_FILTER_CONFIRMED"), "3,4");
    EXPECT_EQ(passing("RELMATRIX_H_FILTER_UNSEATED"), "1,2,4,5");
    EXPECT_EQ(passing("RELMATRIX_V_FILTER_NOTCANCELLED"), "1,2,3,4");

    auto seatPasses = [&](const char* id, TOV_Seat* s) { return set.GetFilter(id)->EvaluateSeatFilter(s); };
    EXPECT_TRUE(seatPasses("SEATLIST_FILTER_OCCUPIED", taken));
    EXPECT_FALSE(seatPasses("SEATLIST_FILTER_OCCUPIED", free));
    EXPECT_FALSE(seatPasses("SEATLIST_FILTER_FREE", taken));
    EXPECT_TRUE(seatPasses("SEATLIST_FILTER_FREE", free));
    EXPECT_TRUE(seatPasses("SEATLIST_FILTER_CONFIRMED", taken));
    // A bare CONFIRMED condition lets an empty seat pass, so the shipped filter must also hold a
    // condition that an empty seat fails.
    EXPECT_FALSE(seatPasses("SEATLIST_FILTER_CONFIRMED", free));
    EXPECT_FALSE(seatPasses("SEATLIST_FILTER_UNCONFIRMED", taken));

    // Sorting works on a copy, so `all` keeps its key order.
    QList<TOV_Guest*> sorted = all;
    set.GetSorter("RELMATRIX_H_SORTER_NAME")->DoSort(sorted);
    QStringList names;
    for (TOV_Guest* g : sorted)
        names << g->GuestName2();
    EXPECT_EQ(names, QStringList({"Arndt, Olga", "Berg, Sven", "Lang, Tina", "Moor, Carl", "Zahn, Udo"}));
    // Sorts the already ascending list in reverse, which brings Zahn, the uninvited guest, to the
    // front.
    set.GetSorter("RELMATRIX_V_SORTER_NAME_DESC")->DoSort(sorted);
    EXPECT_EQ(sorted.first(), uninvited);
}
