/*
 * Exercises AppLanguage, which looks up texts by number in one ini file per language, and
 * ShowMessageBox, which takes its title from it. The fixture writes language files into the test's
 * program folder, stores the configured index and then builds the object, which loads that
 * language. Two lookup paths are told apart by rewriting the file behind the object: GetString
 * keeps its answer until the next successful LoadLanguage, while ReadIniString goes to the file
 * each time. A language file that cannot be found shows up as a box in the recording port, so the
 * number of boxes is part of several checks.
 */
#include "app/applanguage.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "app/functions.h"
#include "platform/fakemessagebox.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "support/scopedenv.h"
#include "test_appconfig_fixture.h"

namespace {

namespace Language = Kelmaride::Language;
using Language::AppLanguage;

// The position is the language index, so the order must match the indexes AppLanguage uses: 0 is
// CHS and 1 is ENG.
const char* const kFileCodes[] = {"CHS", "ENG", "JPN", "CHS_TW"};

// The program-wide language pointer, cleared even when a test fails half-way.
struct ScopedTheAppLanguage
{
    // Does not own the object. Declare it after the owner of the language, so that the pointer is
    // cleared before the object it points to is destroyed.
    explicit ScopedTheAppLanguage(AppLanguage* language) { Language::TheAppLanguage = language; }
    ~ScopedTheAppLanguage() { Language::TheAppLanguage = nullptr; }
};

// Settings singletons in a program folder of its own, and a UI thread so that boxes reach the recording port.
class AppLanguageTest : public AppConfigTest
{
protected:
    // The members below are constructed before this body runs, so the UI thread and the recording
    // port are in place when Start is called.
    AppLanguageTest() { Start(); }

    void WriteLanguageFile(std::uint8_t index, const std::string& content) const
    {
        WriteFile(LanguageFile(index), content);
    }
    std::u16string LanguageFilePath(std::uint8_t index) const
    {
        return Platform::Utf8ToUtf16(PathOf(LanguageFile(index)));
    }
    // A language object made as at start-up, with the configured index.
    std::unique_ptr<AppLanguage> Make(std::int32_t configured) const
    {
        // The constructor of AppLanguage takes no argument and picks up the configured index, so
        // the setting has to be stored first.
        AppConfig::GetGeneralConfig().SetLanguage(configured);
        return std::make_unique<AppLanguage>();
    }

    static std::string LanguageFile(std::uint8_t index)
    {
        // An index of 4 or more has no code and gives plain Quorlex.ini, so 7 and 255 name the
        // same file.
        return std::string("Language/Quorlex") + (index < 4 ? kFileCodes[index] : "") + ".ini";
    }

