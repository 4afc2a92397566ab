// The room canvas: conversions, painting, hit testing, mouse editing,
// selection, snapping and the keyboard, on the sample event's first room.

#include "roomcanvastest.h"

#include "event/eventnotifier.h"
#include "foundation/ovutils.h"
#include "rooms/helplines.h"

#include <QPainter>

using RoomCanvasTest = RoomWindowTest;

TEST_F(RoomCanvasTest, ConversionsAndFitAtAnyZoom)
{
    TRoomCanvas bare(mainForm.State());
    EXPECT_EQ(bare.zoomfactor(), 0);
    EXPECT_EQ(bare.GetPoint(QPoint(50, 70)), (TPoint{0, 0})); // no division by zero
    EXPECT_EQ(bare.ScreenToView(40), 40);
    bare.FitSize(); // no room: nothing
    EXPECT_EQ(bare.FitZoomFactor(), 0);

    canvas->SetZoomFactor(50);
    EXPECT_EQ(canvas->GetPoint(QPoint(51, 99)), (TPoint{102, 198}));
    EXPECT_EQ(canvas->ViewToScreen(QRect(10, 20, 101, 60)), QRect(5, 10, 50, 30)); // halves to even
    EXPECT_EQ(canvas->ScreenToView(QPoint(7, 8)), QPoint(14, 16));

    // Never smaller than the visible part; otherwise the room plus 10 pixels.
    const QSize vp = window->ViewportSize();
    canvas->SetZoomFactor(10);
    EXPECT_EQ(canvas->size(), vp);
    canvas->SetZoomFactor(200);
    EXPECT_EQ(canvas->width(), std::max(vp.width(), room()->EWidth() * 2 + 10));
}

TEST_F(RoomCanvasTest, ViewOptionGroupsExcludeEachOther)
{
    canvas->SetViewOptions({voGuestLabelsFull, voGuestRole1, voGuestRole2, voSeatOccupied2, voSeatNumbers});
    canvas->SetViewOption(voGuestLabelsFirst, true);
    canvas->SetViewOption(voSeatOccupied, true);
    EXPECT_EQ(canvas->viewoptions(), (TViewOptions{voGuestLabelsFirst, voSeatOccupied, voSeatNumbers}));
    canvas->SetViewOption(voSeatNumbers, false);
    EXPECT_FALSE(canvas->viewoptions().contains(voSeatNumbers));
}

TEST_F(RoomCanvasTest, PaintsTheRoomToScaleAndCachesTheGrid)
{
    TOV_Seat* seated = seatWhere(true);
    ASSERT_TRUE(seated);
    canvas->SetViewOption(voSeatOccupied, true); // occupied seats hatched
    QImage img = canvas->grab().toImage();
    const QColor bg = canvas->palette().color(QPalette::Window);
    // The seat is drawn where the conversions put it.
    auto inked = [&](const QImage& picture, TOV_Object* obj) {
        TXYWH r;
        obj->GetObjectWorldRect(r);
        const QRect px = canvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).adjusted(3, 3, -3, -3);
        int n = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                n += picture.pixelColor(x, y).rgb() != bg.rgb();
        return n;
    };
    EXPECT_GT(inked(img, seated), 20);
    int drawn = 0;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            drawn += img.pixelColor(x, y).rgb() != bg.rgb();
    EXPECT_GT(drawn, 50);

    // Doubling the zoom moves the seat's pixels with it.
    canvas->SetZoomFactor(50);
    const QImage half = canvas->grab().toImage();
    EXPECT_GT(inked(half, seated), 5);

    canvas->SetShowGrid(true);
    canvas->grab();
    const int builds = canvas->GridImageBuilds();
    window->SetScrollPosition({30, 30});
    canvas->grab();
    EXPECT_EQ(canvas->GridImageBuilds(), builds); // scrolling reuses it
    canvas->SetGridColor(0xFF00FF00);
    canvas->grab();
    EXPECT_EQ(canvas->GridImageBuilds(), builds + 1);
}

