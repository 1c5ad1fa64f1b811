/*
 * Checks the message that holds a tree of favourites and folders. Here the tree is built of
 * general nodes, and each node below the root carries a record that tells whether it is a
 * favourite or a folder and holds the values to be written. The tests turn parsed trees into a
 * compact text, compare written documents byte for byte and read them back. One test makes node
 * names and records differ to show which of them the writer uses.
 */
#include "comm/down/favor.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;
using Kelmaride::Platform::Utf8ToUtf16;
using Kelmaride::Util::Node;

// A favourite as "id|na|url|oid", a folder as "na(children)"; each node's name is checked against its record.
std::string Render(const Node& node)
{
    const Favor::NodeTag* tag = Favor::TagOf(&node);
    // A node without a record gives "?", so one that was left untagged shows up in the comparison
    // instead of crashing the test.
    if (tag == nullptr) {
        return "?";
    }
    // The kind decides which static_cast is valid. The cast itself checks nothing, so a record
    // with the wrong kind would be read as the wrong type.
    if (tag->kind == Favor::kFavorKind) {
        const auto& favor = static_cast<const Favor::FavorTag&>(*tag);
        EXPECT_EQ(node.GetName(), favor.na);
        // A favourite is a leaf. Children found under it would otherwise be missing from the text
        // without notice.
        EXPECT_TRUE(node.GetChildren().empty());
        return favor.id + "|" + favor.na + "|" + favor.url + "|" + favor.oid;
    }
    const auto& dir = static_cast<const Favor::DirTag&>(*tag);
    EXPECT_EQ(node.GetName(), dir.na);
    std::string text = dir.na + "(";
    // Children are rendered in their stored order with both kinds mixed, so unlike a listing by
    // kind this text shows how favourites and folders were interleaved.
    for (const auto& child : node.GetChildren()) {
        text += (child == node.GetChildren().front() ? "" : " ") + Render(*child);
    }
    return text + ")";
}

std::string Render(const Favor& favor)
{
    const Node* root = favor.tree.GetRoot();
    // The root is only a holder for the top level: it carries no record and does not appear in the
    // text.
    EXPECT_EQ(Favor::TagOf(root), nullptr);
    std::string text;
    for (const auto& child : root->GetChildren()) {
        text += (child == root->GetChildren().front() ? "" : " ") + Render(*child);
    }
    return text;
}

