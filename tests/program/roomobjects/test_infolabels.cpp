// Info labels: templates compiled once, evaluated against the linked
// object, cached, read and written.

#include "roomobjtest.h"

#include "rooms/infolabel.h"
#include "rooms/roomgroup.h"
#include "support/program/eventservices_fake.h"

#include <gtest/gtest.h>

namespace {

// A table stand-in with fields.
class FieldTable : public TOV_Object {
public:
    // Passing a parent puts the table among that object's children, which is how the room
    // templates find it.
    FieldTable(TOV_Object* parent, const QString& id) : TOV_Object(ovTable, parent, TXYWH{0, 0, 100, 60}), id_(id) {}
    bool IsTable() override { return true; }
    QString GetFieldValue(const QString& name) override
    {
        // Field names match in any case; a field other than the table's id gives an empty text.
        return name.compare("TABLEID", Qt::CaseInsensitive) == 0 ? id_ : QString();
    }

private:
    QString id_;
};

// Prepare hands out a counted evaluator, so each call needs its own Release, after the last use.
// The result is a string of its own and outlives the evaluator.
QString Evaluate(const QString& tmpl, TOV_Object* obj)
{
    TInfoEvaluator* e = TInfoEvaluator::Prepare(tmpl);
    const QString r = e->Eval(obj);
    e->Release();
    return r;
}

} // namespace