TEST_F(RoomCanvasTest, HitTestingFindsSeatsTablesAndNothing)
{
    TOV_Seat* seat = seatWhere(true);
    canvas->SetZoomFactor(75);
    EXPECT_EQ(canvas->getObjectAt(centre(seat)), seat);
    EXPECT_EQ(canvas->ObjectAtPoint({centre(seat).x(), centre(seat).y()}), seat);
    TOV_Object* table = seat->ETable();
    // The designer picks the seat's table.
    window->SetViewmode(vmRoomDesigner);
    mouse(QEvent::MouseButtonPress, centre(seat));
    mouse(QEvent::MouseButtonRelease, centre(seat));
    EXPECT_EQ(canvas->Selection(), QList<TOV_Object*>{table});
    // Far outside the room there is nothing.
    EXPECT_EQ(canvas->getObjectAt(QPoint(canvas->width() - 2, canvas->height() - 2)), nullptr);
}

TEST_F(RoomCanvasTest, MouseMovesRotatesAndBandSelects)
{
    window->SetViewmode(vmRoomDesigner);
    canvas->SetMagnetModes({});
    TOV_Object* table = tablesOf(room()).front();
    const TPoint before = table->ETopLeft();
    const QPoint from = centre(table);
    // A press 4 pixels away and back does not drag.
    mouse(QEvent::MouseButtonPress, from);
    mouse(QEvent::MouseMove, from + QPoint(4, 0));
    mouse(QEvent::MouseButtonRelease, from + QPoint(4, 0));
    EXPECT_EQ(table->ETopLeft(), before);
    event->SetModified(false);
    drag(from, from + QPoint(40, 20));
    EXPECT_EQ(table->ETopLeft(), (TPoint{before.x + 40, before.y + 20})); // zoom 100: pixels are units
    EXPECT_TRUE(event->Modified());
    EXPECT_TRUE(started == nullptr); // stayed in the room: no drag between windows

    // Rotation from the selected table's corner zone.
    canvas->SelectObject(table, true);
    TXYWH r;
    table->GetObjectWorldRect(r);
    const int angle = table->angle();
    const QPoint corner = canvas->ViewToScreen(QPoint(r.x + r.width, r.y));
    TOV_Object* item = nullptr;
    QPointF hp;
    const THitTestRegion region = canvas->HitTestSelection(corner, item, hp);
    if (item == table && (region == htObjPoint || (region >= htLT && region <= htLB))) {
        drag(corner, corner + QPoint(0, 60));
        EXPECT_NE(table->angle(), angle);
    }

    // A band from empty space selects what lies wholly inside.
    canvas->ClearSelection();
    const QPoint a = canvas->ViewToScreen(QPoint(r.x - 20, r.y - 20));
    const QPoint b = canvas->ViewToScreen(QPoint(r.x + r.width + 20, r.y + r.height + 20));
    if (!canvas->getSelectableObjectAt(a, true)) {
        drag(a, b);
        EXPECT_TRUE(canvas->Selection().contains(table));
    }
}

TEST_F(RoomCanvasTest, CtrlTurnsTheZoomBandWhileItIsDrawn)
{
    canvas->SetZoomFactor(100);
    canvas->SetCurrentEditMode(remZoomRect);
    // Pressed without Ctrl, Ctrl held while the band grows: it zooms out.
    mouse(QEvent::MouseButtonPress, QPoint(20, 20));
    mouse(QEvent::MouseMove, QPoint(60, 60), Qt::ControlModifier);
    EXPECT_EQ(canvas->property("cursorNumber").toInt(), 12);
    mouse(QEvent::MouseButtonRelease, QPoint(60, 60), Qt::ControlModifier);
    const int out = canvas->zoomfactor();
    EXPECT_LT(out, 100);
    // Pressed with Ctrl, let go of it before the release: it zooms in.
    mouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::ControlModifier);
    mouse(QEvent::MouseMove, QPoint(60, 60));
    EXPECT_EQ(canvas->property("cursorNumber").toInt(), 13);
    mouse(QEvent::MouseButtonRelease, QPoint(60, 60));
    EXPECT_GT(canvas->zoomfactor(), out);
    EXPECT_EQ(canvas->CurrentOp(), opNone);
}

