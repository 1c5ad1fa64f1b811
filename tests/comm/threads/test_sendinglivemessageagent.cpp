/*
 * Runs a SendingLiveMessageAgent against the ChatSim server and checks the requests on the wire,
 * the responses and the lifetime of the command objects. A test gives ownership of a command to
 * the agent's thread by posting it; depending on the command's number the agent sends it, forwards
 * it to one of three retry threads, hands it to a file-push starter or drops it. Answers come back
 * through a target window that the test thread pumps, and they carry the command object itself.
 * Nothing posted is handled before Activate, which several tests use to fill the queue in a known
 * order. The last tests run on the real clock, because they measure time.
 */
#include "comm/threads/sendinglivemessageagent.h"

#include <array>
#include <filesystem>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/threads/sendmsgretrythread.h"
#include "comm/threads/upcommandfixture.h"
#include "comm/up/pushfile.h"
#include "support/files.h"

namespace {

using namespace UpCommandTesting;
using Quorlex::LMUpMessage;
using Quorlex::SendingLiveMessageAgent;

// The zero is the delay before the reply, so the server answers at once. The destruction test
// below fills the same field with kStall and leaves the reply empty.
ChatSim::Fault Answer(int status, std::string body)
{
    return ChatSim::Fault{0ms, ChatSim::Reply{status, std::move(body)}};
}

class SendingLiveMessageAgentTest : public UpCommandTest
{
protected:
    // The agent goes first: its thread still sends to the server and posts to the window that the
    // base class set up.
    void TearDown() override
    {
        agent.reset();
        UpCommandTest::TearDown();
    }

    // Replaces the agent of a preceding case, if there is one, and leaves the new one inactive.
    // The caller can therefore still set retry threads or a starter, or queue commands, before it
    // calls Activate.
    SendingLiveMessageAgent& MakeAgent()
    {
        agent.emplace();
        agent->SetTargetWindow(window);
        return *agent;
    }

    // Posts the command to the running agent and returns its one response.
    const Response& Execute(std::unique_ptr<LMUpMessage> command)
    {
        // Needs an activated agent and a command that gets an answer; a number the agent drops
        // would leave this waiting for nothing.
        return ExecuteOn(agent->GetThreadID(), std::move(command));
    }

