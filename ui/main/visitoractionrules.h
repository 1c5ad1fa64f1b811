#pragma once

#include <cstdint>
#include <optional>

#include "comm/down/loginreceipt.h"

namespace Kelmaride::Quorlex {

class BusinessAgent;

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

} // namespace Kelmaride::Quorlex
