/*
 * Checks that the X11 hot key port, created on a platform without X, takes the previous port's
 * place, refuses to register, and gives the place back when destroyed.
 */
#include "platform/qt/x11hotkey.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/fakehotkey.h"

using namespace Kelmaride::Platform;

namespace {

// Installing null returns the port in place, which is then put back.
HotKeyPort* CurrentPort()
{
    HotKeyPort* current = InstallHotKeyPort(nullptr);
    InstallHotKeyPort(current);
    return current;
}

} // namespace

// The tests run offscreen: there is no X display to grab a key on.
TEST(X11HotKeyPortTest, WithoutAnXDisplayRegistersNothing)
{
    ASSERT_NE(QGuiApplication::platformName(), "xcb");
    RecordingHotKey previous;
    {
        X11HotKeyPort port;
        EXPECT_EQ(CurrentPort(), &port);
        EXPECT_FALSE(port.HasDisplay());
        EXPECT_FALSE(RegisterHotKey(7, 1076, MOD_ALT | MOD_CONTROL, 'L'));
        UnregisterHotKey(7, 1076);
        EXPECT_TRUE(previous.Registrations().empty());
        EXPECT_TRUE(previous.Unregistrations().empty());
    }
    EXPECT_EQ(CurrentPort(), &previous);
}
