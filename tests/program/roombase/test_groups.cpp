// Object groups and the room root: table numbering and counting, grouping
// and ungrouping, seat numbering, scores, copies, the notices to the room's windows and tree changes.

#include "roomtestenv.h"

#include "foundation/dataset.h"
#include "rooms/helplines.h"
#include "rooms/printarea.h"
#include "rooms/roomnotifier.h"
#include "rooms/roomxml.h"
#include "support/program/eventservices_fake.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <memory>

namespace {

// A: labelled, B, C, then group G with D and E.
struct NumberingFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the room and its objects go first and the folders
    // set by the environment stay valid until then.
    RoomTestEnv env;
    TOV_Group room{nullptr, {}};
    // A's label is what keeps it out of the numbering: the numbered tables are B, C, D and E,
    // although A still counts as a table.
    TestTable* A = new TestTable(&room, {}, 4, QStringLiteral("Top"));
    TestTable* B = new TestTable(&room, {}, 4);
    TestTable* C = new TestTable(&room, {}, 4);
    TOV_ObjectGroup* G = new TOV_ObjectGroup(&room, {});
    TestTable* D = new TestTable(G, {}, 2);
    TestTable* E = new TestTable(G, {}, 2);

    // 99 is a marker no renumbering would produce here; finding it later proves the labelled
    // table's index was left untouched.
    void SetUp() override { A->SetTableIdx(99); }
    void renumber()
    {
        // The room starts its own count at 0 whatever is passed in. If 123 were carried through, B
        // would get 123 and not 0.
        int c = 123;
        room.RenumTables(c);
    }
};

} // namespace

TEST_F(NumberingFixture, UnlabelledTablesAreNumberedInDrawingOrder)
{
    renumber();
    EXPECT_EQ(A->TableIdx(), 99);
    EXPECT_EQ(B->TableIdx(), 0);
    EXPECT_EQ(C->TableIdx(), 1);
    EXPECT_EQ(D->TableIdx(), 2);
    EXPECT_EQ(E->TableIdx(), 3);
    // Counting and lookup include the labelled table, so position and index differ: D is the table
    // at position 3 but has index 2. Positions outside 0 to 4 give null.
    EXPECT_EQ(room.TableCount(), 5);
    EXPECT_EQ(room.GetTableAt(0), A);
    EXPECT_EQ(room.GetTableAt(3), D);
    EXPECT_EQ(room.GetTableAt(4), E);
    EXPECT_EQ(room.GetTableAt(5), nullptr);
    EXPECT_EQ(room.GetTableAt(-1), nullptr);
}

TEST_F(NumberingFixture, ATableGroupCountsAsOneTable)
{
    // 77 marks the members, as 99 marks A. Once the group is itself a table, numbering must stop
    // at it and leave the tables inside alone.
    D->SetTableIdx(77);
    E->SetTableIdx(77);
    G->SetETableGroup(true);
    renumber();
    EXPECT_TRUE(G->IsTable());
    // B takes 0 and C takes 1, so the group takes 2 and shows as "Table 3". The count is A, B, C
    // and G, which makes 4.
    EXPECT_EQ(G->TableIdx(), 2);
    EXPECT_EQ(D->TableIdx(), 77);
    EXPECT_EQ(E->TableIdx(), 77);
    EXPECT_EQ(room.TableCount(), 4);
    EXPECT_EQ(room.GetTableAt(3), G);
    EXPECT_EQ(G->ETableID(), QStringLiteral("Table 3"));
    // A seat's table is the group.
    auto* seat = new TOV_Object(ovChair, D, {});
    // The search goes on past D, which is a table too, and ends at the highest table above the
    // seat.
    EXPECT_EQ(TOV_Object::FindOutermostTable(seat), G);
}

// Never calls renumber(), so the indices checked first can come only from the TreeChange that
// TestTable's constructor runs after it has its label and table type.
TEST_F(NumberingFixture, TreeChangesRenumberByThemselves)
{
    // Every insertion above ran TreeChange: numbers are already in place.
    EXPECT_EQ(B->TableIdx(), 0);
    EXPECT_EQ(E->TableIdx(), 3);
    delete B;
    // The deleted table has left the tree, so this pass no longer meets B, and C drops from 1 to
    // 0. A takes no number because of its label.
    room.TreeChange();
    EXPECT_EQ(C->TableIdx(), 0);
}

