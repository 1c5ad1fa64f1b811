/*
 * Runs the program's start-up against a fake host and compares the calls it makes, in order, with
 * an expected line of words. The fixture prepares a program folder with settings and a language
 * file, and records message boxes instead of showing them. Each run sets the command line, opens
 * the log, calls WinMain and ends the log before the test reads it. Tests steer the start-up
 * through the host's fields, the settings or an instance lock held by the test itself. They cover
 * refusal, update check, login, failures and the order of clean-up.
 */
#include "app/winmain.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "app/applanguage.h"
#include "app/quorlexbuilder.h"
#include "platform/commandline.h"
#include "platform/exception.h"
#include "platform/fakemessagebox.h"
#include "platform/instancelock.h"
#include "platform/modalresult.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "support/scopedenv.h"
#include "test_appconfig_fixture.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace Language = Kelmaride::Language;

namespace {

// Records the start-up's calls as one line of words; throws where told to.
class FakeHost : public Quorlex::StartupHost
{
public:
    std::string calls;
    bool update1 = false;
    bool update2 = false;
    bool xmlFails = false;
    // With this default a run ends after the login dialog, before any window or message loop.
    int loginResult = Platform::mrCancel;
    // Holds one of the words passed to Call, such as "Login"; that step then fails.
    std::string throwIn;
    bool languageAliveAtAgentDeletion = false;
    // Left empty until the call comes, so that "never applied" can be told from language 0.
    std::optional<int> interfaceLanguage;
    std::string callsBeforeLanguage;

    // Does not go through Call, so the expected lines leave it out. It keeps a copy of the calls
    // made so far, which shows when it came.
    void ApplyInterfaceLanguage(std::uint8_t language) override
    {
        interfaceLanguage = language;
        callsBeforeLanguage = calls;
    }
    void PinToFirstProcessor() override { Call("Pin"); }
    void SetApplicationTitle(const std::u16string& title) override
    {
        Call("Title");
        this->title = title;
    }
    void CreateUpdateModule() override { Call("Update"); }
    bool NewVersionAvailable(int component) override
    {
        // The component number is part of the word, so a test can see whether the second check was
        // made or skipped.
        Call("New" + std::to_string(component));
        return component == 1 ? update1 : update2;
    }
    void RunUpdateWizard() override { Call("Wizard"); }
    std::unique_ptr<Platform::XmlDocument> CreateXmlDocument() override
    {
        Call("Xml");
        if (xmlFails)
            throw Platform::Exception("no parser");
        // Uses the real implementation, so the start-up goes on with a genuine document unless the
        // test asks for a failure.
        return Quorlex::StartupHost::CreateXmlDocument();
    }
    void CreateBusinessAgent() override { Call("Agent"); }
    void DeleteBusinessAgent() override
    {
        Call("DeleteAgent");
        // Has to be noted at this moment: the language object is gone by the time WinMain returns.
        languageAliveAtAgentDeletion = Language::TheAppLanguage != nullptr;
    }
    int RunLoginDialog() override
    {
        Call("Login");
        return loginResult;
    }
    void InitializeApplication() override { Call("Init"); }
    void CreateMainWindows() override { Call("Windows"); }
    void RunMessageLoop() override { Call("Loop"); }

    std::u16string title;

private:
    void Call(const std::string& name)
    {
        // The word is added before the throw, so a failing step is the last word in the line.
        calls += (calls.empty() ? "" : " ") + name;
        if (name == throwIn)
            throw Platform::Exception(name + " failed");
    }
};

const char kServerUrl[] = "http://chat.quorlex.example/quorlex";

} // namespace

class WinMainTest : public AppConfigTest
{
protected:
    // Start() comes last so that the folders, the language file and the settings are already on
    // disk when it runs.
    WinMainTest()
    {
        MakeFolder("data/chat");
        MakeFolder("Language");
        WriteFile("Language/QuorlexCHS.ini", "[String]\n");
        WriteFile("Config.ini", "[Log]\nWriteLowest=0\n");
        Start();
    }
    ~WinMainTest() override
    {
        log.reset();
        // The command line outlives the fixture object, so it is cleared to keep one test's
        // arguments out of the next.
        Platform::SetCommandLine({});
    }

    // The log object is created just before WinMain and ended right after it, so LogText reads the
    // file when nothing is writing to it. Calling Run again within one test is fine; each call
    // replaces the arguments and the exit code.
    void Run(std::vector<std::string> arguments)
    {
        Platform::SetCommandLine(std::move(arguments));
        log.emplace();
        exitCode = Quorlex::WinMain(host);
        log.reset();
    }

