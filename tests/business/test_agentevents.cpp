/*
 * Exercises the callback slots of a BusinessAgent, first as bare Event objects and then through
 * agent operations that fire them. The bare slots show what a call does when nothing is bound, how
 * assignment binds and clears, and that a handler may alter its own slot mid-call. The agent tests
 * drive selection, visitor states, operator statuses and a connection loss, then look at the model
 * left behind. An AgentEventRecorder serves as the fully bound case, to be compared with an agent
 * that has no handlers.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "business/agentevents.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "agenteventrecorder.h"

namespace {

namespace Quorlex = Kelmaride::Quorlex;
using Quorlex::BusinessAgent;
using Quorlex::Event;
using Quorlex::Operator;
using Quorlex::Visitor;

// Sets a flag when the last copy of a handler's capture goes.
struct DestroyFlag
{
    explicit DestroyFlag(bool& destroyed) : destroyed(destroyed) {}
    ~DestroyFlag() { destroyed = true; }
    // Refers to a local of the test, so the result can be read after this object is gone; that
    // local must outlive the last copy of the handler.
    bool& destroyed;
};

} // namespace

TEST(AgentEventsTest, EverySlotIsUnboundAtCreationAndTheRecorderBindsAll66)
{
    BusinessAgent agent;
    EXPECT_FALSE(agent.OnConnectionStatusChanged);
    EXPECT_FALSE(agent.OnVisitorStateChanged);
    EXPECT_FALSE(agent.OnCurVisitorChanging);
    EXPECT_FALSE(agent.OnDelBalloonMsg);
    // Constructing the recorder binds the slots, so the unbound checks have to come first.
    AgentEventRecorder recorder(agent);
    EXPECT_EQ(recorder.boundSlots, 66u);
    EXPECT_TRUE(agent.OnConnectionStatusChanged);
    EXPECT_TRUE(agent.OnDelBalloonMsg);
}

TEST(AgentEventsTest, AHandlerRunsOnlyWhileItIsAssigned)
{
    Event<int, const std::string&> event;
    std::vector<std::string> calls;
    // An empty std::function would throw std::bad_function_call here; an unbound slot has to
    // ignore the call.
    event(1, "unbound");
    event = [&](int n, const std::string& text) { calls.push_back(std::to_string(n) + text); };
    EXPECT_TRUE(event);
    event(2, "bound");
    event = nullptr;
    EXPECT_FALSE(event);
    event(3, "cleared");
    // The slot must look inside the std::function it is given: storing an empty one as a handler
    // would make it test as bound.
    event = std::function<void(int, const std::string&)>();
    EXPECT_FALSE(event);
    event(4, "empty function");
    // Only the second call met a handler, which joined 2 and "bound"; calls 1, 3 and 4 left no
    // entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"2bound"}));
}

TEST(AgentEventsTest, AHandlerChangesWhatTheAgentPassesByReference)
{
    Event<bool&> event;
    event = [](bool& allow) { allow = false; };
    bool allow = true;
    event(allow);
    EXPECT_FALSE(allow);
}

// A handler that unbinds or rebinds its own slot must finish on a callable that is still alive.
TEST(AgentEventsTest, AHandlerMayClearOrReplaceItsOwnSlotWhileItRuns)
{
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "cleared");
        Event<> event;
        bool captureDestroyed = false;
        // Starts as true so that the test also fails if the handler never reaches its last
        // statement.
        bool destroyedWhileRunning = true;
        int replacementCalls = 0;
        {
            // The inner scope drops this local pointer, leaving the slot's callable as sole owner
            // of the flag. Otherwise captureDestroyed would still be false after the call.
            auto flag = std::make_shared<DestroyFlag>(captureDestroyed);
            event = [&, flag] {
                if (replace)
                    event = [&] { ++replacementCalls; };
                else
                    event = nullptr;
                // The capture is still there: the callable outlives the assignment above.
                destroyedWhileRunning = flag->destroyed;
            };
        }
        event();
        EXPECT_FALSE(destroyedWhileRunning);
        EXPECT_TRUE(captureDestroyed);
        event();
        // The first call only installs the replacement, so the second accounts for the single
        // count; a cleared slot adds none.
        EXPECT_EQ(replacementCalls, replace ? 1 : 0);
    }
}

TEST(AgentEventsTest, AnAgentHandlerMayUnbindItselfDuringASelection)
{
    BusinessAgent agent;
    Visitor* v = agent.AddVisitor(std::make_unique<Visitor>("v"));
    int changedCalls = 0;
    agent.OnCurVisitorChanged = [&] {
        ++changedCalls;
        agent.OnCurVisitorChanged = nullptr;
    };
    agent.SetCurVisitor(v);
    agent.SetCurVisitor(nullptr);
    // Two selections took place, v and then null. A count of 1 shows the handler stayed unbound,
    // and the null selection still took effect.
    EXPECT_EQ(changedCalls, 1);
    EXPECT_EQ(agent.GetCurVisitor(), nullptr);
}

// Without any handler the operations run to the end and change the model as with handlers bound.
TEST(AgentEventsTest, TheModelChangesAlikeWithAndWithoutHandlers)
{
    struct Outcome
    {
        std::int32_t v1State;
        std::int32_t v2State;
        std::int32_t v2Previous;
        std::int32_t myStatus;
        std::int32_t o2Status;
        bool o2Monitored;
        std::string current;

        bool operator==(const Outcome&) const = default;
    };
    auto run = [](bool bound) {
        BusinessAgent agent;
        // Declared after the agent, so it is destroyed first, while the agent it refers to still
        // exists.
        std::unique_ptr<AgentEventRecorder> recorder;
        if (bound)
            recorder = std::make_unique<AgentEventRecorder>(agent);
        agent.SetMyOperatorServerID("me");
        agent.SetMyOperatorLoginID("demo");
        Operator* me = agent.GetMyOperator();
        EXPECT_TRUE(agent.EnterMyOperator());
        Operator* o2 = agent.AddOperator(std::make_unique<Operator>(u"o2"));
        o2->monitoredByMe = true;
        Visitor* v1 = agent.AddVisitor(std::make_unique<Visitor>("v1"));
        Visitor* v2 = agent.AddVisitor(std::make_unique<Visitor>("v2"));
        agent.SetCurVisitor(v1);
        agent.SetVisitorState(v1, Quorlex::VISITOR_STATE_WAITFOR);
        agent.SetVisitorState(v2, Quorlex::VISITOR_STATE_CHATWITHME);
        agent.SetOperatorStatus(me, Quorlex::OPERATOR_STATUS_ONLINE);
        agent.SetOperatorStatus(o2, Quorlex::OPERATOR_STATUS_ONLINE);
        agent.SetCurVisitor(v2);
        agent.OnConnectionLost();
        agent.OnConnectionRestored();
        // Plain values are copied out because the agent ends with this call, and the visitors and
        // operators were handed over to it.
        return Outcome{v1->state,
                       v2->state,
                       v2->previousState,
                       me->status,
                       o2->status,
                       o2->monitoredByMe,
                       agent.GetCurVisitor() ? agent.GetCurVisitor()->visitorID : ""};
    };
    const Outcome unbound = run(false);
    EXPECT_EQ(unbound, run(true));
    // Equal outcomes alone could mean that both runs did nothing, so two results are pinned. The
    // chat state of v2 does not return with the connection, but its selection survives.
    EXPECT_EQ(unbound.v2State, Quorlex::VISITOR_STATE_OFFLINE);
    EXPECT_EQ(unbound.current, "v2");
}
