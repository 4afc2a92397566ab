#pragma once
// Registers the database explorer with the main window's window factories
// and, with it, the guest-list import and export commands (called once at
// start-up).
void RegisterExchangeWindows();
