/*
 * Drives a live-message polling agent against a chat simulator and checks the polls the server
 * recorded, the messages the window received and the pauses the clock noted. The test thread
 * doubles as the user-interface thread, so a message from the agent's thread arrives when a test
 * pumps with PumpUntil, while WaitUntil leaves it queued. A test makes an agent with MakeAgent,
 * then feeds it a reply directly through ParseToSendLiveMessage or starts its thread with
 * ActivateAgent. Server, clock, log and window records outlive a single agent, so table-driven
 * cases clear them or take a count first and look at what was added.
 */
#include "comm/threads/receivinglivemessageagent.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/down/chatertooperatormsg.h"
#include "comm/down/info.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/xmlhttprequestfixture.h"
#include "comm/threads/loginer.h"
#include "comm/threads/threadmessages.h"
#include "platform/clock.h"
#include "platform/fakeclock.h"
#include "platform/fakemessagebox.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "tools/chatsim/downxml.h"
#include "support/patience.h"

namespace {

using Quorlex::ReceivingLiveMessageAgent;
using namespace std::chrono_literals;

// The simulator records every request, a login included; this command number picks out the polls.
// It is the 303 of the query "cmd=303&lastMsgTime=-1" checked below.
constexpr int kPollCommand = 303;
// Generous for a loaded sanitizer run; a passing test waits far less.
constexpr auto kPatience = kEventPatience;
// Bounds one round of waiting in both PumpUntil and WaitUntil, so a condition is looked at again
// about every 10 ms even when no message arrives.
constexpr unsigned kPumpWaitMs = 10;
// The pause of an agent whose rate no test has touched; it matches PauseMs(1.0F).
constexpr std::uint32_t kDefaultPauseMs = 1000;
constexpr char kExecuteModule[] = "ReceivingLiveMessageAgent.Execute";
constexpr char kParseModule[] = "ReceivingLiveMessageAgent.ParseToSendLiveMessage";

// An immediate answer with the given status and body. Callers that must not hit another agent's
// poll set `session` on the result before injecting it.
ChatSim::Fault Answer(int status, std::string body)
{
    return ChatSim::Fault{0ms, ChatSim::Reply{status, std::move(body)}};
}

// Tests compare whole log lines, so the spacing is part of the expectation: two spaces after
// "warn", three between module and message.
std::string WarnLine(const std::string& module, const std::string& message)
{
    return "warn  " + module + "   " + message;
}

// A fake clock that also notes how many polls the server had seen at each pause, which tells
// exactly after which poll the agent paused.
class PollCountingClock : public Platform::Clock
{
public:
    // One recorded pause: its length, and the number of polls the server had recorded when it
    // began.
    struct Pause
    {
        std::uint32_t ms = 0;
        std::size_t pollsBefore = 0;
    };

    // The callback runs on whichever thread sleeps, with mutex_ held. It must therefore not call
    // Pauses or PauseCount on this clock, which would lock the same non-recursive mutex again.
    explicit PollCountingClock(std::function<std::size_t()> pollsSoFar) : pollsSoFar_(std::move(pollsSoFar)) {}

    std::uint32_t TickCount() override { return fake_.TickCount(); }
    std::chrono::system_clock::time_point Now() override { return fake_.Now(); }
    void Sleep(std::uint32_t ms) override
    {
        {
            // Noted before the fake sleep, so a test that sees the pause count rise may find the
            // agent still inside that pause. The lock ends before fake_.Sleep, so reading the
            // pauses is not held up by a sleeping thread.
            std::lock_guard lock(mutex_);
            pauses_.push_back({ms, pollsSoFar_()});
        }
        fake_.Sleep(ms);
    }

    // A copy of the pauses from index `from` on, so the caller can walk it while the agent goes on
    // adding. A `from` past the end is clamped and gives an empty list.
    std::vector<Pause> Pauses(std::size_t from = 0) const
    {
        std::lock_guard lock(mutex_);
        return {pauses_.begin() + static_cast<std::ptrdiff_t>(std::min(from, pauses_.size())), pauses_.end()};
    }
    std::size_t PauseCount() const { return Pauses().size(); }

private:
    std::function<std::size_t()> pollsSoFar_;
    Platform::FakeClock fake_;
    mutable std::mutex mutex_;
    std::vector<Pause> pauses_;
};

// Tells one kind of pause from the others by its length alone. Pauses of 1000, 1000 and X ms noted
// after 3, 4 and 40 polls give {40} when asked for X.
std::vector<std::size_t> PollsBeforePausesOf(const std::vector<PollCountingClock::Pause>& pauses, std::uint32_t ms)
{
    std::vector<std::size_t> polls;
    for (const PollCountingClock::Pause& pause : pauses)
        if (pause.ms == ms)
            polls.push_back(pause.pollsBefore);
    return polls;
}

// What the main window received, on the user-interface thread.
struct Received
{
    // `message` is the window message number, not the type of the down-message; that one comes
    // from DownType. `sent` is true if the sender waits for a reply and false if the message was
    // posted.
    Platform::UINT message = 0;
    bool sent = false;
    std::unique_ptr<Platform::MessageObject> object;

    // The record keeps ownership, so the pointer is good only while this entry stays in place. It
    // is null when the object is missing or of another type.
    template <class T> const T* As() const { return dynamic_cast<const T*>(object.get()); }
    // Gives 0 for anything that is no down-message, such as a connection status, so a wrong kind
    // of object fails a type comparison instead of crashing it.
    std::int32_t DownType() const { return As<Quorlex::LMDownMessage>() ? As<Quorlex::LMDownMessage>()->type : 0; }
};

// A running chat simulator as the base URL, a headless user-interface thread with a main window
// that keeps what it receives, and a fake clock.
class ReceivingLiveMessageAgentTest : public XmlHttpRequestTest
{
protected:
    ReceivingLiveMessageAgentTest()
    {
        Quorlex::RegisterAllDownMessages(downFactory);
    }

