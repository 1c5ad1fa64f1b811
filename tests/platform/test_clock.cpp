/*
 * Checks the fake clock and how it stands in for the real one. GetTickCount, Sleep and
 * WallClockNow go to whichever clock a ScopedClock has installed, so minutes of back-off pass at
 * once. A FakeClock moves its tick and its wall time together, whether by Advance or by Sleep.
 */
#include "platform/clock.h"
#include "platform/fakeclock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Kelmaride::Platform {
namespace {

using namespace std::chrono_literals;

TEST(ClockTest, FakeTickWrapsLikeTheWindowsTick)
{
    // Sixteen milliseconds short of the 32-bit wrap: advancing by 0x10 brings the tick to 0, and
    // sleeping 5 brings it to 5, which is 0x15 or 21 ms after the start.
    constexpr std::uint32_t kStart = 0xFFFFFFF0;
    FakeClock clock(kStart);
    const auto wallStart = clock.Now();

    clock.Advance(0x10);
    EXPECT_EQ(clock.TickCount(), 0u);
    clock.Sleep(5);
    EXPECT_EQ(clock.TickCount(), 5u);
    // Elapsed time across the wrap is the unsigned difference, as callers compute it.
    EXPECT_EQ(clock.TickCount() - kStart, 0x15u);
    EXPECT_EQ(clock.Now() - wallStart, 0x15ms);
}

TEST(ClockTest, FakeSleepAdvancesTickAndWallTimeWithoutWaiting)
{
    FakeClock clock(1000);
    ScopedClock installed(clock);
    const auto wallStart = WallClockNow();
    const auto realStart = std::chrono::steady_clock::now();

    // A back-off loop of ten minutes, as a retrying worker would run it.
    const std::uint32_t tickStart = GetTickCount();
    std::uint32_t backOffMs = 1000;
    while (GetTickCount() - tickStart < 600'000) {
        Sleep(backOffMs);
        backOffMs = std::min<std::uint32_t>(backOffMs * 2, 120'000);
    }

    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 5s);
    // The delays double from 1000 to 64000, 127000 in all, and then stay at 120000. After three of
    // those the total is 487000, still below 600000, so a fourth follows and the loop ends at
    // 607000.
    EXPECT_EQ(clock.Sleeps(), (std::vector<std::uint32_t>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 120000, 120000,
                                                          120000, 120000}));
    EXPECT_EQ(GetTickCount() - tickStart, 607'000u);
    EXPECT_EQ(WallClockNow() - wallStart, 607'000ms);
}

TEST(ClockTest, ScopedClockRestoresThePreviousClock)
{
    FakeClock outer(100);
    FakeClock inner(200);
    {
        ScopedClock installOuter(outer);
        {
            ScopedClock installInner(inner);
            EXPECT_EQ(GetTickCount(), 200u);
            Sleep(7);
        }
        EXPECT_EQ(GetTickCount(), 100u);
        // The sleep of 7 went to the inner clock alone; the outer one still stands at 100.
        EXPECT_EQ(inner.TickCount(), 207u);
    }
    // The real clock is back: wall time is today's, not a fake's.
    const auto gap = WallClockNow() - std::chrono::system_clock::now();
    EXPECT_LT(gap < 0s ? -gap : gap, 5s);
    EXPECT_NE(WallClockNow(), outer.Now());
}

TEST(ClockTest, RealTickMovesForwardAfterARealSleep)
{
    constexpr std::uint32_t kSleepMs = 20;
    const std::uint32_t before = GetTickCount();
    Sleep(kSleepMs);
    const std::uint32_t elapsed = GetTickCount() - before;
    // Both ends are truncated to whole milliseconds, so one may be lost.
    EXPECT_GE(elapsed, kSleepMs - 1);
    EXPECT_LT(elapsed, 5000u);
}

TEST(ClockTest, FakeClockSharedBetweenThreadsLosesNoTime)
{
    constexpr int kThreads = 4;
    constexpr int kSleepsPerThread = 1000;
    FakeClock clock;
    ScopedClock installed(clock);
    {
        // The threads join when the vector is destroyed at the end of this block, so the totals
        // below are read after all 4 × 1000 sleeps.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([] {
                for (int j = 0; j < kSleepsPerThread; ++j) {
                    Sleep(1);
                    (void)GetTickCount();
                    (void)WallClockNow();
                }
            });
    }
    EXPECT_EQ(clock.TickCount(), static_cast<std::uint32_t>(kThreads * kSleepsPerThread));
    EXPECT_EQ(clock.Sleeps().size(), static_cast<std::size_t>(kThreads * kSleepsPerThread));
}

} // namespace
} // namespace Kelmaride::Platform
