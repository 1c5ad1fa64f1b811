/*
 * Decides which visitor actions are open to the operator and whether an action that had to ask
 * first may still go ahead. Decide turns the visitor's state, the operator's rights and the chat's
 * operator into a plan of switches, without touching the window or keeping any state. AskedChat
 * covers the time a question is open: it is made from the visitor before the question, and
 * Standing is called on the answer to find that visitor again or to learn that the chat has
 * changed.
 */
#include "ui/main/visitoractionrules.h"

#include <algorithm>
#include <initializer_list>

#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"

namespace Kelmaride::Quorlex {

namespace {

// Places in the operator's rights flags.
constexpr std::size_t kRightMonitor = 1;
constexpr std::size_t kRightClose = 2;

using Switch = VisitorActionRules::Switch;
using Pair = VisitorActionRules::Pair;

constexpr Pair kBothOff{Switch::Off, Switch::Off};

bool StateIn(std::int32_t state, std::initializer_list<std::int32_t> states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool ChatOperatorIsAdmin(const VisitorActionRules::Input& input)
{
    // With no chat operator the optional is empty and compares unequal, so the answer is no.
    return input.chatOperatorType == OPERATOR_TYPE_ADMIN;
}

// Monitoring and monitored chats of another operator: "watch" is the monitor action for a chat
// with others and the stop action for a monitored one.
void WatchRule(const VisitorActionRules::Input& input, Pair& watch, Pair& other, VisitorActionRules::Plan& plan)
{
    // An administrator may do both whatever the flags say.
    const bool admin = input.myType == OPERATOR_TYPE_ADMIN;
    const bool mayWatch = admin || input.myRights[kRightMonitor];
    const bool mayClose = admin || input.myRights[kRightClose];
    if (!mayWatch && !mayClose) {
        // With neither right only the menu items go off; the tool buttons stay as they were.
        for (Pair* pair : {&plan.monitor, &plan.unmonitor, &plan.closeOperator})
            *pair = {Switch::Keep, Switch::Off};
        return;
    }
    // Another administrator's chat can be neither watched nor closed, so here the buttons go off
    // as well as the items.
    if (ChatOperatorIsAdmin(input)) {
        plan.monitor = plan.unmonitor = plan.closeOperator = kBothOff;
        return;
    }
    // A single missing right gives Keep, not Off. With the monitor right alone, the watch pair
    // becomes On, the close pair stays untouched and the opposite watch action goes off.
    const Switch watchSwitch = mayWatch ? Switch::On : Switch::Keep;
    const Switch closeSwitch = mayClose ? Switch::On : Switch::Keep;
    watch = {watchSwitch, watchSwitch};
    plan.closeOperator = {closeSwitch, closeSwitch};
    other = kBothOff;
}

} // namespace

VisitorActionRules::Plan VisitorActionRules::Decide(const Input& input)
{
    Plan plan;
    // The check relies on these two being the lowest and highest state. Outside them the plan goes
    // back with applies false, and its Off defaults are not meant to be carried out.
    if (input.state < VISITOR_STATE_SURFER || input.state > VISITOR_STATE_INVITENOTRESPONSE)
        return plan;
    // Every switch starts as Off, so a case names only what it turns on. A state in range without
    // a case of its own therefore switches all the actions off.
    plan.applies = true;
    switch (input.state) {
    case VISITOR_STATE_SURFER:
    case VISITOR_STATE_INVITENOTRESPONSE:
        plan.invite = plan.initiate = Switch::On;
        break;
    case VISITOR_STATE_WAITFOR:
        plan.pick = Switch::On;
        break;
    case VISITOR_STATE_CHATWITHME:
    case VISITOR_STATE_TRANSFERTOOTHERS:
        plan.end = Switch::On;
        plan.transfer = OnIf(input.othersPresent);
        plan.chatInput = true;
        break;
    case VISITOR_STATE_PICKING:
        // A pick that resumes a chat opens the same actions as a chat of my own, and the plan asks
        // for the mark to be cleared so that it counts once. Any other pick leaves everything off
        // until it is through.
        if (input.pickResumesChat) {
            plan.end = Switch::On;
            plan.transfer = OnIf(input.othersPresent);
            plan.chatInput = true;
            plan.clearPickResumesChat = true;
        }
        break;
    case VISITOR_STATE_CHATWITHOTHERS:
        // The two watch states differ only in which pair is turned on and which off, so the pairs
        // change places between these calls.
        WatchRule(input, plan.monitor, plan.unmonitor, plan);
        break;
    case VISITOR_STATE_MONITORED:
        WatchRule(input, plan.unmonitor, plan.monitor, plan);
        break;
    case VISITOR_STATE_TRANSFERTOME: {
        plan.answerTransfer = Switch::On;
        const bool mayClose = input.myType == OPERATOR_TYPE_ADMIN || input.myRights[kRightClose];
        // The colleague who offers the chat can be closed by someone with that right, unless she
        // is an administrator.
        if (mayClose && !ChatOperatorIsAdmin(input))
            plan.closeOperator = {Switch::On, Switch::On};
        break;
    }
    default:
        break;
    }
    return plan;
}

bool VisitorActionRules::OthersPresent(const BusinessAgent& agent)
{
    const Operator* me = agent.GetMyOperator();
    const bool admin = me != nullptr && me->type == OPERATOR_TYPE_ADMIN;
    for (const auto& [id, op] : agent.GetOperators()) {
        if (op.get() == me)
            continue;
        switch (op->status) {
        case OPERATOR_STATUS_ONLINE:
        case OPERATOR_STATUS_BUSY:
        case OPERATOR_STATUS_AWAY:
            return true;
        case OPERATOR_STATUS_HIDDEN:
            if (admin)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

AskedChat::AskedChat(const Visitor& visitor, Need need)
    : chat_(ChatNote::Of(visitor)), need_(need)
{
}

Visitor* AskedChat::Standing(const BusinessAgent& agent) const
{
    // The visitor is looked up afresh, because the object known before the question may be gone by
    // now. The pointer returned is for use at once, not for keeping across another question.
    Visitor* visitor = agent.FindNotedChat(chat_);
    if (visitor == nullptr)
        return nullptr;
    const std::int32_t state = visitor->state;
    bool stands = false;
    switch (need_) {
    case Need::MyChat:
        // A chat still being picked is enough here, while ending a chat below asks for one that is
        // under way.
        stands = agent.IsMyChat(*visitor) &&
                 StateIn(state, {VISITOR_STATE_CHATWITHME, VISITOR_STATE_TRANSFERTOOTHERS, VISITOR_STATE_PICKING});
        break;
    case Need::MyChatToEnd:
        stands = agent.IsMyChat(*visitor) && StateIn(state, {VISITOR_STATE_CHATWITHME, VISITOR_STATE_TRANSFERTOOTHERS});
        break;
    case Need::OfferToMe:
        // A colleague who went off line took her offer with her.
        stands = visitor->currentChat != nullptr && !agent.IsMyChat(*visitor) && state == VISITOR_STATE_TRANSFERTOME &&
                 visitor->currentChat->chatOperator != nullptr &&
                 visitor->currentChat->chatOperator->status != OPERATOR_STATUS_OFFLINE;
        break;
    case Need::NoChat:
        // The state alone decides, as there is no chat whose operator could be compared.
        stands = StateIn(state, {VISITOR_STATE_SURFER, VISITOR_STATE_INVITENOTRESPONSE});
        break;
    case Need::ColleagueChat:
        // The noted chat's operator is still hers; one that came to me is not.
        stands = visitor->currentChat != nullptr && !agent.IsMyChat(*visitor);
        break;
    }
    return stands ? visitor : nullptr;
}

bool AskedChat::PassedToColleague(const BusinessAgent& agent) const
{
    // Goes by the visitor's ID only, not by the noted chat, so it can answer yes where Standing
    // finds nothing.
    const Visitor* visitor = agent.FindVisitor(chat_.visitorId);
    return visitor != nullptr && visitor->currentChat != nullptr && !agent.IsMyChat(*visitor);
}

} // namespace Kelmaride::Quorlex
