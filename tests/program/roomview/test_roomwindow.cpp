// The room window with the sample event: what it shows, its zoom box and
// steps, rulers, status line and how it follows the open event.

#include "roomcanvastest.h"

#include "foundation/drawing.h"

#include <QComboBox>
#include <QToolBar>
#include <QToolButton>

// Checks the room window in two layers: first the free zoom and ruler functions with plain values,
// then a live window on the sample event. The live tests share the fixture's window, canvas,
// window list and open event. They act through the window's calls, toolbar buttons or a simulated
// drop, then read the result back from getters, child widgets and rendered pictures. Opening
// another event frees the old rooms and tables, so rooms are looked up again with room(n) and no
// pointer is kept across open().
TEST(RoomZoom, StepsTextsAndSettings)
{
    const QList<int> steps{25, 40, 50, 60, 75, 80, 100};
    struct Case {
        int z, prev, next;
    };
    // A zoom that is not on the list skips its nearest step. From 70, between 60 and 75, the
    // results are 50 and 80; from 90, going down passes 80 and gives 75, while going up finds
    // nothing beyond 100 and stays at 90. At either end of the list the zoom stays as it is.
    for (const Case& c : {Case{100, 80, 100}, Case{90, 75, 90}, Case{40, 25, 50}, Case{25, 25, 40}, Case{70, 50, 80}}) {
        EXPECT_EQ(PrevZoomFactor(steps, c.z), c.prev) << c.z;
        EXPECT_EQ(NextZoomFactor(steps, c.z), c.next) << c.z;
    }
    // Without a usable step the given zoom comes back unchanged, for an empty list as well as for
    // 20 with the single step 50.
    EXPECT_EQ(PrevZoomFactor({}, 70), 70);
    EXPECT_EQ(NextZoomFactor({50}, 20), 20);

    EXPECT_EQ(ZoomFromText("150%", 100), 150);
    // Numbers are held within 10 to 200, so 250 gives 200 and 5 gives 10. Text without a number
    // returns the second argument, the zoom to keep.
    EXPECT_EQ(ZoomFromText("250", 100), 200);
    EXPECT_EQ(ZoomFromText("5", 100), 10);
    EXPECT_EQ(ZoomFromText("", 70), 70);
    EXPECT_EQ(ZoomFromText("99999999999", 70), 200); // no overflow

    const QList<TZoomItem> items = ParseZoomFactors("\"100%\",\" 80%\",\" 75%\",\" 60%\",\" 50%\",\" 40%\",\" 25%\"");
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[1].text, " 80%");
    EXPECT_EQ(items[1].value, 80);
    // Empty entries at the end are dropped, so three items remain. An entry without a number still
    // counts and gets the value 100.
    const QList<TZoomItem> bare = ParseZoomFactors("50%,100%,x%,,");
    ASSERT_EQ(bare.size(), 3);
    EXPECT_EQ(bare[0].value, 50);
    EXPECT_EQ(bare[2].value, 100); // no number

    // Every unit has a ruler step above zero, also with a broken scale.
    for (int u = ovUnitNone; u <= ovUnitSeat; ++u) {
        EXPECT_GT(RulerStep(static_cast<TOVUnit>(u), 1.0), 0) << u;
        EXPECT_GT(RulerStep(static_cast<TOVUnit>(u), 0.0), 0) << u;
    }
    TOVUnit u = ovUnitMeter;
    QStringList cycle;
    // Each pass stores the new unit in u, so the calls chain and the fourth one is back at metres,
    // where the cycle began.
    for (int i = 0; i < 4; ++i)
        cycle << UnitName(u = NextRulerUnit(u));
    EXPECT_EQ(cycle, (QStringList{"ft", "yd", "seat", "m"}));
    // Millimetres are outside this cycle and lead into it at metres.
    EXPECT_EQ(NextRulerUnit(ovUnitMillimeter), ovUnitMeter);
}

