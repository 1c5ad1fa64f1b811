/*
 * Runs agent commands against played server replies and checks what a result does to the queues,
 * visitor states, chat lines and events. A test sets up visitors or operators, calls the agent,
 * looks at the commands recorded in sent and answers one by its index through Respond. An answered
 * command leaves sent, so the command after it moves up to its index. Chat messages, pushes and
 * operator messages form a chain: one is out at a time, it uses up the held ID, and a successful
 * reply brings the ID for the next. Events pile up until events.Take() empties the record, so
 * tests take them just before the step they measure.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comm/up/pushfile.h"
#include "support/tempfolder.h"
#include "agentcommandfixture.h"

namespace {

using namespace AgentCommandTesting;
using Quorlex::LMUpMessage;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

class UpResponseTest : public AgentCommandTest
{
protected:
    // Three command types carry an ID without a common base that exposes it here, so they are
    // tried in turn. The last cast is to a reference: any other command throws std::bad_cast
    // instead of yielding an empty ID that a comparison might miss. A bad index throws from at().
    std::string RidOf(std::size_t index) const
    {
        if (const auto* m = dynamic_cast<const Quorlex::SendMsg*>(sent.at(index).get()))
            return m->rid;
        if (const auto* p = dynamic_cast<const Quorlex::Push*>(sent.at(index).get()))
            return p->rid;
        return dynamic_cast<const Quorlex::SendMsgToOperator&>(*sent.at(index)).rid;
    }

    // Empties the event record as it counts, so a second call for another event sees only what
    // fired after the first call.
    std::size_t CountFired(const std::string& event)
    {
        const Strings fired = events.Take();
        return static_cast<std::size_t>(std::count(fired.begin(), fired.end(), event));
    }
};

// The queues leave one at a time, chat messages before pushes before operator messages, each with the ID
// the previous reply brought.
TEST_F(UpResponseTest, QueuedCommandsLeaveOneAtATimeWithTheChainedIds)
{
    Visitor* visitor = AddVisitor("v1");
    Select(visitor);
    clock.Advance(6000);
    agent.SendMsg(visitor, u"one", "one");
    agent.Push(u"http://page");
    agent.SendMsgToOperator("", u"all of you");
    agent.SendMsg(visitor, u"two", "two");
    // Four calls, yet only the ID request has left: without an ID the messages stay in their
    // queues.
    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_GETRANDOMID}) << "no ID is held after login";
    agent.GetRandomID();
    EXPECT_EQ(sent.size(), 1u) << "an ID is on its way already";

    // This ID is 2 to the power of 32, one more than 32 unsigned bits can hold, so it comes back
    // unchanged in the next command only if it is never narrowed to that size.
    Respond(0, 1, "4294967296");
    // A row's rid is the nextId of the row before it: 4294967296, then 5, 6 and 7. The second row
    // is a chat message although "two" was queued last, because waiting chat messages go ahead of
    // the push and the operator message.
    const struct
    {
        std::int32_t command;
        const char* rid;
        const char* nextId;
    } chain[] = {{Quorlex::LM_U_CMD_SENDMSG, "4294967296", "5"},
                 {Quorlex::LM_U_CMD_SENDMSG, "5", "6"},
                 {Quorlex::LM_U_CMD_PUSH, "6", "7"},
                 {Quorlex::LM_U_CMD_SENDMSGTOOPERATOR, "7", "8"}};
    for (const auto& step : chain) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->command, step.command);
        EXPECT_EQ(RidOf(0), step.rid);
        EXPECT_TRUE(agent.IsRandomIdRequestInFlight());
        Respond(0, 1, step.nextId);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(agent.GetOneTimeID(), "8") << "with empty queues the ID is held";
    EXPECT_FALSE(agent.IsRandomIdRequestInFlight());

    // A connectivity test is outside the chain: it leaves without using up the held ID, and with
    // the queues empty it starts nothing else.
    agent.ConnectivityTest();
    EXPECT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_CONNECTIVITYTEST});
    EXPECT_EQ(agent.GetOneTimeID(), "8");
}

TEST_F(UpResponseTest, AFailedChatMessageIsMarkedInItsChatAndTheChainMovesOn)
{
    Visitor* visitor = AddVisitor("v1");
    Select(visitor);
    // With an ID already held the first message leaves at once, with no ID request before it, and
    // the second waits for the reply.
    agent.SetOneTimeID("1");
    // The two texts differ on purpose. Only the last argument has the img tag, so its absence from
    // the failure line shows that the line is built from the display text, whose markup is kept as
    // it is.
    agent.SendMsg(visitor, u"<b>a &amp; b</b>", "<b>a &amp; b</b><img src=x onerror=alert(1)>");
    agent.SendMsg(visitor, u"second", "second");
    events.Take();
    // A refusal here brings no next ID, which is why the chain has to ask for one before "second"
    // can go.
    Respond(0, 0);
    EXPECT_TRUE(Contains(LastLine(*visitor), u"消息发送失败:"));
    EXPECT_TRUE(Contains(LastLine(*visitor), u"<b>a &amp; b</b>"));
    EXPECT_FALSE(Contains(LastLine(*visitor), u"onerror"));
    EXPECT_EQ(CountFired("OnCurChattingListChanged()"), 1u);
    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_GETRANDOMID}) << "a new ID at once";
    Respond(0, 1, "2");
    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_SENDMSG});
    EXPECT_EQ(dynamic_cast<const Quorlex::SendMsg&>(*sent[0]).msgContent, "second");

    // The visitor has left meanwhile: only the log tells, and a new ID is still asked for.
    agent.SetCurVisitor(nullptr);
    visitor->currentChat = nullptr;
    // The chat is reached through the fixture's own list, since the visitor no longer points to
    // it. An unchanged line count shows that the late failure wrote nothing there.
    const std::size_t lines = chats[0]->GetItems().size();
    Respond(0, 0);
    EXPECT_EQ(chats[0]->GetItems().size(), lines);
    EXPECT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_GETRANDOMID});
}

// Unlike a failed chat message, a failure here does not ask for a new ID by itself. The chain
// rests, with the operator message still queued, until something else sets it going.
TEST_F(UpResponseTest, AFailedPushOrOperatorMessageWaitsForTheNextSendQueuedMsg)
{
    Visitor* visitor = AddVisitor("v1");
    Select(visitor);
    clock.Advance(5000);
    agent.SetOneTimeID("1");
    agent.Push(u"http://page/<x>");
    agent.SendMsgToOperator("nobody", u"note");
    Respond(0, 0);
    EXPECT_TRUE(Contains(LastLine(*visitor), u"页面推送失败"));
    // The pushed address is plain text and is escaped for the line, unlike the chat text, which is
    // already markup.
    EXPECT_TRUE(Contains(LastLine(*visitor), u"&lt;x&gt;"));
    EXPECT_TRUE(sent.empty()) << "no new ID is asked for";
    EXPECT_FALSE(agent.IsRandomIdRequestInFlight());

    // The connectivity test also sets the resting chain going. An operator message is waiting and
    // no ID is held, so an ID request follows it.
    agent.ConnectivityTest();
    EXPECT_EQ(SentNumbers(),
              (std::vector<std::int32_t>{Quorlex::LM_U_CMD_CONNECTIVITYTEST, Quorlex::LM_U_CMD_GETRANDOMID}));
    // Index 1 is the ID request. The connectivity test is left unanswered at index 0, so the
    // chain's command is found at the back of sent from here on.
    Respond(1, 1, "2");
    ASSERT_EQ(sent.back()->command, Quorlex::LM_U_CMD_SENDMSGTOOPERATOR);
    Respond(sent.size() - 1, 0);
    const auto& line = agent.GetOperatorTranscript()->GetItems().back();
    EXPECT_TRUE(Contains(line.text, u"消息发送失败:"));
    // The failure line belongs to no operator, neither as sender nor as receiver.
    EXPECT_EQ(line.from, nullptr);
    EXPECT_EQ(line.to, nullptr);
}

TEST_F(UpResponseTest, TwentyFailedIdRequestsInARowPauseTheRequestsUntilTheChainRestarts)
{
    Visitor* visitor = AddVisitor("v1");
    agent.SendMsg(visitor, u"m", "m");
    // A failed ID request is followed at once by another, so each pass finds exactly one. The
    // reply to the 20th is the first that brings no successor.
    for (int failure = 1; failure <= 20; ++failure) {
        ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_GETRANDOMID}) << failure;
        Respond(0, 0);
    }
    EXPECT_TRUE(sent.empty()) << "no 21st request";
    EXPECT_FALSE(agent.IsRandomIdRequestInFlight());
    // The pause is not final: an explicit call asks for an ID again.
    agent.SendQueuedMsg();
    EXPECT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_GETRANDOMID});
}

// A relogin while a chain command is out starts no second chain: that command's reply moves the chain on,
// and a second ID request beside it would leave with an ID the server has replaced.
TEST_F(UpResponseTest, ARestoredConnectionRestartsTheChainOnlyWhenNothingIsOut)
{
    Visitor* visitor = AddVisitor("v1");
    agent.SetOneTimeID("1");
    agent.SendMsg(visitor, u"out", "out");
    agent.SendMsg(visitor, u"waiting", "waiting");
    // "out" is still unanswered and "waiting" is queued, so the restore must leave sent as it is.
    agent.OnConnectionRestored();
    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_SENDMSG});
    Respond(0, 0); // the old session's message fails; the chain asks for a new ID
    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_GETRANDOMID});
    Respond(0, 1, "9");
    ASSERT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_SENDMSG});
    EXPECT_EQ(RidOf(0), "9");
    Respond(0, 1, "10");

    // Nothing out: the restore asks for an ID at once.
    agent.SetOneTimeID("");
    agent.OnConnectionRestored();
    // Both messages have been answered by now, so the request does not depend on anything being
    // queued.
    EXPECT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_GETRANDOMID});
}

// A sending thread that has ended takes no command; the chain must not wait for a reply that cannot come.
TEST_F(UpResponseTest, AChainCommandTheSendingThreadDidNotTakeHoldsNothing)
{
    Visitor* visitor = AddVisitor("v1");
    refuseHandOver = true;
    agent.SendMsg(visitor, u"m", "m");
    // If a refused hand-over left the in-flight mark set, the SendQueuedMsg below would take a
    // request to be out and send nothing.
    EXPECT_FALSE(agent.IsRandomIdRequestInFlight());
    refuseHandOver = false;
    agent.SendQueuedMsg();
    EXPECT_EQ(SentNumbers(), std::vector<std::int32_t>{Quorlex::LM_U_CMD_GETRANDOMID});
}

// Sending may already move the visitor to a provisional state. Result 0 puts the earlier state
// back, 1 confirms or completes the change, and any other value leaves the provisional state: a
// pick answered with 7 stays at PICKING.
TEST_F(UpResponseTest, ProvisionalStatesAreSettledByTheResult)
{
    struct Case
    {
        const char* name;
        std::function<void(Quorlex::BusinessAgent&, Visitor*)> send;
        std::int32_t result;
        std::int32_t state;
        // The default lets rows leave the field out. Only the row on refusing a transfer while
        // monitoring sets it, and that turns the final state from CHATWITHOTHERS into MONITORED.
        bool monitoring = false;
    };
    constexpr std::int32_t kBefore = Quorlex::VISITOR_STATE_CHATWITHME;
    const Case cases[] = {
        {"pick refused", [](auto& a, Visitor* v) { a.PickVisitor(v); }, 0, kBefore},
        {"pick accepted", [](auto& a, Visitor* v) { a.PickVisitor(v); }, 1, Quorlex::VISITOR_STATE_PICKING},
        {"close refused", [](auto& a, Visitor*) { a.CloseVisitorChat(false); }, 0, kBefore},
        {"initiate refused", [](auto& a, Visitor*) { a.InitiatedChat(); }, 0, kBefore},
        {"invite refused", [](auto& a, Visitor*) { a.InvitedChat(); }, 0, kBefore},
        {"invite accepted", [](auto& a, Visitor*) { a.InvitedChat(); }, 1, Quorlex::VISITOR_STATE_INVITENOTRESPONSE},
        {"transfer refused", [](auto& a, Visitor*) { a.TransferChat("me", "r"); }, 0, kBefore},
        {"accept refused", [](auto& a, Visitor*) { a.AcceptTransfer(false); }, 0, kBefore},
        {"refusal went through", [](auto& a, Visitor*) { a.RefuseTransfer("r"); }, 1,
         Quorlex::VISITOR_STATE_CHATWITHOTHERS},
        {"refusal went through while I monitor", [](auto& a, Visitor*) { a.RefuseTransfer("r"); }, 1,
         Quorlex::VISITOR_STATE_MONITORED, true},
        {"an odd result settles nothing", [](auto& a, Visitor* v) { a.PickVisitor(v); }, 7,
         Quorlex::VISITOR_STATE_PICKING},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh visitor per row keeps the state one case leaves behind out of the next.
        Visitor* visitor = AddVisitor("v" + std::to_string(++round), kBefore);
        Select(visitor);
        // Written in every round because the agent outlives the row. Otherwise the true of the
        // monitoring row would carry over into the last one.
        agent.GetMyOperator()->monitoring = c.monitoring;
        c.send(agent, visitor);
        ASSERT_EQ(sent.size(), 1u);
        // Drops the events of sending, so that the counts below cover the reply alone.
        events.Take();
        Respond(0, c.result);
        EXPECT_EQ(visitor->state, c.state);
        const Strings fired = events.Take();
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "OnUpResponse(_)"), 1);
        // OnUpResponse comes last, so a listener to it finds the visitor's state already settled.
        EXPECT_EQ(fired.back(), "OnUpResponse(_)");
    }
}

TEST_F(UpResponseTest, LogoutPasswordStatusAndUploadsReportTheirResults)
{
    agent.Logout();
    Respond(0, 1);
    EXPECT_EQ(events.Take(), (Strings{"OnUpMessagePosted(_)", "OnMyStatusChanged()",
                                      "OnForceClose(1,_)", "OnUpResponse(_)"}));
    EXPECT_EQ(agent.GetMyOperator()->status, Quorlex::OPERATOR_STATUS_OFFLINE);

    agent.ChangePassword("old", "new");
    Respond(0, 1);
    EXPECT_EQ(agent.GetMyOperatorPassword(), "new") << "the relogin uses the new password";
    agent.ChangePassword("new", "newer");
    Respond(0, 0);
    // The stored password changes only with result 1. The refused change to "newer" leaves "new"
    // in place.
    EXPECT_EQ(agent.GetMyOperatorPassword(), "new");
    EXPECT_EQ(events.Take(), (Strings{"OnUpMessagePosted(_)", "OnChangePasswordDone(true)", "OnUpResponse(_)",
                                      "OnUpMessagePosted(_)", "OnChangePasswordDone(false)", "OnUpResponse(_)"}));

    agent.UploadFAQ("<x/>");
    Respond(0, 2);
    agent.GetMyOperator()->rights[0] = true; // may chat, so "busy" is not forced to "away"
    agent.SetStatus(Quorlex::OPERATOR_STATUS_BUSY);
    Respond(0, 1);
    EXPECT_EQ(agent.GetMyOperator()->status, Quorlex::OPERATOR_STATUS_BUSY);
    const Strings fired = events.Take();
    // Index 0 is the posting of the upload, so index 1 is the first event of its reply. Result 2
    // is neither 0 nor 1 and still reports false.
    EXPECT_EQ(fired[1], "OnUploadFAQDone(_,false)") << "fires for any result, true only for 1";
}

TEST_F(UpResponseTest, QuestionnaireFlagsGoToTheVisitorOfTheCommand)
{
    Visitor* asked = AddVisitor("v1");
    Visitor* other = AddVisitor("v2");
    Select(asked);
    agent.SendQuestionary();
    agent.SendCollectInfoTable();
    Select(other); // the operator has moved on before the answers arrive
    Respond(0, 1);
    // Once the first reply has removed the questionnaire command, the information table has moved
    // up to index 0.
    Respond(0, 1);
    EXPECT_TRUE(asked->questionnaireSent);
    EXPECT_TRUE(asked->infoTableSent);
    EXPECT_FALSE(other->questionnaireSent);
    EXPECT_FALSE(other->infoTableSent);
}

TEST_F(UpResponseTest, AFailingVisitorInformationRequestIsRetriedABoundedNumberOfTimes)
{
    Select(AddVisitor("v1"));
    agent.GetVisitorInfo("v1");
    int requests = 1;
    // A failure that triggers a retry leaves one new command in sent, so the count runs 1, 2, 3, 4
    // and the loop ends when nothing follows. The limit of 50 keeps endless retries from hanging
    // the test.
    while (!sent.empty() && requests < 50) {
        Respond(0, 0);
        requests += static_cast<int>(sent.size());
    }
    EXPECT_EQ(requests, 4) << "the request and three retries";
    agent.GetVisitorInfo("v1");
    Respond(0, 0);
    // The one command here is the first retry of the new request. Had the old count been kept, the
    // failure would have left sent empty.
    EXPECT_EQ(sent.size(), 1u) << "a later request starts a new count";
}

TEST_F(UpResponseTest, AConfirmedMonitoringMarksEveryChatOfTheOperatorAndFiresOnce)
{
    Quorlex::Operator* olga = AddOperator("op2", u"Olga <b>");
    Visitor* first = AddVisitor("v1", Quorlex::VISITOR_STATE_CHATWITHOTHERS, true, olga);
    Visitor* second = AddVisitor("v2", Quorlex::VISITOR_STATE_CHATWITHOTHERS, true, olga);
    Select(first);
    agent.MonitorCurOperator();
    events.Take();
    Respond(0, 1);
    // Only the first visitor was selected, but monitoring applies to the operator, so both of her
    // chats get the state and the line. Her name is escaped in it.
    for (Visitor* visitor : {first, second}) {
        EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_MONITORED);
        EXPECT_TRUE(Contains(LastLine(*visitor), u"对客服Olga &lt;b&gt;的监控开始于"));
    }
    EXPECT_TRUE(olga->monitoredByMe);
    EXPECT_TRUE(agent.GetMyOperator()->monitoring);
    EXPECT_EQ(CountFired("OnMonitoringOperator(op2)"), 1u);

    agent.UnMonitorCurOperator();
    // A refused end of monitoring restores the monitored state and leaves the operator's mark set.
    Respond(0, 0);
    EXPECT_EQ(first->state, Quorlex::VISITOR_STATE_MONITORED) << "back from unmonitoring";
    EXPECT_TRUE(olga->monitoredByMe);
}

// The line of a confirmed monitoring, and of its end, is stamped in the display zone (UTC+8 here), as every
// other line, whatever the computer's own zone.
TEST_F(UpResponseTest, TheMonitoringLinesShowTheDisplayZonesTime)
{
    // The computer's zone UTC, eight hours off the display zone.
    struct Zone
    {
        // The old value is copied into a string because setenv may invalidate the pointer getenv
        // returned. An empty optional means the variable was not set, which differs from being set
        // to nothing.
        Zone() : before(std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt)
        {
            setenv("TZ", "UTC0", 1);
            tzset();
        }
        // TZ belongs to the whole process, so it is put back however the test ends, or later tests
        // would run in UTC. The C library takes up the change through tzset.
        ~Zone()
        {
            if (before)
                setenv("TZ", before->c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
        std::optional<std::string> before;
    } zone;
    // 20:05 UTC on 15 January is 04:05 on the 16th at UTC+8, so using the computer's zone would
    // show in the date as well as in the hour.
    clock.SetNow(std::chrono::sys_days{std::chrono::year{2024} / 1 / 15} + std::chrono::hours(20) +
                 std::chrono::minutes(5));
    Quorlex::Operator* olga = AddOperator("op2", u"Olga");
    Visitor* visitor = AddVisitor("v1", Quorlex::VISITOR_STATE_CHATWITHOTHERS, true, olga);
    Select(visitor);
    const struct
    {
        const char* name;
        std::function<void()> send;
        const char16_t* line;
    } cases[] = {
        {"monitoring", [&] { agent.MonitorCurOperator(); }, u"对客服Olga的监控开始于 ( 2024-01-16 04:05 )"},
        {"its end", [&] { agent.UnMonitorCurOperator(); }, u"对客服[Olga]的监控结束于 ( 2024-01-16 04:05 )"},
    };
    // The order of the rows matters: the second ends the monitoring that the first has had
    // confirmed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        Respond(0, 1);
        EXPECT_TRUE(Contains(LastLine(*visitor), c.line)) << Platform::Utf16ToUtf8(LastLine(*visitor));
    }
}

TEST_F(UpResponseTest, AFilePushResultIsWrittenWhereTheFileWent)
{
    TempFolder folder;
    const std::string path = folder / "a&b.txt";
    // The unnamed stream closes at the end of this statement, so the content is on disk before the
    // file is pushed.
    std::ofstream(path) << "x";
    Visitor* visitor = AddVisitor("v1");
    Select(visitor);
    AddOperator("op2");

    agent.PushFile(path, 0);
    Respond(0, 1);
    EXPECT_TRUE(Contains(LastLine(*visitor), u"传送文件a&amp;b.txt完成。"));
    EXPECT_EQ(visitor->currentChat->GetItems().back().isSystem, 1);

    agent.PushFileToOperator("op2", path);
    Respond(0, 1);
    EXPECT_TRUE(Contains(agent.GetOperatorTranscript()->GetItems().back().text, u"传送文件a&amp;b.txt完成。"));

    const std::size_t lines = visitor->currentChat->GetItems().size();
    // With 1 as the second argument the result is reported by OnUploadFUFDone alone and the chat
    // gains no line, whereas 0 above wrote a system line into it.
    agent.PushFile(path, 1);
    events.Take();
    Respond(0, 1);
    EXPECT_EQ(visitor->currentChat->GetItems().size(), lines);
    EXPECT_EQ(events.Take(), (Strings{"OnUploadFUFDone(1,_)", "OnUpResponse(_)"}));
}

} // namespace
