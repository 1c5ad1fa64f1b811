/*
 * Tests the automatic replies and the two files that can hold them. An AutoResponseConfigurator
 * reads its file when constructed and writes it when destroyed; before a login that is the
 * fallback file. The shared object switches to the operator file only through
 * ReloadAutoResponseConfigurator, called after Load, and neither Load nor SaveAll stores it. Line
 * breaks in the texts are folded into a mark on saving and unfolded on reading.
 */
#include "app/autoresponseconfigurator.h"

#include <string>

#include <gtest/gtest.h>

#include "test_appconfig_fixture.h"

using AutoResponseTest = AppConfigTest;
using Kelmaride::Quorlex::AutoResponseConfigurator;

namespace {

constexpr char kFallback[] = "data/chat/chatt1";
constexpr char kFile[] = "op@corp@Config.ini";
const std::string kBuiltInWelcome = "您好！Quorlex在线实时沟通系统客户体验中心，欢迎您的访问！很高兴为您服务，"
                                    "请问您需要了解Quorlex哪方面的问题呢？ ";
const std::string kBuiltInMessage = "我暂时繁忙，请稍等，谢谢！";

} // namespace

// The texts' defaults come from the language file; the built-in ones only when that file does not exist.
TEST_F(AutoResponseTest, DefaultsWithAndWithoutALanguageFile)
{
    struct Case
    {
        const char* name;
        const char* languageFile; // nullptr: none
        std::string welcome;
        std::string message;
    };
    // The mark for a line break works in the language file too: "Hello\^rthere" arrives as two
    // lines.
    const Case cases[] = {
        {"no language file", nullptr, kBuiltInWelcome, kBuiltInMessage},
        {"file without the texts", "[AutoResponseForm]\n1=x\n", "", ""},
        {"file with the texts", "[AutoResponseForm]\n64007=Hello\\^rthere\n64012=Busy\n", "Hello\r\nthere", "Busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each object writes its fallback file when destroyed.
        std::filesystem::remove(PathOf(kFallback));
        // A text saved in the fallback file would win over the default, and an old language file
        // would supply the wrong one, so both go before each case.
        std::filesystem::remove(PathOf("Language/QuorlexCHS.ini"));
        if (c.languageFile)
            WriteFile("Language/QuorlexCHS.ini", c.languageFile);
        // Destroyed at the end of each pass, so its write to the fallback file is over before the
        // next pass removes that file.
        const AutoResponseConfigurator settings;
        EXPECT_FALSE(settings.autoPick);
        EXPECT_EQ(settings.autoPickTimeout, 30);
        EXPECT_FALSE(settings.autoWelcome);
        EXPECT_EQ(settings.welcome, c.welcome);
        EXPECT_FALSE(settings.autoMessage);
        EXPECT_EQ(settings.autoMessageTimeout, 60);
        EXPECT_EQ(settings.message, c.message);
    }
}

// Before a login the settings live in the fallback file; Load leaves them there, the reload moves them.
TEST_F(AutoResponseTest, TheReloadMovesTheSettingsToTheOperatorFile)
{
    // The timeouts differ, 10 here and 45 in the operator file, so the value read tells which file
    // it came from.
    WriteFile(kFallback, "[AutoResponse]\nAutoPick=1\nAutoPickTimeout=10\n");
    WriteFile(kFile, "[AutoResponse]\nAutoPickTimeout=45\nMessage=later\n");
    Start();
    AutoResponseConfigurator& settings = AppConfig::GetAutoResponseConfigurator();
    EXPECT_EQ(settings.FileName(), PathOf(kFallback));
    EXPECT_TRUE(settings.autoPick);
    EXPECT_EQ(settings.autoPickTimeout, 10);

    AppConfig::Load(kFile);
    EXPECT_EQ(settings.autoPickTimeout, 10);
    EXPECT_EQ(Value(kFile, "AutoResponse", "AutoPick"), std::nullopt);

    // The reload refills the existing object, so references taken earlier, like settings, stay
    // valid.
    EXPECT_EQ(&AppConfig::ReloadAutoResponseConfigurator(), &settings);
    EXPECT_EQ(settings.FileName(), PathOf(kFile));
    // The operator file has no AutoPick, so the default applies; the value true from the fallback
    // file must not linger.
    EXPECT_FALSE(settings.autoPick);
    EXPECT_EQ(settings.autoPickTimeout, 45);
    EXPECT_EQ(settings.message, "later");
    // The file read was completed with the defaults at once.
    EXPECT_EQ(Value(kFile, "AutoResponse", "AutoMessageTimeout"), "60");

    // Only the end of the holder stores this change: SaveAll leaves the "0" that the reload wrote,
    // and Stop turns it into "1".
    settings.autoWelcome = true;
    AppConfig::SaveAll();
    EXPECT_EQ(Value(kFile, "AutoResponse", "AutoWelcome"), "0");
    Stop();
    EXPECT_EQ(Value(kFile, "AutoResponse", "AutoWelcome"), "1");
    EXPECT_EQ(Value(kFallback, "AutoResponse", "AutoPickTimeout"), "10");
    EXPECT_TRUE(failures.empty());
}

// Without a login the end of the process writes the fallback file, creating its folder.
TEST_F(AutoResponseTest, WithoutALoginTheFallbackFileIsWritten)
{
    Start();
    AppConfig::GetAutoResponseConfigurator().autoMessage = true;
    AppConfig::GetAutoResponseConfigurator().autoMessageTimeout = 90;
    Stop();
    EXPECT_EQ(Value(kFallback, "AutoResponse", "AutoMessage"), "1");
    EXPECT_EQ(Value(kFallback, "AutoResponse", "AutoMessageTimeout"), "90");
    EXPECT_EQ(SectionKeys(kFallback, "AutoResponse"),
              (std::vector<std::string>{"AutoPick", "AutoPickTimeout", "AutoWelcome", "Welcome", "AutoMessage",
                                        "AutoMessageTimeout", "Message"}));
    EXPECT_TRUE(failures.empty());
}

// Each line break is stored as "\^r"; a "\^r" the operator typed comes back as a line break.
TEST_F(AutoResponseTest, LineBreaksAreStoredOnOneLine)
{
    struct Case
    {
        std::string text;
        std::string stored;
        // Save also brings the fields in memory into the form a later read would give, so a typed
        // mark turns into a break at once.
        std::string afterSave;
    };
    // CR LF counts as one break, and so does a lone LF or CR: "\r\n\r\n" gives two marks, not
    // four.
    const Case cases[] = {
        {"one\r\ntwo", "one\\^rtwo", "one\r\ntwo"},
        {"a\\^rb", "a\\^rb", "a\r\nb"},
        {"lf\nonly\rcr", "lf\\^ronly\\^rcr", "lf\r\nonly\r\ncr"},
        {"\r\n\r\n", "\\^r\\^r", "\r\n\r\n"},
        {"plain", "plain", "plain"},
    };
    Start();
    AutoResponseConfigurator& settings = AppConfig::GetAutoResponseConfigurator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.welcome = c.text;
        settings.message = c.text;
        settings.Save();
        EXPECT_EQ(Value(kFallback, "AutoResponse", "Welcome"), c.stored);
        EXPECT_EQ(Value(kFallback, "AutoResponse", "Message"), c.stored);
        EXPECT_EQ(settings.welcome, c.afterSave);
        EXPECT_EQ(settings.message, c.afterSave);
        // A second object reads what was just saved. Its own write at the end of the pass stores
        // equal values and disturbs nothing.
        const AutoResponseConfigurator reread;
        EXPECT_EQ(reread.welcome, c.afterSave);
        EXPECT_EQ(reread.message, c.afterSave);
    }
}