    // Optional, so that a test can destroy the agent at a chosen moment and look at what is left,
    // or build a new one for each row of a table.
    std::optional<SendingLiveMessageAgent> agent;
};

// One agent handles the whole table in sequence. Each row compares the single request it caused
// with the expected method, path, query and body, so an escaping error shows as a plain text
// difference: the visitor "v 1" must arrive as v%201 and the password "o&1" as o%261.
TEST_F(SendingLiveMessageAgentTest, EachDirectCommandReachesTheServerWithItsUrlAndBody)
{
    using namespace Quorlex;
    constexpr char kServer[] = "/quorlex/OperatorServer";
    constexpr char kManager[] = "/quorlex/OperatorManagerServer";
    const struct
    {
        // A factory and not a command, because posting gives the object away and the table is
        // const.
        std::function<std::unique_ptr<LMUpMessage>()> make;
        const char* method;
        const char* path;
        // Written without the tick suffix, which the comparison below appends for GET and POST
        // alike.
        std::string query;
        std::string body;
    } cases[] = {
        {[] { return std::make_unique<Counted<Logout>>(); }, "GET", kServer, "cmd=302", ""},
        {[] { return std::make_unique<Counted<Typing>>("v 1"); }, "GET", kServer, "cmd=307&visitorID=v%201", ""},
        {[] { return std::make_unique<Counted<CloseVisitorChat>>("v1", true); }, "GET", kServer,
         "cmd=309&visitorID=v1&popSurvey=1", ""},
        {[] { return std::make_unique<Counted<SetViewInstantTyping>>("v1", false); }, "GET", kServer,
         "cmd=310&visitorID=v1&view=0", ""},
        {[] { return std::make_unique<Counted<InvitedChat>>("v1"); }, "GET", kServer, "cmd=314&visitorID=v1", ""},
        {[] { return std::make_unique<Counted<InitiatedChat>>("v1"); }, "GET", kServer, "cmd=315&visitorID=v1", ""},
        {[] { return std::make_unique<Counted<SetStatus>>(3); }, "GET", kServer, "cmd=316&status=3", ""},
        {[] { return std::make_unique<Counted<GetFAQ>>("7"); }, "GET", kServer, "cmd=320&ver=7", ""},
        {[] { return std::make_unique<Counted<ChangePassword>>("o&1", "n 2"); }, "GET", kServer,
         "cmd=323&oldPassword=o%261&newPassword=n%202", ""},
        {[] { return std::make_unique<Counted<GetVisitorInfo>>("v1"); }, "GET", kServer, "cmd=324&visitorID=v1", ""},
        {[] { return std::make_unique<Counted<GetRandomID>>(); }, "GET", kServer, "cmd=325", ""},
        {[] { return std::make_unique<Counted<ConnectivityTest>>(); }, "GET", kServer, "cmd=327", ""},
        {[] { return std::make_unique<Counted<VisitorInfoUrl>>(); }, "GET", kServer, "cmd=345", ""},
        {[] { return std::make_unique<Counted<GetCannedUrl>>("4"); }, "GET", kServer, "cmd=349&ver=4", ""},
        {[] { return std::make_unique<Counted<SendQuestionary>>("v1"); }, "GET", kServer, "cmd=352&visitorID=v1", ""},
        {[] { return std::make_unique<Counted<SendCollectInfoTable>>("v1"); }, "GET", kServer, "cmd=353&visitorID=v1",
         ""},
        {[] { return std::make_unique<Counted<MonitorOperator>>("o1", true); }, "GET", kManager,
         "cmd=401&operatorID=o1&monitor=1", ""},
        {[] { return std::make_unique<Counted<CloseOperator>>("o1"); }, "GET", kManager, "cmd=402&operatorID=o1", ""},
        {[] {
             // The ID is set after construction and travels in the URL, while the text goes into
             // the body. There "&" becomes %26, the space %20, "<" and ">" %3C and %3E, and the
             // Chinese character its three UTF-8 bytes %E4%BD%A0. The last "&" of the expected
             // body is not part of the text and stays unescaped.
             auto command = std::make_unique<Counted<SendMsgToOperator>>("o1", "a&b <你>");
             command->rid = "8";
             return command;
         },
         "POST", kServer, "cmd=305&operatorID=o1&rid=8", "msgContent=a%26b%20%3C%E4%BD%A0%3E&"},
        {[] { return std::make_unique<Counted<UploadFavor>>("<f n='a&b'/>"); }, "POST", kManager, "cmd=410",
         "msgContent=%3Cf%20n%3D'a%26b'/%3E&"},
    };
    MakeAgent().Activate();
    for (const auto& c : cases) {
        std::unique_ptr<LMUpMessage> command = c.make();
        // Read before the move; afterwards the pointer is empty.
        const std::int32_t number = command->command;
        SCOPED_TRACE(number);
        // Without this the requests of earlier rows would be counted too, and requests[0] would
        // belong to the first row.
        server.ClearRequests();
        const Response& response = Execute(std::move(command));
        EXPECT_EQ(response.Command().command, number);
        const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
        // An assertion that ends the test, since the lines below index the first element.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(requests[0].query, c.query + kTickSuffix);
        EXPECT_EQ(requests[0].body, c.body);
        EXPECT_EQ(requests[0].sessionId, "S-1");
    }
    EXPECT_EQ(otherMessages, 0);
}

// Sends the same reply to three commands, because they read it differently: Typing reports the
// number itself, while the other two report whether it was non-zero and keep its full text. So
// "-7" gives -7 for Typing but 1 for the others, and "12" under status 500 counts as a failure for
// all three.
TEST_F(SendingLiveMessageAgentTest, TheReplyBecomesTheResult)
{
    using namespace Quorlex;
    // The last row replies 4294967301, which is 2^32 + 5. Cut to 32 bits it would become 5; the
    // expected result is this limit, 2147483647, while the ID text keeps all ten digits.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct
    {
        ChatSim::Fault reply;
        std::int32_t getResult; // Typing: the number, kept within 32 bits
        std::int32_t idResult;  // GetRandomID and SendMsgToOperator: 1 or 0
        std::string idText;     // their random-ID and answer text: all 64 bits
    } cases[] = {
        {Answer(200, "12"), 12, 1, "12"},
        {Answer(200, "-7"), -7, 1, "-7"},
        {Answer(200, "0"), 0, 0, "0"},
        {Answer(200, "abc"), 0, 0, "0"},
        {Answer(200, ""), 0, 0, "0"},
        {Answer(500, "12"), 0, 0, "0"},
        // Beyond 32 bits a number saturates rather than wrap to a failure, as Post_MSG does.
        {Answer(200, "4294967301"), kMax, 1, "4294967301"},
    };
    MakeAgent().Activate();
    for (const auto& c : cases) {
        // For an empty body c_str() points at the terminating zero, so the test picks the readable
        // label. The reply can be dereferenced because each row is built by Answer, which sets it.
        SCOPED_TRACE(*c.reply.reply->body.c_str() ? c.reply.reply->body : "(empty)");
        // An injected reply is used up by one request, hence the same injection again before each
        // of the three commands.
        server.InjectNext(1, c.reply);
        EXPECT_EQ(Execute(std::make_unique<Counted<Typing>>("v1")).record->result, c.getResult);
        server.InjectNext(1, c.reply);
        const Response& id = Execute(std::make_unique<Counted<GetRandomID>>());
        EXPECT_EQ(id.record->result, c.idResult);
        EXPECT_EQ(id.As<GetRandomID>().randomID, c.idText);
        server.InjectNext(1, c.reply);
        const Response& toOperator = Execute(std::make_unique<Counted<SendMsgToOperator>>("o1", "hi"));
        EXPECT_EQ(toOperator.record->result, c.idResult);
        EXPECT_EQ(toOperator.As<SendMsgToOperator>().answer, c.idText);
    }
}

// Plain message queues stand in for the retry threads, so a forwarded command stays where the test
// can look at it. Comparing addresses shows that the agent passes on the very object it received
// and makes no copy.
TEST_F(SendingLiveMessageAgentTest, ForwardsEachRetriedCommandToItsRetryThreadUnchanged)
{
    using namespace Quorlex;
    std::array<Platform::MessageQueue, 3> retries;
    const struct
    {
        std::function<std::unique_ptr<LMUpMessage>()> make;
        // Index into the retry queues: 0 takes messages and pushed URLs to a visitor, 1 takes
        // stored files and uploads, 2 takes picking and transferring visitors.
        std::size_t thread;
    } cases[] = {
        {[] { return std::make_unique<Counted<SendMsg>>("v1", "m"); }, 0},
        {[] { return std::make_unique<Counted<Push>>("v1", "http://x"); }, 0},
        {[] { return std::make_unique<Counted<DelFreUFile>>("f"); }, 1},
        {[] { return std::make_unique<Counted<SendFreUFile>>("2", "v1", "f1", "a.txt", 3); }, 1},
        {[] { return std::make_unique<Counted<UploadFAQ>>("<faq/>"); }, 1},
        {[] { return std::make_unique<Counted<UploadCannedUrl>>("<u/>"); }, 1},
        {[] { return std::make_unique<Counted<PickVisitor>>("v1"); }, 2},
        {[] { return std::make_unique<Counted<TransferChat>>("v1", "o1", "r"); }, 2},
        {[] { return std::make_unique<Counted<AcceptTransfer>>("o1", "v1", true, false, "t"); }, 2},
    };
    // Set before Activate, so that the agent knows its three targets before it handles the first
    // command.
    MakeAgent().SetRetryThreads({retries[0].Id(), retries[1].Id(), retries[2].Id()});
    agent->Activate();
    for (const auto& c : cases) {
        std::unique_ptr<LMUpMessage> command = c.make();
        // Kept for the comparison only. The number is read for the trace before the post, because
        // from then on the object belongs to another thread.
        const LMUpMessage* sent = command.get();
        SCOPED_TRACE(sent->command);
        ASSERT_TRUE(Post(agent->GetThreadID(), std::move(command)));
        // Expecting exactly 1 relies on the preceding row having taken its message out of the same
        // queue.
        ASSERT_TRUE(WaitUntil([&] { return retries[c.thread].Count() == 1; }));
        Platform::Message forwarded;
        ASSERT_TRUE(retries[c.thread].PeekMessage(forwarded));
        EXPECT_EQ(forwarded.message, WM_LMUPMESSAGE);
        // Takes ownership back from the message, so the command is freed at the end of the round.
        const std::unique_ptr<LMUpMessage> received = TakeUpMessage(forwarded);
        EXPECT_EQ(received.get(), sent);
    }
    // Forwarding is all the agent does here: it sends nothing itself and leaves the answer to the
    // retry thread.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(responses.empty());
}

// Whatever stops a command from being sent, its sender must get the same object back once, with
// result 0. A sender that waits for the answer would otherwise wait forever, and a second answer
// would be taken for that of another command.
TEST_F(SendingLiveMessageAgentTest, EveryCommandIsAnsweredOnceAlsoWhenItCannotBeSent)
{
    using namespace Quorlex;
    const std::filesystem::path file = folder / "a.txt";
    WriteFile(file.string(), "text");
    Platform::MessageQueue gone;
    // The ID is read while the queue is open and used after it is closed, so that posting to it
    // fails.
    const Platform::ThreadId goneId = gone.Id();
    gone.Close();
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<LMUpMessage>()> make;
    } cases[] = {
        {"a handler that throws on a command of the wrong class", [] { return std::make_unique<Bare>(302); }},
        {"a file push without a pusher",
         [&] { return std::make_unique<Counted<PushFile>>("v1", 2, file.string(), 0, "5", 0, "S-1"); }},
        {"a retried command whose retry thread is gone", [] { return std::make_unique<Counted<SendMsg>>("v", "m"); }},
        {"a push whose retry thread is gone", [] { return std::make_unique<Counted<Push>>("v", "u"); }},
    };
    // All three slots get the dead ID, whichever one a command is meant for. No file-push starter
    // is set in this test, which is what the second row needs.
    MakeAgent().SetRetryThreads({goneId, goneId, goneId});
    agent->Activate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LMUpMessage> command = c.make();
        const LMUpMessage* sent = command.get();
        // Responses add up over the rows, so the check is on the increase and not on the total.
        const std::size_t before = responses.size();
        const Response& response = Execute(std::move(command));
        EXPECT_EQ(responses.size(), before + 1);
        // Comparing the address is valid because the response now owns the object.
        EXPECT_EQ(response.record->message.get(), sent);
        EXPECT_EQ(response.record->result, 0);
    }
    EXPECT_TRUE(server.Requests().empty());
}

