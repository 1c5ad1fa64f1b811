/*
 * Checks several small notice messages: which numeric attributes each one requires, how its text
 * is read, and what remains in the fields when a rule fails. The rows run through ParsesInto and
 * compare the fields after failures too. The update hint also has a side effect, a beep, which its
 * fixture captures by installing a handler in the platform layer.
 */
#include "comm/down/info.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/beep.h"
#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

TEST(Info, RequiresLevAndPtmAndASingleTextNode)
{
    using Fields = std::tuple<std::int32_t, std::int64_t, std::string>;
    struct Row
    {
        const char* name;
        const char* attributes;
        const char* body;
        bool parses;
        Fields expected;
    };
    // lev is read before ptm and ptm before the text, so a bad lev leaves ptm at 0 although '5' is
    // given. A body with any element in it fails even when it also holds text, and text then stays
    // empty.
    const Row rows[] = {
        {"all present",
         "lev='3' ptm='1700000000123'",
         "已被 &amp; 强制下线",
         true,
         {3, 1700000000123, "已被 & 强制下线"}},
        {"empty element", "lev='0' ptm='-1'", "", true, {0, -1, ""}},
        {"lev absent", "ptm='5'", "x", false, {0, 0, ""}},
        {"lev not a number", "lev='high' ptm='5'", "x", false, {0, 0, ""}},
        {"ptm absent", "lev='1'", "x", false, {1, 0, ""}},
        {"ptm not a number", "lev='1' ptm='5.0'", "x", false, {1, 0, ""}},
        {"child element", "lev='1' ptm='5'", "<b>x</b>", false, {1, 5, ""}},
        {"text and element", "lev='1' ptm='5'", "x<br/>y", false, {1, 5, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Info message;
        EXPECT_EQ(ParsesInto(message, row.attributes, row.body), row.parses);
        EXPECT_EQ(std::tie(message.lev, message.ptm, message.text), row.expected);
    }
}

TEST(Advertisement, RequiresPtm)
{
    struct Row
    {
        const char* name;
        const char* attributes;
        bool parses;
        std::string url;
        std::int64_t ptm;
    };
    // 4294967296 is 2 to the power of 32, so it comes through only if ptm is read and kept in 64
    // bits. The url is stored even when ptm then fails.
    const Row rows[] = {
        {"all present", "url='http://ad/p?a=1&amp;b=2' ptm='4294967296'", true, "http://ad/p?a=1&b=2", 4294967296},
        {"url absent", "ptm='1'", true, "", 1},
        {"ptm absent", "url='http://ad'", false, "http://ad", 0},
        {"ptm not a number", "url='http://ad' ptm='soon'", false, "http://ad", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Advertisement message;
        EXPECT_EQ(ParsesInto(message, row.attributes), row.parses);
        EXPECT_EQ(std::tie(message.url, message.ptm), std::tie(row.url, row.ptm));
    }
}

// Records the beeps instead of sounding them.
class UpdateHintMsgTest : public ::testing::Test
{
protected:
    UpdateHintMsgTest()
    {
        Kelmaride::Platform::SetBeepHandler([this](std::uint32_t frequencyHz, std::uint32_t durationMs) {
            beeps.emplace_back(frequencyHz, durationMs);
        });
    }
    // The handler captures this fixture, so it has to be removed before the beeps vector is
    // destroyed; otherwise a later beep would write into a dead object.
    ~UpdateHintMsgTest() override { Kelmaride::Platform::SetBeepHandler({}); }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> beeps;
};

TEST_F(UpdateHintMsgTest, BeepsOnceForACrLfPair)
{
    using Beeps = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // The handler receives frequency in Hz first, then duration in milliseconds, and each pair
    // keeps that order.
    const Beeps oneBeep = {{1000, 1000}};
    struct Row
    {
        const char* name;
        const char* attributes;
        const char* body;
        bool parses;
        std::int32_t uid;
        std::u16string text;
        Beeps beeps;
    };
    // The carriage returns are written as &#13; because an XML parser turns a literal CR LF into a
    // single line feed. Two pairs still beep once, while a lone CR or LF is silent. The failing
    // rows contain a pair as well, which shows that a message that cannot be read does not beep.
    const Row rows[] = {
        {"CR LF pairs", "uid='7'", "新版本&#13;\n请更新&#13;\n", true, 7, u"新版本\r\n请更新\r\n", oneBeep},
        {"line feeds only", "uid='7'", "a\nb", true, 7, u"a\nb", {}},
        {"CR alone", "uid='7'", "a&#13;b", true, 7, u"a\rb", {}},
        {"empty element", "uid='-1'", "", true, -1, u"", {}},
        {"uid absent", "", "a&#13;\nb", false, 0, u"", {}},
        {"uid not a number", "uid='u7'", "a&#13;\nb", false, 0, u"", {}},
        {"child element", "uid='7'", "<b>a&#13;\nb</b>", false, 7, u"", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One fixture object serves all rows, so beeps left from the row before would be counted
        // again.
        beeps.clear();
        UpdateHintMsg message;
        EXPECT_EQ(ParsesInto(message, row.attributes, row.body), row.parses);
        EXPECT_EQ(std::tie(message.uid, message.text), std::tie(row.uid, row.text));
        EXPECT_EQ(beeps, row.beeps);
    }
}

TEST(NotificationMsg, ReadsASingleTextNode)
{
    struct Row
    {
        const char* name;
        const char* body;
        bool parses;
        std::u16string text;
    };
    // Entities are resolved in the text, and an empty element counts as empty text rather than as
    // an error.
    const Row rows[] = {
        {"text", "系统 &lt;维护&gt;", true, u"系统 <维护>"},
        {"empty element", "", true, u""},
        {"child element", "<b>x</b>", false, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NotificationMsg message;
        EXPECT_EQ(ParsesInto(message, "", row.body), row.parses);
        EXPECT_EQ(message.text, row.text);
    }
}

TEST(UnReplyLeavewordsHintMsg, RequiresLn)
{
    // These rows have no name, so the attribute string is streamed into each expectation to
    // identify the failing one.
    const std::tuple<const char*, bool, std::int32_t> rows[] = {
        {"ln='12'", true, 12}, {"", false, 0}, {"ln='many'", false, 0}};
    for (const auto& [attributes, parses, ln] : rows) {
        UnReplyLeavewordsHintMsg message;
        EXPECT_EQ(ParsesInto(message, attributes), parses) << attributes;
        EXPECT_EQ(message.ln, ln) << attributes;
    }
}

} // namespace
