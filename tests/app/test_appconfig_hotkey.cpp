/*
 * Checks how the [HotKey] settings travel between an ini file, the singleton and the file again.
 * Load reads the section and writes the normalized values back at once, while setters change
 * memory until SaveAll. The chat key is the exception to a plain round trip: it is stored on a
 * save but not taken over on reading. The cases of a table share one singleton, so Load has to
 * replace what the case before left behind.
 */
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "test_appconfig_fixture.h"

using HotKeyConfigTest = AppConfigTest;

namespace {

// A relative name, which Load resolves against the same temporary folder that WriteFile and Value
// use.
constexpr char kFile[] = "op@corp@Config.ini";

// What the getters should return, kept apart from the stored texts because the two can differ:
// FastSendStyle=5 reads as true and goes back as 1.
struct Expected
{
    bool fastSendStyle;
    std::int32_t chatKey;
    std::int32_t chatShift;
    std::int32_t timeIndexShiftChatKey;
    bool shiftAfterSendMsg;
};

} // namespace

// What the section holds, what the settings read, and what Load writes back.
TEST_F(HotKeyConfigTest, ReadsTheSectionAndWritesItBack)
{
    struct Case
    {
        const char* section;
        Expected read;
        const char* storedFastSendStyle;
        const char* storedChatKey;
    };
    // FastSendStyle is on by default, so a word reads as true and just a 0 turns it off. The
    // numeric keys come through unchanged, as 17 and 77 in the last row show.
    const Case cases[] = {
        {"", {true, 0, 18, 78, false}, "1", "0"},
        {"FastSendStyle=5\n", {true, 0, 18, 78, false}, "1", "0"},
        {"FastSendStyle=0\n", {false, 0, 18, 78, false}, "0", "0"},
        {"FastSendStyle=word\n", {true, 0, 18, 78, false}, "1", "0"},
        // The chat key is never read: the shortcut is off after every start.
        {"ChatKey=65\n", {true, 0, 18, 78, false}, "1", "0"},
        {"ChatShift=17\nTimeIndexShiftChatKey=77\nShiftAfterSendMsg=1\n", {true, 0, 17, 77, true}, "1", "0"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // Replaces the whole file, so keys that the previous Load wrote back cannot leak into this
        // case.
        WriteFile(kFile, std::string("[HotKey]\n") + c.section);
        AppConfig::Load(kFile);
        const AppConfig::HotKeyConfig& hotKey = AppConfig::GetHotKeyConfig();
        EXPECT_EQ(hotKey.GetFastSendStyle(), c.read.fastSendStyle);
        EXPECT_EQ(hotKey.GetChatKey(), c.read.chatKey);
        EXPECT_EQ(hotKey.GetChatShift(), c.read.chatShift);
        EXPECT_EQ(hotKey.GetTimeIndexShiftChatKey(), c.read.timeIndexShiftChatKey);
        EXPECT_EQ(hotKey.GetShiftAfterSendMsg(), c.read.shiftAfterSendMsg);
        // No save comes before these checks, so the values must have been written by Load itself.
        // For ChatKey=65 that means the 65 in the file is replaced by 0.
        EXPECT_EQ(Value(kFile, "HotKey", "FastSendStyle"), c.storedFastSendStyle);
        EXPECT_EQ(Value(kFile, "HotKey", "ChatKey"), c.storedChatKey);
        // Keys the file lacked are added at the end of the section, in the order of writing.
        if (std::string(c.section).empty()) {
            EXPECT_EQ(SectionKeys(kFile, "HotKey"),
                      (std::vector<std::string>{"FastSendStyle", "ChatKey", "ChatShift", "TimeIndexShiftChatKey",
                                                "ShiftAfterSendMsg"}));
        }
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(HotKeyConfigTest, SettersReachTheFileOnSave)
{
    Start();
    // Gives the settings their file; SaveAll takes no path and stores to this one.
    AppConfig::Load(kFile);
    AppConfig::HotKeyConfig& hotKey = AppConfig::GetHotKeyConfig();
    hotKey.SetFastSendStyle(false);
    hotKey.SetChatKey(65);
    hotKey.SetChatShift(17);
    hotKey.SetTimeIndexShiftChatKey(80);
    hotKey.SetShiftAfterSendMsg(true);
    // Still the default that Load wrote, although memory already holds 17: a setter alone does not
    // touch the file.
    EXPECT_EQ(Value(kFile, "HotKey", "ChatShift"), "18");
    AppConfig::SaveAll();
    const std::pair<const char*, const char*> stored[] = {
        {"FastSendStyle", "0"},          {"ChatKey", "65"},          {"ChatShift", "17"},
        {"TimeIndexShiftChatKey", "80"}, {"ShiftAfterSendMsg", "1"},
    };
    for (const auto& [key, value] : stored)
        EXPECT_EQ(Value(kFile, "HotKey", key), value) << key;
}

// Lower-case letters are stored as upper-case ones; everything up to "`" stays as given.
TEST_F(HotKeyConfigTest, SetTimeIndexShiftChatKeyStoresUpperCaseLetters)
{
    Start();
    AppConfig::HotKeyConfig& hotKey = AppConfig::GetHotKeyConfig();
    // Lower-case codes run from 97 to 122 and lose 32, so 97 becomes 65 and 122 becomes 90. The 96
    // just below the range must stay, and so must 78, which is upper case already.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{110, 78}, {78, 78}, {97, 65}, {96, 96}, {122, 90}};
    for (const auto& [given, stored] : cases) {
        hotKey.SetTimeIndexShiftChatKey(given);
        EXPECT_EQ(hotKey.GetTimeIndexShiftChatKey(), stored) << given;
    }
}