// The queue is handled in order, so the answer to the SetStatus posted last proves that the
// numbers before it have been dealt with. One response in total then means that they got none.
TEST_F(SendingLiveMessageAgentTest, NumbersItDoesNotServeAreFreedUnanswered)
{
    using namespace Quorlex;
    MakeAgent().Activate();
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<Login>>("c", "o", "p", "1", "", false)));
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<GetMsg>>(-1)));
    for (const std::int32_t number : {313, 317, 321, 322, 999})
        ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Bare>(number)));
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<SetStatus>>(1)));
    ASSERT_TRUE(PumpUntilResponses(1));
    // Handles messages still waiting at the window, so that a surplus answer would be counted
    // below.
    ui.ProcessMessages();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].Command().command, LM_U_CMD_SETSTATUS);
    EXPECT_EQ(server.Requests().size(), 1u);
    // The one left is the SetStatus, which the responses still hold.
    EXPECT_EQ(aliveCommands.load(), 1) << "only the answered command is still alive";
}

// An inactive agent must lose nothing and send nothing. Commands posted before the first Activate
// come out in their order, and one that arrives during a pause is sent when the pause ends.
TEST_F(SendingLiveMessageAgentTest, WaitsForActivateAndForTheEndOfAPause)
{
    using namespace Quorlex;
    MakeAgent();
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<SetStatus>>(1)));
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<SetStatus>>(2)));
    agent->Activate();
    ASSERT_TRUE(PumpUntilResponses(2));
    EXPECT_EQ(responses[0].As<SetStatus>().status, 1);
    EXPECT_EQ(responses[1].As<SetStatus>().status, 2);

    agent->Deactivate();
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<SetStatus>>(3)));
    // Taken from the queue, held until the pause ends.
    ASSERT_TRUE(WaitUntil([&] { return agent->Queue().Count() == 0; }));
    // The two are statuses 1 and 2. An empty queue with no third request shows that the agent has
    // taken the command and is holding it.
    EXPECT_EQ(RequestsOf(LM_U_CMD_SETSTATUS).size(), 2u);
    agent->Activate();
    // Counts from the start of the test: two answers from before the pause and one after it.
    ASSERT_TRUE(PumpUntilResponses(3));
    EXPECT_EQ(RequestsOf(LM_U_CMD_SETSTATUS).back().QueryValue("status"), "3");
}

