/*
 * Runs Quorlex::Loginer against simulated chat servers on loopback ports and checks what it sends,
 * reports, logs and does to the settings. The fixture writes a settings file that names server A
 * and a centre server, loads it, and installs a fake clock. A test then starts a login, waits
 * until the handler has stored its report in Reports, and compares that report with the requests
 * the servers recorded, the log lines and AppConfig. Settings, log and language pointer are
 * program-wide, so tests with several cases reset what an earlier case changed, or count from a
 * value taken before the login.
 */
#include "comm/threads/loginer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "comm/http/loopback.h"
#include "comm/http/xmlhttprequestfixture.h"
#include "platform/clock.h"
#include "platform/fakeclock.h"
#include "platform/inifile.h"
#include "platform/thread.h"
#include "support/patience.h"

namespace {

namespace AppConfig = Quorlex::AppConfig;
namespace Language = Kelmaride::Language;
using Quorlex::LoginDoneEventArgs;

constexpr char kCompany[] = "co1";
constexpr char kOperator[] = "op1";
// The ampersand would end the query field and the space is not allowed in a URL, so the value
// reaches the server whole only if it is escaped.
constexpr char kPassword[] = "p&w 1";
constexpr char kStartSettingsPath[] = "data\\chat\\Config.ini";
// Expected both when a chain of redirects closes on itself and when no server can be reached.
constexpr char kTimeoutText[] = "登录超时，请检查您的网络连接并重试！";
// Expected when an ID is refused before sending and when the switch to the operator's settings
// file fails.
constexpr char kUnexpectedErrorText[] = "登录时发生意外错误，请重试；如果问题依然存在，请联系技术支持。";
constexpr char kErrorColumn[] = "error  Loginer.RunnerThread.Execute   ";
constexpr char kModuleColumn[] = "debug  Loginer.RunnerThread.Execute   ";
// The tick goes on the wire as a signed 32-bit number.
constexpr std::uint32_t kStartTick = 0x80000005;
// 0x80000005 is 2147483653; read as signed it is 2147483653 - 4294967296 = -2147483643.
constexpr char kStartTickText[] = "-2147483643";
// Ten minutes. Both tests that pass it install a GateClock first, so the worker is held at the
// gate for as long as the test needs.
constexpr std::uint32_t kRetryDelayMs = 600000;
// A bound on waits for other threads; reached only when a test fails.
constexpr auto kWaitLimit = kEventPatience;
// A server that says nothing for longer than any request waits.
constexpr auto kSilentServerDelay = std::chrono::minutes(2);
// Cancelling a stalled login must not freeze the window that owns the Loginer: far under the silence,
// with the margin of a loaded machine.
constexpr auto kDestroyBound = std::chrono::seconds(10);

std::string UrlOf(int port)
{
    return "http://127.0.0.1:" + std::to_string(port) + "/quorlex";
}

// Polls on the calling thread and tests the condition at least once before looking at the time. It
// takes no lock, so the condition must do its own synchronising with other threads. The limit is
// measured on the steady clock, since the Platform clock is faked here and need not advance.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The handler's calls, in order.
class Reports
{
public:
    // The returned handler holds a pointer to this object, so Reports must outlive each Loginer it
    // is given to. Tests keep the Loginer as a local and Reports as a fixture member, which gives
    // that order.
    Quorlex::Loginer::LoginDoneHandler Handler()
    {
        return [this](Quorlex::Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args) {
            // The handler may run on a worker while the test thread reads. One lock covers both
            // vectors, so senders_[i] belongs to reports_[i].
            std::lock_guard lock(mutex_);
            senders_.push_back(&sender);
            // The event is copied because args is destroyed when the handler returns.
            reports_.push_back(*args);
            changed_.notify_all();
        };
    }

    // The reports so far once there are `count` of them, or when the wait gives up.
    std::vector<LoginDoneEventArgs> WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        // The outcome of the wait is dropped, so a caller must check the size of the returned list
        // before indexing it.
        changed_.wait_for(lock, kWaitLimit, [&] { return reports_.size() >= count; });
        return reports_;
    }

