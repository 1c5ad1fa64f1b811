// The chat-message queue and its one-time IDs end to end: the business agent, the real sending thread
// and chat retry thread, and the chat simulator over loopback HTTP.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "business/activity.h"
#include "business/agentcontroller.h"
#include "business/chatinfo.h"
#include "business/visitor.h"
#include "comm/threads/filepusher.h"
#include "comm/threads/sendinglivemessageagent.h"
#include "comm/threads/sendmsgretrythread.h"
#include "comm/threads/upcommandfixture.h"
#include "comm/up/pushfile.h"
#include "platform/text.h"
#include "support/tempfolder.h"

namespace {

using namespace UpCommandTesting;
using Quorlex::BusinessAgent;
using Quorlex::ChattingActivity;
using Quorlex::LMUpMessage;
using Quorlex::LMUpResponse;
using Quorlex::Visitor;

// Just below 2^31, so the chain crosses it.
constexpr std::int64_t kFirstId = 2147483647;
constexpr char kServerPath[] = "/quorlex/OperatorServer";
constexpr char16_t kFailedText[] = u"消息发送失败:";

// One message the operator sends, and the form body the server must receive for it.
struct Outgoing
{
    std::string visitorId;
    std::string tag; // a word of the content, found again in a failure line
    std::string content;
    std::string body;
};

// Percent escapes, written out by hand: blanks and control bytes, UTF-8, and "*#%<>[]+=&"; quotes stay.
const Outgoing kAlpha{"v1", "alpha", "alpha 你好 & 1+1=2 100% <b>\"x\" 'y'\nz",
                      "msgContent=alpha%20%E4%BD%A0%E5%A5%BD%20%26%201%2B1%3D2%20100%25%20%3Cb%3E\"x\"%20'y'%0Az&"};
const Outgoing kBeta{"v1", "beta", "beta a+b=c&d=%41 #1 [x] *",
                     "msgContent=beta%20a%2Bb%3Dc%26d%3D%2541%20%231%20%5Bx%5D%20%2A&"};
const Outgoing kGamma{"v1", "gamma", "gamma 中文\r\n\t<i>end</i> 'q' \"dq\"",
                      "msgContent=gamma%20%E4%B8%AD%E6%96%87%0D%0A%09%3Ci%3Eend%3C/i%3E%20'q'%20\"dq\"&"};
const Outgoing kDelta{"v1", "delta", "delta ü € 😀 ~!@$^()_{}|:;,./?`",
                      "msgContent=delta%20%C3%BC%20%E2%82%AC%20%F0%9F%98%80%20~!@$^()_{}|:;,./?`&"};

bool IsChainCommand(std::int32_t number)
{
    return number == Quorlex::LM_U_CMD_SENDMSG || number == Quorlex::LM_U_CMD_SENDMSGTOOPERATOR ||
           number == Quorlex::LM_U_CMD_PUSH || number == Quorlex::LM_U_CMD_GETRANDOMID;
}

// Besides the chain's own commands, a file push and a stored file sent hold the server's ID: their own
// ID request replaces it.
bool HoldsTheId(std::int32_t number)
{
    return IsChainCommand(number) || number == Quorlex::LM_U_CMD_PUSHFILE || number == Quorlex::LM_U_CMD_SENDFREUFILE;
}

// A reply that hands out an ID: a number other than 0.
bool IsId(const std::string& reply)
{
    return !reply.empty() && reply != "0" && std::ranges::all_of(reply, [](char c) { return c >= '0' && c <= '9'; });
}

// A chat-message response as the main window received it, before the agent took it.
struct SendResponse
{
    std::string content;
    std::int32_t result = 0;
};

class ChatQueuesLoopbackTest : public UpCommandTest
{
protected:
    ~ChatQueuesLoopbackTest() override { Platform::DestroyWindowHandle(agentWindow); }

    void SetUp() override
    {
        UpCommandTest::SetUp();
        server.AddAccount({.company = "c1", .operatorId = "op1", .password = "pw", .serverId = "op-1"});
        // The receipt hands out no ID, so every ID the agent holds came from a 325 or a 304.
        server.SetLoginPolicy({.oneTimeId = ""});
        server.EnableOneTimeIds(kFirstId);
    }

    void TearDown() override
    {
        StopAgent();
        UpCommandTest::TearDown();
    }

