/*
 * Checks the histories of company and operator IDs, which Config.ini holds as a count, numbered
 * entries and the index of the current one. Building a LoginConfig reads them and closes gaps;
 * Save, or the destructor, numbers the entries afresh, adds a current ID the list lacks and
 * deletes leftovers. The tests build the objects directly, so the file must be written first, and
 * the saved state is read after Save or after the object is gone.
 */
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_appconfig_fixture.h"

using LoginConfigTest = AppConfigTest;
using Ids = std::vector<std::string>;

TEST_F(LoginConfigTest, EmptyEntriesAreSkippedAndTheIndexCountsTheKeptOnes)
{
    // Entry 1 is empty, so the kept list is c0, c2. Index 1 then means c2, and index 2 is already
    // past the end although the file counts three.
    const std::string threeWithGap = "[Login]\nCorpIDsCount=3\nCorpIDs.0=c0\nCorpIDs.1=\nCorpIDs.2=c2\n";
    struct Case
    {
        const char* name;
        std::string file;
        Ids ids;
        std::string current;
    };
    // An index outside the kept list gives an empty current ID, while a missing one counts as 0.
    // The stored count limits the reading: with a count of 1, CorpIDs.1 is ignored.
    const Case cases[] = {
        {"nothing stored", "", {}, ""},
        {"index at the gap", threeWithGap + "CurCorpIDIndex=1\n", {"c0", "c2"}, "c2"},
        {"index past the kept entries", threeWithGap + "CurCorpIDIndex=2\n", {"c0", "c2"}, ""},
        {"negative index", threeWithGap + "CurCorpIDIndex=-1\n", {"c0", "c2"}, ""},
        {"index missing", threeWithGap, {"c0", "c2"}, "c0"},
        {"count below the entries", "[Login]\nCorpIDsCount=1\nCorpIDs.0=c0\nCorpIDs.1=c1\n", {"c0"}, "c0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also wipes what the destructor of the previous case's object saved.
        WriteFile("Config.ini", c.file);
        const AppConfig::LoginConfig login;
        EXPECT_EQ(login.GetCorpIDs(), c.ids);
        EXPECT_EQ(login.GetCurCorpID(), c.current);
    }
}

TEST_F(LoginConfigTest, OperatorHistoryHasKeysOfItsOwn)
{
    // The gap in the operator list moves o2 to index 1 and must leave the company list alone.
    WriteFile("Config.ini", "[Login]\nCorpIDsCount=1\nCorpIDs.0=c0\nOpIDsCount=3\nOpIDs.0=o0\nOpIDs.1=\n"
                            "OpIDs.2=o2\nCurOpIDIndex=1\n");
    const AppConfig::LoginConfig login;
    EXPECT_EQ(login.GetOpIDs(), (Ids{"o0", "o2"}));
    EXPECT_EQ(login.GetCurOpID(), "o2");
    EXPECT_EQ(login.GetCorpIDs(), (Ids{"c0"}));
}

TEST_F(LoginConfigTest, SaveAppendsTheCurrentIdsAndDropsStaleEntries)
{
    using Expected = std::map<std::string, std::optional<std::string>>;
    const std::string twoCorps = "[Login]\nCorpIDsCount=2\nCorpIDs.0=c0\nCorpIDs.1=c1\n";
    struct Case
    {
        const char* name;
        std::string file;
        // Runs between the reading in the constructor and the save in the destructor.
        std::function<void(AppConfig::LoginConfig&)> change;
        // An entry of nullopt demands that the key is gone, which is not the same as stored empty.
        Expected expected;
    };
    // A new current ID goes to the end, here index 2 with the count rising to 3; a known one is
    // just pointed at. An empty current ID is not added and stores index 0.
    const Case cases[] = {
        {"new company ID",
         twoCorps,
         [](auto& login) { login.SetCurCorpID("new"); },
         {{"CorpIDsCount", "3"}, {"CorpIDs.2", "new"}, {"CurCorpIDIndex", "2"}}},
        {"known company ID",
         twoCorps,
         [](auto& login) { login.SetCurCorpID("c1"); },
         {{"CorpIDsCount", "2"}, {"CorpIDs.1", "c1"}, {"CurCorpIDIndex", "1"}, {"CorpIDs.2", std::nullopt}}},
        {"no current company ID",
         twoCorps + "CurCorpIDIndex=1\n",
         [](auto& login) { login.SetCurCorpID(""); },
         {{"CorpIDsCount", "2"}, {"CurCorpIDIndex", "0"}}},
        {"equal entries, the last wins",
         "",
         [](auto& login) {
             // Equal entries are kept, and the index goes to the last match, 2 rather than 0.
             login.SetCorpIDs({"a", "b", "a"});
             login.SetCurCorpID("a");
         },
         {{"CorpIDsCount", "3"}, {"CurCorpIDIndex", "2"}}},
        {"gap closed up",
         "[Login]\nCorpIDsCount=3\nCorpIDs.0=c0\nCorpIDs.1=\nCorpIDs.2=c2\nCurCorpIDIndex=1\n",
         [](auto&) {},
         {{"CorpIDsCount", "2"}, {"CorpIDs.1", "c2"}, {"CorpIDs.2", std::nullopt}, {"CurCorpIDIndex", "1"}}},
        {"histories cleared",
         twoCorps + "OpIDsCount=1\nOpIDs.0=o0\n",
         [](auto& login) {
             // The current IDs have to be emptied as well. With no index stored, c0 is current,
             // and saving would add it to the cleared list again.
             login.SetCorpIDs({});
             login.SetCurCorpID("");
             login.SetOpIDs({});
             login.SetCurOpID("");
         },
         {{"CorpIDsCount", "0"},
          {"CorpIDs.0", std::nullopt},
          {"CorpIDs.1", std::nullopt},
          {"OpIDsCount", "0"},
          {"OpIDs.0", std::nullopt}}},
        {"new operator ID",
         "[Login]\nOpIDsCount=1\nOpIDs.0=o0\n",
         [](auto& login) { login.SetCurOpID("o1"); },
         {{"OpIDsCount", "2"}, {"OpIDs.0", "o0"}, {"OpIDs.1", "o1"}, {"CurOpIDIndex", "1"}, {"CorpIDsCount", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("Config.ini", c.file);
        {
            AppConfig::LoginConfig login;
            c.change(login);
        }
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(Value("Config.ini", "Login", key), value) << key;
    }
}

// The file may have grown since it was read; entries beyond the history in memory go.
TEST_F(LoginConfigTest, SaveDeletesEntriesTheFileGainedMeanwhile)
{
    // One entry is read, then three appear in the file. Save must go by what the file holds now,
    // because the count it read, 1, would not lead it to CorpIDs.1 and CorpIDs.2.
    WriteFile("Config.ini", "[Login]\nCorpIDsCount=1\nCorpIDs.0=c0\n");
    AppConfig::LoginConfig login;
    WriteFile("Config.ini", "[Login]\nCorpIDsCount=3\nCorpIDs.0=x0\nCorpIDs.1=x1\nCorpIDs.2=x2\n");
    login.Save();
    // The object is still alive here, so these results come from Save and not from the destructor.
    EXPECT_EQ(Value("Config.ini", "Login", "CorpIDsCount"), "1");
    EXPECT_EQ(Value("Config.ini", "Login", "CorpIDs.0"), "c0");
    EXPECT_EQ(Value("Config.ini", "Login", "CorpIDs.1"), std::nullopt);
    EXPECT_EQ(Value("Config.ini", "Login", "CorpIDs.2"), std::nullopt);
}
