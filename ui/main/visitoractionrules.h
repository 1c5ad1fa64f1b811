#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "business/chatnote.h"
#include "comm/down/loginreceipt.h"

namespace Kelmaride::Quorlex {

class BusinessAgent;
class Visitor;

// Which visitor actions the current visitor's state allows, worked out without the window.
class VisitorActionRules
{
public:
    // A control pair's change: keep leaves the control as it was.
    enum class Switch
    {
        Keep,
        On,
        Off
    };

    struct Input
    {
        std::int32_t state = -1;
        bool pickResumesChat = false;
        std::int32_t myType = 0;
        RightsFlags myRights{};
        // The operator of the visitor's current chat; none without a chat or operator.
        std::optional<std::int32_t> chatOperatorType;
        // Another operator could take a transfer.
        bool othersPresent = false;
    };

    // The monitoring actions' tool buttons and menu items can differ: without the rights only the
    // menu items are switched off.
    struct Pair
    {
        Switch button = Switch::Keep;
        Switch item = Switch::Keep;
    };

    struct Plan
    {
        // False for a state the table does not know: nothing is changed.
        bool applies = false;
        Switch invite = Switch::Off;
        Switch initiate = Switch::Off;
        Switch pick = Switch::Off;
        Switch end = Switch::Off;
        Switch transfer = Switch::Off;
        Switch answerTransfer = Switch::Off;
        Pair monitor{Switch::Off, Switch::Off};
        Pair unmonitor{Switch::Off, Switch::Off};
        Pair closeOperator{Switch::Off, Switch::Off};
        bool chatInput = false;
        // A pick that resumed a chat has been used up.
        bool clearPickResumesChat = false;
    };

    static Plan Decide(const Input& input);

    // Whether an operator other than me is on line, busy or away, or hidden while I am an
    // administrator.
    static bool OthersPresent(const BusinessAgent& agent);

private:
    static Switch OnIf(bool on) { return on ? Switch::On : Switch::Off; }
};

// The visitor and chat an action that asks first was asked about, noted as the question opens. The
// question runs an event loop of its own in which messages go on: the visitor may leave, its chat end
// or pass to a colleague (who keeps its ID), another visitor become current. The action looks them up
// again by their IDs on the answer and goes on only while the chat it was asked for still stands.
class AskedChat
{
public:
    // What the action needs of the visitor when it acts.
    enum class Need
    {
        MyChat,      // my chat: transfer, the pushes
        MyChatToEnd, // my chat, chatting or being transferred: end
        OfferToMe,   // a colleague's chat offered to me: answer the transfer
        NoChat,      // browsing, or not answering an invitation: invite, initiate
        ColleagueChat, // a colleague's chat, hers still: close her
    };

    AskedChat(const Visitor& visitor, Need need);

    // The visitor, while its chat is the one noted (its ID and operator) and its state is one the action
    // needs; none otherwise.
    Visitor* Standing(const BusinessAgent& agent) const;
    // The visitor is still in a chat, and that chat is a colleague's now.
    bool PassedToColleague(const BusinessAgent& agent) const;
    const std::string& VisitorId() const { return chat_.visitorId; }

private:
    ChatNote chat_;
    Need need_;
};

} // namespace Kelmaride::Quorlex