    // The agent controller's hand-over, and a count of the one-time-ID commands that are out.
    class ThreadController : public Quorlex::AgentControllerPort
    {
    public:
        explicit ThreadController(ChatQueuesLoopbackTest& test) : test_(test) {}
        bool HandOver(std::unique_ptr<LMUpMessage> command) override
        {
            if (!test_.sending)
                return false;
            if (HoldsTheId(command->command))
                test_.mostOutstanding = std::max(test_.mostOutstanding, ++test_.outstanding);
            return Platform::PostThreadMessage(test_.sending->GetThreadID(), Quorlex::WM_LMUPMESSAGE, 0, 0,
                                               std::move(command));
        }

    private:
        ChatQueuesLoopbackTest& test_;
    };

    // A new session on the server, as a login gets it: the JSESSIONID of the Set-Cookie answer.
    std::string LogIn()
    {
        httplib::Client client("127.0.0.1", server.Port());
        const httplib::Result reply =
            client.Get(std::string(kServerPath) + "?cmd=301&companyID=c1&operatorID=op1&password=pw");
        if (!reply) {
            ADD_FAILURE() << "the login was not answered";
            return "";
        }
        const std::string cookie = reply->get_header_value("Set-Cookie");
        const std::size_t begin = cookie.find('=') + 1;
        const std::string session = cookie.substr(begin, cookie.find(';') - begin);
        EXPECT_FALSE(session.empty()) << cookie;
        return session;
    }

    void StartAgent(const std::string& session)
    {
        retry.emplace(false);
        retry->SetTargetWindow(agentWindow);
        uploads.emplace(false);
        uploads->SetTargetWindow(agentWindow);
        sending.emplace();
        sending->SetTargetWindow(agentWindow);
        // As the agent controller wires it: the pusher answers through the sending thread.
        auto pusher = std::make_shared<Quorlex::FilePusher>(
            [sending = &*sending](std::unique_ptr<Quorlex::PushFile> command, bool ok) {
                sending->OnPushFileDone(std::move(command), ok);
            },
            [this] { return server.FileServerUrl(); });
        sending->SetFilePushStarter(
            [pusher](std::unique_ptr<Quorlex::PushFile> command) { pusher->Push(std::move(command)); });
        sending->SetRetryThreads({retry->ThreadID(), uploads->ThreadID(), 0});
        sending->Activate();
        agent.emplace([this](BusinessAgent&) { return std::make_unique<ThreadController>(*this); });
        agent->SetSessionID(session);
    }

    // The threads first, the agent after them, its chats last.
    void StopAgent()
    {
        // The pushes under way end while the sending thread they answer through still exists.
        if (sending)
            sending->SetFilePushStarter(nullptr);
        sending.reset();
        retry.reset();
        uploads.reset();
        agent.reset();
        chats.clear();
        sendResponses.clear();
        beforeAgent = nullptr;
        outstanding = 0;
        mostOutstanding = 0;
    }

    Visitor* AddChattingVisitor(const std::string& id)
    {
        Visitor* visitor = agent->AddVisitor(std::make_unique<Visitor>(id));
        EXPECT_NE(visitor, nullptr);
        chats.push_back(std::make_unique<ChattingActivity>(0, visitor, agent->GetMyOperator(), false));
        visitor->currentChat = chats.back().get();
        return visitor;
    }

    void Send(const Outgoing& message)
    {
        agent->SendMsg(agent->FindVisitor(message.visitorId), Platform::Utf8ToUtf16(message.content), message.content);
    }

    // Until that many chat messages are answered, none waits and no ID request or message is out.
    bool PumpUntilSettled(std::size_t answered)
    {
        return PumpUntil([&] {
            return sendResponses.size() >= answered && agent->QueuedCommandCount() == 0 &&
                   !agent->IsRandomIdRequestInFlight();
        });
    }

    // The requests of the one-time-ID chain, in the order the server saw them.
    std::vector<ChatSim::RecordedRequest> Chain() const
    {
        std::vector<ChatSim::RecordedRequest> chain;
        for (const ChatSim::RecordedRequest& request : server.Requests())
            if (IsChainCommand(request.command))
                chain.push_back(request);
        return chain;
    }

