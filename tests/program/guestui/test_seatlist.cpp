/*
 * Drives the seat tree through its frame and its model and compares what it shows with the rooms
 * and the guest list behind it. A test loads an event, builds the window on the main form's state
 * and the shared filters, then reaches tables as children of the model's root and seats as
 * children of their table. Changes are made through the frame, by dropping, unseating or
 * filtering, or directly on a room group, and the tree is then expected to have followed. Nodes
 * are held as raw pointers, so whatever is needed from a row that will go is read before the
 * removal.
 */
#include "guestuienv.h"

#include "guestui/seattreeframe.h"
#include "rooms/dragobjects.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/table.h"

#include <QLabel>

namespace {

class SeatListTest : public GuestUiTest {
protected:
    // The returned reference lives inside the window held by seats, so it ends with TearDown or
    // with a second call, which replaces that window.
    TSeatTreeviewFrame& makeSeatFrame()
    {
        seats = std::make_unique<TSeatTreeWindow>(&mainForm.State(), filters.get());
        seats->resize(600, 700);
        return *seats->SeatTreeviewFrame();
    }
    void TearDown() override
    {
        // The window was given pointers to the main form's state and to the filters, so it goes
        // before the base class tears down.
        seats.reset();
        GuestUiTest::TearDown();
    }

    // The first two seats of the first table.
    std::pair<TTreeNode*, TTreeNode*> firstSeats(TSeatTreeviewFrame& f)
    {
        // Needs a first table with at least two seats; neither access is checked.
        TTreeNode* table = f.Model()->Root()->children.front().get();
        return {table->children[0].get(), table->children[1].get()};
    }
    static TOV_Seat* seatOf(TTreeNode* n) { return n->Seat(); }

    std::unique_ptr<TSeatTreeWindow> seats;
};

} // namespace

TEST_F(SeatListTest, TablesOfEveryRoomWithTheirSeatsAndAFilter)
{
    TEventDataset* ev = openSample();
    TSeatTreeviewFrame& f = makeSeatFrame();
    int tables = 0;
    int seatCount = 0;
    // The expected totals are counted from the rooms, not from the tree, so a row missing from the
    // tree can't go missing from both sides.
    for (int r = 0; r < ev->RoomList()->Count(); ++r) {
        QList<TOV_Object*> list;
        ev->RoomList()->RoomGroupAt(r)->GetTables(list);
        tables += static_cast<int>(list.size());
        for (TOV_Object* t : list) {
            QList<TOV_Seat*> s;
            t->GetSeats(s);
            seatCount += static_cast<int>(s.size());
        }
    }
    ASSERT_GT(tables, 1);
    EXPECT_EQ(f.TableCount(), tables);
    EXPECT_EQ(f.SeatCount(), seatCount);
    EXPECT_EQ(static_cast<int>(f.Model()->Root()->children.size()), tables);
    EXPECT_EQ(f.ColumnList().first(), "OBJECTNAME");

    // Selecting a table counts its visible seats.
    TTreeNode* table = f.Model()->Root()->children.front().get();
    f.SelectNode(table);
    // The selected row is the table, yet the count is that of the seats below it.
    EXPECT_EQ(f.SelCount(), static_cast<int>(table->children.size()));
    EXPECT_EQ(f.StatusBar1->text(),
              QString("%1 of %2 seats at %3 tables selected").arg(table->children.size()).arg(seatCount).arg(tables));

    f.Action("SEATLIST_FILTER_OCCUPIED")->trigger();
    int shown = 0;
    // Filtered rows stay in the model with their hidden flag set, so the visible ones have to be
    // picked out here; table rows have no seat and are skipped.
    for (TTreeNode* n : f.Model()->AllNodes())
        if (n->Seat() && !n->hidden) {
            ++shown;
            EXPECT_NE(n->Seat()->GetGuest(), nullptr);
        }
    // Together with the check in the loop this proves both directions: no empty seat is shown and
    // no seated guest is left out.
    EXPECT_EQ(shown, ev->GuestList()->SeatedCount());
    f.SetCurrentFilter(nullptr);
    QApplication::processEvents();
    QDir().mkpath(OV_BINARY_DIR "/pictures");
    seats->show();
    QApplication::processEvents();
    EXPECT_TRUE(seats->grab().save(OV_BINARY_DIR "/pictures/seatlist_sample.png"));
}

