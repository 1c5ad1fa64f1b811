/*
 * Checks that nested group elements become a tree of items under one root item, and that nesting
 * beyond kMaxGroupDepth fails the parse. Render prints a tree recursively, and Nested and
 * NestedRendering produce matching input and expected output for any depth, so the limit rows
 * follow the constant when it changes.
 */
#include "comm/down/groupinfo.h"

#include <string>

#include <gtest/gtest.h>

#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

// "id:na:des", followed by the children in parentheses.
std::string Render(const GroupInfo::GroupInfoItem& item)
{
    std::string text = item.id + ":" + item.na + ":" + item.des;
    if (!item.children.empty()) {
        text += "(";
        for (const GroupInfo::GroupInfoItem& child : item.children) {
            // Comparing addresses finds the first child, which gets no blank before it, even if a
            // later sibling has equal contents.
            text += (&child == &item.children.front() ? "" : " ") + Render(child);
        }
        text += ")";
    }
    return text;
}

// Groups "1" to "depth", each inside the one before.
std::string Nested(int depth)
{
    std::string body;
    for (int level = 1; level <= depth; ++level) {
        body += "<g id='" + std::to_string(level) + "'>";
    }
    for (int level = 1; level <= depth; ++level) {
        body += "</g>";
    }
    return body;
}

// Builds the text from the innermost group outwards, inserting each level right after the root's
// "::". Depth 2 goes from "::" to "::(2::)" and then to "::(1::(2::))".
std::string NestedRendering(int depth)
{
    std::string text = "::";
    for (int level = depth; level >= 1; --level) {
        text.insert(2, "(" + std::to_string(level) + "::");
        text += ")";
    }
    return text;
}

TEST(GroupInfo, OneRootItemMirrorsTheNestingUpToItsDepthLimit)
{
    struct Row
    {
        const char* name;
        std::string body;
        bool parses;
        std::string tree;
    };
    // Rows that are too deep fail, yet keep the groups down to the limit.
    const Row rows[] = {
        {"no groups", "", true, "::"},
        {"three deep, in order",
         "<g id='1' na='售前' des='a &amp; b'><g id='11' na='B'><g id='111' na='C'/></g><g id='12'/></g><g id='2'/>",
         true, "::(1:售前:a & b(11:B:(111:C:) 12::) 2::)"},
        {"names not examined", "<x id='1'/><group id='2' na='n' des='d'/>", true, "::(1:: 2:n:d)"},
        {"attributes absent", "<g/>", true, "::(::)"},
        {"at the depth limit", Nested(GroupInfo::kMaxGroupDepth), true, NestedRendering(GroupInfo::kMaxGroupDepth)},
        {"one beyond", Nested(GroupInfo::kMaxGroupDepth + 1), false, NestedRendering(GroupInfo::kMaxGroupDepth)},
        {"hostile depth", Nested(250), false, NestedRendering(GroupInfo::kMaxGroupDepth)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupInfo message;
        EXPECT_EQ(ParsesInto(message, "", row.body), row.parses);
        // Must stop the test on failure, since front() on an empty container is undefined. The
        // root is expected even without groups and after a failed parse.
        ASSERT_EQ(message.items.size(), 1U);
        EXPECT_EQ(Render(message.items.front()), row.tree);
    }
}

} // namespace