    ~ReceivingLiveMessageAgentTest() override
    {
        // The agent must end before its window goes: its thread may still be handing a message
        // over, and StopAgent needs the window and the queue to let it finish.
        StopAgent();
        Platform::DestroyWindowHandle(window);
    }

    void SetUp() override
    {
        XmlHttpRequestTest::SetUp();
        // The simulator's URL has to be in the configuration before the detector is built, which
        // is why the detector is an optional filled here and not a plain member.
        Quorlex::AppConfig::GetServerConfig().SetCurrentUrl(server.BaseUrl());
        detector.emplace();
    }

    // Replaces the current agent, ending the old one first, and returns the new one not yet
    // started. Until ActivateAgent is called, a test can feed it replies on its own thread without
    // polls interfering.
    ReceivingLiveMessageAgent& MakeAgent()
    {
        StopAgent();
        // Both callbacks can run on the agent's thread while the test reads or writes the same
        // values, hence the atomics behind them.
        agent.emplace(
            relogins, [this](float seconds) { storedPeriod = seconds; }, [this] { return online.load(); }, downFactory);
        agent->SetTargetWindow(window);
        return *agent;
    }

    void ActivateAgent()
    {
        agent->Activate();
        // Remembered so that StopAgent knows there is a thread whose end it has to wait for.
        activated = true;
    }

    // Pumps while the thread ends: it may be handing a message over.
    void StopAgent()
    {
        if (!agent)
            return;
        agent->Terminate();
        // An agent that was made but never activated, as in the tests that only call
        // ParseToSendLiveMessage, is dropped without this wait. A timeout is recorded as a failure
        // and the teardown still goes on.
        if (activated) {
            EXPECT_TRUE(PumpUntil([this] { return agent->Finished(); }));
        }
        agent.reset();
        activated = false;
    }

    // Runs the message loop on the calling thread until `done` holds, or returns false after
    // kPatience. Messages are handled before the condition is checked, so it sees their effect,
    // and it is checked before the deadline, so a late success still counts.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            ui.ProcessMessages();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The condition may depend on things that put nothing in the queue, such as requests
            // reaching the server, so the wait is kept short and the loop looks again.
            ui.Queue().WaitMessage(kPumpWaitMs);
        }
    }

    // Without pumping.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPumpWaitMs));
        }
        return true;
    }

    // The lastMsgTime of each poll as it went over the wire, in the order the server recorded
    // them. Its size is also the poll count that the clock stores with every pause, so it runs on
    // the agent's thread as well; tests change the session between agents, not while one is
    // running.
    std::vector<std::string> PolledLastMsgTimes() const
    {
        std::vector<std::string> times;
        // Only the polls of the current session: an agent stopped before may still have one on the wire.
        for (const ChatSim::RecordedRequest& request : server.Requests())
            if (request.command == kPollCommand && request.sessionId == session.id)
                times.push_back(request.QueryValue("lastMsgTime"));
        return times;
    }

    bool Polled(const std::string& lastMsgTime) const
    {
        const std::vector<std::string> times = PolledLastMsgTimes();
        return std::ranges::find(times, lastMsgTime) != times.end();
    }

    // `from` must not exceed received.size(): unlike LogLinesFrom, this does not clamp it, and an
    // iterator past the end would be undefined behaviour.
    std::size_t CountReceived(Platform::UINT message, std::size_t from = 0) const
    {
        return static_cast<std::size_t>(std::count_if(received.begin() + static_cast<std::ptrdiff_t>(from),
                                                      received.end(),
                                                      [&](const Received& r) { return r.message == message; }));
    }

    // Takes a copy of the log and cuts off what was there before. A start past the end gives an
    // empty list.
    std::vector<std::string> LogLinesFrom(std::size_t from) const
    {
        const std::vector<std::string> lines = LogLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
    }

    std::size_t CountLines(const std::vector<std::string>& lines, const std::string& line) const
    {
        return static_cast<std::size_t>(std::ranges::count(lines, line));
    }

    // Must stay ahead of scopedClock: members are destroyed in reverse order, so the clock is
    // uninstalled before it is destroyed. The callback reads the server and the session, which
    // belong to the base class and thus exist already.
    PollCountingClock clock{[this] { return PolledLastMsgTimes().size(); }};
    Platform::ScopedClock scopedClock{clock};
    Platform::UiThread ui;
    Platform::RecordingMessageBox boxes;
    Quorlex::ReloginCounter relogins;
    Quorlex::DownMessageFactory downFactory;
    // Stands in for the network state the agent asks about. Setting it to false makes a single
    // failed poll count as a lost connection.
    std::atomic<bool> online{true};
    std::atomic<float> storedPeriod{0.0F};
    // Filled by the window procedure below, which runs on the thread that pumps. The tests read it
    // on that same thread, so it needs no lock.
    std::vector<Received> received;
    // Takes the object out of the message, so it stays available after the handler returns. A
    // reply slot in the message marks it as sent, its absence as posted.
    Platform::HWND window = Platform::CreateWindowHandle(ui.Queue(), [this](Platform::Message& message) {
        received.push_back({message.message, message.reply != nullptr, std::move(message.object)});
        return Platform::LRESULT{0};
    });
    std::optional<Quorlex::TFastServerDetector> detector;
    std::optional<ReceivingLiveMessageAgent> agent;
    bool activated = false;
};

