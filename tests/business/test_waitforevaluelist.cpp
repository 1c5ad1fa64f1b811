/*
 * Checks the list of finished chats that wait for an evaluation: adding, looking up, captions and
 * the several ways of removing entries. Entries are addressed by index, by chat ID or by visitor
 * ID, and a chat ID occurs once while a visitor may have several chats. Most checks read the list
 * back as its sequence of chat IDs, so they cover the contents and the order together.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "business/waitforevaluelist.h"
#include "platform/text.h"

namespace {

using Kelmaride::Quorlex::TWaitForEvalue;
using Kelmaride::Quorlex::TWaitForEvalueList;
namespace Platform = Kelmaride::Platform;

// Reads through Count and GetChatId alone, so a comparison of the result checks size, order and
// identity in one step.
std::vector<std::u16string> ChatIds(const TWaitForEvalueList& list)
{
    std::vector<std::u16string> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(list.GetChatId(i));
    return ids;
}

// Three chats of two visitors, in the order they ended.
class WaitForEvalueListTest : public ::testing::Test
{
protected:
    // The framework builds a new fixture for each test, so removals in one test do not reach the
    // next.
    WaitForEvalueListTest()
    {
        list.AddChat(u"va", u"c1", u"k1", u"Ann");
        list.AddChat(u"vb", u"c2", u"k2", u"Bob");
        list.AddChat(u"va", u"c3", u"k1", u"Ann");
    }

    TWaitForEvalueList list;
};

} // namespace

TEST_F(WaitForEvalueListTest, KeepsTheEntriesInTheOrderTheChatsEnded)
{
    EXPECT_EQ(ChatIds(list), (std::vector<std::u16string>{u"c1", u"c2", u"c3"}));
    const TWaitForEvalue* second = list.GetItem(1);
    // The assertion ends the test on a null entry, before the lines below dereference it.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->visitorID, u"vb");
    EXPECT_EQ(second->cookieID, u"k2");
    EXPECT_EQ(second->displayName, u"Bob");
    EXPECT_EQ(list.IndexOfChat(u"c3"), 2);
}

TEST_F(WaitForEvalueListTest, AChatIsListedOnce)
{
    // A repeated chat ID is refused with null and the first entry stays as it was: index 1 still
    // belongs to "vb", though this call named "vc".
    EXPECT_EQ(list.AddChat(u"vc", u"c2", u"k9", u"Cid"), nullptr);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(1)->visitorID, u"vb");
    // Chat IDs compare with case.
    EXPECT_NE(list.AddChat(u"vc", u"C2", u"k9", u"Cid"), nullptr);
    EXPECT_EQ(list.IndexOfChat(u"C2"), 3);
}

TEST(WaitForEvalueListCaptionTest, CaptionsNameTheVisitorWithEveryCharacterKept)
{
    struct Case
    {
        const char* name;
        std::u16string displayName;
        std::u16string shown;
    };
    const Case cases[] = {
        {"plain name", u"Ann", u"Ann"},
        {"no name: the visitor ID", u"", u"visitor-7"},
        {"Chinese and a character beyond 16 bits", u"张三\U0001F600", u"张三\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWaitForEvalueList list;
        const TWaitForEvalue* item = list.AddChat(u"visitor-7", u"c1", u"k1", c.displayName);
        ASSERT_NE(item, nullptr);
        // The fallback to the visitor ID is stored in the entry itself, not applied only when a
        // caption is built.
        EXPECT_EQ(item->displayName, c.shown);
        // Captions are UTF-8 while names are UTF-16. The last row's U+1F600 is a surrogate pair in
        // the name and must become one four-byte sequence, not two broken halves.
        EXPECT_EQ(list.GetCaption(0), "与访客[" + Platform::Utf16ToUtf8(c.shown) + "]的谈话已结束，等待评估");
    }
}

TEST_F(WaitForEvalueListTest, DeleteAtIgnoresAnIndexOutOfRange)
{
    struct Case
    {
        const char* name;
        int index;
        std::vector<std::u16string> left;
    };
    const Case cases[] = {
        {"first", 0, {u"c2", u"c3"}},
        {"last", 2, {u"c1", u"c2"}},
        {"at the end", 3, {u"c1", u"c2", u"c3"}},
        {"beyond the end", 100, {u"c1", u"c2", u"c3"}},
        {"below zero", -1, {u"c1", u"c2", u"c3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each row keeps the deletions of earlier rows out of the result; the
        // fixture's list is not used here.
        TWaitForEvalueList fresh;
        for (const char16_t* id : {u"c1", u"c2", u"c3"})
            fresh.AddChat(u"v", id, u"k", u"n");
        fresh.DeleteAt(c.index);
        EXPECT_EQ(ChatIds(fresh), c.left);
    }
}

TEST_F(WaitForEvalueListTest, RemoveChatTakesOnlyThatChat)
{
    list.RemoveChat(u"absent");
    EXPECT_EQ(ChatIds(list), (std::vector<std::u16string>{u"c1", u"c2", u"c3"}));
    list.RemoveChat(u"c2");
    EXPECT_EQ(ChatIds(list), (std::vector<std::u16string>{u"c1", u"c3"}));
    // The entries left are c1 and c3, both of Ann, so equal captions show that the last row moved
    // up to index 1.
    EXPECT_EQ(list.GetCaption(1), list.GetCaption(0));
}

// The main window knows the visitor, not the chat, when a visitor leaves.
TEST_F(WaitForEvalueListTest, RemoveVisitorTakesEveryChatOfThatVisitor)
{
    // "c2" is a chat ID and no visitor has it, so nothing may be removed. The two kinds of ID must
    // not be mixed up.
    EXPECT_EQ(list.RemoveVisitor(u"c2"), 0u);
    EXPECT_EQ(list.RemoveVisitor(u"va"), 2u);
    EXPECT_EQ(ChatIds(list), (std::vector<std::u16string>{u"c2"}));
    EXPECT_EQ(list.GetItem(0)->visitorID, u"vb");
}

TEST_F(WaitForEvalueListTest, ClearItemsEmptiesAndOutOfRangeReadsAreEmpty)
{
    list.ClearItems();
    EXPECT_EQ(list.Count(), 0);
    // After clearing, index 0 is out of range like -1 below: reads give null or empty text instead
    // of failing.
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetCaption(0), "");
    EXPECT_EQ(list.GetChatId(-1), u"");
    EXPECT_EQ(list.IndexOfChat(u"c1"), -1);
}
