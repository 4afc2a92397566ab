// Drag objects: what they carry, their rules and the mime data that carries
// them, over the sample event's guests and room objects.

#include "roomviewtestenv.h"

#include "foundation/dataset.h"
#include "rooms/dragobjectlist.h"
#include "rooms/dragobjects.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"

#include <climits>

namespace {

// What a guest window hears around a change of guests: the group of
// `watched` when each of the notice pair comes.
struct GuestChangeLog : QObject {
    // One entry per notice in the order of arrival: the kind of notice, then the group's ID, or
    // "-" when the watched guest has no group at that moment.
    QStringList heard;
    // Both connections have the log as their context object, so they end with it. The guest is
    // held as a plain pointer and has to live as long as notices can come.
    GuestChangeLog(TGuestNotifier* notices, TOV_Guest* watched)
    {
        // Looks the group up when a notice arrives, not when the log is built, so the "about"
        // entry shows the old group and the "changed" entry the new one.
        auto group = [watched] { return watched->Group() ? watched->Group()->EGroupID() : QStringLiteral("-"); };
        connect(notices, &TGuestNotifier::guestsAboutToChange, this, [this, group] { heard << "about " + group(); });
        connect(notices, &TGuestNotifier::guestsChanged, this, [this, group] { heard << "changed " + group(); });
    }
};

} // namespace

using DragObjectTest = SampleEventTest;

TEST_F(DragObjectTest, MimeDataOwnsTheObjectAndNamesItsKind)
{
    const QList<TOV_Guest*> all = guests();
    ASSERT_GE(all.size(), 3);
    auto obj = TGuestDragObject::CreateEmpty();
    obj->AddGuest(all[0]);
    obj->AddGuest(all[2]);
    // Taken before the move below, which leaves obj empty.
    TGuestDragObject* raw = obj.get();
    TOVDragMimeData mime(std::move(obj));
    EXPECT_EQ(DragObjectOf(&mime), raw);
    EXPECT_EQ(DragObjectAs<TGuestDragObject>(&mime), raw);
    // Asking for the wrong kind gives null, not a miscast pointer.
    EXPECT_EQ(DragObjectAs<TGroupDragObject>(&mime), nullptr);
    // The keys stand in the order the guests were added, with a line feed between them and none at
    // the end.
    EXPECT_EQ(QString::fromUtf8(mime.data(MimeGuests)), all[0]->Key() + "\n" + all[2]->Key());
    EXPECT_EQ(raw->guest(), nullptr); // several guests

    // The same format and a valid key are not enough: plain mime data carries no drag object, so
    // the lookup gives null, as it does for a null pointer.
    QMimeData foreign;
    foreign.setData(MimeGuests, all[0]->Key().toUtf8());
    EXPECT_EQ(DragObjectOf(&foreign), nullptr);
    EXPECT_EQ(DragObjectOf(nullptr), nullptr);

    TOV_Object* table = nullptr;
    QList<TOV_Object*> tables;
    room()->GetTables(tables);
    ASSERT_FALSE(tables.isEmpty());
    table = tables.front();
    TOVDragMimeData objmime(std::make_unique<TGroupDragObject>(table, 3, 4, dsRoomEditor));
    EXPECT_TRUE(objmime.hasFormat(MimeRoomObject));
    auto* g = DragObjectAs<TGroupDragObject>(&objmime);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Group(), table);
    EXPECT_EQ(g->FX, 3);
    EXPECT_EQ(g->SourceType(), dsRoomEditor);
}

TEST_F(DragObjectTest, TreeNodesAddOnlyGuests)
{
    TOV_Guest* guest = guests().front();
    auto obj = TGuestDragObject::CreateEmpty();
    obj->AddGuestTreeNode(QModelIndex(), nullptr);
    EXPECT_TRUE(obj->Guests().isEmpty());
    obj->AddGuestTreeNode(QModelIndex(), guest);
    EXPECT_EQ(obj->guest(), guest);
    // One node after two calls: the call with a null guest recorded no node either.
    EXPECT_EQ(obj->DraggedNodes().size(), 1);

    // A seat node adds its guest; an empty seat adds nothing.
    TOV_Seat* seated = nullptr;
    TOV_Seat* empty = nullptr;
    // The conditional picks which of the two pointers is assigned, so each ends up at the last
    // seat of its kind.
    for (TOV_Seat* s : seats(room()))
        (s->EGuest() ? seated : empty) = s;
    ASSERT_TRUE(seated && empty);
    auto fromSeats = TGuestDragObject::CreateEmpty();
    fromSeats->AddSeatTreeNode(empty);
    fromSeats->AddSeatTreeNode(seated);
    ASSERT_EQ(fromSeats->Guests().size(), 1);
    EXPECT_EQ(fromSeats->guest(), seated->EGuest());
}

