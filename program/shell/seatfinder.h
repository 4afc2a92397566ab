#pragma once
// The seat finder of the main window: brings the room window that holds a
// guest's seat to the front and makes the seat blink, and drives the blink
// timer of marked seats. It works on the program state, the room windows
// and the tab host it is handed.

#include "guestui/seatfinding.h"

#include <QObject>
#include <QTimer>

class QTabWidget;
class TProgramState;
class TRoomWindows;
class TShellNotices;

class TSeatFinder : public QObject, public ISeatFinder {
public:
    TSeatFinder(TProgramState& state, TShellNotices& notices, TRoomWindows& rooms, QTabWidget& pages);

    void FindGuestSeat(TOV_Guest* guest) override;
    // Every 500 ms while it runs, the state's blink counter grows by one and
    // the notice blinkTick is sent (the room windows with a blinking object
    // repaint on it).
    void StartBlinking() override;
    void StopBlinking() override;
    bool Blinking() const override;

private:
    void tick();

    TProgramState& state_;
    TShellNotices& notices_;
    TRoomWindows& rooms_;
    QTabWidget& pages_;
    QTimer timer_;
};
