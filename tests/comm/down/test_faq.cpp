/*
 * Runs one set of tests over two message classes that hold the same kind of folder tree but use
 * different element and attribute names. The tables are written with placeholder characters that
 * are filled in for the class under test, and a parsed tree is turned into a compact text for
 * comparison. Reading, writing, reading back and saving to a file are checked in this way. A
 * separate test at the end covers the factory that makes a message object from a type number.
 */
#include "comm/down/faq.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "comm/down/cannedurl.h"
#include "comm/down/favor.h"
#include "comm/down/fuf.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/lmdownmessagefactory.h"
#include "platform/text.h"
#include "support/tempfolder.h"
#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;
using Kelmaride::Platform::Utf8ToUtf16;

// What differs between the two trees, for the texts of the tables below.
template <class Tree> struct Names;
// The title is a different member in each class, so it needs an accessor function as well as the
// names. A further tree class would need its own specialisation before it could join the type
// list.
template <> struct Names<FAQ>
{
    static constexpr const char* item = "faq";
    static constexpr const char* title = "ft";
    static constexpr const char* other = "url";
    static const std::string& Title(const FAQ::FAQItem& item) { return item.ft; }
};
template <> struct Names<CannedUrl>
{
    static constexpr const char* item = "url";
    static constexpr const char* title = "na";
    static constexpr const char* other = "faq";
    static const std::string& Title(const CannedUrl::CannedUrlItem& item) { return item.na; }
};

// "$" stands for the tree's item element, "@" for its title attribute, "~" for the other tree's item.
template <class Tree> std::string For(std::string text)
{
    // One pass over the text, so replaced parts are not looked at again. "<$ @='A'>" becomes "<faq
    // ft='A'>" for one tree and "<url na='A'>" for the other. Row texts cannot use the three
    // characters for themselves, since there is no escape for them.
    std::string out;
    for (char c : text) {
        out += c == '$'   ? Names<Tree>::item
               : c == '@' ? Names<Tree>::title
               : c == '~' ? Names<Tree>::other
                          : std::string(1, c);
    }
    return out;
}

// "na{id|title|oid|text ...}(sub-folders)"; every owner pointer is checked on the way.
template <class Tree, class Folder> std::string Render(const Folder& dir)
{
    std::string text = dir.na + "{";
    for (const auto& item : dir.items) {
        // An item's owner must be the address of the very list that holds it, not of the folder.
        // Moving or copying a folder without updating these pointers would show up here.
        EXPECT_EQ(item->owner, &dir.items) << item->id;
        text += (item == dir.items.front() ? "" : " ") + item->id + "|" + Names<Tree>::Title(*item) + "|" + item->oid +
                "|" + item->text;
    }
    text += "}";
    // The parentheses appear only when there are sub-folders, so "{}" is an empty folder and
    // "{}({})" is one that holds an empty folder. Items are listed before folders, which means
    // this text does not show how the two were interleaved in the document.
    if (!dir.dirs.empty()) {
        text += "(";
        for (const auto& sub : dir.dirs) {
            EXPECT_EQ(sub->owner, &dir.dirs) << sub->na;
            text += (sub == dir.dirs.front() ? "" : " ") + Render<Tree>(*sub);
        }
        text += ")";
    }
    return text;
}

template <class Tree> std::string Render(const Tree& tree)
{
    // Called with a tree, this overload is chosen because the compiler cannot deduce Tree for the
    // folder version. Root folders are joined without a separator.
    std::string text;
    for (const auto& dir : tree.dirs) {
        EXPECT_EQ(dir->owner, &tree.dirs);
        text += Render<Tree>(*dir);
    }
    return text;
}

template <class Tree> class CannedTreeTest : public ::testing::Test
{
};
using Trees = ::testing::Types<FAQ, CannedUrl>;
// Each typed test below runs once for each class in this list.
TYPED_TEST_SUITE(CannedTreeTest, Trees);

