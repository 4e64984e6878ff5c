/*
 * Guards one Board with a mutex. Version 0 means nothing has been published, and each accepted
 * publish raises the version and wakes every waiter.
 */
#include "board/board_snapshot.h"

#include <chrono>

void TBoardSnapshot::publish(const QByteArray& json)
{
    {
        std::lock_guard lock(mutex_);
        // The first publish always counts, even with JSON equal to the initial empty board.
        if (board_.version > 0 && board_.json == json)
            return;
        board_.json = json;
        ++board_.version;
    }
    changed_.notify_all();
}

TBoardSnapshot::Board TBoardSnapshot::current() const
{
    std::lock_guard lock(mutex_);
    return board_;
}

TBoardSnapshot::Board TBoardSnapshot::waitNewer(std::uint64_t seen, int ms) const
{
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and a version published before the wait began.
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopped_ || board_.version > seen; });
    return board_;
}

void TBoardSnapshot::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool TBoardSnapshot::stopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}
