/*
 * Holds a replaceable time-of-day source in a function-local static; ClockNow calls it when set,
 * else reads the system clock.
 */
#include "util/clock.h"

namespace {

std::function<QTime()>& current()
{
    static std::function<QTime()> c;
    return c;
}

} // namespace

QTime ClockNow()
{
    return current() ? current()() : QTime::currentTime();
}

std::function<QTime()> SetClock(std::function<QTime()> c)
{
    std::function<QTime()> previous = std::move(current());
    current() = std::move(c);
    return previous;
}
