#pragma once
// The event model's clock: a 64-bit monotonic tick count in milliseconds,
// used for the event's last-modified stamp and the role change stamp. Tests
// install their own source so stamps are repeatable.

#include <QtGlobal>

#include <functional>

qint64 EventTickCount();
// nullptr restores the system's monotonic clock.
void SetEventTickSource(std::function<qint64()> source);