    // The failure lines in the visitor's chat that name the message.
    std::size_t FailureLinesOf(const Outgoing& message) const
    {
        const Visitor* visitor = agent->FindVisitor(message.visitorId);
        const std::u16string tag = Platform::Utf8ToUtf16(message.tag);
        return static_cast<std::size_t>(
            std::ranges::count_if(visitor->currentChat->GetItems(), [&](const ChattingActivity::ChattingItem& item) {
                return item.isSystem == 1 && item.html.find(kFailedText) != std::u16string::npos &&
                       item.html.find(tag) != std::u16string::npos;
            }));
    }

    // Every message either reached the server, which answered it with an ID, or shows as failed in its
    // chat; never both, never neither. The window saw the same outcome as the server.
    void ExpectNoneLost(const std::vector<Outgoing>& messages, const std::vector<bool>& accepted) const
    {
        const std::vector<ChatSim::RecordedRequest> chain = Chain();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const Outgoing& message = messages[i];
            SCOPED_TRACE(message.tag);
            const auto taken = std::ranges::count_if(chain, [&](const ChatSim::RecordedRequest& request) {
                return request.command == Quorlex::LM_U_CMD_SENDMSG && request.body == message.body &&
                       IsId(request.reply);
            });
            const std::size_t failed = FailureLinesOf(message);
            EXPECT_EQ(taken, accepted[i] ? 1 : 0);
            EXPECT_EQ(failed, accepted[i] ? 0u : 1u);
            const auto answered = std::ranges::find(sendResponses, message.content, &SendResponse::content);
            ASSERT_NE(answered, sendResponses.end()) << "answered to the window";
            EXPECT_EQ(answered->result, accepted[i] ? 1 : 0);
        }
    }

    // Each chat message carries the newest ID the server handed out before it, and a message or an ID
    // request leaves only after the one before it was answered.
    void ExpectEachMessageCarriesTheNewestId(const std::vector<ChatSim::RecordedRequest>& chain) const
    {
        std::string newest;
        for (const ChatSim::RecordedRequest& request : chain) {
            if (request.command == Quorlex::LM_U_CMD_SENDMSG) {
                EXPECT_EQ(request.QueryValue("rid"), newest) << request.body;
                EXPECT_FALSE(newest.empty()) << "a message left with no ID";
            }
            if (IsId(request.reply))
                newest = request.reply;
        }
        EXPECT_EQ(mostOutstanding, 1) << "two one-time-ID commands were out at once";
    }

    std::optional<Quorlex::SendMsgRetryThread> retry;
    std::optional<Quorlex::SendMsgRetryThread> uploads;
    std::optional<Quorlex::SendingLiveMessageAgent> sending;
    std::vector<std::unique_ptr<ChattingActivity>> chats;
    std::optional<BusinessAgent> agent;
    std::vector<SendResponse> sendResponses;
    // Runs on each response before the agent has it: the moment to change the server between two sends.
    std::function<void(const LMUpResponse&)> beforeAgent;
    int outstanding = 0;
    int mostOutstanding = 0;
    // The main window: every response goes to the agent, as the real window's handler does.
    Platform::HWND agentWindow = Platform::CreateWindowHandle(ui.Queue(), [this](Platform::Message& message) {
        if (message.message != Quorlex::WM_LMUPRESPONSE || !dynamic_cast<LMUpResponse*>(message.object.get())) {
            ++otherMessages;
            return Platform::LRESULT{0};
        }
        std::unique_ptr<LMUpResponse> response(static_cast<LMUpResponse*>(message.object.release()));
        if (!response->message || !agent)
            return Platform::LRESULT{0};
        const std::int32_t number = response->message->command;
        if (HoldsTheId(number))
            --outstanding;
        if (number == Quorlex::LM_U_CMD_SENDMSG)
            sendResponses.push_back(
                {dynamic_cast<const Quorlex::SendMsg&>(*response->message).msgContent, response->result});
        if (beforeAgent)
            beforeAgent(*response);
        agent->LMUpResponseHander(std::move(response));
        return Platform::LRESULT{0};
    });
};