// Everything is queued before Activate, so the place of WM_QUIT between the third and the fourth
// command is certain and does not depend on timing.
TEST_F(SendingLiveMessageAgentTest, QuitEndsTheLoopAfterTheCommandsQueuedBeforeIt)
{
    using namespace Quorlex;
    MakeAgent();
    for (int status = 1; status <= 3; ++status)
        ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<SetStatus>>(status)));
    // The first WM_QUIT is the message number, the second its WPARAM, the exit code.
    ASSERT_TRUE(Platform::PostThreadMessage(agent->GetThreadID(), Platform::WM_QUIT, Platform::WM_QUIT, 0));
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<SetStatus>>(4)));
    agent->Activate();
    // Both conditions are needed: the loop may have finished while its last answers still wait at
    // the window to be pumped.
    ASSERT_TRUE(PumpUntil([&] { return agent->Finished() && responses.size() == 4; }));

    std::vector<std::string> sent;
    for (const ChatSim::RecordedRequest& request : RequestsOf(LM_U_CMD_SETSTATUS))
        sent.push_back(request.QueryValue("status"));
    EXPECT_EQ(sent, (std::vector<std::string>{"1", "2", "3"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(responses[static_cast<std::size_t>(i)].record->result, 1);
    // The command behind WM_QUIT is answered last, after the three that were really sent.
    EXPECT_EQ(responses[3].As<SetStatus>().status, 4);
    EXPECT_EQ(responses[3].record->result, 0) << "behind WM_QUIT: answered, never sent";
}

// For a file push the agent only starts the work. The starter receives the command, and the answer
// follows when OnPushFileDone brings it back.
TEST_F(SendingLiveMessageAgentTest, AFilePushIsAnsweredByItsCompletion)
{
    using namespace Quorlex;
    const std::filesystem::path file = folder / "shot.jpg";
    WriteFile(file.string(), "jpeg");
    std::unique_ptr<PushFile> started;
    MakeAgent().SetFilePushStarter([&](std::unique_ptr<PushFile> command) { started = std::move(command); });
    agent->Activate();
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<PushFile>("v1", 2, file.string(), 1, "5", 0, "S-1")));
    // An empty queue says that the agent took the command, not yet that the starter ran; the next
    // wait covers that.
    ASSERT_TRUE(WaitUntil([&] { return agent->Queue().Count() == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return started != nullptr; }));
    EXPECT_TRUE(responses.empty()) << "the completion answers, not the agent";
    // The command reaches the starter with its file already open.
    ASSERT_NE(started->file, nullptr);
    // Gives the command back with success, which becomes result 1.
    agent->OnPushFileDone(std::move(started), true);
    ASSERT_TRUE(PumpUntilResponses(1));
    EXPECT_EQ(responses[0].record->result, 1);
    EXPECT_EQ(responses[0].As<PushFile>().file, nullptr) << "the file is closed before the answer";
}

