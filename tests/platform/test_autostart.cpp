/*
 * Checks the desktop entry that starts the program at login: when it is written, left alone or
 * removed, how its Exec line is quoted and split again, and that failures are reported. The
 * fixture points XDG_CONFIG_HOME at a temporary folder, so the calls work on an entry of the
 * test's own. Environment changes are held by scoped objects, and where several are alive the last
 * one decides.
 */
#include "platform/autostart.h"
#include "platform/paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scopedenv.h"
#include "support/tempfolder.h"

namespace Platform = Kelmaride::Platform;

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AutostartTest : public ::testing::Test
{
protected:
    std::string Entry() const { return config / "autostart/quorlex.desktop"; }
    // Writes exec as given, without quoting, so a caller passes text that is already in the form
    // of an Exec line.
    void WriteEntry(const std::string& exec) const
    {
        std::filesystem::create_directories(config / "autostart");
        std::ofstream(Entry()) << "[Desktop Entry]\nType=Application\nName=Quorlex\nExec=" << exec << "\n";
    }

    // Must stay ahead of xdg, whose initialiser takes the path from it.
    TempFolder config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.Path().c_str()};
};

TEST_F(AutostartTest, TheEntryFollowsTheFlagAndIsRewrittenOnlyWhenItStartsSomethingElse)
{
    const std::string program = "/opt/quorlex/quorlex";
    const std::string ours = Platform::AutostartExec(program, "");
    enum class Before { Absent, Same, Different };
    struct Case
    {
        bool on;
        Before before;
        bool existsAfter;
        bool rewritten;
    };
    const Case cases[] = {
        {true, Before::Absent, true, true},   {true, Before::Same, true, false},
        {true, Before::Different, true, true}, {false, Before::Absent, false, false},
        {false, Before::Same, false, false},  {false, Before::Different, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << ", before " << static_cast<int>(c.before));
        // Each case starts without the folder, so nothing left by the case before can decide the
        // result.
        std::filesystem::remove_all(config / "autostart");
        if (c.before != Before::Absent)
            WriteEntry(c.before == Before::Same ? ours : "/elsewhere/quorlex");
        // A rewrite is told apart by a marker the written entry never carries.
        if (c.before == Before::Same)
            std::ofstream(Entry(), std::ios::app) << "X-Marker=kept\n";

        EXPECT_EQ(Platform::ApplyAutostart(c.on, program, ""), "");

        EXPECT_EQ(std::filesystem::exists(Entry()), c.existsAfter);
        if (c.existsAfter) {
            const std::string text = Read(Entry());
            // The line breaks on both sides make this match the whole line; an Exec that merely
            // begins with ours would not pass.
            EXPECT_NE(text.find("\nExec=" + ours + "\n"), std::string::npos) << text;
            // With the flag on and the same Exec, the marker must survive. In the Absent and
            // Different rows no marker was added, so there the Exec check above shows that the
            // entry is new.
            EXPECT_EQ(text.find("X-Marker") == std::string::npos, c.rewritten) << text;
        }
    }
}

TEST_F(AutostartTest, AnExecWithBlanksQuotesAndPercentReadsBackToTheSamePaths)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/opt/quorlex/quorlex", ""},
        {"/home/a b/Quor \"lex\"/quorlex", ""},
        {"/srv/100% sure/q$uo`r\\lex", "/data/home 1"},
        {"/x/it's", "/y/%u"},
    };
    for (const auto& [program, folder] : cases) {
        SCOPED_TRACE(program);
        const std::string exec = Platform::AutostartExec(program, folder);
        EXPECT_EQ(exec.find('\n'), std::string::npos);
        std::vector<std::string> expected;
        // With a folder the program is started through env: the last row splits into env,
        // QUORLEX_HOME=/y/%u and /x/it's.
        if (!folder.empty())
            expected = {"env", "QUORLEX_HOME=" + folder};
        expected.push_back(program);
        // Splitting undoes the quoting and the doubled percent signs, so "100% sure" comes back
        // with a single one.
        EXPECT_EQ(Platform::SplitAutostartExec(exec), expected) << exec;
        // A single "%" would be a field code the desktop replaces.
        for (std::size_t at = exec.find('%'); at != std::string::npos; at = exec.find('%', at + 2))
            EXPECT_EQ(exec[at + 1], '%') << exec;
    }
}

TEST_F(AutostartTest, WithoutAUsableConfigFolderTheFailureIsReported)
{
    ScopedEnv noXdg{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv noHome{"HOME", nullptr};
    EXPECT_EQ(Platform::AutostartEntryPath(), "");
    EXPECT_NE(Platform::ApplyAutostart(true, "/opt/quorlex/quorlex", ""), "");

    // XDG_CONFIG_HOME is still unset here, so the path falls back to .config under HOME.
    ScopedEnv home{"HOME", config.Path().c_str()};
    EXPECT_EQ(Platform::AutostartEntryPath(), config / ".config/autostart/quorlex.desktop");
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeIsReported)
{
    // A file where the folder should be: even root cannot create the entry there.
    std::ofstream(config / "autostart") << "in the way";
    EXPECT_NE(Platform::ApplyAutostart(true, "/opt/quorlex/quorlex", ""), "");
    // The file in the way must be left standing, not replaced by a folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(config / "autostart"));
}

TEST(AutostartFolder, TheProgramFolderIsNamedOnlyWhenQuorlexHomeChoseIt)
{
    TempFolder home;
    {
        // The slash added at the end must be missing from the folder that comes back.
        ScopedEnv env{"QUORLEX_HOME", (home.Path() + "/").c_str()};
        EXPECT_EQ(Platform::AutostartProgramFolder(), home.Path());
        // A folder set by the program takes precedence over the environment, so the variable no
        // longer counts as the one that chose it.
        Platform::SetProgramFolder("/somewhere/else");
        EXPECT_EQ(Platform::AutostartProgramFolder(), "");
        Platform::SetProgramFolder("");
    }
    ScopedEnv unset{"QUORLEX_HOME", nullptr};
    EXPECT_EQ(Platform::AutostartProgramFolder(), "");
}

} // namespace
