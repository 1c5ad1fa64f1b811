#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "business/blocklists.h"
#include "business/chatinfo.h"
#include "business/visitor.h"
#include "agenteventrecorder.h"

namespace {

namespace Quorlex = Kelmaride::Quorlex;
using Quorlex::BusinessAgent;
using Quorlex::IPPrevent;
using Quorlex::PreventList;
using Quorlex::VIDPrevent;
using Quorlex::Visitor;
using Strings = std::vector<std::string>;

constexpr char kIp[] = "10.0.0.1";
constexpr char kOtherIp[] = "10.0.0.2";

// A lock that cannot be taken again by its holder would hang forever; this long means it did.
constexpr auto kDeadlockBoundSeconds = std::chrono::seconds(10);

// The lists are process-wide, so each test starts and ends with them empty, as a start of the
// client does.
class BlockListsTest : public ::testing::Test
{
protected:
    BlockListsTest() { ClearLists(); }
    ~BlockListsTest() override { ClearLists(); }

    static void ClearLists()
    {
        IPPrevent::GetInstance().ClearForTests();
        VIDPrevent::GetInstance().ClearForTests();
    }
};

// An agent with a recorder on every event slot.
struct Model
{
    // A present visitor in the given state, with whatever that fired taken from the recorder.
    Visitor* AddVisitor(const std::string& id, const std::string& ip, std::int32_t state)
    {
        Visitor* visitor = agent.AddVisitor(std::make_unique<Visitor>(id));
        EXPECT_NE(visitor, nullptr);
        visitor->ip = ip;
        agent.SetVisitorState(visitor, state);
        recorder.Take();
        return visitor;
    }

    BusinessAgent agent;
    AgentEventRecorder recorder{agent};
};

TEST_F(BlockListsTest, ListsStartEmptyAndHoldEachExactValueOnceInOrder)
{
    struct Case
    {
        const char* name;
        PreventList& list;
        std::function<void(BusinessAgent&, const std::string&)> add;
    };
    const Case cases[] = {
        {"IP addresses", IPPrevent::GetInstance(), &BusinessAgent::AddPreventIP},
        {"visitor IDs", VIDPrevent::GetInstance(), &BusinessAgent::AddPreventVID},
    };
    BusinessAgent agent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list.CopyValues(), Strings{});
        c.add(agent, "b1");
        c.add(agent, "a1");
        c.add(agent, "b1");
        EXPECT_EQ(c.list.CopyValues(), (Strings{"b1", "a1"}));
        EXPECT_TRUE(c.list.Contains("a1"));
        for (const char* near : {"A1", " a1", "a1 ", "a", ""})
            EXPECT_FALSE(c.list.Contains(near)) << "'" << near << "'";
    }
    // Each list only holds its own values.
    EXPECT_EQ(IPPrevent::GetInstance().CopyValues(), (Strings{"b1", "a1"}));
    EXPECT_EQ(VIDPrevent::GetInstance().CopyValues(), (Strings{"b1", "a1"}));
    agent.RemovePreventIP("b1");
    EXPECT_EQ(IPPrevent::GetInstance().CopyValues(), Strings{"a1"});
    EXPECT_EQ(VIDPrevent::GetInstance().CopyValues(), (Strings{"b1", "a1"}));
}

