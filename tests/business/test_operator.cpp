#include "business/operator.h"

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

using Kelmaride::Quorlex::Operator;
namespace Q = Kelmaride::Quorlex;

// The server's "sta" and the status command carry these numbers.
TEST(OperatorTest, StatusesHaveTheirWireNumbers)
{
    struct Case
    {
        const char* name;
        std::int32_t value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"OFFLINE", Q::OPERATOR_STATUS_OFFLINE, 0}, {"ONLINE", Q::OPERATOR_STATUS_ONLINE, 1},
        {"BUSY", Q::OPERATOR_STATUS_BUSY, 2},       {"AWAY", Q::OPERATOR_STATUS_AWAY, 3},
        {"HIDDEN", Q::OPERATOR_STATUS_HIDDEN, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
    EXPECT_EQ(Q::OPERATOR_TYPE_ADMIN, 5);
}

// Off line until the first report: a colleague is never shown on line before the server says so.
TEST(OperatorTest, ANewOperatorIsAnOfflineOrdinaryOperatorWithoutRights)
{
    const Operator op(u"op9");
    EXPECT_EQ(op.serverID, u"op9");
    EXPECT_EQ(op.status, Q::OPERATOR_STATUS_OFFLINE);
    EXPECT_EQ(op.type, 4);
    EXPECT_TRUE(op.loginID.empty() && op.password.empty() && op.name.empty() && op.groupID.empty() &&
                op.email.empty() && op.phone.empty());
    EXPECT_FALSE(op.monitoredByMe);
    EXPECT_FALSE(op.monitoring);
    EXPECT_EQ(op.rights.size(), 23u);
    EXPECT_TRUE(std::none_of(op.rights.begin(), op.rights.end(), [](bool flag) { return flag; }));
    EXPECT_TRUE(op.finishedChats.empty());
    EXPECT_TRUE(op.currentChats.empty());
}

} // namespace
