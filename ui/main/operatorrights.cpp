/*
 * Works out which buttons, menu items and bar items an operator gets, as a list of property
 * changes rather than by touching widgets. The constructor picks one of two plans: the
 * administrator's, which reads no flags, or the operator's, which derives each value from the
 * permission flags. Both record their changes through Set in order, and ValueOf reads them back. A
 * few results that are not properties, such as the selected settings item, are kept in members of
 * the plan.
 */
#include "ui/main/operatorrights.h"

#include "business/operator.h"

namespace Kelmaride::Quorlex {

namespace {

using Property = OperatorRightsPlan::Property;

// The permission flags the window tests.
constexpr int kChatFlag = 0;
// These numbers are positions in the rights array; the gaps are flags this plan does not read.
constexpr int kMonitorFlag = 1;
constexpr int kCloseOperatorFlag = 2;
constexpr int kSeeCannedFlag = 4;
constexpr int kManageCannedFlag = 5;
constexpr int kCompanyPageFlag = 6;
constexpr int kOperatorPageFlag = 7;
constexpr int kWebScriptPageFlag = 9;
constexpr int kStylePageFlag = 10;
constexpr int kChatRecordsPageFlag = 12;
constexpr int kLeaveWordsPageFlag = 14;
constexpr int kCardsPageFlag = 16;
constexpr int kCardCategoryFlag = 18;
constexpr int kDataAnalysisPageFlag = 19;
constexpr int kBlockIpFlag = 20;
constexpr int kCaptureFlag = 21;
constexpr int kSendFileFlag = 22;

// Items of InspectorBar_Set and InspectorBar_Chat.
constexpr int kNotifyOperatorsItem = 3;

// Shared by both plans: shown to administrators, hidden from everyone else whatever their flags
// say.
constexpr const char* kHiddenStatusItems[] = {"MenuItem_MyStateHide", "MenuItem_MyStateHide2", "MenuItem_MyStateHide3"};

} // namespace

OperatorRightsPlan::OperatorRightsPlan(std::int32_t operatorType, const RightsFlags& rights)
{
    if (operatorType == OPERATOR_TYPE_ADMIN)
        PlanAdministrator();
    else
        PlanOperator(rights);
}

void OperatorRightsPlan::Set(const char* component, Property property, bool value, int item)
{
    changes_.push_back({component, property, value, item});
}

std::optional<bool> OperatorRightsPlan::ValueOf(const std::string& component, Property property, int item) const
{
    std::optional<bool> value;
    // Searches the whole list instead of stopping at the first match, so that the last change to a
    // property wins, as when the changes are applied in order. No match gives nullopt, meaning the
    // plan leaves the property alone.
    for (const Change& change : changes_) {
        if (change.component == component && change.property == property && change.item == item)
            value = change.value;
    }
    return value;
}

void OperatorRightsPlan::PlanAdministrator()
{
    // Covers items 0 to 4, including item 3, which the operator's plan always hides.
    for (int item = 0; item <= kNotifyOperatorsItem + 1; ++item)
        Set("InspectorBar_Set", Property::Visible, true, item);
    for (const char* name : {"MenuItem_Monitor2", "MenuItem_UnMonitor2", "MenuItem_CloseOperator2", "N6"})
        Set(name, Property::Visible, true);
    for (const char* name : kHiddenStatusItems)
        Set(name, Property::Visible, true);
    for (const char* name : {"ToolButton_Monitor", "ToolButton_UnMonitor", "ToolButton_CloseOperator", "ToolButton13",
                             "ToolButton18", "ToolButton16"})
        Set(name, Property::Visible, true);
}

void OperatorRightsPlan::PlanOperator(const RightsFlags& rights)
{
    // Does no range check; the array must reach the highest flag used, 22.
    const auto flag = [&rights](int index) { return rights[static_cast<std::size_t>(index)]; };
    const auto visible = [this](std::initializer_list<const char*> names, bool value) {
        for (const char* name : names)
            Set(name, Property::Visible, value);
    };

    awayOnlyNoticePending_ = !flag(kChatFlag);

    // Tool bar.
    visible({"ToolButton_Capture"}, flag(kCaptureFlag));
    visible({"ToolButton_File"}, flag(kSendFileFlag));
    visible({"ToolButtonInvitedChating", "ToolButton2", "ToolButtonInitiatedChating", "ToolButton9",
             "ToolButtonPickVisitor", "ToolButton3", "ToolButtonEndChating", "ToolButton14",
             "ToolButtonTransferChating", "ToolButton10", "ToolButtonAcceptTransferChating", "ToolButton13",
             "ToolButton5"},
            flag(kChatFlag));
    // Disabled rather than hidden without the right to chat, unlike the buttons above.
    Set("ToolButton_MyState2", Property::Enabled, flag(kChatFlag));
    visible({"ToolButton_Monitor", "ToolButton18", "ToolButton_UnMonitor", "ToolButton16"}, flag(kMonitorFlag));
    visible({"ToolButton_CloseOperator", "ToolButton6"}, flag(kCloseOperatorFlag));

    for (const char* name : kHiddenStatusItems)
        Set(name, Property::Visible, false);

    // Main menu.
    Set("N18", Property::Enabled, flag(kChatFlag));
    visible({"MenuItem_Prevent", "N19", "N22"}, flag(kChatFlag));
    visible({"MenuItem_FAQUrlMgr", "Menu_FFreUFileManger", "s1", "N44"}, flag(kManageCannedFlag));
    visible({"N23", "N20"}, flag(kCardCategoryFlag));

    // The visitor menu.
    visible({"MenuItem_InvitedChating2", "MenuItem_InitiatedChating2", "N2", "MenuItem_PickVisitor2",
             "MenuItem_EndChating2", "N16", "MenuItem_TransferChating2", "MenuItem_ResponseTransferChating2", "N6"},
            flag(kChatFlag));
    visible({"MenuItem_PreventIP"}, flag(kBlockIpFlag));
    visible({"MenuItem_Monitor2", "MenuItem_UnMonitor2"}, flag(kMonitorFlag));
    visible({"MenuItem_CloseOperator2", "N17"}, flag(kCloseOperatorFlag));

    // Tray menu, operators tree menu, card pane.
    Set("MenuItem_MyState3", Property::Enabled, flag(kChatFlag));
    visible({"NCloseOp"}, flag(kCloseOperatorFlag));
    visible({"Button5"}, flag(kCardCategoryFlag));

    // The flag grants the view, so the block is its opposite.
    blockCannedTrees_ = !flag(kSeeCannedFlag);

    // Settings pages; "my information" (item 5) is always there.
    const bool setItems[kSetItems] = {
        flag(kWebScriptPageFlag), flag(kStylePageFlag), flag(kOperatorPageFlag), false, flag(kCompanyPageFlag), true};
    // Stops before the last item, which gets no change; its entry in the array only serves the
    // search below.
    for (int item = 0; item < kSetItems - 1; ++item)
        Set("InspectorBar_Set", Property::Visible, setItems[item], item);
    // The selection never rests on a hidden item: the designed one if shown, else the first shown.
    if (!setItems[kDesignedSetItem]) {
        // With only the company page granted, item 4 is selected; with no page granted, item 5.
        // The search always finds one because the last entry is true. When the designed item is
        // shown, the selection member keeps its initial value.
        for (int item = 0; item < kSetItems; ++item) {
            if (setItems[item]) {
                setBarSelection_ = item;
                break;
            }
        }
    }

    Set("InspectorBar_Chat", Property::Visible, flag(kChatRecordsPageFlag), 2);
    Set("InspectorBar_Chat", Property::Visible, flag(kLeaveWordsPageFlag), 3);
    Set("InspectorBar_Chat", Property::Visible, flag(kDataAnalysisPageFlag), 4);
    Set("InspectorBar_Chat", Property::Visible, flag(kCardsPageFlag), 5);
}

// No operator gives false. An administrator passes without the flag being read, just as the plan
// ignores the flags for that type.
bool HandlesChats(const Operator* me)
{
    // The first permission flag is the right to chat.
    return me != nullptr && (me->type == OPERATOR_TYPE_ADMIN || me->rights[0]);
}

} // namespace Kelmaride::Quorlex
