#include "comm/threads/sragentcontroller.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/appconfig.h"
#include "comm/http/fastserverdetector.h"
#include "comm/threads/threadmessages.h"
#include "comm/threads/upcommandfixture.h"
#include "comm/up/lmupcommand.h"
#include "platform/clock.h"
#include "platform/fakeclock.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/thread.h"

namespace {

namespace AppConfig = Quorlex::AppConfig;
using Quorlex::ConnectionStatus;
using Quorlex::SRAgentController;
using namespace std::chrono_literals;

constexpr int kLoginCommand = 301;
constexpr int kPollCommand = 303;
constexpr int kTypingCommand = 307;
constexpr char kCompany[] = "co1";
constexpr char kOperator[] = "op1";
constexpr char kPassword[] = "pw1";
constexpr char kOldSession[] = "S-old";
constexpr char kStartSettingsPath[] = "data\\chat\\Config.ini";
// A server that says nothing for longer than any request waits.
constexpr auto kSilentServerDelay = 2min;
// The controller's end must not keep the exit waiting for a silent server: far under its silence, with
// the margin of a loaded machine.
constexpr auto kShutdownBound = 10s;

ChatSim::Fault Answer(int status)
{
    return ChatSim::Fault{0ms, ChatSim::Reply{status, "failed"}};
}

// The agent's session, read by the workers while the user-interface thread replaces it.
class GuardedSession : public Net::SessionSource
{
public:
    std::string GetSessionID() const override
    {
        std::lock_guard lock(mutex_);
        return id_;
    }
    void SetSessionID(const std::string& sessionId) override
    {
        std::lock_guard lock(mutex_);
        id_ = sessionId;
    }

private:
    mutable std::mutex mutex_;
    std::string id_;
};

// The business agent as the controller sees it; every call but StorePollPeriod is checked to come on
// the user-interface thread.
class FakeHost : public Quorlex::SRAgentHost
{
public:
    explicit FakeHost(GuardedSession& session) : session_(session) {}

    void OnConnectionLost() override
    {
        Check();
        ++lost;
        if (onLost)
            onLost();
    }
    void OnConnectionRestored() override
    {
        Check();
        ++restored;
    }
    void FireReLoginTimes(std::int32_t delayMs, std::int32_t attempt) override
    {
        Check();
        attempts.push_back({delayMs, attempt});
        if (onAttempt)
            onAttempt(attempt);
    }
    Credentials GetCredentials() const override { return {kCompany, kOperator, kPassword}; }
    void ApplyRelogin(const Quorlex::LoginDoneEventArgs& result) override
    {
        Check();
        applied.push_back(result);
        session_.SetSessionID(result.sessionID);
    }
    void StorePollPeriod(float) override {}

    struct Attempt
    {
        std::int32_t delayMs;
        std::int32_t number;
        bool operator==(const Attempt&) const = default;
    };

    int lost = 0;
    int restored = 0;
    int offUiThread = 0;
    std::vector<Attempt> attempts;
    std::vector<Quorlex::LoginDoneEventArgs> applied;
    std::function<void()> onLost;
    std::function<void(std::int32_t)> onAttempt;

private:
    void Check()
    {
        if (!Platform::IsUiThread())
            ++offUiThread;
    }

    GuardedSession& session_;
};

// The operator's account on the configured server and on another one, and a main window that hands
// lost-connection reports to the controller (the up-responses go to the fixture's window).
class SRAgentControllerTest : public UpCommandTesting::UpCommandTest
{
protected:
    void SetUp() override
    {
        UpCommandTest::SetUp();
        ASSERT_TRUE(other.Start());
        std::filesystem::create_directories(folder / "data/chat");
        for (ChatSim::ChatSim* sim : {&server, &other})
            sim->AddAccount({.company = kCompany, .operatorId = kOperator, .password = kPassword, .serverId = "7"});
        // A failed login goes nowhere else: the centre server is the configured one.
        Platform::IniFile file(folder / "Config.ini");
        file.WriteInteger("Server", "QuorlexUrlsCount", 1);
        file.WriteString("Server", "QuorlexUrls.0", server.BaseUrl());
        file.WriteInteger("Server", "CurQuorlexUrlIndex", 0);
        file.WriteString("Server", "CenterQuorlexUrl", server.BaseUrl());
        AppConfig::Load(kStartSettingsPath);
        AppConfig::GetProxyConfig().SetType(AppConfig::PROXY_TYPE_NONE);
        guardedSession.SetSessionID(kOldSession);
        Net::SetSessionSource(&guardedSession);
    }

    void TearDown() override
    {
        controller.reset();
        EXPECT_EQ(host.offUiThread, 0) << "the agent is called on the user-interface thread only";
        UpCommandTest::TearDown();
    }

    ~SRAgentControllerTest() override
    {
        controller.reset();
        Platform::DestroyWindowHandle(mainWindow);
        other.Stop();
    }

