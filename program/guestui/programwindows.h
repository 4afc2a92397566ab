#pragma once
// How a window reaches the program's other windows. The shell makes and
// keeps them all; it hands this to each window it makes, so no window finds
// another through a global. Each answer is nullptr while that window is not
// made (or gone).

class ISeatFinder;
class TGuestFormWindow;
class TGuestTreeWindow;
class TQuickEntryWindow;
class TRoomWindow;
class TRoomWindows;

class IProgramWindows {
public:
    virtual ~IProgramWindows() = default;

    // The first guest list, or the second one.
    virtual TGuestTreeWindow* GuestListWindow(bool second) const = 0;
    virtual TGuestFormWindow* GuestFormWindow() const = 0;
    virtual TQuickEntryWindow* QuickEntryWindow() const = 0;
    // The room window whose canvas or tab was used last: the room commands'
    // window.
    virtual TRoomWindow* ContextRoomWindow() const = 0;
    // The room windows and the windows they open (the table designer); the
    // shell hands it to each room window it makes.
    virtual TRoomWindows& RoomWindows() const = 0;
    // Shows where guests sit and blinks marked seats.
    virtual ISeatFinder* SeatFinder() const = 0;
};
