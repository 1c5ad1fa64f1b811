/*
 * Checks how AppConfig::ServerConfig reads the [Server] section of Config.ini and what a save
 * leaves there. Each test writes the file with WriteFile before it builds the object, because
 * reading happens in the constructor, and then looks at the getters or, after a save, at the raw
 * keys through Value. The central rule is that a single entry of the URL list is loaded, the
 * first, whatever valid index the file names. The fixture's failures list must stay empty where a
 * damaged file is read.
 */
#include <string>

#include <gtest/gtest.h>

#include "test_appconfig_fixture.h"

namespace {

// Ends in a newline and inside [Server], so a test can append a CurQuorlexUrlIndex line that still
// belongs to the section.
const std::string kThreeUrls = "[Server]\nQuorlexUrlsCount=3\nQuorlexUrls.0=http://a/quorlex\n"
                               "QuorlexUrls.1=http://b/quorlex\nQuorlexUrls.2=http://c/quorlex\n";

} // namespace

using ServerConfigTest = AppConfigTest;

TEST_F(ServerConfigTest, AValidIndexSelectsTheFirstEntryAnyOtherTheBuiltInUrl)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::string expected;
    };
    // The index is only compared with the count: 2 < 3 and -5 < 3 give entry 0, while 3 < 3 fails
    // and gives the built-in URL. An entry that is present but empty counts as found and yields an
    // empty URL; a missing one yields the default.
    const Case cases[] = {
        {"no section", "", kDefaultServerUrl},
        {"index 2 of 3", kThreeUrls + "CurQuorlexUrlIndex=2\n", "http://a/quorlex"},
        {"index missing", kThreeUrls, "http://a/quorlex"},
        {"negative index", kThreeUrls + "CurQuorlexUrlIndex=-5\n", "http://a/quorlex"},
        {"index 3 of 3", kThreeUrls + "CurQuorlexUrlIndex=3\n", kDefaultServerUrl},
        {"count 0", "[Server]\nQuorlexUrlsCount=0\nQuorlexUrls.0=http://a/quorlex\n", kDefaultServerUrl},
        {"empty first entry", "[Server]\nQuorlexUrlsCount=2\nQuorlexUrls.0=\nQuorlexUrls.1=http://b/quorlex\n", ""},
        {"missing first entry", "[Server]\nQuorlexUrlsCount=2\nQuorlexUrls.1=http://b/quorlex\n", kDefaultServerUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("Config.ini", c.file);
        const AppConfig::ServerConfig server;
        EXPECT_EQ(server.GetCurrentUrl(), c.expected);
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(ServerConfigTest, ReadsTheOtherKeysOrTheirDefaults)
{
    // No Config.ini has been written by this test yet, so these values come from the defaults.
    const AppConfig::ServerConfig defaults;
    EXPECT_EQ(defaults.GetUpdateUrl(), "http://www.quorlex.example/product/QuorlexUpdate/QuorlexUpdate.inf");
    EXPECT_EQ(defaults.GetWebSiteUrl(), "http://www.quorlex.example");
    EXPECT_EQ(defaults.GetCenterQuorlexUrl(), kDefaultServerUrl);
    EXPECT_FALSE(defaults.GetIsHttps());

    // The flag is stored as 2 to show that it need not be exactly 1 to read as true.
    WriteFile("Config.ini", "[Server]\nisHttps=2\nUpdateUrl=http://u/x.inf\nWebSiteUrl=http://w\n"
                            "CenterQuorlexUrl=http://center/quorlex\n");
    const AppConfig::ServerConfig stored;
    EXPECT_EQ(stored.GetUpdateUrl(), "http://u/x.inf");
    EXPECT_EQ(stored.GetWebSiteUrl(), "http://w");
    EXPECT_EQ(stored.GetCenterQuorlexUrl(), "http://center/quorlex");
    EXPECT_TRUE(stored.GetIsHttps());
}

// A negative index below a count of 0 or less would pick the first entry of an empty list: a
// hand-edited file must not stop the client, so the built-in server stands and reading goes on.
TEST_F(ServerConfigTest, NegativeIndexIntoAnEmptyListGivesTheDefaultServer)
{
    // An index of -5 is below both counts, so the comparison with the count alone would accept it
    // although the list has no entry 0.
    for (const char* count : {"0", "-3"}) {
        WriteFile("Config.ini", std::string("[Server]\nQuorlexUrlsCount=") + count +
                                    "\nCurQuorlexUrlIndex=-5\nisHttps=1\nUpdateUrl=http://u\n");
        const AppConfig::ServerConfig server;
        EXPECT_TRUE(failures.empty()) << count;
        EXPECT_EQ(server.GetCurrentUrl(), kDefaultServerUrl);
        // The keys other than the list must still be read after the list has been given up.
        EXPECT_TRUE(server.GetIsHttps());
        EXPECT_EQ(server.GetUpdateUrl(), "http://u");
    }
}

TEST_F(ServerConfigTest, SaveKeepsOnlyTheCurrentServerAndNeverWritesTheCentreUrl)
{
    WriteFile("Config.ini", kThreeUrls + "CurQuorlexUrlIndex=2\n");
    {
        // The block ends the object's life before the file is inspected; there is no explicit Save
        // here.
        AppConfig::ServerConfig server;
        server.SetIsHttps(true);
    }
    const auto value = [&](const std::string& key) { return Value("Config.ini", "Server", key); };
    // Index 2 of 3 has become index 0 of 1, because only the first entry was ever loaded as
    // current.
    EXPECT_EQ(value("QuorlexUrlsCount"), "1");
    EXPECT_EQ(value("QuorlexUrls.0"), "http://a/quorlex");
    EXPECT_EQ(value("CurQuorlexUrlIndex"), "0");
    EXPECT_EQ(value("isHttps"), "1");
    EXPECT_EQ(value("UpdateUrl"), "http://www.quorlex.example/product/QuorlexUpdate/QuorlexUpdate.inf");
    EXPECT_EQ(value("WebSiteUrl"), "http://www.quorlex.example");
    EXPECT_EQ(value("CenterQuorlexUrl"), std::nullopt);
    // Below the size of the list in memory: left in the file, unread.
    EXPECT_EQ(value("QuorlexUrls.1"), "http://b/quorlex");
    EXPECT_EQ(value("QuorlexUrls.2"), "http://c/quorlex");
}

TEST_F(ServerConfigTest, SetCurrentUrlThenSaveStoresTheNewUrlFirst)
{
    WriteFile("Config.ini", "[Server]\nQuorlexUrlsCount=1\nQuorlexUrls.0=http://a/quorlex\n"
                            "CenterQuorlexUrl=http://center/quorlex\n");
    AppConfig::ServerConfig server;
    server.SetCurrentUrl("http://new/quorlex");
    server.Save();
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrlsCount"), "1");
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrls.0"), "http://new/quorlex");
    // Untouched by Save: the value is the one the test put in the file.
    EXPECT_EQ(Value("Config.ini", "Server", "CenterQuorlexUrl"), "http://center/quorlex");
    EXPECT_EQ(server.GetCurrentUrl(), "http://new/quorlex");
}

// The list in memory holds the read entry and the new current URL; entries the file has beyond those go.
TEST_F(ServerConfigTest, SaveDeletesEntriesBeyondTheListInMemory)
{
    WriteFile("Config.ini", "[Server]\nQuorlexUrlsCount=1\nQuorlexUrls.0=http://a/quorlex\n");
    AppConfig::ServerConfig server;
    server.SetCurrentUrl("http://new/quorlex");
    // The file changes after the object was loaded, so Save meets more entries than it knows. With
    // two in memory, entry 0 is overwritten, entry 1 stays as the file had it, and entries 2 and 3
    // are deleted.
    WriteFile("Config.ini", "[Server]\nQuorlexUrlsCount=4\nQuorlexUrls.0=http://0\nQuorlexUrls.1=http://1\n"
                            "QuorlexUrls.2=http://2\nQuorlexUrls.3=http://3\n");
    server.Save();
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrlsCount"), "1");
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrls.0"), "http://new/quorlex");
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrls.1"), "http://1");
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrls.2"), std::nullopt);
    EXPECT_EQ(Value("Config.ini", "Server", "QuorlexUrls.3"), std::nullopt);
}