TEST_F(BlockListsTest, AnAddressSetsItsVisitorsOffLineOnceAndGivesTheirStatesBack)
{
    Model m;
    Visitor* a = m.AddVisitor("a", kIp, Quorlex::VISITOR_STATE_CHATWITHME);
    Visitor* b = m.AddVisitor("b", kIp, Quorlex::VISITOR_STATE_SURFER);
    Visitor* c = m.AddVisitor("c", kOtherIp, Quorlex::VISITOR_STATE_WAITFOR);
    Visitor* spaced = m.AddVisitor("d", std::string(kIp) + " ", Quorlex::VISITOR_STATE_WAITFOR);

    m.agent.AddPreventIP(kIp);
    EXPECT_EQ(m.recorder.Take(), (Strings{"OnVisitorStateChanged(a)", "OnVisitorStateChanged(b)"}));
    EXPECT_EQ(a->state, Quorlex::VISITOR_STATE_OFFLINE);
    EXPECT_EQ(b->state, Quorlex::VISITOR_STATE_OFFLINE);
    EXPECT_EQ(c->state, Quorlex::VISITOR_STATE_WAITFOR);
    EXPECT_EQ(spaced->state, Quorlex::VISITOR_STATE_WAITFOR);

    m.agent.AddPreventIP(kIp);
    EXPECT_EQ(m.recorder.Take(), Strings{});

    m.agent.RemovePreventIP(kIp);
    EXPECT_EQ(m.recorder.Take(), (Strings{"OnVisitorStateChanged(a)", "OnVisitorStateChanged(b)"}));
    EXPECT_EQ(a->state, Quorlex::VISITOR_STATE_CHATWITHME);
    EXPECT_EQ(b->state, Quorlex::VISITOR_STATE_SURFER);
    EXPECT_EQ(IPPrevent::GetInstance().CopyValues(), Strings{});

    // Not in the list: nothing, not even for an off-line visitor of that address.
    m.agent.SetVisitorState(c, Quorlex::VISITOR_STATE_OFFLINE);
    m.recorder.Take();
    m.agent.RemovePreventIP(kOtherIp);
    EXPECT_EQ(m.recorder.Take(), Strings{});
    EXPECT_EQ(c->state, Quorlex::VISITOR_STATE_OFFLINE);
}

TEST_F(BlockListsTest, AVisitorIdWithNoVisitorOnlyStoresTheId)
{
    Model m;
    m.agent.AddPreventVID("ghost");
    EXPECT_EQ(m.recorder.Take(), Strings{});
    EXPECT_EQ(VIDPrevent::GetInstance().CopyValues(), Strings{"ghost"});

    // Arriving later, the visitor is not held off line, and unblocking leaves it as it is.
    Visitor* ghost = m.AddVisitor("ghost", kIp, Quorlex::VISITOR_STATE_SURFER);
    m.agent.RemovePreventVID("ghost");
    EXPECT_EQ(m.recorder.Take(), Strings{});
    EXPECT_EQ(ghost->state, Quorlex::VISITOR_STATE_SURFER);
}