    // Another instance for the same server and version.
    Platform::InstanceLock HoldInstance() { return Platform::InstanceLock::Create(std::string(kServerUrl) + "6.1"); }

    std::string LogText() const
    {
        // Binary mode keeps the "\r\n" line ends that the tests search for.
        std::ifstream in(PathOf("log.log"), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    ScopedEnv runtimeFolder{"XDG_RUNTIME_DIR", folder.Path().c_str()};
    Platform::UiThread ui;
    Platform::RecordingMessageBox boxes;
    FakeHost host;
    std::optional<Quorlex::QuorlexBuilder> log;
    // Starts at a value other than 0, so a test that expects 0 also shows that WinMain returned.
    int exitCode = -1;
};

// New2 is missing because component 1 had no new version; Init, Windows and Loop are missing
// because the login did not succeed.
constexpr char kFullRunCancelled[] = "Pin Title Update New1 Xml Agent Login DeleteAgent";

TEST_F(WinMainTest, OneInstancePerServerAndVersionUnlessAllowed)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool isMulti;
        bool refused;
    };
    // The switch counts as first or second argument, in either case of the letter. The IsMulti
    // setting has the same effect without a switch.
    const Case cases[] = {
        {{"quorlex", "-debug"}, false, true},
        {{"quorlex", "-m"}, false, false},
        {{"quorlex", "-debug", "-M"}, false, false},
        {{"quorlex", "-x", "-debug", "-m"}, false, true}, // a third argument does not count
        {{"quorlex", "-debug", "-x"}, false, true},
        {{"quorlex", "-debug"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + (c.isMulti ? " IsMulti" : ""));
        Quorlex::AppConfig::GetGeneralConfig().SetIsMulti(c.isMulti);
        Quorlex::AppConfig::GetGeneralConfig().Save();
        host.calls.clear();
        const std::size_t boxesBefore = boxes.Shown().size();
        const Platform::InstanceLock other = HoldInstance();
        // Also shows that the previous round released its lock; if it had not, the refusals below
        // would prove nothing.
        ASSERT_FALSE(other.AlreadyExisted());
        Run(c.arguments);
        EXPECT_EQ(exitCode, 0);
        // A refused start stops after Pin, before the title is set, and still returns 0.
        EXPECT_EQ(host.calls, c.refused ? "Pin" : kFullRunCancelled);
        EXPECT_EQ(boxes.Shown().size(), boxesBefore + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(boxes.Shown().back().text, u"Quorlex在线客服已经运行！");
            EXPECT_EQ(boxes.Shown().back().title, u"Quorlex通知");
            EXPECT_EQ(boxes.Shown().back().type, Platform::MB_ICONQUESTION);
        }
    }
    // The last round was not refused, so this line stems from an earlier run: opening the log
    // again keeps what was there.
    EXPECT_NE(LogText().find("  debug  WinMain   only one instance can be running\r\n"), std::string::npos);
}

TEST_F(WinMainTest, AnotherServerOrVersionIsAnotherInstance)
{
    // The lock name is the server URL followed by the version, so 6.0 in place of 6.1 gives a
    // different lock.
    const Platform::InstanceLock other = Platform::InstanceLock::Create(std::string(kServerUrl) + "6.0");
    Run({"quorlex"});
    EXPECT_EQ(host.calls, kFullRunCancelled);
}

TEST_F(WinMainTest, UpdateCheckAndLogin)
{
    struct Case
    {
        bool update1;
        bool update2;
        int login;
        const char* calls;
    };
    // Component 2 is asked about after component 1 reports a new version, and the wizard runs when
    // both do. It then takes the place of the rest: the third row never reaches Login, although
    // that would return mrOk. A login result of 7 is handled like a cancel.
    const Case cases[] = {
        {false, true, Platform::mrCancel, kFullRunCancelled},
        {true, false, Platform::mrCancel, "Pin Title Update New1 New2 Xml Agent Login DeleteAgent"},
        {true, true, Platform::mrOk, "Pin Title Update New1 New2 Wizard"},
        {false, false, Platform::mrOk, "Pin Title Update New1 Xml Agent Login Init Windows Loop DeleteAgent"},
        {false, false, 7, kFullRunCancelled},
    };
    for (const Case& c : cases) {
        // A fresh host clears the recorded calls and the flags of the previous row.
        host = FakeHost();
        host.update1 = c.update1;
        host.update2 = c.update2;
        host.loginResult = c.login;
        Run({"quorlex"});
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(exitCode, 0);
    }
    EXPECT_EQ(host.title, u"Quorlex网站在线客服系统");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WinMainTest, ACancelledLoginDeletesTheAgentBeforeTheLanguageObject)
{
    Run({"quorlex"});
    // The agent may still need the language object while it is being deleted, so the object has to
    // go second.
    EXPECT_TRUE(host.languageAliveAtAgentDeletion);
    EXPECT_EQ(Language::TheAppLanguage, nullptr);
}

// Before anything can show, so that even the first message box speaks the operator's language.
TEST_F(WinMainTest, TheLoadedInterfaceLanguageIsAppliedFirst)
{
    const struct
    {
        const char* setting;
        const char* file;
        int applied;
    } cases[] = {
        {"2", "Language/QuorlexJPN.ini", 2},
        {"3", nullptr, 0}, // no file for it: the language object stays in Simplified Chinese
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        singletons.reset(); // it would write its settings back over the file below
        if (c.file != nullptr)
            WriteFile(c.file, "[String]\n");
        WriteFile("Config.ini", std::string("[Log]\nWriteLowest=0\n[General]\nLanguage=") + c.setting + "\n");
        // Builds the settings again from the file just written.
        Start();
        host.interfaceLanguage.reset();
        host.calls.clear();
        Run({"quorlex"});
        // For setting 3 the value applied is 0: the host is told the language that was really
        // loaded, not the one asked for.
        EXPECT_EQ(host.interfaceLanguage, c.applied);
        // An empty line means that not even Pin had been called yet.
        EXPECT_EQ(host.callsBeforeLanguage, "");
    }
}

TEST_F(WinMainTest, MissingXmlParserSaysSoAndEnds)
{
    host.xmlFails = true;
    Run({"quorlex"});
    // The start-up ends at the failed step: neither the agent nor the login dialog is reached.
    EXPECT_EQ(host.calls, "Pin Title Update New1 Xml");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"请安装MSXML解析器。\n\nMSXML可在Quorlex或微软网站下载。");
    // The instance is free again for the next start.
    EXPECT_FALSE(HoldInstance().AlreadyExisted());
}