using RoomWindowShowTest = RoomWindowTest;

TEST_F(RoomWindowShowTest, ShowsTheFirstRoomWithItsSeatsAndZoom)
{
    EXPECT_EQ(window->Room(), room(0));
    EXPECT_EQ(rooms.Showing(room(0)), QList<TRoomWindow*>{window.get()});
    EXPECT_EQ(window->windowTitle(), "Room: " + room(0)->EName());
    EXPECT_EQ(window->SeatCount(), room(0)->SeatCount());
    EXPECT_GT(window->SeatCount(), 0);
    EXPECT_EQ(window->StatusTexts().value(0), QString::number(room(0)->SeatCount()));
    EXPECT_EQ(window->ZoomFactor(), 100);
    // The zoom the user reads in the zoom box.
    auto* zoomBox = window->findChild<QComboBox*>(QStringLiteral("ZoomCombo"));
    ASSERT_NE(zoomBox, nullptr);
    EXPECT_EQ(zoomBox->currentText(), "100%");

    window->CommitZoomText("150%");
    EXPECT_EQ(window->ZoomFactor(), 150);
    EXPECT_EQ(zoomBox->currentText(), "150%");
    // Text without a number must leave the zoom at 150 and not fall back to 100.
    window->CommitZoomText("abc");
    EXPECT_EQ(window->ZoomFactor(), 150);
    window->SetEZoomFactor(90);
    // Two-digit zooms carry a leading space in the box, just as the configured entries do.
    EXPECT_EQ(zoomBox->currentText(), " 90%");
    // 90 is between steps, so stepping down passes 80 and arrives at 75.
    window->ZoomOut();
    EXPECT_EQ(window->ZoomFactor(), 75);

    // Fit: the whole room inside the visible part.
    window->ZoomToFit();
    const int z = window->ZoomFactor();
    EXPECT_GE(z, 1);
    // The scaled room needs 10 pixels to spare in both directions. The percentage is whole, so the
    // fit may leave some space unused but may not exceed the view.
    EXPECT_LE(room(0)->EWidth() * z / 100 + 10, window->ViewportSize().width());
    EXPECT_LE(room(0)->EHeight() * z / 100 + 10, window->ViewportSize().height());

    // The selected table's corners in the status line (metres by default).
    QList<TOV_Object*> tables;
    room(0)->GetTables(tables);
    canvas->SelectObject(tables.front(), true);
    EXPECT_TRUE(window->StatusTexts().value(1).endsWith("[m]"));
    // With seats as the unit the panel shows the table's raw pixel corner, marked [px], not a
    // converted length.
    window->SetRulerUnit(ovUnitSeat);
    EXPECT_EQ(window->StatusTexts().value(1),
              QString::asprintf("(%d; %d) [px]", tables.front()->ELeft(), tables.front()->ETop()));

    // The room selector switches rooms.
    window->UpdateRoomList();
    // Switching also moves the window in the list of room windows, so nothing is listed for the
    // first room afterwards.
    window->SetRoom(room(1));
    EXPECT_EQ(window->Room(), room(1));
    EXPECT_TRUE(rooms.Showing(room(0)).isEmpty());
    EXPECT_EQ(window->SeatCount(), room(1)->SeatCount());
}

TEST_F(RoomWindowShowTest, FollowsTheOpenEventWithoutTouchingTheOldRooms)
{
    // Leaves the canvas holding a table that the next step frees, so a selection that is not
    // cleared would show up.
    canvas->SelectObject(seatWhere(true)->ETable(), true);
    // Another event replaces this one: its rooms are freed.
    open(ReadAll(SourceFile("examples/sample_wedding.ove")));
    notices.AnnounceList(TGuestNotifier::lnSeatListChanged);
    // room(0) is evaluated anew here and means the first room of the wedding event.
    EXPECT_EQ(window->Room(), room(0));
    EXPECT_TRUE(canvas->Selection().isEmpty());
    grab(); // paints the new room (ASan sees any use of the old one)

    closeEvent();
    grab();
    EXPECT_EQ(window->Room(), nullptr);
    EXPECT_EQ(window->windowTitle(), "Room:");
}

