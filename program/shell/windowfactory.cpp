/*
 * Keeps the program's single list of window factories, matching names without regard to case.
 */
#include "shell/windowfactory.h"

namespace {

std::vector<TWindowFactory>& registry()
{
    // Made on first use, so registering works however early it happens.
    static std::vector<TWindowFactory> factories;
    return factories;
}

} // namespace

void RegisterWindowFactory(TWindowFactory factory)
{
    for (const TWindowFactory& f : registry())
        if (f.name.compare(factory.name, Qt::CaseInsensitive) == 0)
            return;
    registry().push_back(std::move(factory));
}

void UnregisterWindowFactory(const QString& name)
{
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [&](const TWindowFactory& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; }),
            r.end());
}

// This is the live list: registering or removing while walking it invalidates the iterators.
const std::vector<TWindowFactory>& WindowFactories() { return registry(); }
