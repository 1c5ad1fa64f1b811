/*
 * Runs Loger against a temporary program folder and reads back the two files it touches,
 * Config.ini and log.log. The constructor looks at the command line and stores a threshold, so a
 * test sets both before it creates a Loger. After that each line is measured against the threshold
 * then in the file, which lets a test change it while the log is in use. Further tests cover the
 * line format, appending, writing from several threads and a settings file that cannot be written.
 */
#include "app/loger.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/quorlexbuilder.h"
#include "platform/commandline.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "support/tempfolder.h"

namespace P = Kelmaride::Platform;
using Kelmaride::Quorlex::Loger;
using Kelmaride::Quorlex::QuorlexBuilder;

class LogerTest : public ::testing::Test
{
protected:
    void SetUp() override { P::SetProgramFolder(home.Path()); }
    // Program folder and command line outlive a single test, so both are cleared here. This runs
    // before the fixture is destroyed, so the path is reset before the temporary folder goes.
    void TearDown() override
    {
        P::SetProgramFolder("");
        P::SetCommandLine({});
    }

    P::IniFile Config() const { return P::IniFile(home / "Config.ini"); }
    // The fallback -100 lies outside the thresholds the tests expect, so a missing key cannot pass
    // for a stored value.
    int StoredThreshold() const { return Config().ReadInteger("Log", "WriteLowest", -100); }
    // Takes text rather than a number, so that a test can also store "junk".
    void SetThreshold(const std::string& value) { Config().WriteString("Log", "WriteLowest", value); }

