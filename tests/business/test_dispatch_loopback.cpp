// One visitor's way through the client end to end: the chat simulator over loopback HTTP, the agent
// controller's real receiving, sending and retry threads, the dispatcher and the senders.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>

#include "app/appconfig.h"
#include "app/autoresponseconfigurator.h"
#include "app/evalueconfig.h"
#include "app/filterconfig.h"
#include "business/activity.h"
#include "business/agentcontrollerlink.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "business/waitforevaluelist.h"
#include "comm/down/lmdownmessage.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/threads/threadmessages.h"
#include "comm/threads/upcommandfixture.h"
#include "platform/inifile.h"
#include "platform/text.h"
#include "support/htmlsafety.h"
#include "agenteventrecorder.h"

namespace {

using namespace UpCommandTesting;
using Quorlex::BusinessAgent;
using Quorlex::ChattingActivity;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

constexpr char kServerPath[] = "/quorlex/OperatorServer";
constexpr char kMe[] = "op-1";
// The first down-message's time (ms); each later one is a second after.
constexpr std::int64_t kFirstTime = 1705300000000;
// A name with markup: every line that shows it must show it as text.
constexpr char kName[] = "Ann<b>";

// The events that tell the model's story; the refresh events of the windows are left out.
const std::set<std::string> kStoryEvents{
    "OnVisitorAdded",       "OnVisitorRemoved",         "OnVisitorStateChanged",   "OnVisitorVisitingWeb",
    "OnVisitorOffline",     "OnVisitorWaitForChatting", "OnVisitorChattingWithMe", "OnVisitorChattingWithOthers",
    "OnVisitorSendMsgToMe", "OnCurVisitorChanged",      "OnUpMessagePosted",       "OnUpResponse",
};

bool Contains(const std::u16string& text, const std::u16string& part)
{
    return text.find(part) != std::u16string::npos;
}

class DispatchLoopbackTest : public UpCommandTest
{
protected:
    ~DispatchLoopbackTest() override { Platform::DestroyWindowHandle(mainWindow); }

    void SetUp() override
    {
        UpCommandTest::SetUp();
        server.AddAccount({.company = "c1", .operatorId = "op1", .password = "pw", .serverId = kMe});
        Quorlex::AppConfig::GetAutoResponseConfigurator().autoWelcome = false;
        Quorlex::AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(false);
        Quorlex::AppConfig::GetFilterConfig().SetViewOffline(true);
    }

    void TearDown() override
    {
        // The receiving thread first, so nothing reaches an agent on its way out; the agent's end then
        // joins every thread of its controller. What they left queued goes with the pump below.
        if (link)
            link->Controller().Stop();
        agent.reset();
        link = nullptr;
        events.reset();
        UpCommandTest::TearDown();
    }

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
        return cookie.substr(begin, cookie.find(';') - begin);
    }

    // The agent with its real controller, logged in as my operator, polling the server.
    void StartAgent(const std::string& sessionId)
    {
        agent.emplace([this](BusinessAgent& owner) {
            auto made = std::make_unique<Quorlex::AgentControllerLink>(owner, [this] { return online.load(); });
            link = made.get();
            return made;
        });
        events.emplace(*agent);
        agent->SetSessionID(sessionId);
        agent->SetMyOperatorServerID(kMe);
        ASSERT_TRUE(agent->EnterMyOperator());
        agent->SetMainWindow(mainWindow);
        ASSERT_NE(link, nullptr);
        link->Controller().Start();
    }

    // Queues the messages on the server and pumps until the agent has taken each of them.
    ::testing::AssertionResult Deliver(const std::vector<ChatSim::DownMessage>& messages)
    {
        for (ChatSim::DownMessage message : messages) {
            message.tm = lastTime = kFirstTime + 1000 * queued++;
            server.QueueMessage(std::move(message));
        }
        if (!PumpUntil([&] { return delivered >= queued; }))
            return ::testing::AssertionFailure() << delivered << " of " << queued << " down-messages arrived";
        if (delivered != queued)
            return ::testing::AssertionFailure() << delivered << " down-messages arrived for " << queued;
        return ::testing::AssertionSuccess();
    }

