#pragma once
// Registers the room windows with the main window's window factories.
void RegisterRoomViewWindows();
