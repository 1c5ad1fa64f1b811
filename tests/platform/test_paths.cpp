/*
 * Checks how paths written with backslashes and in any letter case are mapped to real files below
 * the program folder. Each test makes a fresh temporary folder the program folder; this setting is
 * global, and an empty string takes it back.
 */
#include "platform/paths.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "support/tempfolder.h"

namespace P = Kelmaride::Platform;

class Paths : public ::testing::Test
{
protected:
    void SetUp() override { P::SetProgramFolder(home.Path()); }
    void TearDown() override { P::SetProgramFolder(""); }
    TempFolder home;
};

TEST_F(Paths, TwoSpellingsOfOneFolderMeetInTheExistingOne)
{
    std::filesystem::create_directories(home / "data/chat");
    EXPECT_EQ(P::ResolvePath("data\\chat\\Config.ini"), home / "data/chat/Config.ini");
    EXPECT_EQ(P::ResolvePath("Data\\Chat\\x.html"), home / "data/chat/x.html");
    EXPECT_EQ(P::ResolvePath("DATA/CHAT/"), home / "data/chat");
}

TEST_F(Paths, MissingComponentsKeepTheGivenSpellingAndAreNotCreated)
{
    EXPECT_EQ(P::ResolvePath("Data\\Chat\\x.html"), home / "Data/Chat/x.html");
    EXPECT_FALSE(P::DirectoryExists(home / "Data"));
    std::filesystem::create_directories(home / "Files");
    // "files" finds the existing "Files"; from the first missing component on, the given spelling
    // stays.
    EXPECT_EQ(P::ResolvePath("files\\Capture\\a.jpg"), home / "Files/Capture/a.jpg");
}

TEST_F(Paths, ExactSpellingWinsOverAnotherCase)
{
    // Needs a file system that tells upper from lower case, or both calls would name one folder.
    std::filesystem::create_directories(home / "Log");
    std::filesystem::create_directories(home / "log");
    EXPECT_EQ(P::ResolvePath("log\\a"), home / "log/a");
    EXPECT_EQ(P::ResolvePath("Log\\a"), home / "Log/a");
}

TEST_F(Paths, AbsoluteDotAndDotDot)
{
    EXPECT_EQ(P::ResolvePath("/etc/hostname"), "/etc/hostname");
    // ".." cancels "a" although no such folder exists.
    EXPECT_EQ(P::ResolvePath(".\\a\\..\\b"), home / "b");
    EXPECT_EQ(P::ResolvePath(""), home.Path());
}

TEST_F(Paths, ForceDirectoriesCreatesEveryLevelOrSaysWhyNot)
{
    P::ForceDirectories(P::ResolvePath("data\\chat"));
    EXPECT_TRUE(P::DirectoryExists(home / "data/chat"));
    std::ofstream(home / "file") << "x";
    try {
        // "file" is a regular file, so nothing can be created below it.
        P::ForceDirectories(home / "file/sub");
        FAIL() << "no exception";
    } catch (const P::Exception& e) {
        EXPECT_NE(e.Message().find("Not a directory"), std::string::npos) << e.Message();
    }
}

TEST_F(Paths, ProgramFolderFollowsTheOverride)
{
    EXPECT_EQ(P::ProgramFolder(), home.Path());
    P::SetProgramFolder("");
    // Without the override the folder is the one that holds the running program.
    EXPECT_EQ(P::ProgramFolder(), P::ExtractFileDir(P::ProgramFile()));
    EXPECT_TRUE(P::FileExists(P::ProgramFile()));
}
