/*
 * Exercises an agent that holds session texts, visitors, operators and event slots, through its
 * public calls. Most tests on visitors and operators share a fixture whose recorder turns fired
 * events into strings, so whole sequences are compared in order. The usual path is to build the
 * model, call Take() to drop the setup's events, make one call and compare the next Take(). A
 * living agent is also what a global pointer and the session functions in Net reach, so several
 * tests confine it to a block and look again after it is gone. Two tests run a second thread to
 * catch half-written values.
 */
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/hotkeyconfig2.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "business/waitforevaluelist.h"
#include "comm/http/sessionsource.h"
#include "platform/fakehotkey.h"
#include "agenteventrecorder.h"

using Kelmaride::Quorlex::BusinessAgent;
namespace Net = Kelmaride::Net;
namespace Platform = Kelmaride::Platform;

TEST(BusinessAgentTest, SessionTextsStartEmptyAndKeepWhatIsSet)
{
    struct Case
    {
        const char* name;
        // std::function wraps the member pointers, with the agent as the first argument. The const
        // reference here means that a getter listed in the table has to be a const member.
        std::function<std::string(const BusinessAgent&)> get;
        std::function<void(BusinessAgent&, const std::string&)> set;
    };
    const Case cases[] = {
        {"session ID", &BusinessAgent::GetSessionID, &BusinessAgent::SetSessionID},
        {"company ID", &BusinessAgent::GetCompanyID, &BusinessAgent::SetCompanyID},
        {"my server ID", &BusinessAgent::GetMyOperatorServerID, &BusinessAgent::SetMyOperatorServerID},
        {"my login ID", &BusinessAgent::GetMyOperatorLoginID, &BusinessAgent::SetMyOperatorLoginID},
        {"one-time ID", &BusinessAgent::GetOneTimeID, &BusinessAgent::SetOneTimeID},
        {"file upload URL", &BusinessAgent::GetFileUploadUrl, &BusinessAgent::SetFileUploadUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new agent for each row, so the check for an empty start can't see a text left by the
        // row before.
        BusinessAgent agent;
        EXPECT_EQ(c.get(agent), "");
        c.set(agent, c.name);
        EXPECT_EQ(c.get(agent), c.name);
        // The worker threads empty the held one-time ID this way.
        c.set(agent, "");
        EXPECT_EQ(c.get(agent), "");
    }
}

TEST(BusinessAgentTest, PollPeriodStartsAtOneSecond)
{
    BusinessAgent agent;
    // 1.0 and 2.5 are exact in binary floating point, so comparing with EXPECT_EQ needs no
    // tolerance.
    EXPECT_EQ(agent.GetPollPeriod(), 1.0f);
    agent.SetPollPeriod(2.5f);
    EXPECT_EQ(agent.GetPollPeriod(), 2.5f);
}

TEST(BusinessAgentTest, RequestsFindTheSessionOfTheAgentWhileItExists)
{
    // Holds only if no agent from an earlier test is still alive, since these functions take no
    // agent argument and find the living one themselves.
    EXPECT_EQ(Net::CurrentSessionID(), "");
    {
        BusinessAgent agent;
        agent.SetSessionID("s1");
        EXPECT_EQ(Net::CurrentSessionID(), "s1");
        // The link works both ways: a store through Net lands in the agent, and both readers then
        // return the new text.
        Net::StoreSessionID("s2");
        EXPECT_EQ(agent.GetSessionID(), "s2");
        EXPECT_EQ(Net::CurrentSessionID(), "s2");
    }
    EXPECT_EQ(Net::CurrentSessionID(), "");
    // With no agent alive the stored text is not kept, so the read after it still gives the empty
    // string.
    Net::StoreSessionID("s3");
    EXPECT_EQ(Net::CurrentSessionID(), "");
}

// Run under TSan: a login replaces the session ID while a request thread reads it.
TEST(BusinessAgentTest, AReaderSeesOnlyWholeSessionIds)
{
    constexpr int kReads = 2000;
    // The two texts differ in length (64 and 80) as well as in letters, so a mix of old and new
    // content, or old content with the new length, equals neither. Both are also longer than the
    // inline buffer of the common string implementations, which brings heap memory into the race.
    const std::string first(64, 'a');
    const std::string second(80, 'b');
    BusinessAgent agent;
    // Set before the writer starts: the first read may come before the writer's first store, and
    // an empty ID would count as a bad read.
    agent.SetSessionID(first);

    std::atomic<bool> done = false;
    std::thread writer([&] {
        // The writer has no count of its own and runs until the reader has finished its 2000
        // reads, so writes can overlap the reading from start to end. Pass 0 stores the second
        // text, pass 1 the first, and so on.
        for (int i = 0; !done; ++i)
            agent.SetSessionID(i % 2 ? first : second);
    });
    int badReads = 0;
    for (int i = 0; i < kReads; ++i) {
        const std::string read = Net::CurrentSessionID();
        // The comparison yields a bool that adds 0 or 1. Counting here and asserting once after
        // the join leaves no early exit that would skip the join.
        badReads += read != first && read != second;
    }
    // Must come before the join, or the writer would never leave its loop and join() would block
    // forever.
    done = true;
    writer.join();
    EXPECT_EQ(badReads, 0);
}

namespace {

namespace Quorlex = Kelmaride::Quorlex;
using Quorlex::ChattingActivity;
using Quorlex::Operator;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

// An agent with a few visitors and operators, and a recorder on every event slot.
class AgentModelTest : public ::testing::Test
{
protected:
    // The agent takes ownership and the returned pointer is only borrowed. EXPECT is used because
    // the ASSERT macros return without a value and can't stand in a function that returns one.
    Visitor* AddVisitor(const std::string& id)
    {
        Visitor* visitor = agent.AddVisitor(std::make_unique<Visitor>(id));
        EXPECT_NE(visitor, nullptr);
        return visitor;
    }

    // The ID is given in UTF-16 as the operator stores it, while FindOperator takes a narrow
    // string: an operator added as u"o1" is found with "o1".
    Operator* AddOperator(const std::u16string& serverId)
    {
        Operator* op = agent.AddOperator(std::make_unique<Operator>(serverId));
        EXPECT_NE(op, nullptr);
        return op;
    }

    // Logs me in as the login dialog does and enters me into the operator map.
    Operator* LogInMe(std::int32_t type, bool chatRight)
    {
        // The server ID comes before EnterMyOperator because it becomes the key in the operator
        // map.
        agent.SetMyOperatorServerID("me");
        agent.SetMyOperatorLoginID("demo");
        Operator* me = agent.GetMyOperator();
        me->type = type;
        // The first right is the chat right. Without it, SetOperatorStatus turns each status asked
        // for a normal operator who is me into away, except off line.
        me->rights[0] = chatRight;
        EXPECT_TRUE(agent.EnterMyOperator());
        return me;
    }

    // A chat of the visitor's that the test owns.
    void GiveChat(Visitor* visitor)
    {
        // Held by unique_ptr, so the address given to the visitor stays valid when the vector
        // grows.
        chats.push_back(std::make_unique<ChattingActivity>(0, visitor, agent.GetMyOperator(), false));
        visitor->currentChat = chats.back().get();
    }

    // Members are destroyed in reverse order: the recorder first, then the agent with its
    // visitors, and the chats last. The visitors' currentChat pointers therefore stay valid for as
    // long as the agent lives. The recorder also has to follow the agent because it is built from
    // it.
    std::vector<std::unique_ptr<ChattingActivity>> chats;
    BusinessAgent agent;
    AgentEventRecorder recorder{agent};
};

// The events of selecting a visitor that is not vetoed.
Strings SelectionEvents(const std::string& from, const std::string& to, bool hasChat)
{
    // The names are visitor IDs, or "null" for no visitor. A selection without a chat gives seven
    // events and one with a chat gives eight. The order matters, since the tests compare whole
    // vectors.
    Strings events{"OnCurVisitorChanging(" + from + "," + to + ",true)",
                   "OnCurVisitorChanged()",
                   "OnVisitorStateChanged(" + to + ")",
                   "OnCurVisitorStateChanged()",
                   "OnCurChattingListChanged()",
                   "OnCurTracingListChanged()"};
    // The typing event belongs between the tracing list and the personal information, which is why
    // the last event is appended after this check.
    if (hasChat)
        events.push_back("OnCurInstantTypingChanged()");
    events.push_back("OnPersonInformation()");
    return events;
}

} // namespace

TEST(BusinessAgentTest, PollPeriodKeepsThePreviousOneForNoPositiveFiniteNumber)
{
    struct Case
    {
        const char* name;
        float given;
        float expected;
    };
    // Differs from the starting period of 1.0, so a rejected value that reset the period to its
    // default would fail the test too.
    constexpr float kPrevious = 2.5f;
    const Case cases[] = {
        {"positive", 0.25f, 0.25f},
        {"zero", 0.0f, kPrevious},
        {"negative", -1.0f, kPrevious},
        {"infinite", std::numeric_limits<float>::infinity(), kPrevious},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), kPrevious},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusinessAgent agent;
        agent.SetPollPeriod(kPrevious);
        agent.SetPollPeriod(c.given);
        EXPECT_EQ(agent.GetPollPeriod(), c.expected);
        // The reciprocal must stay usable: a stored zero would make it infinite, while 0.25 gives
        // 4. An infinite period would pass here with a reciprocal of 0, so it is the comparison
        // above that catches it.
        EXPECT_TRUE(std::isfinite(1.0f / agent.GetPollPeriod()));
    }
}

