/*
 * Checks which settings file the general settings come from, what malformed values read as, and
 * where the product version is found. The tests write ini files into the fixture's temporary
 * folder, then go through the singleton or build a GeneralConfig of their own, and compare the
 * getters with what ends up stored. The files have to be in place before the object is built,
 * because building it reads them. Load later adds the per-operator file to the same singleton.
 */
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/version.h"
#include "test_appconfig_fixture.h"

namespace {

// Two levels are needed because an operand of # is not expanded: STRINGIFY expands its argument
// first and hands the result on. With a macro defined as 3 this gives "3", where STRINGIFY_VALUE
// alone would give the macro's name.
#define STRINGIFY_VALUE(x) #x
#define STRINGIFY(x) STRINGIFY_VALUE(x)
const std::string kBuildVersion = STRINGIFY(QUORLEX_VERSION_MAJOR) "." STRINGIFY(QUORLEX_VERSION_MINOR) "." STRINGIFY(
    QUORLEX_VERSION_BUILD) "." STRINGIFY(QUORLEX_VERSION_REVISION);
const std::string kBuildProductVersion = STRINGIFY(QUORLEX_VERSION_MAJOR) "." STRINGIFY(QUORLEX_VERSION_MINOR);

} // namespace

using GeneralConfigTest = AppConfigTest;

// Each key is stored in both files with different values; only its own file counts.
TEST_F(GeneralConfigTest, ReadsEachKeyFromItsOwnFile)
{
    // The last three keys are decoys here: the 0 and both 40s must not show, before or after Load.
    WriteFile("Config.ini", "[General]\nLogFile=pw.log\nIsMulti=1\nLanguage=2\nIsAutoRun=0\n"
                            "IsAutoStatus=0\nAutoStatusTime=40\nupdateid=40\n");
    WriteFile("data/chat/Config.ini", "[General]\nLogFile=op.log\nIsMulti=0\nLanguage=1\nIsAutoRun=1\n"
                                      "IsAutoStatus=1\nAutoStatusTime=30\nupdateid=7\n");
    Start();
    // The reference is taken before Load and read again after it, so Load has to refill the
    // existing object.
    const AppConfig::GeneralConfig& general = AppConfig::GetGeneralConfig();
    // No settings path yet: the per-operator keys take their defaults.
    EXPECT_FALSE(general.GetIsAutoStatus());
    EXPECT_EQ(general.GetAutoStatusTime(), 5);
    EXPECT_EQ(general.GetUpdateId(), -1);

    // The path has backslashes although the file was written with slashes; Load must accept both
    // and start from the program folder.
    AppConfig::Load("data\\chat\\Config.ini");
    EXPECT_EQ(general.GetLogFile(), "pw.log");
    EXPECT_TRUE(general.GetIsMulti());
    EXPECT_EQ(general.GetLanguage(), 2);
    EXPECT_FALSE(general.GetIsAutoRun());
    EXPECT_TRUE(general.GetIsAutoStatus());
    EXPECT_EQ(general.GetAutoStatusTime(), 30);
    EXPECT_EQ(general.GetUpdateId(), 7);
    EXPECT_TRUE(failures.empty());
}

// The file is where the two new values can be seen. LoginSkin, which no call here sets, must keep
// its 3 through the save.
TEST_F(GeneralConfigTest, KeysWithoutGetterAreSetAndSaved)
{
    WriteFile("Config.ini", "[General]\nLoginSkin=3\n");
    Start();
    AppConfig::GeneralConfig& general = AppConfig::GetGeneralConfig();
    general.SetMaxSendMsgLength(2000);
    general.SetOperatorSessionTime(600);
    general.Save();
    EXPECT_EQ(Value("Config.ini", "General", "MaxSendMsgLength"), "2000");
    EXPECT_EQ(Value("Config.ini", "General", "OperatorSessionTime"), "600");
    EXPECT_EQ(Value("Config.ini", "General", "LoginSkin"), "3");
}

TEST_F(GeneralConfigTest, ProductVersionComesFromTheFileVersionWhenThereIsOne)
{
    // A file that exists but holds no version record must fall back just like the missing.bin that
    // is not there.
    WriteFile("plain.bin", "no version record in here");
    struct Case
    {
        const char* name;
        std::string programFile;
        std::string stored;
        std::string productVersion;
        std::string fileVersion;
    };
    const Case cases[] = {
        {"version record, key ignored", "/proc/self/exe", "ProductVersion=3.5\n", kBuildProductVersion, kBuildVersion},
        {"no record, key", PathOf("plain.bin"), "ProductVersion=3.5\n", "3.5", ""},
        {"no record, no key", PathOf("plain.bin"), "", "2.0", ""},
        {"no program file, no key", PathOf("missing.bin"), "", "2.0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::SetProgramFile(c.programFile);
        WriteFile("Config.ini", "[General]\n" + c.stored);
        {
            // No Save is called: the object's own lifetime has to be enough to store the version,
            // so the key is checked after the block. Without record and key, the default 2.0 is
            // stored.
            const AppConfig::GeneralConfig general;
            EXPECT_EQ(general.GetProductVersion(), c.productVersion);
            EXPECT_EQ(general.GetFileVersion(), c.fileVersion);
        }
        EXPECT_EQ(Value("Config.ini", "General", "ProductVersion"), c.productVersion);
    }
}

TEST_F(GeneralConfigTest, FlagsAndNumbersThatAreNoNumberReadAsTheDefault)
{
    using Getter = std::function<std::int32_t(const AppConfig::GeneralConfig&)>;
    // Flags become 1 or 0 so that they share one table with the number Language.
    const Getter isMulti = [](const AppConfig::GeneralConfig& g) { return g.GetIsMulti() ? 1 : 0; };
    const Getter isAutoRun = [](const AppConfig::GeneralConfig& g) { return g.GetIsAutoRun() ? 1 : 0; };
    const Getter language = [](const AppConfig::GeneralConfig& g) { return g.GetLanguage(); };
    struct Case
    {
        const char* line;
        Getter get;
        std::int32_t expected;
    };
    // A flag is true for a number other than zero, and hexadecimal counts: 0x10 is 16, hence true.
    // Words and an empty value give the default, which is false for IsMulti, true for IsAutoRun
    // and 0 for Language.
    const Case cases[] = {
        {"IsMulti=yes", isMulti, 0},     {"IsMulti=2", isMulti, 1},     {"IsMulti=0x10", isMulti, 1},
        {"IsAutoRun=yes", isAutoRun, 1}, {"IsAutoRun=0", isAutoRun, 0}, {"IsAutoRun=", isAutoRun, 1},
        {"Language=abc", language, 0},   {"Language=0x3", language, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile("Config.ini", std::string("[General]\n") + c.line + "\n");
        const AppConfig::GeneralConfig general;
        EXPECT_EQ(c.get(general), c.expected);
    }
}

TEST_F(GeneralConfigTest, SetIsMultiStoresAnyNonZeroAsTrue)
{
    Start();
    AppConfig::GeneralConfig& general = AppConfig::GetGeneralConfig();
    // The first pair names its type because the list's element type is deduced from it; a bare {1,
    // true} has none. The values 2 and -1 rule out a setter that compares with 1 or asks for a
    // positive number.
    for (const auto& [value, expected] : {std::pair{0, false}, {1, true}, {2, true}, {-1, true}}) {
        general.SetIsMulti(value);
        EXPECT_EQ(general.GetIsMulti(), expected) << value;
    }
}
