/*
 * Keeps one shared service record, created empty on first use.
 */
#include "rooms/tableservices.h"

TTableServices& TableServices()
{
    static TTableServices services;
    return services;
}