// The quotient is cut off, not rounded. The float nearest to 1/3 is slightly larger than a third,
// so 1000 / rate comes to about 2999.9999 and gives 2999; likewise 1/5 gives 4999, not 5000.
TEST(ReceivingLiveMessageAgentPause, IsTheTruncatedInverseOfTheRateInMilliseconds)
{
    const struct
    {
        float rate;
        std::uint32_t pauseMs;
    } cases[] = {{1.0F, 1000}, {0.5F, 2000}, {1.0F / 3.0F, 2999}, {1.0F / 5.0F, 4999}};
    for (const auto& c : cases)
        EXPECT_EQ(ReceivingLiveMessageAgent::PauseMs(c.rate), c.pauseMs) << c.rate;
}

// The first pause must come after kUnpausedPolls polls and each later one after exactly one more.
// With three unpaused polls the four pauses are noted after 3, 4, 5 and 6 polls.
TEST_F(ReceivingLiveMessageAgentTest, TheFirstThreePollsRunBackToBackThenEachWaitsThePause)
{
    MakeAgent();
    ActivateAgent();
    ASSERT_TRUE(PumpUntil([&] { return clock.PauseCount() >= 4; }));
    StopAgent();

    const std::vector<PollCountingClock::Pause> pauses = clock.Pauses();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pauses[i].ms, kDefaultPauseMs) << i;
        EXPECT_EQ(pauses[i].pollsBefore, ReceivingLiveMessageAgent::kUnpausedPolls + i) << i;
    }
}

// Follows three queued messages and a later one from the server to the window. The third has a
// type without a class, so two objects arrive, yet the next poll must already send its time, 30.
TEST_F(ReceivingLiveMessageAgentTest, MessagesArriveParsedAndInOrderAndLastMsgTimeAdvancesOnTheWire)
{
    server.QueueMessage({813, 10, {{"fid", "v1"}}, "hello <b>there</b>"});
    server.QueueMessage({820, 20, {{"lev", "2"}, {"ptm", "123"}}, "notice"});
    server.QueueMessage({845, 30, {}, ""}); // no class: only its tm counts
    MakeAgent();
    ActivateAgent();
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 2 && Polled("30"); }));
    // Queued only after a poll has sent 30, so the last message has to come through a later poll
    // and the step from 30 to 40 becomes visible.
    server.QueueMessage({813, 40, {{"fid", "v2"}}, "again"});
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 3 && Polled("40"); }));
    StopAgent();

    ASSERT_EQ(received.size(), 3u);
    const std::int32_t types[] = {813, 820, 813};
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].message, Quorlex::WM_LMDOWNMESSAGE) << i;
        EXPECT_EQ(received[i].DownType(), types[i]) << i;
        // Types 813 and 820 are handed over by sending, so the agent's thread waits for the window
        // before it takes the next message.
        EXPECT_TRUE(received[i].sent) << i;
    }
    const auto* first = received[0].As<Quorlex::ChaterToOperatorMsg>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fid, u"v1");
    EXPECT_EQ(first->content, u"hello <b>there</b>");
    const auto* info = received[1].As<Quorlex::Info>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lev, 2);
    EXPECT_EQ(info->text, "notice");
    EXPECT_EQ(received[2].As<Quorlex::ChaterToOperatorMsg>()->content, u"again");

    std::vector<std::string> times = PolledLastMsgTimes();
    // The agent repeats its time while nothing new arrives, so neighbouring repeats are folded:
    // -1, 30, 30, 40 becomes -1, 30, 40. A time that went back would remain visible, because only
    // adjacent equals are removed.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    EXPECT_EQ(times, (std::vector<std::string>{"-1", "30", "40"}));
    const ChatSim::RecordedRequest firstPoll = server.Requests().front();
    EXPECT_EQ(firstPoll.method, "GET");
    EXPECT_EQ(firstPoll.path, "/quorlex/OperatorServer");
    EXPECT_EQ(firstPoll.query, "cmd=303&lastMsgTime=-1");
    EXPECT_EQ(firstPoll.sessionId, "S-1");
}

// The main road: a login, then polls that carry its session and bring the messages to the UI loop.
TEST_F(ReceivingLiveMessageAgentTest, AfterALoginThePollsCarryItsSessionAndTheMessagesArrive)
{
    std::filesystem::create_directories(folder / "data/chat"); // where an accepted login saves the proxy
    server.AddAccount(ChatSim::Account{"1000", "demo", "pw", "7"});
    server.SetUnknownSessionReply(ChatSim::Reply{401, ""}); // a poll without the login's session fails
    // The callback may run on another thread. `accepted` and `sessionId` are plain variables: they
    // are written before `done` is set and read only after `done` has been seen, and that order
    // makes the reads valid.
    std::atomic<bool> done{false};
    std::string sessionId;
    bool accepted = false;
    {
        // The inner scope ends the loginer before the polling starts. The locals its callback
        // refers to are declared outside, so they outlive it.
        Quorlex::Loginer loginer;
        loginer.SetOnLoginDone([&](Quorlex::Loginer&, std::unique_ptr<Quorlex::LoginDoneEventArgs> args) {
            accepted = args->accepted;
            sessionId = args->sessionID;
            done = true;
        });
        loginer.Login(0, "1000", "demo", "pw", "", 0, "", "");
        ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    }
    ASSERT_TRUE(accepted);
    ASSERT_FALSE(sessionId.empty());
    EXPECT_EQ(session.GetSessionID(), sessionId);

    server.QueueMessage({813, 10, {{"fid", "v1"}}, "hello"});
    server.QueueMessage({820, 20, {{"lev", "1"}, {"ptm", "0"}}, "notice"});
    MakeAgent();
    ActivateAgent();
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 2; }));
    StopAgent();

    EXPECT_EQ(received[0].DownType(), 813);
    EXPECT_EQ(received[1].DownType(), 820);
    // Checks every recorded poll, not just those that brought messages, because a single one
    // without the login's session would have been answered with 401.
    for (const ChatSim::RecordedRequest& request : server.Requests())
        if (request.command == kPollCommand) {
            EXPECT_EQ(request.sessionId, sessionId);
        }
}