    // The story events fired since the last call.
    Strings Story()
    {
        Strings story;
        for (std::string& fired : events->Take())
            if (kStoryEvents.contains(fired.substr(0, fired.find('('))))
                story.push_back(std::move(fired));
        return story;
    }

    static ChatSim::DownMessage Message(int type, std::vector<ChatSim::Field> attributes, std::string inner = {})
    {
        return ChatSim::DownMessage{type, 0, std::move(attributes), std::move(inner)};
    }

    std::optional<BusinessAgent> agent;
    Quorlex::AgentControllerLink* link = nullptr;
    std::optional<AgentEventRecorder> events;
    // What the controller asks when a poll fails: off, one failed poll is a lost connection.
    std::atomic<bool> online{true};
    std::int64_t queued = 0;
    std::int64_t delivered = 0;
    std::int64_t lastTime = -1;
    // Command number and result of every up-response, as the main window received them.
    std::vector<std::pair<std::int32_t, std::int32_t>> upResponses;
    // The main window: down-messages and responses go to the agent, as the real window's handler does.
    Platform::HWND mainWindow = Platform::CreateWindowHandle(ui.Queue(), [this](Platform::Message& message) {
        if (message.message == Quorlex::WM_LMDOWNMESSAGE &&
            dynamic_cast<Quorlex::LMDownMessage*>(message.object.get())) {
            std::unique_ptr<Quorlex::LMDownMessage> down(
                static_cast<Quorlex::LMDownMessage*>(message.object.release()));
            if (agent) {
                ++delivered;
                agent->LMDownMessageHandler(std::move(down));
            }
        } else if (message.message == Quorlex::WM_LMUPRESPONSE &&
                   dynamic_cast<Quorlex::LMUpResponse*>(message.object.get())) {
            std::unique_ptr<Quorlex::LMUpResponse> response(
                static_cast<Quorlex::LMUpResponse*>(message.object.release()));
            if (agent && response->message) {
                upResponses.emplace_back(response->message->command, response->result);
                agent->LMUpResponseHander(std::move(response));
            }
        } else {
            ++otherMessages;
            // As the real window does: a lost connection starts the controller's re-login.
            const auto* status = dynamic_cast<const Quorlex::ConnectionStatus*>(message.object.get());
            if (message.message == Quorlex::WM_CONNECTIONSTATUS && status && link)
                link->Controller().OnConnectionStatus(*status);
        }
        return Platform::LRESULT{0};
    });
};

