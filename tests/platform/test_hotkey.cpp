/*
 * Checks the hot key functions with no port installed and with a recording fake, and that fakes
 * nested in scopes restore the port before them.
 */
#include "platform/hotkey.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/fakehotkey.h"

using namespace Kelmaride::Platform;

namespace {

// Installing null returns the current port, which is put back at once.
HotKeyPort* CurrentPort()
{
    HotKeyPort* current = InstallHotKeyPort(nullptr);
    InstallHotKeyPort(current);
    return current;
}

} // namespace

TEST(HotKeyTest, WithoutAPortNothingIsRegistered)
{
    // A port left behind by another test would answer instead, so this is checked first.
    ASSERT_EQ(CurrentPort(), nullptr);
    EXPECT_FALSE(RegisterHotKey(7, 1076, MOD_ALT | MOD_CONTROL, 'L'));
    UnregisterHotKey(7, 1076);
}

// The fake answers as told, keeps what is registered now, and gives the previous port back when it ends.
TEST(HotKeyTest, TheFakeRecordsAndRestoresThePreviousPort)
{
    RecordingHotKey outer;
    {
        RecordingHotKey refusing(false);
        EXPECT_EQ(CurrentPort(), &refusing);
        EXPECT_FALSE(RegisterHotKey(7, 1076, MOD_ALT | MOD_CONTROL, 'L'));
        // A refused request is still recorded, but it does not become active.
        EXPECT_EQ(refusing.Registrations().size(), 1u);
        EXPECT_TRUE(refusing.Active().empty());
    }
    EXPECT_EQ(CurrentPort(), &outer);
    EXPECT_TRUE(RegisterHotKey(7, 1076, MOD_ALT | MOD_CONTROL, 'L'));
    EXPECT_TRUE(RegisterHotKey(8, 1076, MOD_ALT, 'L'));
    UnregisterHotKey(7, 1076);
    using Registration = RecordingHotKey::Registration;
    // Key 8 stays although it shares 1076 with the one removed.
    EXPECT_EQ(outer.Active(), (std::vector<Registration>{{8, 1076, MOD_ALT, 'L'}}));
    EXPECT_EQ(outer.Unregistrations(), (std::vector<RecordingHotKey::Unregistration>{{7, 1076}}));
}