TYPED_TEST(CannedTreeTest, ParseReadsOneRootFolderByTheReadingRules)
{
    using Tree = TypeParam;
    struct Row
    {
        const char* name;
        std::string attributes;
        std::string body;
        bool parses;
        std::string ver;
        std::string tree;
    };
    // In the second row the item after folder D joins item 1 in the root, giving "{1|A|3|x
    // 5|C|6|z}(D{2|B|4|y})". In the row that fails, D is already attached when its item turns out
    // to be bad, so it stays as "(D{})"; the bad item is dropped and item 3 is never reached.
    const Row rows[] = {
        {"empty", "", "", true, "", "{}"},
        {"items, a folder, an item", "ver='12'",
         "<$ id='1' @='A' oid='3'>x</$><dir na='D'><$ id='2' @='B' oid='4'>y</$></dir><$ id='5' @='C' oid='6'>z</$>",
         true, "12", "{1|A|3|x 5|C|6|z}(D{2|B|4|y})"},
        {"nested to depth three", "", "<dir na='a'><dir na='b'><dir na='c'><$ id='9'>t</$></dir></dir></dir>", true, "",
         "{}(a{}(b{}(c{9|||t})))"},
        {"absent attributes read empty", "", "<$/><dir/>", true, "", "{|||}({})"},
        {"references resolved, nothing decoded", "ver='a&amp;b'",
         "<$ id='&lt;1&gt;' @='&apos;q&apos;' oid='%41'>a&amp;b &lt;i&gt;</$>", true, "a&b", "{<1>|'q'|%41|a&b <i>}"},
        {"Chinese", "ver='版本'", "<dir na='售前'><$ id='1' @='问候'>您好</$></dir>", true, "版本",
         "{}(售前{1|问候||您好})"},
        {"other elements skipped with their content", "", "<~>u</~><x><$ id='1'/></x><DIR na='D'/>t<!--c--><$ id='2'/>",
         true, "", "{2|||}"},
        {"an item with an element inside fails; what came before stays", "ver='7'",
         "<$ id='1'>a</$><dir na='D'><$ id='2'>b<i/>c</$></dir><$ id='3'/>", false, "7", "{1|||a}(D{})"},
        {"an item with a CDATA section fails", "", "<$ id='1'><![CDATA[a]]></$>", false, "", "{}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tree tree;
        EXPECT_EQ(ParsesInto(tree, For<Tree>(row.attributes), For<Tree>(row.body)), row.parses);
        EXPECT_EQ(tree.ver, row.ver);
        // The root folder exists even when the body is empty or parsing fails. The assertion stops
        // before a missing or second root could blur the text comparison.
        ASSERT_EQ(tree.dirs.size(), 1U);
        EXPECT_EQ(Render(tree), row.tree);
    }
}

TYPED_TEST(CannedTreeTest, WritesTheDocumentInTheGivenForm)
{
    using Tree = TypeParam;
    struct Row
    {
        const char* name;
        std::string body;
        std::string written;
    };
    // The writer puts a folder's items before its sub-folders, whatever order they were read in.
    // Absent attributes are written as empty ones, and the root folder gets no element of its own,
    // so an empty tree gives an empty string.
    const Row rows[] = {
        {"nothing", "", ""},
        {"items before folders", "<dir na='D'><$ id='2' @='B' oid='4'>y</$></dir><$ id='7' @='Hi' oid='3'>a&amp;b</$>",
         "<$ id='7' @='Hi' oid='3' >a&amp;b</$><dir na='D' ><$ id='2' @='B' oid='4' >y</$></dir>"},
        {"a nameless folder keeps its element", "<dir><$ id='1'>t</$><dir na=''/></dir>",
         "<dir na='' ><$ id='1' @='' oid='' >t</$><dir na='' ></dir></dir>"},
        {"every value escaped",
         "<dir na='&apos;&amp;&lt;'><$ id='a&apos;b' @='&quot;&gt;' oid='1&amp;2'>&lt;&amp;'</$></dir>",
         "<dir na='&apos;&amp;&lt;' ><$ id='a&apos;b' @='&quot;&gt;' oid='1&amp;2' >&lt;&amp;'</$></dir>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tree tree;
        ASSERT_TRUE(ParsesInto(tree, "ver='v&amp;1'", For<Tree>(row.body)));
        // A time above the 32-bit range, so that a narrower type in the writer would change the tm
        // text.
        tree.time = 1700000000123;
        EXPECT_EQ(tree.DirsToXml(), For<Tree>(row.written));
        // The comparison is byte for byte, including the blank after "ver=" and the one before
        // ">". The type comes from the object, because the two classes share this expected text.
        EXPECT_EQ(tree.ToXml(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE content [<!ENTITY nbsp "
                                "\"&#160;\">]> <content><msg tp='" +
                                    std::to_string(tree.type) + "' tm='1700000000123' ver= 'v&amp;1' >" +
                                    For<Tree>(row.written) + "</msg></content>");
    }
}

TYPED_TEST(CannedTreeTest, ANewTreeWritesAnEmptyMessage)
{
    // This tree has not been parsed, so writing must also work without content and give tm 0 and
    // an empty version.
    TypeParam tree;
    EXPECT_EQ(tree.DirsToXml(), "");
    EXPECT_EQ(tree.ToXml(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE content [<!ENTITY nbsp "
                            "\"&#160;\">]> <content><msg tp='" +
                                std::to_string(tree.type) + "' tm='0' ver= '' ></msg></content>");
}

TYPED_TEST(CannedTreeTest, WrittenTreeReadsBackUnchanged)
{
    using Tree = TypeParam;
    struct Row
    {
        const char* name;
        std::string attributes;
        std::string body;
    };
    // These values would break the document if one escape were missed. The id "' x='" would close
    // its attribute and start another. The text "&amp;" has to be written as "&amp;amp;", or it
    // would come back as a single ampersand.
    const Row rows[] = {
        {"Chinese", "ver='版本3'",
         "<$ id='1' @='问候' oid='8'>您好，请问有什么可以帮您？</$><dir na='售后'><$ id='2' @='退货'>请稍候</$></dir>"},
        {"empty folders at every depth", "", "<dir na='a'/><dir na='b'><dir na='c'/><dir/></dir>"},
        {"nameless folders", "", "<dir><dir><$ id='1'>deep</$></dir></dir><$ id='2'>top</$>"},
        {"hostile characters everywhere", "ver='&apos;&quot;&lt;&gt;&amp;'",
         "<dir na='&apos;&gt;&lt;/dir&gt;'><$ id='&apos; x=&apos;' @='&lt;/$&gt;&amp;amp;' oid='&quot;'>"
         "&lt;script&gt;&amp;nbsp;&apos;&quot;</$></dir>"},
        {"empty item texts and the non-breaking space", "", "<$ id=''/><$ id='x'>a&#160;b</$>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tree original;
        ASSERT_TRUE(ParsesInto(original, For<Tree>(row.attributes), For<Tree>(row.body)));
        const std::string written = original.ToXml();

        Tree copy;
        // ToXml gives UTF-8 but LoadFromXml takes UTF-16, hence the conversion.
        copy.LoadFromXml(Utf8ToUtf16(written));
        EXPECT_EQ(Render(copy), Render(original));
        EXPECT_EQ(copy.ver, original.ver);
        EXPECT_EQ(copy.time, original.time);
        // Writing the copy again covers what the rendered text leaves out, since the two documents
        // must agree in each byte.
        EXPECT_EQ(copy.ToXml(), written);
    }
}

TYPED_TEST(CannedTreeTest, SavedFileLoadsBackUnchanged)
{
    using Tree = TypeParam;
    TempFolder folder;
    // The file name has Chinese characters, so the path must survive the conversion to UTF-16 as
    // well as the contents.
    const std::u16string fileName = Utf8ToUtf16(folder / "12345缓存.cache");
    Tree saved;
    ASSERT_TRUE(ParsesInto(saved, "ver='42'",
                           For<Tree>("<dir na='常用'><$ id='1' @='标题' oid='2'>内容 &amp; &lt;b&gt;</$></dir>")));
    saved.SaveToFile(fileName);

    Tree loaded;
    loaded.LoadFromFile(fileName);
    EXPECT_EQ(loaded.ver, "42");
    EXPECT_EQ(Render(loaded), "{}(常用{1|标题|2|内容 & <b>})");
}

TEST(CannedListFactory, APolledElementOfEachListTypeBecomesItsClass)
{
    const struct
    {
        std::int32_t type;
        // A dynamic_cast cannot be driven by a value in a table, so each row carries a small
        // function that tests for its class.
        bool (*isClass)(const LMDownMessage*);
    } rows[] = {
        {LM_D_TYPE_FAQ, [](const LMDownMessage* m) { return dynamic_cast<const FAQ*>(m) != nullptr; }},
        {LM_D_TYPE_CANNEDURL, [](const LMDownMessage* m) { return dynamic_cast<const CannedUrl*>(m) != nullptr; }},
        {LM_D_TYPE_FAVOR, [](const LMDownMessage* m) { return dynamic_cast<const Favor*>(m) != nullptr; }},
        {LM_D_TYPE_FUF, [](const LMDownMessage* m) { return dynamic_cast<const FUF*>(m) != nullptr; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        const auto document = Kelmaride::Platform::XmlDocument::Parse("<content><msg tp='" + std::to_string(row.type) +
                                                                      "' tm='1700000000123'/></content>");
        // The object is chosen by number first and only then reads its own header from the msg
        // element. The type check after ParseHeader shows that tp was read and agrees with the
        // number used for the choice.
        std::unique_ptr<LMDownMessage> message = CreateDownMessage(row.type);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(row.isClass(message.get()));
        message->ParseHeader(document.DocumentElement().FirstChild());
        EXPECT_EQ(message->type, row.type);
        EXPECT_EQ(message->time, 1700000000123);
    }
}

} // namespace