TEST_F(DispatchLoopbackTest, AVisitorBrowsesAsksIsPickedWritesTwiceAndLeaves)
{
    const std::string sessionId = LogIn();
    ASSERT_FALSE(sessionId.empty());
    StartAgent(sessionId);
    const std::u16string shownName = u"Ann&lt;b&gt;";

    // The visitor browses.
    ASSERT_TRUE(Deliver({Message(Quorlex::LM_D_TYPE_SURFERINFO,
                                 {{"vid", "v1"}, {"vna", kName}, {"vtp", "3"}, {"etm", "1705299990000"}})}));
    Visitor* visitor = agent->FindVisitor("v1");
    ASSERT_NE(visitor, nullptr);
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_SURFER);
    EXPECT_EQ(agent->GetCurVisitor(), nullptr) << "arriving is no choice of the operator's";
    EXPECT_NE(visitor->currentVisit, nullptr);
    EXPECT_EQ(Story(), (Strings{"OnVisitorAdded(v1)", "OnVisitorStateChanged(v1)", "OnVisitorVisitingWeb(v1)"}));
    // Chosen by the operator, the visitor shows its state once more.
    agent->SetCurVisitor(visitor);
    EXPECT_EQ(Story(), (Strings{"OnCurVisitorChanged()", "OnVisitorStateChanged(v1)"}));

    // ... and asks for a chat.
    ASSERT_TRUE(
        Deliver({Message(Quorlex::LM_D_TYPE_WAITFORACCEPTINFO,
                         {{"vid", "v1"}, {"vtp", "3"}, {"vna", kName}, {"etm", "1705299990000"}, {"wtm", "0"}})}));
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_WAITFOR);
    EXPECT_EQ(Story(), (Strings{"OnVisitorStateChanged(v1)", "OnVisitorWaitForChatting(v1)"}));

    // I pick the visitor: provisional until the server has answered, confirmed by its chat message.
    agent->PickVisitor(visitor);
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_PICKING);
    EXPECT_EQ(Story(), (Strings{"OnUpMessagePosted(_)", "OnVisitorStateChanged(v1)"}));
    ASSERT_TRUE(PumpUntil([&] { return !upResponses.empty(); }));
    EXPECT_EQ(upResponses, (std::vector<std::pair<std::int32_t, std::int32_t>>{{Quorlex::LM_U_CMD_PICKVISITOR, 1}}));
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_PICKING);
    EXPECT_EQ(Story(), Strings{"OnUpResponse(_)"});
    const std::vector<ChatSim::RecordedRequest> picks = RequestsOf(Quorlex::LM_U_CMD_PICKVISITOR);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].path, kServerPath);
    EXPECT_EQ(picks[0].QueryValue("visitorID"), "v1");
    EXPECT_EQ(picks[0].sessionId, sessionId);

    ASSERT_TRUE(Deliver({Message(
        Quorlex::LM_D_TYPE_CHATERINFO,
        {{"vid", "v1"}, {"vtp", "3"}, {"vna", kName}, {"oid", kMe}, {"stm", "1705300001000"}, {"mid", "m1"}})}));
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_CHATWITHME);
    ChattingActivity* chat = visitor->currentChat;
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->chatOperator, agent->GetMyOperator());
    EXPECT_EQ(agent->GetMyOperator()->currentChats, std::vector<ChattingActivity*>{chat});
    ASSERT_EQ(chat->GetItems().size(), 1u);
    EXPECT_EQ(chat->GetItems()[0].isSystem, 1);
    EXPECT_TRUE(Contains(chat->GetItems()[0].html, u"与访客" + shownName + u"的对话开始于"))
        << Platform::Utf16ToUtf8(chat->GetItems()[0].html);
    EXPECT_EQ(Story(), (Strings{"OnVisitorStateChanged(v1)", "OnVisitorChattingWithMe(v1)"}));

    // Two lines from the visitor, the first with markup to sanitise; one poll may bring both.
    ASSERT_TRUE(
        Deliver({Message(Quorlex::LM_D_TYPE_CHATERTOOPERATORMSG, {{"fid", "v1"}}, "<b>hi</b><script>x()</script>"),
                 Message(Quorlex::LM_D_TYPE_CHATERTOOPERATORMSG, {{"fid", "v1"}}, "second &amp; last")}));
    const std::vector<ChattingActivity::ChattingItem>& items = chat->GetItems();
    ASSERT_EQ(items.size(), 3u);
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i].isSystem, 0) << i;
        EXPECT_EQ(items[i].fromOperator, 0) << i;
    }
    EXPECT_TRUE(Contains(items[1].html, u"<b>hi</b>")) << Platform::Utf16ToUtf8(items[1].html);
    EXPECT_TRUE(Contains(items[2].html, u"second &amp; last")) << Platform::Utf16ToUtf8(items[2].html);
    const std::u16string transcript = chat->ToHtml();
    EXPECT_FALSE(Contains(transcript, u"script")) << Platform::Utf16ToUtf8(transcript);
    EXPECT_FALSE(Contains(transcript, u"x()")) << Platform::Utf16ToUtf8(transcript);
    EXPECT_TRUE(HtmlSafety::IsSafe(Platform::Utf16ToUtf8(transcript)));
    EXPECT_EQ(visitor->unreadCount, 2);
    EXPECT_EQ(Story(), (Strings{"OnVisitorSendMsgToMe(v1,_,0)", "OnVisitorSendMsgToMe(v1,_,0)"}));

    // The chat ends; the visitor is still on the site.
    ASSERT_TRUE(Deliver({Message(Quorlex::LM_D_TYPE_PERSONLOGOUTORNOTEXISTINFO, {{"id", "v1"}, {"ptp", "2"}})}));
    EXPECT_EQ(visitor->currentChat, nullptr);
    EXPECT_TRUE(chat->ended);
    EXPECT_EQ(visitor->finishedChats, std::vector<ChattingActivity*>{chat});
    EXPECT_TRUE(agent->GetMyOperator()->currentChats.empty());
    EXPECT_EQ(agent->GetMyOperator()->finishedChats, std::vector<ChattingActivity*>{chat});
    ASSERT_EQ(chat->GetItems().size(), 4u);
    EXPECT_TRUE(Contains(chat->GetItems()[3].html, u"与访客[" + shownName + u"]的对话结束于"))
        << Platform::Utf16ToUtf8(chat->GetItems()[3].html);
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_SURFER);
    EXPECT_EQ(agent->GetWaitForEvalueList()->Count(), 1) << "my ended chat waits for its evaluation";
    EXPECT_EQ(Story(), Strings{"OnVisitorStateChanged(v1)"});

    // ... and leaves the site: off line, kept for the chat it had.
    ASSERT_TRUE(Deliver({Message(Quorlex::LM_D_TYPE_PERSONLOGOUTORNOTEXISTINFO, {{"id", "v1"}, {"ptp", "0"}})}));
    ASSERT_EQ(agent->FindVisitor("v1"), visitor);
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_OFFLINE);
    EXPECT_EQ(visitor->currentVisit, nullptr);
    EXPECT_EQ(visitor->finishedVisits.size(), 1u);
    EXPECT_EQ(visitor->finishedChats.size(), 1u);
    EXPECT_EQ(Story(), (Strings{"OnVisitorStateChanged(v1)", "OnVisitorOffline(v1)"}));

    // Besides the login and the pick, the server saw only polls, each with my session and a time that
    // only grew, up to the last message's.
    std::vector<int> commands;
    std::int64_t previous = Quorlex::ReceivingLiveMessageAgent::kInitialLastMsgTime;
    for (const ChatSim::RecordedRequest& request : server.Requests()) {
        if (request.command != Quorlex::LM_U_CMD_GETMSG) {
            commands.push_back(request.command);
            continue;
        }
        EXPECT_EQ(request.sessionId, sessionId);
        const std::int64_t time = std::stoll(request.QueryValue("lastMsgTime"));
        EXPECT_GE(time, previous) << request.query;
        previous = time;
    }
    EXPECT_EQ(commands, (std::vector<int>{Quorlex::LM_U_CMD_LOGIN, Quorlex::LM_U_CMD_PICKVISITOR}));
    EXPECT_EQ(link->Controller().GetReceivingAgent().GetLastMsgTime(), lastTime);
    EXPECT_EQ(otherMessages, 0) << "no lost connection, nothing unknown";
}

