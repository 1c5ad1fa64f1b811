#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comm/down/loginreceipt.h"

namespace Kelmaride::Quorlex {

class Operator;

// Whether the operator may take chats: an administrator, or one with the right to chat.
bool HandlesChats(const Operator* me);

// What the operator's role and permission flags make of the main window's controls, worked out
// without the window: a list of changes by component name that the window applies in order.
class OperatorRightsPlan
{
public:
    enum class Property
    {
        Visible,
        Enabled
    };

    struct Change
    {
        std::string component;
        Property property = Property::Visible;
        bool value = false;
        // An item of a navigation panel (InspectorBar_Set, InspectorBar_Chat); -1 for the component itself.
        int item = -1;
    };

    // The navigation panel of settings pages has six items; the one selected at design time is 0.
    static constexpr int kSetItems = 6;
    static constexpr int kDesignedSetItem = 0;

    OperatorRightsPlan(std::int32_t operatorType, const RightsFlags& rights);

    const std::vector<Change>& Changes() const { return changes_; }
    // Whether the next change to away shows the away-only notice once.
    bool AwayOnlyNoticePending() const { return awayOnlyNoticePending_; }
    // Whether the canned-reply, canned-URL and file trees are replaced by one "not allowed" node.
    bool BlockCannedTrees() const { return blockCannedTrees_; }
    // The item to select in InspectorBar_Set; none: keep the selection.
    std::optional<int> SetBarSelection() const { return setBarSelection_; }

    // The value a change gives the component (or item), the last one applied; none when untouched.
    std::optional<bool> ValueOf(const std::string& component, Property property, int item = -1) const;

private:
    void Set(const char* component, Property property, bool value, int item = -1);
    void PlanAdministrator();
    void PlanOperator(const RightsFlags& rights);

    std::vector<Change> changes_;
    bool awayOnlyNoticePending_ = false;
    bool blockCannedTrees_ = false;
    std::optional<int> setBarSelection_;
};

} // namespace Kelmaride::Quorlex
