/*
 * Checks two messages whose body is kept as inner XML in UTF-16, so embedded tags and escaped
 * characters survive unchanged. The transfer message accepts anything, including an empty element,
 * whereas the message between operators fails without a numeric ttp. Both run through ParsesInto
 * and compare all fields, even after a failure.
 */
#include "comm/down/transferchatinfo.h"

#include <cstdint>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

TEST(TransferChatInfo, KeepsTheReasonAsInnerXml)
{
    using Fields = std::tuple<std::u16string, std::u16string, std::u16string>;
    struct Row
    {
        const char* name;
        const char* attributes;
        const char* body;
        Fields expected;
    };
    // The reference &amp; must not be resolved here, since the content is still markup and a bare
    // '&' would make it malformed.
    const Row rows[] = {
        {"all present", "oid='o1' vid='v1'", "请 <b>接待</b> &amp; 谢谢", {u"o1", u"v1", u"请 <b>接待</b> &amp; 谢谢"}},
        {"absent and empty", "", "", {u"", u"", u""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TransferChatInfo message;
        EXPECT_TRUE(ParsesInto(message, row.attributes, row.body));
        EXPECT_EQ(std::tie(message.oid, message.vid, message.content), row.expected);
    }
}

TEST(OperatorToOperatorMsg, RequiresTtp)
{
    using Fields = std::tuple<std::u16string, std::int32_t, std::u16string>;
    struct Row
    {
        const char* name;
        const char* attributes;
        const char* body;
        bool parses;
        Fields expected;
    };
    // fid is read before ttp and the body after it. A missing or non-numeric ttp therefore leaves
    // fid 'o2' in place and content empty, although 'hi' was sent. An absent fid is accepted as
    // empty.
    const Row rows[] = {
        {"broadcast", "fid='o2' ttp='3'", "大家好<br/>", true, {u"o2", 3, u"大家好<br/>"}},
        {"to me", "fid='o2' ttp='0'", "hi", true, {u"o2", 0, u"hi"}},
        {"fid absent", "ttp='1'", "", true, {u"", 1, u""}},
        {"ttp absent", "fid='o2'", "hi", false, {u"o2", 0, u""}},
        {"ttp not a number", "fid='o2' ttp='all'", "hi", false, {u"o2", 0, u""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OperatorToOperatorMsg message;
        EXPECT_EQ(ParsesInto(message, row.attributes, row.body), row.parses);
        EXPECT_EQ(std::tie(message.fid, message.ttp, message.content), row.expected);
    }
}

} // namespace
