/*
 * Checks a system-wide hot key whose ID and virtual key are derived from two texts in the [HotKey]
 * section. Building a HotKeyConfig2 reads the texts and registers the key, SetHotKey swaps the
 * registration, and the destructor takes the key back and saves the texts. A RecordingHotKey
 * receives the calls that would go to the system and keeps lists of them for comparison. Load has
 * to name the settings file before a hot key is built.
 */
#include "app/hotkeyconfig2.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/quorlexbuilder.h"
#include "platform/commandline.h"
#include "platform/exception.h"
#include "platform/fakehotkey.h"
#include "test_appconfig_fixture.h"

using Kelmaride::Quorlex::HotKeyConfig2;
using Platform::RecordingHotKey;

namespace {

constexpr char kFile[] = "op@corp@Config.ini";
// An arbitrary handle that is just looked for again in the recorded calls.
constexpr Platform::HWND kOwner = 42;
// Expected whether the stored modifier is CTRL, ALT or empty: that text changes the ID, not the
// keys to press.
constexpr unsigned kCtrlAlt = Platform::MOD_ALT | Platform::MOD_CONTROL;

} // namespace

// Names the settings file before a test body runs. The recorder is a member, so it exists before
// the constructor body and outlives the hot keys that the tests hold as locals.
class HotKeyConfig2Test : public AppConfigTest
{
protected:
    HotKeyConfig2Test()
    {
        Start();
        AppConfig::Load(kFile);
    }

    RecordingHotKey hotKeys;
};

