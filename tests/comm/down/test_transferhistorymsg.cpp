/*
 * Checks how TransferHistoryMsg turns the child elements of a message into history entries. Each
 * row hands attributes and a body to ParsesInto, then compares its result, the two ids and the
 * entries, flattened into tuples by EntriesOf. A row that must fail also states what had been
 * stored before the failure.
 */
#include "comm/down/transferhistorymsg.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

// kind, tm, content, na
using Entry = std::tuple<std::int32_t, std::int64_t, std::u16string, std::u16string>;

std::vector<Entry> EntriesOf(const TransferHistoryMsg& message)
{
    // Tuples bring their own comparison, so a whole list, its length and order included, compares
    // in one assertion.
    std::vector<Entry> entries;
    for (const TransferHistoryMsg::HistoryMsgContent& entry : message.entries) {
        entries.emplace_back(entry.kind, entry.tm, entry.content, entry.na);
    }
    return entries;
}

TEST(TransferHistoryMsg, OneEntryPerChildUntilATmFails)
{
    constexpr std::int32_t kUnknown = TransferHistoryMsg::kUnknownKind;
    struct Row
    {
        const char* name;
        const char* attributes;
        const char* body;
        bool parses;
        std::u16string vid;
        std::u16string oid;
        std::vector<Entry> entries;
    };
    // na is kept only for j, and names match by case: HE becomes kUnknownKind. content is markup,
    // so &lt; stays escaped and color='red' comes back in double quotes, while na is decoded.
    const Row rows[] = {
        {"he, I, j",
         "vid='v1' oid='o1'",
         "<he tm='1700000000001' na='ignored'>你好</he><I tm='1700000000002'><font color='red'>在</font></I>"
         "<j tm='-3' na='张 &amp; 李'>a &lt; b</j>",
         true,
         u"v1",
         u"o1",
         {{1, 1700000000001, u"你好", u""},
          {0, 1700000000002, u"<font color=\"red\">在</font>", u""},
          {2, -3, u"a &lt; b", u"张 & 李"}}},
        {"names with case and unknown",
         "vid='v1' oid='o1'",
         "<i tm='1'/><HE tm='2'/><x tm='3' na='n'>t</x>",
         true,
         u"v1",
         u"o1",
         {{kUnknown, 1, u"", u""}, {kUnknown, 2, u"", u""}, {kUnknown, 3, u"t", u""}}},
        {"no entries", "", "", true, u"", u"", {}},
        {"tm absent",
         "vid='v1' oid='o1'",
         "<he tm='1'>a</he><I>b</I><j tm='3' na='n'>c</j>",
         false,
         u"v1",
         u"o1",
         {{1, 1, u"a", u""}}},
        {"tm not a number", "vid='v1' oid='o1'", "<j tm='today' na='n'>c</j>", false, u"v1", u"o1", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TransferHistoryMsg message;
        EXPECT_EQ(ParsesInto(message, row.attributes, row.body), row.parses);
        EXPECT_EQ(std::tie(message.vid, message.oid), std::tie(row.vid, row.oid));
        EXPECT_EQ(EntriesOf(message), row.entries);
    }
}

} // namespace
