/*
 * Runs a SendMsgRetryThread against the ChatSim server, without the agent that normally forwards
 * commands to it. A test posts commands to the thread's ID and pumps the target window for the
 * answers. The thread sends a command up to three times with an unchanged URL, and answers it once
 * whatever the number of attempts. A stored file is special, since the thread first asks the
 * server for a one-time ID and then sends the command with it. Order in the queue matters in
 * several tests, which therefore start the thread suspended or post a last command whose answer
 * proves that the earlier ones were handled.
 */
#include "comm/threads/sendmsgretrythread.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/threads/upcommandfixture.h"

namespace {

using namespace UpCommandTesting;
using Quorlex::LMUpMessage;
using Quorlex::SendMsgRetryThread;

// No delay, so a failed attempt costs the test no waiting at the server.
ChatSim::Fault Answer(int status, std::string body)
{
    return ChatSim::Fault{0ms, ChatSim::Reply{status, std::move(body)}};
}

class SendMsgRetryThreadTest : public UpCommandTest
{
protected:
    // Ends the thread while the window and the server of the base class still exist.
    void TearDown() override
    {
        retry.reset();
        UpCommandTest::TearDown();
    }

    // By default the thread runs at once, before its window is set. That does no harm as long as
    // commands are posted only after this returns. A suspended thread keeps its commands queued
    // until Resume.
    SendMsgRetryThread& MakeThread(bool createSuspended = false)
    {
        retry.emplace(createSuspended);
        retry->SetTargetWindow(window);
        return *retry;
    }

    const Response& Execute(std::unique_ptr<LMUpMessage> command)
    {
        return ExecuteOn(retry->ThreadID(), std::move(command));
    }