TEST(BusinessAgentTest, StartsEmptyWithTheGlobalPointerOnItUntilItGoes)
{
    {
        BusinessAgent agent;
        EXPECT_EQ(Quorlex::TheBusinessAgent, &agent);
        EXPECT_EQ(agent.GetCurVisitor(), nullptr);
        // ASSERT ends the test here on null, since the next line dereferences the pointer.
        ASSERT_NE(agent.GetMyOperator(), nullptr);
        EXPECT_EQ(agent.GetMyOperator()->serverID, u"");
        EXPECT_TRUE(agent.GetVisitors().empty());
        EXPECT_TRUE(agent.GetOperators().empty());
        ASSERT_NE(agent.GetWaitForEvalueList(), nullptr);
        EXPECT_EQ(agent.GetWaitForEvalueList()->Count(), 0);
        EXPECT_NE(agent.GetOperatorTranscript(), nullptr);
        EXPECT_EQ(agent.GetSRAgentController(), nullptr);
        EXPECT_EQ(agent.GetMaxWindowHotKey(), nullptr);
        EXPECT_EQ(agent.GetFAQTree(), nullptr);
        EXPECT_EQ(agent.GetCannedUrlTree(), nullptr);
        EXPECT_EQ(agent.GetFavor(), nullptr);
        EXPECT_EQ(agent.GetFUF(), nullptr);
        // The versions start as the text "-1" and not as an empty string. Reading a missing or
        // broken cache puts them back to the same text.
        EXPECT_EQ(agent.GetFaqVersion(), "-1");
        EXPECT_EQ(agent.GetCannedUrlVersion(), "-1");
        EXPECT_EQ(agent.GetDownloadUrl(), "");
    }
    EXPECT_EQ(Quorlex::TheBusinessAgent, nullptr);
}

