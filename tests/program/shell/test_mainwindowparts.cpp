// The parts the main window is composed of work on what they are handed,
// without a main window around them.

#include "foundation/programstate.h"
#include "roomview/roomwindows.h"
#include "shell/seatfinder.h"
#include "shell/windowfactory.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>

TEST(SeatFinderTest, BlinksOnTheStateItIsHandedAndFindsNoSeatForNoGuest)
{
    TProgramState state;
    TShellNotices notices;
    TRoomWindows rooms(state);
    QTabWidget pages;
    TSeatFinder finder(state, notices, rooms, pages);

    finder.FindGuestSeat(nullptr);
    EXPECT_FALSE(finder.Blinking()) << "no seat, nothing blinks";

    int ticks = 0;
    QEventLoop loop;
    QObject::connect(&notices, &TShellNotices::blinkTick, &loop, [&] {
        if (++ticks == 2)
            loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    finder.StartBlinking();
    EXPECT_TRUE(finder.Blinking());
    loop.exec();
    finder.StopBlinking();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(state.BlinkCounter(), 2);
    EXPECT_FALSE(finder.Blinking());
}