TEST_F(ChatQueuesLoopbackTest, AQuickBurstLeavesOneAtATimeOnChainedIdsWithExactBodies)
{
    const std::string session = LogIn();
    StartAgent(session);
    const Visitor* visitor = AddChattingVisitor("v1");
    const std::vector<Outgoing> burst{kAlpha, kBeta, kGamma};
    for (const Outgoing& message : burst)
        Send(message);
    // No reply has been handled yet: all three wait behind the one ID request.
    EXPECT_EQ(agent->QueuedCommandCount(), 3u);
    EXPECT_TRUE(agent->IsRandomIdRequestInFlight());

    ASSERT_TRUE(PumpUntilSettled(burst.size()));
    const std::vector<ChatSim::RecordedRequest> chain = Chain();
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0].command, Quorlex::LM_U_CMD_GETRANDOMID);
    EXPECT_EQ(chain[0].reply, "2147483647");
    for (std::size_t i = 1; i < chain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chain[i].command, Quorlex::LM_U_CMD_SENDMSG);
        EXPECT_EQ(chain[i].method, "POST");
        EXPECT_EQ(chain[i].path, kServerPath);
        EXPECT_EQ(chain[i].query, "cmd=304&visitorID=v1&rid=" + chain[i - 1].reply);
        EXPECT_EQ(chain[i].body, burst[i - 1].body);
        EXPECT_EQ(chain[i].reply, std::to_string(kFirstId + static_cast<std::int64_t>(i)));
    }
    for (const ChatSim::RecordedRequest& request : chain)
        EXPECT_EQ(request.sessionId, session);
    ExpectEachMessageCarriesTheNewestId(chain);
    ExpectNoneLost(burst, {true, true, true});
    EXPECT_EQ(agent->GetOneTimeID(), "2147483650") << "the last reply is held for the next message";
    ASSERT_EQ(visitor->currentChat->GetItems().size(), 3u);
    for (const ChattingActivity::ChattingItem& item : visitor->currentChat->GetItems())
        EXPECT_EQ(item.isSystem, 0);
    EXPECT_EQ(otherMessages, 0);
}

TEST_F(ChatQueuesLoopbackTest, ARefusedMessageShowsAsFailedAndTheNextLeavesOnANewId)
{
    const struct
    {
        const char* name;
        ChatSim::Reply refusal;
        std::size_t attempts;
    } cases[] = {
        {"answered 0", ChatSim::Reply{200, "0"}, 1},
        {"failing every attempt", ChatSim::Reply{500, "busy"}, 3},
    };
    const std::vector<Outgoing> burst{kAlpha, kBeta, kGamma};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        StartAgent(LogIn());
        AddChattingVisitor("v1");
        // The first message is taken; the server refuses the second, then takes messages again.
        int answered = 0;
        beforeAgent = [&](const LMUpResponse& response) {
            if (response.message->command != Quorlex::LM_U_CMD_SENDMSG)
                return;
            if (++answered == 1)
                server.InjectForCommand(Quorlex::LM_U_CMD_SENDMSG, ChatSim::Fault{0ms, c.refusal});
            else
                server.InjectForCommand(Quorlex::LM_U_CMD_SENDMSG, std::nullopt);
        };
        for (const Outgoing& message : burst)
            Send(message);
        ASSERT_TRUE(PumpUntilSettled(burst.size()));

        const std::vector<ChatSim::RecordedRequest> chain = Chain();
        std::vector<std::int32_t> commands;
        for (const ChatSim::RecordedRequest& request : chain)
            commands.push_back(request.command);
        std::vector<std::int32_t> expected{325, 304};
        expected.insert(expected.end(), c.attempts, 304);
        expected.insert(expected.end(), {325, 304});
        EXPECT_EQ(commands, expected);
        ExpectEachMessageCarriesTheNewestId(chain);
        ExpectNoneLost(burst, {true, false, true});

        const std::vector<ChattingActivity::ChattingItem>& items = agent->FindVisitor("v1")->currentChat->GetItems();
        ASSERT_EQ(items.size(), 4u) << "three messages and one failure line";
        EXPECT_EQ(items[3].isSystem, 1);
        EXPECT_NE(items[3].html.find(kFailedText), std::u16string::npos);
        EXPECT_NE(items[3].html.find(u"beta a+b=c&amp;d=%41 #1 [x] *"), std::u16string::npos)
            << Platform::Utf16ToUtf8(items[3].html);
        StopAgent();
    }
}

