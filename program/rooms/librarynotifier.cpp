// The library's notices (declared in librarynotifier.h; moc makes the signals).

#include "rooms/librarynotifier.h"
