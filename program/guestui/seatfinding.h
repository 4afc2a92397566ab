#pragma once
// Showing where guests sit, as the guest lists use it. The shell's seat
// finder implements it; windows reach it through IProgramWindows.

class TOV_Guest;

class ISeatFinder {
public:
    virtual ~ISeatFinder() = default;

    // Shows where a guest sits: the seat's room window in front, the seat
    // blinking and scrolled into view, the guest's related guests marked.
    // Nothing for a guest without a seat.
    virtual void FindGuestSeat(TOV_Guest* guest) = 0;
    // The blink timer of marked seats (blinking relations, the seat search).
    virtual void StartBlinking() = 0;
    virtual void StopBlinking() = 0;
    virtual bool Blinking() const = 0;
};