TEST_F(SeatListTest, DroppingAGuestOnAnOccupiedSeatSwapsAndUnseatFreesTheTable)
{
    TEventDataset* ev = openSample();
    TSeatTreeviewFrame& f = makeSeatFrame();
    auto [n1, n2] = firstSeats(f);
    TOV_Seat* s1 = seatOf(n1);
    TOV_Seat* s2 = seatOf(n2);
    // Both seats and both guests start free, so the first two drops are plain placements and only
    // the third one can swap.
    s1->ClearSeat();
    s2->ClearSeat();
    s1->SetSeatRoleRaw(0); // seats without a role admit anybody
    s2->SetSeatRoleRaw(0);
    TOV_Guest* a = ev->GuestList()->GuestAt(0);
    TOV_Guest* b = ev->GuestList()->GuestAt(1);
    a->Unseat();
    b->Unseat();
    ASSERT_TRUE(f.DropGuests({a}, n1));
    ASSERT_TRUE(f.DropGuests({b}, n2));
    EXPECT_EQ(s1->GetGuest(), a);
    EXPECT_EQ(s2->GetGuest(), b);
    // A onto B's seat: the two swap.
    f.DropGuests({a}, n2);
    EXPECT_EQ(s2->GetGuest(), a);
    EXPECT_EQ(s1->GetGuest(), b);
    // Onto the seat it holds: nothing changes.
    f.DropGuests({a}, n2);
    EXPECT_EQ(s2->GetGuest(), a);

    // The drag of a seat carries its guest.
    std::unique_ptr<QMimeData> data(f.Model()->mimeData({f.Model()->IndexOf(n2)}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DragObjectAs<TGuestDragObject>(data.get())->Guests(), QList<TOV_Guest*>{a});

    // Unseating a selected table frees all of its seats.
    f.SelectNode(n1->parent);
    // At this point s1 holds b and s2 holds a, so the table really has guests to lose.
    f.Action("UNSEATSEATS")->trigger();
    for (const auto& c : n1->parent->children)
        EXPECT_EQ(seatOf(c.get())->GetGuest(), nullptr);
}

TEST_F(SeatListTest, ARemovedTableLeavesTheListBeforeItsSeatsAreFreed)
{
    TEventDataset* ev = openSample();
    TSeatTreeviewFrame& f = makeSeatFrame();
    const int tables = f.TableCount();
    TTreeNode* first = f.Model()->Root()->children.front().get();
    auto* table = first->Table();
    // Read now, because the node and its children leave the tree with the table.
    const int seatsOfTable = static_cast<int>(first->children.size());
    const int seatCount = f.SeatCount();
    // No message is announced by the test: the removal itself must bring the counts down, and they
    // are read without running the event loop first.
    table->GetParentGroup()->RemoveObject(table);
    EXPECT_EQ(f.TableCount(), tables - 1);
    EXPECT_EQ(f.SeatCount(), seatCount - seatsOfTable);
    // No row is left standing for nothing.
    for (TTreeNode* n : f.Model()->AllNodes())
        EXPECT_TRUE(n->Table() || n->Seat());
    // Painting and searching touch only live seats.
    seats->show();
    QApplication::processEvents();
    // The result doesn't matter; the search is run only to walk the remaining rows.
    f.SelectSeatByGuestName("a", true);
    (void)ev;
}

TEST_F(SeatListTest, AnEventWithoutRoomsGivesAnEmptyListAndSeatSearchDoesNotWrap)
{
    newEvent();
    TSeatTreeviewFrame& f = makeSeatFrame();
    EXPECT_EQ(f.TableCount(), 0);
    EXPECT_EQ(f.SeatCount(), 0);
    EXPECT_EQ(f.StatusText(), "0 of 0 seats at 0 tables selected");

    openSample();
    // The frame was built on the empty event, so it is told to read the seats of the newly opened
    // one.
    notices.AnnounceList(TGuestNotifier::lnSeatListChanged);
    ASSERT_GT(f.TableCount(), 0);
    TOV_Guest* last = nullptr;
    TTreeNode* lastNode = nullptr;
    // There is no break, so the last occupied seat in tree order wins.
    for (TTreeNode* n : f.Model()->AllNodes())
        if (n->Seat() && n->Seat()->GetGuest()) {
            last = n->Seat()->GetGuest();
            lastNode = n;
        }
    ASSERT_NE(last, nullptr);
    f.SelectNode(lastNode);
    // The selected seat itself holds this name but doesn't count as a hit. With no occupied seat
    // after it, a search that wrapped would return true here.
    EXPECT_FALSE(f.SelectSeatByGuestName(last->GuestName(), true));
    EXPECT_EQ(f.FirstSelectedNode(), lastNode);
}

// The seat list follows the room: a removed table takes only its own rows,
// a changed seat list message rebuilds nothing when the tables are the
// same, and the selection and a collapsed table stay.
TEST_F(SeatListTest, ARemovedTableDropsItsRowsAndTheOtherRowsStayWithTheirSelection)
{
    openSample();
    TSeatTreeviewFrame& f = makeSeatFrame();
    seats->show();
    QApplication::processEvents();
    // A reference to the live child list: after the removal top[0] is a different table, so the
    // nodes and the table are picked out beforehand.
    const auto& top = f.Model()->Root()->children;
    ASSERT_GT(top.size(), 3u);
    TOV_Object* gone = top[0]->Table();
    TTreeNode* keptTable = top[1].get();
    TTreeNode* selected = top[2]->children.front().get();
    f.Tree()->collapse(f.Model()->IndexOf(keptTable));
    f.SelectNode(selected);
    // Keeps the object beside its node, so a row can be looked up later without reading through a
    // node pointer.
    struct Row {
        TTreeNode* node;
        TTreeNode::TObject object;
        bool goes;
    };
    std::vector<Row> before;
    // A row goes if it is the removed table or a seat directly under it.
    for (TTreeNode* n : f.Model()->AllNodes())
        before.push_back({n, n->object, n->Table() == gone || n->parent->Table() == gone});
    const int rows = f.Model()->NodeCount();
    const int seatsOfGone = static_cast<int>(top[0]->children.size());

    gone->GetParentGroup()->RemoveObject(gone);
    for (const TTreeNode* n : f.Model()->AllNodes())
        EXPECT_TRUE(n->Table() || n->Seat());
    // One row for the table and one for each of its seats: a table of 8 seats takes 9 rows.
    EXPECT_EQ(f.Model()->NodeCount(), rows - 1 - seatsOfGone);
    for (const Row& r : before)
        if (!r.goes) {
            // Compares node addresses, so rebuilt rows with the same content would fail.
            EXPECT_EQ(f.Model()->NodeOfObject(r.object), r.node);
        }
    EXPECT_EQ(f.FirstSelectedNode(), selected);
    EXPECT_FALSE(f.Tree()->isExpanded(f.Model()->IndexOf(keptTable)));

    // A guest unseated: the message that the seats changed keeps the rows.
    TOV_Seat* seat = selected->Seat();
    // The seat may be empty already; the text expected at the end holds either way.
    if (TOV_Guest* g = seat->GetGuest())
        g->Unseat();
    mainForm.State().EventNotices()->AnnounceList(TGuestNotifier::lnSeatListChanged);
    EXPECT_EQ(f.Model()->NodeOfSeat(seat), selected);
    EXPECT_EQ(f.FirstSelectedNode(), selected);
    EXPECT_FALSE(f.Tree()->isExpanded(f.Model()->IndexOf(keptTable)));
    EXPECT_EQ(f.Model()->index(selected->row, 0, f.Model()->IndexOf(selected->parent)).data().toString(), "Empty seat");
}
