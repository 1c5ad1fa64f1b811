#include "platform/qt/qtidletime.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/fakeclock.h"

namespace {

namespace Platform = Kelmaride::Platform;

// Without an X11 display (offscreen here) the idle time is that of our own windows: input resets it,
// other events do not.
TEST(QtIdleTimePortTest, WithoutTheScreenSaverExtensionInputInOurWindowsResetsTheIdleTime)
{
    Platform::FakeClock clock(1000);
    Platform::ScopedClock installed(clock);
    Platform::QtIdleTimePort idle;
    EXPECT_EQ(Platform::UserIdleSource(), "input in the client's own windows");
    QWidget window;
    clock.Advance(70000);
    EXPECT_EQ(Platform::UserIdleMs(), 70000u);

    QEvent paint(QEvent::UpdateRequest);
    QApplication::sendEvent(&window, &paint);
    EXPECT_EQ(Platform::UserIdleMs(), 70000u);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&window, &key);
    clock.Advance(5);
    EXPECT_EQ(Platform::UserIdleMs(), 5u);
}

} // namespace
