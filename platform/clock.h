#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Tick, sleep and wall time go through one replaceable clock, so tests of time-outs and
// back-offs run in milliseconds under a FakeClock.
namespace Kelmaride::Platform {

class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds from a monotonic origin, wrapping at 2^32 like the Windows tick.
    virtual std::uint32_t TickCount() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual std::chrono::system_clock::time_point Now() = 0;
    // Sleeps ms unless stop() holds first; whoever makes stop() true notifies woken while holding the
    // mutex of lock, which the caller holds. Returns stop(). This default sleeps through Sleep() with
    // the lock released, so a clock that fakes Sleep stays instant without overriding it.
    virtual bool InterruptibleSleep(std::uint32_t ms, std::condition_variable& woken,
                                    std::unique_lock<std::mutex>& lock, const std::function<bool()>& stop);
};

class RealClock final : public Clock
{
public:
    std::uint32_t TickCount() override;
    // Sleep(0) gives up the rest of the time slice, as on Windows.
    void Sleep(std::uint32_t ms) override;
    std::chrono::system_clock::time_point Now() override;
    bool InterruptibleSleep(std::uint32_t ms, std::condition_variable& woken, std::unique_lock<std::mutex>& lock,
                            const std::function<bool()>& stop) override;
};

// Installs a clock for the whole process and returns the one it replaces; nullptr stands for
// the real clock. The caller keeps the clock alive while it is installed.
Clock* InstallClock(Clock* clock);

// Installs a clock for a scope and puts the previous one back.
class ScopedClock
{
public:
    explicit ScopedClock(Clock& clock) : previous_(InstallClock(&clock)) {}
    ~ScopedClock() { InstallClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// Through the installed clock.
std::uint32_t GetTickCount();
void Sleep(std::uint32_t ms);
bool InterruptibleSleep(std::uint32_t ms, std::condition_variable& woken, std::unique_lock<std::mutex>& lock,
                        const std::function<bool()>& stop);
std::chrono::system_clock::time_point WallClockNow();

} // namespace Kelmaride::Platform