// The stored texts give the ID and the key; the keys are always Ctrl+Alt, and the texts go back upper-cased.
TEST_F(HotKeyConfig2Test, RegistersWhatTheSectionHolds)
{
    struct Case
    {
        const char* section;
        std::int32_t id;
        unsigned virtualKey;
        const char* savedModifier;
        const char* savedKey;
    };
    // The ID is the code of the key text's first letter in upper case, plus 1000 for CTRL or 2000
    // for ALT or an empty modifier. L is 76 and gives 1076; 7 is 55 and gives 2055; "Quit" counts
    // as Q, 81, and gives 1081. Missing texts stand for CTRL and L.
    const Case cases[] = {
        {"", 1076, 'L', "CTRL", "L"},
        {"maxwindowshift=ctrl\nmaxwindowkey=m\n", 1077, 'M', "CTRL", "M"},
        {"maxwindowshift=ALT\nmaxwindowkey=M\n", 2077, 'M', "ALT", "M"},
        {"maxwindowshift=\nmaxwindowkey=7\n", 2055, '7', "", "7"},
        {"maxwindowkey=Quit\n", 1081, 'Q', "CTRL", "QUIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // There is no Load after this, so the constructor has to read the file anew.
        WriteFile(kFile, std::string("[HotKey]\n") + c.section);
        // The recorder serves the whole table and its list keeps growing, hence the count relative
        // to this one.
        const std::size_t before = hotKeys.Registrations().size();
        {
            const HotKeyConfig2 hotKey(kOwner, "maxwindow");
            EXPECT_EQ(hotKey.GetId(), c.id);
            EXPECT_EQ(hotKey.GetKey(), c.savedKey);
            ASSERT_EQ(hotKeys.Registrations().size(), before + 1);
            EXPECT_EQ(hotKeys.Registrations().back(),
                      (RecordingHotKey::Registration{kOwner, c.id, kCtrlAlt, c.virtualKey}));
        }
        EXPECT_EQ(Value(kFile, "HotKey", "maxwindowshift"), c.savedModifier);
        EXPECT_EQ(Value(kFile, "HotKey", "maxwindowkey"), c.savedKey);
        EXPECT_TRUE(hotKeys.Active().empty());
    }
}

// The options dialog passes an empty modifier and the chosen letter: the texts are kept as given.
TEST_F(HotKeyConfig2Test, SetHotKeyReregistersAndKeepsTheTextsAsGiven)
{
    {
        HotKeyConfig2 hotKey(kOwner, "maxwindow");
        hotKey.SetHotKey("", "m");
        // The ID uses the upper-case letter, 2000 + 77, while the text stays "m".
        EXPECT_EQ(hotKey.GetId(), 2077);
        EXPECT_EQ(hotKey.GetKey(), "m");
        EXPECT_EQ(hotKey.GetModifier(), "");
        // The old key goes back under its old ID, so SetHotKey needs 1076 before 2077 replaces it.
        EXPECT_EQ(hotKeys.Unregistrations(), (std::vector<RecordingHotKey::Unregistration>{{kOwner, 1076}}));
        EXPECT_EQ(hotKeys.Active(), (std::vector<RecordingHotKey::Registration>{{kOwner, 2077, kCtrlAlt, 'M'}}));
        // Nothing reaches the file before a save.
        EXPECT_EQ(Value(kFile, "HotKey", "maxwindowkey"), std::nullopt);
        hotKey.Save();
        EXPECT_EQ(Value(kFile, "HotKey", "maxwindowshift"), "");
        EXPECT_EQ(Value(kFile, "HotKey", "maxwindowkey"), "m");
    }
    EXPECT_EQ(hotKeys.Unregistrations(),
              (std::vector<RecordingHotKey::Unregistration>{{kOwner, 1076}, {kOwner, 2077}}));
    EXPECT_TRUE(hotKeys.Active().empty());
}

TEST_F(HotKeyConfig2Test, AnEmptyKeyRegistersNothing)
{
    // An empty key is not a missing one: it does not fall back to L, and an ID of 0 says that
    // nothing is registered.
    WriteFile(kFile, "[HotKey]\nmaxwindowkey=\n");
    {
        HotKeyConfig2 hotKey(kOwner, "maxwindow");
        EXPECT_EQ(hotKey.GetId(), 0);
        EXPECT_TRUE(hotKeys.Registrations().empty());
        hotKey.SetHotKey("CTRL", "K");
        EXPECT_EQ(hotKey.GetId(), 1075);
        hotKey.SetHotKey("CTRL", "");
        EXPECT_EQ(hotKey.GetId(), 0);
        // Still the one registration of K: the empty key took K back and added none.
        EXPECT_EQ(hotKeys.Registrations().size(), 1u);
        EXPECT_TRUE(hotKeys.Active().empty());
    }
    // Only the one key that was registered was taken back.
    EXPECT_EQ(hotKeys.Unregistrations(), (std::vector<RecordingHotKey::Unregistration>{{kOwner, 1075}}));
    EXPECT_EQ(Value(kFile, "HotKey", "maxwindowkey"), "");
}

// A key another program holds is not reported: the hot key keeps its ID and texts.
TEST_F(HotKeyConfig2Test, ARefusedRegistrationChangesNothing)
{
    // The recorder built last receives the calls, so hotKeys stays empty. It is declared before
    // the hot key because the destructor still needs it.
    RecordingHotKey refusing(false);
    const HotKeyConfig2 hotKey(kOwner, "maxwindow");
    EXPECT_EQ(hotKey.GetId(), 1076);
    EXPECT_EQ(refusing.Registrations().size(), 1u);
    EXPECT_TRUE(hotKeys.Registrations().empty());
}

// Save reaches its caller; the destructor logs the failure and still takes the key back.
TEST_F(HotKeyConfig2Test, AFailedSaveThrowsButTheDestructorLogsIt)
{
    WriteFile("Config.ini", "[Log]\nWriteLowest=0\n");
    Platform::SetCommandLine({"quorlex", "-debug"});
    std::optional<Kelmaride::Quorlex::QuorlexBuilder> log(std::in_place);
    // The folder "missing" does not exist, so saving to this path fails.
    AppConfig::Load("missing\\op@corp@Config.ini");
    failures.clear();
    {
        // Held by pointer so that destruction is a statement the test can wrap. An exception
        // leaving a destructor would normally end the program.
        auto hotKey = std::make_unique<HotKeyConfig2>(kOwner, "maxwindow");
        EXPECT_THROW(hotKey->Save(), Platform::Exception);
        EXPECT_NO_THROW(hotKey.reset());
    }
    EXPECT_TRUE(hotKeys.Active().empty());
    // The log is closed before its file is read. The command line is cleared by hand because the
    // fixture does not reset it, and "-debug" would stay for later tests.
    log.reset();
    Platform::SetCommandLine({});
    std::ifstream in(PathOf("log.log"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("error  HotKeyConfig2::~HotKeyConfig2   "), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("op@corp@Config.ini"), std::string::npos) << text.str();
}