// Here 816, 827, 834 and 847 are posted and 820 is sent. Mixing the two must not change the order
// in which they reach the window.
TEST_F(ReceivingLiveMessageAgentTest, TheFourListTypesArePostedAndEveryOtherTypeIsSent)
{
    server.QueueMessage({816, 1, {}, ""});
    server.QueueMessage({820, 2, {{"lev", "1"}, {"ptm", "0"}}, ""});
    server.QueueMessage({827, 3, {}, ""});
    server.QueueMessage({834, 4, {}, ""});
    server.QueueMessage({847, 5, {}, ""});
    MakeAgent();
    ActivateAgent();
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 5; }));
    StopAgent();

    const struct
    {
        std::int32_t type;
        bool sent;
    } expected[] = {{816, false}, {820, true}, {827, false}, {834, false}, {847, false}};
    ASSERT_EQ(received.size(), std::size(expected));
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].DownType(), expected[i].type) << i;
        EXPECT_EQ(received[i].sent, expected[i].sent) << i;
    }
}

TEST_F(ReceivingLiveMessageAgentTest, GetMsgPeriodSetsThePollPeriodAndThePauseInPlace)
{
    // A rate whose pause differs from every expected one, so only the applied period explains them.
    constexpr float kSlowRate = 0.1F;
    const struct
    {
        // The period as it stands in the message, the seconds the agent must pass to its storing
        // callback, and the pause that must follow. Zero and negative periods count as one second:
        // "-2" stores 1.0 and pauses 1000 ms.
        const char* period;
        float storedSeconds;
        std::uint32_t pauseMs;
    } cases[] = {{"5", 5.0F, 4999}, {"0", 1.0F, 1000}, {"-2", 1.0F, 1000}};
    std::int64_t tm = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        // Every new agent polls from the beginning again, so the previous case's period message
        // has to go or it could be applied here too.
        server.ClearMessages();
        server.QueueMessage({851, ++tm, {{"period", c.period}}, ""});
        storedPeriod = 0.0F;
        const std::size_t pausesBefore = clock.PauseCount();
        // Unless the period message is applied, the pause would be about 10000 ms, which fits none
        // of the cases.
        MakeAgent().SetRate(kSlowRate);
        ActivateAgent();
        ASSERT_TRUE(PumpUntil([&] { return clock.PauseCount() > pausesBefore; }));
        StopAgent();

        EXPECT_EQ(storedPeriod.load(), c.storedSeconds);
        // The first pause comes after the unpaused polls, so the period was already received by
        // then and must govern this very pause.
        EXPECT_EQ(clock.Pauses(pausesBefore).front().ms, c.pauseMs);
        // The period message is used up by the agent itself and must not reach the window.
        EXPECT_TRUE(received.empty());
    }
}

TEST_F(ReceivingLiveMessageAgentTest, FailedPollsReportOneLostConnectionUnlessAReloginIsUnderWay)
{
    const struct
    {
        const char* name;
        int failures;
        bool online;
        bool relogin;
        bool mainWindow;
        std::size_t reports;
        // For each expected loss pause, the number of polls the server had seen when it began.
        // {40} means one such pause right after the fortieth poll; an empty list means no loss was
        // noticed.
        std::vector<std::size_t> lossPauseAfterPolls;
    } cases[] = {
        {"39 in a row", 39, true, false, true, 0, {}},
        {"40 in a row", 40, true, false, true, 1, {40}},
        {"80 in a row are one loss", 80, true, false, true, 1, {40}},
        {"offline at once", 1, false, false, true, 1, {1}},
        {"40 during a re-login", 40, true, true, true, 0, {}},
        {"offline during a re-login", 1, false, true, true, 0, {}},
        {"no main window", 1, false, false, false, 0, {1}},
    };
    // Polls that succeed after the failures show that the agent carries on. The case with 40
    // failures waits for 43 polls.
    constexpr int kPollsAfterFailures = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The poll counts in the table start from zero, so the previous case's requests are
        // cleared.
        server.ClearRequests();
        online = c.online;
        // A raised counter means a re-login is under way, which must suppress the report, the
        // pause and the warning alike.
        if (c.relogin)
            relogins.Increment();
        const std::size_t pausesBefore = clock.PauseCount();
        const std::size_t receivedBefore = received.size();
        const std::size_t linesBefore = LogLines().size();
        // A poll of the previous case's agent may still reach the server: it must take no failure.
        session.id = std::string("S-") + c.name;
        ChatSim::Fault down = Answer(500, "down");
        down.session = session.id;
        server.InjectNext(c.failures, down);
        // A target of 0 stands for a main window that does not exist yet. The loss is then still
        // noticed, with its pause and its warning, but nobody can be told.
        MakeAgent().SetTargetWindow(c.mainWindow ? window : 0);
        ActivateAgent();
        ASSERT_TRUE(PumpUntil(
            [&] { return PolledLastMsgTimes().size() >= static_cast<std::size_t>(c.failures + kPollsAfterFailures); }));
        StopAgent();
        // Collects a report that is still in the queue, so that a surplus one would be counted in
        // this case and not in the next.
        ui.ProcessMessages();
        relogins.Reset();

        EXPECT_EQ(CountReceived(Quorlex::WM_CONNECTIONSTATUS, receivedBefore), c.reports);
        for (std::size_t i = receivedBefore; i < received.size(); ++i)
            EXPECT_EQ(received[i].As<Quorlex::ConnectionStatus>()->state, Quorlex::ConnectionStatus::kLost);
        EXPECT_EQ(PollsBeforePausesOf(clock.Pauses(pausesBefore), ReceivingLiveMessageAgent::kPauseAfterLostReportMs),
                  c.lossPauseAfterPolls);
        const std::vector<std::string> lines = LogLinesFrom(linesBefore);
        // One warning goes with each noticed loss, whether or not a window could be told, so the
        // number of loss pauses is the expected count.
        EXPECT_EQ(CountLines(lines, WarnLine(kExecuteModule, "bad connection")), c.lossPauseAfterPolls.size());
        EXPECT_EQ(CountLines(lines, WarnLine(kExecuteModule, "no main window: the lost connection was not reported")),
                  c.mainWindow ? 0u : 1u);
    }
}