    // "yyyy-mm-dd hh:nn:ss" followed by the rest of the line.
    static bool HasDateTimeThen(const std::string& line, const std::string& rest)
    {
        const std::string shape = "dddd-dd-dd dd:dd:dd";
        if (line.size() != shape.size() + rest.size() || line.compare(shape.size(), rest.size(), rest) != 0)
            return false;
        // A "d" in the shape asks for a digit, and other characters must match exactly. The cast
        // is needed because isdigit is undefined for negative values, which bytes of UTF-8 text
        // can have as plain char.
        for (std::size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
                return false;
        return true;
    }

    std::string LogText() const
    {
        // Binary mode keeps "\r\n" visible to the tests. A missing file gives the same empty
        // string as an empty one.
        std::ifstream in(home / "log.log", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The messages are one letter long because Messages() picks out a single character per line.
    static void WriteOneOfEach(Loger& log)
    {
        log.Debug("M", "d");
        log.Info("M", "i");
        log.Warn("M", "w");
        log.Error("M", "e");
    }
    // The messages of the lines written, in order.
    std::string Messages() const
    {
        std::string messages;
        std::istringstream lines(LogText());
        // getline removes only "\n", so a line ends in "\r" and its message is the character
        // before that. This works for one-letter messages, and lines need at least two characters.
        for (std::string line; std::getline(lines, line);)
            messages += line.substr(line.size() - 2, 1);
        return messages;
    }

    TempFolder home;
};

TEST_F(LogerTest, TheDebugSwitchDecidesTheStoredThreshold)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* stored; // nullptr: no key
        int expected;
    };
    // Without the switch the threshold becomes 3, whatever was stored. With it a stored 0 or 1
    // stays, while a missing key or the value 7 becomes 2. The switch counts in all lower or all
    // upper case, not as "-Debug".
    const Case cases[] = {
        {{"quorlex"}, "0", 3},
        {{"quorlex", "-m"}, nullptr, 3},
        {{"quorlex", "-debug"}, nullptr, 2},
        {{"quorlex", "-DEBUG"}, "1", 1},
        {{"quorlex", "-x", "-DEBUG"}, "0", 0},
        {{"quorlex", "-x", "-debug"}, "7", 2},
        {{"quorlex", "-x", "-y", "-debug"}, "0", 3}, // third argument does not count
        {{"quorlex", "-Debug"}, "0", 3},
    };
    for (const Case& c : cases) {
        // Removes what the case before stored; otherwise a case without a key would start with an
        // old value.
        std::filesystem::remove(home / "Config.ini");
        if (c.stored)
            SetThreshold(c.stored);
        P::SetCommandLine(c.arguments);
        Loger log("ignored");
        EXPECT_EQ(StoredThreshold(), c.expected) << c.arguments.back() << " with " << (c.stored ? c.stored : "none");
    }
}

TEST_F(LogerTest, WithoutTheSwitchNothingIsWritten)
{
    SetThreshold("0");
    P::SetCommandLine({"quorlex"});
    // Creating the log replaces the stored 0 by 3, which is above every level, errors included.
    Loger log("ignored");
    WriteOneOfEach(log);
    EXPECT_EQ(LogText(), "");
}

TEST_F(LogerTest, TheThresholdIsReadAgainForEveryLine)
{
    P::SetCommandLine({"quorlex", "-debug"});
    SetThreshold("1");
    Loger log("ignored");
    WriteOneOfEach(log);
    EXPECT_EQ(Messages(), "we");

    // Values out of range or not numeric silence the log instead of falling back to a default, so
    // the text stays at "we".
    for (const char* outside : {"-5", "7", "junk"}) {
        SetThreshold(outside);
        WriteOneOfEach(log);
        EXPECT_EQ(Messages(), "we") << outside;
    }
    SetThreshold("0");
    WriteOneOfEach(log);
    // The first "we" is from threshold 1; the 0 then adds all four letters, "diwe".
    EXPECT_EQ(Messages(), "wediwe");
}

TEST_F(LogerTest, LineFormat)
{
    P::SetCommandLine({"quorlex", "-debug"});
    SetThreshold("0");
    Loger log("ignored");
    log.Info("WinMain", "only one instance can be running");
    log.Error("Loginer::Execute", "在线");
    const std::string text = LogText();
    // The 2 takes in the line end itself, so the first piece holds one complete line and the
    // second starts at the next timestamp.
    const std::size_t firstEnd = text.find("\r\n") + 2;
    // Info lines carry the label "debug", the same as Debug lines.
    EXPECT_TRUE(HasDateTimeThen(text.substr(0, firstEnd), "  debug  WinMain   only one instance can be running\r\n"))
        << text;
    EXPECT_TRUE(HasDateTimeThen(text.substr(firstEnd), "  error  Loginer::Execute   在线\r\n")) << text;
}

TEST_F(LogerTest, AppendsToTheExistingLog)
{
    std::ofstream(home / "log.log", std::ios::binary) << "old\r\n";
    P::SetCommandLine({"quorlex", "-debug"});
    SetThreshold("2");
    Loger log("ignored");
    log.Error("M", "e");
    EXPECT_EQ(LogText().substr(0, 5), "old\r\n");
    // The "d" is the last letter of "old", the line that was there before; the "e" is the new
    // error.
    EXPECT_EQ(Messages(), "de");
}

TEST_F(LogerTest, LinesOfManyThreadsNeverInterleave)
{
    P::SetCommandLine({"quorlex", "-debug"});
    SetThreshold("0");
    Loger log("ignored");
    const std::string payload(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                log.Warn("T" + std::to_string(t), payload);
        });
    for (auto& thread : threads)
        thread.join();
    std::istringstream lines(LogText());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // The timestamp takes 19 characters and "  warn  " takes 8, so the two-character module
        // name starts at 27.
        const std::string module = line.size() > 20 ? line.substr(19 + 8, 2) : "";
        // Comparing the full line, length included, catches a piece of another thread's line
        // anywhere in it.
        const bool whole = (module == "T0" || module == "T1" || module == "T2" || module == "T3") &&
                           HasDateTimeThen(line, "  warn  " + module + "   " + payload + "\r");
        ASSERT_TRUE(whole) << line;
    }
    // Four threads write 50 lines each; a lost or split line would change the count.
    EXPECT_EQ(count, 200);
}

TEST_F(LogerTest, AnUnwritableSettingsFileDoesNotStopTheLog)
{
    SetThreshold("0");
    // Needs an account that is bound by file permissions, so that storing the 3 fails and the 0
    // stays in force. That is why the warning below is still written.
    std::filesystem::permissions(home / "Config.ini", std::filesystem::perms::owner_read);
    P::SetCommandLine({"quorlex"});
    Loger log("ignored"); // cannot switch the log off: it reports that and goes on
    EXPECT_EQ(StoredThreshold(), 0);
    log.Warn("M", "w");
    EXPECT_NE(LogText().find("error  Config.ini   读写文件出错！"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("warn  M   w\r\n"), std::string::npos);
}

TEST_F(LogerTest, WithoutABuilderTheLogWritesNothing)
{
    SetThreshold("0");
    QuorlexBuilder::GetInstance().GetLoger().Error("M", "e");
    // Asks for the file itself, because LogText() could not tell a missing log from an empty one.
    EXPECT_FALSE(std::filesystem::exists(home / "log.log"));
}