    void StartController()
    {
        controller.emplace(host, [this] { return connected.load(); });
        controller->SetTargetWindow(mainWindow);
        controller->GetSendingAgent().SetTargetWindow(window);
        controller->Start();
    }

    static std::vector<ChatSim::RecordedRequest> RequestsOf(const ChatSim::ChatSim& sim, int command)
    {
        std::vector<ChatSim::RecordedRequest> found;
        for (const ChatSim::RecordedRequest& request : sim.Requests())
            if (request.command == command)
                found.push_back(request);
        return found;
    }

    // A poll that the server received with the session.
    static bool PolledWith(const ChatSim::ChatSim& sim, const std::string& session)
    {
        const std::vector<ChatSim::RecordedRequest> polls = RequestsOf(sim, kPollCommand);
        return std::ranges::any_of(polls, [&](const ChatSim::RecordedRequest& poll) {
            return poll.sessionId == session && poll.QueryValue("lastMsgTime") == "-1";
        });
    }

    std::string NewSession() const { return host.applied.empty() ? std::string() : host.applied.back().sessionID; }

    ChatSim::ChatSim other;
    GuardedSession guardedSession;
    FakeHost host{guardedSession};
    std::atomic<bool> connected = true;
    int lostReports = 0;
    // Declared after what it reports to, so it goes first.
    std::optional<SRAgentController> controller;
    Platform::HWND mainWindow = Platform::CreateWindowHandle(ui.Queue(), [this](Platform::Message& message) {
        if (message.message == Quorlex::WM_CONNECTIONSTATUS) {
            ++lostReports;
            if (const auto* status = dynamic_cast<const ConnectionStatus*>(message.object.get()); status && controller)
                controller->OnConnectionStatus(*status);
        }
        return Platform::LRESULT{0};
    });
};

TEST(SRAgentControllerDelay, GrowsWithTheSquareOfTheAttemptWithinTenMinutes)
{
    struct Case
    {
        std::int32_t attempt;
        std::uint32_t delayMs;
    };
    const Case cases[] = {{1, 1000},      {2, 4000},      {3, 9000},          {24, 576000},
                          {25, 25000},    {26, 76000},    {600, 0},           {100000, 400000},
                          {46341, 81000}, {2147483647, 409000}};
    for (const Case& c : cases)
        EXPECT_EQ(SRAgentController::ReloginDelayMs(c.attempt), c.delayMs) << "attempt " << c.attempt;
}

// The server stops answering polls: one report, everyone off line once, attempts at the growing delays
// while logins fail, and once the server is back polling resumes from -1 with the new session.
TEST_F(SRAgentControllerTest, LostConnectionRelogsInAfterGrowingDelaysAndResumesPolling)
{
    constexpr std::int32_t kAcceptedAttempt = 4;
    host.onAttempt = [this](std::int32_t attempt) {
        if (attempt == kAcceptedAttempt) {
            server.InjectForCommand(kLoginCommand, std::nullopt);
            server.InjectForCommand(kPollCommand, std::nullopt);
        }
    };
    StartController();
    ASSERT_TRUE(PumpUntil([&] { return !RequestsOf(server, kPollCommand).empty(); }));
    server.InjectForCommand(kLoginCommand, Answer(500));
    server.InjectForCommand(kPollCommand, Answer(500));

    ASSERT_TRUE(PumpUntil([&] { return host.restored == 1 && PolledWith(server, NewSession()); }));
    EXPECT_EQ(lostReports, 1);
    EXPECT_EQ(host.lost, 1);
    const std::vector<FakeHost::Attempt> expected{{1000, 1}, {4000, 2}, {9000, 3}, {16000, 4}};
    EXPECT_EQ(host.attempts, expected);
    ASSERT_EQ(host.applied.size(), 1U);
    EXPECT_TRUE(host.applied[0].accepted);
    EXPECT_EQ(host.applied[0].serverID, "7");
    EXPECT_NE(NewSession(), kOldSession);
    EXPECT_EQ(controller->GetReloginCounter().Get(), 0);
    EXPECT_EQ(RequestsOf(server, kLoginCommand).size(), 4U);
}

// A lost connection reported again, or a state other than lost, while a re-login is under way starts
// nothing; nor does anything after Stop.
TEST_F(SRAgentControllerTest, OnlyTheFirstLossReportStartsRelogging)
{
    server.InjectForCommand(kLoginCommand, ChatSim::Fault{kSilentServerDelay, std::nullopt});
    connected = false;
    server.InjectForCommand(kPollCommand, Answer(500));
    StartController();
    ASSERT_TRUE(PumpUntil([&] { return !RequestsOf(server, kLoginCommand).empty(); }));

    for (const std::int32_t state : {ConnectionStatus::kLost, 1, ConnectionStatus::kLost})
        controller->OnConnectionStatus(ConnectionStatus(state));
    controller->Stop();
    controller->OnConnectionStatus(ConnectionStatus(ConnectionStatus::kLost));

    EXPECT_EQ(host.lost, 1);
    EXPECT_EQ(host.attempts, (std::vector<FakeHost::Attempt>{{1000, 1}}));
}

// A re-login that the server redirects to another one: that server becomes the base URL, so polls and
// commands go there with its session.
TEST_F(SRAgentControllerTest, RedirectedReloginMovesPollsAndCommandsToTheAcceptingServer)
{
    server.SetLoginPolicy({.answer = ChatSim::LoginAnswer::Redirect, .redirectUrl = other.BaseUrl()});
    connected = false;
    server.InjectForCommand(kPollCommand, Answer(500));
    StartController();

    ASSERT_TRUE(PumpUntil([&] { return host.restored == 1 && PolledWith(other, NewSession()); }));
    EXPECT_EQ(detector->GetFastUrl(), other.BaseUrl());
    ASSERT_TRUE(controller->HandOver(std::make_unique<Quorlex::Typing>("v1")));
    ASSERT_TRUE(PumpUntil([&] { return responses.size() == 1; }));
    EXPECT_NE(responses[0].record->result, 0);
    const std::vector<ChatSim::RecordedRequest> typing = RequestsOf(other, kTypingCommand);
    ASSERT_EQ(typing.size(), 1U);
    EXPECT_EQ(typing[0].sessionId, NewSession());
    EXPECT_TRUE(RequestsOf(server, kTypingCommand).empty());
}

// The server has forgotten the session: commands handed over meanwhile are answered as failed, none
// is lost, and those after the re-login carry the new session and succeed.
TEST_F(SRAgentControllerTest, CommandsOfAForgottenSessionAreAnsweredAndLaterOnesUseTheNewSession)
{
    constexpr int kCommandsWhileLost = 3;
    server.SetUnknownSessionReply(ChatSim::Reply{403, "forbidden"});
    // Logins fail until the commands are answered, so they surely leave with the forgotten session.
    server.InjectForCommand(kLoginCommand, Answer(500));
    host.onAttempt = [this](std::int32_t) {
        if (responses.size() == kCommandsWhileLost)
            server.InjectForCommand(kLoginCommand, std::nullopt);
    };
    connected = false;
    host.onLost = [this] {
        for (int i = 0; i < kCommandsWhileLost; ++i)
            EXPECT_TRUE(controller->HandOver(std::make_unique<Quorlex::Typing>("v" + std::to_string(i))));
    };
    StartController();
    ASSERT_TRUE(PumpUntil([&] { return host.restored == 1 && responses.size() == kCommandsWhileLost; }));
    for (const UpCommandTesting::Response& response : responses)
        EXPECT_EQ(response.record->result, 0) << "sent with the forgotten session";

    ASSERT_TRUE(controller->HandOver(std::make_unique<Quorlex::Typing>("after")));
    ASSERT_TRUE(PumpUntil([&] { return responses.size() == kCommandsWhileLost + 1; }));
    EXPECT_NE(responses.back().record->result, 0);
    EXPECT_EQ(RequestsOf(server, kTypingCommand).back().sessionId, NewSession());
}

// Stop ends the retry threads and the receiving thread for good, but the sending thread still serves.
TEST_F(SRAgentControllerTest, StopLeavesOnlyTheSendingThreadServing)
{
    StartController();
    ASSERT_TRUE(PumpUntil([&] { return !RequestsOf(server, kPollCommand).empty(); }));
    controller->Stop();
    ASSERT_TRUE(PumpUntil([&] {
        for (std::size_t i = 0; i < SRAgentController::kRetryThreads; ++i)
            if (Platform::PostThreadMessage(controller->GetRetryThreadID(i), Platform::WM_USER, 0, 0))
                return false;
        return controller->GetReceivingAgent().Finished();
    }));
    ASSERT_TRUE(controller->HandOver(std::make_unique<Quorlex::Typing>("v1")));
    ASSERT_TRUE(PumpUntil([&] { return responses.size() == 1; }));
    EXPECT_NE(responses[0].record->result, 0);
}

// The controller goes while a re-login waits for a silent server: it returns promptly, and no
// completion reaches the agent afterwards.
TEST_F(SRAgentControllerTest, ShutdownDuringReloginReturnsPromptlyAndReportsNothing)
{
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "Stop, then destroy" : "destroy");
        const std::size_t attemptsBefore = host.attempts.size();
        server.InjectForCommand(kLoginCommand, ChatSim::Fault{kSilentServerDelay, std::nullopt});
        connected = false;
        server.InjectForCommand(kPollCommand, Answer(500));
        StartController();
        const std::size_t loginsBefore = RequestsOf(server, kLoginCommand).size();
        ASSERT_TRUE(PumpUntil([&] { return RequestsOf(server, kLoginCommand).size() > loginsBefore; }));

        const auto start = std::chrono::steady_clock::now();
        if (stopFirst)
            controller->Stop();
        controller.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kShutdownBound);
        ui.ProcessMessages();
        EXPECT_EQ(host.restored, 0);
        EXPECT_EQ(host.attempts.size(), attemptsBefore + 1);
    }
}

} // namespace