TEST_F(ReceivingLiveMessageAgentTest, AnInvalidReplyPostsANoticeRecoversLastMsgTimeAndPollingGoesOn)
{
    // Moved by a reply before the invalid one; a child without a class hands nothing over.
    constexpr char16_t kEarlierReply[] = uR"(<content><msg tp="845" tm="42"/></content>)";
    const struct
    {
        const char* name;
        const char* reply;
        // What the second poll must send: the recovered time, or 42 from the earlier reply if
        // nothing usable was found.
        const char* lastMsgTime;
        // The raw text that the recovery found and logs, which need not be a number: "soon" is
        // logged, but the time stays at 42.
        const char* taken;
    } cases[] = {
        {"the last tm attribute", R"(<content><msg tp="820" tm="5"/><msg tp="820" tm="77" lev=")", "77", "77"},
        {"no tm attribute keeps the last time", "<content><broken", "42", ""},
        {"an unreadable tm keeps the last time", R"(<content><msg tp="820" tm="soon"/><br>)", "42", "soon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        const std::size_t boxesBefore = boxes.Shown().size();
        const std::size_t linesBefore = LogLines().size();
        // A poll of the previous case's agent may still reach the server: it must not take this reply.
        session.id = std::string("S-") + c.name;
        ChatSim::Fault invalid = Answer(200, c.reply);
        invalid.session = session.id;
        server.InjectNext(1, invalid);
        // Fed in directly before the thread starts, so the first poll sends 42 and the invalid
        // reply answers it.
        MakeAgent().ParseToSendLiveMessage(kEarlierReply);
        ActivateAgent();
        // Polling goes on before the user-interface thread has even looked at the notice.
        ASSERT_TRUE(WaitUntil([&] { return PolledLastMsgTimes().size() >= 2; }));
        // Index 1 is the first poll after the invalid reply. In the first case the text breaks off
        // inside lev, and the last complete tm, 77, is taken rather than the 5 before it.
        EXPECT_EQ(PolledLastMsgTimes()[1], c.lastMsgTime);
        // Nothing has been pumped yet, so the agent must have posted its notice without waiting
        // for the box to be shown or closed.
        EXPECT_EQ(boxes.Shown().size(), boxesBefore);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Shown().size() > boxesBefore; }));
        StopAgent();

        ASSERT_EQ(boxes.Shown().size(), boxesBefore + 1);
        const Platform::MessageBoxRequest box = boxes.Shown().back();
        EXPECT_FALSE(box.text.empty());
        EXPECT_EQ(box.type, Platform::MB_TOPMOST);
        // The broken replies contain children that look complete, such as tp 820 with tm 5. None
        // of them may be handed over.
        EXPECT_TRUE(received.empty());
        const std::vector<std::string> expected = {
            WarnLine(kExecuteModule, "Parse an invalid xml document with an exception,parse the lastmsgtime manully"),
            WarnLine(kExecuteModule, std::string("find lastmsgtime from the invalid xml document: ") + c.taken),
            WarnLine(kExecuteModule, "catch a exception that to be considered as invalid xml"),
            WarnLine("E.MESSAGE", c.reply),
        };
        std::vector<std::string> warnings;
        for (const std::string& line : LogLinesFrom(linesBefore))
            if (line.starts_with("warn  "))
                warnings.push_back(line);
        EXPECT_EQ(warnings, expected);
    }
}

TEST_F(ReceivingLiveMessageAgentTest, BadChildrenAreSkippedAndEveryReadableTmMovesLastMsgTime)
{
    // Of the five children only the first is complete. The second lacks lev and ptm, the third has
    // an unreadable tm and the last an unreadable type: three warnings. Type 845 has no class and
    // is passed over without one. The times 5, 7, 9 and 11 are still taken, so the result is 11.
    const std::size_t linesBefore = LogLines().size();
    MakeAgent().ParseToSendLiveMessage(
        uR"(<content><msg tp="820" tm="5" lev="1" ptm="0">a</msg><msg tp="820" tm="7"/>)"
        uR"(<msg tp="820" tm="y" lev="1" ptm="0"/><msg tp="845" tm="9"/><msg tp="x" tm="11"/></content>)");

    // No pumping is needed: the reply is parsed on the window's own thread, where a sent message
    // reaches the handler at once.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].As<Quorlex::Info>()->time, 5);
    EXPECT_EQ(agent->GetLastMsgTime(), 11);
    EXPECT_EQ(
        CountLines(LogLinesFrom(linesBefore),
                   WarnLine(kParseModule, "Parse a node of the down xml document with an exception,just ignore it")),
        3u);
}