    std::size_t Count()
    {
        std::lock_guard lock(mutex_);
        return reports_.size();
    }

    std::vector<Quorlex::Loginer*> Senders()
    {
        std::lock_guard lock(mutex_);
        return senders_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<LoginDoneEventArgs> reports_;
    std::vector<Quorlex::Loginer*> senders_;
};

// The program-wide language pointer, cleared even when a test fails half-way.
struct ScopedTheAppLanguage
{
    // The pointer is borrowed, so the language object has to be declared before this guard: the
    // guard then goes first and clears the pointer while the object still exists. The previous
    // value is not restored; the pointer ends as null.
    explicit ScopedTheAppLanguage(Language::AppLanguage* language) { Language::TheAppLanguage = language; }
    ~ScopedTheAppLanguage() { Language::TheAppLanguage = nullptr; }
};

// Records what would have ended the process.
class RecordingFailureHandler
{
public:
    RecordingFailureHandler()
    {
        // The lambda captures this and may be called from a worker thread, hence the lock around
        // the list.
        AppConfig::SetFailureHandler([this](const std::string& message) {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
        });
    }
    // Replaces the lambda before the mutex and list it refers to are destroyed.
    ~RecordingFailureHandler() { AppConfig::SetFailureHandler({}); }
    // A copy would not be the object the installed lambda writes to, and its destructor would
    // remove the handler early.
    RecordingFailureHandler(const RecordingFailureHandler&) = delete;
    RecordingFailureHandler& operator=(const RecordingFailureHandler&) = delete;

    std::vector<std::string> Messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

// Holds every sleep until Open, so that a worker can be caught inside its delay.
class GateClock final : public Platform::Clock
{
public:
    std::uint32_t TickCount() override { return ticks_.TickCount(); }
    void Sleep(std::uint32_t ms) override
    {
        {
            std::unique_lock lock(mutex_);
            // Counted and announced before blocking, so WaitForSleeper returns while the worker is
            // still held inside its delay.
            ++sleeps_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        }
        // Done after the gate's lock is released, so the fake clock's own work does not block Open
        // or another sleeper.
        ticks_.Sleep(ms);
    }
    std::chrono::system_clock::time_point Now() override { return ticks_.Now(); }

    void Open()
    {
        std::lock_guard lock(mutex_);
        // Nothing sets this back to false, so sleeps that begin after Open pass straight through.
        open_ = true;
        changed_.notify_all();
    }
    bool WaitForSleeper()
    {
        std::unique_lock lock(mutex_);
        // The count is never lowered, so this also succeeds when the sleeper has already gone on.
        // A false result means that no sleep began within the limit.
        return changed_.wait_for(lock, kWaitLimit, [this] { return sleeps_ > 0; });
    }

private:
    Platform::FakeClock ticks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int sleeps_ = 0;
    bool open_ = false;
};

// Server A (`server`) is the configured one, B (`other`) a redirect target; the centre server refuses
// connections unless a test configures another.
class LoginerTest : public XmlHttpRequestTest
{
protected:
    // The folder of kStartSettingsPath has to exist before a login can save the settings there.
    LoginerTest() { std::filesystem::create_directories(folder / "data/chat"); }

    void SetUp() override
    {
        XmlHttpRequestTest::SetUp();
        ASSERT_TRUE(other.Start());
        // Both servers know the same account, so a login redirected from A to B can be accepted on
        // B.
        for (ChatSim::ChatSim* sim : {&server, &other})
            sim->AddAccount({.company = kCompany, .operatorId = kOperator, .password = kPassword, .serverId = "S1"});
        // With the centre server on a closed port, a fallback that a test did not intend ends in a
        // failed login instead of reaching a simulated server.
        Configure(server.BaseUrl(), UrlOf(closed.Port()));
    }

