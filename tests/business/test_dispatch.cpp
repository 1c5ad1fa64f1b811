/*
 * Feeds server messages to the business agent and checks what they leave behind: visitor and
 * operator state, chat lines and the callbacks fired. A test builds a message with a helper such
 * as Surfing, Waiting, Chat, Says or Leaves, or fills one in field by field after Make, and hands
 * it to Deliver. Callbacks are recorded as strings in events; Take returns and empties them, so a
 * Take whose result is dropped marks where the next check starts. Messages act on the state
 * earlier ones left, so their order within a test matters. Settings reached through AppConfig are
 * shared, so tests set the ones they depend on.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/appconfig.h"
#include "app/autoresponseconfigurator.h"
#include "app/evalueconfig.h"
#include "app/filterconfig.h"
#include "app/unixdatetimehelper.h"
#include "business/waitforevaluelist.h"
#include "comm/down/chatertooperatormsg.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/loginreceipt.h"
#include "comm/down/personinformation.h"
#include "comm/down/waitforacceptinfo.h"
#include "platform/paths.h"
#include "support/htmlsafety.h"
#include "support/tempfolder.h"
#include "dispatchfixture.h"

namespace {

using namespace DispatchTesting;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

// Follows one visitor through the states SURFER, WAITFOR, CHATWITHME and back to SURFER. Every
// step starts from what the step before it left, so the deliveries cannot be reordered.
TEST_F(DispatchTest, AVisitorBrowsesWaitsChatsWithMeWritesAndTheChatEnds)
{
    // The end of the chat is expected to add an evaluation entry, so this setting is fixed first
    // instead of being left to a default or an earlier test.
    Quorlex::AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(false);
    Deliver(Surfing(u"v1"));
    Visitor* visitor = agent.FindVisitor("v1");
    ASSERT_NE(visitor, nullptr);
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_SURFER);
    EXPECT_EQ(agent.GetCurVisitor(), nullptr) << "arriving is no choice of the operator's";
    // The whole list is compared, so an extra, missing or reordered callback fails the test.
    EXPECT_EQ(events.Take(), (Strings{"OnDownMessage(_)", "OnVisitorAdded(v1)", "OnVisitorStateChanged(v1)",
                                      "OnVisitorVisitingWeb(v1)"}));
    // From here on v1 is the current visitor, which is why the next state change is also expected
    // as OnCurVisitorStateChanged.
    agent.SetCurVisitor(visitor);
    // Drops the callbacks of the selection itself, which would otherwise head the list checked
    // after Waiting. The variable is assigned again before it is read.
    Strings fired = events.Take();

    Deliver(Waiting(u"v1"));
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_WAITFOR);
    EXPECT_EQ(events.Take(), (Strings{"OnDownMessage(_)", "OnVisitorStateChanged(v1)", "OnCurVisitorStateChanged()",
                                      "OnVisitorWaitForChatting(v1)"}));
    // A repeated request changes no state, so only the general message callback may fire, with no
    // second announcement of the visitor.
    Deliver(Waiting(u"v1"));
    EXPECT_EQ(events.Take(), Strings{"OnDownMessage(_)"}) << "waiting already";

    // The last argument is the visitor's opening question. It becomes the second line of the new
    // chat, after the line that says the chat began.
    Deliver(Chat(u"v1", u"me", u"c1", u"<b>price</b>"));
    ASSERT_NE(visitor->currentChat, nullptr);
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_CHATWITHME);
    // Zero means the question is now waiting for an answer; the auto-welcome test shows -1 when
    // nothing is unanswered.
    EXPECT_EQ(visitor->unansweredSeconds, 0);
    const auto& lines = visitor->currentChat->GetItems();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Contains(lines[0].html, u"与访客Ann的对话开始于"));
    EXPECT_TRUE(Contains(lines[1].html, u"&lt;b&gt;price&lt;/b&gt;")) << "the question is text";
    // The chat is reachable from both sides, the visitor's currentChat and the operator's list,
    // and its end has to clear both.
    EXPECT_EQ(agent.GetMyOperator()->currentChats.size(), 1u);

    Deliver(Says(u"v1", u"hello<script>alert(1)</script>"));
    // The line counts as unread although v1 is the current visitor. The total is 1, not 2, because
    // the opening question did not count.
    EXPECT_EQ(visitor->unreadCount, 1);
    EXPECT_TRUE(HtmlSafety::IsSafe(Platform::Utf16ToUtf8(LastLine(*visitor))));
    fired = events.Take();
    EXPECT_EQ(fired.back(), "OnVisitorSendMsgToMe(v1,_,0)");

    // A logout with 2 ends the chat but leaves the visitor on the site; one with 0 makes the
    // visitor leave the site.
    Deliver(Leaves("v1", 2));
    // The chat is moved, not dropped: it goes from currentChat to finishedChats, where its closing
    // line can still be read.
    EXPECT_EQ(visitor->currentChat, nullptr);
    EXPECT_EQ(visitor->finishedChats.size(), 1u);
    EXPECT_TRUE(agent.GetMyOperator()->currentChats.empty());
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_SURFER) << "still on the site";
    EXPECT_TRUE(Contains(visitor->finishedChats[0]->GetItems().back().html, u"与访客[Ann]的对话结束于"));
    EXPECT_EQ(agent.GetWaitForEvalueList()->Count(), 1);
    fired = events.Take();
    EXPECT_EQ(fired.back(), "OnWaitForEvalueAdded(_,1,false)");

    // A second end of the same chat adds no second evaluation.
    Deliver(Chat(u"v1", u"me", u"c1"));
    Deliver(Leaves("v1", 2));
    EXPECT_EQ(agent.GetWaitForEvalueList()->Count(), 1);
}

// The chat belongs to op2, the operator the fixture holds as olga, so it is tracked in her lists
// and not in mine.
TEST_F(DispatchTest, AChatOfAnotherOperatorEndsQuietlyAndLeavesThatOperatorsChats)
{
    Deliver(Chat(u"v1", u"op2", u"c1"));
    Visitor* visitor = agent.FindVisitor("v1");
    ASSERT_NE(visitor, nullptr);
    EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_CHATWITHOTHERS);
    ASSERT_EQ(olga->currentChats.size(), 1u);
    // Taken before the chat ends, because visitor->currentChat need not point to it afterwards.
    // Reading it later relies on the chat object outliving its end; it is then one of olga's
    // finished chats.
    const Quorlex::ChattingActivity* chat = visitor->currentChat;
    events.Take();

    // No logout is needed to end a chat: a visitor who asks for a new one has left the old one, so
    // the request closes it.
    Deliver(Waiting(u"v1"));
    EXPECT_TRUE(chat->ended);
    EXPECT_EQ(chat->endTime, kTime);
    EXPECT_TRUE(chat->GetItems().empty()) << "no end line for another operator's chat";
    EXPECT_TRUE(olga->currentChats.empty());
    EXPECT_EQ(olga->finishedChats.size(), 1u);
    // Only the start of the callback is compared, so a balloon removal is caught whatever its
    // arguments are.
    for (const std::string& e : events.Take())
        EXPECT_FALSE(e.starts_with("OnDelBalloonMsg")) << e;
}

// With no operator to attach it to, the chat cannot start. What is left to observe is the loss of
// the trusted mark, and that no visitor is created.
TEST_F(DispatchTest, AChatWithAnUnknownOperatorOnlyClearsAReturnedTrustedVisitor)
{
    Deliver(Surfing(u"v1"));
    Visitor* visitor = agent.FindVisitor("v1");
    // The visitor has to be known and offline first, so that the chat message counts as a return.
    agent.SetVisitorState(visitor, Quorlex::VISITOR_STATE_OFFLINE);
    visitor->trusted = 1;
    visitor->trustedName = u"Known";
    events.Take();
    Deliver(Chat(u"v1", u"ghost", u"c1"));
    EXPECT_EQ(visitor->trusted, 0);
    EXPECT_TRUE(visitor->trustedName.empty());
    EXPECT_EQ(visitor->currentChat, nullptr);
    EXPECT_EQ(events.Take(), (Strings{"OnDownMessage(_)", "OnTrustfulVisitorCleared(v1)"}));
    // The same message for an unknown visitor must not add one as a side effect.
    Deliver(Chat(u"v2", u"ghost", u"c2"));
    EXPECT_EQ(agent.FindVisitor("v2"), nullptr);
}

TEST_F(DispatchTest, TheAutoWelcomeIsSentAndLeavesNothingUnanswered)
{
    // A reference into the shared configuration, so the changes below take effect for the agent at
    // once and outlast this test unless undone.
    Quorlex::AutoResponseConfigurator& autoResponse = Quorlex::AppConfig::GetAutoResponseConfigurator();
    autoResponse.autoWelcome = true;
    autoResponse.welcome = "Welcome & <hello>";
    Deliver(Chat(u"v1", u"me", u"c1"));
    Visitor* visitor = agent.FindVisitor("v1");
    EXPECT_EQ(visitor->unansweredSeconds, -1);
    // The welcome needs a one-time ID before it can leave, so two commands exist: the message and
    // the request for the ID. Adding the queued and the sent ones gives 2 wherever each of them is
    // at this moment.
    EXPECT_EQ(agent.QueuedCommandCount() + sent.size(), 2u) << "the welcome and the ID it waits for";
    // The operator's own text is escaped for the chat view just like a visitor's: <hello> has to
    // appear as &lt;hello&gt;.
    EXPECT_TRUE(Contains(LastLine(*visitor), u"&lt;hello&gt;"));
    EXPECT_FALSE(Contains(LastLine(*visitor), u"<hello>"));
    // Later tests would otherwise get a welcome in every chat. A failed EXPECT does not leave the
    // function, so this is reached even then.
    autoResponse.autoWelcome = false;
}

TEST_F(DispatchTest, AVisitorWhoLeavesWithoutEverChattingIsRemoved)
{
    // With offline visitors hidden there is no reason to keep one who never chatted, which is the
    // case under test.
    Quorlex::AppConfig::GetFilterConfig().SetViewOffline(false);
    Deliver(Surfing(u"v1"));
    Deliver(Surfing(u"v2"));
    // Makes v1 current so that its removal also has to clear the current visitor; a pointer left
    // behind would refer to a removed visitor.
    agent.SetCurVisitor(agent.FindVisitor("v1"));
    ASSERT_EQ(agent.GetCurVisitor(), agent.FindVisitor("v1"));
    events.Take();
    Deliver(Leaves("v1", 0));
    EXPECT_EQ(agent.FindVisitor("v1"), nullptr);
    // v2 is still there, yet is not chosen in v1's place.
    EXPECT_EQ(agent.GetCurVisitor(), nullptr);
    const Strings fired = events.Take();
    EXPECT_EQ(fired.back(), "OnVisitorRemoved(v1)");

    // A waiting visitor whose chat request ends closes its balloon, named "7" whatever its ID.
    Deliver(Waiting(u"v2"));
    events.Take();
    Deliver(Leaves("v2", 2));
    const Strings ended = events.Take();
    // Searched for anywhere in the list, because the end of the request fires other callbacks too
    // and their order is not the point here.
    EXPECT_NE(std::find(ended.begin(), ended.end(), "OnDelBalloonMsg(_,7)"), ended.end());
}

// The server brings visitors; only the operator chooses one. Nobody is current before, and nobody after,
// however the visitor comes.
TEST_F(DispatchTest, AVisitorWhoArrivesIsNotMadeCurrent)
{
    struct Case
    {
        const char* what;
        std::function<void(const char16_t*)> arrives;
    };
    const Case cases[] = {
        {"browses", [&](const char16_t* id) { Deliver(Surfing(id)); }},
        {"asks for a chat", [&](const char16_t* id) { Deliver(Waiting(id)); }},
        {"the server starts a chat with me", [&](const char16_t* id) { Deliver(Chat(id, u"me", u"m")); }},
        {"a colleague's chat", [&](const char16_t* id) { Deliver(Chat(id, u"op2", u"m")); }},
    };
    // Paired by index with the four cases, so both arrays must have the same length. A fresh ID
    // for each case makes every arrival a first one, even though the earlier visitors stay in the
    // agent.
    const char16_t* ids[] = {u"a", u"b", u"c", u"d"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        cases[i].arrives(ids[i]);
        ASSERT_NE(agent.FindVisitor(Platform::Utf16ToUtf8(ids[i])), nullptr);
        EXPECT_EQ(agent.GetCurVisitor(), nullptr);
        // Taken in every round, so a callback of one case cannot be counted against the next.
        const Strings fired = events.Take();
        EXPECT_EQ(std::find(fired.begin(), fired.end(), "OnCurVisitorChanged()"), fired.end());
    }
}

// Text typed for a chat that ends keeps its visitor current, hidden by the filter or not, however the
// visitor goes; the next visitor to arrive does not take its place. Without such text nobody is current.
TEST_F(DispatchTest, AVisitorWithTextTypedForItsEndedChatStaysCurrentWhateverTheFilter)
{
    struct Case
    {
        const char16_t* id;
        std::vector<std::int32_t> leaves; // the ptp of each logout, in order
        bool viewOffline;
        const char16_t* typed;
        bool staysCurrent;
    };
    // Row a leaves the site at once, b ends the chat first and leaves after it, and c only ends
    // the chat. Row d is a with offline visitors shown. Rows e and f repeat a and b without typed
    // text, and there nobody may stay current.
    const Case cases[] = {
        {u"a", {0}, false, u"typed", true},   {u"b", {2, 0}, false, u"typed", true},
        {u"c", {2}, false, u"typed", true},   {u"d", {0}, true, u"typed", true},
        {u"e", {0}, false, u"", false},       {u"f", {2, 0}, false, u"", false},
    };
    for (const Case& c : cases) {
        const std::string id = Platform::Utf16ToUtf8(c.id);
        SCOPED_TRACE(id);
        Quorlex::AppConfig::GetFilterConfig().SetViewOffline(c.viewOffline);
        // Rows a to d end with their visitor still current, so the choice is cleared before the
        // next row begins.
        agent.SetCurVisitor(nullptr);
        Deliver(Surfing(c.id));
        Deliver(Chat(c.id, u"me", u"m"));
        Visitor* visitor = agent.FindVisitor(id);
        agent.SetCurVisitor(visitor);
        // Stands in for the operator's typing. It has to be set before the logouts, since they
        // decide by it whether the visitor stays current.
        visitor->pendingInput = c.typed;
        for (const std::int32_t ptp : c.leaves)
            Deliver(Leaves(id.c_str(), ptp));
        Deliver(Surfing(u"next"));
        // The pointer is compared but not followed, because the visitor may already be gone in the
        // rows without text.
        EXPECT_EQ(agent.GetCurVisitor(), c.staysCurrent ? visitor : nullptr);
    }
    // The last row leaves the shared filter at false, so it is set back for the tests that run
    // after this one.
    Quorlex::AppConfig::GetFilterConfig().SetViewOffline(true);
}

TEST_F(DispatchTest, AMessageForSomeoneUnknownChangesNothing)
{
    Deliver(Says(u"nobody", u"hi"));
    Deliver(Leaves("nobody", 0));
    Deliver(Leaves("ghost", 4));
    auto monitored = Make<Quorlex::MonitorMsg>();
    // The sender is unknown but the receiver op2 is known: one known end is not enough to start
    // monitoring her.
    monitored->fid = u"nobody";
    monitored->ftp = 2;
    monitored->tid = u"op2";
    monitored->ttp = 4;
    Deliver(std::move(monitored));
    EXPECT_TRUE(agent.GetVisitors().empty());
    EXPECT_FALSE(olga->monitoredByMe);
    // The count constructor gives four equal entries, one for each message delivered: one line,
    // two logouts and one monitored line. Nothing beyond the general callback may fire.
    EXPECT_EQ(events.Take(), (Strings(4, "OnDownMessage(_)")));
}

// Nothing of a message's handling may cross the event loop.
TEST_F(DispatchTest, AFailingHandlerIsLoggedAndTheMessageStillGoes)
{
    // A message whose class does not match its type number.
    auto wrong = Make<Quorlex::SurferInfo>();
    // Overwrites the number Make gave the message, so code that picks its handler by type gets an
    // object of another class.
    wrong->type = Quorlex::LM_D_TYPE_CHATERINFO;
    EXPECT_NO_THROW(Deliver(std::move(wrong)));
    Deliver(Surfing(u"v1"));
    EXPECT_NE(agent.FindVisitor("v1"), nullptr) << "dispatch goes on";
}

TEST_F(DispatchTest, MonitoredLinesStartMonitoringOnceAndOperatorLinesReachTheTranscript)
{
    // Needed only at the end, as the receiver of the line between two operators.
    Quorlex::Operator* tom = AddOperator("op3", u"Tom");
    // Both chats exist before the first monitored line, so that the start of monitoring has two of
    // them to cover.
    Deliver(Chat(u"v1", u"op2", u"c1"));
    Deliver(Chat(u"v2", u"op2", u"c2"));
    events.Take();
    // The same line comes twice: the first starts the monitoring, the second must find it running.
    // The count of 1 below would be 2 otherwise.
    for (int line = 0; line < 2; ++line) {
        auto m = Make<Quorlex::MonitorMsg>();
        m->fid = u"op2";
        m->ftp = 4;
        m->tid = u"v1";
        m->ttp = 2;
        m->content = u"how can I help?";
        Deliver(std::move(m));
    }
    EXPECT_TRUE(olga->monitoredByMe);
    // The lines named v1 only, but monitoring applies to the operator, so her chat with v2 changes
    // state and gets the opening line as well.
    for (const char* id : {"v1", "v2"}) {
        const Visitor* visitor = agent.FindVisitor(id);
        EXPECT_EQ(visitor->state, Quorlex::VISITOR_STATE_MONITORED) << id;
        EXPECT_TRUE(Contains(visitor->currentChat->GetItems().front().html, u"对客服Olga的监控开始于")) << id;
    }
    const Strings fired = events.Take();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "OnMonitoringOperator(op2)"), 1);

    auto between = Make<Quorlex::MonitorMsg>();
    between->fid = u"op2";
    between->ftp = 4;
    between->tid = u"op3";
    between->ttp = 5;
    between->content = u"lunch?";
    Deliver(std::move(between));
    ASSERT_FALSE(agent.GetOperatorTranscript()->GetItems().empty());
    // A line between operators has no visitor's chat to go to and lands in the shared transcript.
    // Comparing with tom shows that the ID op3 was resolved to the operator object itself.
    EXPECT_EQ(agent.GetOperatorTranscript()->GetItems().back().to, tom);
}

TEST_F(DispatchTest, OperatorsArriveWithTheirDataAndALoginReceiptSetsMyIdAndRights)
{
    // op9 is not known yet, so one status message has to create the operator and then apply the
    // name and status; the callbacks are expected in that order.
    auto status = Make<Quorlex::OperatorStatusInfo>();
    status->oid = u"op9";
    status->ona = u"Nina";
    status->otp = 5;
    status->sta = Quorlex::OPERATOR_STATUS_BUSY;
    Deliver(std::move(status));
    const Quorlex::Operator* nina = agent.FindOperator("op9");
    ASSERT_NE(nina, nullptr);
    EXPECT_EQ(nina->name, u"Nina");
    EXPECT_EQ(nina->status, Quorlex::OPERATOR_STATUS_BUSY);
    EXPECT_EQ(events.Take(), (Strings{"OnDownMessage(_)", "OnOperatorAdded(op9)", "OnOperatorStatusChanged(op9)"}));

    auto receipt = Make<Quorlex::LoginReceipt>();
    receipt->oid = "me";
    receipt->ptp = 4;
    // The receipt can carry the first one-time ID, which the agent then holds for its next message
    // without having to request one.
    receipt->rm = "77";
    receipt->rights[0] = true;
    receipt->sta = Quorlex::OPERATOR_STATUS_ONLINE;
    Deliver(std::move(receipt));
    EXPECT_EQ(agent.GetOneTimeID(), "77");
    EXPECT_TRUE(agent.GetMyOperator()->rights[0]);
    EXPECT_EQ(agent.GetMyOperator()->status, Quorlex::OPERATOR_STATUS_ONLINE);
}

// A re-login or a login receipt may give me a new server ID: I am then found under it, the next status
// of that ID is mine rather than a second me, and the old ID names nobody.
TEST_F(DispatchTest, MyNewServerIdMovesMyEntryInTheOperatorMap)
{
    struct Case
    {
        const char* name;
        std::function<void()> renumber;
    };
    const Case cases[] = {
        {"re-login", [this] { agent.SetMyOperatorServerID("me2"); }},
        {"login receipt",
         [this] {
             auto receipt = Make<Quorlex::LoginReceipt>();
             receipt->oid = "me2";
             receipt->sta = Quorlex::OPERATOR_STATUS_ONLINE;
             Deliver(std::move(receipt));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left my ID at me2, so it is put back; otherwise the second case would
        // change nothing.
        agent.SetMyOperatorServerID("me");
        Quorlex::Operator* me = agent.GetMyOperator();
        ASSERT_EQ(agent.FindOperator("me"), me);
        const std::size_t operators = agent.GetOperators().size();

        c.renumber();
        // The same object has to be found under the new ID. A new object would leave pointers held
        // elsewhere, such as me here, out of date.
        EXPECT_EQ(agent.FindOperator("me2"), me);
        EXPECT_EQ(agent.FindOperator("me"), nullptr);

        auto status = Make<Quorlex::OperatorStatusInfo>();
        // A status for an unknown ID adds an operator, as the test with op9 shows. If the map
        // still had only the old ID, this would create a second me and raise the count taken
        // above.
        status->oid = u"me2";
        status->ona = u"Me Two";
        Deliver(std::move(status));
        EXPECT_EQ(agent.GetOperators().size(), operators) << "no second me";
        // Shows that the status reached my own entry and was not merely ignored.
        EXPECT_EQ(me->name, u"Me Two");
        events.Take();
    }
}

// A server time that the display zone cannot show (past the year 9999, before the year 1) neither stops a
// handler half-way nor loses a line: everything of the message is applied, its lines with their arrival time.
TEST_F(DispatchTest, AMessageWithATimeThatCannotBeShownIsAppliedWholeAtItsArrivalTime)
{
    // Read as milliseconds, 300000000000000 is about 9,500 years after 1970, near the year 11476,
    // and -70000000000000 is about 2,200 years before 1970. With the two extremes, even adding a
    // zone offset could overflow.
    const struct
    {
        const char* name;
        std::int64_t time;
    } times[] = {
        {"past the year 9999", 300000000000000},
        {"before the year 1", -70000000000000},
        {"the largest", std::numeric_limits<std::int64_t>::max()},
        {"the smallest", std::numeric_limits<std::int64_t>::min()},
    };
    int round = 0;
    for (const auto& t : times) {
        SCOPED_TRACE(t.name);
        // Gives t1 to t4, a new visitor for each time, so no chat or line of an earlier round is
        // found by mistake.
        const std::u16string id = u"t" + Platform::Utf8ToUtf16(std::to_string(++round));
        Deliver(Surfing(id.c_str()));
        Deliver(Chat(id.c_str(), u"me", (id + u"-first").c_str()));
        Visitor* visitor = agent.FindVisitor(Platform::Utf16ToUtf8(id));
        ASSERT_NE(visitor, nullptr);
        // Read before the messages are delivered and compared exactly afterwards, so the checks
        // rely on the clock giving the same value while they are handled.
        const std::int64_t arrival = Quorlex::UnixDateTimeHelper::NowUnixTime();

        // Her next chat with me begins: the first ends, the second stands under its ID, both say so.
        auto next = Chat(id.c_str(), u"me", (id + u"-second").c_str());
        // Only this message has the odd time; the first chat began at an ordinary one. One message
        // thus has to write both the end line of the old chat and the start line of the new one.
        next->time = t.time;
        Deliver(std::move(next));
        // A handler that threw while writing the old chat's end line would leave that chat closed
        // and the new one missing. The ID on the visitor and on the chat shows that it ran to its
        // end.
        EXPECT_EQ(visitor->chatID, id + u"-second");
        ASSERT_NE(visitor->currentChat, nullptr);
        EXPECT_EQ(visitor->currentChat->chatID, id + u"-second");
        ASSERT_EQ(visitor->finishedChats.size(), 1u);
        EXPECT_TRUE(Contains(visitor->finishedChats[0]->GetItems().back().html, u"的对话结束于"));
        ASSERT_FALSE(visitor->currentChat->GetItems().empty());
        EXPECT_TRUE(Contains(visitor->currentChat->GetItems().front().html, u"的对话开始于"));
        EXPECT_EQ(visitor->currentChat->GetItems().front().time, arrival);

        // Her line is shown, at its arrival.
        auto line = Says(id.c_str(), u"still here");
        line->time = t.time;
        Deliver(std::move(line));
        const auto& items = visitor->currentChat->GetItems();
        ASSERT_FALSE(items.empty());
        EXPECT_TRUE(Contains(items.back().html, u"still here"));
        EXPECT_EQ(items.back().time, arrival);
        // The arrival time must also have been formatted for display, not just stored with the
        // text left blank.
        EXPECT_FALSE(items.back().timeText.empty());
    }
}

} // namespace