    std::optional<SendMsgRetryThread> retry;
};

// Each row gets the reply "12" and must succeed with a single request. A message or a pushed URL
// reports only success, so 12 becomes 1; the other commands return the number itself.
TEST_F(SendMsgRetryThreadTest, EachCommandReachesTheServerWithItsUrlAndBody)
{
    using namespace Quorlex;
    constexpr char kServer[] = "/quorlex/OperatorServer";
    constexpr char kManager[] = "/quorlex/OperatorManagerServer";
    const struct
    {
        std::function<std::unique_ptr<LMUpMessage>()> make;
        const char* method;
        const char* path;
        std::string query; // no "&tm=": the attempts repeat one URL
        // The commands escape their text differently. A message is percent-escaped only, so "&"
        // becomes %26. Transfer texts are first escaped as for XML, so "<" turns into "&lt;" and
        // then into %26lt;. The file ID "f%201" goes out as it came, with its percent sign not
        // escaped again.
        std::string body;
        std::int32_t result; // to the reply "12"
    } cases[] = {
        {[] {
             auto c = std::make_unique<Counted<SendMsg>>("v 1", "a&b <你>");
             c->rid = "9";
             return c;
         },
         "POST", kServer, "cmd=304&visitorID=v%201&rid=9", "msgContent=a%26b%20%3C%E4%BD%A0%3E&", 1},
        {[] {
             // Both steps show here: "&" becomes "&amp;" and then %26amp;, and "=" becomes %3D,
             // while the colon, the slashes and the question mark stay.
             auto c = std::make_unique<Counted<Push>>("v1", "http://x/?a=1&b=<2>");
             c->rid = "10";
             return c;
         },
         "POST", kServer, "cmd=306&visitorID=v1&rid=10", "msgContent=http://x/?a%3D1%26amp;b%3D%26lt;2%26gt;&", 1},
        {[] { return std::make_unique<Counted<PickVisitor>>("v1"); }, "GET", kServer, "cmd=308&visitorID=v1", "", 12},
        {[] { return std::make_unique<Counted<TransferChat>>("v1", "o1", "a<b"); }, "POST", kServer,
         "cmd=311&visitorID=v1&operatorID=o1", "msgContent=a%26lt;b&", 12},
        {[] { return std::make_unique<Counted<AcceptTransfer>>("o1", "v1", true, false, "ok&"); }, "POST", kServer,
         "cmd=312&operatorID=o1&visitorID=v1&accept=1&view=0", "msgContent=ok%26amp;&", 12},
        {[] { return std::make_unique<Counted<DelFreUFile>>("f%201"); }, "POST", kServer, "cmd=346",
         "msgContent=f%201&", 12},
        {[] { return std::make_unique<Counted<UploadFAQ>>("<q a='1'/>"); }, "POST", kManager, "cmd=406",
         "msgContent=%3Cq%20a%3D'1'/%3E&", 12},
        {[] { return std::make_unique<Counted<UploadCannedUrl>>("<u>&</u>"); }, "POST", kManager, "cmd=407",
         "msgContent=%3Cu%3E%26%3C/u%3E&", 12},
    };
    MakeThread();
    for (const auto& c : cases) {
        std::unique_ptr<LMUpMessage> command = c.make();
        const std::int32_t number = command->command;
        SCOPED_TRACE(number);
        server.ClearRequests();
        // Set before the post, because the thread may send the request as soon as the command is
        // queued.
        server.SetCommandResult(number, "12");
        const Response& response = Execute(std::move(command));
        EXPECT_EQ(response.record->result, c.result);
        const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(requests[0].query, c.query);
        EXPECT_EQ(requests[0].body, c.body);
        EXPECT_EQ(requests[0].sessionId, "S-1");
    }
    EXPECT_EQ(otherMessages, 0);
}

// Failed attempts are repeated until one succeeds or three have been made. Two failures thus cost
// three requests and still succeed; three failures use up all attempts and leave the answer "0".
TEST_F(SendMsgRetryThreadTest, AChatMessageIsTriedThreeTimesAndAnsweredOnce)
{
    using namespace Quorlex;
    const struct
    {
        int failures;
        std::size_t requests;
        std::string answer;
        std::int32_t result;
    } cases[] = {
        {0, 1, "4294967301", 1},
        {2, 3, "4294967301", 1},
        {3, 3, "0", 0},
    };
    MakeThread();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        server.ClearRequests();
        server.SetCommandResult(LM_U_CMD_SENDMSG, "4294967301");
        // The failures come first, and once they are used up the server gives the result set
        // above. A count of 0 injects none.
        server.InjectNext(c.failures, Answer(500, "busy"));
        auto command = std::make_unique<Counted<SendMsg>>("v1", "hello");
        command->rid = "3";
        const std::size_t before = responses.size();
        const Response& response = Execute(std::move(command));
        const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), c.requests);
        // The query includes the one-time ID, so this also shows that a repeated attempt uses the
        // same ID and does not ask for another.
        for (const ChatSim::RecordedRequest& request : requests) {
            EXPECT_EQ(request.query, requests[0].query);
            EXPECT_EQ(request.body, "msgContent=hello&");
        }
        EXPECT_EQ(responses.size(), before + 1);
        EXPECT_EQ(response.As<SendMsg>().answer, c.answer) << "all 64 bits of the next one-time ID";
        EXPECT_EQ(response.record->result, c.result);
    }
}

// The ID is fetched by the retry thread itself, immediately before the 347. If that brings none,
// the file is still announced, with an empty rid.
TEST_F(SendMsgRetryThreadTest, AStoredFileFetchesItsOwnOneTimeIdFirst)
{
    using namespace Quorlex;
    // Above 2^32 = 4294967296, so the ID must pass through the command without being cut to 32
    // bits.
    constexpr std::int64_t kServerId = 5000000000;
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        std::string rid; // the 347 carries
        // The held ID is dropped only when a new one was really handed out; a failed request or a
        // "0" leaves it alone.
        int clears;      // of the held ID
        std::int32_t result;
    } cases[] = {
        {"an ID request that fails", [&] { server.InjectForCommand(LM_U_CMD_GETRANDOMID, Answer(500, "")); }, "", 0, 1},
        {"an ID request answered 0", [&] { server.SetCommandResult(LM_U_CMD_GETRANDOMID, "0"); }, "", 0, 1},
        // Last: the server checks IDs from here on, and accepts the 347 only with the ID it just handed out.
        {"a new ID", [&] { server.EnableOneTimeIds(kServerId); }, "5000000000", 1, 1},
    };
    MakeThread();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        // Lifts the status 500 of the first row, which would otherwise meet the ID requests of the
        // later rows too.
        server.InjectForCommand(LM_U_CMD_GETRANDOMID, std::nullopt);
        oneTimeSession.clears = 0;
        c.arrange();
        const Response& response = Execute(std::make_unique<Counted<SendFreUFile>>("2", "v1", "f1", "a b.txt", 3));
        const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
        // Also two in the first row: a failed ID request is not repeated.
        ASSERT_EQ(requests.size(), 2u);
        // The ID request carries the tick suffix, unlike the 347 after it, whose URL stays the
        // same over its attempts.
        EXPECT_EQ(requests[0].query, std::string("cmd=325") + kTickSuffix);
        EXPECT_EQ(requests[1].query, "cmd=347&pid=v1&ptp=2&fid=f1&fna=a%20b.txt&fsz=3&rid=" + c.rid);
        EXPECT_EQ(requests[1].sessionId, "S-1");
        // The fetched ID is written into the command, so the receiver of the answer can see which
        // one was used.
        EXPECT_EQ(response.As<SendFreUFile>().rid, c.rid);
        EXPECT_EQ(oneTimeSession.clears.load(), c.clears);
        EXPECT_EQ(response.record->result, c.result);
    }
}

