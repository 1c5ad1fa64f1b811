/*
 * Routes ticks, sleeps and wall time through one process-wide atomic pointer. The free functions
 * load it once per call and use that clock, or the real functions when it is null. RealClock
 * forwards to the same real functions, so installing it behaves like installing nothing.
 */
#include "platform/clock.h"

#include <atomic>
#include <thread>

namespace Kelmaride::Platform {

namespace {

// Null means the real clock, so no clock object has to exist before main or after it.
std::atomic<Clock*> installedClock{nullptr};

// A steady clock keeps intervals right when the wall time is changed. Unsigned subtraction of two
// ticks survives the wrap: from 4294967290 to 10 is 16 ms.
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

bool RealInterruptibleSleep(std::uint32_t ms, std::condition_variable& woken, std::unique_lock<std::mutex>& lock,
                            const std::function<bool()>& stop)
{
    // The predicate is tested before waiting and after each wake-up, so an early stop returns at
    // once and a spurious wake-up does not end the sleep.
    return woken.wait_for(lock, std::chrono::milliseconds(ms), stop);
}

} // namespace

bool Clock::InterruptibleSleep(std::uint32_t ms, std::condition_variable&, std::unique_lock<std::mutex>& lock,
                               const std::function<bool()>& stop)
{
    // Tested while the lock is still held, so a stop requested earlier costs no sleep.
    if (stop())
        return true;
    // Whoever makes stop() true needs this mutex, so it must be free during the sleep. A
    // notification does not shorten this sleep; the result is only known after relocking.
    lock.unlock();
    Sleep(ms);
    lock.lock();
    return stop();
}

std::uint32_t RealClock::TickCount()
{
    return RealTickCount();
}

void RealClock::Sleep(std::uint32_t ms)
{
    RealSleep(ms);
}

bool RealClock::InterruptibleSleep(std::uint32_t ms, std::condition_variable& woken, std::unique_lock<std::mutex>& lock,
                                   const std::function<bool()>& stop)
{
    return RealInterruptibleSleep(ms, woken, lock, stop);
}

std::chrono::system_clock::time_point RealClock::Now()
{
    return std::chrono::system_clock::now();
}

Clock* InstallClock(Clock* clock)
{
    // The release half publishes the clock's earlier construction to threads that load the pointer
    // with acquire.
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

bool InterruptibleSleep(std::uint32_t ms, std::condition_variable& woken, std::unique_lock<std::mutex>& lock,
                        const std::function<bool()>& stop)
{
    Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? clock->InterruptibleSleep(ms, woken, lock, stop) : RealInterruptibleSleep(ms, woken, lock, stop);
}

std::chrono::system_clock::time_point WallClockNow()
{
    Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? clock->Now() : std::chrono::system_clock::now();
}

} // namespace Kelmaride::Platform
