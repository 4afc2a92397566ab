#pragma once
// Registers the guest and seat list windows with the main window's window
// factories (called once at start-up).
void RegisterGuestUIWindows();
