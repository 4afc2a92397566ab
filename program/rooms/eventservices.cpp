// The installed implementations of the event-side services.

#include "rooms/eventservices.h"

#include "foundation/programstate.h"

// Keeps one table of installed callbacks for the whole program and answers each call through it,
// so that a service nobody installed gives nullptr, false or no action instead of calling an empty
// std::function, which would throw. The role configuration and the loading state ask the given
// event first and then the program state.
TEventServices& EventServices()
{
    static TEventServices services;
    return services;
}

IEventData* OpenEvent()
{
    const auto& f = EventServices().openEvent;
    return f ? f() : nullptr;
}

void MarkEventModified(IEventData* event)
{
    if (event)
        event->SetEModified(true);
}

IRoleConfig* RoleConfigOf(IEventData* event)
{
    // An event without a configuration answers nullptr here; the program's is used only when there
    // is no event.
    if (event)
        return event->RoleConfig();
    const TProgramState* state = ProgramState();
    return state ? state->RoleConfig() : nullptr;
}

bool EventLoading(const IEventData* event)
{
    if (event && event->BeingRead())
        return true;
    TProgramState* ps = ProgramState();
    return ps && ps->Loading();
}

int IRoleConfig::RoleImageIndexById(const QString& id)
{
    bool ok = false;
    const int n = id.toInt(&ok);
    // "12" asks for id 12, "abc" for id 0.
    return GetRoleImageIndexByID(ok ? n : 0);
}

IDefaulter* DefaulterService()
{
    const auto& f = EventServices().defaulter;
    return f ? f() : nullptr;
}

IGuestFilter* CurrentRoomFilterService()
{
    const auto& f = EventServices().currentRoomFilter;
    return f ? f() : nullptr;
}

bool IsLinkSatisfied(int preference, double distance)
{
    const auto& f = EventServices().isLinkSatisfied;
    return f ? f(preference, distance) : false;
}

bool LogEnabled()
{
    const auto& f = EventServices().logEnabled;
    return f ? f() : false;
}

void LogText(const QString& text)
{
    const auto& f = EventServices().log;
    if (f)
        f(text);
}