TEST(Favor, ParseBuildsTheTreeInDocumentOrder)
{
    struct Row
    {
        const char* name;
        std::string attributes;
        std::string body;
        std::string tree;
    };
    const Row rows[] = {
        {"empty", "", "", ""},
        {"a favourite, a folder of two, a favourite", "",
         "<favor id='1' na='A' url='http://a/' oid='9'/><dir na='D'><favor id='2' na='B'/><favor id='3' na='C'/></dir>"
         "<favor id='4' na='E'/>",
         "1|A|http://a/|9 D(2|B|| 3|C||) 4|E||"},
        {"folders and favourites mixed at depth", "",
         "<dir na='a'><favor id='1'/><dir na='b'><dir na='c'/></dir><favor id='2'/></dir>", "a(1||| b(c()) 2|||)"},
        {"a folder without a name stays a folder", "", "<dir><favor id='1'/></dir>", "(1|||)"},
        {"a favourite's content is not read", "", "<favor id='1'><favor id='2'/>text</favor>", "1|||"},
        {"a version is not read", "ver='5'", "<favor id='1'/>", "1|||"},
        {"other elements skipped with their content", "",
         "<fav id='0'/><x><favor id='1'/></x><Dir na='D'/>t<favor id='2'/>", "2|||"},
        {"references resolved, nothing decoded", "",
         "<favor id='&apos;' na='中文 &amp; more' url='http://a/?x=1&amp;y=%20' oid='&lt;'/>",
         "'|中文 & more|http://a/?x=1&y=%20|<"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Favor favor;
        ASSERT_TRUE(ParsesInto(favor, row.attributes, row.body));
        EXPECT_EQ(Render(favor), row.tree);
    }
}

TEST(Favor, WritesTheDocumentInTheGivenForm)
{
    struct Row
    {
        const char* name;
        std::string body;
        std::string written;
    };
    // Favourites and folders are written in the order they were read. A favourite given as an
    // empty element comes back with a separate end tag, and a nameless folder keeps an empty na.
    const Row rows[] = {
        {"nothing", "", ""},
        {"order and nesting kept",
         "<favor id='1' na='A' url='u' oid='9'/><dir na='D'><favor id='2' na='B' url='v' oid='8'/><dir na=''/></dir>",
         "<favor id='1' na='A' url='u' oid='9' ></favor><dir na='D' ><favor id='2' na='B' url='v' oid='8' ></favor>"
         "<dir na='' ></dir></dir>"},
        {"every value escaped",
         "<dir na='&lt;&apos;'><favor id='a&apos;' na='&quot;' url='?a=1&amp;b=2' oid='&gt;'/></dir>",
         "<dir na='&lt;&apos;' ><favor id='a&apos;' na='&quot;' url='?a=1&amp;b=2' oid='&gt;' ></favor></dir>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Favor favor;
        ASSERT_TRUE(ParsesInto(favor, "", row.body));
        favor.time = 1700000000123;
        EXPECT_EQ(favor.DirsToXml(), row.written);
        // The type number is spelled out here, so changing it in the class makes this test fail.
        // There is no ver attribute in this form.
        EXPECT_EQ(favor.ToXml(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE content [<!ENTITY nbsp "
                                 "\"&#160;\">]> <content><msg tp='834' tm='1700000000123' >" +
                                     row.written + "</msg></content>");
    }
}

TEST(Favor, NamesAreWrittenFromTheRecordsAndTheRootNever)
{
    Favor favor;
    Node* dir = favor.NewDir(favor.tree.GetRoot(), "old");
    favor.NewFavor(dir, "1", "shown", "u", "2");
    // From here on the folder's record says "new" while its node still says "old". The favourite
    // is changed the other way round: its node gets a new name and its record keeps "shown".
    static_cast<Favor::DirTag*>(Favor::TagOf(dir))->na = "new";
    dir->GetChildren().front()->SetName("only the node");

    // Both expected names come from the records, so renaming a node alone does not change what is
    // written.
    EXPECT_EQ(favor.DirsToXml(), "<dir na='new' ><favor id='1' na='shown' url='u' oid='2' ></favor></dir>");
    std::string root;
    // Writing the root directly must add nothing, because it has no record to take a name from.
    favor.DirToXml(favor.tree.GetRoot(), root);
    EXPECT_EQ(root, "");
}

TEST(Favor, WrittenTreeReadsBackUnchanged)
{
    struct Row
    {
        const char* name;
        std::string body;
    };
    // The folder name in the last row reads as "'></dir>", which would end the element early if
    // the writer left it unescaped.
    const Row rows[] = {
        {"Chinese", "<dir na='常用网站'><favor id='1' na='新浪' url='http://例子.cn/路径' oid='7'/></dir>"},
        {"empty folders, named and nameless", "<dir na='a'/><dir><dir/><dir na='b'/></dir>"},
        {"hostile characters everywhere",
         "<dir na='&apos;&gt;&lt;/dir&gt;'><favor id='&apos; x=&apos;' na='&lt;/favor&gt;' "
         "url='http://h/?a=1&amp;b=&quot;2&quot;' oid='&amp;amp;'/></dir>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Favor original;
        ASSERT_TRUE(ParsesInto(original, "", row.body));
        const std::string written = original.ToXml();

        Favor copy;
        // The written text is UTF-8 and loading takes UTF-16.
        copy.LoadFromXml(Utf8ToUtf16(written));
        EXPECT_EQ(Render(copy), Render(original));
        EXPECT_EQ(copy.ToXml(), written);
    }
}

TEST(Favor, ANewFavorWritesAnEmptyMessage)
{
    // Nothing has been parsed, so the tree holds at most its root and the message has no content,
    // with tm at 0.
    Favor favor;
    EXPECT_EQ(favor.DirsToXml(), "");
    EXPECT_EQ(favor.ToXml(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE content [<!ENTITY nbsp "
                             "\"&#160;\">]> <content><msg tp='834' tm='0' ></msg></content>");
}

} // namespace