// The controller's threads read the agent: it is made when every field exists and goes before any.
TEST(BusinessAgentTest, TheControllerIsMadeLastAndDeletedFirst)
{
    // Stands in for the real controller and notes what it can see of the agent at its own
    // construction and destruction. The notes go into a vector outside the agent, so they can
    // still be read once both are gone.
    struct FakeController : Quorlex::AgentControllerPort
    {
        explicit FakeController(BusinessAgent& agent, Strings& seen) : agent(agent), seen(seen)
        {
            // Runs while the agent's constructor is still at work, because the agent calls the
            // factory from there. The getters return null for a part that has not been made yet.
            seen.push_back(agent.GetWaitForEvalueList() && agent.GetMyOperator() && agent.GetOperatorTranscript()
                               ? "made on a whole agent"
                               : "made on a partial agent");
        }
        bool HandOver(std::unique_ptr<Quorlex::LMUpMessage>) override { return false; }
        ~FakeController() override
        {
            // The visitor and the hot key are added after construction, so finding them here shows
            // that the map and the hot key still exist when the controller goes.
            const bool whole = agent.FindVisitor("v1") && agent.GetMyOperator() && agent.GetWaitForEvalueList() &&
                               agent.GetMaxWindowHotKey();
            seen.push_back(whole ? "deleted before the fields" : "deleted after a field");
        }
        BusinessAgent& agent;
        Strings& seen;
    };
    // These locals are declared before the agent's block so that they outlive it: the controller's
    // destructor still writes to seen, and the hot key is released while hotKeys exists.
    Strings seen;
    Platform::RecordingHotKey hotKeys;
    FakeController* made = nullptr;
    {
        BusinessAgent agent([&](BusinessAgent& owner) {
            auto controller = std::make_unique<FakeController>(owner, seen);
            made = controller.get();
            return controller;
        });
        EXPECT_EQ(agent.GetSRAgentController(), made);
        agent.AddVisitor(std::make_unique<Visitor>("v1"));
        agent.InitMaxWindowHotKey(1);
    }
    // Comparing the whole vector also shows that the controller was made once and destroyed once.
    EXPECT_EQ(seen, (Strings{"made on a whole agent", "deleted before the fields"}));
}

