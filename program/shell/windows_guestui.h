#pragma once
// Registers the guest and seat list windows with the main window's window
// factories (called once at start-up).
void RegisterGuestUIWindows();

class TOV_FilterSet;
// The filters of the guest lists (and the ticket tree), read once from the
// program's filters.xml; nullptr when it cannot be read.
TOV_FilterSet* GuestUiFilters();