    Platform::UiThread ui;
    // Answers each box with IDNO, which the message box test expects to get back.
    Platform::RecordingMessageBox boxes{Platform::IDNO};
};

TEST_F(AppLanguageTest, OnlySimplifiedChineseFallsBackToTheBuiltInText)
{
    struct State
    {
        const char* name;
        const char* content;
        bool present;
    };
    // An empty value is treated like an absent key, so the first two states expect the same
    // result.
    const State states[] = {
        {"key absent", "[String]\n50002=other\n", false},
        {"key empty", "[String]\n50001=\n", false},
        {"key present", "[String]\n50001=文件文本\n", true},
    };
    for (std::uint8_t index = 0; index < 4; ++index) {
        for (const State& state : states) {
            SCOPED_TRACE(std::string(kFileCodes[index]) + ", " + state.name);
            WriteLanguageFile(index, state.content);
            const auto language = Make(index);
            // Only index 0 falls back to the text passed in; the other three languages give an
            // empty string for a missing text.
            const std::u16string expected = state.present ? u"文件文本" : index == 0 ? u"内置文本" : u"";
            EXPECT_EQ(language->GetLanguage(), index);
            EXPECT_EQ(language->GetFileName(), LanguageFilePath(index));
            EXPECT_EQ(language->GetString(50001, u"内置文本"), expected);
            // The uncached path must follow the same fallback rule as GetString.
            EXPECT_EQ(language->ReadIniString(50001, u"String", u"内置文本"), expected);
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(AppLanguageTest, ReadIniStringReadsAnySectionUncached)
{
    // Number 7 exists in both sections with different texts, so a lookup that ignored the section
    // would be noticed.
    WriteLanguageFile(1, "[String]\n7=text\n[TLoginForm]\n7=Log in\n");
    const auto language = Make(1);
    EXPECT_EQ(language->ReadIniString(7, u"TLoginForm", u"登录"), u"Log in");
    // Rewritten without a LoadLanguage call: the next read must already see the new text.
    WriteLanguageFile(1, "[TLoginForm]\n7=Sign in\n");
    EXPECT_EQ(language->ReadIniString(7, u"TLoginForm", u"登录"), u"Sign in");
    EXPECT_EQ(language->ReadIniString(8, u"TLoginForm", u"登录"), u"");
}

TEST_F(AppLanguageTest, ALookupStaysCachedUntilTheNextLoad)
{
    WriteLanguageFile(0, "[String]\n50001=旧文本\n");
    const auto language = Make(0);
    EXPECT_EQ(language->GetString(50001, u"内置"), u"旧文本");

    // From here the cache and the file disagree, which shows where each answer comes from.
    WriteLanguageFile(0, "[String]\n50001=新文本\n");
    EXPECT_EQ(language->GetString(50001, u"内置"), u"旧文本");
    // A cached number is answered without regard to the built-in text passed with it.
    EXPECT_EQ(language->GetString(50001, u"另一个内置"), u"旧文本");
    EXPECT_EQ(language->ReadIniString(50001, u"String", u"内置"), u"新文本");

    // Loading the same index again is enough to drop the cache.
    language->LoadLanguage(0);
    EXPECT_EQ(language->GetString(50001, u"内置"), u"新文本");
}

TEST_F(AppLanguageTest, AnEmptyResultIsCachedToo)
{
    WriteLanguageFile(0, "[String]\n");
    WriteLanguageFile(1, "[String]\n");
    const auto language = Make(1);
    EXPECT_EQ(language->GetString(50001, u"内置"), u"");
    // The key now exists, but the empty answer has already been cached and stays until the load
    // below.
    WriteLanguageFile(1, "[String]\n50001=Notice\n");
    EXPECT_EQ(language->GetString(50001, u"内置"), u"");

    // The built-in text that filled the cache wins over a later one.
    language->LoadLanguage(0);
    EXPECT_EQ(language->GetString(50010, u"甲"), u"甲");
    EXPECT_EQ(language->GetString(50010, u"乙"), u"甲");

    // Number 50001 was cached as empty under this same language; the loads since then must have
    // dropped that entry.
    language->LoadLanguage(1);
    EXPECT_EQ(language->GetString(50001, u"内置"), u"Notice");
}

TEST_F(AppLanguageTest, AMissingFileShowsTheBoxAndChangesNothing)
{
    WriteLanguageFile(0, "[String]\n50001=简体\n50002=第二\n");
    const auto language = Make(0);
    EXPECT_EQ(language->GetString(50001, u"内置"), u"简体");
    // Text 50001 is cached by now and 50002 is not, so the lookups after the failed load can tell
    // a kept cache from a cleared one.
    WriteLanguageFile(0, "[String]\n50001=改过\n50002=第二\n");

    // The file for index 1 was never written, so this load fails.
    language->LoadLanguage(1);

    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Language File NotFond！");
    EXPECT_EQ(shown[0].title, u"QuorlexNotify");
    EXPECT_EQ(shown[0].type, Platform::MB_TOPMOST);
    EXPECT_EQ(shown[0].owner, 0u);
    EXPECT_EQ(language->GetLanguage(), Language::LANG_CHS);
    EXPECT_EQ(language->GetFileName(), LanguageFilePath(0));
    // Still the cached text and not the rewritten one: a failed load must not clear the cache.
    EXPECT_EQ(language->GetString(50001, u"内置"), u"简体");
    // Not looked up before, so this has to come from the old file, which is therefore still the
    // one in use.
    EXPECT_EQ(language->GetString(50002, u"内置"), u"第二");
    // The built-in text is returned, so the rules of index 0 still apply too.
    EXPECT_EQ(language->GetString(50003, u"内置"), u"内置");
}

TEST_F(AppLanguageTest, WithoutAnyFileAtStartTheBuiltInTextsServe)
{
    // Index 2 is configured but has no file. The object is still built, with one box shown, index
    // 0 and an empty file name.
    const auto language = Make(2);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"Language File NotFond！");
    EXPECT_EQ(language->GetLanguage(), Language::LANG_CHS);
    EXPECT_EQ(language->GetFileName(), u"");
    EXPECT_EQ(language->GetString(50001, u"内置"), u"内置");
}

TEST_F(AppLanguageTest, AnIndexWithoutALanguageLoadsQuorlexIniAndKeepsTheIndex)
{
    WriteLanguageFile(1, "[String]\n50001=English\n");
    WriteLanguageFile(7, "[String]\n50001=Generic\n");
    const auto language = Make(1);
    EXPECT_EQ(language->GetString(50001, u"内置"), u"English");

    // Index 7 leads to Quorlex.ini. The file changes, but the language stays at 1, and so do its
    // rules for missing texts.
    language->LoadLanguage(7);
    EXPECT_EQ(language->GetLanguage(), Language::LANG_ENG);
    EXPECT_EQ(language->GetFileName(), LanguageFilePath(7));
    EXPECT_EQ(language->GetString(50001, u"内置"), u"Generic");
    EXPECT_EQ(language->GetString(50002, u"内置"), u""); // still English rules

    std::filesystem::remove(PathOf(LanguageFile(7)));
    // Index 255 leads to the same Quorlex.ini that has just been removed, so the load fails, shows
    // the first box of this test and keeps the old file name.
    language->LoadLanguage(255);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(language->GetFileName(), LanguageFilePath(7));
}

TEST_F(AppLanguageTest, ALongValueIsCutTo1000CharactersWithoutSplittingAPair)
{
    struct Case
    {
        const char* name;
        std::u16string stored;
        std::u16string expected;
    };
    // One character outside the basic plane, which takes two UTF-16 units. After 999 units the cut
    // at 1000 would fall between them, so the pair is dropped whole and 999 remain; after 998
    // units it fits exactly and only "bc" is lost.
    const std::u16string pair = u"\U00020000";
    const Case cases[] = {
        {"1500 ASCII", std::u16string(1500, u'x'), std::u16string(1000, u'x')},
        {"1500 Chinese", std::u16string(1500, u'字'), std::u16string(1000, u'字')},
        {"exactly 1000", std::u16string(1000, u'y'), std::u16string(1000, u'y')},
        {"pair across the cut", std::u16string(999, u'a') + pair + u"bc", std::u16string(999, u'a')},
        {"pair before the cut", std::u16string(998, u'a') + pair + u"bc", std::u16string(998, u'a') + pair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLanguageFile(1, "[String]\n50001=" + Platform::Utf16ToUtf8(c.stored) + "\n");
        const auto language = Make(1);
        EXPECT_EQ(language->GetString(50001, u""), c.expected);
    }
}

TEST_F(AppLanguageTest, AMissingTextIsTracedOnlyWhenTracingIsOn)
{
    WriteLanguageFile(1, "[String]\n");
    const auto language = Make(1);
    {
        // Lives in a block of its own so that it is undone before the second ScopedEnv for the
        // same variable is made.
        const ScopedEnv trace("QUORLEX_DEBUG_TRACE", "1");
        testing::internal::CaptureStderr();
        // The result is empty under English rules, yet the trace line still names the built-in
        // text that was passed in.
        EXPECT_EQ(language->ReadIniString(50123, u"String", u"内置文本"), u"");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "没有查找到相关资源,相关信息: CurLange = 1;Tag = 50123;defaultStr = 内置文本\n");
    }
    const ScopedEnv trace("QUORLEX_DEBUG_TRACE", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(language->ReadIniString(50123, u"String", u"内置文本"), u"");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AppLanguageTest, FontNameAndCharsetByLanguageAndSystemLocale)
{
    struct Case
    {
        std::uint8_t index;
        const char* locale;
        std::u16string font;
        std::uint8_t charset;
    };
    // Index 0 lets the locale decide both font and charset. Index 3 keeps its font and lets the
    // locale choose between 134 and 136, and index 1 stays at Tahoma and 1 even under a Chinese
    // locale.
    const Case cases[] = {
        {0, "zh_CN.UTF-8", u"宋体", 134},     {0, "en_US.UTF-8", u"Tahoma", 1},
        {1, "zh_CN.UTF-8", u"Tahoma", 1},     {2, "zh_CN.UTF-8", u"MS Gothic", 1},
        {2, "ja_JP.UTF-8", u"MS Gothic", 1},  {3, "zh_CN.UTF-8", u"PMingLiU", 134},
        {3, "zh_TW.UTF-8", u"PMingLiU", 136}, {3, "en_US.UTF-8", u"PMingLiU", 136},
    };
    for (std::uint8_t index = 0; index < 3; ++index)
        WriteLanguageFile(index, "[String]\n");
    // For index 3 the font name is text 40000 of the language file.
    WriteLanguageFile(3, "[String]\n40000=PMingLiU\n");
    // Both variables take precedence over LANG in the POSIX locale rules, so they must be out of
    // the way for LANG to decide.
    const ScopedEnv lcAll("LC_ALL", nullptr);
    const ScopedEnv lcMessages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kFileCodes[c.index]) + ", " + c.locale);
        const ScopedEnv lang("LANG", c.locale);
        const auto language = Make(c.index);
        EXPECT_EQ(language->GetFontName(), c.font);
        EXPECT_EQ(language->GetCharset(), c.charset);
    }

    // Traditional Chinese has no built-in texts: a file without 40000 names no font.
    WriteLanguageFile(3, "[String]\n");
    EXPECT_EQ(Make(3)->GetFontName(), u"");
}

TEST_F(AppLanguageTest, GetStringFormatCompletesPlaceholdersInArgumentOrder)
{
    // The number in a placeholder selects the argument, wherever the placeholder stands.
    EXPECT_EQ(AppLanguage::GetStringFormat(u"(3)(2)(1)(0)", u"a", u"b", u"c", u"d"), u"dcba");
    // A placeholder without an argument stays in the text.
    EXPECT_EQ(AppLanguage::GetStringFormat(u"(0)(1)", u"a"), u"a(1)");
    // A value is taken as it stands, an empty one too.
    EXPECT_EQ(AppLanguage::GetStringFormat(u"(0)拒绝(1)", u"Bo(1)", u"Ann"), u"Bo(1)拒绝Ann");
    // An empty string is a value and removes its placeholder, whereas {} in the next case means no
    // value: "(0) (1)" first becomes "(0) 12:00" and only then "n(1) 12:00".
    EXPECT_EQ(AppLanguage::GetStringFormat(u"关闭客服(0)吗？", u""), u"关闭客服吗？");
    // Filled in two steps, the placeholder left absent in the first stays for the second.
    EXPECT_EQ(AppLanguage::GetStringFormat(AppLanguage::GetStringFormat(u"(0) (1)", {}, u"12:00"), u"n(1)"),
              u"n(1) 12:00");
}

// Six threads make 300 lookups each during 30 reloads of an unchanged file, so one right answer
// exists per number at any moment, whether it comes from the cache or from the file.
TEST_F(AppLanguageTest, ThreadsLookUpWhileTheLanguageIsReloaded)
{
    constexpr std::int32_t kFirstId = 50001;
    constexpr std::int32_t kIds = 100;
    constexpr int kThreads = 6;
    constexpr int kReloads = 30;
    std::string content = "[String]\n";
    for (std::int32_t id = kFirstId; id < kFirstId + kIds; ++id)
        content += std::to_string(id) + "=文本" + std::to_string(id) + "\n";
    WriteLanguageFile(0, content);
    const auto language = Make(0);

    // Atomic because all threads may count at once; the expectation itself is checked on the main
    // thread.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round)
                for (std::int32_t id = kFirstId; id < kFirstId + kIds; ++id)
                    if (language->GetString(id, u"") != u"文本" + Platform::Utf8ToUtf16(std::to_string(id)))
                        ++wrong;
        });
    }
    // Each reload empties the cache under the running lookups and sends them back to the file.
    for (int i = 0; i < kReloads; ++i) {
        language->LoadLanguage(0);
        EXPECT_EQ(language->GetFileName(), LanguageFilePath(0));
    }
    // The threads use language and wrong by reference, so they must end before the count is read
    // and before those locals go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

