/*
 * Runs three pure rules of the operator tree against tables of cases: how a node looks, where an
 * operator is placed, and whether a status change adds it to or removes it from a list. Each test
 * loops over its own table and compares the returned value with the expected one in the row. The
 * rows share no state, so their order does not matter and a new case is just another row.
 */
#include "ui/main/operatortreerules.h"

#include <string>

#include <gtest/gtest.h>

#include "business/operator.h"
#include "platform/text.h"

namespace {

using namespace Kelmaride::Quorlex;
namespace Rules = OperatorTreeRules;

constexpr std::int32_t kAdmin = OPERATOR_TYPE_ADMIN;
constexpr std::int32_t kNormal = OPERATOR_TYPE_NORMAL;

TEST(OperatorTreeRules, ANodeShowsRoleMeNameAndTheStatusMyRoleMaySee)
{
    // The first five fields are the input, look is the expected result. Its text is built as role
    // mark, own mark, name, then status in brackets: an administrator Bo who is me and hidden,
    // seen by an administrator, gives "[Admin] [ ME ]Bo(隐身)" with 4. The number follows the status
    // shown, not the one stored, so the same Bo seen by a non-administrator gets the off-line text
    // and 0.
    struct Case
    {
        bool iAmAdmin;
        std::int32_t type;
        std::int32_t status;
        bool isMe;
        std::u16string name;
        Rules::NodeLook look;
    };
    const Case cases[] = {
        {false, kNormal, OPERATOR_STATUS_OFFLINE, false, u"Ann", {u"Ann(离线)", 0}},
        {false, kNormal, OPERATOR_STATUS_ONLINE, false, u"Ann", {u"Ann(联机)", 1}},
        {false, kNormal, OPERATOR_STATUS_BUSY, true, u"Ann", {u"[ ME ]Ann(忙碌)", 2}},
        {true, kNormal, OPERATOR_STATUS_AWAY, false, u"Ann", {u"Ann(离开)", 3}},
        // A hidden operator is hidden to administrators only; to others it is off line.
        {true, kAdmin, OPERATOR_STATUS_HIDDEN, false, u"Bo", {u"[Admin] Bo(隐身)", 4}},
        {false, kAdmin, OPERATOR_STATUS_HIDDEN, false, u"Bo", {u"[Admin] Bo(离线)", 0}},
        {true, kAdmin, OPERATOR_STATUS_HIDDEN, true, u"Bo", {u"[Admin] [ ME ]Bo(隐身)", 4}},
        // No status reported yet, or one not known.
        {true, kNormal, -1, false, u"Cy", {u"Cy(离线)", 0}},
        {true, kNormal, 9, false, u"Cy", {u"Cy(离线)", 0}},
        // Every character of the name stays, those outside the narrow code pages too.
        {false, kNormal, OPERATOR_STATUS_ONLINE, false, u"Ωμέγα 😀 ✓", {u"Ωμέγα 😀 ✓(联机)", 1}},
    };
    for (const Case& c : cases) {
        // The trace needs narrow text, hence the conversion to UTF-8. The two Cy rows expect the
        // same text, so their traces read alike.
        SCOPED_TRACE(Kelmaride::Platform::Utf16ToUtf8(c.look.text));
        // A fresh operator for each row keeps one row's type, status or name from leaking into the
        // next.
        Operator op(u"o1");
        op.type = c.type;
        op.status = c.status;
        op.name = c.name;
        EXPECT_EQ(Rules::Look(op, c.isMe, c.iAmAdmin), c.look);
    }
}

TEST(OperatorTreeRules, AnOperatorGoesWhereItsNodesAreElseUnderItsDepartmentsElseToTheRoot)
{
    struct Case
    {
        int operatorNodes;
        std::u16string group;
        int departmentNodes;
        Rules::Place place;
    };
    // The rows fix the precedence: existing nodes win even with an empty group and no department
    // nodes (2, "", 0). Without them any department node count above zero decides, and a group
    // with no node, such as g9, ends at the root just like an empty one.
    const Case cases[] = {
        {1, u"g1", 1, Rules::Place::Existing},
        {2, u"", 0, Rules::Place::Existing},
        {0, u"g1", 1, Rules::Place::UnderDepartments},
        {0, u"g1", 2, Rules::Place::UnderDepartments},
        {0, u"g9", 0, Rules::Place::Root},
        {0, u"", 0, Rules::Place::Root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operatorNodes << " " << c.departmentNodes);
        EXPECT_EQ(Rules::Placement(c.operatorNodes, c.group, c.departmentNodes), c.place);
    }
}

TEST(OperatorTreeRules, TheListFollowsStatusesAndHidesHiddenAdministratorsFromOperators)
{
    using Rules::ListChange;
    struct Case
    {
        std::int32_t status;
        bool listed;
        bool iAmAdmin;
        bool operatorIsAdmin;
        ListChange change;
    };
    // The result depends on what is listed already, so a repeated status yields None. Status -1
    // counts as off line and removes a listed operator. For a viewer who is no administrator, a
    // hidden operator is removed only if it is an administrator; a hidden ordinary one stays if
    // listed, yet is not added if absent.
    const Case cases[] = {
        {OPERATOR_STATUS_OFFLINE, true, false, false, ListChange::Remove},
        {OPERATOR_STATUS_OFFLINE, false, true, false, ListChange::None},
        {-1, true, true, false, ListChange::Remove},
        {OPERATOR_STATUS_ONLINE, false, false, false, ListChange::Add},
        {OPERATOR_STATUS_BUSY, true, false, false, ListChange::None},
        {OPERATOR_STATUS_AWAY, false, false, true, ListChange::Add},
        {OPERATOR_STATUS_HIDDEN, true, false, true, ListChange::Remove},
        {OPERATOR_STATUS_HIDDEN, true, true, true, ListChange::None},
        {OPERATOR_STATUS_HIDDEN, true, false, false, ListChange::None},
        {OPERATOR_STATUS_HIDDEN, false, true, false, ListChange::Add},
        {OPERATOR_STATUS_HIDDEN, false, false, false, ListChange::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " listed " << c.listed << " admin " << c.iAmAdmin << " "
                                        << c.operatorIsAdmin);
        EXPECT_EQ(Rules::OnStatus(c.status, c.listed, c.iAmAdmin, c.operatorIsAdmin), c.change);
    }
}

} // namespace
