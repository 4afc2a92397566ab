// The installed implementations of the event-side services.

#include "rooms/eventservices.h"

TEventServices& EventServices()
{
    static TEventServices services;
    return services;
}
