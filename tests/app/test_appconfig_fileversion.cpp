/*
 * Tests the search for a version record inside a file, which returns the four parts joined by dots
 * and also hands them out one by one through reference parameters.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/fileversion.h"
#include "app/version.h"
#include "support/tempfolder.h"

namespace AppConfig = Kelmaride::Quorlex::AppConfig;

TEST(GetFileVersion, FindsTheRecordTheBuildStampedIntoTheProgram)
{
    std::string major, minor, build, revision;
    // On Linux this path leads to the running program, so the test program itself must carry the
    // record.
    const std::string version = AppConfig::GetFileVersion("/proc/self/exe", major, minor, build, revision);
    EXPECT_EQ(major, std::to_string(QUORLEX_VERSION_MAJOR));
    EXPECT_EQ(minor, std::to_string(QUORLEX_VERSION_MINOR));
    EXPECT_EQ(build, std::to_string(QUORLEX_VERSION_BUILD));
    EXPECT_EQ(revision, std::to_string(QUORLEX_VERSION_REVISION));
    EXPECT_EQ(version, major + "." + minor + "." + build + "." + revision);
}

TEST(GetFileVersion, FilesWithoutARecordGiveNothingAndLeaveThePartsAlone)
{
    TempFolder folder;
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(folder / "plain.txt") << "6.1.0.1 is no record";
    std::ofstream(folder / "empty.bin");
    for (const std::string& name :
         {folder / "plain.txt", folder / "empty.bin", folder / "missing.bin", folder.Path()}) {
        SCOPED_TRACE(name);
        // Marker values reveal any part that is overwritten.
        std::string major = "m", minor = "n", build = "b", revision = "r";
        EXPECT_EQ(AppConfig::GetFileVersion(name, major, minor, build, revision), "");
        EXPECT_EQ(major + minor + build + revision, "mnbr");
    }
}