// The connection is lost while I chat; I type two messages before the client has logged in again. The first
// poll after the re-login replays the session from its start, which ends my chat and gives it back under its
// ID: the messages still leave, in that chat, and nothing says they were not sent.
TEST_F(DispatchLoopbackTest, MessagesTypedDuringALostConnectionLeaveAfterTheReloginsReplay)
{
    // The re-login switches to the operator's settings, next to the program-wide ones.
    std::filesystem::create_directories(folder / "data/chat");
    Platform::IniFile(folder / "Config.ini").WriteString("Server", "CenterQuorlexUrl", server.BaseUrl());
    Quorlex::AppConfig::Load("data\\chat\\Config.ini");
    Quorlex::AppConfig::GetServerConfig().SetCurrentUrl(server.BaseUrl());
    const std::string sessionId = LogIn();
    ASSERT_FALSE(sessionId.empty());
    StartAgent(sessionId);
    agent->SetCompanyID("c1");
    agent->SetMyOperatorLoginID("op1");
    agent->SetMyOperatorPassword("pw");
    ASSERT_TRUE(Deliver(
        {Message(Quorlex::LM_D_TYPE_SURFERINFO,
                 {{"vid", "v1"}, {"vna", "Ann"}, {"vtp", "3"}, {"etm", "1705299990000"}}),
         Message(Quorlex::LM_D_TYPE_WAITFORACCEPTINFO,
                 {{"vid", "v1"}, {"vtp", "3"}, {"vna", "Ann"}, {"etm", "1705299990000"}, {"wtm", "0"}}),
         Message(
             Quorlex::LM_D_TYPE_CHATERINFO,
             {{"vid", "v1"}, {"vtp", "3"}, {"vna", "Ann"}, {"oid", kMe}, {"stm", "1705300001000"}, {"mid", "m1"}})}));
    Visitor* visitor = agent->FindVisitor("v1");
    ASSERT_NE(visitor, nullptr);
    ASSERT_EQ(visitor->state, Quorlex::VISITOR_STATE_CHATWITHME);
    // A colleague refuses my transfer of the chat: told once, and not again when the replay brings it back.
    ASSERT_TRUE(Deliver({Message(Quorlex::LM_D_TYPE_OPERATORSTATUSINFO,
                                 {{"oid", "op-2"}, {"otp", "4"}, {"ona", "Lina"}, {"sta", "1"}})}));
    agent->TransferChat("v1", "op-2", "busy");
    ASSERT_TRUE(PumpUntil([&] { return !upResponses.empty(); }));
    ASSERT_TRUE(Deliver({Message(Quorlex::LM_D_TYPE_REFUSETRANSFERINFO, {{"vid", "v1"}}, "no time")}));
    ASSERT_EQ(visitor->state, Quorlex::VISITOR_STATE_CHATWITHME);
    const auto refusalsTold = [&] {
        const Strings fired = events->Take();
        return std::count(fired.begin(), fired.end(), "OnMyTransferRefused(v1,_)");
    };
    EXPECT_EQ(refusalsTold(), 1);

    // The server answers no poll and no ID request.
    const ChatSim::Fault down{std::chrono::milliseconds(0), ChatSim::Reply{500, ""}};
    server.InjectForCommand(Quorlex::LM_U_CMD_GETMSG, down);
    server.InjectForCommand(Quorlex::LM_U_CMD_GETRANDOMID, down);
    online = false;
    bool lost = false;
    bool restored = false;
    agent->OnConnectionStatusChanged = [&](bool up) {
        (up ? restored : lost) = true;
        if (up)
            return;
        // Typed while the client logs in again; the polls are answered again.
        for (const char* text : {"first typed offline", "second typed offline"})
            agent->SendMsg(visitor, Platform::Utf8ToUtf16(text), text);
        server.InjectForCommand(Quorlex::LM_U_CMD_GETMSG, std::nullopt);
        online = true;
    };
    ASSERT_TRUE(PumpUntil([&] { return lost && restored; }));
    // The first poll replays the session from its start: it ends my chat and gives it back under its ID.
    const std::int64_t beforeReplay = delivered;
    ASSERT_TRUE(PumpUntil([&] { return delivered - beforeReplay >= queued; })) << "the whole session again";
    ASSERT_EQ(visitor->finishedChats.size(), 1u);
    ASSERT_NE(visitor->currentChat, nullptr);
    EXPECT_EQ(visitor->currentChat->chatID, u"m1");
    EXPECT_EQ(visitor->currentChat->chatOperator, agent->GetMyOperator());
    const auto notSent = [&] {
        std::size_t lines = 0;
        std::vector<const ChattingActivity*> chats(visitor->finishedChats.begin(), visitor->finishedChats.end());
        chats.push_back(visitor->currentChat);
        for (const ChattingActivity* chat : chats)
            for (const ChattingActivity::ChattingItem& item : chat->GetItems())
                lines += Contains(item.html, u"未发出") || Contains(item.html, u"消息发送失败") ? 1 : 0;
        return lines;
    };
    EXPECT_EQ(notSent(), 0u);
    EXPECT_EQ(agent->QueuedCommandCount(), 2u) << "the two messages wait for an ID";
    EXPECT_EQ(refusalsTold(), 0) << "the replay told the refusal again";

    // The server hands out IDs again; the main window's periodic test restarts the chain.
    server.InjectForCommand(Quorlex::LM_U_CMD_GETRANDOMID, std::nullopt);
    agent->ConnectivityTest();
    const auto sent = [&] {
        std::vector<std::string> bodies;
        for (const ChatSim::RecordedRequest& request : RequestsOf(Quorlex::LM_U_CMD_SENDMSG))
            if (request.reply != "0" && request.body.find("offline") != std::string::npos)
                bodies.push_back(request.body);
        return bodies;
    };
    ASSERT_TRUE(PumpUntil([&] { return sent().size() >= 2 && agent->QueuedCommandCount() == 0; }))
        << sent().size() << " sent, " << agent->QueuedCommandCount() << " waiting";
    const std::vector<std::string> bodies = sent();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(bodies[0].find("first"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[1].find("second"), std::string::npos) << bodies[1];
    EXPECT_EQ(notSent(), 0u);
}

} // namespace
