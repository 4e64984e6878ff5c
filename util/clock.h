#pragma once

#include <QTime>

#include <functional>

// The time of day the program goes by (positioning on the next departure,
// registration and departure times). Tests put in a fixed clock.
QTime ClockNow();

// Replaces the clock; returns the previous one. An empty one restores the
// system clock.
std::function<QTime()> SetClock(std::function<QTime()> clock);
