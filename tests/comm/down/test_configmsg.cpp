/*
 * Checks four configuration messages from the server: limits and URLs, flow counts, the account
 * type with its notice, and the polling period. Each row parses an attribute string into a new
 * message and compares both the result and the fields. The fields matter on failure too, because
 * they show where reading stopped: values before the faulty one are kept and later ones hold their
 * defaults.
 */
#include "comm/down/configmsg.h"

#include <cstdint>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

TEST(ConfigMsg, RequiresTheLimitsAndDefaultsAbility)
{
    using Fields = std::tuple<std::int32_t, std::int32_t, std::string, std::string, std::int32_t>;
    // The URLs sit in a shared tail so that the failing rows can include them and still expect
    // empty strings, which shows that they are not read after a required number has failed.
    constexpr char kRest[] = " furl='http://f/up?a=1&amp;b=2' dfurl='http://f/down'";
    struct Row
    {
        const char* name;
        std::string attributes;
        bool parses;
        Fields expected;
    };
    // Only the two numbers are required. An absent or unreadable ability becomes 3 and parsing
    // still succeeds. Without operatorSessionTime the result is {500, 0, "", "", 3}: the first
    // number was stored, and ability='1' was never reached.
    const Row rows[] = {
        {"all present",
         "maxSendMsgLength='500' operatorSessionTime='30' ability='1'" + std::string(kRest),
         true,
         {500, 30, "http://f/up?a=1&b=2", "http://f/down", 1}},
        {"ability absent",
         "maxSendMsgLength='500' operatorSessionTime='30'" + std::string(kRest),
         true,
         {500, 30, "http://f/up?a=1&b=2", "http://f/down", 3}},
        {"ability a letter", "maxSendMsgLength='500' operatorSessionTime='30' ability='a'", true, {500, 30, "", "", 3}},
        {"maxSendMsgLength absent",
         "operatorSessionTime='30' ability='1'" + std::string(kRest),
         false,
         {0, 0, "", "", 3}},
        {"maxSendMsgLength not a number", "maxSendMsgLength='long' operatorSessionTime='30'", false, {0, 0, "", "", 3}},
        {"operatorSessionTime absent",
         "maxSendMsgLength='500' ability='1'" + std::string(kRest),
         false,
         {500, 0, "", "", 3}},
        {"operatorSessionTime not a number",
         "maxSendMsgLength='500' operatorSessionTime='1.5'",
         false,
         {500, 0, "", "", 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConfigMsg message;
        EXPECT_EQ(ParsesInto(message, row.attributes), row.parses);
        // std::tie compares the fields by reference in one step; its order must match that of the
        // Fields tuple.
        EXPECT_EQ(std::tie(message.maxSendMsgLength, message.operatorSessionTime, message.furl, message.dfurl,
                           message.ability),
                  row.expected);
    }
}

TEST(FlowCapacityInfo, RequiresEveryCount)
{
    using Fields = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    struct Row
    {
        const char* name;
        const char* attributes;
        bool parses;
        Fields expected;
    };
    // 8589934592 is two to the power of 33, so the row fails if a count is cut to 32 bits. With
    // tfc='x' the result is {1, 0, 0}: bnfc was stored, and the valid cfc='3' was not read.
    const Row rows[] = {
        {"all present", "bnfc='8589934592' tfc='12' cfc='3'", true, {8589934592, 12, 3}},
        {"bnfc absent", "tfc='12' cfc='3'", false, {0, 0, 0}},
        {"tfc not a number", "bnfc='1' tfc='x' cfc='3'", false, {1, 0, 0}},
        {"cfc absent", "bnfc='1' tfc='12'", false, {1, 12, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlowCapacityInfo message;
        EXPECT_EQ(ParsesInto(message, row.attributes), row.parses);
        EXPECT_EQ(std::tie(message.bnfc, message.tfc, message.cfc), row.expected);
    }
}

TEST(AccountTypeInfo, RequiresAtpAndSgThenReadsTheNotice)
{
    using Fields = std::tuple<std::int32_t, std::string, std::int32_t, std::string>;
    struct Row
    {
        const char* name;
        const char* attributes;
        const char* body;
        bool parses;
        Fields expected;
    };
    // atp is checked first, then sg, and the text comes last. Without atp even ana stays empty,
    // whereas without sg both atp and ana are already filled. A child element in the notice fails
    // the message and leaves its text empty, although the attributes were valid.
    const Row rows[] = {
        {"in arrears", "atp='2' ana='旗舰版' sg='0'", "请续费 &amp; 谢谢", true, {2, "旗舰版", 0, "请续费 & 谢谢"}},
        {"empty element", "atp='2' sg='1'", "", true, {2, "", 1, ""}},
        {"atp absent", "ana='a' sg='1'", "t", false, {0, "", 0, ""}},
        {"atp not a number", "atp='gold' ana='a' sg='1'", "t", false, {0, "", 0, ""}},
        {"sg absent", "atp='2' ana='a'", "t", false, {2, "a", 0, ""}},
        {"sg not a number", "atp='2' ana='a' sg='no'", "t", false, {2, "a", 0, ""}},
        {"child element", "atp='2' ana='a' sg='0'", "<b>t</b>", false, {2, "a", 0, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AccountTypeInfo message;
        EXPECT_EQ(ParsesInto(message, row.attributes, row.body), row.parses);
        EXPECT_EQ(std::tie(message.atp, message.ana, message.sg, message.text), row.expected);
    }
}

TEST(GetMsgPeriodMsg, ReadsADecimalNumberOrOneSecond)
{
    // This message has no failing input: text that is not wholly a plain decimal number gives 1.0.
    // So "2.5s" is not cut to 2.5 and a leading blank is not skipped. Zero and negative numbers
    // are passed on as they are, so code using the period has to cope with them.
    const std::tuple<const char*, float> rows[] = {
        {"period='2.5'", 2.5F},  {"", 1.0F},
        {"period='0'", 0.0F},    {"period='+0.5'", 0.5F},
        {"period='-2'", -2.0F},  {"period='fast'", 1.0F},
        {"period='2.5s'", 1.0F}, {"period=' 2'", 1.0F},
        {"period='+-2'", 1.0F},  {"period='nan'", 1.0F},
        {"period='1e99'", 1.0F},
    };
    for (const auto& [attributes, period] : rows) {
        GetMsgPeriodMsg message;
        EXPECT_TRUE(ParsesInto(message, attributes));
        // Exact comparison of floats works because values such as 2.5 and 0.5 have exact binary
        // forms. The attribute text is added to the failure, as the rows have no names.
        EXPECT_EQ(message.period, period) << attributes;
    }
}

} // namespace
