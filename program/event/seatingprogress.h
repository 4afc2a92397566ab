#pragma once
// What the seating engine shows while it runs: the current pass, the progress
// over the trials, the elapsed and the remaining time, and the user's two
// answers, Stop (finish with the best seating found so far) and Abort (finish
// without changing the seating). The progress dialog implements it
// (guestui/seatingprogressdialog.h) and the program installs that dialog with
// SetSeatingProgressWindow; without an installed window the engine runs
// unseen and is neither stopped nor aborted.

#include <functional>

class QString;

class ISeatingProgress {
public:
    virtual ~ISeatingProgress() = default;

    // The message naming the current pass.
    virtual void SetEMessageText(const QString& text) = 0;
    // Range and position of the progress over the trials.
    virtual void SetEMinValue(int value) = 0;
    virtual void SetEMaxValue(int value) = 0;
    virtual void SetEPosition(int value) = 0;
    // A pass starts: the clock restarts and both answers are cleared.
    virtual void StartTime() = 0;
    // Elapsed and remaining time from the clock and the position.
    virtual void UpdateTime() = 0;
    virtual bool Stopped() const = 0;
    virtual bool Aborted() const = 0;
    // On screen. While it is, the engine lets user input through between
    // trials (the window is modal to the application, so only Stop and Abort
    // can act); otherwise input waits for the end of the run.
    virtual bool IsShown() const = 0;
};

// The window that shows a run, as the program installs it. At most one
// exists at a time; it may close and free itself, so the engine asks for it
// anew (current) each time it reports.
struct TSeatingProgressWindow {
    // Creates the window when none exists and shows it; nullptr when none
    // can be shown.
    std::function<ISeatingProgress*()> show;
    // The window while it exists, else nullptr.
    std::function<ISeatingProgress*()> current;
    // Closes (and so frees) the window when it exists.
    std::function<void()> close;
};

// Installs the window the engine shows (an empty one: none).
void SetSeatingProgressWindow(TSeatingProgressWindow window);

// The installed window's calls; nullptr / nothing when none is installed.
ISeatingProgress* ShowSeatingProgress();
ISeatingProgress* SeatingProgress();
void CloseSeatingProgress();