TEST_F(DragObjectTest, CursorsFollowTheTarget)
{
    QList<TOV_Seat*> list = seats(room());
    ASSERT_FALSE(list.isEmpty());
    TGuestDragObject obj(guests().front());
    // The first flag outranks the rest: when it is false the cursor is crNoDrop even over a seat.
    // The target under the point counts only when both flags are true.
    EXPECT_EQ(obj.GetDragCursor(false, true, list.front()), crNoDrop);
    EXPECT_EQ(obj.GetDragCursor(true, false, list.front()), crDefault); // not over a room
    EXPECT_EQ(obj.GetDragCursor(true, true, nullptr), crUnseat);        // nothing under the point
    EXPECT_EQ(obj.GetDragCursor(true, true, list.front()), crSeat);
    EXPECT_EQ(obj.GetDragCursor(true, true, list.front()->EParent()), crSeat); // its table
    EXPECT_EQ(obj.GetDragCursor(true, true, room()), crUnseat);

    EXPECT_EQ(TGroupDragObject::GetDragCursor(true, true), crSizeAll);
    EXPECT_EQ(TGroupDragObject::GetDragCursor(false, false), crNoDrop);
    EXPECT_EQ(TGroupDragObject::GetDragCursor(true, false), crDefault);
}

TEST_F(DragObjectTest, DragImageFollowsGuestsAndEscortMode)
{
    const QList<TOV_Guest*> all = guests();
    TOV_Guest* withEscort = nullptr;
    for (TOV_Guest* g : all)
        if (g->Escort())
            withEscort = g;
    ASSERT_TRUE(withEscort) << "the sample has couples";

    TGuestDragObject one(withEscort);
    const QImage single = one.GetDragImage();
    ASSERT_FALSE(single.isNull());
    // The result tells whether the mode changed, not what it is: a new drag starts without the
    // escort, so setting false changes nothing, the first true does, and the second true does not.
    EXPECT_FALSE(one.UpdateEscortMode(false));
    EXPECT_TRUE(one.UpdateEscortMode(true));
    const QImage couple = one.GetDragImage();
    EXPECT_GT(couple.height(), single.height()); // a second line for the escort
    EXPECT_FALSE(one.UpdateEscortMode(true));

    auto many = TGuestDragObject::CreateEmpty();
    // Up to seven guests, more than the image has rows for, so that the limit of five rows of 30
    // pixels, 150 in all, takes effect.
    for (int i = 0; i < 7 && i < all.size(); ++i)
        many->AddGuest(all[i]);
    const QImage list = many->GetDragImage();
    EXPECT_EQ(list.height(), 30 * 5); // at most five rows
    EXPECT_LE(list.width(), 230);
    // Black text on a transparent background.
    bool dark = false;
    // The leftmost 32 columns are skipped, so a dark pixel there cannot pass for text. The alpha
    // test is needed because a fully transparent black pixel also has a grey value of 0.
    for (int y = 0; y < list.height() && !dark; ++y)
        for (int x = 32; x < list.width() && !dark; ++x)
            dark = qAlpha(list.pixel(x, y)) > 200 && qGray(list.pixel(x, y)) < 40;
    EXPECT_TRUE(dark);
    EXPECT_EQ(qAlpha(list.pixel(list.width() - 1, list.height() - 1)), 0);
    EXPECT_EQ(qAlpha(single.pixel(0, single.height() - 1)), 0) << "no coloured background";
}

TEST_F(DragObjectTest, DropOnTreeNodeMovesGuestsBetweenGroups)
{
    const QList<TOV_Guest*> all = guests();
    TOV_Guest* grouped = nullptr;
    TOV_Guest* other = nullptr;
    for (TOV_Guest* g : all) {
        // Finds two guests of different groups, so that the first drop below really changes a
        // group.
        if (!grouped && g->Group())
            grouped = g;
        else if (!other && g->Group() && grouped && g->Group() != grouped->Group())
            other = g;
    }
    ASSERT_TRUE(grouped && other);
    // Copied before the drop, since afterwards the guest answers with its new group.
    const QString before = other->Group()->EGroupID();
    GuestChangeLog log(&notices, other);

    TGuestDragObject drag(other);
    EXPECT_TRUE(drag.DropOnTreeNode(grouped)); // onto a guest: its group
    EXPECT_EQ(other->Group(), grouped->Group());
    // A guest window lets go before the change and shows the guest after it.
    EXPECT_EQ(log.heard, (QStringList{"about " + before, "changed " + grouped->Group()->EGroupID()}));

    EXPECT_TRUE(drag.DropOnTreeNode(nullptr)); // below the last node: no group
    EXPECT_EQ(other->Group(), nullptr);

    TOV_GuestGroup* group = grouped->Group();
    EXPECT_TRUE(drag.DropOnTreeNode(group));
    EXPECT_EQ(other->Group(), group);

    // Three drops with two notices each, the drop to no group included.
    EXPECT_EQ(log.heard.size(), 6);
}

