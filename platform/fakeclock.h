#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

// A clock for tests: time stands still until the test advances it, and Sleep advances it at once
// and returns, so a loop with back-offs runs without waiting; InterruptibleSleep does the same through
// Sleep. Safe to share between threads.
namespace Kelmaride::Platform {

class FakeClock final : public Clock
{
public:
    // A fixed, ordinary moment, so tests do not depend on the day they run.
    static constexpr std::chrono::sys_days kDefaultStart{std::chrono::year{2024} / 1 / 15};

    explicit FakeClock(std::uint32_t startTick = 0, std::chrono::system_clock::time_point startTime = kDefaultStart);

    std::uint32_t TickCount() override;
    // Advances tick and wall time by ms, records the request and returns without waiting.
    void Sleep(std::uint32_t ms) override;
    std::chrono::system_clock::time_point Now() override;

    // Advances tick (wrapping at 2^32) and wall time together.
    void Advance(std::uint32_t ms);
    void SetTickCount(std::uint32_t tick);
    void SetNow(std::chrono::system_clock::time_point time);

    // Every Sleep request so far, in order: what a back-off test checks.
    std::vector<std::uint32_t> Sleeps() const;

private:
    mutable std::mutex mutex_;
    std::uint32_t tick_;
    std::chrono::system_clock::time_point now_;
    std::vector<std::uint32_t> sleeps_;
};

} // namespace Kelmaride::Platform