// The shipped file must not replace a built-in text by a different one.
TEST_F(AppLanguageTest, TheShippedSimplifiedChineseFileHoldsTheBuiltInTexts)
{
    const std::filesystem::path shipped =
        std::filesystem::path(QUORLEX_SOURCE_ROOT) / "resources/Language/QuorlexCHS.ini";
    // Opened in binary so that the bytes reach the test's program folder unchanged.
    std::ifstream in(shipped, std::ios::binary);
    ASSERT_TRUE(in) << shipped;
    std::ostringstream content;
    content << in.rdbuf();
    WriteLanguageFile(0, content.str());
    const auto language = Make(0);

    struct Case
    {
        std::int32_t id;
        std::u16string text;
    };
    const Case cases[] = {
        {40000, u"新細明體"},
        {50001, u"Quorlex通知"},
        {50174, u"Quorlex在线客服已经运行！"},
        {50175, u"Quorlex网站在线客服系统"},
        {50305, u"更换语言出错，信息:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // No built-in text is offered, so the expected text can only come from the shipped file.
        EXPECT_EQ(language->ReadIniString(c.id, u"String", u""), c.text);
    }
}

using ShowMessageBoxTest = AppLanguageTest;

TEST_F(ShowMessageBoxTest, TheTitleIsText50001WhateverTheCaption)
{
    struct Case
    {
        const char* name;
        const char* englishFile; // nullptr: no language object
        std::u16string title;
    };
    // The caption passed is the same in all cases. It becomes the title only without a language
    // object; the English file without 50001 gives an empty title, because English does not fall
    // back.
    const Case cases[] = {
        {"English text 50001", "[String]\n50001=Quorlex Notice\n", u"Quorlex Notice"},
        {"English file without it", "[String]\n", u""},
        {"no language object", nullptr, u"Quorlex通知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AppLanguage> language;
        if (c.englishFile) {
            WriteLanguageFile(1, c.englishFile);
            language = Make(1);
        }
        // Declared after language, so the global pointer is cleared before the object is destroyed
        // at the end of the round. In the last case it holds nullptr.
        const ScopedTheAppLanguage current(language.get());
        // The port keeps the boxes of earlier rounds, so each round compares with the count it
        // started from.
        const std::size_t before = boxes.Shown().size();

        EXPECT_EQ(Kelmaride::Quorlex::ShowMessageBox(u"正文", u"Quorlex通知", Platform::MB_YESNO, 42), Platform::IDNO);

        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().text, u"正文");
        EXPECT_EQ(shown.back().title, c.title);
        EXPECT_EQ(shown.back().type, Platform::MB_YESNO);
        EXPECT_EQ(shown.back().owner, 42u);
    }
}

} // namespace