TEST(BusinessAgentTest, MyOperatorsIdsReachBothMyOperatorAndTheWorkersCopy)
{
    BusinessAgent agent;
    agent.SetMyOperatorServerID("42");
    agent.SetMyOperatorLoginID("demo");
    // The accented letter takes two bytes in UTF-8 but one unit in UTF-16, so copying byte by byte
    // between the two forms would fail here, where the plain ASCII IDs would pass.
    agent.SetMyOperatorPassword("sécret");
    const Operator* me = agent.GetMyOperator();
    EXPECT_EQ(me->serverID, u"42");
    EXPECT_EQ(me->loginID, u"demo");
    EXPECT_EQ(me->password, u"sécret");
    EXPECT_EQ(agent.GetMyOperatorServerID(), "42");
    EXPECT_EQ(agent.GetMyOperatorLoginID(), "demo");
    EXPECT_EQ(agent.GetMyOperatorPassword(), "sécret");
}

TEST(BusinessAgentTest, MyOperatorIsEnteredOnceUnderItsServerId)
{
    BusinessAgent agent;
    Operator* me = agent.GetMyOperator();
    agent.SetMyOperatorServerID("42");
    // Setting the ID alone enters nothing; only EnterMyOperator puts me into the map.
    EXPECT_EQ(agent.FindOperator("42"), nullptr);
    EXPECT_TRUE(agent.EnterMyOperator());
    EXPECT_EQ(agent.FindOperator("42"), me);
    // Entering again succeeds without a second entry. The address of my operator is the same
    // before and after, so pointers taken before the entry stay good.
    EXPECT_TRUE(agent.EnterMyOperator());
    EXPECT_EQ(agent.GetOperators().size(), 1u);
    EXPECT_EQ(agent.GetMyOperator(), me);

    // Another operator already under my key keeps its place; mine stays with the agent.
    BusinessAgent second;
    Operator* other = second.AddOperator(std::make_unique<Operator>(u"42"));
    second.SetMyOperatorServerID("42");
    // False means that the key was taken. The entry is not overwritten, and my operator still
    // exists outside the map.
    EXPECT_FALSE(second.EnterMyOperator());
    EXPECT_EQ(second.FindOperator("42"), other);
    EXPECT_NE(second.GetMyOperator(), other);
}