TEST_F(RoomWindowShowTest, RulersHaveTicksInEveryUnit)
{
    window->SetRulersVisible(true);
    for (TOVUnit u : {ovUnitPixel, ovUnitMillimeter, ovUnitCentimeter, ovUnitInch, ovUnitMeter, ovUnitSeat}) {
        window->SetRulerUnit(u);
        const QImage img = grab();
        // Dark tick pixels along the horizontal ruler (below the tool bar).
        const QWidget* corner = window->findChildren<QWidget*>().isEmpty() ? nullptr : window.get();
        ASSERT_TRUE(corner);
        int dark = 0;
        const QRect canvasArea(canvas->mapTo(window.get(), QPoint(0, 0)), canvas->size());
        // This row lies 30 pixels above the canvas, in window coordinates like the grabbed image,
        // and crosses the ruler's ticks.
        const int y = canvasArea.top() - 30;
        for (int x = canvasArea.left(); x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 100;
        // More than three dark pixels are required, so a single dark line crossing the row does
        // not pass for ticks.
        EXPECT_GT(dark, 3) << int(u);
    }
}

TEST_F(RoomWindowShowTest, PicturesBeforeAndAfterSeating)
{
    window->ZoomToFit();
    canvas->SetViewOption(voGuestLabelsFull, true);
    savePicture("roomwindow_guestmode.png");
    TOV_Seat* empty = seatWhere(false);
    TOV_Guest* unseated = nullptr;
    for (TOV_Guest* g : guests())
        if (!g->IsSeated() && empty->CanSeatGuest(g))
            unseated = g;
    ASSERT_TRUE(empty && unseated);
    window->SetEZoomFactor(100);
    // The drop is aimed at the seat's centre, so the seat has to be in the visible part at the
    // zoom just set.
    window->Canvas()->ScrollIntoView(empty);
    EXPECT_TRUE(drop(std::make_unique<TGuestDragObject>(unseated), centre(empty)));
    EXPECT_EQ(empty->EGuest(), unseated);
    window->ZoomToFit();
    savePicture("roomwindow_seated.png");
    window->SetViewmode(vmRoomDesigner);
    window->SetRulersVisible(true);
    savePicture("roomwindow_designer.png");
}

TEST_F(RoomWindowShowTest, GuestPlacementShowsStatesAndLinksFromItsLeftToolBar)
{
    auto* bar = window->findChild<QToolBar*>("RoomGuestmodeToolbar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    QStringList names;
    for (QAction* a : bar->actions())
        names << a->objectName();
    for (const char* name : {"SHOW_GUESTSTATE", "SHOW_POSGUESTLINKS", "SHOW_NEGGUESTLINKS"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;

    // Its buttons switch the canvas's options.
    const auto press = [&](const char* name) {
        // Clicks the real button instead of triggering the action, so the wiring of the toolbar is
        // tested too. A failed ASSERT inside the lambda leaves only the lambda, not the test.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(window->Command(QString::fromLatin1(name))));
        ASSERT_TRUE(button) << name;
        button->click();
    };
    press("SHOW_GUESTSTATE");
    press("SHOW_POSGUESTLINKS");
    EXPECT_TRUE(canvas->viewoptions().contains(voGuestStates));
    EXPECT_TRUE(canvas->viewoptions().contains(voPosGuestLinks));
    window->ZoomToFit();
    savePicture("roomwindow_states_and_links.png");
    press("SHOW_POSGUESTLINKS");
    EXPECT_FALSE(canvas->viewoptions().contains(voPosGuestLinks));

    // The room designer has no use for it.
    window->SetViewmode(vmRoomDesigner);
    EXPECT_FALSE(bar->isVisible());
}
