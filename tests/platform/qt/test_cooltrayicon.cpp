/*
 * Checks the tray icon's visible behaviour: which icon it shows, when its flashing timer runs, and
 * what it reports about the pointer and the window. Each test makes its own window and then a tray
 * on it, so the tray is destroyed before the window. Nothing here runs an event loop: timer ticks,
 * pointer positions and window states are fed in by direct calls, and the results are read
 * straight after.
 */
#include "platform/qt/cooltrayicon.h"

#include <string>
#include <vector>

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

namespace Platform = Kelmaride::Platform;

// Picks the flashing timer out of the tray's child objects by its interval. The result is null
// when no child timer has that interval, so callers assert on it before use.
QTimer* CycleTimer(Platform::TCoolTrayIcon& tray)
{
    for (QTimer* timer : tray.findChildren<QTimer*>())
        if (timer->interval() == Platform::TCoolTrayIcon::kCycleIntervalMs)
            return timer;
    return nullptr;
}

TEST(CoolTrayIconTest, ShowsTheStatusIconOrCyclesTheFlashingFrames)
{
    QWidget window;
    Platform::TCoolTrayIcon tray(&window);
    const std::vector<QIcon> still = Platform::StatusTrayIcons();
    const std::vector<QIcon> frames = Platform::FlashingTrayIcons();
    ASSERT_EQ(still.size(), 5u);
    ASSERT_EQ(frames.size(), 2u);
    tray.SetIconList(still);
    tray.SetCycleList(frames);
    tray.SetIconIndex(2);
    // QIcon has no equality operator, so icons are compared by cache key, which copies of one icon
    // share.
    EXPECT_EQ(tray.CurrentIcon().cacheKey(), still[2].cacheKey());

    tray.ShowIcon(true);
    tray.SetCycleIcons(true);
    QTimer* cycle = CycleTimer(tray);
    ASSERT_NE(cycle, nullptr);
    EXPECT_TRUE(cycle->isActive());
    std::vector<qint64> shown;
    for (int tick = 0; tick < 3; ++tick) {
        shown.push_back(tray.CurrentIcon().cacheKey());
        // Emits the timer's signal by name, so a frame turns without waiting for the interval.
        QMetaObject::invokeMethod(cycle, "timeout");
    }
    // The icon is read before each tick: frame 0, then frame 1, then frame 0 again after the wrap.
    EXPECT_EQ(shown, (std::vector<qint64>{frames[0].cacheKey(), frames[1].cacheKey(), frames[0].cacheKey()}));

    // A status change while flashing shows once the flashing ends.
    tray.SetIconIndex(4);
    EXPECT_NE(tray.CurrentIcon().cacheKey(), still[4].cacheKey());
    tray.SetCycleIcons(false);
    EXPECT_FALSE(cycle->isActive());
    EXPECT_EQ(tray.CurrentIcon().cacheKey(), still[4].cacheKey());
}

TEST(CoolTrayIconTest, TheFramesTurnOnlyWhileTheIconIsInTheTrayAndHasTwoOrMore)
{
    QWidget window;
    Platform::TCoolTrayIcon tray(&window);
    tray.SetIconList(Platform::StatusTrayIcons());
    const std::vector<QIcon> frames = Platform::FlashingTrayIcons();
    tray.SetCycleList(frames);
    QTimer* cycle = CycleTimer(tray);
    ASSERT_NE(cycle, nullptr);

    // No tray to show it in: flashing is wanted, and shows as the first frame, but nothing turns.
    tray.SetCycleIcons(true);
    EXPECT_TRUE(tray.CycleIcons());
    EXPECT_EQ(tray.CurrentIcon().cacheKey(), frames[0].cacheKey());
    EXPECT_FALSE(cycle->isActive());
    tray.ShowIcon(false);
    EXPECT_FALSE(cycle->isActive());

    tray.ShowIcon(true);
    EXPECT_TRUE(cycle->isActive());
    // One frame stops the timer although flashing is still wanted; giving two frames back restarts
    // it without another SetCycleIcons call.
    tray.SetCycleList({frames[0]});
    EXPECT_FALSE(cycle->isActive());
    tray.SetCycleList(frames);
    EXPECT_TRUE(cycle->isActive());
    tray.SetCycleIcons(false);
    EXPECT_FALSE(cycle->isActive());
}

TEST(CoolTrayIconTest, ThePointerWatchReportsEnteringAndLeavingOnce)
{
    QWidget window;
    Platform::TCoolTrayIcon tray(&window);
    std::string events;
    tray.OnMouseMove = [&events] { events += "move "; };
    tray.OnMouseExit = [&events] { events += "exit "; };
    const QRect icon(1000, 740, 24, 24);
    // The icon covers x 1000 to 1023 and y 740 to 763. The first point is outside and reports
    // nothing, the second enters, the third stays inside silently, and the fourth leaves.
    for (const QPoint& pointer : {QPoint(10, 10), QPoint(1005, 745), QPoint(1010, 750), QPoint(500, 745)})
        tray.WatchPointer(icon, pointer);
    EXPECT_EQ(events, "move exit ");
    // A tray that tells no place: no hover at all.
    tray.WatchPointer(QRect(), QPoint(0, 0));
    EXPECT_EQ(events, "move exit ");
}

TEST(CoolTrayIconTest, ShowsAndHidesTheWindowWithItsTaskBarEntry)
{
    QWidget window;
    Platform::TCoolTrayIcon tray(&window);
    // Starting minimised makes ShowMainForm both show the window and clear the minimised state.
    window.showMinimized();
    tray.HideMainForm();
    EXPECT_FALSE(window.isVisible());
    tray.ShowMainForm();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

} // namespace

TEST(CoolTrayIconTest, MinimisingTheWindowIsReportedAndOtherStateChangesAreNot)
{
    QWidget window;
    Platform::TCoolTrayIcon tray(&window);
    int minimised = 0;
    tray.OnMinimizeToTray = [&minimised] { ++minimised; };
    window.show();
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(minimised, 0);
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(minimised, 1);
    // Leaving the minimised state is a state change too, and must not count again.
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(minimised, 1);
}