// The one-time IDs chain from reply to reply across the sending thread and retry thread 1, as the business
// agent uses them: a 325 brings the first, each accepted command brings the next.
TEST_F(SendingLiveMessageAgentTest, OneTimeIdsChainFromReplyToReplyBeyond32Bits)
{
    using namespace Quorlex;
    // One more than the largest signed 32-bit number, 2147483647, so an ID cut to 32 bits anywhere
    // in the chain fails from the first step.
    constexpr std::int64_t kFirstId = std::int64_t{1} << 31; // 2147483648
    server.EnableOneTimeIds(kFirstId);
    // False means not suspended, so the thread runs at once. It needs the window as well, because
    // it answers its commands itself and not through the agent.
    Quorlex::SendMsgRetryThread chat(false);
    chat.SetTargetWindow(window);
    // Slots 1 and 2 stay 0, since none of the commands below is forwarded to them.
    MakeAgent().SetRetryThreads({chat.ThreadID(), 0, 0});
    agent->Activate();

    const Response& first = Execute(std::make_unique<Counted<GetRandomID>>());
    ASSERT_EQ(first.record->result, 1);
    std::string held = first.As<GetRandomID>().randomID;
    EXPECT_EQ(held, "2147483648");
    std::vector<std::string> used;
    // The ID is a parameter because it is known only once the preceding reply is in. The order
    // makes the chain change threads: two commands through the retry thread, one sent by the
    // agent, then one through the retry thread again.
    const std::function<std::unique_ptr<LMUpMessage>(const std::string&)> makers[] = {
        [](const std::string& rid) {
            auto c = std::make_unique<Counted<SendMsg>>("v1", "one");
            c->rid = rid;
            return std::unique_ptr<LMUpMessage>(std::move(c));
        },
        [](const std::string& rid) {
            auto c = std::make_unique<Counted<Push>>("v1", "http://x/");
            c->rid = rid;
            return std::unique_ptr<LMUpMessage>(std::move(c));
        },
        [](const std::string& rid) {
            auto c = std::make_unique<Counted<SendMsgToOperator>>("o1", "two");
            c->rid = rid;
            return std::unique_ptr<LMUpMessage>(std::move(c));
        },
        [](const std::string& rid) {
            auto c = std::make_unique<Counted<SendMsg>>("v1", "three");
            c->rid = rid;
            return std::unique_ptr<LMUpMessage>(std::move(c));
        },
    };
    for (const auto& make : makers) {
        // Noted before sending, because the reply overwrites it with the next ID.
        used.push_back(held);
        const Response& response = Execute(make(held));
        ASSERT_EQ(response.record->result, 1);
        const LMUpMessage& command = response.Command();
        // The answer is a separate member of each class, so the type decides where to read it. The
        // last cast is to a reference and throws for a class that is none of the three.
        if (const auto* m = dynamic_cast<const SendMsg*>(&command))
            held = m->answer;
        else if (const auto* p = dynamic_cast<const Push*>(&command))
            held = p->answer;
        else
            held = dynamic_cast<const SendMsgToOperator&>(command).answer;
    }
    // The first ID plus one for each of the four accepted commands: 2147483648 + 4.
    EXPECT_EQ(held, "2147483652");

    // On the wire: each command carried the ID of the reply before it, and each ID was handed out once.
    std::vector<std::string> rids;
    // The request that fetches the first ID carries none itself and is left out.
    for (const ChatSim::RecordedRequest& request : server.Requests())
        if (request.command != LM_U_CMD_GETRANDOMID)
            rids.push_back(request.QueryValue("rid"));
    EXPECT_EQ(rids, used);
    std::vector<std::string> issued;
    // Five IDs for four commands: the 325 issued one and each reply another, the last of which is
    // still unused.
    for (const ChatSim::IssuedOneTimeId& id : server.IssuedOneTimeIds())
        issued.push_back(id.id);
    EXPECT_EQ(issued, (std::vector<std::string>{"2147483648", "2147483649", "2147483650", "2147483651", "2147483652"}));

    // An ID is valid once.
    auto reused = std::make_unique<Counted<SendMsg>>("v1", "again");
    // This is 2147483651, spent by the fourth command, while the server now expects 2147483652.
    reused->rid = used.back();
    EXPECT_EQ(Execute(std::move(reused)).record->result, 0);
}

