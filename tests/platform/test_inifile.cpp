/*
 * Checks reading and writing of ini files against real files in a temporary folder, comparing both
 * what the calls return and the exact text left on disk. An IniFile is tied to a path and not to
 * loaded content: the tests change the file directly and expect the next call to see it. Reads
 * that find nothing give the caller's default, while writes that fail throw EIniFileException. A
 * write is expected to leave the rest of the file alone, including line ends, byte order mark and
 * mode.
 */
#include "platform/inifile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace P = Kelmaride::Platform;

class IniFileTest : public ::testing::Test
{
protected:
    // Declared before path, which is built from it.
    TempFolder folder;
    std::string path = folder / "Config.ini";
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    P::IniFile ini(path);
    EXPECT_EQ(ini.ReadString("General", "Language", "d"), "d");
    WriteFile(path, "[General]\nLanguage=1\n");
    EXPECT_EQ(ini.ReadString("Server", "Language", "d"), "d");
    EXPECT_EQ(ini.ReadString("General", "Other", "d"), "d");
    EXPECT_EQ(ini.ReadString("General", "Language", "d"), "1");
}

TEST_F(IniFileTest, ReadsTheFileAfreshOnEveryCall)
{
    P::IniFile ini(path);
    WriteFile(path, "[Log]\nWriteLowest=3\n");
    EXPECT_EQ(ini.ReadInteger("Log", "WriteLowest", 9), 3);
    WriteFile(path, "[Log]\nWriteLowest=0\n");
    EXPECT_EQ(ini.ReadInteger("Log", "WriteLowest", 9), 0);
}

TEST_F(IniFileTest, NamesIgnoreCaseAndValuesAreTrimmedAndUnquoted)
{
    // The byte order mark stands before a comment that contains an equals sign, and neither may
    // turn into a key. Q loses its quotes but keeps the blank inside them. E exists with an empty
    // value, so it does not fall back to the default.
    WriteFile(path, "\xEF\xBB\xBF; comment=1\r\n[ General ]\r\n  Key  =  some value  \r\nQ=\"quoted \"\r\nE=\r\n");
    P::IniFile ini(path);
    EXPECT_EQ(ini.ReadString("GENERAL", "key", ""), "some value");
    EXPECT_EQ(ini.ReadString("general", "q", ""), "quoted ");
    EXPECT_EQ(ini.ReadString("general", "E", "d"), "");
    EXPECT_FALSE(ini.ValueExists("General", "; comment"));
    EXPECT_TRUE(ini.SectionExists("general"));
}

TEST_F(IniFileTest, EveryWrittenValueReadsBackAsWritten)
{
    struct Case
    {
        const char* value;
        const char* line; // as it stands in the file
    };
    // Quotes are added where reading would otherwise strip something: blanks or tabs at the ends,
    // or a value that begins and ends with quotes of its own. A value with only an opening quote,
    // or with quotes in the middle, is stored bare.
    const Case cases[] = {
        {"plain value", "K=plain value"},
        {" secret ", "K=\" secret \""},
        {"\tTab", "K=\"\tTab\""},
        {"\"Busy\" now, wait \"1 min\"", "K=\"\"Busy\" now, wait \"1 min\"\""},
        {"'single'", "K=\"'single'\""},
        {"\"\"", "K=\"\"\"\""},
        {"\"half", "K=\"half"},
        {"mid \"quote\" only", "K=mid \"quote\" only"},
        {"", "K="},
    };
    P::IniFile ini(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ini.WriteString("S", "K", c.value);
        EXPECT_EQ(ini.ReadString("S", "K", "default"), c.value);
        // Each write replaces the line of the one before, so the file holds a single K throughout.
        EXPECT_EQ(ReadFile(path), std::string("[S]\n") + c.line + "\n");
    }
}

TEST_F(IniFileTest, IntegersAndFlags)
{
    struct Case
    {
        const char* stored;
        std::int32_t integer;
        bool flag;
    };
    // 0xFFFFFFFF fills all 32 bits and reads as -1, while numbers that do not fit, such as
    // 0x123456789, and text that is no whole number give the default 77. A flag is true for any
    // number but 0, and unreadable text gives the default, which is true in this table.
    const Case cases[] = {
        {"12", 12, true},    {"-5", -5, true},         {"0", 0, false},   {"0x1F", 31, true},
        {"0XfF", 255, true}, {"0xFFFFFFFF", -1, true}, {"0x", 77, true},  {"0x123456789", 77, true},
        {"yes", 77, true},   {"2", 2, true},           {"1.5", 77, true}, {"99999999999", 77, true},
    };
    P::IniFile ini(path);
    for (const Case& c : cases) {
        ini.WriteString("S", "K", c.stored);
        EXPECT_EQ(ini.ReadInteger("S", "K", 77), c.integer) << c.stored;
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.flag) << c.stored;
    }
    ini.WriteString("S", "K", "word");
    // With the default now false, the same kind of text gives false, so it is the default that
    // decides and not the text.
    EXPECT_FALSE(ini.ReadBool("S", "K", false));
    ini.WriteBool("S", "K", true);
    ini.WriteInteger("S", "N", -42);
    EXPECT_EQ(ReadFile(path), "[S]\nK=1\nN=-42\n");
}