TEST(Groups, ATableGroupOfOneTableIsNoTable)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    new TestTable(&room, {}, 2);
    auto* g = new TOV_ObjectGroup(&room, {});
    g->SetETableGroup(true);
    auto* t = new TestTable(g, {}, 2);
    room.TreeChange();
    // The flag alone is not enough. With a single table inside, the group is passed through: the
    // room's own table gets 0 and the member gets 1.
    EXPECT_FALSE(g->IsTable());
    EXPECT_EQ(t->TableIdx(), 1);
    // Two tables without seats are no table either.
    auto* g2 = new TOV_ObjectGroup(&room, {});
    // The number of tables is right here, but their seats add up to 0, which also rules the group
    // out.
    g2->SetETableGroup(true);
    new TestTable(g2, {}, 0);
    new TestTable(g2, {}, 0);
    EXPECT_FALSE(g2->IsTable());
}

TEST(Groups, AutoNameShowsTheNumberPlusOne)
{
    RoomTestEnv env;
    TOV_ObjectGroup g(nullptr, {});
    g.SetTableIdx(4);
    EXPECT_EQ(g.AutoName(), QStringLiteral("Table 5"));
    EXPECT_EQ(g.ETableID(), QStringLiteral("Table 5"));
    // A label replaces the automatic name in the table ID; until one is set, index 4 shows as
    // "Table 5".
    g.SetELabel(QStringLiteral("Bride"));
    EXPECT_EQ(g.ETableID(), QStringLiteral("Bride"));
}

TEST(Groups, GroupingMovesCopiesIntoTheGroup)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    auto* t1 = new TestTable(&room, {100, 100, 50, 50}, 2);
    auto* t2 = new TestTable(&room, {300, 120, 50, 80}, 2);
    TOV_ObjectGroup* g = TOV_ObjectGroup::CreateFromList({t1, t2}, &room, false);
    // The group's rectangle is the union of the two: left 100, top 100, right 350 and bottom 200,
    // so 250 by 100. Members become relative to that corner, and the second moves from (300, 120)
    // to (200, 20).
    EXPECT_EQ(g->ERect(), (TXYWH{100, 100, 250, 100}));
    ASSERT_EQ(g->ChildCount(), 2);
    EXPECT_EQ(g->ChildAt(0)->ERect(), (TXYWH{0, 0, 50, 50}));
    EXPECT_EQ(g->ChildAt(1)->ERect(), (TXYWH{200, 20, 50, 80}));
    EXPECT_NE(g->ChildAt(0), t1);
    // The listed objects are left moved for the caller to free.
    EXPECT_EQ(t1->ERect(), (TXYWH{0, 0, 50, 50}));
    // The originals are still children of the room beside the new group. Deleting them takes them
    // out of it, which leaves the group as the one child.
    delete t1;
    delete t2;
    EXPECT_EQ(room.ChildCount(), 1);

    // A turned member counts with its rotated bounds.
    auto* turned = new TOV_Object(ovShape, &room, {100, 100, 100, 20});
    // The centre is (150, 110). Turned by 90, the 100 by 20 shape covers 20 by 100 from (140, 60).
    // The member keeps its unturned rectangle, so its left is 100 - 140 = -40 and its top is 100 -
    // 60 = 40.
    turned->SetAngle(90);
    TOV_ObjectGroup* g2 = TOV_ObjectGroup::CreateFromList({turned}, &room, false);
    EXPECT_EQ(g2->ERect(), (TXYWH{140, 60, 20, 100}));
    EXPECT_EQ(g2->ChildAt(0)->ERect(), (TXYWH{-40, 40, 100, 20}));
}