// The number of requests tells the kinds of failure apart: none when the handler throws, three
// when the server answers 503 each time, and one when it answers 200 with a text that is no
// number, as such a reply is not tried again. All of them end in one answer with result 0.
TEST_F(SendMsgRetryThreadTest, EveryCommandIsAnsweredOnceAlsoWhenItCannotBeSent)
{
    using namespace Quorlex;
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        std::function<std::unique_ptr<LMUpMessage>()> make;
        std::size_t requests;
    } cases[] = {
        {"a handler that throws on a command of the wrong class", [] {},
         [] { return std::make_unique<Bare>(LM_U_CMD_SENDMSG); }, 0},
        {"a server that fails every attempt", [&] { server.InjectForCommand(LM_U_CMD_PICKVISITOR, Answer(503, "")); },
         [] { return std::make_unique<Counted<PickVisitor>>("v1"); }, 3},
        {"a reply that is no number", [&] { server.InjectForCommand(LM_U_CMD_PICKVISITOR, Answer(200, "ok")); },
         [] { return std::make_unique<Counted<PickVisitor>>("v1"); }, 1},
    };
    MakeThread();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        c.arrange();
        std::unique_ptr<LMUpMessage> command = c.make();
        const LMUpMessage* sent = command.get();
        // Taken before the post, since the answers of earlier rows are still in the list.
        const std::size_t before = responses.size();
        const Response& response = Execute(std::move(command));
        EXPECT_EQ(responses.size(), before + 1);
        EXPECT_EQ(response.record->message.get(), sent);
        EXPECT_EQ(response.record->result, 0);
        EXPECT_EQ(server.Requests().size(), c.requests);
        // Removes the injected reply, which would otherwise last beyond its row.
        server.InjectForCommand(LM_U_CMD_PICKVISITOR, std::nullopt);
    }
}

// Logout is sent by the agent and has no place here. The PickVisitor behind it in the queue is
// answered only after Logout was handled, so a single response shows that Logout got none.
TEST_F(SendMsgRetryThreadTest, ANumberOutsideTheNineIsFreedUnanswered)
{
    using namespace Quorlex;
    MakeThread();
    ASSERT_TRUE(Post(retry->ThreadID(), std::make_unique<Counted<Logout>>()));
    ASSERT_TRUE(Post(retry->ThreadID(), std::make_unique<Counted<PickVisitor>>("v1")));
    ASSERT_TRUE(PumpUntilResponses(1));
    // Lets a surplus answer in before the count is checked.
    ui.ProcessMessages();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].Command().command, LM_U_CMD_PICKVISITOR);
    EXPECT_EQ(RequestsOf(LM_U_CMD_LOGOUT).size(), 0u);
    EXPECT_EQ(aliveCommands.load(), 1) << "only the answered command is still alive";
}

