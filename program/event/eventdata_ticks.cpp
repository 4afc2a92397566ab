/*
 * Gives the event model its tick count: an installed source answers if there is one, otherwise a
 * timer started on first use counts from 1.
 */
#include "event/eventdata_ticks.h"

#include <QElapsedTimer>

namespace {

std::function<qint64()>& source()
{
    static std::function<qint64()> s;
    return s;
}

qint64 systemTicks()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Never 0, so "stamped" and "never stamped" stay apart.
    return timer.elapsed() + 1;
}

} // namespace

qint64 EventTickCount()
{
    const auto& s = source();
    return s ? s() : systemTicks();
}

void SetEventTickSource(std::function<qint64()> s) { source() = std::move(s); }