TEST(Groups, UngroupKeepsTheMembersWhereTheyWereDrawn)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    auto* before = new TOV_Object(ovShape, &room, {});
    auto* g = new TOV_ObjectGroup(&room, {0, 0, 100, 50});
    auto* after = new TOV_Object(ovShape, &room, {});
    auto* m1 = new TOV_Object(ovShape, g, {0, 0, 20, 10});
    auto* m2 = new TOV_Object(ovShape, g, {50, 20, 10, 10});
    g->SetAngle(90);
    // The centres read below take the group's angle into account, so they have to be calculated
    // after SetAngle and before the group is dissolved.
    room.CalcCenterPoints();
    const TPointF c1 = m1->GetCenterPt();
    const TPointF c2 = m2->GetCenterPt();

    // Ungroup hands the members to the room and detaches the emptied group without freeing it, so
    // the caller deletes it. By then it has no children left to take with it.
    g->Ungroup();
    EXPECT_EQ(g->ChildCount(), 0);
    EXPECT_EQ(g->EParent(), nullptr);
    delete g;
    // The members take the group's place, in their order.
    EXPECT_EQ(room.ChildCount(), 4);
    EXPECT_EQ(room.ChildAt(0), before);
    EXPECT_EQ(room.ChildAt(1), m1);
    EXPECT_EQ(room.ChildAt(2), m2);
    EXPECT_EQ(room.ChildAt(3), after);
    // (10, 5) maps to (70, -15): the member sits at (60, -20) turned by 90.
    EXPECT_EQ(m1->ERect(), (TXYWH{60, -20, 20, 10}));
    EXPECT_EQ(m1->RotationAngle(), 90);
    // The second member follows the same rule: its centre (55, 25) lies 5 right of the group's
    // centre (50, 25), and a turn by 90 puts it 5 below, at (50, 30). The tolerance allows for
    // rounding in the rotation.
    const TPointF n1 = m1->GetCenterPt();
    const TPointF n2 = m2->GetCenterPt();
    EXPECT_NEAR(n1.X, c1.X, 1e-3);
    EXPECT_NEAR(n1.Y, c1.Y, 1e-3);
    EXPECT_NEAR(n2.X, c2.X, 1e-3);
    EXPECT_NEAR(n2.Y, c2.Y, 1e-3);
}

TEST(Groups, SeatNumbersRunOnInATableGroupOnly)
{
    RoomTestEnv env;
    TOV_ObjectGroup g(nullptr, {});
    auto* a = new TestTable(&g, {}, 4);
    auto* b = new TestTable(&g, {}, 3);
    new TOV_Object(ovShape, &g, {}); // no seats: skipped
    int sc = 5;
    // Without the flag each table starts again from 0, and the 5 passed in is not used.
    // firstSeatNumber begins at -1, so a 0 also shows that the table was reached.
    g.RenumSeats(sc);
    EXPECT_EQ(a->firstSeatNumber, 0);
    EXPECT_EQ(b->firstSeatNumber, 0);
    g.SetETableGroup(true);
    sc = 5;
    // With the flag one count runs through the members: a starts at 5 and adds 4, b starts at 9
    // and adds 3, and the caller gets 12 back to go on from.
    g.RenumSeats(sc);
    EXPECT_EQ(a->firstSeatNumber, 5);
    EXPECT_EQ(b->firstSeatNumber, 9);
    EXPECT_EQ(sc, 12);

    TOV_ObjectGroup empty(nullptr, {});
    sc = 7;
    // With no members the caller's count must come back unchanged.
    empty.RenumSeats(sc);
    EXPECT_EQ(sc, 7);
}

TEST(Groups, ScoresAreMeansOfTheMembers)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    // An empty room has nothing to divide by and scores 0.
    EXPECT_EQ(room.CalculateScore(), 0);
    auto* g = new TOV_ObjectGroup(&room, {});
    auto* a = new TestTable(g, {}, 1);
    auto* b = new TestTable(g, {}, 1);
    new TestTable(g, {}, 1); // score 0: not counted by the group
    a->score = 30;
    b->score = 60;
    // The group leaves out members that score 0: (30 + 60) / 2 = 45. Counting the third table
    // would give 30.
    EXPECT_DOUBLE_EQ(g->CalculateScore(), 45);
    auto* t = new TestTable(&room, {}, 1);
    t->score = 15;
    new TOV_Object(ovShape, &room, {}); // score 0, counted by the root
    // The root does the opposite and divides by its full number of children, so the plain shape
    // pulls the mean down: 60 / 3 = 20.
    EXPECT_DOUBLE_EQ(room.CalculateScore(), (45.0 + 15 + 0) / 3);
}