TEST_F(SendMsgRetryThreadTest, QuitEndsTheThreadAfterTheCommandsQueuedBeforeIt)
{
    using namespace Quorlex;
    constexpr Platform::WPARAM kQuitCode = 18;
    // Suspended, so that all five messages are queued before the thread reads the first one.
    MakeThread(true);
    for (const char* visitor : {"v1", "v2", "v3"})
        ASSERT_TRUE(Post(retry->ThreadID(), std::make_unique<Counted<PickVisitor>>(visitor)));
    ASSERT_TRUE(Platform::PostThreadMessage(retry->ThreadID(), Platform::WM_QUIT, kQuitCode, 0));
    ASSERT_TRUE(Post(retry->ThreadID(), std::make_unique<Counted<PickVisitor>>("late")));
    retry->Resume();
    // The thread can be finished before the test has pumped its last answer, so both are awaited.
    ASSERT_TRUE(PumpUntil([&] { return retry->Finished() && responses.size() == 4; }));

    std::vector<std::string> sent;
    for (const ChatSim::RecordedRequest& request : server.Requests())
        sent.push_back(request.QueryValue("visitorID"));
    EXPECT_EQ(sent, (std::vector<std::string>{"v1", "v2", "v3"}));
    // The command behind WM_QUIT comes back last, after the three that were sent.
    EXPECT_EQ(responses[3].As<PickVisitor>().visitorID, "late");
    EXPECT_EQ(responses[3].record->result, 0) << "behind WM_QUIT: answered, never sent";
}

// The real clock: under a fake one every pause is over at once and the bound would prove nothing.
class SendMsgRetryThreadRealClockTest : public SendMsgRetryThreadTest
{
protected:
    // Order matters: the scope below refers to this clock, which must be built before it and
    // destroyed after it.
    Platform::RealClock realClock;
    Platform::ScopedClock useRealClock{realClock};
};

// Destroys the thread while its first command hangs in a request and three more wait behind it.
// The request must be cut short well before the ten seconds are over, and all four commands must
// come back with 0.
TEST_F(SendMsgRetryThreadRealClockTest, DestructionEndsPromptlyAndAnswersAndFreesEveryCommand)
{
    using namespace Quorlex;
    // Long against the bound, short enough that a loop that waits it out still ends the test.
    constexpr auto kStall = 10s;
    // Half the stall: a wait that was cut short, on however loaded a machine, against one waited out.
    constexpr auto kDestructionBound = kStall / 2;
    constexpr int kQueued = 3;
    const struct
    {
        const char* name;
        // The request that hangs, which need not be that of the command itself: a stored file
        // already stalls on its 325, before the 347 is sent.
        int stalledCommand;
        std::function<std::unique_ptr<LMUpMessage>()> inFlight;
    } cases[] = {
        {"the attempts of a chat message", LM_U_CMD_SENDMSG,
         [] { return std::make_unique<Counted<SendMsg>>("v", "m"); }},
        {"the one-time ID of a stored file", LM_U_CMD_GETRANDOMID,
         [] { return std::make_unique<Counted<SendFreUFile>>("2", "v1", "f1", "a", 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        server.InjectForCommand(c.stalledCommand, ChatSim::Fault{kStall, std::nullopt});
        MakeThread();
        ASSERT_TRUE(Post(retry->ThreadID(), c.inFlight()));
        for (int i = 0; i < kQueued; ++i)
            ASSERT_TRUE(Post(retry->ThreadID(), std::make_unique<Counted<PickVisitor>>("q")));
        // Once the request is recorded, the thread is known to be waiting for the reply.
        ASSERT_TRUE(WaitUntil([&] { return RequestsOf(c.stalledCommand).size() == 1; }));
        const auto start = std::chrono::steady_clock::now();
        retry.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kDestructionBound);

        // The answers posted while the thread was ending are picked up here.
        ui.ProcessMessages();
        ASSERT_EQ(responses.size(), static_cast<std::size_t>(kQueued + 1)) << "each command answered once";
        for (const Response& response : responses)
            EXPECT_EQ(response.record->result, 0);
        EXPECT_TRUE(RequestsOf(LM_U_CMD_PICKVISITOR).empty()) << "nothing queued is sent";
        // An aborted request must not count as a failed attempt, which would start the next of the
        // three.
        EXPECT_EQ(RequestsOf(c.stalledCommand).size(), 1u) << "no attempt after the abort";
        // Frees the answered commands, which the responses own, so that the count below can reach
        // 0.
        responses.clear();
        EXPECT_EQ(aliveCommands.load(), 0);
        server.InjectForCommand(c.stalledCommand, std::nullopt);
    }
}

} // namespace
