#pragma once
// Runs a command of a room window as its menu entry does.

#include "roomview/roomwindow.h"

#include <QAction>

// The commands' enabled rules run first; a disabled command does nothing.
inline void RunRoomCommand(TRoomWindow& window, const QString& name)
{
    window.EnsureBuilt();
    window.UpdateActions();
    if (QAction* a = window.Command(name); a && a->isEnabled())
        a->trigger();
}