TEST(InfoLabels, TemplatesEvaluateAgainstTheirObject)
{
    TOV_Object room(ovGroup, nullptr, TXYWH{0, 0, 500, 500});
    auto* t12 = new FieldTable(&room, "12");
    new FieldTable(&room, "7");
    // The plural form visits each table of the room and joins the results with line feeds; braces
    // repeat a group of texts and fields for each of them. A bracket left open keeps the text
    // before it, while a stray closing bracket empties the whole result. Seats and guests of a
    // table that has none give an empty text.
    const struct {
        const char* tmpl;
        TOV_Object* obj;
        const char* expected;
    } cases[] = {
        {"Table [TABLE.TABLEID]", t12, "Table 12"},
        {"[TABLES.TABLEID]", &room, "12\n7"},
        {"[TABLES.{\"No. \" TABLEID}]", &room, "No. 12\nNo. 7"},
        {"[tables.TABLEID \"!\"]", &room, "12!\n7!"},
        {"no brackets at all", t12, "no brackets at all"},
        {"abc [x", t12, "abc "},
        {"abc]def", t12, ""},
        {"[SEATS.SEATNUMBER]", t12, ""},
        {"[GUESTS.NAME]", t12, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(c.tmpl, c.obj), QString::fromUtf8(c.expected)) << c.tmpl;
    // Without an object there is nothing to ask for the field, and the result is empty instead of
    // a crash.
    EXPECT_EQ(Evaluate("[TABLE.TABLEID]", nullptr), QString());
}

TEST(InfoLabels, DeepTemplatesAreCutOffNotOverflowed)
{
    TOV_Object room(ovGroup, nullptr, TXYWH{0, 0, 500, 500});
    new FieldTable(&room, "1");
    // Three ways to nest 100000 levels: dotted prefixes, braces and brackets. Parsing or
    // evaluating with one recursive call per level could exhaust the stack, so the depth has to be
    // bounded; beyond the bound the result is empty.
    const QString prefixes = "[" + QString("TABLE.").repeated(100000) + "TABLEID]";
    const QString braces = "[" + QString("{").repeated(100000) + "TABLEID" + QString("}").repeated(100000) + "]";
    const QString brackets = QString("[").repeated(100000) + QString("]").repeated(100000);
    for (const QString& t : {prefixes, braces, brackets})
        EXPECT_EQ(Evaluate(t, room.ChildAt(0)), QString());
}

TEST(InfoLabels, EvaluatorsAreSharedAndFreedWithTheirLastLabel)
{
    // The host has no parent, so the test deletes it itself, and its labels go with it.
    auto* host = new FieldTable(nullptr, "3");
    auto* a = TOV_LabelObject::Create(0, 0, "[TABLE.TABLEID]", "Liberation Sans", host, 10, {}, 0xFF000000,
                                      taLeftJustify);
    auto* b = TOV_LabelObject::Create(0, 0, "[TABLE.TABLEID]", "Liberation Sans", host, 10, {}, 0xFF000000,
                                      taLeftJustify);
    a->UpdateObject();
    b->UpdateObject();
    // Equal template texts share one evaluator, which counts one reference for each of the two
    // labels.
    EXPECT_EQ(a->Evaluator(), b->Evaluator());
    EXPECT_EQ(a->Evaluator()->RefCount(), 2);
    // Deleting a label does two things: it gives back its reference, from 2 to 1, and takes the
    // label off its host, or the host would later free it a second time.
    delete a;
    EXPECT_EQ(b->Evaluator()->RefCount(), 1);
    EXPECT_EQ(host->LabelCount(), 1);
    EXPECT_EQ(b->GetInfoLabelText(), "3");
    EXPECT_EQ(b->GetInfoLabelText(), "3");
    EXPECT_EQ(b->EvalCount(), 1); // not evaluated again while the event is unchanged
    // Dropping the cached text forces a second evaluation even though no event has changed.
    b->ResetCache();
    EXPECT_EQ(b->GetInfoLabelText(), "3");
    EXPECT_EQ(b->EvalCount(), 2);
    delete host; // frees b and, with it, the evaluator (the sanitizer build's leak check sees one left behind)
}

TEST(InfoLabels, ALabelFollowsTheChangesOfItsRoomsEventOnly)
{
    // The tick stands for the event's state: raising it is how the test says that the event was
    // changed.
    struct TickingEvent : TFakeEvent {
        qint64 tick = 1;
        qint64 LastModifiedTick() const override { return tick; }
    };
    TickingEvent open;
    TickingEvent own;
    // The services are shared by all tests, and the function set here refers to the local event,
    // so the previous one must be put back before this test ends.
    const auto previous = EventServices().openEvent;
    EventServices().openEvent = [&open] { return &open; };
    TOV_Group room(nullptr, TXYWH{0, 0, 500, 500});
    auto* host = new FieldTable(&room, "3");
    auto* label = TOV_LabelObject::Create(0, 0, "[TABLE.TABLEID]", "Liberation Sans", host, 10, {}, 0xFF000000,
                                          taLeftJustify);
    label->UpdateObject();
    // The label's text is cached against the event of its room. The open event must not count,
    // neither for a room with another event nor for one with none.
    const struct {
        const char* what;
        TickingEvent* roomEvent;
        TickingEvent* changed;
        int evaluations;
    } cases[] = {
        {"a room of no event (the table designer), the open event changes", nullptr, &open, 0},
        {"a room of another event, the open event changes", &own, &open, 0},
        {"a room of another event, that event changes", &own, &own, 1},
    };
    for (const auto& c : cases) {
        room.SetOwnerEvent(c.roomEvent);
        // Each case starts with an empty cache and fills it once under its own event. The count is
        // taken after that, so the difference holds only the evaluations caused by the raised
        // tick.
        label->ResetCache();
        EXPECT_EQ(label->GetInfoLabelText(), "3");
        const int before = label->EvalCount();
        ++c.changed->tick;
        EXPECT_EQ(label->GetInfoLabelText(), "3");
        EXPECT_EQ(label->EvalCount() - before, c.evaluations) << c.what;
    }
    room.SetOwnerEvent(nullptr);
    EventServices().openEvent = previous;
}

TEST(InfoLabels, ReadWithLineBreaksAndWrittenBack)
{
    RegisterLabelElements();
    TRoomReadResult r = ReadRoomObjects(
        "<object-group left=\"0\" top=\"0\" width=\"100\" height=\"100\" >"
        "<label left=\"5\" top=\"-20\" font-family=\"Liberation Sans\" font-size=\"10\" font-weight=\"bold\" "
        "text-decoration=\"underline\" align=\"center\" font-color=\"#FF102030\">Table <br/> [TABLE.TABLEID]</label>"
        "</object-group>");
    TOV_Object* group = FirstObject(r);
    ASSERT_NE(group, nullptr) << r.error.toStdString();
    // The label element ends up among the group's labels, not among its children.
    ASSERT_EQ(group->LabelCount(), 1);
    auto* l = dynamic_cast<TOV_LabelObject*>(group->LabelAt(0));
    ASSERT_NE(l, nullptr);
    // Spaces around the break are dropped as in free texts, but here the lines are joined by a
    // line feed alone.
    EXPECT_EQ(l->EText(), "Table\n[TABLE.TABLEID]");
    EXPECT_TRUE(l->EFontStyle().contains(fsUnderline));
    const QByteArray xml = XmlOf(*l);
    EXPECT_TRUE(xml.contains("font-weight=\"bold\" text-decoration=\"underline\" align=\"center\" "
                             "font-color=\"#FF102030\" >Table<br/>[TABLE.TABLEID]</label>\r\n"))
        << xml.constData();
    // Written as part of its group, the label must survive too: reading the group's text and
    // writing it again gives the same bytes.
    TRoomReadResult again = ReadRoomObjects(XmlOf(*group));
    ASSERT_NE(FirstObject(again), nullptr);
    EXPECT_EQ(XmlOf(*FirstObject(again)), XmlOf(*group));
}
