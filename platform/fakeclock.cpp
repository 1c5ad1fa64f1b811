/*
 * Keeps a tick counter and a wall time that move only when a caller moves them. One mutex guards
 * both along with the list of sleeps, so a reader never meets a half-made step. The setters change
 * one of the two times and leave the other alone.
 */
#include "platform/fakeclock.h"

#include <thread>

namespace Kelmaride::Platform {

FakeClock::FakeClock(std::uint32_t startTick, std::chrono::system_clock::time_point startTime)
    : tick_(startTick), now_(startTime)
{
}

std::uint32_t FakeClock::TickCount()
{
    std::lock_guard lock(mutex_);
    return tick_;
}

void FakeClock::Sleep(std::uint32_t ms)
{
    {
        std::lock_guard lock(mutex_);
        // Unsigned addition wraps: from tick 0xFFFFFFFF a sleep of 2 leaves 1, while the wall time
        // still goes forward.
        tick_ += ms;
        now_ += std::chrono::milliseconds(ms);
        sleeps_.push_back(ms);
    }
    // A polling loop under the fake clock would otherwise starve the thread it waits for.
    std::this_thread::yield();
}

std::chrono::system_clock::time_point FakeClock::Now()
{
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::Advance(std::uint32_t ms)
{
    std::lock_guard lock(mutex_);
    tick_ += ms;
    now_ += std::chrono::milliseconds(ms);
}

void FakeClock::SetTickCount(std::uint32_t tick)
{
    std::lock_guard lock(mutex_);
    tick_ = tick;
}

void FakeClock::SetNow(std::chrono::system_clock::time_point time)
{
    std::lock_guard lock(mutex_);
    now_ = time;
}

std::vector<std::uint32_t> FakeClock::Sleeps() const
{
    std::lock_guard lock(mutex_);
    return sleeps_;
}

} // namespace Kelmaride::Platform