    // As the program-wide file gives them at start-up.
    void Configure(const std::string& configuredUrl, const std::string& centerUrl)
    {
        // This file holds the server addresses. It is a different file from the one at
        // kStartSettingsPath, which is the one a login switches away from.
        Platform::IniFile file(folder / "Config.ini");
        file.WriteInteger("Server", "QuorlexUrlsCount", 1);
        file.WriteString("Server", "QuorlexUrls.0", configuredUrl);
        file.WriteInteger("Server", "CurQuorlexUrlIndex", 0);
        file.WriteString("Server", "CenterQuorlexUrl", centerUrl);
        // Reads the values just written, so it must follow them. It also makes kStartSettingsPath
        // the current settings path again, which matters when Configure is called after an
        // accepted login.
        AppConfig::Load(kStartSettingsPath);
        // Set after the load, which could otherwise replace it. Without a proxy the requests go
        // straight to the loopback servers.
        AppConfig::GetProxyConfig().SetType(AppConfig::PROXY_TYPE_NONE);
    }

    void Login(Quorlex::Loginer& loginer, std::uint32_t delayMs = 0, const std::string& operatorId = kOperator,
               const std::string& password = kPassword)
    {
        loginer.Login(delayMs, kCompany, operatorId, password, "", 0, "", "");
    }

    // One attempt with no delay, and its report.
    LoginDoneEventArgs LoginOnce()
    {
        // Reports pile up over the cases of one test. With two already stored, the next login
        // waits for three and its own report is all[2].
        const std::size_t before = reports.Count();
        Quorlex::Loginer loginer;
        loginer.SetOnLoginDone(reports.Handler());
        Login(loginer);
        const std::vector<LoginDoneEventArgs> all = reports.WaitFor(before + 1);
        EXPECT_EQ(all.size(), before + 1);
        // When the wait gives up, the EXPECT above has already failed the test; an empty report
        // keeps the index within range.
        return all.size() > before ? all[before] : LoginDoneEventArgs();
    }

    std::size_t LogCount(const std::string& line) const
    {
        const std::vector<std::string> lines = LogLines();
        // Matches the start of a line, so a caller may leave out the changing tail, such as the
        // URL or the error text.
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(line); }));
    }

    Platform::FakeClock ticks{kStartTick};
    // Declared after ticks, so it is destroyed first and the program's clock stops pointing at
    // ticks before ticks is gone.
    Platform::ScopedClock clock{ticks};
    ChatSim::ChatSim other;
    Loopback::ClosedPort closed;
    // A second refusing port, so that a dead configured server and a dead centre server can have
    // different addresses.
    Loopback::ClosedPort alsoClosed;
    Reports reports;
};