// Every message of a reply but the last one that reaches the window says that more of its poll follows,
// whatever is skipped, posted or kept by the thread after it.
TEST_F(ReceivingLiveMessageAgentTest, EveryMessageButThePollsLastSaysThePollGoesOn)
{
    const struct
    {
        const char* name;
        std::u16string reply;
        // The types that must reach the window, in order; goesOn holds the expected flag for the
        // same positions. Children that never reach the window appear in neither list.
        std::vector<std::int32_t> types;
        std::vector<bool> goesOn;
    } cases[] = {
        {"three sent",
         uR"(<c><msg tp="813" tm="1" fid="v"/><msg tp="820" tm="2" lev="1" ptm="0"/><msg tp="813" tm="3" fid="v"/></c>)",
         {813, 820, 813},
         {true, true, false}},
        {"bad and unknown children last",
         uR"(<c><msg tp="820" tm="5" lev="1" ptm="0"/><msg tp="820" tm="7"/><msg tp="845" tm="9"/><msg tp="x" tm="11"/></c>)",
         {820},
         {false}},
        {"the poll period last",
         uR"(<c><msg tp="820" tm="5" lev="1" ptm="0"/><msg tp="851" tm="6" period="2"/></c>)",
         {820},
         {false}},
        {"a posted list last",
         uR"(<c><msg tp="820" tm="5" lev="1" ptm="0"/><msg tp="816" tm="6"/></c>)",
         {820, 816},
         {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        MakeAgent().ParseToSendLiveMessage(c.reply);
        // A posted message, as in the last case, reaches the window only through the loop.
        ASSERT_TRUE(PumpUntil([&] { return received.size() >= c.types.size(); }));
        ASSERT_EQ(received.size(), c.types.size());
        for (std::size_t i = 0; i < received.size(); ++i) {
            EXPECT_EQ(received[i].DownType(), c.types[i]) << i;
            ASSERT_NE(received[i].As<Quorlex::LMDownMessage>(), nullptr) << i;
            // The window procedure takes the object away at hand-over, so the flag must be right
            // by then. The agent therefore has to know beforehand whether a later child will reach
            // the window: a following 816 sets it, a following 851 does not.
            EXPECT_EQ(received[i].As<Quorlex::LMDownMessage>()->pollGoesOn, c.goesOn[i]) << i;
        }
    }
}

TEST_F(ReceivingLiveMessageAgentTest, AReplyOfMoreThanThirtyChildrenIsPacedAfterEveryTenthCounted)
{
    // The length of the whole reply decides whether it is paced at all: 30 children run through
    // without a pause, while one more gives three pauses, not one. The last case has an unreadable
    // time among its 39 children and must also pause three times.
    const struct
    {
        int children;
        int badChild; // 0: none
        std::size_t pauses;
    } cases[] = {{30, 0, 0}, {31, 0, 3}, {39, 5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        std::vector<ChatSim::DownMessage> messages;
        // Type 845 has no class, so nothing goes to the window and the test measures the pacing
        // alone. The index doubles as a unique tm, by which a child can be found again.
        for (int i = 1; i <= c.children; ++i)
            messages.push_back({845, i, {}, ""});
        std::string document = ChatSim::DocumentXml(messages);
        if (c.badChild != 0) {
            // Both quotes belong to the search text, so looking for 5 cannot hit 15 or 50.
            const std::string tm = "tm=\"" + std::to_string(c.badChild) + "\"";
            document.replace(document.find(tm), tm.size(), "tm=\"bad\"");
        }
        const std::size_t pausesBefore = clock.PauseCount();
        MakeAgent().ParseToSendLiveMessage(Platform::Utf8ToUtf16(document));

        // The agent's thread was never started, so every new pause comes from the parsing itself
        // and none from the gap between polls.
        const std::vector<PollCountingClock::Pause> pauses = clock.Pauses(pausesBefore);
        EXPECT_EQ(pauses.size(), c.pauses);
        for (const PollCountingClock::Pause& pause : pauses)
            EXPECT_EQ(pause.ms, ReceivingLiveMessageAgent::kPacePauseMs);
    }
}

TEST_F(ReceivingLiveMessageAgentTest, AMessageForAMissingMainWindowIsDroppedFreedAndLogged)
{
    // Created and destroyed at once to get a handle that was valid but no longer leads to a
    // window, as opposed to 0, which never did.
    const Platform::HWND gone = Platform::CreateWindowHandle(ui.Queue(), [](Platform::Message&) { return 0; });
    Platform::DestroyWindowHandle(gone);
    const struct
    {
        const char* name;
        Platform::HWND target;
        // The types logged as dropped. Without any window even the period message 851 is dropped
        // and the stored period stays 0. With a handle whose window is gone, 851 is still applied,
        // since it needs no delivery, and stores 5.
        std::vector<int> droppedTypes;
        float storedPeriod;
    } cases[] = {
        {"none yet", 0, {816, 820, 851}, 0.0F},
        {"gone", gone, {816, 820}, 5.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storedPeriod = 0.0F;
        MakeAgent().SetTargetWindow(c.target);
        const std::size_t linesBefore = LogLines().size();
        agent->ParseToSendLiveMessage(uR"(<content><msg tp="816" tm="1"/><msg tp="820" tm="2" lev="1" ptm="0"/>)"
                                      uR"(<msg tp="851" tm="3" period="5"/></content>)");
        ui.ProcessMessages();

        EXPECT_TRUE(received.empty());
        // Dropping a message does not hold back the time: it moves to the last child's 3 in both
        // cases.
        EXPECT_EQ(agent->GetLastMsgTime(), 3);
        EXPECT_EQ(storedPeriod.load(), c.storedPeriod);
        std::vector<std::string> expected;
        for (int type : c.droppedTypes)
            expected.push_back(
                WarnLine(kParseModule, "no main window: dropped the down-message of type " + std::to_string(type)));
        EXPECT_EQ(LogLinesFrom(linesBefore), expected);
    }
}

// A modal box as the operator meets it: while the first one is open the user-interface thread runs a
// nested loop (whileFirstOpen), where a second notice would open a box inside it.
class ModalMessageBox : public Platform::MessageBoxPort
{
public:
    // Installs itself as the message box port and keeps the one it replaced for the destructor to
    // put back. Such ports must therefore be destroyed in the reverse order of their creation.
    explicit ModalMessageBox(std::function<void()> whileFirstOpen)
        : whileFirstOpen_(std::move(whileFirstOpen)), previous_(Platform::InstallMessageBoxPort(this))
    {
    }
    ~ModalMessageBox() override { Platform::InstallMessageBoxPort(previous_); }
    // A copy would put the previous port back a second time, possibly while the original is still
    // in use.
    ModalMessageBox(const ModalMessageBox&) = delete;
    ModalMessageBox& operator=(const ModalMessageBox&) = delete;

    int Show(const Platform::MessageBoxRequest&) override
    {
        // The counters go up before the nested loop runs, so a box opened from inside it is seen
        // at depth 2 and leaves its mark in `deepest`. Only the first box runs the callback; later
        // ones return at once, which keeps the nesting from repeating itself.
        ++shown;
        ++depth;
        deepest = std::max(deepest, depth);
        if (shown == 1)
            whileFirstOpen_();
        --depth;
        return Platform::IDOK;
    }

    // Only the user-interface thread touches these.
    int shown = 0;
    int depth = 0;
    int deepest = 0;

private:
    std::function<void()> whileFirstOpen_;
    Platform::MessageBoxPort* previous_;
};

TEST_F(ReceivingLiveMessageAgentTest, InvalidRepliesWhileANoticeIsPendingOrShownAreOnlyLogged)
{
    // What a captive portal answers to every poll: HTML that is no well-formed XML.
    const std::string portalPage = "<html><body>Sign in<br></body></html>";
    constexpr int kWhilePending = 2; // the first of them posts the notice
    constexpr int kWhileShown = 2;
    // The next `count` polls get the page; their replies are all parsed once the server has seen the
    // poll after them (one more may have slipped in before the injection).
    const auto injectAndPumpUntilParsed = [&](int count) {
        // With 3 requests seen and a count of 2 this waits for 7: the fourth may have slipped in,
        // the fifth and sixth get the page, and the seventh shows that their replies have been
        // dealt with.
        const std::size_t seen = server.Requests().size();
        server.InjectNext(count, Answer(200, portalPage));
        ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() >= seen + static_cast<std::size_t>(count) + 2; }));
    };
    // Runs inside Show, and so inside the outer message loop. The nested pumping would open a
    // second box there if the agent posted another notice.
    ModalMessageBox box([&] { injectAndPumpUntilParsed(kWhileShown); });
    const std::size_t linesBefore = LogLines().size();
    server.InjectNext(kWhilePending, Answer(200, portalPage));
    MakeAgent();
    ActivateAgent();
    // Without pumping, the first notice stays in the queue while the second invalid reply is
    // parsed. A third request proves that both replies are done.
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() > static_cast<std::size_t>(kWhilePending); }));
    // A depth of 0 means that the first box has closed again and that its nested loop is over.
    ASSERT_TRUE(PumpUntil([&] { return box.shown >= 1 && box.depth == 0; }));
    // Once the box is closed, the next invalid reply shows one again.
    injectAndPumpUntilParsed(1);
    ASSERT_TRUE(PumpUntil([&] { return box.shown >= 2; }));
    StopAgent();

    EXPECT_EQ(box.shown, 2);
    EXPECT_EQ(box.deepest, 1);
    const std::string notShown = WarnLine(kExecuteModule, "a notice of an invalid reply is still open, not shown: ");
    // Expected are 2 - 1 + 2 = 3 lines: one for the second reply while the notice was pending and
    // two for the replies while the box was open. The replies that opened a box are not counted.
    EXPECT_EQ(std::ranges::count_if(LogLinesFrom(linesBefore),
                                    [&](const std::string& line) { return line.starts_with(notShown); }),
              kWhilePending - 1 + kWhileShown);
    EXPECT_TRUE(received.empty());
}