TEST(Groups, CopiesKeepTextsMetadataAndTheTableGroupFlag)
{
    RoomTestEnv env;
    // Declared before the room, so it outlives the group and the labels made in this test.
    TFakeLabelFactory labels;
    TOV_Group room(nullptr, {});
    auto* g = new TOV_ObjectGroup(&room, {10, 20, 30, 40});
    g->SetELabel(QStringLiteral("L"));
    g->SetEName(QStringLiteral("N"));
    g->SetEDescription(QStringLiteral("D"));
    g->SetECategory(QStringLiteral("C"));
    g->SetEHint(QStringLiteral("H"));
    g->SetAngle(90);
    g->SetETableGroup(true);
    g->EnsureMetaData()->SetField(QStringLiteral("TABLESORTNAME"), QStringLiteral("A1"));
    new TestTable(g, {}, 2);
    new TestTable(g, {}, 2);
    g->AddObjectLabel();

    // The copy has no parent, so the test owns it. Its members are made by TestTable's own
    // CreateCopy and belong to the copy.
    std::unique_ptr<TOV_ObjectGroup> copy(dynamic_cast<TOV_ObjectGroup*>(g->CreateCopy(nullptr, false)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ERect(), g->ERect());
    EXPECT_EQ(copy->ELabel(), QStringLiteral("L"));
    EXPECT_EQ(copy->EName(), QStringLiteral("N"));
    EXPECT_EQ(copy->EDescription(), QStringLiteral("D"));
    EXPECT_EQ(copy->ECategory(), QStringLiteral("C"));
    EXPECT_EQ(copy->RotationAngle(), 90);
    EXPECT_TRUE(copy->ETableGroup());
    ASSERT_NE(copy->EMetaData(), nullptr);
    EXPECT_EQ(copy->EMetaData()->GetField(QStringLiteral("TABLESORTNAME")), QStringLiteral("A1"));
    EXPECT_EQ(copy->ChildCount(), 2);
    EXPECT_EQ(copy->LabelCount(), 1);
    // This depends on the members as well as the flag: TestTable passes its seat count on, so the
    // copy again holds two tables with seats.
    EXPECT_TRUE(copy->IsTable());

    // Unlike the ordinary copy above, the table editor's copy drops the label but keeps both
    // members.
    std::unique_ptr<TOV_Object> te(g->CreateTableEditorCopy(nullptr));
    EXPECT_EQ(te->LabelCount(), 0);
    EXPECT_EQ(te->ChildCount(), 2);

    // The room root's copy takes neither labels nor help lines.
    room.AddHelpLine(hlHorz, 5);
    room.AddObjectLabel();
    std::unique_ptr<TOV_Group> rc(dynamic_cast<TOV_Group*>(room.CreateCopy(nullptr, false)));
    EXPECT_EQ(rc->LabelCount(), 0);
    EXPECT_EQ(rc->HelpLines(), nullptr);
    EXPECT_EQ(rc->ChildCount(), 1);
}

TEST(Groups, GroupRoundTripKeepsItsTexts)
{
    RoomTestEnv env;
    TOV_ObjectGroup g(nullptr, {120, 80, 200, 100});
    g.SetELabel(QStringLiteral("L & 1"));
    g.SetEName(QStringLiteral("T1"));
    g.SetEDescription(QStringLiteral("D"));
    g.SetECategory(QStringLiteral("FAVORITES"));
    g.SetEHint(QStringLiteral("two\nlines"));
    g.SetAngle(90);
    g.SetETableGroup(true);
    const QByteArray xml = XmlOf(g);
    // Pins the attribute order, the space before the bracket and the line ending. The ampersand is
    // escaped as XML, while the line break in the hint is written as a backslash and an n.
    EXPECT_TRUE(xml.startsWith("<object-group left=\"120\" top=\"80\" width=\"200\" height=\"100\" label=\"L &amp; 1\" "
                               "name=\"T1\" description=\"D\" hint=\"two\\nlines\" category=\"FAVORITES\" angle=\"90\" "
                               "table=\"1\" >\r\n"))
        << xml.constData();

    // These stand for attributes a parser has already decoded: the ampersand is plain again, but
    // the hint still has its backslash and n, which CreateFromXML must turn into a line break.
    TXmlAttribs attrs{{"left", "120"},           {"top", "80"},   {"width", "200"},     {"height", "100"},
                      {"label", "L & 1"},        {"name", "T1"},  {"description", "D"}, {"hint", "two\\nlines"},
                      {"category", "FAVORITES"}, {"angle", "90"}, {"table", "1"}};
    TOV_Group room(nullptr, {});
    TOV_ObjectGroup* r = TOV_ObjectGroup::CreateFromXML(&room, attrs);
    EXPECT_EQ(r->EParent(), &room);
    EXPECT_EQ(r->ERect(), (TXYWH{120, 80, 200, 100}));
    EXPECT_EQ(r->ELabel(), QStringLiteral("L & 1"));
    EXPECT_EQ(r->EName(), QStringLiteral("T1"));
    EXPECT_EQ(r->EDescription(), QStringLiteral("D"));
    EXPECT_EQ(r->ECategory(), QStringLiteral("FAVORITES"));
    EXPECT_EQ(r->RawHint(), QStringLiteral("two\nlines"));
    EXPECT_EQ(r->RotationAngle(), 90);
    EXPECT_TRUE(r->ETableGroup());
    // Writing the read group again must give the same bytes, which also covers whatever follows
    // the opening tag.
    EXPECT_EQ(XmlOf(*r), xml);

    // Defaults: no table flag, rotation 0, unreadable numbers 0.
    TOV_ObjectGroup* d = TOV_ObjectGroup::CreateFromXML(&room, TXmlAttribs{{"left", "x"}, {"table", "False"}});
    EXPECT_EQ(d->ERect(), (TXYWH{0, 0, 0, 0}));
    EXPECT_FALSE(d->ETableGroup());
    EXPECT_EQ(d->RotationAngle(), 0);
}

TEST(Groups, SelectedGroupIsTintedOnScreenOnly)
{
    TOV_ObjectGroup g(nullptr, {0, 0, 40, 40});
    g.SetSelected(true);
    auto draw = [&](TDrawState ds) {
        QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        // The pixel read back lies well inside the 40 by 40 group. On a white ground any tint
        // changes it, and the painter is ended first so that the image is complete.
        g.DrawGPObject(p, 10, 10, {}, vmGuestMode, ds, nullptr);
        p.end();
        return img.pixel(30, 30);
    };
    EXPECT_NE(draw(dsScreenRender), qRgb(255, 255, 255));
    EXPECT_EQ(draw(dsReportRender), qRgb(255, 255, 255));
    EXPECT_EQ(draw(dsPrinting), qRgb(255, 255, 255));
    EXPECT_EQ(draw(dsThumbnailRender), qRgb(255, 255, 255));
}

TEST(RoomRoot, ReadsItsNameFromTheDescription)
{
    RoomTestEnv env;
    std::unique_ptr<TOV_Group> r(TOV_Group::CreateFromXML(nullptr,
                                                          TXmlAttribs{{"left", "0"},
                                                                      {"top", "0"},
                                                                      {"width", "800"},
                                                                      {"height", "600"},
                                                                      {"description", "Hall"},
                                                                      {"hint", "h"},
                                                                      {"name", "ignored"}}));
    // For the room root the description attribute supplies the name, and the name attribute has no
    // effect.
    EXPECT_EQ(r->EName(), QStringLiteral("Hall"));
    EXPECT_EQ(r->ERect(), (TXYWH{0, 0, 800, 600}));
    EXPECT_EQ(r->RawHint(), QStringLiteral("h"));
    EXPECT_EQ(r->EObjType(), ovGroup);
    EXPECT_EQ(r->EObjectTypeID(), QStringLiteral("OV_GROUP"));
}

TEST(RoomRoot, WindowRequestsAreAnnouncedNotCalled)
{
    // Every request to the windows showing the room is one notice of the
    // room's notifier, with the object it names.
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    // Created before anything is connected, so the tree notice it causes is not in the list.
    TOV_Object* shape = new TOV_Object(ovShape, &room, {});
    TRoomNotifier* n = room.Notifier();
    QStringList heard;
    QList<TOV_Object*> named;
    // Receiver for the connections. Declared after the lists and the room, it is destroyed first
    // and cuts the connections, so no late notice can write to a list that is gone.
    QObject ear;
    const std::pair<void (TRoomNotifier::*)(), const char*> plain[] = {
        {&TRoomNotifier::repaintRequested, "repaint"}, {&TRoomNotifier::fitRequested, "fit"},
        {&TRoomNotifier::textsChanged, "texts"},       {&TRoomNotifier::coloursChanged, "colours"},
        {&TRoomNotifier::nameChanged, "name"},         {&TRoomNotifier::rulersChanged, "rulers"},
        {&TRoomNotifier::treeChanged, "tree"}};
    // The signals without arguments share one handler. The name is copied into each lambda, as a
    // reference to the loop variable would be dead by the time the signal comes.
    for (const auto& [signal, name] : plain)
        QObject::connect(n, signal, &ear, [&heard, name = name] { heard << QString::fromLatin1(name); });
    QObject::connect(n, &TRoomNotifier::blinkRequested, &ear, [&](TOV_Object* o) {
        heard << "blink";
        named << o;
    });
    QObject::connect(n, &TRoomNotifier::scrollRequested, &ear, [&](TOV_Object* o) {
        heard << "scroll";
        named << o;
    });

    const std::pair<std::function<void()>, QString> requests[] = {
        {[&] { room.InvalidateViews(); }, "repaint"},     {[&] { room.FitViewSize(); }, "fit"},
        {[&] { room.UpdateViewUIL(); }, "texts"},         {[&] { room.UpdateViewColors(); }, "colours"},
        {[&] { room.UpdateViewCaptions(); }, "name"},     {[&] { room.InvalidateRulers(); }, "rulers"},
        {[&] { room.SetBlinkObject(shape); }, "blink"},   {[&] { room.ScrollIntoView(shape); }, "scroll"},
        {[&] { room.SetBlinkObject(nullptr); }, "blink"}, {[&] { new TOV_Object(ovShape, &room, {}); }, "tree"}};
    // The whole list is compared, so a missing notice fails and so does an extra one. The objects
    // named are not cleared between rounds and are checked together at the end.
    for (const auto& [request, notice] : requests) {
        heard.clear();
        request();
        EXPECT_EQ(heard, QStringList{notice}) << notice.toStdString();
    }
    // Blink, scroll and blink again, in the order of the table. The last is null: clearing the
    // blinking object is announced as well.
    EXPECT_EQ(named, (QList<TOV_Object*>{shape, shape, nullptr}));
    // The room itself does not blink: the windows' canvases mark it.
    EXPECT_FALSE(shape->Blinking());
}

TEST(RoomRoot, ItsWindowsHearOfItsRemovalWhileItIsWhole)
{
    RoomTestEnv env;
    auto room = std::make_unique<TOV_Group>(nullptr, TXYWH{});
    room->SetEName(QStringLiteral("Hall"));
    new TOV_Object(ovShape, room.get(), {});
    QObject ear;
    QStringList heard;
    QObject::connect(room->Notifier(), &TRoomNotifier::aboutToBeRemoved, &ear, [&](TOV_Object* gone) {
        // The cast works only while the object is still a complete TOV_Group. A notice sent from
        // the base destructor would give "?", and one sent after the children were freed would
        // give "Hall0".
        auto* root = dynamic_cast<TOV_Group*>(gone);
        heard << (root ? root->EName() + QString::number(root->ChildCount()) : QStringLiteral("?"));
    });
    room.reset();
    EXPECT_EQ(heard, QStringList{"Hall1"});
}

TEST(RoomRoot, PrintAreasMarkTheEventModifiedUnlessRead)
{
    RoomTestEnv env;
    // Declared before the room that points to it, so it is still there when the room is destroyed.
    TFakeEvent event;
    TOV_Group room(nullptr, {});
    room.SetOwnerEvent(&event);
    EXPECT_EQ(room.PrintAreas(), nullptr);
    room.AddPrintAreaFromXML(
        TXmlAttribs{{"name", "Stage"}, {"left", "1"}, {"top", "2"}, {"width", "3"}, {"height", "4"}});
    // Loading an area from XML is not an edit and must not mark the event; adding one directly
    // writes the flag once.
    EXPECT_TRUE(event.modifiedWrites.isEmpty());
    room.AddPrintArea(QStringLiteral("Bar"), TXYWH{5, 6, 7, 8});
    EXPECT_EQ(event.modifiedWrites, QList<bool>{true});
    ASSERT_EQ(room.PrintAreas()->Count(), 2);
    EXPECT_EQ(room.PrintAreas()->AreaAt(1)->AreaRect(), (TXYWH{5, 6, 7, 8}));

    // Like the print areas, the help lines are null until the first is added.
    EXPECT_EQ(room.HelpLines(), nullptr);
    room.AddHelpLine(hlVert, 12);
    // The position is read with a decimal comma. 7.5 has an exact float value, so the comparison
    // below needs no tolerance.
    room.AddHelpLineFromXML(TXmlAttribs{{"type", "horizontal"}, {"position", "7,5"}});
    ASSERT_EQ(room.HelpLines()->Count(), 2);
    EXPECT_EQ(room.HelpLines()->Items(1)->Position, 7.5f);
}