TEST_F(RoomCanvasTest, SnapsToGridAndGuideLines)
{
    canvas->SetZoomFactor(100);
    canvas->SetShowGrid(false);
    QPointF p(44, 44);
    EXPECT_FALSE(canvas->SnapPoint(p)); // hidden grid: no grid snapping
    canvas->SetShowGrid(true);
    struct Case {
        double in, out;
    };
    for (const Case& c : {Case{44, 30}, Case{45, 60}, Case{44.7, 44.7}, Case{16, 30}, Case{-16, -30}, Case{-14, 0}}) {
        QPointF q(c.in, 1000.0);
        canvas->SnapPoint(q);
        EXPECT_DOUBLE_EQ(q.x(), c.out) << c.in;
    }
    room()->AddHelpLine(hlVert, 208);
    QPointF g(205, 7);
    EXPECT_TRUE(canvas->SnapPoint(g));
    EXPECT_DOUBLE_EQ(g.x(), 208); // the grid's 210 lies within reach of the guide
    canvas->SetMagnetModes({});
    TOV_Object* table = tablesOf(room()).front();
    EXPECT_FALSE(canvas->SnapObject(table));
}

TEST_F(RoomCanvasTest, KeyboardWalksMovesAndRemoves)
{
    window->SetViewmode(vmRoomDesigner);
    canvas->setFocus();
    key(Qt::Key_Tab);
    ASSERT_EQ(canvas->Selection().size(), 1);
    TOV_Object* first = room()->GetFirstChild();
    EXPECT_EQ(canvas->Selection().front(), first);
    // Ctrl adds the next object; the walk goes on from the last selected.
    TOV_Object* second = room()->GetNextChild(first);
    ASSERT_NE(second, nullptr);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(canvas->Selection(), (QList<TOV_Object*>{first, second}));
    key(Qt::Key_Backtab);
    EXPECT_EQ(canvas->Selection(), QList<TOV_Object*>{first});
    key(Qt::Key_Backtab);
    EXPECT_EQ(canvas->Selection().front(), room()->GetLastChild()); // wraps
    key(Qt::Key_Tab);
    EXPECT_EQ(canvas->Selection(), QList<TOV_Object*>{first}); // wraps
    // Tab with Shift held, as some keyboards send it, goes back as well.
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(canvas->Selection().front(), room()->GetLastChild());
    key(Qt::Key_Tab);
    key(Qt::Key_Backtab);

    TOV_Object* obj = canvas->Selection().front();
    const TPoint tl = obj->ETopLeft();
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down);
    EXPECT_EQ(obj->ETopLeft(), (TPoint{tl.x + 10, tl.y + 1}));

    // Keys do nothing in guest placement.
    window->SetViewmode(vmGuestMode);
    canvas->SelectObject(obj, true);
    key(Qt::Key_Left);
    EXPECT_EQ(obj->ETopLeft(), (TPoint{tl.x + 10, tl.y + 1}));
}

TEST_F(RoomCanvasTest, RemovingATableAnnouncesItFirstAndFreesNothingTwice)
{
    window->SetViewmode(vmRoomDesigner);
    TOV_Seat* seat = seatWhere(true);
    TOV_Table* table = seat->ETable();
    TOV_Guest* guest = seat->EGuest();
    QList<TOV_Object*> tablesGoing, objectsGoing;
    int seatsStanding = 0;
    QObject scope; // the test's connections end with it
    QObject::connect(&notices, &TEventNotifier::tableAboutToBeRemoved, &scope, [&](TOV_Object* t) {
        tablesGoing << t;
        seatsStanding = t->SeatCount(); // still whole
    });
    QObject::connect(&notices, &TEventNotifier::roomObjectAboutToBeRemoved, &scope,
                     [&](TOV_Object* o) { objectsGoing << o; });
    // The table and one of its seats selected, as a rubber band can leave it.
    canvas->SelectObject(table, true);
    canvas->SelectObject(seat, false);
    const int seats = table->SeatCount();
    const int tables = room()->TableCount();
    key(Qt::Key_Delete);
    EXPECT_EQ(tablesGoing, QList<TOV_Object*>{table});
    EXPECT_EQ(objectsGoing, QList<TOV_Object*>{table}); // the seat went with it, not on its own
    EXPECT_EQ(seatsStanding, seats);
    EXPECT_EQ(room()->TableCount(), tables - 1);
    EXPECT_FALSE(guest->IsSeated());
    EXPECT_TRUE(canvas->Selection().isEmpty());
    EXPECT_TRUE(event->Modified());
    grab();
}

