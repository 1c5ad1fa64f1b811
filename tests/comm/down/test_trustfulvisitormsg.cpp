/*
 * Checks which attributes two visitor messages copy into their fields. Rows go through ParsesInto
 * and the fields are compared as tuples; an absent attribute gives an empty text and does not fail
 * the parse.
 */
#include "comm/down/trustfulvisitormsg.h"

#include <cstdint>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

TEST(TrustfulVisitorMsg, ReadsFourTextsAndLeavesTheRestEmpty)
{
    // memo, vid, vna, uid, text3, text2, text4, number
    using Fields = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, std::string,
                              std::int32_t>;
    struct Row
    {
        const char* name;
        const char* attributes;
        Fields expected;
    };
    // text2, text3, text4 and number are present in the first row, yet empty texts and 0 are
    // expected: these fields are not filled from the attributes.
    const Row rows[] = {
        {"all present",
         "vid='v1' vna='王 &amp; 李' uid='u1' memo='老客户' text2='t2' text3='t3' text4='t4' number='5'",
         {"老客户", "v1", "王 & 李", "u1", "", "", "", 0}},
        {"all absent", "", {"", "", "", "", "", "", "", 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TrustfulVisitorMsg message;
        EXPECT_TRUE(ParsesInto(message, row.attributes));
        // The order is that of Fields, with text3 before text2.
        EXPECT_EQ(std::tie(message.memo, message.vid, message.vna, message.uid, message.text3, message.text2,
                           message.text4, message.number),
                  row.expected);
    }
}

TEST(TrustfulVisitorInfoUrlMsg, ReadsTheAddressAndTheKey)
{
    // Attribute values arrive decoded: a=1&amp;b=2 is expected as a=1&b=2.
    const std::tuple<const char*, std::string, std::string> rows[] = {
        {"url='http://c/info?a=1&amp;b=2' key='k1'", "http://c/info?a=1&b=2", "k1"}, {"", "", ""}};
    for (const auto& [attributes, url, key] : rows) {
        TrustfulVisitorInfoUrlMsg message;
        EXPECT_TRUE(ParsesInto(message, attributes));
        EXPECT_EQ(std::tie(message.url, message.key), std::tie(url, key)) << attributes;
    }
}

} // namespace
