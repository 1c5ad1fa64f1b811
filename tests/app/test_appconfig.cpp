/*
 * Exercises the settings store against real ini files: a Config.ini shared by everybody plus one
 * file per operator, whose path is given to Load. A test prepares files or folders, calls Start,
 * then Load, and compares the getters with what Value reads back from disk. Load also writes,
 * completing the files with defaults, so a missing folder makes it fail. Stop ends the life of the
 * settings and saves them once more. Failures arrive either in the fixture's failures list or, for
 * a load on a worker while the user-interface thread is marked, as a thrown SettingsFileError.
 */
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/thread.h"
#include "test_appconfig_fixture.h"

namespace {

constexpr char kOperatorFile[] = "data/chat/Config.ini";

// Key names of a section in file order.
std::vector<std::string> KeysOf(const std::string& path, const std::string& section)
{
    // A file that cannot be opened yields no lines, so the result is empty, just as for a missing
    // section.
    std::ifstream in(path);
    std::vector<std::string> keys;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        // Every header line decides anew, so the next section ends the current one: while looking
        // for "General", the line "[Login]" sets inSection back to false.
        if (line.starts_with("["))
            inSection = line == "[" + section + "]";
        else if (inSection && line.find('=') != std::string::npos)
            keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

} // namespace

TEST_F(AppConfigTest, FirstStartCreatesTheFilesWithTheDefaults)
{
    // Load creates files but not this folder; without it the writes to the operator file fail, as
    // the next test shows.
    MakeFolder("data/chat");
    Start();
    EXPECT_EQ(AppConfig::GetSettingsPath(), "");
    AppConfig::Load("data\\chat\\Config.ini");
    EXPECT_EQ(AppConfig::GetSettingsPath(), "data\\chat\\Config.ini");
    EXPECT_TRUE(failures.empty());

    struct Case
    {
        const char* file;
        const char* section;
        const char* key;
        // nullopt demands that the key is absent, which differs from a key stored with an empty
        // value.
        std::optional<std::string> value;
    };
    // The nullopt rows pin how "General" is split over the two files: IsAutoStatus belongs to the
    // operator file only, MaxSendMsgLength to Config.ini only.
    const Case cases[] = {
        {"Config.ini", "Server", "QuorlexUrlsCount", "1"},
        {"Config.ini", "Server", "QuorlexUrls.0", kDefaultServerUrl},
        {"Config.ini", "Server", "CurQuorlexUrlIndex", "0"},
        {"Config.ini", "Server", "isHttps", "0"},
        {"Config.ini", "Server", "CenterQuorlexUrl", std::nullopt},
        {"Config.ini", "General", "MaxSendMsgLength", "1024"},
        {"Config.ini", "General", "OperatorSessionTime", "300"},
        {"Config.ini", "General", "LogFile", "Data\\Log\\Quorlex.log"},
        {"Config.ini", "General", "IsAutoRun", "1"},
        {"Config.ini", "General", "IsMulti", "0"},
        {"Config.ini", "General", "LoginSkin", "0"},
        {"Config.ini", "General", "Language", "0"},
        {"Config.ini", "General", "IsAutoStatus", std::nullopt},
        {"Config.ini", "Login", "CorpIDsCount", "0"},
        {"Config.ini", "Login", "CurCorpIDIndex", "0"},
        {"Config.ini", "Login", "OpIDsCount", "0"},
        {"Config.ini", "Login", "CurOpIDIndex", "0"},
        {kOperatorFile, "General", "IsAutoStatus", "0"},
        {kOperatorFile, "General", "AutoStatusTime", "5"},
        {kOperatorFile, "General", "updateid", "-1"},
        {kOperatorFile, "General", "MaxSendMsgLength", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.file, c.section, c.key), c.value) << c.file << " [" << c.section << "] " << c.key;
    // ProductVersion appears only here, by its place in the order; its value is not compared.
    EXPECT_EQ(KeysOf(PathOf("Config.ini"), "General"),
              (std::vector<std::string>{"MaxSendMsgLength", "OperatorSessionTime", "LogFile", "IsAutoRun",
                                        "ProductVersion", "IsMulti", "LoginSkin", "Language"}));
}

// The folder of the per-operator file is missing: reading gives defaults, the first write into it
// fails and the keys after it are not written.
TEST_F(AppConfigTest, LoadReportsTheSystemTextWhenTheOperatorFileCannotBeWritten)
{
    Start();
    AppConfig::Load("data\\chat\\Config.ini");

    // The same write is made directly to learn the system's wording, so the expected reports need
    // no fixed error text.
    std::string systemText;
    try {
        Platform::IniFile(Platform::ResolvePath("data\\chat\\Config.ini")).WriteString("General", "IsAutoStatus", "0");
    } catch (const Platform::EIniFileException& e) {
        systemText = e.Message();
    }
    // An empty text would mean that the write succeeded, and the comparison below would then
    // expect reports made of the prefix alone.
    ASSERT_FALSE(systemText.empty());
    // One report from each class with keys in that file: general, hot key, view, filter, pop-up, sound,
    // alert and evaluation settings (the handler returns here, so each writer gets its turn).
    constexpr std::size_t kOperatorFileWriters = 8;
    ASSERT_EQ(failures, std::vector<std::string>(kOperatorFileWriters, kFailureText + systemText));
    // The failing write falls between these two keys: OperatorSessionTime had already reached
    // Config.ini, LogFile was still to come. The server and login keys do not depend on the
    // operator file and are written.
    EXPECT_EQ(Value("Config.ini", "General", "OperatorSessionTime"), "300");
    EXPECT_EQ(Value("Config.ini", "General", "LogFile"), std::nullopt);
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrlsCount"), "1");
    EXPECT_EQ(Value("Config.ini", "Login", "CorpIDsCount"), "0");
}

TEST_F(AppConfigTest, LoadReplacesValuesThatWereNotSaved)
{
    WriteFile("Config.ini", "[Server]\nisHttps=0\n[Login]\nCorpIDsCount=1\nCorpIDs.0=c0\n");
    WriteFile("op@corp@Config.ini", "[General]\nAutoStatusTime=12\n");
    Start();
    // These three values exist in memory only, because nothing saves them before the Load below
    // reads the files: 40 minutes must give way to the stored 12.
    AppConfig::GetServerConfig().SetIsHttps(true);
    AppConfig::GetGeneralConfig().SetAutoStatusTime(40);
    AppConfig::GetLoginConfig().SetCorpIDs({"x"});

    AppConfig::Load("op@corp@Config.ini");
    EXPECT_FALSE(AppConfig::GetServerConfig().GetIsHttps());
    EXPECT_EQ(AppConfig::GetGeneralConfig().GetAutoStatusTime(), 12);
    EXPECT_EQ(AppConfig::GetLoginConfig().GetCorpIDs(), std::vector<std::string>{"c0"});
}

TEST_F(AppConfigTest, SaveAllAndTheEndOfTheHolderWriteToTheCurrentPath)
{
    MakeFolder("data/chat");
    Start();
    AppConfig::Load("data\\chat\\Config.ini");
    AppConfig::GetGeneralConfig().SetAutoStatusTime(20);
    AppConfig::GetServerConfig().SetCurrentUrl("http://saved/quorlex");
    AppConfig::GetLoginConfig().SetCurCorpID("c9");
    AppConfig::SaveAll();
    // The list of ids was empty, so the current id "c9" is stored as entry 0, while the new
    // address takes the place of the default one.
    EXPECT_EQ(Value(kOperatorFile, "General", "AutoStatusTime"), "20");
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrls.0"), "http://saved/quorlex");
    EXPECT_EQ(Value("Config.ini", "Login", "CorpIDs.0"), "c9");

    // From here on a different operator file is current. The value 25 is never saved explicitly;
    // Stop has to write it there and leave the 20 in the earlier file alone.
    AppConfig::Load("op@corp@Config.ini");
    AppConfig::GetGeneralConfig().SetAutoStatusTime(25);
    Stop();
    EXPECT_EQ(Value("op@corp@Config.ini", "General", "AutoStatusTime"), "25");
    EXPECT_EQ(Value(kOperatorFile, "General", "AutoStatusTime"), "20");
    EXPECT_EQ(AppConfig::GetSettingsPath(), "");
    EXPECT_TRUE(failures.empty());
}

TEST_F(AppConfigTest, DefaultFailureHandlerPrintsTheMessageAndExits)
{
    // This style runs the test program afresh for the child process instead of going on after a
    // bare fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start();
    // An empty handler brings back the default one, which ends the process; the load therefore
    // runs in the child process of EXPECT_EXIT.
    AppConfig::SetFailureHandler({});
    // The per-operator folder does not exist: the first write fails.
    EXPECT_EXIT(AppConfig::Load("data\\chat\\Config.ini"), ::testing::ExitedWithCode(EXIT_FAILURE),
                "可能文件操作失败，信息如下：\nUnable to write to .*: No such file or directory");
}

TEST_F(AppConfigTest, GetLanguageTextReadsTheFileOfTheStoredLanguage)
{
    struct Case
    {
        const char* name;
        const char* language;
        const char* languageFile;
        std::string expected;
    };
    // A number without a language of its own, here 7, selects the file without a suffix, while a
    // missing number selects the same file as Simplified Chinese.
    const Case cases[] = {
        {"file missing", "1", nullptr, "默认"},
        {"no language stored", nullptr, "Language/QuorlexCHS.ini", "chs"},
        {"English", "1", "Language/QuorlexENG.ini", "eng"},
        {"Japanese", "2", "Language/QuorlexJPN.ini", "jpn"},
        {"Traditional Chinese", "3", "Language/QuorlexCHS_TW.ini", "tw"},
        {"unknown language", "7", "Language/Quorlex.ini", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A language file left by the previous case could otherwise answer for this one, above all
        // where a missing file is expected.
        std::filesystem::remove_all(PathOf("Language"));
        WriteFile("Config.ini", c.language ? std::string("[General]\nLanguage=") + c.language + "\n" : "");
        if (c.languageFile)
            WriteFile(c.languageFile, "[Texts]\n50001=" + c.expected + "\n");
        // There is no Start or Load in this test: the stored language has to be picked up from
        // Config.ini as each case rewrites it.
        EXPECT_EQ(AppConfig::GetLanguageText(50001, "Texts", "默认"), c.expected);
    }
    // The file exists but lacks the text: empty, not the default.
    EXPECT_EQ(AppConfig::GetLanguageText(50002, "Texts", "默认"), "");
}

// Run under TSan: the login worker reloads while the user-interface thread reads.
TEST_F(AppConfigTest, LoadOnAWorkerWhileAnotherThreadReads)
{
    constexpr int kLoads = 10;
    // Texts of this length are held on the heap, so a read that overlaps a reload touches memory
    // the reload may be replacing.
    const std::string longUrl = "http://a-server-name-longer-than-any-short-string-buffer/quorlex";
    const std::vector<std::string> corpIDs = {"a-company-id-longer-than-any-short-string-buffer", "c2"};
    WriteFile("Config.ini", "[Server]\nQuorlexUrlsCount=1\nQuorlexUrls.0=" + longUrl + "\n[Login]\nCorpIDsCount=2\n" +
                                "CorpIDs.0=" + corpIDs[0] + "\nCorpIDs.1=c2\n");
    WriteFile("a@c@Config.ini", "[General]\nAutoStatusTime=7\n");
    WriteFile("b@c@Config.ini", "[General]\nAutoStatusTime=9\n");
    Start();

    std::atomic<bool> done = false;
    std::thread worker([&] {
        for (int i = 0; i < kLoads; ++i)
            AppConfig::Load(i % 2 ? "a@c@Config.ini" : "b@c@Config.ini");
        done = true;
    });
    int badReads = 0;
    // The body runs at least once, even if the worker finishes all its loads first.
    do {
        // The 5 and the empty path are the state before the first load. Minutes and path are
        // fetched by separate calls and may stem from different loads, so they are not matched
        // with each other. The address and the ids are the same in every load and must be right
        // from the first read on.
        const std::int32_t minutes = AppConfig::GetGeneralConfig().GetAutoStatusTime();
        const std::string path = AppConfig::GetSettingsPath();
        badReads += (minutes != 5 && minutes != 7 && minutes != 9) ||
                    (path != "" && path != "a@c@Config.ini" && path != "b@c@Config.ini") ||
                    AppConfig::GetServerConfig().GetCurrentUrl() != longUrl ||
                    AppConfig::GetLoginConfig().GetCorpIDs() != corpIDs;
    } while (!done);
    worker.join();
    EXPECT_EQ(badReads, 0);
    EXPECT_TRUE(failures.empty());
}

// Under the event loop, a worker's failure comes back to it: the handler would end the process there.
TEST_F(AppConfigTest, ALoadThatFailsOffTheUserInterfaceThreadThrowsAndChangesNothing)
{
    WriteFile("a@c@Config.ini", "[General]\nAutoStatusTime=7\n");
    Start();
    AppConfig::Load("a@c@Config.ini");
    AppConfig::GetGeneralConfig().SetAutoStatusTime(42);
    AppConfig::GetServerConfig().SetCurrentUrl("http://kept/quorlex");
    const Platform::UiThread ui;

    // The worker writes this text and the test reads it only after join, which orders the two
    // accesses without a lock.
    std::string error;
    // The folder of the new file is missing: reading works, its first write fails.
    std::thread worker([&error] {
        // An exception that left the thread function would terminate the whole test program, so it
        // is caught here and carried out as text.
        try {
            AppConfig::Load("missing\\b@c@Config.ini");
        } catch (const AppConfig::SettingsFileError& e) {
            error = e.Message();
        }
    });
    worker.join();

    EXPECT_TRUE(error.starts_with(kFailureText + std::string("Unable to write to "))) << error;
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(AppConfig::GetSettingsPath(), "a@c@Config.ini");
    // 42 was set after the first load and never saved. Getting 7 would mean the failed load had
    // reread the old file, and 5 that it had kept the defaults.
    EXPECT_EQ(AppConfig::GetGeneralConfig().GetAutoStatusTime(), 42);
    EXPECT_EQ(AppConfig::GetServerConfig().GetCurrentUrl(), "http://kept/quorlex");
}
