// The shapes of the older kind read whether the designer is sizing.

#include "rooms/viewservices.h"

bool ShowPathPoints = true;