// Compares the whole query field by field for each language, then checks that the session ID in
// the report is also the one stored in the session.
TEST_F(LoginerTest, SendsTheLoginInEveryLanguageAndStoresTheSession)
{
    const std::string version = AppConfig::GetGeneralConfig().GetProductVersion();
    ASSERT_FALSE(version.empty());
    const struct
    {
        std::int32_t language;
        // What the language adds to the query: nothing for LANG_CHS, one lan field for the others.
        std::vector<ChatSim::Field> lan;
    } cases[] = {{Language::LANG_CHS, {}},
                 {Language::LANG_ENG, {{"lan", "en"}}},
                 {Language::LANG_JPN, {{"lan", "ja"}}},
                 {Language::LANG_CHS_TW, {{"lan", "zh-tw"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        server.ClearRequests();
        // No language object is installed by this test, so the configured value decides which lan
        // field is sent.
        AppConfig::GetGeneralConfig().SetLanguage(c.language);

        const LoginDoneEventArgs done = LoginOnce();

        const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, "/quorlex/OperatorServer");
        // The comparison of vectors includes the order: the optional lan field comes after isHide,
        // and tm is last.
        std::vector<ChatSim::Field> expected = {
            {"cmd", "301"},          {"companyID", kCompany}, {"operatorID", kOperator},
            {"password", kPassword}, {"version", version},    {"isHide", "0"}};
        expected.insert(expected.end(), c.lan.begin(), c.lan.end());
        // The login has no delay, so the fake clock still stands at its start tick in all four
        // cases.
        expected.push_back({"tm", kStartTickText});
        EXPECT_EQ(requests[0].queryFields, expected);
        EXPECT_TRUE(done.accepted);
        EXPECT_FALSE(done.sessionID.empty());
        EXPECT_NE(done.sessionID, "S-1");
        EXPECT_EQ(session.id, done.sessionID);
    }
}

// Sets every part of the receipt to something recognisable, then follows it into the report and
// checks that the settings in force afterwards are those of the operator's own file.
TEST_F(LoginerTest, AnAcceptedLoginReportsTheReceiptAndSwitchesToTheOperatorsSettings)
{
    server.AddAccount({.company = kCompany,
                       .operatorId = "admin",
                       .password = kPassword,
                       .serverId = "S9",
                       .type = 5,
                       .status = 4,
                       .rights = {"1_1", "2_2"}});
    server.SetLoginPolicy({.text = "welcome", .newerVersion = true, .oneTimeId = "77"});
    // Changed in memory and not saved by the test. It is expected later both in the start file and
    // in the settings after the switch, so the login itself has to save it.
    AppConfig::GetProxyConfig().SetServer("proxy.example");
    Quorlex::Loginer loginer;
    loginer.SetOnLoginDone(reports.Handler());

    Login(loginer, 0, "admin");

    const std::vector<LoginDoneEventArgs> all = reports.WaitFor(1);
    ASSERT_EQ(all.size(), 1u);
    const LoginDoneEventArgs& done = all[0];
    EXPECT_EQ(reports.Senders(), std::vector<Quorlex::Loginer*>{&loginer});
    EXPECT_EQ(done.companyID, kCompany);
    EXPECT_EQ(done.operatorID, "admin");
    EXPECT_EQ(done.password, kPassword);
    EXPECT_EQ(done.serverID, "S9");
    EXPECT_TRUE(done.accepted);
    EXPECT_TRUE(done.oldVersion);
    EXPECT_TRUE(done.administrator);
    EXPECT_TRUE(done.hidden);
    EXPECT_EQ(done.oneTimeID, "77");
    EXPECT_EQ(done.message, "welcome");
    EXPECT_EQ(done.serverUrl, server.BaseUrl());
    Quorlex::RightsFlags rights{};
    // The expected flags come from the same decoder the program has. This checks that the rights
    // reach the report, not which flag each text stands for.
    Quorlex::DecodeRights("1_1,2_2", true, rights);
    EXPECT_EQ(done.rights, rights);

    EXPECT_EQ(AppConfig::GetSettingsPath(), folder / "admin@co1@Config.ini");
    EXPECT_TRUE(std::filesystem::exists(folder / "admin@co1@Config.ini"));
    // Saved before the reload, which would otherwise have put the file's value back.
    EXPECT_EQ(AppConfig::GetProxyConfig().GetServer(), "proxy.example");
    EXPECT_EQ(Platform::IniFile(folder / "data/chat/Config.ini").ReadString("Proxy", "Server", ""), "proxy.example");
    EXPECT_EQ(AppConfig::GetServerConfig().GetCurrentUrl(), server.BaseUrl());
    EXPECT_EQ(LogCount(std::string(kModuleColumn) + "Login ret=<"), 1u);
}

// Each way of not being logged in must leave both the settings path and the current server as they
// were. The cases share one fixture, so a switch made by one would also show in those after it.
TEST_F(LoginerTest, ARefusedOrUnreadableLoginKeepsTheSettings)
{
    const struct
    {
        const char* name;
        ChatSim::LoginPolicy policy;
        std::string password;
        std::optional<ChatSim::Reply> reply;
        std::string message; // empty: a failure text of the client
        bool oldVersion;     // a refusal keeps the receipt's flag, a failure clears it
    } cases[] = {
        {"refused",
         {.answer = ChatSim::LoginAnswer::Refuse, .text = "账号已停用", .newerVersion = true},
         kPassword,
         std::nullopt,
         "账号已停用",
         true},
        {"wrong password", {}, "wrong", std::nullopt, std::string(ChatSim::kBadCredentialsText), false},
        {"unreadable", {}, kPassword, ChatSim::Reply{.body = "<content><msg tp="}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetLoginPolicy(c.policy);
        // The fault applies to a single request, so it has to be set just before the login it is
        // meant for.
        if (c.reply)
            server.InjectNext(1, ChatSim::Fault{.reply = c.reply});
        // Taken before the login, because the log keeps the lines of earlier cases. The reply is
        // cut off inside a tag, and the log line is expected to quote it.
        const std::size_t errorsBefore = LogCount("error  Loginer.RunnerThread.Execute   Parse the ret with an "
                                                  "exception，ret:<content><msg tp=");
        Quorlex::Loginer loginer;
        loginer.SetOnLoginDone(reports.Handler());
        const std::size_t before = reports.Count();
        Login(loginer, 0, kOperator, c.password);
        const std::vector<LoginDoneEventArgs> all = reports.WaitFor(before + 1);
        ASSERT_EQ(all.size(), before + 1);
        const LoginDoneEventArgs& done = all.back();

        EXPECT_FALSE(done.accepted);
        EXPECT_EQ(done.oldVersion, c.oldVersion);
        if (c.message.empty()) {
            // The client's own text is not fixed here beyond being present; the log line is what
            // shows that parsing failed.
            EXPECT_FALSE(done.message.empty());
            EXPECT_EQ(LogCount("error  Loginer.RunnerThread.Execute   Parse the ret with an exception，ret:"
                               "<content><msg tp="),
                      errorsBefore + 1);
        } else {
            EXPECT_EQ(done.message, c.message);
        }
        EXPECT_EQ(AppConfig::GetSettingsPath(), kStartSettingsPath);
        EXPECT_EQ(AppConfig::GetServerConfig().GetCurrentUrl(), server.BaseUrl());
    }
}

// Follows redirects between two servers and counts the requests on each, which shows where the
// chain was cut.
TEST_F(LoginerTest, RedirectsAreFollowedUntilAServerComesTwice)
{
    const auto redirect = [](const std::string& url) {
        // The flag is set on each redirect so that the failing cases can show it being dropped
        // from the report.
        return ChatSim::LoginPolicy{.answer = ChatSim::LoginAnswer::Redirect, .redirectUrl = url, .newerVersion = true};
    };
    const std::string b = other.BaseUrl();
    const struct
    {
        const char* name;
        ChatSim::LoginPolicy a;
        ChatSim::LoginPolicy b;
        // In the second case A sends to B, B to A, and A to B again. B is then known and the chain
        // stops, after two requests to A and one to B. A is asked twice because being the starting
        // point does not count as having been a redirect target.
        std::size_t requestsToA;
        std::size_t requestsToB;
        bool accepted;
    } cases[] = {
        {"A to B, accepted on B", redirect(b), {}, 1, 1, true},
        {"A to B to A to B", redirect(b), redirect(server.BaseUrl()), 2, 1, false},
        // Only the letter case differs, so B counts as visited and is not asked again.
        {"A to B to b", redirect(b), redirect("HTTP://127.0.0.1:" + std::to_string(other.Port()) + "/QUORLEX"), 1, 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetLoginPolicy(c.a);
        other.SetLoginPolicy(c.b);
        server.ClearRequests();
        other.ClearRequests();
        // The accepted case leaves B as the current server, so each case has to start from A
        // again.
        AppConfig::GetServerConfig().SetCurrentUrl(server.BaseUrl());

        const LoginDoneEventArgs done = LoginOnce();

        EXPECT_EQ(server.Requests().size(), c.requestsToA);
        EXPECT_EQ(other.Requests().size(), c.requestsToB);
        EXPECT_EQ(done.accepted, c.accepted);
        if (c.accepted) {
            // The reload of the settings brought back server A before the accepting server was set.
            EXPECT_EQ(AppConfig::GetServerConfig().GetCurrentUrl(), b);
            EXPECT_EQ(done.serverUrl, b);
        } else {
            EXPECT_FALSE(done.oldVersion);
            EXPECT_EQ(done.message, kTimeoutText);
            EXPECT_EQ(AppConfig::GetServerConfig().GetCurrentUrl(), server.BaseUrl());
        }
    }
}

// The number of attempts is read from the log, since a closed port cannot record requests.
TEST_F(LoginerTest, AnUnreachableServerFallsBackToTheCentreServerOnce)
{
    const std::string down = UrlOf(closed.Port());
    const std::string alsoDown = UrlOf(alsoClosed.Port());
    const struct
    {
        const char* name;
        std::string configured;
        std::string center;
        // The configured server is one attempt and the centre a second. In the last case the two
        // addresses differ only in letter case, so they count as one server and it is not tried
        // again.
        std::size_t attempts;
        bool accepted;
    } cases[] = {
        {"centre up", down, server.BaseUrl(), 2, true},
        {"centre down", down, alsoDown, 2, false},
        {"configured is the centre", down, "HTTP://127.0.0.1:" + std::to_string(closed.Port()) + "/QUORLEX", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the addresses of this case and takes the program back from the operator's file
        // that the accepted case switched to.
        Configure(c.configured, c.center);
        const std::size_t attemptsBefore = LogCount(std::string(kModuleColumn) + "Login url=");
        const std::size_t fallbacksBefore = LogCount(std::string(kModuleColumn) + "Login with an exception of timeout");

        const LoginDoneEventArgs done = LoginOnce();

        EXPECT_EQ(LogCount(std::string(kModuleColumn) + "Login url="), attemptsBefore + c.attempts);
        EXPECT_EQ(LogCount(std::string(kModuleColumn) + "Login with an exception of timeout"),
                  fallbacksBefore + c.attempts - 1);
        EXPECT_EQ(done.accepted, c.accepted);
        if (c.accepted) {
            // The centre server that accepted the login becomes the current one; after a failure
            // the configured server stays.
            EXPECT_EQ(AppConfig::GetServerConfig().GetCurrentUrl(), server.BaseUrl());
        } else {
            EXPECT_EQ(done.message, kTimeoutText);
            EXPECT_EQ(AppConfig::GetServerConfig().GetCurrentUrl(), c.configured);
        }
    }
}

TEST_F(LoginerTest, TheLogShowsTheLoginUrlWithoutThePassword)
{
    LoginOnce();

    const std::string version = AppConfig::GetGeneralConfig().GetProductVersion();
    // The asterisks replace the value only, so the rest of the logged URL still shows which fields
    // were sent and in which order.
    EXPECT_EQ(LogCount(std::string(kModuleColumn) + "Login url=" + server.BaseUrl() +
                       "/OperatorServer?cmd=301&companyID=co1&operatorID=op1&password=***&version=" + version +
                       "&isHide=0&tm=" + kStartTickText),
              1u);
    // On the wire the ampersand is written %26, so the escaped form is searched for, and in the
    // whole log, not just in the URL line.
    EXPECT_EQ(LogText().find("p%26w"), std::string::npos);
}

TEST_F(LoginerTest, ASecondLoginDuringTheDelayOfTheFirstLetsBothReport)
{
    server.AddAccount({.company = kCompany, .operatorId = "op2", .password = kPassword});
    GateClock gate;
    // Takes the place of the fixture's clock for this test and must be in force before the first
    // Login, whose worker sleeps on it.
    Platform::ScopedClock gated(gate);
    // Declared after the gate, so it is destroyed first, while the clock its workers use still
    // exists.
    Quorlex::Loginer loginer;
    loginer.SetOnLoginDone(reports.Handler());

    Login(loginer, kRetryDelayMs, kOperator);
    // Makes sure the first login is inside its delay before the second begins.
    ASSERT_TRUE(gate.WaitForSleeper());
    Login(loginer, 0, "op2");
    // The gate is still shut, so this report can only be that of op2. It also requires that a
    // login with no delay is not held at the gate.
    const std::vector<LoginDoneEventArgs> first = reports.WaitFor(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].operatorID, "op2");
    gate.Open();
    const std::vector<LoginDoneEventArgs> both = reports.WaitFor(2);

    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].operatorID, kOperator);
    EXPECT_TRUE(both[0].accepted);
    EXPECT_TRUE(both[1].accepted);
    const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The server saw them in the order of their reports: op2 first, although its login was started
    // second.
    EXPECT_EQ(requests[0].QueryValue("operatorID"), "op2");
    EXPECT_EQ(requests[1].QueryValue("operatorID"), kOperator);
}

// As when the operator cancels a stalled login: the window's thread destroys the Loginer while the
// server holds the request.
TEST_F(LoginerTest, ALoginerDestroyedDuringAStalledRequestReturnsAtOnceAndIsNeverCalledBack)
{
    Platform::UiThread ui;
    // The silence is two minutes and the allowed time for the destructor ten seconds, so a
    // destructor that sat out the reply would clearly fail.
    server.InjectNext(1, ChatSim::Fault{.delay = kSilentServerDelay});
    auto loginer = std::make_unique<Quorlex::Loginer>();
    loginer->SetOnLoginDone(reports.Handler());
    Login(*loginer);
    // Without this the Loginer could be destroyed before its request was sent, and the stalled
    // case would not be tested.
    ASSERT_TRUE(WaitUntil([this] { return !server.Requests().empty(); }));

    const auto start = std::chrono::steady_clock::now();
    loginer.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_LT(elapsed, kDestroyBound);
    EXPECT_EQ(reports.Count(), 0u);
    // The aborted request does not send the attempt on to the centre server.
    EXPECT_EQ(LogCount(std::string(kModuleColumn) + "Login url="), 1u);
}

TEST_F(LoginerTest, ALoginerDestroyedDuringTheDelayEndsItsWorkerWithoutARequest)
{
    Platform::UiThread ui;
    GateClock gate;
    // Installed before the Loginer is created, so that the worker's delay goes through the gate.
    Platform::ScopedClock gated(gate);
    auto loginer = std::make_unique<Quorlex::Loginer>();
    loginer->SetOnLoginDone(reports.Handler());
    Login(*loginer, kRetryDelayMs);
    ASSERT_TRUE(gate.WaitForSleeper());

    // The gate is opened by a call handed to the user-interface thread, which is inside the
    // destructor by then or about to enter it. The destructor therefore has to let such calls run
    // while it waits for its worker; a plain wait would leave the worker asleep for good.
    std::thread wake([&gate] { Platform::RunOnUiThread([&gate] { gate.Open(); }); });
    loginer.reset();
    wake.join();

    EXPECT_EQ(reports.Count(), 0u);
    // The worker is let out of its delay after destruction was asked for, and must then end
    // instead of sending the login.
    EXPECT_TRUE(server.Requests().empty());
}

// The operator's own settings file is read-only: the switch to it fails on the worker, which must
// neither end the process nor leave the settings half switched.
TEST_F(LoginerTest, ASettingsFailureFailsTheLoginAndKeepsTheSettings)
{
    const std::string operatorFile = folder / "op1@co1@Config.ini";
    // The file must be written before its permissions are taken away. Its 9 differs from the 42
    // set in memory below, so a half-made switch would show up as 9.
    Platform::IniFile(operatorFile).WriteInteger("General", "AutoStatusTime", 9);
    std::filesystem::permissions(operatorFile, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
    // Not saved: a reload would replace it with the file's value.
    AppConfig::GetGeneralConfig().SetAutoStatusTime(42);
    RecordingFailureHandler failures;
    // The worker runs off the user-interface thread, as in the client.
    Platform::UiThread ui;

    const LoginDoneEventArgs done = LoginOnce();

    EXPECT_FALSE(done.accepted);
    EXPECT_EQ(done.message, kUnexpectedErrorText);
    // The error has to end in the login's report and a log line, not in the handler for failures
    // that end the process.
    EXPECT_TRUE(failures.Messages().empty());
    EXPECT_EQ(AppConfig::GetSettingsPath(), kStartSettingsPath);
    EXPECT_EQ(AppConfig::GetGeneralConfig().GetAutoStatusTime(), 42);
    EXPECT_EQ(LogCount(std::string(kErrorColumn) + "the operator's settings could not be switched: "), 1u);
    EXPECT_EQ(LogCount("Parse the ret with an exception"), 0u) << "the reply was fine";
}

// The IDs become the name of a settings file in the program folder.
TEST_F(LoginerTest, AnIdThatCannotBePartOfAFileNameIsRefusedBeforeSending)
{
    // Each entry would either leave the folder, name no usable file or put a control character
    // into the name. Both kinds of slash are covered, and the bad part is tried in the company as
    // well as in the operator.
    const struct
    {
        const char* name;
        std::string company;
        std::string operatorId;
    } refused[] = {
        {"operator climbs out", kCompany, "../op1"},
        {"company climbs out", "..\\co1", kOperator},
        {"slash inside", kCompany, "op/1"},
        {"dot", kCompany, "."},
        {"dot dot", "..", kOperator},
        {"empty operator", kCompany, ""},
        {"empty company", "", kOperator},
        {"line break", kCompany, "op\n1"},
        {"delete character", "co\x7f", kOperator},
        {"C1 control", kCompany, "op\u0085"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        Quorlex::Loginer loginer;
        loginer.SetOnLoginDone(reports.Handler());
        const std::size_t before = reports.Count();

        // Called directly because the fixture's helper fixes the company to kCompany.
        loginer.Login(0, c.company, c.operatorId, kPassword, "", 0, "", "");

        const std::vector<LoginDoneEventArgs> all = reports.WaitFor(before + 1);
        ASSERT_EQ(all.size(), before + 1);
        // A refusal before sending still reaches the handler, so a caller waiting for a report is
        // not left hanging.
        EXPECT_FALSE(all.back().accepted);
        EXPECT_EQ(all.back().message, kUnexpectedErrorText);
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_EQ(AppConfig::GetSettingsPath(), kStartSettingsPath);
    }

    // The counterpart of the list above. An at sign is allowed although it also separates the
    // parts of the file name, and "..op" is allowed because only a name that is entirely dots, "."
    // or "..", was refused.
    const struct
    {
        const char* name;
        std::string company;
        std::string operatorId;
    } accepted[] = {
        {"Chinese", "公司", "客服一"},
        {"mail address", kCompany, "op@example.com"},
        {"dots inside a name", "co.1", "..op"},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name);
        // Each pair needs its own account, since the server would otherwise refuse the login for
        // its credentials.
        server.AddAccount({.company = c.company, .operatorId = c.operatorId, .password = kPassword});
        Quorlex::Loginer loginer;
        loginer.SetOnLoginDone(reports.Handler());
        const std::size_t before = reports.Count();

        loginer.Login(0, c.company, c.operatorId, kPassword, "", 0, "", "");

        const std::vector<LoginDoneEventArgs> all = reports.WaitFor(before + 1);
        ASSERT_EQ(all.size(), before + 1);
        EXPECT_TRUE(all.back().accepted);
        EXPECT_TRUE(std::filesystem::exists(folder / (c.operatorId + "@" + c.company + "@Config.ini")));
    }
}

// The language menu has switched the setting to Japanese, whose file is missing: the interface stays
// English, and so does the login.
TEST_F(LoginerTest, TheLanguageValueFollowsTheLanguageObjectWhenTheConfiguredFileIsMissing)
{
    std::filesystem::create_directories(folder / "Language");
    // The English file is the only one in the folder, so loading Japanese below has to fall back
    // to it.
    Platform::IniFile(folder / "Language/QuorlexENG.ini").WriteString("String", "50001", "Quorlex Notice");
    AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_ENG);
    Language::AppLanguage language;
    language.LoadLanguage(Language::LANG_JPN);
    // Set after loading, so the setting says Japanese while the object holds English.
    AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_JPN);
    ASSERT_EQ(language.GetLanguage(), Language::LANG_ENG);
    // Declared after language, so the global pointer is cleared before the object it points to is
    // destroyed.
    const ScopedTheAppLanguage current(&language);

    LoginOnce();

    const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Following the setting would have given "ja".
    EXPECT_EQ(requests[0].QueryValue("lan"), "en");
}

} // namespace