TEST_F(RoomCanvasTest, AClickedGuestIsSelectedInTheGuestList)
{
    struct Call {
        TOV_Guest* guest;
        bool toggle, exclusive;
    };
    QList<Call> calls;
    rooms.SetGuestListSelector([&calls](TOV_Guest* g, bool toggle, bool exclusive) {
        calls << Call{g, toggle, exclusive};
    });
    TOV_Seat* seat = seatWhere(true);
    const QPoint at = centre(seat);
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseMove, at + QPoint(4, 0)); // under 5 pixels: still a click
    mouse(QEvent::MouseButtonRelease, at + QPoint(4, 0));
    mouse(QEvent::MouseButtonPress, at, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, at, Qt::ControlModifier);
    // A drag of the guest, a click on an empty seat and one in the designer select nothing.
    drag(at, at + QPoint(30, 30));
    mouse(QEvent::MouseButtonPress, centre(seatWhere(false)));
    mouse(QEvent::MouseButtonRelease, centre(seatWhere(false)));
    window->SetViewmode(vmRoomDesigner);
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
    rooms.SetGuestListSelector({});
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].guest, seat->EGuest());
    EXPECT_FALSE(calls[0].toggle);
    EXPECT_TRUE(calls[0].exclusive);
    EXPECT_TRUE(calls[1].toggle);
    EXPECT_FALSE(calls[1].exclusive);
}

TEST_F(RoomCanvasTest, SurnamesWithBlanksShowWhole)
{
    // "van Dam" was cut to "van" when the sample was made.
    int vanDam = 0;
    for (TOV_Guest* g : guests())
        if (g->GuestData()->GetField("GROUPID") == "FAM_VANDAM") {
            ++vanDam;
            EXPECT_EQ(g->GuestNameLast(), "van Dam");
            EXPECT_TRUE(g->GuestName().endsWith(" van Dam")) << qPrintable(g->GuestName());
        }
    EXPECT_EQ(vanDam, 6);
}

TEST_F(RoomCanvasTest, SeatsOfATurnedTablePaintInAPartialRepaint)
{
    window->SetViewmode(vmRoomDesigner);
    TOV_Table* table = nullptr;
    for (TOV_Object* t : tablesOf(room()))
        if (auto* tt = dynamic_cast<TOV_Table*>(t); !table && tt && tt->TableShape() == tsROUND)
            table = tt;
    ASSERT_NE(table, nullptr);
    table->SetAngle(46);
    // A seat that the turn carried away from where it lies unturned.
    QList<TOV_Seat*> list;
    table->GetSeats(list);
    TOV_Seat* seat = nullptr;
    TXYWH world, plain, dummy;
    for (TOV_Seat* s : list) {
        s->GetObjectWorldRect(world);
        s->GetObjectRect(plain);
        if (!IntersectRectXYWH(dummy, world, plain)) {
            seat = s;
            break;
        }
    }
    ASSERT_NE(seat, nullptr);

    const TViewOptions opts = canvas->viewoptions();
    TXYWH all;
    room()->GetObjectWorldRect(all);
    const auto paint = [&](const TXYWH* clip) {
        QImage img(all.x + all.width + 10, all.y + all.height + 10, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        if (clip)
            p.setClipRect(clip->x, clip->y, clip->width, clip->height);
        room()->DrawGPObject(p, 0, 0, opts, vmGuestMode, dsScreenRender, clip);
        // Inside the clip's border, where edges smoothed against it may differ.
        return img.copy(world.x + 4, world.y + 4, world.width - 8, world.height - 8);
    };
    const QImage whole = paint(nullptr);
    const QImage part = paint(&world);
    QImage blank(whole.size(), whole.format());
    blank.fill(Qt::white);
    EXPECT_NE(whole, blank); // the seat is drawn there
    EXPECT_EQ(part, whole);
}
