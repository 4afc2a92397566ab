/*
 * Keeps the installed callbacks in one shared object that each call reads afresh, testing its own
 * callback first, so a partly filled window works too.
 */
#include "event/seatingprogress.h"

#include <utility>

namespace {

TSeatingProgressWindow& Installed()
{
    // Constructed on first use, so even a static initializer elsewhere can install a window.
    static TSeatingProgressWindow window;
    return window;
}

} // namespace

void SetSeatingProgressWindow(TSeatingProgressWindow window) { Installed() = std::move(window); }

ISeatingProgress* ShowSeatingProgress()
{
    const auto& f = Installed().show;
    return f ? f() : nullptr;
}

ISeatingProgress* SeatingProgress()
{
    const auto& f = Installed().current;
    return f ? f() : nullptr;
}

void CloseSeatingProgress()
{
    if (const auto& f = Installed().close)
        f();
}