TEST_F(ChatQueuesLoopbackTest, ASessionDroppedWhileMessagesWaitLosesNoneOfThem)
{
    server.SetUnknownSessionReply(ChatSim::Reply{200, "0"});
    const std::string first = LogIn();
    StartAgent(first);
    AddChattingVisitor("v1");
    AddChattingVisitor("v2");
    Outgoing toSecond = kBeta;
    toSecond.visitorId = "v2";
    Outgoing alsoToSecond = kDelta;
    alsoToSecond.visitorId = "v2";
    const std::vector<Outgoing> queued{kAlpha, toSecond, kGamma, alsoToSecond};
    // The server forgets the session once the first message is taken, before the next one leaves.
    bool forgotten = false;
    beforeAgent = [&](const LMUpResponse& response) {
        if (!forgotten && response.message->command == Quorlex::LM_U_CMD_SENDMSG && response.result != 0) {
            server.ForgetSessions();
            forgotten = true;
        }
    };
    for (const Outgoing& message : queued)
        Send(message);

    // The second message is refused, the ID requests after it too, until the agent stops asking.
    ASSERT_TRUE(PumpUntil([&] { return sendResponses.size() == 2 && !agent->IsRandomIdRequestInFlight(); }));
    EXPECT_EQ(agent->QueuedCommandCount(), 2u) << "two messages wait for the connection";
    const std::vector<ChatSim::RecordedRequest> dropped = Chain();
    const std::size_t beforeRelogin = dropped.size();
    ASSERT_GE(beforeRelogin, 4u) << "an ID, two messages and at least one refused ID request";
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        EXPECT_EQ(dropped[i].sessionId, first);
        if (i >= 2) {
            EXPECT_EQ(dropped[i].reply, "0") << "refused: the session is gone";
        }
    }

    // What the agent controller does on a relogin.
    agent->OnConnectionLost();
    const std::string second = LogIn();
    ASSERT_NE(second, first);
    agent->SetSessionID(second);
    agent->OnConnectionRestored();
    ASSERT_TRUE(PumpUntilSettled(queued.size()));

    const std::vector<ChatSim::RecordedRequest> chain = Chain();
    ASSERT_EQ(chain.size(), beforeRelogin + 3) << "an ID request and the two waiting messages";
    for (std::size_t i = beforeRelogin; i < chain.size(); ++i)
        EXPECT_EQ(chain[i].sessionId, second);
    EXPECT_EQ(chain[beforeRelogin].command, Quorlex::LM_U_CMD_GETRANDOMID);
    EXPECT_EQ(chain[beforeRelogin + 1].body, kGamma.body);
    EXPECT_EQ(chain[beforeRelogin + 2].body, kDelta.body);
    ExpectEachMessageCarriesTheNewestId(chain);
    ExpectNoneLost(queued, {true, false, true, true});
    EXPECT_EQ(FailureLinesOf(kBeta), 0u) << "the failure shows in the chat of the message's visitor only";
    EXPECT_EQ(agent->QueuedCommandCount(), 0u);
    EXPECT_FALSE(agent->IsRandomIdRequestInFlight());
}

// A file push and a stored file sent to a visitor each fetch a one-time ID of their own, which replaces
// the one the chain holds: they take their turn with the chat messages, so no message is refused because
// of them, and the file goes through too.
TEST_F(ChatQueuesLoopbackTest, AFileSentWhileMessagesGoOutMakesNoneOfThemFail)
{
    TempFolder folder;
    const std::string path = folder / "photo.png";
    std::ofstream(path, std::ios::binary) << "picture bytes";
    // The real server answers an upload with "1"; chatsim's ID check would answer it with an ID.
    server.InjectForCommand(Quorlex::LM_U_CMD_PUSHFILE, ChatSim::Fault{0ms, ChatSim::Reply{200, "1"}});
    const struct
    {
        const char* name;
        std::int32_t command;
        std::function<void()> send;
    } cases[] = {
        {"file push", Quorlex::LM_U_CMD_PUSHFILE, [&] { agent->PushFile(path, 0); }},
        {"stored file", Quorlex::LM_U_CMD_SENDFREUFILE, [&] { agent->SendFreUFile("2", "v1", "f1", "a.txt", 3); }},
    };
    const std::vector<Outgoing> burst{kAlpha, kBeta, kGamma};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        StartAgent(LogIn());
        agent->SetCurVisitor(AddChattingVisitor("v1"));
        for (const Outgoing& message : burst)
            Send(message);
        c.send();

        ASSERT_TRUE(PumpUntilSettled(burst.size()));
        ExpectNoneLost(burst, {true, true, true});
        ExpectEachMessageCarriesTheNewestId(Chain());
        const std::vector<ChatSim::RecordedRequest> files = RequestsOf(c.command);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].reply, "1") << "the file went through";
        EXPECT_EQ(otherMessages, 0);
        StopAgent();
    }
}

} // namespace