TEST_F(WinMainTest, FailuresAfterTheLockEndTheProgramQuietlyButLeaveALogLine)
{
    struct Case
    {
        const char* throwIn;
        const char* calls;
        bool boxShown;
        const char* logLine;
    };
    // Failures in Update and Agent leave just an error line in the log. Failures in Login and Loop
    // also show their text in a message box and are logged as warnings.
    const Case cases[] = {
        {"Update", "Pin Title Update", false, "  error  WinMain   Update failed\r\n"},
        {"Agent", "Pin Title Update New1 Xml Agent", false, "  error  WinMain   Agent failed\r\n"},
        {"Login", "Pin Title Update New1 Xml Agent Login", true, "  warn  Quorlex::   Login failed\r\n"},
        {"Loop", "Pin Title Update New1 Xml Agent Login Init Windows Loop", true,
         "  warn  Quorlex::   Loop failed\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.throwIn);
        host = FakeHost();
        host.throwIn = c.throwIn;
        // The login must succeed for the start-up to get as far as Loop; the rows that fail
        // earlier never use this value.
        host.loginResult = Platform::mrOk;
        const std::size_t boxesBefore = boxes.Shown().size();
        Run({"quorlex", "-debug"});
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(boxes.Shown().size(), boxesBefore + (c.boxShown ? 1 : 0));
        if (c.boxShown) {
            EXPECT_EQ(boxes.Shown().back().text, Platform::Utf8ToUtf16(std::string(c.throwIn) + " failed"));
        }
        EXPECT_NE(LogText().find(c.logLine), std::string::npos) << LogText();
        // The lock taken by this check is a temporary and is released at once, so the next round
        // can start.
        EXPECT_FALSE(HoldInstance().AlreadyExisted());
    }
}

TEST_F(WinMainTest, AFreshProgramFolderGetsTheFoldersTheClientWritesIn)
{
    // Removes what the fixture's constructor made, so the data/chat folder found below must have
    // been created by the run.
    std::filesystem::remove_all(PathOf("data"));
    Run({"quorlex"});
    EXPECT_EQ(host.calls, kFullRunCancelled);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(PathOf("data/chat/Config.ini")));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("Cache")));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("Files/Capture")));
}