TEST_F(DragObjectTest, DBEntriesAreOwned)
{
    TDBEntryDragObject drag;
    drag.AddDBEntry(new TGenericDataSet);
    // A null entry is not added, so the count stays at one.
    drag.AddDBEntry(nullptr);
    EXPECT_EQ(drag.Entries().size(), 1); // freed with the drag (checked under ASan)
}

TEST_F(DragObjectTest, AListOfObjectsMovesAsABlockThatStopsAtTheTopAndLeftEdges)
{
    QList<TOV_Object*> tables;
    room()->GetTables(tables);
    ASSERT_GE(tables.size(), 2);
    const QList<TOV_Object*> two{tables[0], tables[1]};
    // The block's corner takes its left from the first table and its top from the second: 10 and
    // 40, a point where neither table stands.
    two[0]->MoveAbsolute(10, 50);
    two[1]->MoveAbsolute(60, 40);
    TOV_DragObjectList block(two);
    EXPECT_EQ(block.ETopLeft(), (TPoint{10, 40}));
    // Each axis is cut on its own: 30 to the left shrinks to the 10 there is, while 10 up fits
    // within 40 and stays whole.
    EXPECT_EQ(block.ClampStep(-30, -10), (TPoint{-10, -10}));
    EXPECT_EQ(block.ClampStep(-5, -55), (TPoint{-5, -40}));
    // Away from the edges every step is taken whole.
    EXPECT_EQ(block.ClampStep(25, 3), (TPoint{25, 3}));
    // The step is clamped to -10, -10 for the block as a whole, so the tables keep their distance
    // of 50 across and 10 down.
    block.MoveRelative(-30, -10);
    EXPECT_EQ(QPoint(two[0]->ELeft(), two[0]->ETop()), QPoint(0, 40));
    EXPECT_EQ(QPoint(two[1]->ELeft(), two[1]->ETop()), QPoint(50, 30));
    EXPECT_EQ(block.ETopLeft(), (TPoint{0, 30}));
    // From 0, 30 the way to -5, 7 is a step of -5, -23. The left edge cuts the first part to 0, so
    // both tables only go up by 23.
    block.MoveAbsolute(-5, 7);
    EXPECT_EQ(QPoint(two[0]->ELeft(), two[0]->ETop()), QPoint(0, 17));
    EXPECT_EQ(QPoint(two[1]->ELeft(), two[1]->ETop()), QPoint(50, 7));
    block.MoveRelative(25, 3);
    EXPECT_EQ(block.ETopLeft(), (TPoint{25, 10}));
}

TEST(EdgeStop, ABlockOverTheEdgeIsHeldInARoomAndPulledBackOnACard)
{
    struct Case {
        float start, step;
        // Expected steps, not positions. From -4 with a step of -1, Hold gives 0 and leaves the
        // block at -4, while PullIn gives 4 and brings it to the edge.
        float held, pulledIn;
    };
    // The step of 2 from -4 still ends outside: Hold takes it as it is, PullIn raises it to 4. The
    // step of 6 ends inside at 2, so both take it whole.
    for (const Case& c : {Case{5, -8, -5, -5}, Case{5, 3, 3, 3}, Case{0, -1, 0, 0}, Case{-4, -1, 0, 4},
                          Case{-4, 2, 2, 4}, Case{-4, 6, 6, 6}}) {
        EXPECT_EQ(EdgeStopStep(c.start, c.step, TEdgeStop::Hold), c.held) << c.start << " " << c.step;
        EXPECT_EQ(EdgeStopStep(c.start, c.step, TEdgeStop::PullIn), c.pulledIn) << c.start << " " << c.step;
    }
    // Whole room units far from the edge do not overflow.
    EXPECT_EQ(EdgeStopStep(INT_MAX, INT_MIN + 1, TEdgeStop::Hold), INT_MIN + 1);
}