// The agent controller resets lastMsgTime after a re-login while a reply may still be handed over:
// Deactivate does not wait for the thread to pause.
TEST_F(ReceivingLiveMessageAgentTest, ALastMsgTimeSetWhileAReplyIsHandedOverIsWhatTheNextPollSends)
{
    // Differs from both times in the reply, 50 and 60, so the next poll shows which value won.
    constexpr std::int64_t kAfterRelogin = -1;
    server.QueueMessage({820, 50, {{"lev", "1"}, {"ptm", "0"}}, ""});
    server.QueueMessage({845, 60, {}, ""});
    MakeAgent();
    ActivateAgent();
    // The first child waits in its hand-over until this thread pumps; the second is read after that.
    ASSERT_TRUE(WaitUntil([&] { return ui.Queue().Count() > 0; }));
    agent->Deactivate();
    agent->SetLastMsgTime(kAfterRelogin);
    EXPECT_EQ(agent->GetLastMsgTime(), kAfterRelogin);
    // Pumping releases the thread from its hand-over, and it goes on to the second child with tm
    // 60. That child belongs to a reply from before the reset, so its time must not replace the
    // value set here.
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(agent->GetLastMsgTime(), kAfterRelogin);
    agent->Activate();
    ASSERT_TRUE(PumpUntil([&] { return PolledLastMsgTimes().size() >= 2; }));
    StopAgent();

    // The decisive check, since the thread may read the second child only after the comparison
    // above: a poll with 60 would mean that the old reply had overwritten the reset.
    EXPECT_EQ(PolledLastMsgTimes()[1], std::to_string(kAfterRelogin));
}

// The real clock: under a fake one every pause is over at once and the bound would prove nothing.
class ReceivingLiveMessageAgentRealClockTest : public ReceivingLiveMessageAgentTest
{
protected:
    Platform::RealClock realClock;
    // Installed after the base class has put in its fake clock, and removed before it, so this one
    // is in force for the whole test body.
    Platform::ScopedClock useRealClock{realClock};
};