// The real clock: under a fake one every pause is over at once and the bound would prove nothing.
class SendingLiveMessageAgentRealClockTest : public SendingLiveMessageAgentTest
{
protected:
    // Declared before the scope that refers to it, so it is built first and destroyed last.
    // TearDown has ended the agent before either goes away.
    Platform::RealClock realClock;
    Platform::ScopedClock useRealClock{realClock};
};

// Destroys the agent in four different states with one command taken or about to be taken and
// three more behind it. In each state the destructor must cut the wait short, answer all four
// commands with 0 and send none of those still queued.
TEST_F(SendingLiveMessageAgentRealClockTest, DestructionEndsPromptlyAndAnswersAndFreesEveryCommand)
{
    using namespace Quorlex;
    // Long against the bound, short enough that a loop that waits it out still ends the test.
    constexpr auto kStall = 10s;
    // Half the stall: a wait that was cut short, on however loaded a machine, against one waited out.
    constexpr auto kDestructionBound = kStall / 2;
    constexpr int kQueued = 3;
    // When Activate is called relative to posting, which decides where the agent stands when it is
    // destroyed.
    enum class Start
    {
        BeforePosting, // and paused at once
        AfterPosting,
        Never,
    };
    const struct
    {
        const char* name;
        // Runs after the agent is built and before the first post, so the condition is in place
        // when the command is handled.
        std::function<void()> arrange;
        Start start;
        std::function<std::unique_ptr<LMUpMessage>()> inFlight;
        // The stalled server shows the wait by having recorded the request. Elsewhere the queue
        // falling from 4 to 3 shows that the first command was taken out and is held. An agent
        // that was never activated takes nothing, so there is nothing to wait for.
        std::function<bool()> waiting; // true once the agent is inside the wait
    } cases[] = {
        {"a request to a stalled server",
         [&] {
             // Holds the reply back for ten seconds; the request is still recorded on arrival,
             // which the condition below relies on.
             server.InjectForCommand(LM_U_CMD_LOGOUT, ChatSim::Fault{kStall, std::nullopt});
         },
         Start::AfterPosting, [] { return std::make_unique<Counted<Logout>>(); },
         [&] { return RequestsOf(LM_U_CMD_LOGOUT).size() == 1; }},
        {"the wait before a view-instant-typing request",
         [] { AppConfig::GetEvalueConfig().SetIsViewInstantTyping(true); }, Start::AfterPosting,
         [] { return std::make_unique<Counted<SetViewInstantTyping>>("v1", true); },
         [&] { return agent->Queue().Count() == static_cast<std::size_t>(kQueued); }},
        {"a paused agent", [] {}, Start::BeforePosting, [] { return std::make_unique<Counted<Logout>>(); },
         [&] { return agent->Queue().Count() == static_cast<std::size_t>(kQueued); }},
        {"an agent never activated", [] {}, Start::Never, [] { return std::make_unique<Counted<Logout>>(); },
         [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        MakeAgent();
        c.arrange();
        if (c.start == Start::BeforePosting) {
            agent->Activate();
            agent->Deactivate();
        }
        ASSERT_TRUE(Post(agent->GetThreadID(), c.inFlight()));
        for (int i = 0; i < kQueued; ++i)
            ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<SetStatus>>(i)));
        if (c.start == Start::AfterPosting)
            agent->Activate();
        ASSERT_TRUE(WaitUntil(c.waiting));
        // Started only when the agent is inside its wait, so that the measured time is that of the
        // destruction alone.
        const auto start = std::chrono::steady_clock::now();
        agent.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kDestructionBound);

        // The answers given during destruction are still waiting at the window and reach the
        // responses only here.
        ui.ProcessMessages();
        ASSERT_EQ(responses.size(), static_cast<std::size_t>(kQueued + 1)) << "each command answered once";
        for (const Response& response : responses)
            EXPECT_EQ(response.record->result, 0);
        EXPECT_TRUE(RequestsOf(LM_U_CMD_SETSTATUS).empty()) << "nothing queued is sent";
        // The responses own the answered commands, so the count below can reach 0 only after they
        // are dropped.
        responses.clear();
        EXPECT_EQ(aliveCommands.load(), 0);
        // Undoes what a row may have arranged, the stall here and the typing setting in the next
        // line, so that it does not carry over into the following row.
        server.InjectForCommand(LM_U_CMD_LOGOUT, std::nullopt);
        AppConfig::GetEvalueConfig().SetIsViewInstantTyping(false);
    }
}

// With no window to take the answer, the command still must not leak. No response can be seen
// here, so the count of living commands is the only sign.
TEST_F(SendingLiveMessageAgentRealClockTest, AResponseToAWindowThatIsGoneIsFreed)
{
    using namespace Quorlex;
    // Overrides the window that MakeAgent has just set, and does so before the agent can answer
    // anything.
    MakeAgent().SetTargetWindow(0);
    agent->Activate();
    ASSERT_TRUE(Post(agent->GetThreadID(), std::make_unique<Counted<SetStatus>>(1)));
    // The command already existed when it was posted, so 0 means freed and not yet to be created.
    ASSERT_TRUE(WaitUntil([&] { return aliveCommands.load() == 0; }));
}

} // namespace