// One visitor of kIp in a chat with me; the steps run, then the last one, whose events and the
// visitor's state after it are checked. Restoring the visitor's previous state instead would fail
// the cases marked (*).
TEST_F(BlockListsTest, UnblockingBringsBackOnlyWhatTheBlockSetOffLineAndNothingStillHolds)
{
    using Step = std::function<void(BusinessAgent&, Visitor*)>;
    const Step addIp = [](BusinessAgent& agent, Visitor*) { agent.AddPreventIP(kIp); };
    const Step removeIp = [](BusinessAgent& agent, Visitor*) { agent.RemovePreventIP(kIp); };
    const Step addVid = [](BusinessAgent& agent, Visitor* v) { agent.AddPreventVID(v->visitorID); };
    const Step removeVid = [](BusinessAgent& agent, Visitor* v) { agent.RemovePreventVID(v->visitorID); };
    // What down-messages do while the visitor is blocked.
    const auto setState = [](std::int32_t state) {
        return Step([state](BusinessAgent& agent, Visitor* v) { agent.SetVisitorState(v, state); });
    };
    const Step loseConnection = [](BusinessAgent& agent, Visitor*) { agent.OnConnectionLost(); };

    struct Case
    {
        const char* name;
        std::vector<Step> before;
        Step last;
        std::int32_t expectedState;
        bool fires;
    };
    const std::int32_t chatting = Quorlex::VISITOR_STATE_CHATWITHME;
    const std::int32_t offline = Quorlex::VISITOR_STATE_OFFLINE;
    const Case cases[] = {
        {"IP block lifted", {addIp}, removeIp, chatting, true},
        {"ID block lifted", {addVid}, removeVid, chatting, true},
        {"(*) chatting with another operator while blocked",
         {addIp, setState(Quorlex::VISITOR_STATE_CHATWITHOTHERS)},
         removeIp,
         Quorlex::VISITOR_STATE_CHATWITHOTHERS,
         false},
        {"(*) came back, then left for real while blocked",
         {addIp, setState(Quorlex::VISITOR_STATE_SURFER), setState(offline)},
         removeIp,
         offline,
         false},
        {"left for real while blocked", {addVid, setState(offline)}, removeVid, offline, false},
        {"off line before the block", {setState(offline), addIp}, removeIp, offline, false},
        {"connection lost while blocked", {addIp, loseConnection}, removeIp, offline, false},
        {"(*) both, address lifted", {addIp, addVid}, removeIp, offline, false},
        {"(*) both, ID lifted", {addIp, addVid}, removeVid, offline, false},
        {"both, address then ID lifted", {addIp, addVid, removeIp}, removeVid, chatting, true},
        {"both, ID then address lifted", {addVid, addIp, removeVid}, removeIp, chatting, true},
        {"block again after lifting", {addIp, removeIp, addIp}, removeIp, chatting, true},
        {"another visitor's ID lifted",
         {addIp, [](BusinessAgent& agent, Visitor*) { agent.AddPreventVID("other"); }},
         [](BusinessAgent& agent, Visitor*) { agent.RemovePreventVID("other"); },
         offline,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLists();
        BusinessAgent fresh;
        Visitor* v = fresh.AddVisitor(std::make_unique<Visitor>("v"));
        v->ip = kIp;
        fresh.SetVisitorState(v, Quorlex::VISITOR_STATE_WAITFOR);
        fresh.SetVisitorState(v, chatting);
        for (const Step& step : c.before)
            step(fresh, v);
        AgentEventRecorder events(fresh);
        c.last(fresh, v);
        EXPECT_EQ(v->state, c.expectedState);
        EXPECT_EQ(events.Take(), c.fires ? Strings{"OnVisitorStateChanged(v)"} : Strings{});
    }
}

TEST_F(BlockListsTest, AVisitorBlockedByItsAddressStaysOffLineWhileALaterIdBlockHoldsIt)
{
    Model m;
    m.agent.AddPreventVID("v");
    // Arrives after its ID was blocked, so only its address sets it off line.
    Visitor* v = m.AddVisitor("v", kIp, Quorlex::VISITOR_STATE_WAITFOR);
    Visitor* w = m.AddVisitor("w", kIp, Quorlex::VISITOR_STATE_SURFER);
    m.agent.AddPreventIP(kIp);
    m.recorder.Take();

    m.agent.RemovePreventIP(kIp);
    EXPECT_EQ(m.recorder.Take(), Strings{"OnVisitorStateChanged(w)"});
    EXPECT_EQ(v->state, Quorlex::VISITOR_STATE_OFFLINE);
    EXPECT_EQ(w->state, Quorlex::VISITOR_STATE_SURFER);

    // Back to waiting, she counts on the waiting summary again.
    m.agent.RemovePreventVID("v");
    EXPECT_EQ(m.recorder.Take(), (Strings{"OnVisitorStateChanged(v)", "OnVisitorWaitForChatting(v)"}));
    EXPECT_EQ(v->state, Quorlex::VISITOR_STATE_WAITFOR);
}

TEST_F(BlockListsTest, AStateHandlerMayAskTheListsDuringEachChange)
{
    Model m;
    m.AddVisitor("v", kIp, Quorlex::VISITOR_STATE_CHATWITHME);
    Strings seen;
    m.agent.OnVisitorStateChanged = [&seen](Visitor* visitor) {
        seen.push_back(std::to_string(visitor->state) + (IPPrevent::GetInstance().Contains(kIp) ? " ip" : "") +
                       (VIDPrevent::GetInstance().Contains("v") ? " vid" : "") + " " +
                       std::to_string(IPPrevent::GetInstance().CopyValues().size()));
    };

    // On another thread, so that a lock its holder cannot take again fails the test instead of
    // hanging it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread worker([&m, done] {
        m.agent.AddPreventIP(kIp);
        m.agent.AddPreventVID("v");
        m.agent.RemovePreventIP(kIp);
        m.agent.RemovePreventVID("v");
        done->set_value();
    });
    if (finished.wait_for(kDeadlockBoundSeconds) != std::future_status::ready) {
        std::fputs("BlockListsTest: a block-list change deadlocked in its own state handler\n", stderr);
        std::fflush(nullptr);
        // The worker holds the lists' locks for good; nothing in this process can go on.
        std::_Exit(EXIT_FAILURE);
    }
    worker.join();
    const std::string offline = std::to_string(Quorlex::VISITOR_STATE_OFFLINE);
    const std::string chatting = std::to_string(Quorlex::VISITOR_STATE_CHATWITHME);
    // Each value is in its list before the state events, and out of it before the restore; lifting
    // the address alone leaves the visitor held by its ID, with no event.
    EXPECT_EQ(seen, (Strings{offline + " ip 1", offline + " ip vid 1", chatting + " 0"}));
}

} // namespace
