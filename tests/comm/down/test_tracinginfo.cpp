/*
 * Checks messages about a visitor's activity, most of which tolerate missing attributes. A bad act
 * merely cuts the reading of TracingInfo short, and absent texts come out empty, so those parses
 * are expected to succeed throughout. InfoChaterAction is the exception, as it needs at least one
 * child node. Every test parses through ParsesInto and compares the resulting fields.
 */
#include "comm/down/tracinginfo.h"

#include <cstdint>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

TEST(TracingInfo, AnInvalidActEndsTheReadingButNotTheMessage)
{
    using Fields = std::tuple<std::string, std::int32_t, std::u16string, std::u16string, std::u16string, std::u16string,
                              std::u16string>;
    struct Row
    {
        const char* name;
        const char* attributes;
        Fields expected;
    };
    // vid is read before act and the rest after it. With act missing or '2x' the vid stays, act is
    // -1 and the later fields stay empty although the element supplies them. A valid negative act
    // such as -7 does not stop the reading.
    const Row rows[] = {
        {"all present",
         "vid='v1' act='2' url='http://s/p?a=1&amp;b=2' na='首页' ser='engine' key='词' ref='http://r'",
         {"v1", 2, u"http://s/p?a=1&b=2", u"首页", u"engine", u"词", u"http://r"}},
        {"texts absent", "act='-7'", {"", -7, u"", u"", u"", u"", u""}},
        {"act absent", "vid='v1' url='u' na='n' ser='s' key='k' ref='r'", {"v1", -1, u"", u"", u"", u"", u""}},
        {"act not a number",
         "vid='v1' act='2x' url='u' na='n' ser='s' key='k' ref='r'",
         {"v1", -1, u"", u"", u"", u"", u""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TracingInfo message;
        // Success is expected even for a bad act, so a caller cannot learn of it from an exception
        // and has to look at the fields.
        EXPECT_TRUE(ParsesInto(message, row.attributes));
        EXPECT_EQ(std::tie(message.vid, message.act, message.url, message.na, message.ser, message.key, message.ref),
                  row.expected);
    }
}

TEST(ChaterIsTyping, ReadsTheVisitor)
{
    // An absent vid is an accepted message with an empty vid, not a failure.
    const std::tuple<const char*, std::string> rows[] = {{"vid='v1'", "v1"}, {"", ""}};
    for (const auto& [attributes, vid] : rows) {
        ChaterIsTyping message;
        EXPECT_TRUE(ParsesInto(message, attributes));
        EXPECT_EQ(message.vid, vid) << attributes;
    }
}

TEST(SurferRefuseInvite, ReadsTheVisitor)
{
    const std::tuple<const char*, std::string> rows[] = {{"vid='v1'", "v1"}, {"", ""}};
    for (const auto& [attributes, vid] : rows) {
        SurferRefuseInvite message;
        EXPECT_TRUE(ParsesInto(message, attributes));
        EXPECT_EQ(message.vid, vid) << attributes;
    }
}

TEST(ChaterLanguage, ReadsTheVisitorAndTheLanguage)
{
    // Neither attribute is required; both default to empty text.
    const std::tuple<const char*, std::string, std::string> rows[] = {{"vid='v1' lan='zh-cn'", "v1", "zh-cn"},
                                                                      {"", "", ""}};
    for (const auto& [attributes, vid, lan] : rows) {
        ChaterLanguage message;
        EXPECT_TRUE(ParsesInto(message, attributes));
        EXPECT_EQ(std::tie(message.vid, message.lan), std::tie(vid, lan)) << attributes;
    }
}

TEST(InfoChaterAction, KeepsTheFirstChildNodeOnly)
{
    struct Row
    {
        const char* name;
        const char* attributes;
        const char* body;
        bool parses;
        std::string content;
        std::string vid;
    };
    // The child is kept as markup, not as decoded text: 'a &amp; b' stays escaped and <b> keeps
    // its tags. Whatever follows the first node is dropped. Without a child the parse fails, but
    // vid is already filled by then.
    const Row rows[] = {
        {"two elements", "vid='v1'", "<b>点击</b><i>x</i>", true, "<b>点击</b>", "v1"},
        {"text first", "vid='v1'", "a &amp; b<i>x</i>", true, "a &amp; b", "v1"},
        {"vid absent", "", "<b>x</b>", true, "<b>x</b>", ""},
        {"no child", "vid='v1'", "", false, "", "v1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InfoChaterAction message;
        EXPECT_EQ(ParsesInto(message, row.attributes, row.body), row.parses);
        EXPECT_EQ(std::tie(message.content, message.vid), std::tie(row.content, row.vid));
    }
}

} // namespace
