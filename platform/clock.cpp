#include "platform/clock.h"

#include <atomic>
#include <thread>

namespace Kelmaride::Platform {

namespace {

// Null means the real clock, so no clock object has to exist before main or after it.
std::atomic<Clock*> installedClock{nullptr};

std::uint32_t RealTickCount()
{
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    // The conversion to 32 bits is the wrap-around every caller of the tick expects.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceOrigin).count());
}

void RealSleep(std::uint32_t ms)
{
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

std::uint32_t RealClock::TickCount()
{
    return RealTickCount();
}

void RealClock::Sleep(std::uint32_t ms)
{
    RealSleep(ms);
}

std::chrono::system_clock::time_point RealClock::Now()
{
    return std::chrono::system_clock::now();
}

Clock* InstallClock(Clock* clock)
{
    return installedClock.exchange(clock, std::memory_order_acq_rel);
}

std::uint32_t GetTickCount()
{
    Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? clock->TickCount() : RealTickCount();
}

void Sleep(std::uint32_t ms)
{
    Clock* clock = installedClock.load(std::memory_order_acquire);
    if (clock)
        clock->Sleep(ms);
    else
        RealSleep(ms);
}

std::chrono::system_clock::time_point WallClockNow()
{
    Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? clock->Now() : std::chrono::system_clock::now();
}

} // namespace Kelmaride::Platform