TEST_F(ReceivingLiveMessageAgentRealClockTest, DestructionCutsShortEveryWaitAndHandsNothingMoreOver)
{
    // Long against the bound, short enough that a loop that waits it out still ends the test.
    constexpr auto kStall = 10s;
    // Half the stall: a wait that was cut short, on however loaded a machine, against one waited out.
    constexpr auto kDestructionBound = kStall / 2;
    const std::string longPeriodSeconds = std::to_string(std::chrono::seconds(kStall).count());
    // Far more than the 30 children that pass without pacing, so the agent is still in the middle
    // of the reply when it is destroyed.
    constexpr int kManyChildren = 101;
    constexpr std::size_t kChildrenBeforeFirstPace = ReceivingLiveMessageAgent::kPaceCycleChildren - 1;
    // The first child sets a ten-second period; the second is posted and leaves one entry in the
    // queue. Each parsed reply thus adds one entry, and kUnpausedPolls entries mean that the long
    // pause comes next.
    const std::string pollPeriodReply =
        ChatSim::DocumentXml({{851, 1, {{"period", longPeriodSeconds}}, ""}, {816, 1, {}, ""}});
    std::vector<ChatSim::DownMessage> manyChildren;
    for (int i = 1; i <= kManyChildren; ++i)
        manyChildren.push_back({816, i, {}, ""}); // posted: a window that never answers holds nothing up
    const std::string longReply = ChatSim::DocumentXml(manyChildren);
    // Sent, not posted: each waits for a window that is never pumped here.
    const std::string sentReply = ChatSim::DocumentXml({{820, 1, {{"lev", "1"}, {"ptm", "0"}}, "a"},
                                                        {820, 2, {{"lev", "1"}, {"ptm", "0"}}, "b"}});

    const struct
    {
        const char* name;
        std::function<void()> arrange;
        std::function<bool()> waiting; // true once the agent is inside the wait
    } cases[] = {
        {"the pause between polls that the server set",
         [&] { server.InjectNext(ReceivingLiveMessageAgent::kUnpausedPolls, Answer(200, pollPeriodReply)); },
         [&] { return ui.Queue().Count() >= static_cast<std::size_t>(ReceivingLiveMessageAgent::kUnpausedPolls); }},
        {"the pause after a reported loss",
         [&] {
             // Offline, a single failed poll is a loss. Its report lands in the queue, which shows
             // that the pause after it is about to begin.
             online = false;
             server.InjectNext(1, Answer(500, "down"));
         },
         [&] { return ui.Queue().Count() >= 1; }},
        {"the pacing of a long reply", [&] { server.InjectNext(1, Answer(200, longReply)); },
         [&] { return ui.Queue().Count() >= kChildrenBeforeFirstPace; }},
        {"a hand-over to a window that does not answer", [&] { server.InjectNext(1, Answer(200, sentReply)); },
         [&] { return ui.Queue().Count() >= 1; }},
        {"a request to a stalled server",
         [&] {
             server.InjectNext(1, ChatSim::Fault{kStall, std::nullopt});
         },
         [&] { return server.Requests().size() >= 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case waits for a recorded request, so those of earlier cases must not count.
        server.ClearRequests();
        online = true;
        // Arranged before the agent starts, so that its very first poll meets the prepared answer.
        c.arrange();
        MakeAgent();
        ActivateAgent();
        // Must not pump: the queue length is the sign that the agent has reached its wait, and
        // pumping would also answer the hand-over that has to stay blocked.
        ASSERT_TRUE(WaitUntil(c.waiting));
        const std::size_t queued = ui.Queue().Count();
        const auto start = std::chrono::steady_clock::now();
        // Bypasses StopAgent on purpose: no Terminate beforehand and no pumping. The destructor
        // has to end the thread by itself, even one waiting for this thread, which is busy in the
        // destructor.
        agent.reset();
        activated = false;
        EXPECT_LT(std::chrono::steady_clock::now() - start, kDestructionBound);
        // An unchanged queue length shows that the thread handed nothing more over while it was
        // ending.
        EXPECT_EQ(ui.Queue().Count(), queued);
        // Empties the queue, so that the next case counts from zero, and delivers what is left
        // after the agent has gone.
        ui.ProcessMessages();
        received.clear();
    }
}

// A command that counts its living instances.
class CountedCommand : public Quorlex::LMUpMessage
{
public:
    // Holds a reference to the test's counter, which must outlive every instance.
    explicit CountedCommand(int& alive) : LMUpMessage(kPollCommand), alive_(alive) { ++alive_; }
    ~CountedCommand() override { --alive_; }

private:
    int& alive_;
};

// Does the same for the arguments of a delegate record, so both kinds of load can share one
// counter.
class CountedArgs : public Platform::MessageObject
{
public:
    explicit CountedArgs(int& alive) : alive_(alive) { ++alive_; }
    ~CountedArgs() override { --alive_; }

private:
    int& alive_;
};

// Posting to window 0 must fail and still destroy the record together with the object inside it.
// Either load, if leaked, would leave the shared counter above 0.
TEST(ThreadMessageRecords, AnUndeliverableRecordFreesWhatItCarries)
{
    constexpr Platform::HWND kNoWindow = 0;
    int alive = 0;
    EXPECT_FALSE(
        Platform::PostMessage(kNoWindow, Quorlex::WM_LMUPRESPONSE, 0, 0,
                              std::make_unique<Quorlex::LMUpResponse>(std::make_unique<CountedCommand>(alive), 1)));
    EXPECT_FALSE(Platform::PostMessage(
        kNoWindow, Quorlex::WM_ASYDELEGATE, 0, 0,
        std::make_unique<Quorlex::AsyDelegate>("OnLoginDoneImpl", 0, std::make_unique<CountedArgs>(alive))));
    EXPECT_EQ(alive, 0);
}

} // namespace
