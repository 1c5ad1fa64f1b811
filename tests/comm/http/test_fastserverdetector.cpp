/*
 * Runs TFastServerDetector against simulated servers. Detect fetches the server list from the
 * current server and lets one runner per listed address send five probes; the first runner with
 * enough good answers stores its address. The tests watch this from outside, through IsDetected,
 * GetFastUrl, the simulators' recorded requests and the runners' log lines. Only one detector may
 * exist at a time, so tests with several rows hold it in an optional and reset it before the next
 * row.
 */
#include "comm/http/fastserverdetector.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/chatsim/downxml.h"
#include "xmlhttprequestfixture.h"

namespace {

using Kelmaride::Quorlex::TFastServerDetector;
using namespace std::chrono_literals;

// The simulator tells requests apart by these command numbers; the faults and counts below are
// tied to them.
constexpr int kServerListCommand = 342;
constexpr int kProbeCommand = 327;
constexpr int kProbesPerServer = 5;
constexpr char kRunnerModule[] = "TFastServerDetector.TRunnerThread.Execute";

// Generous for a loaded sanitizer run; a passing test waits far less.
constexpr auto kPatience = 60s;
// A slow server still answers within the fixture's time-out.
constexpr auto kSlowAnswer = 200ms;
// Silent servers: a short time-out and a stall well past it. The time-out also bounds the request of
// the server list, which a sanitizer build on a loaded machine can take hundreds of milliseconds for.
constexpr std::uint32_t kShortTimeoutMs = 1000;
constexpr auto kStallPastTimeout = 3000ms;

ChatSim::Fault Stall(std::chrono::milliseconds delay)
{
    // Without a reply of its own the fault only delays the normal answer, so a slow server can
    // still qualify.
    return ChatSim::Fault{delay, std::nullopt};
}

ChatSim::Fault Answer(int status, std::string body)
{
    return ChatSim::Fault{0ms, ChatSim::Reply{status, std::move(body)}};
}

bool WaitUntil(const std::function<bool()>& condition)
{
    // The condition is tried before the deadline is looked at, so one that already holds returns
    // at once. After 60 seconds the false result fails the caller's assertion instead of hanging
    // the run.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::size_t ProbesTo(const ChatSim::ChatSim& sim)
{
    std::size_t count = 0;
    // The current server also receives the list request, which has another command and is not
    // counted.
    for (const ChatSim::RecordedRequest& request : sim.Requests())
        count += request.command == kProbeCommand ? 1 : 0;
    return count;
}

std::string RunnerLine(const std::string& message)
{
    return std::string("debug  ") + kRunnerModule + "   " + message;
}

std::string EndLine(const std::string& url)
{
    // The message grows as the runner proceeds: the end line repeats the begin text, with no
    // separator after the address.
    return RunnerLine("begin to detect url:" + url + "end to detect url:" + url);
}

std::string FastLine(const std::string& url)
{
    // EndLine is a prefix of this line, so a search for a url's end line also finds its fast line.
    return RunnerLine("begin to detect url:" + url + "end to detect url:" + url + "fast url:" + url);
}

// `server` is the current server of the settings; it serves the server list.
class FastServerDetectorTest : public XmlHttpRequestTest
{
protected:
    void SetUp() override
    {
        XmlHttpRequestTest::SetUp();
        Quorlex::AppConfig::GetServerConfig().SetCurrentUrl(server.BaseUrl());
    }

    // Later calls see only the log lines written after this.
    void MarkLog() { logMark_ = LogLines().size(); }

    // The runners' lines since the mark that contain `text`.
    std::vector<std::string> RunnerLines(const std::string& text) const
    {
        const std::vector<std::string> lines = LogLines();
        std::vector<std::string> found;
        // Starts at the mark, since rows of one test share the log and earlier rows left similar
        // lines.
        for (std::size_t i = logMark_; i < lines.size(); ++i)
            if (lines[i].starts_with(RunnerLine("")) && lines[i].find(text) != std::string::npos)
                found.push_back(lines[i]);
        return found;
    }

    // Each runner logs its end after its last request and before its verdict.
    bool WaitForRunnersToEnd(const std::vector<std::string>& urls) const
    {
        return WaitUntil([&] {
            for (const std::string& url : urls)
                if (RunnerLines(EndLine(url)).empty())
                    return false;
            return true;
        });
    }

private:
    std::size_t logMark_ = 0;
};

TEST_F(FastServerDetectorTest, TheFastestOfThreeServersWinsAndTheSlowerOnesChangeNothing)
{
    ChatSim::ChatSim second;
    ChatSim::ChatSim third;
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(third.Start());
    const std::vector<std::string> urls = {server.BaseUrl(), second.BaseUrl(), third.BaseUrl()};
    server.SetServerList(urls);
    // Delays only the probes; the list request to the same server is answered normally. second has
    // no delay, so it should finish first.
    server.InjectForCommand(kProbeCommand, Stall(kSlowAnswer));
    third.InjectForCommand(kProbeCommand, Stall(kSlowAnswer));

    std::optional<TFastServerDetector> detector(std::in_place, kTestTimeoutMs);
    detector->Detect();
    ASSERT_TRUE(WaitUntil([&] { return detector->IsDetected(); }));
    EXPECT_EQ(detector->GetFastUrl(), second.BaseUrl());

    // The slow servers qualify as well, later; a store always logs, so one line means one winner.
    ASSERT_TRUE(WaitForRunnersToEnd(urls));
    // A verdict is logged after the end line, so the runners must be gone before the fast lines
    // are counted.
    detector.reset();
    EXPECT_EQ(RunnerLines("fast url:"), std::vector{FastLine(second.BaseUrl())});
    // The losers are not cut short: each server gets its full five probes.
    for (const ChatSim::ChatSim* sim : {&server, &second, &third})
        EXPECT_EQ(ProbesTo(*sim), kProbesPerServer);
}

TEST_F(FastServerDetectorTest, AServerQualifiesWithAtMostTwoFailedProbes)
{
    struct Row
    {
        int failures;
        bool wins;
    };
    // Two failures of five leave three good answers, which is enough; three failures leave two,
    // which is not.
    const Row rows[] = {{0, true}, {2, true}, {3, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.failures);
        MarkLog();
        ChatSim::ChatSim listed;
        ASSERT_TRUE(listed.Start());
        server.SetServerList({listed.BaseUrl()});
        // The faults hit the first probes, as listed receives nothing else: the list comes from
        // server.
        listed.InjectNext(row.failures, Answer(500, "fault"));

        std::optional<TFastServerDetector> detector(std::in_place, kTestTimeoutMs);
        detector->Detect();
        ASSERT_TRUE(WaitForRunnersToEnd({listed.BaseUrl()}));
        // The end line precedes the verdict, so a win may still be pending here.
        if (row.wins) {
            ASSERT_TRUE(WaitUntil([&] { return detector->IsDetected(); }));
        }
        EXPECT_EQ(detector->IsDetected(), row.wins);
        EXPECT_EQ(detector->GetFastUrl(), row.wins ? listed.BaseUrl() : server.BaseUrl());
        detector.reset();
        EXPECT_EQ(RunnerLines("fast url:").size(), row.wins ? 1u : 0u);
    }
}

TEST_F(FastServerDetectorTest, WhenNoServerAnswersTheBaseUrlStaysAndNothingIsDetected)
{
    struct Row
    {
        const char* name;
        std::function<void(ChatSim::ChatSim&)> silence;
    };
    // Both rows end in failed probes: the first holds each answer for 3000 ms against a time-out
    // of 1000 ms, the second leaves no server to connect to.
    const Row rows[] = {
        {"stalled past the time-out",
         [](ChatSim::ChatSim& sim) { sim.InjectForCommand(kProbeCommand, Stall(kStallPastTimeout)); }},
        {"stopped", [](ChatSim::ChatSim& sim) { sim.Stop(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarkLog();
        ChatSim::ChatSim second;
        ChatSim::ChatSim third;
        ASSERT_TRUE(second.Start());
        ASSERT_TRUE(third.Start());
        // The current server is not listed, so its address in the result can only be the fallback.
        const std::vector<std::string> urls = {second.BaseUrl(), third.BaseUrl()};
        server.SetServerList(urls);
        row.silence(second);
        row.silence(third);

        std::optional<TFastServerDetector> detector(std::in_place, kShortTimeoutMs);
        detector->Detect();
        ASSERT_TRUE(WaitForRunnersToEnd(urls));
        // False even though the runners have ended, in contrast to a failed list, which counts as
        // detected.
        EXPECT_FALSE(detector->IsDetected());
        EXPECT_EQ(detector->GetFastUrl(), server.BaseUrl());
        detector.reset();
        EXPECT_EQ(RunnerLines("fast url:"), std::vector<std::string>{});
    }
}

// An unparsable list counts as a failed one, so the login dialog need not wait its full time.
TEST_F(FastServerDetectorTest, AFailedUnparsableOrEmptyListIsDetectedAtOnceAtTheCurrentUrl)
{
    ChatSim::ChatSim listed;
    ASSERT_TRUE(listed.Start());
    const auto listOf = [](const std::string& inner) {
        return ChatSim::DocumentXml({ChatSim::DownMessage{0, 0, {}, inner}});
    };
    struct Row
    {
        const char* name;
        ChatSim::Fault answer;
    };
    // In the third row the first entry is usable, yet one malformed entry discards the whole list.
    const Row rows[] = {
        {"status 500", Answer(500, "fault")},
        {"not XML", Answer(200, "<<garbage")},
        {"an entry holding an element", Answer(200, listOf("<url>" + listed.BaseUrl() + "</url><url><b>x</b></url>"))},
        {"no entries", Answer(200, listOf(""))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarkLog();
        server.InjectForCommand(kServerListCommand, row.answer);

        std::optional<TFastServerDetector> detector(std::in_place, kTestTimeoutMs);
        detector->Detect();
        // No waiting: Detect must have settled this before it returns.
        EXPECT_TRUE(detector->IsDetected());
        EXPECT_EQ(detector->GetFastUrl(), server.BaseUrl());
        detector.reset();
        EXPECT_EQ(RunnerLines("begin to detect url:"), std::vector<std::string>{});
    }
    // Covers all rows together, since listed outlives the loop.
    EXPECT_EQ(ProbesTo(listed), 0u);
}

TEST_F(FastServerDetectorTest, AnEmptyEntryIsTheCurrentServerAndEndsTheList)
{
    ChatSim::ChatSim slow;
    ChatSim::ChatSim unread;
    ASSERT_TRUE(slow.Start());
    ASSERT_TRUE(unread.Start());
    // The list is read up to and including the empty entry, so unread, which follows it, gets no
    // probe.
    server.SetServerList({slow.BaseUrl(), "", unread.BaseUrl()});
    slow.InjectForCommand(kProbeCommand, Stall(kSlowAnswer));

    std::optional<TFastServerDetector> detector(std::in_place, kTestTimeoutMs);
    detector->Detect();
    ASSERT_TRUE(WaitUntil([&] { return detector->IsDetected(); }));
    EXPECT_EQ(detector->GetFastUrl(), server.BaseUrl());
    ASSERT_TRUE(WaitForRunnersToEnd({slow.BaseUrl(), server.BaseUrl()}));
    detector.reset();
    EXPECT_EQ(ProbesTo(server), kProbesPerServer);
    EXPECT_EQ(ProbesTo(unread), 0u);
    EXPECT_EQ(RunnerLines("fast url:"), std::vector{FastLine(server.BaseUrl())});
}

TEST_F(FastServerDetectorTest, DestroyingTheDetectorStopsItsRunnersAfterTheRequestInFlight)
{
    ChatSim::ChatSim second;
    ASSERT_TRUE(second.Start());
    server.SetServerList({server.BaseUrl(), second.BaseUrl()});
    // Each probe is held past the 1000 ms time-out, so the runners are still busy when the
    // detector is destroyed.
    for (ChatSim::ChatSim* sim : {&server, &second})
        sim->InjectForCommand(kProbeCommand, Stall(kStallPastTimeout));

    std::optional<TFastServerDetector> detector(std::in_place, kShortTimeoutMs);
    detector->Detect();
    ASSERT_TRUE(WaitUntil([&] { return ProbesTo(server) > 0 && ProbesTo(second) > 0; }));
    detector.reset();
    EXPECT_LT(ProbesTo(server), kProbesPerServer);
    EXPECT_LT(ProbesTo(second), kProbesPerServer);
    // A runner that is stopped early logs no end line.
    EXPECT_EQ(RunnerLines("end to detect url:"), std::vector<std::string>{});
}

TEST_F(FastServerDetectorTest, TheBaseUrlFollowsTheSettingsOnlyWhenAProbeStarts)
{
    ChatSim::ChatSim other;
    ASSERT_TRUE(other.Start());
    // Started only to obtain an address, then stopped so that a request to it fails.
    other.Stop();
    TFastServerDetector detector(kTestTimeoutMs);
    Quorlex::AppConfig::GetServerConfig().SetCurrentUrl(other.BaseUrl());
    // The constructor took this address; the changed setting does not show until Detect.
    EXPECT_EQ(detector.GetFastUrl(), server.BaseUrl());
    EXPECT_FALSE(detector.IsDetected());

    // The new current server cannot be reached: its list fails.
    detector.Detect();
    EXPECT_EQ(detector.GetFastUrl(), other.BaseUrl());
    EXPECT_TRUE(detector.IsDetected());
}

TEST_F(FastServerDetectorTest, GetInstanceIsTheOneLivingDetector)
{
    {
        TFastServerDetector detector(kTestTimeoutMs);
        EXPECT_EQ(&TFastServerDetector::GetInstance(), &detector);
        // The failed construction must not replace or unregister the first detector, which the
        // next line checks.
        EXPECT_THROW(TFastServerDetector{kTestTimeoutMs}, std::logic_error);
        EXPECT_EQ(&TFastServerDetector::GetInstance(), &detector);
    }
    // This style runs the test binary anew for the death test, as a bare fork is unreliable once
    // the process has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(TFastServerDetector::GetInstance(), "TFastServerDetector: no instance exists");
}

} // namespace