TEST_F(AgentModelTest, FindVisitorLooksTheUntrimmedIdUpAndNeverABlankOne)
{
    Visitor* v1 = AddVisitor("v1");
    // A visitor really is stored under a single space, so the null expected for " " comes from the
    // refusal of blank IDs and not from a missing entry.
    AddVisitor(" ");
    const struct
    {
        const char* id;
        Visitor* expected;
    } cases[] = {{"v1", v1}, {"v1 ", nullptr}, {" v1", nullptr}, {"", nullptr}, {" ", nullptr}, {"v2", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(agent.FindVisitor(c.id), c.expected);
    }
}

TEST_F(AgentModelTest, FindOperatorTestsNothingButTheMap)
{
    // Unlike the visitor lookup, this one has no rule for blank IDs: the operator with the empty
    // key is found. Nothing is trimmed either, so "o1 " misses "o1".
    Operator* blank = AddOperator(u"");
    Operator* o1 = AddOperator(u"o1");
    EXPECT_EQ(agent.FindOperator(""), blank);
    EXPECT_EQ(agent.FindOperator("o1"), o1);
    EXPECT_EQ(agent.FindOperator("o1 "), nullptr);
}

TEST_F(AgentModelTest, FindVisitorByChatIdSearchesCurrentChatsThenHistoryInKeyOrder)
{
    Visitor* a = AddVisitor("a");
    Visitor* b = AddVisitor("b");
    Visitor* c = AddVisitor("c");
    // "-1" and "0" are given to real visitors, so the nulls expected for them show that these
    // values are refused as chat IDs even when a visitor carries them.
    a->chatID = u"-1";
    b->chatID = u"c7";
    b->chatHistory.resize(1);
    b->chatHistory[0].mid = u"shared";
    c->chatID = u"0";
    c->chatHistory.resize(2);
    // The match is in the second entry, so a search that looked only at the first one would miss
    // it.
    c->chatHistory[1].mid = u"h9";
    a->chatHistory.resize(1);
    // Both a and b have "shared" in their history. Visitor a must win because its key sorts first,
    // although b's history was filled in earlier.
    a->chatHistory[0].mid = u"shared";
    const struct
    {
        const char* chatId;
        Visitor* expected;
    } cases[] = {
        {"c7", b},      {"h9", c},       {"shared", a}, {"-1", nullptr},  {" -1 ", nullptr},
        {"0", nullptr}, {"  ", nullptr}, {"", nullptr}, {"c7 ", nullptr}, {"nowhere", nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.chatId);
        EXPECT_EQ(agent.FindVisitorByChatId(test.chatId), test.expected);
    }
}

TEST_F(AgentModelTest, SelectingAVisitorFiresItsEventsUnlessVetoed)
{
    Visitor* plain = AddVisitor("plain");
    Visitor* chatting = AddVisitor("chatting");
    GiveChat(chatting);
    struct Case
    {
        const char* name;
        Visitor* before;
        Visitor* selected;
        bool veto;
        Strings expected;
    };
    // Selecting the current visitor again still fires the full set. Selecting none stops after
    // OnCurVisitorChanged(), as there is no visitor whose state could be shown. A veto leaves just
    // the question itself.
    const Case cases[] = {
        {"a visitor", nullptr, plain, false, SelectionEvents("null", "plain", false)},
        {"one in a chat", plain, chatting, false, SelectionEvents("plain", "chatting", true)},
        {"the current one again", plain, plain, false, SelectionEvents("plain", "plain", false)},
        {"none", plain, nullptr, false, {"OnCurVisitorChanging(plain,null,true)", "OnCurVisitorChanged()"}},
        {"vetoed", plain, chatting, true, {"OnCurVisitorChanging(plain,chatting,true)"}},
        {"none, vetoed", plain, nullptr, true, {"OnCurVisitorChanging(plain,null,true)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting selection is made with the veto off, and its events are dropped before the
        // call under test.
        agent.SetCurVisitor(c.before);
        recorder.Take();
        recorder.veto = c.veto;
        agent.SetCurVisitor(c.selected);
        // Reset at once, or the next row's starting selection would be vetoed as well.
        recorder.veto = false;
        EXPECT_EQ(recorder.Take(), c.expected);
        EXPECT_EQ(agent.GetCurVisitor(), c.veto ? c.before : c.selected);
    }
}

TEST_F(AgentModelTest, ASelectionInsideOnCurVisitorChangedEndsTheFirstSelection)
{
    Visitor* first = AddVisitor("first");
    Visitor* second = AddVisitor("second");
    // This replaces the recorder's handler in the slot, so the lambda has to log the event itself.
    // It does so before selecting again, which keeps the outer event ahead of the nested ones.
    agent.OnCurVisitorChanged = [&] {
        recorder.fired.push_back("OnCurVisitorChanged()");
        // The nested selection calls this handler again. By then the current visitor is the second
        // one, so the condition fails and the recursion ends.
        if (agent.GetCurVisitor() == first)
            agent.SetCurVisitor(second);
    };
    agent.SetCurVisitor(first);
    // The outer selection contributes only these two events and the nested one its full seven,
    // nine in all. If the outer call went on after the handler returned, further events would
    // follow at the end.
    Strings expected{"OnCurVisitorChanging(null,first,true)", "OnCurVisitorChanged()"};
    for (const std::string& event : SelectionEvents("first", "second", false))
        expected.push_back(event);
    EXPECT_EQ(recorder.Take(), expected);
    EXPECT_EQ(agent.GetCurVisitor(), second);
}

TEST(BusinessAgentTest, AVisitorStateChangeFiresMoreForTheCurrentVisitor)
{
    struct Case
    {
        const char* name;
        bool current;
        bool hasChat;
        Strings expected;
    };
    // The visitor in the first row has a chat too, yet none of the current visitor's events are
    // expected: being current decides, and the chat only adds three more.
    const Case cases[] = {
        {"not current", false, true, {"OnVisitorStateChanged(v)", "OnDelBalloonMsg(_,7)"}},
        {"current", true, false, {"OnVisitorStateChanged(v)", "OnDelBalloonMsg(_,7)", "OnCurVisitorStateChanged()"}},
        {"current in a chat",
         true,
         true,
         {"OnVisitorStateChanged(v)", "OnDelBalloonMsg(_,7)", "OnCurVisitorStateChanged()",
          "OnCurInstantTypingChanged()", "OnCurChattingListChanged()", "OnCurTracingListChanged()"}},
    };
    // A visitor that stops waiting also takes its notice off the waiting summary.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusinessAgent fresh;
        AgentEventRecorder events(fresh);
        Visitor* v = fresh.AddVisitor(std::make_unique<Visitor>("v"));
        ChattingActivity chat(0, v, fresh.GetMyOperator(), false);
        if (c.hasChat)
            v->currentChat = &chat;
        if (c.current)
            fresh.SetCurVisitor(v);
        // Written straight to the field, so it fires nothing and leaves a known state for
        // previousState to pick up.
        v->state = Quorlex::VISITOR_STATE_WAITFOR;
        events.Take();
        fresh.SetVisitorState(v, Quorlex::VISITOR_STATE_CHATWITHME);
        EXPECT_EQ(events.Take(), c.expected);
        EXPECT_EQ(v->previousState, Quorlex::VISITOR_STATE_WAITFOR);
        EXPECT_EQ(v->state, Quorlex::VISITOR_STATE_CHATWITHME);
    }
}

TEST_F(AgentModelTest, TheSameStateStillBecomesThePreviousOneAndFires)
{
    Visitor* v = AddVisitor("v");
    // After these two calls the previous state is surfer. The third call must therefore really
    // copy the waiting state into previousState for the check to pass.
    agent.SetVisitorState(v, Quorlex::VISITOR_STATE_SURFER);
    agent.SetVisitorState(v, Quorlex::VISITOR_STATE_WAITFOR);
    recorder.Take();
    agent.SetVisitorState(v, Quorlex::VISITOR_STATE_WAITFOR);
    EXPECT_EQ(v->previousState, Quorlex::VISITOR_STATE_WAITFOR);
    // No OnDelBalloonMsg here, because the visitor is still waiting after the call.
    EXPECT_EQ(recorder.Take(), (Strings{"OnVisitorStateChanged(v)"}));
}

TEST(BusinessAgentTest, StatusChangesSetTheStatusAndFireTheirEvents)
{
    using namespace Quorlex;
    enum Who
    {
        kMe,
        kOther,
        // The operator o2 with its own server ID but the login ID "demo", which is also mine.
        kOtherWithMyLogin,
    };
    struct Case
    {
        const char* name;
        Who who;
        std::int32_t type;
        bool chatRight;
        std::int32_t asked;
        std::int32_t expected;
        Strings events;
        // The status before the call. Rows that leave it out start hidden; just the row about
        // going off line twice sets it, to show that an operator who is already off line raises no
        // second OnOperatorOffline.
        std::int32_t before = OPERATOR_STATUS_HIDDEN;
    };
    const Strings mine{"OnOperatorStatusChanged(me)", "OnMyStatusChanged()"};
    // For me, without the chat right and not an administrator, on line, busy and hidden all become
    // away, while off line is kept. Other operators get what was asked, and OnOperatorOnline or
    // OnOperatorOffline comes after the general event.
    const Case cases[] = {
        {"me without the chat right", kMe, OPERATOR_TYPE_NORMAL, false, OPERATOR_STATUS_ONLINE, OPERATOR_STATUS_AWAY,
         mine},
        {"me busy without the right", kMe, OPERATOR_TYPE_NORMAL, false, OPERATOR_STATUS_BUSY, OPERATOR_STATUS_AWAY,
         mine},
        {"me hidden without the right", kMe, OPERATOR_TYPE_NORMAL, false, OPERATOR_STATUS_HIDDEN, OPERATOR_STATUS_AWAY,
         mine},
        {"me off line without the right", kMe, OPERATOR_TYPE_NORMAL, false, OPERATOR_STATUS_OFFLINE,
         OPERATOR_STATUS_OFFLINE, mine},
        {"me with the right", kMe, OPERATOR_TYPE_NORMAL, true, OPERATOR_STATUS_ONLINE, OPERATOR_STATUS_ONLINE, mine},
        {"me as administrator", kMe, OPERATOR_TYPE_ADMIN, false, OPERATOR_STATUS_ONLINE, OPERATOR_STATUS_ONLINE, mine},
        {"another on line",
         kOther,
         OPERATOR_TYPE_NORMAL,
         false,
         OPERATOR_STATUS_ONLINE,
         OPERATOR_STATUS_ONLINE,
         {"OnOperatorStatusChanged(o2)", "OnOperatorOnline(o2)"}},
        {"another off line",
         kOther,
         OPERATOR_TYPE_NORMAL,
         false,
         OPERATOR_STATUS_OFFLINE,
         OPERATOR_STATUS_OFFLINE,
         {"OnOperatorStatusChanged(o2)", "OnOperatorOffline(o2)"}},
        {"another off line again: no news",
         kOther,
         OPERATOR_TYPE_NORMAL,
         false,
         OPERATOR_STATUS_OFFLINE,
         OPERATOR_STATUS_OFFLINE,
         {"OnOperatorStatusChanged(o2)"},
         OPERATOR_STATUS_OFFLINE},
        {"another busy",
         kOther,
         OPERATOR_TYPE_NORMAL,
         false,
         OPERATOR_STATUS_BUSY,
         OPERATOR_STATUS_BUSY,
         {"OnOperatorStatusChanged(o2)"}},
        {"another carrying my login",
         kOtherWithMyLogin,
         OPERATOR_TYPE_NORMAL,
         false,
         OPERATOR_STATUS_ONLINE,
         OPERATOR_STATUS_AWAY,
         {"OnOperatorStatusChanged(o2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusinessAgent fresh;
        AgentEventRecorder events(fresh);
        fresh.SetMyOperatorServerID("me");
        fresh.SetMyOperatorLoginID("demo");
        Operator* me = fresh.GetMyOperator();
        me->type = c.type;
        me->rights[0] = c.chatRight;
        // Set directly, so the change below starts from a known status and no event is fired for
        // it.
        me->status = OPERATOR_STATUS_HIDDEN;
        ASSERT_TRUE(fresh.EnterMyOperator());
        Operator* other = fresh.AddOperator(std::make_unique<Operator>(u"o2"));
        other->status = c.before;
        if (c.who == kOtherWithMyLogin)
            other->loginID = u"demo";
        Operator* target = c.who == kMe ? me : other;
        fresh.SetOperatorStatus(target, c.asked);
        EXPECT_EQ(target->status, c.expected);
        if (c.who == kOtherWithMyLogin) {
            // A status set on an operator with my login reaches my own entry as well, with the
            // same rule applied: on line was asked, and both end up away. The events name just o2.
            EXPECT_EQ(me->status, OPERATOR_STATUS_AWAY);
        }
        EXPECT_EQ(events.Take(), c.events);
    }
}

TEST_F(AgentModelTest, AStatusChangeTellsTheCurrentVisitorsPanes)
{
    Operator* o2 = AddOperator(u"o2");
    agent.SetCurVisitor(AddVisitor("v"));
    // Drops the events of the selection, so that only those of the status change are compared.
    recorder.Take();
    agent.SetOperatorStatus(o2, Quorlex::OPERATOR_STATUS_BUSY);
    EXPECT_EQ(recorder.Take(), (Strings{"OnOperatorStatusChanged(o2)", "OnCurVisitorStateChanged()"}));
}

TEST_F(AgentModelTest, AnOperatorGoingOffLineIsNoLongerMonitoredWhenTheEventFires)
{
    Operator* o2 = AddOperator(u"o2");
    o2->status = Quorlex::OPERATOR_STATUS_BUSY;
    o2->monitoredByMe = true;
    // Starts empty, so the final comparison with false also fails if the event never fires.
    std::optional<bool> monitoredWhenFired;
    agent.OnOperatorOffline = [&](Operator* op) { monitoredWhenFired = op->monitoredByMe; };
    agent.SetOperatorStatus(o2, Quorlex::OPERATOR_STATUS_OFFLINE);
    EXPECT_EQ(monitoredWhenFired, false);
}

// My lost connection is no news about my colleagues: no "off line" alert for any of them.
TEST_F(AgentModelTest, ALostConnectionTakesEveryoneOffLineAndLeavesMeOffLineNotAway)
{
    // Without the chat right a status asked for me would normally become away. That makes this
    // login the hard case for ending up off line.
    Operator* me = LogInMe(Quorlex::OPERATOR_TYPE_NORMAL, false);
    me->status = Quorlex::OPERATOR_STATUS_AWAY;
    Operator* o2 = AddOperator(u"o2");
    // On line beforehand, so an ordinary change to off line would fire OnOperatorOffline(o2). The
    // expected list has no such event.
    o2->status = Quorlex::OPERATOR_STATUS_ONLINE;
    o2->monitoredByMe = true;
    Visitor* v1 = AddVisitor("v1");
    Visitor* v2 = AddVisitor("v2");
    v1->state = Quorlex::VISITOR_STATE_SURFER;
    v2->state = Quorlex::VISITOR_STATE_CHATWITHME;
    agent.SetCurVisitor(v2);
    recorder.Take();

    agent.OnConnectionLost();

    // Visitors come first, and v2 adds an event for being current. Then v2 is selected again with
    // the seven selection events, followed by the operators, each with another event for the
    // current visitor. The connection event comes last, when the model has already changed: 3 + 7
    // + 6 = 16 events.
    Strings expected{"OnVisitorStateChanged(v1)", "OnVisitorStateChanged(v2)", "OnCurVisitorStateChanged()"};
    for (const std::string& event : SelectionEvents("v2", "v2", false))
        expected.push_back(event);
    for (const char* event :
         {"OnOperatorStatusChanged(me)", "OnMyStatusChanged()", "OnCurVisitorStateChanged()",
          "OnOperatorStatusChanged(o2)", "OnCurVisitorStateChanged()", "OnConnectionStatusChanged(false)"})
        expected.push_back(event);
    EXPECT_EQ(recorder.Take(), expected);
    EXPECT_EQ(v1->state, Quorlex::VISITOR_STATE_OFFLINE);
    EXPECT_EQ(v2->previousState, Quorlex::VISITOR_STATE_CHATWITHME);
    EXPECT_EQ(me->status, Quorlex::OPERATOR_STATUS_OFFLINE);
    EXPECT_EQ(o2->status, Quorlex::OPERATOR_STATUS_OFFLINE);
    EXPECT_FALSE(o2->monitoredByMe);
}

TEST_F(AgentModelTest, ARestoredConnectionAsksForAnIdAndTellsTheWindows)
{
    // The chat right is needed here, or the on line status would be turned into away when it is
    // announced.
    Operator* me = LogInMe(Quorlex::OPERATOR_TYPE_NORMAL, true);
    agent.OnConnectionLost();
    recorder.Take();
    // As the re-login leaves it: set without an event of its own.
    me->status = Quorlex::OPERATOR_STATUS_ONLINE;
    agent.OnConnectionRestored();
    EXPECT_EQ(recorder.Take(), (Strings{"OnUpMessagePosted(_)", "OnOperatorStatusChanged(me)", "OnMyStatusChanged()",
                                        "OnConnectionStatusChanged(true)"}));
    EXPECT_EQ(me->status, Quorlex::OPERATOR_STATUS_ONLINE);
}

TEST(BusinessAgentTest, TheMaxWindowHotKeyIsMadeOnceAndGoesWithTheAgent)
{
    constexpr Platform::HWND kFirstOwner = 7;
    constexpr Platform::HWND kSecondOwner = 8;
    // Lives outside the block so that it can still be asked about active keys after the agent is
    // gone.
    Platform::RecordingHotKey hotKeys;
    {
        BusinessAgent agent;
        agent.InitMaxWindowHotKey(kFirstOwner);
        const Quorlex::HotKeyConfig2* first = agent.GetMaxWindowHotKey();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetName(), "maxwindow");
        // The second call changes nothing: same object, first owner kept, and still one
        // registration.
        agent.InitMaxWindowHotKey(kSecondOwner);
        EXPECT_EQ(agent.GetMaxWindowHotKey(), first);
        EXPECT_EQ(first->GetOwner(), kFirstOwner);
        ASSERT_EQ(hotKeys.Registrations().size(), 1u);
        EXPECT_EQ(hotKeys.Registrations()[0].owner, kFirstOwner);
    }
    EXPECT_TRUE(hotKeys.Active().empty());
}

// Run under TSan: the relogin, the file push and the request threads read these while the user-interface
// thread writes them.
TEST(BusinessAgentTest, WorkersReadOnlyWholeSessionFieldsWhileTheUiThreadWrites)
{
    constexpr int kReads = 500;
    struct Field
    {
        std::function<std::string(const BusinessAgent&)> get;
        std::function<void(BusinessAgent&, const std::string&)> set;
    };
    const Field fields[] = {
        {&BusinessAgent::GetCompanyID, &BusinessAgent::SetCompanyID},
        {&BusinessAgent::GetMyOperatorServerID, &BusinessAgent::SetMyOperatorServerID},
        {&BusinessAgent::GetMyOperatorLoginID, &BusinessAgent::SetMyOperatorLoginID},
        {&BusinessAgent::GetMyOperatorPassword, &BusinessAgent::SetMyOperatorPassword},
        {&BusinessAgent::GetOneTimeID, &BusinessAgent::SetOneTimeID},
        {&BusinessAgent::GetFileUploadUrl, &BusinessAgent::SetFileUploadUrl},
        {&BusinessAgent::GetFaqVersion, &BusinessAgent::SetFaqVersion},
    };
    // Different lengths and letters again, so a torn text matches neither. The first period equals
    // the agent's starting one, so the period needs no setting before the worker starts.
    const std::string first(48, 'x');
    const std::string second(96, 'y');
    constexpr float kFirstPeriod = 1.0f;
    constexpr float kSecondPeriod = 4.0f;
    BusinessAgent agent;
    // Replaces the starting values, such as "" and "-1", which the worker would otherwise count as
    // bad reads.
    for (const Field& field : fields)
        field.set(agent, first);

    std::atomic<bool> done = false;
    std::atomic<int> badReads = 0;
    // The roles are the reverse of the earlier thread test: this thread reads a fixed number of
    // times, and the test's own thread writes until it is told to stop.
    std::thread worker([&] {
        for (int i = 0; i < kReads; ++i) {
            for (const Field& field : fields) {
                const std::string read = field.get(agent);
                badReads += read != first && read != second;
            }
            const float period = agent.GetPollPeriod();
            badReads += period != kFirstPeriod && period != kSecondPeriod;
        }
        // Ends the writing loop below. Without it the main thread would never reach the join.
        done = true;
    });
    for (int i = 0; !done; ++i) {
        for (const Field& field : fields)
            field.set(agent, i % 2 ? first : second);
        agent.SetPollPeriod(i % 2 ? kFirstPeriod : kSecondPeriod);
    }
    worker.join();
    EXPECT_EQ(badReads, 0);
}