TEST_F(IniFileTest, NewKeysGoToTheEndOfTheirSectionNewSectionsToTheEndOfTheFile)
{
    WriteFile(path, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    P::IniFile ini(path);
    ini.WriteString("a", "z", "3");
    ini.WriteString("C", "w", "4");
    ini.WriteString("B", "Y", "5");
    // z goes in after x but before the blank line that separates the sections. Y replaces y in
    // place and brings its own spelling, while the header [A] keeps its capital though it was
    // addressed as a. New lines take the CRLF endings of the file.
    EXPECT_EQ(ReadFile(path), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\nY=5\r\n[C]\r\nw=4\r\n");
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    WriteFile(path, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    P::IniFile ini(path);
    ini.DeleteKey("A", "X");
    // Deleting what is not there changes nothing and creates no section.
    ini.DeleteKey("A", "missing");
    ini.DeleteKey("Missing", "x");
    EXPECT_EQ(ReadFile(path), "[A]\ny=2\n[B]\nz=3\n");
    ini.EraseSection("a");
    EXPECT_EQ(ReadFile(path), "[B]\nz=3\n");
}

TEST_F(IniFileTest, ValuesAreCutAt2047CharactersAndCannotBreakTheFile)
{
    P::IniFile ini(path);
    ini.WriteString("S", "long", std::string(3000, 'x'));
    EXPECT_EQ(ini.ReadString("S", "long", "").size(), 2047u);
    ini.WriteString("S", "cn", std::string(2047, 'x') + "在");
    // The character beyond the limit takes several bytes in UTF-8 and is dropped whole, so no
    // stray byte of it remains.
    EXPECT_EQ(ini.ReadString("S", "cn", ""), std::string(2047, 'x'));

    ini.WriteString("S", "evil", "a\r\n[Server]\nQuorlexUrls.0=http://elsewhere");
    EXPECT_FALSE(ini.SectionExists("Server"));
    // The carriage return and the line feed each become a blank, hence the two after the a. The
    // value stays on one line, so [Server] cannot open a section.
    EXPECT_EQ(ini.ReadString("S", "evil", ""), "a  [Server] QuorlexUrls.0=http://elsewhere");
}

TEST_F(IniFileTest, KeepsTheByteOrderMarkAndTheFileMode)
{
    WriteFile(path, "\xEF\xBB\xBF[A]\nx=在线\n");
    // A newly created file takes its mode from the process defaults, so a writer that puts a new
    // file in place of the old one has to carry this mode over.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    P::IniFile ini(path);
    EXPECT_EQ(ini.ReadString("a", "x", ""), "在线");
    ini.WriteString("A", "y", "客服");
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[A]\nx=在线\ny=客服\n");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary left";
}

TEST_F(IniFileTest, UnwritableFilesRaiseTheSystemsMessage)
{
    P::IniFile missingFolder(folder / "no/such/Config.ini");
    EXPECT_EQ(missingFolder.ReadString("A", "x", "d"), "d");
    try {
        missingFolder.WriteString("A", "x", "1");
        FAIL() << "no exception";
    } catch (const P::EIniFileException& e) {
        EXPECT_NE(e.Message().find("No such file or directory"), std::string::npos) << e.Message();
    }

    WriteFile(path, "[A]\nx=1\n");
    // The folder itself stays writable, so renaming a new file over the old one would still
    // succeed. The write must be refused because of the file's own mode.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    P::IniFile readOnly(path);
    try {
        readOnly.WriteString("A", "x", "2");
        FAIL() << "no exception";
    } catch (const P::EIniFileException& e) {
        EXPECT_NE(e.Message().find("Permission denied"), std::string::npos) << e.Message();
    }
    EXPECT_THROW(readOnly.DeleteKey("A", "x"), P::EIniFileException);
    // The failed write and the failed delete leave the old value readable.
    EXPECT_EQ(readOnly.ReadString("A", "x", ""), "1");
}

TEST_F(IniFileTest, EmptyPathNamesNoFile)
{
    P::IniFile ini("");
    // Unlike the missing folder above, this write is dropped without an exception.
    ini.WriteString("A", "x", "1");
    EXPECT_EQ(ini.ReadString("A", "x", "d"), "d");
}

TEST_F(IniFileTest, WritersOnSeveralThreadsLoseNothingAndReadersSeeWholeFiles)
{
    P::IniFile ini(path);
    ini.WriteInteger("Log", "WriteLowest", 3);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            // Each thread fills a section of its own in the shared file, 80 keys in all. A write
            // reads the file, changes it and stores it whole, so two writes that overlapped could
            // wipe out each other's keys.
            for (int i = 0; i < 20; ++i)
                ini.WriteInteger("T" + std::to_string(t), "k" + std::to_string(i), i);
        });
    // WriteLowest stays 3 the whole time, so a -1 would mean that the reader met a missing or
    // half-written file.
    std::thread reader([&] {
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(ini.ReadInteger("Log", "WriteLowest", -1), 3);
    });
    for (auto& w : writers)
        w.join();
    // The reader joins before the final check, which looks for every key after all writing has
    // ended.
    reader.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(ini.ReadInteger("T" + std::to_string(t), "k" + std::to_string(i), -1), i);
}
