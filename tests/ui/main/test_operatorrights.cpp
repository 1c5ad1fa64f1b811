/*
 * Builds a rights plan from an operator type and a set of flags, and checks which controls it
 * shows or enables. A table links flags to the controls that follow them, and the first test asks
 * one plan per flag about the whole table, so a control reacting to a wrong flag fails as surely
 * as one that misses its own. The later tests take plans with no flags, with two flags and for an
 * administrator, and then the page the settings bar must select. Nothing here needs a window: the
 * plan answers by component name, property and item number.
 */
#include "ui/main/operatorrights.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "business/operator.h"

namespace Quorlex = Kelmaride::Quorlex;
using Quorlex::OperatorRightsPlan;
using Property = OperatorRightsPlan::Property;

namespace {

// The empty braces start each flag at false, so a plan gets just the rights listed: Flags({0, 4})
// grants two and Flags({}) none.
Quorlex::RightsFlags Flags(std::initializer_list<int> set)
{
    Quorlex::RightsFlags flags{};
    for (int index : set)
        flags[static_cast<std::size_t>(index)] = true;
    return flags;
}

// One value to ask the plan for. In the table below, item is -1 for a control taken as a whole and
// a page number for the two inspector bars.
struct Expect
{
    const char* component;
    Property property;
    int item;
};

// Each flag the window uses, with controls it alone shows (or enables).
struct FlagCase
{
    int flag;
    std::vector<Expect> controls;
};

// A control may stand under one flag only. The cross check expects it to be false for each other
// flag in the table, so listing it twice would make the test fail.
const std::vector<FlagCase> kFlagCases = {
    {0,
     {{"ToolButtonInvitedChating", Property::Visible, -1},
      {"ToolButtonAcceptTransferChating", Property::Visible, -1},
      {"ToolButton_MyState2", Property::Enabled, -1},
      {"N18", Property::Enabled, -1},
      {"MenuItem_Prevent", Property::Visible, -1},
      {"N19", Property::Visible, -1},
      {"MenuItem_PickVisitor2", Property::Visible, -1},
      {"MenuItem_MyState3", Property::Enabled, -1}}},
    {1,
     {{"ToolButton_Monitor", Property::Visible, -1},
      {"ToolButton_UnMonitor", Property::Visible, -1},
      {"MenuItem_Monitor2", Property::Visible, -1},
      {"MenuItem_UnMonitor2", Property::Visible, -1}}},
    {2,
     {{"ToolButton_CloseOperator", Property::Visible, -1},
      {"MenuItem_CloseOperator2", Property::Visible, -1},
      {"NCloseOp", Property::Visible, -1}}},
    {5,
     {{"MenuItem_FAQUrlMgr", Property::Visible, -1},
      {"Menu_FFreUFileManger", Property::Visible, -1},
      {"s1", Property::Visible, -1}}},
    {6, {{"InspectorBar_Set", Property::Visible, 4}}},
    {7, {{"InspectorBar_Set", Property::Visible, 2}}},
    {9, {{"InspectorBar_Set", Property::Visible, 0}}},
    {10, {{"InspectorBar_Set", Property::Visible, 1}}},
    {12, {{"InspectorBar_Chat", Property::Visible, 2}}},
    {14, {{"InspectorBar_Chat", Property::Visible, 3}}},
    {16, {{"InspectorBar_Chat", Property::Visible, 5}}},
    {18, {{"N23", Property::Visible, -1}, {"Button5", Property::Visible, -1}}},
    {19, {{"InspectorBar_Chat", Property::Visible, 4}}},
    {20, {{"MenuItem_PreventIP", Property::Visible, -1}}},
    {21, {{"ToolButton_Capture", Property::Visible, -1}}},
    {22, {{"ToolButton_File", Property::Visible, -1}}},
};

TEST(OperatorRightsPlan, EachFlagGivesItsControlsAndOnlyThose)
{
    for (const FlagCase& with : kFlagCases) {
        const OperatorRightsPlan plan(Quorlex::OPERATOR_TYPE_NORMAL, Flags({with.flag}));
        // With flag 6 alone, page 4 of InspectorBar_Set must be true, while page 2, which belongs
        // to flag 7, must be false.
        for (const FlagCase& other : kFlagCases) {
            for (const Expect& control : other.controls) {
                SCOPED_TRACE("flag " + std::to_string(with.flag) + ": " + control.component + " " +
                             std::to_string(control.item));
                EXPECT_EQ(plan.ValueOf(control.component, control.property, control.item), other.flag == with.flag);
            }
        }
    }
}

TEST(OperatorRightsPlan, WithoutFlagsNoVisitorActionNoCannedDataAndTheAwayNotice)
{
    const OperatorRightsPlan plan(Quorlex::OPERATOR_TYPE_NORMAL, Flags({}));
    EXPECT_TRUE(plan.AwayOnlyNoticePending());
    EXPECT_TRUE(plan.BlockCannedTrees());
    // Apart from MenuItem_PickVisitor2 these actions are not in kFlagCases, so their hidden state
    // is checked here.
    for (const char* action : {"MenuItem_InvitedChating2", "MenuItem_InitiatedChating2", "MenuItem_PickVisitor2",
                               "MenuItem_EndChating2", "MenuItem_TransferChating2", "MenuItem_ResponseTransferChating2",
                               "ToolButtonPickVisitor", "ToolButtonEndChating"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(plan.ValueOf(action, Property::Visible), false);
    }
    for (const char* hidden : {"MenuItem_MyStateHide", "MenuItem_MyStateHide2", "MenuItem_MyStateHide3"})
        EXPECT_EQ(plan.ValueOf(hidden, Property::Visible), false) << hidden;
}

TEST(OperatorRightsPlan, SeeingCannedDataKeepsTheTreesAndChattingDropsTheAwayNotice)
{
    // Both answers are true for the plan without flags above; granting 0 and 4 together turns both
    // to false.
    const OperatorRightsPlan plan(Quorlex::OPERATOR_TYPE_NORMAL, Flags({0, 4}));
    EXPECT_FALSE(plan.BlockCannedTrees());
    EXPECT_FALSE(plan.AwayOnlyNoticePending());
}

TEST(OperatorRightsPlan, AnAdministratorOnlyGainsWhateverTheFlagsSay)
{
    const OperatorRightsPlan plan(Quorlex::OPERATOR_TYPE_ADMIN, Flags({}));
    // Item 3 is among them, the page that stays hidden for a normal operator.
    for (int item = 0; item <= 4; ++item)
        EXPECT_EQ(plan.ValueOf("InspectorBar_Set", Property::Visible, item), true) << item;
    for (const char* shown :
         {"MenuItem_Monitor2", "MenuItem_UnMonitor2", "MenuItem_CloseOperator2", "N6", "MenuItem_MyStateHide",
          "MenuItem_MyStateHide2", "MenuItem_MyStateHide3", "ToolButton_Monitor", "ToolButton_UnMonitor",
          "ToolButton_CloseOperator", "ToolButton13", "ToolButton18", "ToolButton16"})
        EXPECT_EQ(plan.ValueOf(shown, Property::Visible), true) << shown;
    // The names above are a selection; this pass over the whole plan also catches a change that
    // takes something away from an administrator.
    for (const auto& change : plan.Changes())
        EXPECT_TRUE(change.value) << change.component << " is changed to hidden or disabled";
    EXPECT_FALSE(plan.AwayOnlyNoticePending());
    EXPECT_FALSE(plan.BlockCannedTrees());
    EXPECT_FALSE(plan.SetBarSelection());
}

// The settings bar's selection rests on the first page the operator may see, never on a hidden one.
TEST(OperatorRightsPlan, TheSettingsSelectionIsTheFirstVisibleItem)
{
    struct Case
    {
        // The list refers to numbers held elsewhere. They live as long as the array below because
        // each Case is initialised in place, so don't keep a copy of a Case beyond it.
        std::initializer_list<int> flags;
        // No value means the plan leaves the bar's selection as it is.
        std::optional<int> selected;
    };
    // Flags 9, 10, 7 and 6 show items 0, 1, 2 and 4, as in kFlagCases. So {10, 7, 6} loses item 0
    // and selects 1, and {7, 6} loses 1 as well and selects 2.
    const Case cases[] = {
        {{9, 10, 7, 6}, std::nullopt}, // the designed item 0 is shown
        {{9}, std::nullopt},
        {{10, 7, 6}, 1},
        {{7, 6}, 2},
        {{6}, 4}, // item 3 (notify operators) is always hidden for an operator
        {{}, 5},
    };
    for (const Case& c : cases) {
        const OperatorRightsPlan plan(Quorlex::OPERATOR_TYPE_NORMAL, Flags(c.flags));
        EXPECT_EQ(plan.SetBarSelection(), c.selected) << testing::PrintToString(std::vector<int>(c.flags));
        if (const auto selected = plan.SetBarSelection()) {
            // Asks that the item is not hidden, whichever number the table expects.
            EXPECT_NE(plan.ValueOf("InspectorBar_Set", Property::Visible, *selected), false);
        }
    }
}

} // namespace
