/*
 * Checks two things that stand between an operator's click and the command it sends: which actions
 * a visitor's state enables, and whether a question asked about a chat may still be acted on once
 * it is answered. The first half builds an input with Make, lets VisitorActionRules::Decide turn
 * it into a plan, and compares the text that Describe makes of that plan with a table. The second
 * half uses the dispatch fixture's agent: an AskedChat is taken, server messages or state changes
 * follow, and Standing must then give the visitor or null.
 */
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "business/chatinfo.h"
#include "business/dispatchfixture.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "ui/main/visitoractionrules.h"

using namespace Kelmaride::Quorlex;

namespace {

using Switch = VisitorActionRules::Switch;

// The plan as a string of six simple actions (invite, initiate, pick, end, transfer, answer), the
// monitoring trio as button/item pairs, and the input: "+" on, "-" off, "=" kept.
char Mark(Switch value)
{
    return value == Switch::On ? '+' : value == Switch::Off ? '-' : '=';
}

std::string Describe(const VisitorActionRules::Plan& plan)
{
    // A plan that does not apply reads "none", which keeps it apart from one that applies and
    // turns everything off, "------ -- -- -- no chat".
    if (!plan.applies)
        return "none";
    std::string text;
    // The order here fixes what each column of the expected strings means: "---++-" is end and
    // transfer on, the other four off.
    for (Switch value : {plan.invite, plan.initiate, plan.pick, plan.end, plan.transfer, plan.answerTransfer})
        text += Mark(value);
    // The leading std::string makes each + a concatenation; two bare char marks would be added as
    // numbers. Button comes before item, so "=-" keeps the button and turns the item off.
    for (const VisitorActionRules::Pair& pair : {plan.monitor, plan.unmonitor, plan.closeOperator})
        text += std::string(" ") + Mark(pair.button) + Mark(pair.item);
    text += plan.chatInput ? " chat" : " no chat";
    return text;
}

// The defaults are an ordinary operator with neither right. The tests fill it by position, so the
// order type, monitor, close matters; an administrator given by type alone has both rights false.
struct Rights
{
    std::int32_t type = OPERATOR_TYPE_NORMAL;
    bool monitor = false;
    bool close = false;
};

// Whatever a case leaves out stays neutral: no rights, no known type for the chat's operator, no
// others present, no chat to resume.
VisitorActionRules::Input Make(std::int32_t state, Rights rights = {}, std::optional<std::int32_t> chatOperator = {},
                               bool others = false, bool resumes = false)
{
    VisitorActionRules::Input input;
    input.state = state;
    input.myType = rights.type;
    // Slot 1 carries the monitor right and slot 2 the close right; swapping them would exchange
    // the results of the "monitor right" and "close right" cases.
    input.myRights[1] = rights.monitor;
    input.myRights[2] = rights.close;
    input.chatOperatorType = chatOperator;
    input.othersPresent = others;
    input.pickResumesChat = resumes;
    return input;
}

TEST(VisitorActionRulesTest, EachStateEnablesItsActions)
{
    const Rights admin{OPERATOR_TYPE_ADMIN};
    const Rights monitorOnly{OPERATOR_TYPE_NORMAL, true, false};
    const Rights closeOnly{OPERATOR_TYPE_NORMAL, false, true};
    struct Case
    {
        const char* name;
        VisitorActionRules::Input input;
        const char* plan;
    };
    // Neighbouring rows often differ in one input, so a failure points at the rule behind it:
    // others present turns "---+--" into "---++-", and resuming turns a picking visitor from all
    // off to "---++-" with the chat input. In a colleague's chat the monitor right alone gives "++
    // -- ==", since the closing pair is kept, not turned off. States -1 and 18 must give no plan
    // at all.
    const Case cases[] = {
        {"surfer", Make(VISITOR_STATE_SURFER), "++---- -- -- -- no chat"},
        {"invitation unanswered", Make(VISITOR_STATE_INVITENOTRESPONSE), "++---- -- -- -- no chat"},
        {"waiting", Make(VISITOR_STATE_WAITFOR), "--+--- -- -- -- no chat"},
        {"chat, alone", Make(VISITOR_STATE_CHATWITHME), "---+-- -- -- -- chat"},
        {"chat, colleagues", Make(VISITOR_STATE_CHATWITHME, {}, {}, true), "---++- -- -- -- chat"},
        {"transferring", Make(VISITOR_STATE_TRANSFERTOOTHERS, {}, {}, true), "---++- -- -- -- chat"},
        {"picking to resume", Make(VISITOR_STATE_PICKING, {}, {}, true, true), "---++- -- -- -- chat"},
        {"picking", Make(VISITOR_STATE_PICKING, {}, {}, true), "------ -- -- -- no chat"},
        {"others' chat, admin", Make(VISITOR_STATE_CHATWITHOTHERS, admin, OPERATOR_TYPE_NORMAL),
         "------ ++ -- ++ no chat"},
        {"others' chat, monitor right", Make(VISITOR_STATE_CHATWITHOTHERS, monitorOnly, OPERATOR_TYPE_NORMAL),
         "------ ++ -- == no chat"},
        {"others' chat, close right", Make(VISITOR_STATE_CHATWITHOTHERS, closeOnly, OPERATOR_TYPE_NORMAL),
         "------ == -- ++ no chat"},
        {"others' chat, no rights", Make(VISITOR_STATE_CHATWITHOTHERS, {}, OPERATOR_TYPE_NORMAL),
         "------ =- =- =- no chat"},
        {"an administrator's chat", Make(VISITOR_STATE_CHATWITHOTHERS, admin, OPERATOR_TYPE_ADMIN),
         "------ -- -- -- no chat"},
        {"monitored, admin", Make(VISITOR_STATE_MONITORED, admin, OPERATOR_TYPE_NORMAL), "------ -- ++ ++ no chat"},
        {"monitored, monitor right", Make(VISITOR_STATE_MONITORED, monitorOnly, {}), "------ -- ++ == no chat"},
        {"offered, close right", Make(VISITOR_STATE_TRANSFERTOME, closeOnly, OPERATOR_TYPE_NORMAL),
         "-----+ -- -- ++ no chat"},
        {"offered by an administrator", Make(VISITOR_STATE_TRANSFERTOME, admin, OPERATOR_TYPE_ADMIN),
         "-----+ -- -- -- no chat"},
        {"offered, no rights", Make(VISITOR_STATE_TRANSFERTOME, monitorOnly, OPERATOR_TYPE_NORMAL),
         "-----+ -- -- -- no chat"},
        {"closing", Make(VISITOR_STATE_CLOSING, admin), "------ -- -- -- no chat"},
        {"left", Make(VISITOR_STATE_OFFLINE, admin), "------ -- -- -- no chat"},
        {"before the first state", Make(-1), "none"},
        {"unknown state", Make(18), "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(VisitorActionRules::Decide(c.input)), c.plan);
    }
    // Describe leaves this flag out, so it is checked apart: picking with the resume mark set asks
    // for the mark to be cleared, an ordinary chat with me does not.
    EXPECT_TRUE(VisitorActionRules::Decide(Make(VISITOR_STATE_PICKING, {}, {}, false, true)).clearPickResumesChat);
    EXPECT_FALSE(VisitorActionRules::Decide(Make(VISITOR_STATE_CHATWITHME)).clearPickResumesChat);
}

// The chat an action asked about, against what the server may say while the question is open; "op2"
// is a colleague.
class AskedChatTest : public DispatchTesting::DispatchTest
{
protected:
    // Looks the visitor up at each call. The case table is built before "v" has arrived, so its
    // lambdas need the lookup to happen when they run.
    Visitor* V() const { return agent.FindVisitor("v"); }
};

TEST_F(AskedChatTest, TheAskedChatStandsOnlyWhileItIsTheOneAskedForAsTheActionNeedsIt)
{
    constexpr std::int32_t kChatEnded = 2;
    constexpr std::int32_t kLeftSite = 0;
    struct Case
    {
        const char* name;
        AskedChat::Need need;
        // Runs between taking the AskedChat and asking whether it still stands, as events do while
        // a question is open.
        std::function<void()> meanwhile;
        bool stands;
    };
    const auto mine = AskedChat::Need::MyChat;
    // Neither the chat ID nor the operator is enough alone: M1 announced again with me stands, M1
    // with op2 does not, and neither does M2 with me after M1 ended. The need decides too, since
    // closing fails a request to end the chat while a transfer under way does not.
    const Case cases[] = {
        {"nothing happens", mine, [] {}, true},
        {"another visitor becomes current", mine, [&] { Select(AddVisitor("w")); }, true},
        {"my chat is announced again (a re-login)", mine, [&] { Deliver(Chat(u"v", u"me", u"M1")); }, true},
        {"a colleague takes it over", mine, [&] { Deliver(Chat(u"v", u"op2", u"M1")); }, false},
        {"it ends", mine, [&] { Deliver(Leaves("v", kChatEnded)); }, false},
        {"it ends and another begins with me", mine,
         [&] {
             Deliver(Leaves("v", kChatEnded));
             Deliver(Chat(u"v", u"me", u"M2"));
         },
         false},
        {"the visitor leaves", mine, [&] { Deliver(Leaves("v", kLeftSite)); }, false},
        {"it is being transferred", mine, [&] { agent.SetVisitorState(V(), VISITOR_STATE_TRANSFERTOOTHERS); }, true},
        {"being transferred, to end", AskedChat::Need::MyChatToEnd,
         [&] { agent.SetVisitorState(V(), VISITOR_STATE_TRANSFERTOOTHERS); }, true},
        {"closing, to end", AskedChat::Need::MyChatToEnd, [&] { agent.SetVisitorState(V(), VISITOR_STATE_CLOSING); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(Surfing(u"v"));
        Deliver(Chat(u"v", u"me", u"M1"));
        // Makes "v" current first, so that selecting "w" in the second case is a real change.
        Select(V());
        const AskedChat asked(*V(), c.need);
        c.meanwhile();
        EXPECT_EQ(asked.Standing(agent), c.stands ? V() : nullptr);
        // The next case begins afresh.
        Deliver(Leaves("v", kChatEnded));
    }

    // A browser invited: a colleague who begins a chat with him takes him.
    Deliver(Surfing(u"s"));
    const AskedChat invited(*agent.FindVisitor("s"), AskedChat::Need::NoChat);
    // Shows that the invitation stood to begin with, so the null below comes from op2's chat and
    // not from a question that never held.
    EXPECT_NE(invited.Standing(agent), nullptr);
    Deliver(Chat(u"s", u"op2", u"M3"));
    EXPECT_EQ(invited.Standing(agent), nullptr);
}

} // namespace
